/*
 * Keeps one connection to the PulseAudio server on a threaded mainloop and turns its asynchronous
 * answers into calls that wait at most a set time. State callback, waits and probes share the
 * connection's flags under the loop lock; the watchers have a mutex of their own, taken after the
 * loop lock or without it. A wait that runs out marks the server as silent, and further waits then
 * give up at once until it shows a sign of life. Server events run on the loop's thread, which
 * must not wait, so they only queue a watcher's number, and its handler is called on the
 * application object's thread.
 */
#include "audio/linux/PulseVerbindung.h"

#include <QCoreApplication>

#include <pulse/error.h>
#include <pulse/proplist.h>
#include <pulse/rtclock.h>
#include <pulse/subscribe.h>
#include <pulse/timeval.h>

#include <utility>

namespace {

constexpr std::chrono::milliseconds verbindungsFrist = PulseVerbindung::frist;

// Compared field by field, since a memcmp would also look at the padding bytes of the struct.
bool gleich(const pa_sample_spec& a, const pa_sample_spec& b)
{
    return a.format == b.format && a.rate == b.rate && a.channels == b.channels;
}

} // namespace

PulseVerbindung& PulseVerbindung::geteilt()
{
    static PulseVerbindung verbindung;
    return verbindung;
}

// Starts the loop only; the server is first contacted by bereit() or lage(). If the loop cannot be
// made or started, `m_schleife` stays null, which later calls take as having no connection.
PulseVerbindung::PulseVerbindung()
{
    m_schleife = pa_threaded_mainloop_new();
    if (!m_schleife)
        return;
    pa_threaded_mainloop_set_name(m_schleife, "wortfang-pulse");
    if (pa_threaded_mainloop_start(m_schleife) < 0) {
        pa_threaded_mainloop_free(m_schleife);
        m_schleife = nullptr;
    }
}

PulseVerbindung::~PulseVerbindung()
{
    if (!m_schleife)
        return;
    // The loop's thread is still running, so the context is taken down under the lock. The lock
    // must be let go before the stop, which joins that thread and would otherwise hang.
    pa_threaded_mainloop_lock(m_schleife);
    trennen();
    pa_threaded_mainloop_unlock(m_schleife);
    pa_threaded_mainloop_stop(m_schleife);
    pa_threaded_mainloop_free(m_schleife);
}

// Must not be used on the loop's own thread, where libpulse forbids taking the lock. Without a
// loop it does nothing, so callers still have to check for one.
PulseVerbindung::Sperre::Sperre(PulseVerbindung& verbindung)
    : m_verbindung(verbindung)
{
    if (m_verbindung.m_schleife)
        pa_threaded_mainloop_lock(m_verbindung.m_schleife);
}

PulseVerbindung::Sperre::~Sperre()
{
    if (m_verbindung.m_schleife)
        pa_threaded_mainloop_unlock(m_verbindung.m_schleife);
}

// The silent flag goes first, because the context itself records no error when an answer merely
// fails to come. The result can be 0 if the context has none to report.
int PulseVerbindung::fehler() const
{
    if (m_stumm)
        return PA_ERR_TIMEOUT;
    return m_kontext ? pa_context_errno(m_kontext) : PA_ERR_CONNECTIONREFUSED;
}

void PulseVerbindung::signalisieren()
{
    pa_threaded_mainloop_signal(m_schleife, 0);
}

