#include "grund/linux/SecretServiceTresor.h"

// libsecret's headers use "signals" as an identifier; Qt's keyword macros are off project-wide.
#include <libsecret/secret.h>

#include <condition_variable>
#include <mutex>
#include <thread>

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

TresorStatus statusAus(GError* fehler, GCancellable* abbruch)
{
    if (!fehler)
        return TresorStatus::ok;
    TresorStatus status = TresorStatus::abgelehnt;
    if (g_cancellable_is_cancelled(abbruch) || g_error_matches(fehler, G_IO_ERROR, G_IO_ERROR_CANCELLED))
        status = TresorStatus::gesperrt;
    else if (fehler->domain == G_DBUS_ERROR || g_error_matches(fehler, G_IO_ERROR, G_IO_ERROR_NOT_FOUND) ||
             g_error_matches(fehler, G_IO_ERROR, G_IO_ERROR_FAILED))
        status = TresorStatus::keinDienst;
    else if (fehler->domain == SECRET_ERROR && fehler->code == SECRET_ERROR_IS_LOCKED)
        status = TresorStatus::gesperrt;
    g_error_free(fehler);
    return status;
}

// One call's cancellable and error, and the thread that cancels the call when the time limit
// passes. The thread is joined before the cancellable is released: a limit that passes just as the
// call returns must still find it alive.
class Aufruf {
public:
    explicit Aufruf(const SecretServiceTresor::Frist& frist)
        : abbruch(g_cancellable_new())
        , m_waechter([frist, a = abbruch](std::stop_token ende) {
            if (frist(ende))
                g_cancellable_cancel(a);
        })
    {}
    ~Aufruf()
    {
        m_waechter.request_stop();
        m_waechter.join();
        g_object_unref(abbruch);
    }
    Aufruf(const Aufruf&) = delete;
    Aufruf& operator=(const Aufruf&) = delete;

    GCancellable* const abbruch;
    GError* fehler = nullptr;

private:
    std::jthread m_waechter;
};

SecretServiceTresor::Frist fristVon(std::chrono::milliseconds zeitlimit)
{
    return [zeitlimit](std::stop_token ende) {
        std::mutex mutex;
        std::condition_variable_any bedingung;
        std::unique_lock<std::mutex> sperre(mutex);
        bedingung.wait_for(sperre, ende, zeitlimit, [] { return false; });
        return !ende.stop_requested();
    };
}

} // namespace

SecretServiceTresor::SecretServiceTresor(QString dienst, std::chrono::milliseconds zeitlimit)
    : m_dienst(dienst.toUtf8())
    , m_frist(fristVon(zeitlimit))
{}

SecretServiceTresor::SecretServiceTresor(QString dienst, Frist frist)
    : m_dienst(dienst.toUtf8())
    , m_frist(std::move(frist))
{}

GeheimTresor::Gelesen SecretServiceTresor::lesen(const QString& konto)
{
    const QByteArray k = konto.toUtf8();
    gchar* geheim = nullptr;
    TresorStatus status;
    {
        Aufruf aufruf(m_frist);
        geheim = secret_password_lookup_sync(schema(), aufruf.abbruch, &aufruf.fehler, "service", m_dienst.constData(),
                                             "account", k.constData(), nullptr);
        status = statusAus(aufruf.fehler, aufruf.abbruch);
    }
    if (status != TresorStatus::ok)
        return {status, std::nullopt};
    if (!geheim)
        return {TresorStatus::nichtGefunden, std::nullopt};
    QByteArray daten(geheim);
    secret_password_free(geheim);
    return {TresorStatus::ok, daten};
}

TresorStatus SecretServiceTresor::speichern(const QString& konto, const QByteArray& daten)
{
    const QByteArray k = konto.toUtf8();
    const QByteArray etikett = QByteArrayLiteral("Wortfang: ") + k;
    Aufruf aufruf(m_frist);
    secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, etikett.constData(), daten.constData(),
                               aufruf.abbruch, &aufruf.fehler, "service", m_dienst.constData(), "account",
                               k.constData(), nullptr);
    return statusAus(aufruf.fehler, aufruf.abbruch);
}

TresorStatus SecretServiceTresor::aktualisieren(const QString& konto, const QByteArray& daten)
{
    const Gelesen vorhanden = lesen(konto);
    if (vorhanden.status != TresorStatus::ok)
        return vorhanden.status;
    return speichern(konto, daten);
}

TresorStatus SecretServiceTresor::hinzufuegen(const QString& konto, const QByteArray& daten)
{
    return speichern(konto, daten);
}

TresorStatus SecretServiceTresor::loeschen(const QString& konto)
{
    const QByteArray k = konto.toUtf8();
    Aufruf aufruf(m_frist);
    const gboolean geloescht = secret_password_clear_sync(schema(), aufruf.abbruch, &aufruf.fehler, "service",
                                                          m_dienst.constData(), "account", k.constData(), nullptr);
    const TresorStatus status = statusAus(aufruf.fehler, aufruf.abbruch);
    if (status == TresorStatus::ok && !geloescht)
        return TresorStatus::nichtGefunden;
    return status;
}
