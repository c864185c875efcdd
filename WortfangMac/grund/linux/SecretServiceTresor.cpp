#include "grund/linux/SecretServiceTresor.h"

#include "grund/linux/SchluesselbundPrompt.h"

#include <QCoreApplication>
#include <QThread>

// libsecret's headers use "signals" as an identifier; Qt's keyword macros are off project-wide.
#include <libsecret/secret.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

const SecretSchema* schema()
{
    static const SecretSchema s = {"de.lorvanke.tondeck",
                                   SECRET_SCHEMA_NONE,
                                   {
                                       {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SecretSchemaAttributeType(0)},
                                   },
                                   0,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};
    return &s;
}

TresorStatus statusAus(GError* fehler)
{
    if (!fehler)
        return TresorStatus::abgelehnt;
    TresorStatus status = TresorStatus::abgelehnt;
    if (fehler->domain == SECRET_ERROR && fehler->code == SECRET_ERROR_IS_LOCKED)
        status = TresorStatus::gesperrt;
    else if (g_error_matches(fehler, G_IO_ERROR, G_IO_ERROR_TIMED_OUT) ||
             g_error_matches(fehler, G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT) ||
             g_error_matches(fehler, G_DBUS_ERROR, G_DBUS_ERROR_TIMED_OUT))
        status = TresorStatus::gesperrt;
    else if (fehler->domain == G_DBUS_ERROR || g_error_matches(fehler, G_IO_ERROR, G_IO_ERROR_NOT_FOUND) ||
             g_error_matches(fehler, G_IO_ERROR, G_IO_ERROR_FAILED) ||
             g_error_matches(fehler, G_IO_ERROR, G_IO_ERROR_CLOSED))
        status = TresorStatus::keinDienst;
    g_error_free(fehler);
    return status;
}

struct ObjektFrei {
    void operator()(gpointer objekt) const
    {
        if (objekt)
            g_object_unref(objekt);
    }
};
template <typename T>
using Objekt = std::unique_ptr<T, ObjektFrei>;

struct ListeFrei {
    void operator()(GList* liste) const { g_list_free_full(liste, g_object_unref); }
};
using Liste = std::unique_ptr<GList, ListeFrei>;

// One connection and session of its own: a shared one would keep talking to a daemon that has
// gone, and its session would mean nothing to the one that replaced it.
Objekt<SecretService> oeffnen(TresorStatus& status)
{
    GError* fehler = nullptr;
    SecretService* dienst =
        secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, nullptr, &fehler);
    status = dienst ? TresorStatus::ok : statusAus(fehler);
    return Objekt<SecretService>(dienst);
}

std::string pfad(gpointer objekt)
{
    return g_dbus_proxy_get_object_path(G_DBUS_PROXY(objekt));
}

// The collection new items go to; none (with `status`) when the service has none or cannot say.
Objekt<SecretCollection> standardSammlung(SecretService* dienst, TresorStatus& status)
{
    GError* fehler = nullptr;
    Objekt<SecretCollection> sammlung(
        secret_collection_for_alias_sync(dienst, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &fehler));
    status = fehler ? statusAus(fehler) : sammlung ? TresorStatus::ok : TresorStatus::gesperrt;
    return sammlung;
}

// Every item of the account, locked ones included (GNOME Keyring lists those apart from the
// unlocked, which is what tells a hidden item from an absent one), on a connection of its own.
// `status`: ok with items, nichtGefunden without, otherwise why the service could not be asked.
struct Treffer {
    Objekt<SecretService> dienst;
    Liste liste;
    TresorStatus status = TresorStatus::abgelehnt;
    // The default collection, where the search had to ask for it; open when it was unlocked here.
    Objekt<SecretCollection> sammlung;
};

