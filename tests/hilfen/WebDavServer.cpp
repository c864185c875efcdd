/*
 * Runs lighttpd as a WebDAV server on a throwaway folder. `starten` creates the folder, writes the
 * user file and, once a port is given, the configuration with any redirect stored before. Tests
 * then reach the same files in two ways: over http through the addresses from `ordner`, and
 * directly on disk through `datei` and `dateiSchreiben`, which lets them play another client or
 * check what really arrived.
 */
#include "WebDavServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Used both for the check in `verfuegbar` and as the module directory in the configuration, so the
// two cannot disagree.
constexpr const char* modulOrdner = "/usr/lib/lighttpd";

} // namespace

WebDavServer::WebDavServer(QString benutzer, QString passwort)
    : m_benutzer(std::move(benutzer))
    , m_passwort(std::move(passwort))
{}

WebDavServer::~WebDavServer()
{
    // Stops the server while its directory still exists; the members, and with them the directory,
    // go only after this body.
    beenden();
}

bool WebDavServer::verfuegbar()
{
    return !LokalerDienst::programm(QStringLiteral("lighttpd")).isEmpty() &&
           QFileInfo::exists(QString::fromLatin1(modulOrdner) + QStringLiteral("/mod_webdav.so")) &&
           QFileInfo::exists(QString::fromLatin1(modulOrdner) + QStringLiteral("/mod_authn_file.so"));
}

QString WebDavServer::ordnerPfad() const
{
    // "dav" is the document root, so the subfolder "wortfang" appears under /wortfang/, the path
    // `ordner` returns.
    return m_verzeichnis.filePath(QStringLiteral("dav/wortfang"));
}

QUrl WebDavServer::ordner() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/wortfang/").arg(m_dienst.port()));
}

QUrl WebDavServer::fehlenderOrdner() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/gibt-es-nicht/").arg(m_dienst.port()));
}

void WebDavServer::umleiten(int status, const QString& von, const QString& nach)
{
    // Both values are put into a lighttpd regex rule: "/wortfang" and "/neu" send /wortfang/a.json
    // to /neu/a.json. Each call replaces the rule set before.
    m_umleitung = QStringLiteral("url.redirect = ( \"^%1(.*)$\" => \"%2$1\" )\nurl.redirect-code = %3\n")
                      .arg(von, nach, QString::number(status));
}

bool WebDavServer::starten()
{
    // `mkpath` creates the document root along with the folder inside it.
    if (!verfuegbar() || !m_verzeichnis.isValid() || !QDir().mkpath(ordnerPfad()))
        return false;
    const QString konfiguration = m_verzeichnis.filePath(QStringLiteral("lighttpd.conf"));
    const QString nutzerdatei = m_verzeichnis.filePath(QStringLiteral("benutzer"));
    // One line "name:password" in plain text, as the "plain" backend reads it; a user name must
    // therefore contain no colon.
    if (!LokalerDienst::schreiben(nutzerdatei, (m_benutzer + u':' + m_passwort + u'\n').toUtf8()))
        return false;
    return m_dienst.starten(
        LokalerDienst::programm(QStringLiteral("lighttpd")), [&](quint16 port) -> std::optional<QStringList> {
            // Each `arg` call fills the lowest markers left: first %1 and %2, then the port as %3,
            // then %4 and %5. The redirect is appended afterwards and so takes no part in the
            // replacement. The empty prefix in `auth.require` covers every path, so a missing
            // folder also asks for the password before it can be reported missing.
            const QString text =
                QStringLiteral("server.modules = (\"mod_webdav\", \"mod_auth\", \"mod_authn_file\", \"mod_redirect\")\n"
                               "server.modules-dir = \"%1\"\n"
                               "server.document-root = \"%2\"\n"
                               "server.bind = \"127.0.0.1\"\n"
                               "server.port = %3\n"
                               "server.errorlog = \"%4\"\n"
                               "mimetype.assign = (\".json\" => \"application/json\")\n"
                               "webdav.activate = \"enable\"\n"
                               "webdav.is-readonly = \"disable\"\n"
                               "auth.backend = \"plain\"\n"
                               "auth.backend.plain.userfile = \"%5\"\n"
                               "auth.require = ( \"\" => (\"method\" => \"basic\", \"realm\" => "
                               "\"Wortfang\", \"require\" => \"valid-user\") )\n")
                    .arg(QString::fromLatin1(modulOrdner), m_verzeichnis.filePath(QStringLiteral("dav")))
                    .arg(port)
                    .arg(m_verzeichnis.filePath(QStringLiteral("fehler.log")), nutzerdatei) +
                m_umleitung;
            if (!LokalerDienst::schreiben(konfiguration, text.toUtf8()))
                return std::nullopt;
            // `-D` keeps lighttpd in the foreground; without it the started process would detach
            // and its PID would no longer be the server's.
            return QStringList{QStringLiteral("-D"), QStringLiteral("-f"), konfiguration};
        });
}

std::optional<QByteArray> WebDavServer::datei(const QString& name) const
{
    QFile f(ordnerPfad() + u'/' + name);
    // No value means the file cannot be opened; an empty file gives an empty array.
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

bool WebDavServer::dateiSchreiben(const QString& name, const QByteArray& inhalt) const
{
    return LokalerDienst::schreiben(ordnerPfad() + u'/' + name, inhalt);
}

QByteArray WebDavServer::protokoll() const
{
    QFile f(m_verzeichnis.filePath(QStringLiteral("fehler.log")));
    // Empty if there is no log yet, for instance before `starten`.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
