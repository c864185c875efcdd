/*
 * Starts a dbus-daemon as a child process, reads its address from standard output and makes that
 * the process's session bus address. Destruction restores the environment and then ends the child.
 */
#include "PrivaterSitzungsbus.h"

#include <QDebug>
#include <QDir>

#include <csignal>

#include <sys/prctl.h>

PrivaterSitzungsbus::PrivaterSitzungsbus()
{
    QString ordner = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (ordner.isEmpty())
        ordner = QDir::tempPath();
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that dies takes its bus along: a daemon left behind would hold the test's output open.
    m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=" WORTFANG_OHNE_DIENSTE_CONF), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address"), QStringLiteral("--address=unix:dir=") + ordner});
    // The daemon prints its address once it listens.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) {
    }
    m_adresse = QString::fromUtf8(m_daemon.readLine()).trimmed();
    if (m_adresse.isEmpty()) {
        qWarning() << "dbus-daemon did not start:" << m_daemon.errorString();
        return;
    }
    // qgetenv gives an empty array both for an unset and for an empty variable, so whether it was
    // set is kept separately.
    m_hatteVorher = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    m_vorher = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_adresse.toUtf8());
}

PrivaterSitzungsbus::~PrivaterSitzungsbus()
{
    // After a failed start m_hatteVorher is still false and m_adresse empty: neither branch runs,
    // and the environment stays as it was.
    if (m_hatteVorher)
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_vorher);
    else if (!m_adresse.isEmpty())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    m_daemon.terminate();
    m_daemon.waitForFinished(5000);
}
