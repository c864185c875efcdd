#pragma once

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

// A PulseAudio daemon of the test's own, set up as scripts/testumgebung.sh sets up the session's:
// its own runtime folder and socket, off the session bus, the null sink "spk" whose monitor is
// remapped into the microphone "virtmic", and a listener on the monitor that keeps the sink's
// blocks small (the test environment's script says why). The test ends it, stops it, lets it go on
// and starts it again, always by the PID it started; the environment's own server, which other
// tests use at the same time, is never touched. Point PULSE_SERVER at `adresse()` before the
// process's connection or a child program needs it.
class PrivaterTonserver {
public:
    PrivaterTonserver() = default;
    ~PrivaterTonserver() { beenden(); }
    PrivaterTonserver(const PrivaterTonserver&) = delete;
    PrivaterTonserver& operator=(const PrivaterTonserver&) = delete;

    static bool vorhanden()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty() &&
               !QStandardPaths::findExecutable(QStringLiteral("pacat")).isEmpty();
    }

    QByteArray adresse() const { return QByteArrayLiteral("unix:") + QFile::encodeName(socket()); }
    qint64 pid() const { return m_server ? m_server->processId() : 0; }
    bool laeuft() const { return m_server && m_server->state() != QProcess::NotRunning; }

    // Starts the server (again, after `beenden`) and waits until it records.
    bool starten()
    {
        if (laeuft())
            return true;
        QFile skript(m_ordner.filePath(QStringLiteral("test.pa")));
        if (!m_ordner.isValid() || !skript.open(QIODevice::WriteOnly))
            return false;
        skript.write("load-module module-native-protocol-unix auth-anonymous=1 auth-cookie-enabled=0 socket=" +
                     QFile::encodeName(socket()) +
                     "\nload-module module-null-sink sink_name=spk sink_properties=device.description=Lautsprecher"
                     "\nload-module module-remap-source master=spk.monitor source_name=virtmic "
                     "source_properties=device.description=Testmikrofon"
                     "\nset-default-sink spk\nset-default-source virtmic\n");
        skript.close();
        m_server = std::make_unique<QProcess>();
        m_server->setProcessEnvironment(umgebung());
        m_server->setProgram(QStringLiteral("pulseaudio"));
        m_server->setArguments({QStringLiteral("-n"), QStringLiteral("-F"), skript.fileName(),
                                QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                                QStringLiteral("--use-pid-file=no"), QStringLiteral("--disable-shm=yes"),
                                QStringLiteral("--log-target=stderr")});
        m_server->setStandardErrorFile(m_ordner.filePath(QStringLiteral("pulse.log")), QIODevice::Append);
        m_server->start();
        if (!m_server->waitForStarted(5000))
            return false;
        // The socket appears once the protocol module is loaded; the sources follow in the same script.
        if (!QTest::qWaitFor([this] { return pactl({QStringLiteral("info")}); }, 10000))
            return false;
        m_hoerer = std::make_unique<QProcess>();
        m_hoerer->setProcessEnvironment(umgebung());
        m_hoerer->setStandardOutputFile(QProcess::nullDevice());
        m_hoerer->start(QStringLiteral("pacat"), {QStringLiteral("-r"), QStringLiteral("-d"),
                                                  QStringLiteral("spk.monitor"), QStringLiteral("--latency-msec=100")});
        return m_hoerer->waitForStarted(5000);
    }

    // Ends the server as a desktop's sound service is stopped (SIGTERM), and waits until it is gone.
    void beenden()
    {
        if (!m_server)
            return;
        if (m_server->state() != QProcess::NotRunning) {
            ::kill(pid_t(m_server->processId()), SIGCONT);
            m_server->terminate();
            if (!m_server->waitForFinished(5000))
                m_server->kill();
            m_server->waitForFinished(5000);
        }
        m_server.reset();
        if (m_hoerer) {
            // Its connection went with the server; it ends by itself, or is ended here.
            if (!m_hoerer->waitForFinished(2000))
                m_hoerer->kill();
            m_hoerer->waitForFinished(2000);
            m_hoerer.reset();
        }
    }

    // The server hangs: it keeps its connections and answers nothing.
    bool anhalten() { return laeuft() && ::kill(pid_t(m_server->processId()), SIGSTOP) == 0; }
    bool fortsetzen() { return laeuft() && ::kill(pid_t(m_server->processId()), SIGCONT) == 0; }

    // pactl against this server.
    bool pactl(const QStringList& argumente) const
    {
        QProcess p;
        p.setProcessEnvironment(umgebung());
        p.start(QStringLiteral("pactl"), argumente);
        return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QProcessEnvironment umgebung() const
    {
        QProcessEnvironment u = QProcessEnvironment::systemEnvironment();
        // Off every bus: the session's server owns its name there, and without an address the daemon
        // would start a bus of its own through the X display, shared by every private server of the
        // tests that run at once, where the second finds the name taken and ends.
        u.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                 QStringLiteral("unix:path=") + m_ordner.filePath(QStringLiteral("kein-bus")));
        u.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_ordner.filePath(QStringLiteral("laufzeit")));
        u.insert(QStringLiteral("PULSE_STATE_PATH"), m_ordner.filePath(QStringLiteral("zustand")));
        u.insert(QStringLiteral("PULSE_SERVER"), QString::fromLocal8Bit(adresse()));
        return u;
    }

private:
    QString socket() const { return m_ordner.filePath(QStringLiteral("laufzeit/native")); }

    QTemporaryDir m_ordner;
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QProcess> m_hoerer;
};
