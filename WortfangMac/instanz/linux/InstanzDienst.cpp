/*
 * Claims the application's name on the session bus and answers the calls that reach it. A call to
 * `einstellungenZeigen` becomes a Qt signal, while `anzeige` returns what the stored function
 * gives, or an empty string when none is set. `registrieren` can be repeated until it succeeds;
 * `freigeben` gives up the name but leaves the object exported.
 */
#include "instanz/linux/InstanzDienst.h"

#include "grund/DiagnoseLog.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <utility>

InstanzDienst& InstanzDienst::shared()
{
    static InstanzDienst* dienst = new InstanzDienst; // lives as long as the process
    return *dienst;
}

bool InstanzDienst::registrieren()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // Exported before the name is requested, so whoever finds the name owned can already call the
    // object.
    if (!m_objektExportiert)
        m_objektExportiert = bus.registerObject(objektPfad(), this, QDBusConnection::ExportScriptableSlots);
    const auto antwort = bus.interface()->registerService(busName(), QDBusConnectionInterface::DontQueueService,
                                                          QDBusConnectionInterface::DontAllowReplacement);
    m_besitztNamen = antwort.isValid() && antwort.value() == QDBusConnectionInterface::ServiceRegistered;
    return m_besitztNamen;
}

void InstanzDienst::freigeben()
{
    if (!std::exchange(m_besitztNamen, false))
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        bus.interface()->unregisterService(busName());
}

void InstanzDienst::einstellungenZeigen()
{
    Q_EMIT einstellungenZeigenAngefragt();
}

QString InstanzDienst::anzeige() const
{
    return m_anzeige ? m_anzeige() : QString();
}

#include "moc_InstanzDienst.cpp"