// Called with the loop lock held. The lock is let go while sleeping, so callbacks run and other
// threads may enter; whatever was read before the call may have changed after it. True means that
// `fertig` holds, false that it does not yet.
bool PulseVerbindung::wartenBis(const std::function<bool()>& fertig, std::chrono::milliseconds dauer)
{
    if (fertig())
        return true;
    // On the loop's thread a wait would block the very callbacks it waits for. With the server
    // already silent, a series of calls costs the deadline once and not once per call.
    if (!m_schleife || pa_threaded_mainloop_in_thread(m_schleife) || m_stumm)
        return false;
    struct Wecker {
        pa_threaded_mainloop* schleife;
        bool abgelaufen = false;
    } wecker{m_schleife};
    if (!m_kontext)
        return false;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_schleife);
    // The timer takes an absolute time on libpulse's clock in microseconds: a `dauer` of 2000 ms
    // is now plus 2000000. It points to `wecker` on this stack, so it has to be freed before the
    // return.
    pa_time_event* ereignis = pa_context_rttime_new(
        m_kontext, pa_rtclock_now() + pa_usec_t(std::chrono::microseconds(dauer).count()),
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* daten) {
            auto* w = static_cast<Wecker*>(daten);
            w->abgelaufen = true;
            pa_threaded_mainloop_signal(w->schleife, 0);
        },
        &wecker);
    if (!ereignis)
        return false;
    // Tells lage() that someone sleeps on this context with the lock released, so that it does not
    // replace it meanwhile.
    ++m_wartende;
    // A signal wakes every waiter, whatever it was meant for, so the condition is looked at again
    // each time.
    while (!fertig() && !wecker.abgelaufen)
        pa_threaded_mainloop_wait(m_schleife);
    --m_wartende;
    api->time_free(ereignis);
    // The answer may have come together with the timer; it then still counts.
    if (fertig())
        return true;
    stummMelden();
    return false;
}

void PulseVerbindung::stummMelden()
{
    m_stumm = true;
    // A connect that has not finished tells by its state when the server answers; a connected
    // server by its answer to a question.
    nachfragen();
}

// At most one probe is under way, so `m_probeSeit` belongs to the oldest unanswered question. It
// does not wait: the answer arrives later on the loop's thread.
void PulseVerbindung::nachfragen()
{
    if (m_probeUnterwegs || !m_kontext || pa_context_get_state(m_kontext) != PA_CONTEXT_READY)
        return;
    pa_operation* probe = pa_context_get_server_info(
        m_kontext,
        [](pa_context*, const pa_server_info*, void* daten) {
            auto* selbst = static_cast<PulseVerbindung*>(daten);
            selbst->m_probeUnterwegs = false;
            selbst->m_stumm = false;
            // Both times are kept: when the answered question was asked and when its answer came.
            // The first tells how old the knowledge is, the second how long ago the server last
            // spoke.
            selbst->m_beantwortetGefragt = selbst->m_probeSeit;
            selbst->m_beantwortetAm = pa_rtclock_now();
        },
        this);
    if (!probe)
        return;
    // Setting this after the request is early enough: the loop lock is held, so the answer's
    // callback cannot have run yet.
    m_probeUnterwegs = true;
    m_probeSeit = pa_rtclock_now();
    pa_operation_unref(probe);
}

// Judges by earlier probes and sends the next one, so it never waits for an answer and has to be
// called repeatedly to be of use. On the loop's thread it returns at once, as the lock cannot be
// taken there.
PulseVerbindung::Lage PulseVerbindung::lage()
{
    if (!m_schleife || pa_threaded_mainloop_in_thread(m_schleife))
        return Lage{Zustand::weg, 0};
    Sperre sperre(*this);
    const pa_context_state_t zustand = m_kontext ? pa_context_get_state(m_kontext) : PA_CONTEXT_UNCONNECTED;
    if (!m_kontext || !PA_CONTEXT_IS_GOOD(zustand)) {
        // The connection ended: a new one is begun, and not waited for. A call waiting on another
        // thread (with the lock let go) keeps the context it waits on; it connects anew itself.
        if (m_wartende == 0) {
            trennen();
            anlegen(nullptr);
        }
        return Lage{Zustand::weg, m_sitzung};
    }
    if (zustand != PA_CONTEXT_READY)
        return Lage{Zustand::weg, m_sitzung};
    const auto geduld = pa_usec_t(std::chrono::microseconds(antwortFrist).count());
    const pa_usec_t jetzt = pa_rtclock_now();
    if (m_probeUnterwegs && jetzt - m_probeSeit >= geduld)
        m_stumm = true;
    // Before the first answer the connect itself was the last one, as old as the connection.
    const pa_usec_t gefragt = m_beantwortetGefragt ? m_beantwortetGefragt : m_verbundenSeit;
    // Asked at 10 s, answered at 12 s and called at 13 s, this gives an `alter` of 3000 ms and a
    // `kamVor` of 1000 ms. The times are unsigned, and std::min keeps the difference from wrapping
    // below zero.
    const auto alter = std::chrono::milliseconds(qint64((jetzt - std::min(jetzt, gefragt)) / PA_USEC_PER_MSEC));
    std::optional<std::chrono::milliseconds> kamVor;
    if (m_beantwortetGefragt)
        kamVor = std::chrono::milliseconds(qint64((jetzt - std::min(jetzt, m_beantwortetAm)) / PA_USEC_PER_MSEC));
    nachfragen();
    return Lage{m_stumm ? Zustand::antwortetNicht : Zustand::antwortet, m_sitzung, alter, kamVor};
}

