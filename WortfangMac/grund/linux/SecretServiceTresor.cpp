#include "grund/linux/SecretServiceTresor.h"

#include "grund/linux/SchluesselbundPrompt.h"

#include <QCoreApplication>
#include <QThread>

// libsecret's headers use "signals" as an identifier; Qt's keyword macros are off project-wide.
#include <libsecret/secret.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

template <auto frei>
struct Frei {
    void operator()(auto* objekt) const { frei(objekt); }
};

void listeFrei(GList* liste)
{
    g_list_free_full(liste, g_object_unref);
}

using Liste = std::unique_ptr<GList, Frei<listeFrei>>;
using Wert = std::unique_ptr<GVariant, Frei<g_variant_unref>>;
using Merkmale = std::unique_ptr<GHashTable, Frei<g_hash_table_unref>>;

const SecretSchema* schema()
{
    static const SecretSchema s = [] {
        SecretSchema neu{};
        neu.name = "de.lorvanke.tondeck";
        neu.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        neu.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return neu;
    }();
    return &s;
}

TresorStatus statusAus(GError* fehler)
{
    const std::unique_ptr<GError, Frei<g_error_free>> frei(fehler);
    // Cancelled: a prompt nobody agreed to (or nobody was asked), see `fragen`.
    if (g_error_matches(fehler, SECRET_ERROR, SECRET_ERROR_IS_LOCKED) ||
        g_error_matches(fehler, G_IO_ERROR, G_IO_ERROR_CANCELLED) ||
        g_error_matches(fehler, G_IO_ERROR, G_IO_ERROR_TIMED_OUT) ||
        g_error_matches(fehler, G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT) ||
        g_error_matches(fehler, G_DBUS_ERROR, G_DBUS_ERROR_TIMED_OUT))
        return TresorStatus::gesperrt;
    if ((fehler && fehler->domain == G_DBUS_ERROR) || g_error_matches(fehler, G_IO_ERROR, G_IO_ERROR_NOT_FOUND) ||
        g_error_matches(fehler, G_IO_ERROR, G_IO_ERROR_FAILED) ||
        g_error_matches(fehler, G_IO_ERROR, G_IO_ERROR_CLOSED))
        return TresorStatus::keinDienst;
    return TresorStatus::abgelehnt;
}

std::string pfad(gpointer objekt)
{
    return g_dbus_proxy_get_object_path(G_DBUS_PROXY(objekt));
}

// Whether the service names a default collection (a keyring that takes new items).
bool standardSammlungDa(SecretService* dienst)
{
    GError* fehler = nullptr;
    SecretCollection* sammlung =
        secret_collection_for_alias_sync(dienst, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &fehler);
    // A service that cannot say is not told apart from a locked one.
    if (fehler) {
        g_error_free(fehler);
        return true;
    }
    const bool da = sammlung != nullptr;
    if (sammlung)
        g_object_unref(sammlung);
    return da;
}

struct Sammlungen {
    gsize anzahl = 0;
    std::vector<std::string> gesperrt;
};

// The service's collections (as listed when it was opened) and the locked ones among them, read
// now: a proxy keeps what it read once. None, with `fehler`, when the service does not say.
std::optional<Sammlungen> sammlungen(SecretService* dienst, GError** fehler)
{
    Sammlungen s;
    const Wert pfade(g_dbus_proxy_get_cached_property(G_DBUS_PROXY(dienst), "Collections"));
    const bool liste = pfade && g_variant_is_of_type(pfade.get(), G_VARIANT_TYPE_OBJECT_PATH_ARRAY);
    const gchar** namen = liste ? g_variant_get_objv(pfade.get(), &s.anzahl) : nullptr;
    bool gelesen = liste;
    for (const gchar** p = namen; gelesen && *p; ++p) {
        const Wert antwort(g_dbus_connection_call_sync(
            g_dbus_proxy_get_connection(G_DBUS_PROXY(dienst)), g_dbus_proxy_get_name(G_DBUS_PROXY(dienst)), *p,
            "org.freedesktop.DBus.Properties", "Get",
            g_variant_new("(ss)", "org.freedesktop.Secret.Collection", "Locked"), G_VARIANT_TYPE("(v)"),
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, fehler));
        const Wert wert(antwort ? g_variant_get_variant(Wert(g_variant_get_child_value(antwort.get(), 0)).get())
                                : nullptr);
        gelesen = wert && g_variant_is_of_type(wert.get(), G_VARIANT_TYPE_BOOLEAN);
        if (gelesen && g_variant_get_boolean(wert.get()))
            s.gesperrt.emplace_back(*p);
    }
    g_free(namen);
    if (gelesen)
        return s;
    if (fehler && !*fehler)
        g_set_error_literal(fehler, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_SIGNATURE, "Collections unreadable");
    return std::nullopt;
}

