/*
 * Runs a server program as a child process and retries the start on a fresh port up to five times.
 * `starten` picks a port, lets the callback prepare for it, launches the program and polls by
 * connecting; `beenden` clears up between tries and at destruction.
 */
#include "LokalerDienst.h"

#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

quint16 freierPort()
{
    // The port is released again when `probe` goes out of scope; 0 means none could be had.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace

LokalerDienst::~LokalerDienst()
{
    beenden();
}

bool LokalerDienst::schreiben(const QString& pfad, const QByteArray& inhalt)
{
    QFile f(pfad);
    return f.open(QIODevice::WriteOnly) && f.write(inhalt) == inhalt.size();
}

QString LokalerDienst::programm(const QString& name)
{
    return QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
}

bool LokalerDienst::starten(const QString& programm, const Vorbereitung& vorbereitung)
{
    // A port that was free a moment ago may be taken by the time the program binds it: a few tries.
    for (int versuch = 0; versuch < 5; ++versuch) {
        m_port = freierPort();
        const std::optional<QStringList> argumente = vorbereitung(m_port);
        // A failed preparation ends the whole start, as does a program that cannot be launched;
        // neither is retried.
        if (!argumente)
            return false;
        m_prozess.setProcessChannelMode(QProcess::ForwardedChannels);
        m_prozess.start(programm, *argumente);
        if (!m_prozess.waitForStarted(5000))
            return false;
        const bool bereit = QTest::qWaitFor(
            [this] {
                // A process that has exited also ends the wait, sparing the rest of the 10
                // seconds; `laeuft()` below then tells it from one that is up.
                if (m_prozess.state() != QProcess::Running)
                    return true;
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, m_port);
                return probe.waitForConnected(200);
            },
            10000);
        if (bereit && laeuft())
            return true;
        // A program still running but not answering must be gone before `m_prozess` can start
        // again.
        beenden();
    }
    return false;
}

void LokalerDienst::beenden()
{
    if (m_prozess.state() == QProcess::NotRunning)
        return;
    // QProcess ends exactly the process it started, by its PID.
    m_prozess.terminate();
    if (!m_prozess.waitForFinished(5000)) {
        m_prozess.kill();
        m_prozess.waitForFinished(3000);
    }
}