void PulseVerbindung::zustandGeaendert(pa_context* kontext, void* daten)
{
    auto* selbst = static_cast<PulseVerbindung*>(daten);
    const pa_context_state_t zustand = pa_context_get_state(kontext);
    // The connect has come to an end: the server answered it, or the connection is gone.
    if (zustand == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(zustand))
        selbst->m_stumm = false;
    // The server went (ended, restarted, crashed), and every source with it. Whoever records from
    // one hears it now: the next call, whose reconnect would tell, may not come while a recording
    // runs. The device list stays as it was until the server is back.
    if (zustand == PA_CONTEXT_READY) {
        selbst->m_verbunden = true;
        selbst->m_verbundenSeit = pa_rtclock_now();
        selbst->m_beantwortetGefragt = 0;
        // Counts connections that came up, not attempts; a changed number tells a caller of lage()
        // that there has been a new connection since.
        ++selbst->m_sitzung;
        selbst->abonnieren();
    } else if (!PA_CONTEXT_IS_GOOD(zustand) && std::exchange(selbst->m_verbunden, false)) {
        selbst->quellenWegMelden();
    }
    selbst->signalisieren();
}

// Takes over the reference to `op`, which may be null. True only if the operation was completed,
// not if it was cancelled or timed out.
bool PulseVerbindung::abwarten(pa_operation* op, std::chrono::milliseconds dauer)
{
    if (!op)
        return false;
    pa_operation_set_state_callback(
        op,
        [](pa_operation*, void* schleife) {
            pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(schleife), 0);
        },
        m_schleife);
    wartenBis([op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; }, dauer);
    const bool fertig = pa_operation_get_state(op) == PA_OPERATION_DONE;
    // An operation still running is cancelled so that its callback cannot come later: its data may
    // lie on the caller's stack, as in quelleBeobachten().
    if (pa_operation_get_state(op) == PA_OPERATION_RUNNING)
        pa_operation_cancel(op);
    pa_operation_set_state_callback(op, nullptr, nullptr);
    pa_operation_unref(op);
    return fertig;
}

// Called with the loop lock held. `status` is written on failure only.
bool PulseVerbindung::bereit(int* status)
{
    if (!m_schleife) {
        if (status)
            *status = PA_ERR_INTERNAL;
        return false;
    }
    if (m_kontext && pa_context_get_state(m_kontext) == PA_CONTEXT_READY)
        return true;
    return verbinden(status);
}

bool PulseVerbindung::unterwegs() const
{
    if (!m_kontext)
        return false;
    const pa_context_state_t zustand = pa_context_get_state(m_kontext);
    return zustand != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(zustand);
}

bool PulseVerbindung::verbinden(int* status)
{
    // libpulse cannot drop a context in the middle of its connect (its socket client asserts when
    // the connection completes afterwards): one still on its way, on a slow machine, is waited for
    // again instead.
    if (!unterwegs()) {
        trennen();
        if (!anlegen(status))
            return false;
    }
    // Once this deadline has passed, the silent flag lets later calls during the same connect
    // return at once, until the state becomes ready or failed.
    wartenBis(
        [this] {
            const pa_context_state_t zustand = pa_context_get_state(m_kontext);
            return zustand == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(zustand);
        },
        verbindungsFrist);
    if (pa_context_get_state(m_kontext) != PA_CONTEXT_READY) {
        // Read before trennen(), after which fehler() would say "connection refused" whatever the
        // cause was. The fallback keeps a failure from being reported as 0, which means success.
        if (status)
            *status = fehler() ? fehler() : PA_ERR_TIMEOUT;
        if (!unterwegs())
            trennen();
        return false;
    }
    // The subscription was asked for as the connection came up.
    wartenBis([this] { return m_abonnementVersucht || pa_context_get_state(m_kontext) != PA_CONTEXT_READY; });
    // True even when the subscription failed: the connection can still be used, and
    // geraeteBeobachten() checks `m_abonniert` itself.
    return true;
}