// Every item of the account, locked ones included (GNOME Keyring lists those apart from the
// unlocked). `status`: ok with at least one open item, nichtGefunden when none is anywhere,
// otherwise why the service cannot say.
struct Treffer {
    std::unique_ptr<SecretService, Frei<g_object_unref>> dienst;
    Liste liste;
    std::vector<SecretItem*> offen;
    std::vector<SecretItem*> gesperrt;
    TresorStatus status = TresorStatus::abgelehnt;
};

constexpr const char* auftragSchluessel = "wortfang-auftrag";

} // namespace

// What a call's thread needs besides its own arguments.
struct SecretServiceTresor::Auftrag {
    QByteArray service;
    // What the caller's thread is marked with; nebenbei for the window's thread.
    TresorAnlass anlass;
    std::shared_ptr<SchluesselbundPrompt::Reihe> prompts;
    std::shared_ptr<std::atomic<bool>> startGefragt;
    // False once the caller has stopped waiting: from then on the call changes nothing.
    std::function<bool()> nochGewollt;
    // Tells the caller that a person is answering a prompt: it waits for them from then on.
    std::function<void()> wartetAufPerson;
    // Tells the caller that a request to show a prompt is on its way (true) or answered (false);
    // false back when the caller has given up: the request then does not go out.
    std::function<bool(bool)> promptUnterwegs;

    Merkmale merkmale(const QByteArray& konto) const
    {
        return Merkmale(
            secret_attributes_build(schema(), "service", service.constData(), "account", konto.constData(), nullptr));
    }

    // The one rule for every prompt (see the header). `prompt`: one libsecret met; without one, the
    // daemon is asked to unlock `pfade` once this call's turn came. True when nothing needed asking
    // or the person agreed; `ergebnis`, when given, takes what the prompt completed with.
    bool fragen(SecretService* dienst, const std::vector<std::string>& pfade, std::string prompt,
                GVariant** ergebnis = nullptr) const
    {
        const std::unique_ptr<gchar, Frei<g_free>> eigner(g_dbus_proxy_get_name_owner(G_DBUS_PROXY(dienst)));
        const std::string daemon = eigner ? eigner.get() : "";
        if (anlass == TresorAnlass::nebenbei || daemon.empty())
            return false;
        GDBusConnection* bus = g_dbus_proxy_get_connection(G_DBUS_PROXY(dienst));
        using Zug = SchluesselbundPrompt::Reihe::Zug;
        const Zug zug = prompts->beginnen(daemon, anlass == TresorAnlass::nutzer, wartetAufPerson, nochGewollt);
        if (zug == Zug::besetzt)
            return false;
        const bool ja = [&] {
            if (prompt.empty()) {
                const auto anfrage = SchluesselbundPrompt::anfragen(bus, daemon, pfade);
                if (!anfrage || anfrage->prompt.empty())
                    return anfrage && anfrage->alleOffen;
                prompt = anfrage->prompt;
            }
            // The prompt this call waited for ended without what it needs: the person said no, and
            // is not asked again for it.
            if (zug == Zug::gewartet || !nochGewollt())
                return false;
            if (anlass == TresorAnlass::start && startGefragt->exchange(true))
                return false;
            return SchluesselbundPrompt::zeigen(bus, daemon, prompt, promptUnterwegs, wartetAufPerson, ergebnis);
        }();
        if (zug == Zug::eigener)
            prompts->beenden(daemon);
        return ja;
    }

