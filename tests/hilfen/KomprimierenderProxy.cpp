#include "KomprimierenderProxy.h"

#include <QFile>

KomprimierenderProxy::KomprimierenderProxy(QUrl hinten, Packen packen, std::optional<Umleitung> umleitung)
    : m_hinten(std::move(hinten))
    , m_packen(packen)
    , m_umleitung(std::move(umleitung))
{}

bool KomprimierenderProxy::verfuegbar()
{
    return !LokalerDienst::programm(QStringLiteral("nginx")).isEmpty();
}

QUrl KomprimierenderProxy::adresse(QUrl hinten) const
{
    hinten.setPort(m_dienst.port());
    return hinten;
}

bool KomprimierenderProxy::starten()
{
    if (!verfuegbar() || !m_verzeichnis.isValid())
        return false;
    const QString konfiguration = m_verzeichnis.filePath(QStringLiteral("nginx.conf"));
    const QString protokollDatei = m_verzeichnis.filePath(QStringLiteral("fehler.log"));
    const QString hinten =
        m_hinten.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString(QUrl::RemoveUserInfo);
    const QString innen = m_verzeichnis.filePath(QStringLiteral("innen.sock"));
    return m_dienst.starten(
        LokalerDienst::programm(QStringLiteral("nginx")), [&](quint16 port) -> std::optional<QStringList> {
            QString orte;
            if (m_umleitung)
                orte += QStringLiteral("    location ~ ^%1(.*)$ { return %2 %3$1; }\n")
                            .arg(m_umleitung->von)
                            .arg(m_umleitung->status)
                            .arg(m_umleitung->nach);
            QString server;
            if (m_packen == Packen::aufWunsch) {
                server = QStringLiteral("  server {\n"
                                        "    listen 127.0.0.1:%1;\n"
                                        "%2"
                                        "    location / { proxy_pass %3; proxy_http_version 1.1; }\n"
                                        "  }\n")
                             .arg(port)
                             .arg(orte, hinten);
            } else {
                // The front asks the back (same nginx, a socket of its own) for gzip whatever the
                // client asked, and hands the packed answer on as it came.
                server =
                    QStringLiteral("  server {\n"
                                   "    listen 127.0.0.1:%1;\n"
                                   "    gzip off;\n"
                                   "%2"
                                   "    location / { proxy_pass http://unix:%3:; proxy_http_version 1.1;\n"
                                   "      proxy_set_header Host $http_host; proxy_set_header Accept-Encoding gzip; }\n"
                                   "  }\n"
                                   "  server {\n"
                                   "    listen unix:%3;\n"
                                   "    location / { proxy_pass %4; proxy_http_version 1.1; }\n"
                                   "  }\n")
                        .arg(port)
                        .arg(orte, innen, hinten);
            }
            // No path of the machine's own nginx: the pid file, the log and every buffer lie here.
            const QString text = QStringLiteral("daemon off;\n"
                                                "master_process off;\n"
                                                "pid %1;\n"
                                                "error_log %2 warn;\n"
                                                "events { worker_connections 64; }\n"
                                                "http {\n"
                                                "  access_log off;\n"
                                                "  client_body_temp_path %3/body;\n"
                                                "  proxy_temp_path %3/proxy;\n"
                                                "  fastcgi_temp_path %3/fastcgi;\n"
                                                "  uwsgi_temp_path %3/uwsgi;\n"
                                                "  scgi_temp_path %3/scgi;\n"
                                                "  gzip on;\n"
                                                "  gzip_types application/json;\n"
                                                "  gzip_min_length 1;\n"
                                                "%4"
                                                "}\n")
                                     .arg(m_verzeichnis.filePath(QStringLiteral("nginx.pid")), protokollDatei,
                                          m_verzeichnis.path(), server);
            if (!LokalerDienst::schreiben(konfiguration, text.toUtf8()))
                return std::nullopt;
            return QStringList{QStringLiteral("-p"), m_verzeichnis.path(), QStringLiteral("-e"),
                               protokollDatei,       QStringLiteral("-c"), konfiguration};
        });
}

QByteArray KomprimierenderProxy::protokoll() const
{
    QFile f(m_verzeichnis.filePath(QStringLiteral("fehler.log")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