// Only begins the connect; true means under way, not ready. It overwrites `m_kontext`, so
// trennen() has to come first.
bool PulseVerbindung::anlegen(int* status)
{
    pa_proplist* eigenschaften = pa_proplist_new();
    pa_proplist_sets(eigenschaften, PA_PROP_APPLICATION_NAME, "Wortfang");
    pa_proplist_sets(eigenschaften, PA_PROP_APPLICATION_ID, "de.lorvanke.wortfang");
    m_kontext = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_schleife), "Wortfang", eigenschaften);
    pa_proplist_free(eigenschaften);
    if (!m_kontext) {
        if (status)
            *status = PA_ERR_INTERNAL;
        return false;
    }
    pa_context_set_state_callback(m_kontext, &PulseVerbindung::zustandGeaendert, this);
    // A null server name means the default one, and the flag keeps libpulse from starting a server
    // itself.
    if (pa_context_connect(m_kontext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        if (status)
            *status = pa_context_errno(m_kontext);
        trennen();
        return false;
    }
    return true;
}

// Runs inside the state callback on the loop's thread and so cannot wait; verbinden() waits for
// `m_abonnementVersucht` instead.
void PulseVerbindung::abonnieren()
{
    pa_context_set_subscribe_callback(m_kontext, &PulseVerbindung::ereignis, this);
    pa_operation* op = pa_context_subscribe(
        m_kontext, pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER),
        [](pa_context*, int erfolg, void* daten) {
            auto* selbst = static_cast<PulseVerbindung*>(daten);
            selbst->m_abonniert = erfolg != 0;
            selbst->m_abonnementVersucht = true;
            // After the server came back every source index is new: everyone looks again.
            if (selbst->m_warVerbunden)
                selbst->alleMelden();
            selbst->m_warVerbunden = true;
            selbst->signalisieren();
        },
        this);
    if (!op) {
        // No answer will come, so the attempt counts as made; verbinden() would otherwise wait out
        // its whole deadline.
        m_abonnementVersucht = true;
        return;
    }
    pa_operation_unref(op);
}

void PulseVerbindung::trennen()
{
    if (!m_kontext)
        return;
    // The callbacks go first, since disconnecting changes the state and would call
    // zustandGeaendert() for a context that is being dropped. The watchers and `m_warVerbunden`
    // stay, so the next connection can tell them to look again.
    pa_context_set_state_callback(m_kontext, nullptr, nullptr);
    pa_context_set_subscribe_callback(m_kontext, nullptr, nullptr);
    pa_context_disconnect(m_kontext);
    pa_context_unref(m_kontext);
    m_kontext = nullptr;
    m_abonniert = false;
    m_abonnementVersucht = false;
    m_verbunden = false;
    // A new connection starts afresh; the probe went with the old one.
    m_stumm = false;
    m_probeUnterwegs = false;
}

// Returns 0 on failure. The inner scope lets the loop lock go before the watcher mutex is taken.
quint64 PulseVerbindung::geraeteBeobachten(std::function<void()> handler, int* status)
{
    {
        Sperre sperre(*this);
        int fehlercode = 0;
        if (!bereit(&fehlercode) || !m_abonniert) {
            if (status)
                *status = fehlercode ? fehlercode : fehler();
            return 0;
        }
    }
    QMutexLocker sperre(&m_beobachterSperre);
    const quint64 kennung = m_naechsteKennung++;
    Beobachter b;
    // Shared, so that a handler removed while it runs, even by itself, lives until it returns.
    b.handler = std::make_shared<const std::function<void()>>(std::move(handler));
    b.liste = true;
    m_beobachter.emplace(kennung, std::move(b));
    return kennung;
}