    // Where the call may ask, what keeps it from an answer (the locked items found, else the locked
    // collections) is unlocked, and it looks again.
    Treffer finden(const QByteArray& konto) const
    {
        Treffer t;
        GError* fehler = nullptr;
        t.dienst.reset(secret_service_open_sync(dienstTyp(), nullptr, SECRET_SERVICE_OPEN_SESSION, nullptr, &fehler));
        if (t.dienst)
            g_object_set_data(G_OBJECT(t.dienst.get()), auftragSchluessel, const_cast<Auftrag*>(this));
        for (int runde = 0; t.dienst; ++runde) {
            const auto s = sammlungen(t.dienst.get(), &fehler);
            if (!s)
                break;
            t.liste.reset();
            t.offen.clear();
            t.gesperrt.clear();
            if (s->gesperrt.size() < s->anzahl) {
                t.liste.reset(secret_service_search_sync(t.dienst.get(), schema(), merkmale(konto).get(),
                                                         SECRET_SEARCH_ALL, nullptr, &fehler));
                if (fehler)
                    break;
            }
            for (GList* l = t.liste.get(); l; l = l->next) {
                auto* eintrag = SECRET_ITEM(l->data);
                (secret_item_get_locked(eintrag) ? t.gesperrt : t.offen).push_back(eintrag);
            }
            const bool offen = !t.offen.empty();
            t.status = offen ? TresorStatus::ok : TresorStatus::nichtGefunden;
            std::vector<std::string> fehlt;
            for (SecretItem* eintrag : t.gesperrt)
                fehlt.push_back(pfad(eintrag));
            if (fehlt.empty() && !offen)
                fehlt = s->gesperrt;
            if (fehlt.empty())
                return t;
            // A refused prompt ends the call: one answer per action.
            if (runde == 2 || !fragen(t.dienst.get(), fehlt, {})) {
                t.status = offen ? TresorStatus::ok : TresorStatus::gesperrt;
                return t;
            }
        }
        t.status = statusAus(fehler);
        return t;
    }

    // The service's class with libsecret's prompt handling replaced by `fragen` (the synchronous calls
    // used here prompt through prompt_async).
    static GType dienstTyp()
    {
        static const GType eigenerTyp = g_type_register_static_simple(
            SECRET_TYPE_SERVICE, "WortfangSecretService", sizeof(SecretServiceClass),
            [](gpointer klasse, gpointer) {
                auto* k = static_cast<SecretServiceClass*>(klasse);
                k->prompt_async = [](SecretService* dienst, SecretPrompt* prompt, const GVariantType* typ,
                                     GCancellable* abbruch, GAsyncReadyCallback fertig, gpointer daten) {
                    const auto* a = static_cast<const Auftrag*>(g_object_get_data(G_OBJECT(dienst), auftragSchluessel));
                    GTask* aufgabe = g_task_new(dienst, abbruch, fertig, daten);
                    GVariant* ergebnis = nullptr;
                    if (a && a->fragen(dienst, {}, pfad(prompt), &ergebnis) && ergebnis &&
                        (!typ || g_variant_is_of_type(ergebnis, typ)))
                        g_task_return_pointer(aufgabe, std::exchange(ergebnis, nullptr),
                                              GDestroyNotify(g_variant_unref));
                    else // Not "locked": libsecret would unlock, try again and ask anew.
                        g_task_return_new_error(aufgabe, G_IO_ERROR, G_IO_ERROR_CANCELLED, "Not agreed to");
                    if (ergebnis)
                        g_variant_unref(ergebnis);
                    g_object_unref(aufgabe);
                };
                k->prompt_finish = [](SecretService*, GAsyncResult* ergebnis, GError** fehler) {
                    return static_cast<GVariant*>(g_task_propagate_pointer(G_TASK(ergebnis), fehler));
                };
            },
            sizeof(SecretService), nullptr, GTypeFlags(0));
        return eigenerTyp;
    }
};

namespace {

template <typename T>
struct Lauf {
    std::mutex sperre;
    std::optional<T> ergebnis;
    bool aufgegeben = false;
    std::stop_source ende;
    // A person has been shown a prompt for this call (or one it waits for).
    std::atomic<bool> person{false};
    // A request to show a prompt has gone out and the daemon has not answered it yet; `wechsel`
    // tells its answer. Both under `sperre`.
    bool promptUnterwegs = false;
    std::condition_variable_any wechsel;
};

// The calls of every store still running on their own threads, and whether the process ends (no
// call starts then).
std::atomic<int> laufendeAufrufe{0};
std::atomic<bool> abgeschlossen{false};

// How long a caller whose limit passed waits for the daemon's answer to a request to show a prompt
// that is already on its way: a daemon that is there answers it at once.
constexpr std::chrono::seconds promptAntwortZeit{2};

qint64 jetztMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Returns once `ende` is asked for, or after `zeitlimit` when one is given.
void warten(std::stop_token ende, std::optional<std::chrono::milliseconds> zeitlimit)
{
    std::mutex mutex;
    std::condition_variable_any bedingung;
    std::unique_lock<std::mutex> sperre(mutex);
    if (zeitlimit)
        bedingung.wait_for(sperre, ende, *zeitlimit, [] { return false; });
    else
        bedingung.wait(sperre, ende, [] { return false; });
}

} // namespace

