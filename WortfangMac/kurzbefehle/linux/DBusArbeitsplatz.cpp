/*
 * Passes ownership changes of the watched bus names on to programmGestartet and programmBeendet,
 * and reads the names owned right now on request. Without a bus connection there is no watcher and
 * the list is empty.
 */
#include "kurzbefehle/linux/DBusArbeitsplatz.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>

DBusArbeitsplatz::DBusArbeitsplatz(const QSet<QString>& beobachtet, QDBusConnection bus, QObject* parent)
    : Arbeitsplatz(parent)
    , m_bus(std::move(bus))
{
    if (!m_bus.isConnected())
        return;
    // The watcher reports changes only: a name already owned at this point brings no signal and
    // shows up just in laufendeKennungen().
    m_waechter = new QDBusServiceWatcher(this);
    m_waechter->setConnection(m_bus);
    m_waechter->setWatchedServices(QStringList(beobachtet.cbegin(), beobachtet.cend()));
    m_waechter->setWatchMode(QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration);
    connect(m_waechter, &QDBusServiceWatcher::serviceRegistered, this, &Arbeitsplatz::programmGestartet);
    connect(m_waechter, &QDBusServiceWatcher::serviceUnregistered, this, &Arbeitsplatz::programmBeendet);
}

QStringList DBusArbeitsplatz::laufendeKennungen() const
{
    if (!m_bus.isConnected() || !m_bus.interface())
        return {};
    // Waits for the bus to answer; the result is not narrowed to the watched names.
    const QDBusReply<QStringList> namen = m_bus.interface()->registeredServiceNames();
    if (!namen.isValid())
        return {};
    QStringList ergebnis;
    for (const QString& name : namen.value()) {
        // Unique connection names (":1.42") are no programs.
        if (!name.startsWith(u':'))
            ergebnis.append(name);
    }
    return ergebnis;
}

#include "moc_DBusArbeitsplatz.cpp"
