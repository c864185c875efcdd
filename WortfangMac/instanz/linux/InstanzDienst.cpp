#include "instanz/linux/InstanzDienst.h"

#include "grund/DiagnoseLog.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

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
    if (!m_objektExportiert)
        m_objektExportiert = bus.registerObject(objektPfad(), this, QDBusConnection::ExportScriptableSlots);
    const auto antwort = bus.interface()->registerService(busName(), QDBusConnectionInterface::DontQueueService,
                                                          QDBusConnectionInterface::DontAllowReplacement);
    m_besitztNamen = antwort.isValid() && antwort.value() == QDBusConnectionInterface::ServiceRegistered;
    return m_besitztNamen;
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