bool SecretServiceTresor::ruhig(std::chrono::milliseconds frist)
{
    const auto ende = std::chrono::steady_clock::now() + frist;
    while (laufendeAufrufe.load() > 0) {
        if (std::chrono::steady_clock::now() >= ende)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool SecretServiceTresor::abschliessen(std::chrono::milliseconds frist)
{
    abgeschlossen = true;
    return ruhig(frist);
}

SecretServiceTresor::SecretServiceTresor(QString dienst, std::chrono::milliseconds zeitlimit)
    : SecretServiceTresor(std::move(dienst), [zeitlimit](std::stop_token ende) { warten(ende, zeitlimit); })
{}

SecretServiceTresor::SecretServiceTresor(QString dienst, Frist frist)
    : m_dienst(dienst.toUtf8())
    , m_frist(std::move(frist))
    , m_prompts(std::make_shared<SchluesselbundPrompt::Reihe>())
{}

template <typename T>
T SecretServiceTresor::ausfuehren(std::function<T(const Auftrag&)> arbeit, T zuSpaet)
{
    const QCoreApplication* app = QCoreApplication::instance();
    const bool fenster = app && QThread::currentThread() == app->thread();
    if (fenster && jetztMs() < m_stillBis->load())
        return zuSpaet;
    auto lauf = std::make_shared<Lauf<T>>();
    Auftrag auftrag{m_dienst,
                    fenster ? TresorAnlass::nebenbei : tresorAnlass(),
                    m_prompts,
                    m_startGefragt,
                    [lauf] {
                        const std::lock_guard<std::mutex> sperre(lauf->sperre);
                        return !lauf->aufgegeben;
                    },
                    [lauf] { lauf->person = true; },
                    [lauf](bool unterwegs) {
                        {
                            const std::lock_guard<std::mutex> sperre(lauf->sperre);
                            if (unterwegs && lauf->aufgegeben)
                                return false;
                            lauf->promptUnterwegs = unterwegs;
                        }
                        lauf->wechsel.notify_all();
                        return true;
                    }};
    // Counted before the end is looked at: `abschliessen` either sees this call or this call sees
    // the end.
    ++laufendeAufrufe;
    if (abgeschlossen.load()) {
        --laufendeAufrufe;
        return zuSpaet;
    }
    try {
        std::thread([lauf, arbeit = std::move(arbeit), auftrag = std::move(auftrag), still = m_stillBis] {
            // libsecret's objects made here attach to this context, not to the window's, and the
            // prompt's answer arrives here.
            GMainContext* kontext = g_main_context_new();
            g_main_context_push_thread_default(kontext);
            T ergebnis = arbeit(auftrag);
            // The proxies' signal subscriptions hand back their data through this context once
            // the proxies are gone; unrun, that data would be lost with the context.
            while (g_main_context_iteration(kontext, FALSE)) {
            }
            g_main_context_pop_thread_default(kontext);
            g_main_context_unref(kontext);
            still->store(0);
            {
                const std::lock_guard<std::mutex> sperre(lauf->sperre);
                lauf->ergebnis = std::move(ergebnis);
            }
            lauf->ende.request_stop();
            --laufendeAufrufe;
        }).detach();
    } catch (const std::system_error&) {
        --laufendeAufrufe;
        return zuSpaet;
    }
    m_frist(lauf->ende.get_token());
    // The limit passed just as the prompt was being put up: the daemon's answer to that request says
    // whether a person now sees it, and a prompt put up for a call already given up would ask them
    // for nothing. Held from here to the verdict unless a person is waited for, so a request to show
    // a prompt either went out before (and its answer is waited for) or finds the call given up.
    std::unique_lock<std::mutex> sperre(lauf->sperre);
    lauf->wechsel.wait_for(sperre, lauf->ende.get_token(), promptAntwortZeit, [&] { return !lauf->promptUnterwegs; });
    // The limit is for a keyring that does not answer, not for a person typing its password.
    if (lauf->person.load()) {
        sperre.unlock();
        warten(lauf->ende.get_token(), std::nullopt);
        sperre.lock();
    }
    if (lauf->ergebnis)
        return *lauf->ergebnis;
    lauf->aufgegeben = true;
    m_stillBis->store(jetztMs() + std::chrono::duration_cast<std::chrono::milliseconds>(stilleZeit).count());
    return zuSpaet;
}

GeheimTresor::Gelesen SecretServiceTresor::lesen(const QString& konto)
{
    return ausfuehren<Gelesen>(
        [k = konto.toUtf8()](const Auftrag& a) -> Gelesen {
            const Treffer t = a.finden(k);
            if (t.status != TresorStatus::ok)
                return {t.status, std::nullopt};
            SecretItem* eintrag = t.offen.front();
            // Through the service's GetSecrets, which leaves out what it will not hand out.
            GList einzeln{eintrag, nullptr, nullptr};
            GError* fehler = nullptr;
            if (!secret_item_load_secrets_sync(&einzeln, nullptr, &fehler))
                return {statusAus(fehler), std::nullopt};
            const std::unique_ptr<SecretValue, Frei<secret_value_unref>> wert(secret_item_get_secret(eintrag));
            // Listed, but the store hands out no secret for it: hidden, not absent.
            if (!wert)
                return {TresorStatus::gesperrt, std::nullopt};
            gsize laenge = 0;
            const gchar* bytes = secret_value_get(wert.get(), &laenge);
            return {TresorStatus::ok, QByteArray(bytes, qsizetype(laenge))};
        },
        Gelesen{TresorStatus::gesperrt, std::nullopt});
}

TresorStatus SecretServiceTresor::schreiben(const QString& konto, const QByteArray& daten, bool nurVorhandenes)
{
    return ausfuehren<TresorStatus>(
        [k = konto.toUtf8(), daten, nurVorhandenes](const Auftrag& a) {
            const Treffer t = a.finden(k);
            if (t.status != TresorStatus::ok && (nurVorhandenes || t.status != TresorStatus::nichtGefunden))
                return t.status;
            if (!a.nochGewollt())
                return TresorStatus::gesperrt;
            SecretValue* wert = secret_value_new(daten.constData(), daten.size(), "text/plain");
            GError* fehler = nullptr;
            bool gesichert = true;
            // An item is changed where it is, whichever collection holds it; a new one goes to the
            // default collection, which libsecret makes (through its prompt) where there is none.
            for (SecretItem* eintrag : t.offen)
                gesichert = gesichert && secret_item_set_secret_sync(eintrag, wert, nullptr, &fehler);
            if (t.status == TresorStatus::nichtGefunden) {
                const QByteArray etikett = QByteArrayLiteral("Wortfang: ") + k;
                gesichert =
                    secret_service_store_sync(t.dienst.get(), schema(), a.merkmale(k).get(), SECRET_COLLECTION_DEFAULT,
                                              etikett.constData(), wert, nullptr, &fehler);
            }
            secret_value_unref(wert);
            // Refused for want of a keyring: the one its prompt would have made was not made.
            if (!gesichert && t.status == TresorStatus::nichtGefunden && !standardSammlungDa(t.dienst.get())) {
                g_clear_error(&fehler);
                return TresorStatus::keinSchluesselbund;
            }
            return gesichert ? TresorStatus::ok : statusAus(fehler);
        },
        TresorStatus::gesperrt);
}

TresorStatus SecretServiceTresor::aktualisieren(const QString& konto, const QByteArray& daten)
{
    return schreiben(konto, daten, true);
}

TresorStatus SecretServiceTresor::hinzufuegen(const QString& konto, const QByteArray& daten)
{
    return schreiben(konto, daten, false);
}

TresorStatus SecretServiceTresor::loeschen(const QString& konto)
{
    return ausfuehren<TresorStatus>(
        [k = konto.toUtf8()](const Auftrag& a) {
            const Treffer t = a.finden(k);
            if (t.status != TresorStatus::ok)
                return t.status;
            // What stays locked stays: the removal is not done.
            if (!t.gesperrt.empty() || !a.nochGewollt())
                return TresorStatus::gesperrt;
            for (SecretItem* eintrag : t.offen) {
                GError* fehler = nullptr;
                if (!secret_item_delete_sync(eintrag, nullptr, &fehler))
                    return statusAus(fehler);
            }
            return TresorStatus::ok;
        },
        TresorStatus::gesperrt);
}
