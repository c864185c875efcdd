#include "WebDavServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

constexpr const char* modulOrdner = "/usr/lib/lighttpd";

quint16 freierPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool schreiben(const QString& pfad, const QByteArray& inhalt)
{
    QFile f(pfad);
    return f.open(QIODevice::WriteOnly) && f.write(inhalt) == inhalt.size();
}

} // namespace

WebDavServer::WebDavServer(QString benutzer, QString passwort)
    : m_benutzer(std::move(benutzer))
    , m_passwort(std::move(passwort))
{}

WebDavServer::~WebDavServer()
{
    beenden();
}

bool WebDavServer::verfuegbar()
{
    return !QStandardPaths::findExecutable(QStringLiteral("lighttpd"),
                                           {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")})
                .isEmpty() &&
           QFileInfo::exists(QString::fromLatin1(modulOrdner) + QStringLiteral("/mod_webdav.so")) &&
           QFileInfo::exists(QString::fromLatin1(modulOrdner) + QStringLiteral("/mod_authn_file.so"));
}

QString WebDavServer::ordnerPfad() const
{
    return m_verzeichnis.filePath(QStringLiteral("dav/wortfang"));
}

QUrl WebDavServer::ordner() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/wortfang/").arg(m_port));
}

QUrl WebDavServer::fehlenderOrdner() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/gibt-es-nicht/").arg(m_port));
}

bool WebDavServer::starten()
{
    if (!verfuegbar() || !m_verzeichnis.isValid() || !QDir().mkpath(ordnerPfad()))
        return false;
    const QString konfiguration = m_verzeichnis.filePath(QStringLiteral("lighttpd.conf"));
    const QString nutzerdatei = m_verzeichnis.filePath(QStringLiteral("benutzer"));
    if (!schreiben(nutzerdatei, (m_benutzer + u':' + m_passwort + u'\n').toUtf8()))
        return false;
    const QString lighttpd = QStandardPaths::findExecutable(QStringLiteral("lighttpd"),
                                                            {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    // A port that was free a moment ago may be taken by the time lighttpd binds it: a few tries.
    for (int versuch = 0; versuch < 5; ++versuch) {
        m_port = freierPort();
        const QString text = QStringLiteral("server.modules = (\"mod_webdav\", \"mod_auth\", \"mod_authn_file\")\n"
                                            "server.modules-dir = \"%1\"\n"
                                            "server.document-root = \"%2\"\n"
                                            "server.bind = \"127.0.0.1\"\n"
                                            "server.port = %3\n"
                                            "server.errorlog = \"%4\"\n"
                                            "webdav.activate = \"enable\"\n"
                                            "webdav.is-readonly = \"disable\"\n"
                                            "auth.backend = \"plain\"\n"
                                            "auth.backend.plain.userfile = \"%5\"\n"
                                            "auth.require = ( \"\" => (\"method\" => \"basic\", \"realm\" => "
                                            "\"Wortfang\", \"require\" => \"valid-user\") )\n")
                                 .arg(QString::fromLatin1(modulOrdner), m_verzeichnis.filePath(QStringLiteral("dav")))
                                 .arg(m_port)
                                 .arg(m_verzeichnis.filePath(QStringLiteral("fehler.log")), nutzerdatei);
        if (!schreiben(konfiguration, text.toUtf8()))
            return false;
        m_prozess.setProcessChannelMode(QProcess::ForwardedChannels);
        m_prozess.start(lighttpd, {QStringLiteral("-D"), QStringLiteral("-f"), konfiguration});
        if (!m_prozess.waitForStarted(5000))
            return false;
        const bool bereit = QTest::qWaitFor(
            [this] {
                if (m_prozess.state() != QProcess::Running)
                    return true;
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, m_port);
                return probe.waitForConnected(200);
            },
            10000);
        if (bereit && laeuft())
            return true;
        beenden();
    }
    return false;
}

void WebDavServer::beenden()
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

std::optional<QByteArray> WebDavServer::datei(const QString& name) const
{
    QFile f(ordnerPfad() + u'/' + name);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

bool WebDavServer::dateiSchreiben(const QString& name, const QByteArray& inhalt) const
{
    return schreiben(ordnerPfad() + u'/' + name, inhalt);
}

QByteArray WebDavServer::protokoll() const
{
    QFile f(m_verzeichnis.filePath(QStringLiteral("fehler.log")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
