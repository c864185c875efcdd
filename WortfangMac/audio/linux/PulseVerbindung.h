#pragma once

#include <QMutex>
#include <QString>

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/thread-mainloop.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

// The process's one connection to the sound server (PulseAudio, or PipeWire's PulseAudio
// service): a threaded main loop and a context, made on first use and kept for the process. It
// connects on demand and again after the server went away. Never autospawns a server.
//
// Synchronous calls lock the loop (`Sperre`) and wait with a deadline, so a hanging server costs
// at most `frist` and never blocks the caller for good. They must not run on the loop's thread.
// A server that let one wait run out counts as not answering (`stumm`): until it shows life again
// (it answers a probe, or its connection ends or completes) no call waits for it, so a caller who
// makes many calls in a row loses the deadline once, not once per call.
//
// `lage` tells, without waiting, whether the server is there and answers; a recording that hears
// nothing from its stream asks it to tell a server that is slow from one that is gone.
//
// Observers: handlers for the source list and for single sources, called on the main thread
// (the thread of the QCoreApplication). A handler removed with `beobachtungBeenden` is never
// called again, even when its event was already on the way.
class PulseVerbindung {
public:
    // A local server answers within milliseconds, a busy one or a headset that switches its profile
    // as its microphone opens within a second or two; a press of the hotkey waits that long in all
    // for one that hangs.
    static constexpr std::chrono::milliseconds frist{2000};
    // A server that has not answered a question for this long does not answer now; a local one
    // answers within milliseconds, also a busy one.
    static constexpr std::chrono::milliseconds antwortFrist{500};

    enum class Zustand { antwortet, antwortetNicht, weg };
    struct Lage {
        Zustand zustand = Zustand::weg;
        // Counts the connections that came up: a new number means the server was restarted (or
        // came back) since.
        quint64 sitzung = 0;
        // How long ago the last question it answered was asked (`antwortet` is as old as that).
        std::chrono::milliseconds antwortAlter{0};
        // How long ago that answer came; none before the first. Asked and answered far apart: the
        // server stood still in between.
        std::optional<std::chrono::milliseconds> antwortKamVor{};
    };

    static PulseVerbindung& geteilt();
    ~PulseVerbindung();

    PulseVerbindung(const PulseVerbindung&) = delete;
    PulseVerbindung& operator=(const PulseVerbindung&) = delete;

    class Sperre {
    public:
        explicit Sperre(PulseVerbindung& verbindung);
        ~Sperre();
        Sperre(const Sperre&) = delete;
        Sperre& operator=(const Sperre&) = delete;

    private:
        PulseVerbindung& m_verbindung;
    };

    // Under the lock: a ready context, connecting (again) when needed. On failure false and the
    // server's error code in `status`.
    bool bereit(int* status = nullptr);
    pa_context* kontext() const { return m_kontext; }
    pa_threaded_mainloop* schleife() const { return m_schleife; }
    // Under the lock: the error of the last failure; PA_ERR_TIMEOUT while the server does not answer.
    int fehler() const;

    // Under the lock: waits until `op` has finished (true) or the deadline passed (the operation
    // is cancelled, false). Takes over `op`.
    bool abwarten(pa_operation* op, std::chrono::milliseconds dauer = frist);
    // Under the lock: waits until `fertig()` holds or the deadline passes. Callbacks that change
    // what `fertig` looks at must call `signalisieren`.
    bool wartenBis(const std::function<bool()>& fertig, std::chrono::milliseconds dauer = frist);
    void signalisieren();

    // Any thread but the loop's; never waits. What is known of the server now: gone (no
    // connection: a new one is begun in the background, and a later call sees it come up), not
    // answering (a question to it has been open longer than `antwortFrist`: until it answers, no
    // call waits for it), or answering. Asks the server anew when no question is open, so the next
    // call knows.
    Lage lage();

    // Main thread. The handler runs when a source is added or removed (and after a reconnect).
    // 0 and the error code in `status` when the server cannot be subscribed to.
    quint64 geraeteBeobachten(std::function<void()> handler, int* status = nullptr);
    // Main thread. The handler runs when the source goes away (also with the server: its
    // connection ends) or its rate, channel count or channel map changes. 0 when the source cannot
    // be read.
    quint64 quelleBeobachten(quint32 index, std::function<void()> handler);
    void beobachtungBeenden(quint64 kennung);

private:
    struct Beobachter {
        std::shared_ptr<const std::function<void()>> handler;
        bool liste = false; // else one source
        quint32 index = 0;
        pa_sample_spec abtastformat{};
        pa_channel_map karte{};
    };

    PulseVerbindung();
    bool verbinden(int* status);
    // A new context, its connect started.
    bool anlegen(int* status);
    // Loop thread, as the connection comes up: its change subscription, asked for without waiting;
    // tells those who watch after a reconnect once it holds.
    void abonnieren();
    // Whether the context is still connecting.
    bool unterwegs() const;
    void trennen();
    // A wait ran out: nobody waits for the server until it shows life again.
    void stummMelden();
    // A question whose answer shows the server alive, unless one is open already.
    void nachfragen();
    // Loop thread.
    static void zustandGeaendert(pa_context* kontext, void* selbst);
    static void ereignis(pa_context* kontext, pa_subscription_event_type_t typ, quint32 index, void* selbst);
    static void quelleGeaendert(pa_context* kontext, const pa_source_info* info, int ende, void* selbst);
    void melden(quint64 kennung);
    void alleMelden();
    // The connection ended: every source went with the server.
    void quellenWegMelden();

    pa_threaded_mainloop* m_schleife = nullptr;
    pa_context* m_kontext = nullptr;
    bool m_abonniert = false;
    bool m_abonnementVersucht = false; // on this connection
    bool m_warVerbunden = false;
    // Under the loop lock.
    bool m_verbunden = false; // the context is ready
    bool m_stumm = false;
    bool m_probeUnterwegs = false;
    pa_usec_t m_probeSeit = 0;          // when the open question was asked
    pa_usec_t m_beantwortetGefragt = 0; // when the last answered question was asked (0: none yet)
    pa_usec_t m_beantwortetAm = 0;      // when that answer came
    pa_usec_t m_verbundenSeit = 0;      // when the connection came up
    quint64 m_sitzung = 0;
    int m_wartende = 0; // calls waiting in `wartenBis`, the lock let go

    QMutex m_beobachterSperre; // after the loop lock, never before
    std::map<quint64, Beobachter> m_beobachter;
    quint64 m_naechsteKennung = 1;
};