// Reads the source's present format first, as the baseline that quelleGeaendert() compares with.
// Returns 0 if the source does not exist or the server does not answer.
quint64 PulseVerbindung::quelleBeobachten(quint32 index, std::function<void()> handler)
{
    Beobachter b;
    b.handler = std::make_shared<const std::function<void()>>(std::move(handler));
    b.index = index;
    {
        Sperre sperre(*this);
        if (!bereit())
            return 0;
        struct Stand {
            Beobachter* b;
            bool gefunden = false;
        } stand{&b};
        const bool ok = abwarten(pa_context_get_source_info_by_index(
            m_kontext, index,
            [](pa_context*, const pa_source_info* info, int, void* daten) {
                auto* s = static_cast<Stand*>(daten);
                // libpulse calls once more without an info to mark the end of the list, or on an
                // error; `gefunden` tells the two outcomes apart.
                if (!info)
                    return;
                s->b->abtastformat = info->sample_spec;
                s->b->karte = info->channel_map;
                s->gefunden = true;
            },
            &stand));
        if (!ok || !stand.gefunden)
            return 0;
    }
    QMutexLocker sperre(&m_beobachterSperre);
    const quint64 kennung = m_naechsteKennung++;
    m_beobachter.emplace(kennung, std::move(b));
    return kennung;
}

// Notifications already queued find no entry any more and do nothing. A handler running at this
// moment on another thread is not waited for.
void PulseVerbindung::beobachtungBeenden(quint64 kennung)
{
    QMutexLocker sperre(&m_beobachterSperre);
    m_beobachter.erase(kennung);
}

void PulseVerbindung::ereignis(pa_context* kontext, pa_subscription_event_type_t typ, quint32 index, void* daten)
{
    auto* selbst = static_cast<PulseVerbindung*>(daten);
    const auto art = typ & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if ((typ & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SOURCE)
        return;
    bool quelleBeobachtet = false;
    {
        QMutexLocker sperre(&selbst->m_beobachterSperre);
        for (const auto& [kennung, b] : selbst->m_beobachter) {
            if (b.liste && (art == PA_SUBSCRIPTION_EVENT_NEW || art == PA_SUBSCRIPTION_EVENT_REMOVE))
                selbst->melden(kennung);
            else if (!b.liste && b.index == index) {
                if (art == PA_SUBSCRIPTION_EVENT_REMOVE)
                    selbst->melden(kennung);
                else if (art == PA_SUBSCRIPTION_EVENT_CHANGE)
                    quelleBeobachtet = true;
            }
        }
    }
    // Changes of volume or state come as "change" too; only a new format counts.
    if (quelleBeobachtet) {
        // Asked once per event, however many watch the source, and after the mutex is released.
        // The answer comes to quelleGeaendert().
        if (pa_operation* op =
                pa_context_get_source_info_by_index(kontext, index, &PulseVerbindung::quelleGeaendert, selbst))
            pa_operation_unref(op);
    }
}

void PulseVerbindung::quelleGeaendert(pa_context*, const pa_source_info* info, int, void* daten)
{
    if (!info)
        return;
    auto* selbst = static_cast<PulseVerbindung*>(daten);
    QMutexLocker sperre(&selbst->m_beobachterSperre);
    for (auto& [kennung, b] : selbst->m_beobachter) {
        if (b.liste || b.index != info->index)
            continue;
        if (gleich(b.abtastformat, info->sample_spec) && pa_channel_map_equal(&b.karte, &info->channel_map))
            continue;
        // The new format becomes the baseline, so a change is told once: from 48000 to 44100 Hz
        // gives one notification, and a volume change after it compares equal and gives none.
        b.abtastformat = info->sample_spec;
        b.karte = info->channel_map;
        selbst->melden(kennung);
    }
}

// May be called with the watcher mutex held, because the queued call never runs in here; a direct
// one would lock the same mutex again. Only the number travels, and the handler is looked up on
// delivery.
void PulseVerbindung::melden(quint64 kennung)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [this, kennung] {
            std::shared_ptr<const std::function<void()>> handler;
            {
                QMutexLocker sperre(&m_beobachterSperre);
                const auto it = m_beobachter.find(kennung);
                if (it == m_beobachter.end())
                    return;
                handler = it->second.handler;
            }
            // Called without the mutex, so the handler may itself add or end watches.
            if (handler && *handler)
                (*handler)();
        },
        Qt::QueuedConnection);
}

void PulseVerbindung::alleMelden()
{
    QMutexLocker sperre(&m_beobachterSperre);
    for (const auto& eintrag : m_beobachter)
        melden(eintrag.first);
}

// List watchers are left out here; alleMelden() reaches them once a later connection has its
// subscription answered.
void PulseVerbindung::quellenWegMelden()
{
    QMutexLocker sperre(&m_beobachterSperre);
    for (const auto& [kennung, b] : m_beobachter) {
        if (!b.liste)
            melden(kennung);
    }
}
