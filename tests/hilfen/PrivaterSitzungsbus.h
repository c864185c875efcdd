#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// A dbus-daemon of this test process's own, as its session bus: it starts no services (no real
// keyring, portal or notification server can come up on it) and listens in the test's runtime
// folder. Points DBUS_SESSION_BUS_ADDRESS at it; on destruction ends the daemon and puts the old
// address back. Make it before anything in the process touches the session bus: GLib and Qt keep
// their first session connection for good. Lives on the thread that made it.
class PrivaterSitzungsbus {
public:
    PrivaterSitzungsbus();
    ~PrivaterSitzungsbus();
    PrivaterSitzungsbus(const PrivaterSitzungsbus&) = delete;
    PrivaterSitzungsbus& operator=(const PrivaterSitzungsbus&) = delete;

    // Empty when the daemon did not start.
    QString adresse() const { return m_adresse; }

private:
    QProcess m_daemon;
    QString m_adresse;
    QByteArray m_vorher;
    bool m_hatteVorher = false;
};
