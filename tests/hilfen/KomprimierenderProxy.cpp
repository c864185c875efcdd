/*
 * Puts nginx between a test and its server by generating a configuration for each start attempt.
 * `starten` passes `m_dienst` a callback that turns a port into server blocks and nginx arguments;
 * once it has returned true, `adresse` rewrites server addresses to that port. Configuration and
 * log live in `m_verzeichnis`, which is declared before `m_dienst`, so the process is ended before
 * its folder is removed.
 */
#include "KomprimierenderProxy.h"

#include "NginxRahmen.h"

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
    // Only the port changes, so this needs a successful `starten` first; before any start the port
    // is 0.
    hinten.setPort(m_dienst.port());
    return hinten;
}

bool KomprimierenderProxy::starten()
{
    if (!verfuegbar() || !m_verzeichnis.isValid())
        return false;
    const QString hinten =
        m_hinten.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString(QUrl::RemoveUserInfo);
    const QString innen = m_verzeichnis.filePath(QStringLiteral("innen.sock"));
    return m_dienst.starten(
        LokalerDienst::programm(QStringLiteral("nginx")), [&](quint16 port) -> std::optional<QStringList> {
            // A regex location wins over the plain `/` one. With `von` /alt and `nach` /neu,
            // /alt/x is redirected to /neu/x, `$1` being nginx's capture and not a QString
            // placeholder.
            QString orte;
            if (m_umleitung)
                orte += QStringLiteral("    location ~ ^%1(.*)$ { return %2 %3$1; }\n")
                            .arg(m_umleitung->von)
                            .arg(m_umleitung->status)
                            .arg(m_umleitung->nach);
            // HTTP/1.1 towards the inner server matters: nginx by default does not gzip answers to
            // HTTP/1.0 requests.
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
            // These settings apply to every server block unless it overrides them, as the front
            // does with `gzip off`. The minimum length of 1 makes even tiny answers compressed.
            return NginxRahmen::konfigurieren(m_verzeichnis, QStringLiteral("  gzip on;\n"
                                                                            "  gzip_types application/json;\n"
                                                                            "  gzip_min_length 1;\n") +
                                                                 server);
        });
}

QByteArray KomprimierenderProxy::protokoll() const
{
    return NginxRahmen::protokoll(m_verzeichnis);
}