void suchen(Treffer& t, const QByteArray& service, const QByteArray& konto)
{
    GHashTable* merkmale =
        secret_attributes_build(schema(), "service", service.constData(), "account", konto.constData(), nullptr);
    GError* fehler = nullptr;
    t.liste.reset(secret_service_search_sync(t.dienst.get(), schema(), merkmale, SECRET_SEARCH_ALL, nullptr, &fehler));
    g_hash_table_unref(merkmale);
    if (fehler)
        t.status = statusAus(fehler);
    else
        t.status = t.liste ? TresorStatus::ok : TresorStatus::nichtGefunden;
}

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

    // Unlocks the objects, through the keyring's prompt where the call may show one; false when
    // they stay locked.
    bool entsperren(SecretService* dienst, const std::vector<std::string>& pfade) const
    {
        if (anlass == TresorAnlass::nebenbei)
            return false;
        GDBusConnection* bus = g_dbus_proxy_get_connection(G_DBUS_PROXY(dienst));
        gchar* eigner = g_dbus_proxy_get_name_owner(G_DBUS_PROXY(dienst));
        const std::string daemon = eigner ? eigner : "";
        g_free(eigner);
        if (daemon.empty())
            return false;
        using Zug = SchluesselbundPrompt::Reihe::Zug;
        const Zug zug = prompts->beginnen(daemon, anlass == TresorAnlass::nutzer, wartetAufPerson, nochGewollt);
        if (zug == Zug::besetzt)
            return false;
        const bool offen = [&] {
            const std::optional<SchluesselbundPrompt::Anfrage> anfrage =
                SchluesselbundPrompt::anfragen(bus, daemon, pfade);
            if (!anfrage || anfrage->prompt.empty())
                return anfrage && anfrage->alleOffen;
            // The prompt this call waited for ended without opening these objects: the person
            // said no, and is not asked again for it.
            if (zug == Zug::gewartet || !nochGewollt())
                return false;
            if (anlass == TresorAnlass::start && startGefragt->exchange(true))
                return false;
            return SchluesselbundPrompt::zeigen(bus, daemon, anfrage->prompt, wartetAufPerson);
        }();
        if (zug == Zug::eigener)
            prompts->beenden(daemon);
        return offen;
    }

    // Every item of the account. Nothing listed is "none" only while the default collection is
    // open: a locked one may hide what it holds; where the call may ask, it is unlocked and
    // searched again.
    Treffer finden(const QByteArray& konto) const
    {
        Treffer t;
        t.dienst = oeffnen(t.status);
        if (!t.dienst)
            return t;
        suchen(t, service, konto);
        if (t.status != TresorStatus::nichtGefunden)
            return t;
        TresorStatus status = TresorStatus::abgelehnt;
        t.sammlung = standardSammlung(t.dienst.get(), status);
        if (!t.sammlung) {
            t.status = status;
            return t;
        }
        if (!offen(t.dienst.get(), t.sammlung.get(), secret_collection_get_locked(t.sammlung.get()))) {
            t.status = TresorStatus::gesperrt;
            return t;
        }
        suchen(t, service, konto);
        return t;
    }

    // Whether the item or collection is open, after the prompt where it was locked and the call may
    // show one. The proxy learns of an unlock only through a signal this thread has not run yet, and
    // libsecret takes it for locked till then: it is told here.
    bool offen(SecretService* dienst, gpointer objekt, bool gesperrt) const
    {
        if (!gesperrt)
            return true;
        if (!entsperren(dienst, {pfad(objekt)}))
            return false;
        g_dbus_proxy_set_cached_property(G_DBUS_PROXY(objekt), "Locked", g_variant_new_boolean(FALSE));
        return true;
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
};

qint64 jetztMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool imFensterfaden()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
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
    const bool fenster = imFensterfaden();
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
                    [lauf] { lauf->person = true; }};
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
        }).detach();
    } catch (const std::system_error&) {
        return zuSpaet;
    }
    m_frist(lauf->ende.get_token());
    // The limit is for a keyring that does not answer, not for a person typing its password.
    if (lauf->person.load())
        warten(lauf->ende.get_token(), std::nullopt);
    const std::lock_guard<std::mutex> sperre(lauf->sperre);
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
            auto* eintrag = SECRET_ITEM(t.liste->data);
            for (GList* l = t.liste.get(); l; l = l->next) {
                if (!secret_item_get_locked(SECRET_ITEM(l->data))) {
                    eintrag = SECRET_ITEM(l->data);
                    break;
                }
            }
            // libsecret loads no secret of an item it takes for locked.
            if (!a.offen(t.dienst.get(), eintrag, secret_item_get_locked(eintrag)))
                return {TresorStatus::gesperrt, std::nullopt};
            // Through the service's GetSecrets, which leaves out what it will not hand out.
            GList einzeln{eintrag, nullptr, nullptr};
            GError* fehler = nullptr;
            if (!secret_item_load_secrets_sync(&einzeln, nullptr, &fehler))
                return {statusAus(fehler), std::nullopt};
            SecretValue* wert = secret_item_get_secret(eintrag);
            // Listed, but the store hands out no secret for it: hidden, not absent.
            if (!wert)
                return {TresorStatus::gesperrt, std::nullopt};
            gsize laenge = 0;
            const gchar* bytes = secret_value_get(wert, &laenge);
            QByteArray daten(bytes, qsizetype(laenge));
            secret_value_unref(wert);
            return {TresorStatus::ok, daten};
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
            SecretService* dienst = t.dienst.get();
            // The search found nothing: it has looked at the collection already, and opened it.
            if (!t.sammlung) {
                TresorStatus status = TresorStatus::abgelehnt;
                const Objekt<SecretCollection> sammlung = standardSammlung(dienst, status);
                if (!sammlung)
                    return status;
                if (!a.offen(dienst, sammlung.get(), secret_collection_get_locked(sammlung.get())))
                    return TresorStatus::gesperrt;
            }
            if (!a.nochGewollt())
                return TresorStatus::gesperrt;
            GHashTable* merkmale =
                secret_attributes_build(schema(), "service", a.service.constData(), "account", k.constData(), nullptr);
            SecretValue* wert = secret_value_new(daten.constData(), daten.size(), "text/plain");
            const QByteArray etikett = QByteArrayLiteral("Wortfang: ") + k;
            GError* fehler = nullptr;
            const gboolean gesichert = secret_service_store_sync(dienst, schema(), merkmale, SECRET_COLLECTION_DEFAULT,
                                                                 etikett.constData(), wert, nullptr, &fehler);
            secret_value_unref(wert);
            g_hash_table_unref(merkmale);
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
            std::vector<std::string> gesperrte;
            for (GList* l = t.liste.get(); l; l = l->next) {
                if (secret_item_get_locked(SECRET_ITEM(l->data)))
                    gesperrte.push_back(pfad(l->data));
            }
            if ((!gesperrte.empty() && !a.entsperren(t.dienst.get(), gesperrte)) || !a.nochGewollt())
                return TresorStatus::gesperrt;
            for (GList* l = t.liste.get(); l; l = l->next) {
                GError* fehler = nullptr;
                if (!secret_item_delete_sync(SECRET_ITEM(l->data), nullptr, &fehler))
                    return statusAus(fehler);
            }
            return TresorStatus::ok;
        },
        TresorStatus::gesperrt);
}
