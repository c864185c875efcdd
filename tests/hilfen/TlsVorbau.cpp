/*
 * Puts an https front before a plain http server so that tests can exercise TLS, HTTP/2 and
 * redirects. `umleiten` and the HTTP/2 switch only store settings; `starten` makes key and
 * certificate with openssl, builds the nginx configuration from those settings and hands it to the
 * service, so later changes have no effect on a running server. Key, certificate and configuration
 * share one temporary directory.
 */
#include "TlsVorbau.h"

#include "NginxRahmen.h"

#include <QFile>
#include <QProcess>

TlsVorbau::TlsVorbau(QUrl hinten)
    : m_hinten(std::move(hinten))
{}

void TlsVorbau::umleiten(int status, const QString& von, const QString& nach)
{
    // `von` lands in a regular expression, `$1` carries the rest of the path: with 301, "/alt" and
    // "/neu", a request for /alt/a.json is sent to /neu/a.json. A second call replaces the first
    // rule.
    m_umleitung =
        QStringLiteral("    location ~ ^%1(.*)$ { return %2 %3$1; }\n").arg(von, QString::number(status), nach);
}

QString TlsVorbau::zertifikat() const
{
    return m_verzeichnis.filePath(QStringLiteral("zertifikat.pem"));
}

bool TlsVorbau::verfuegbar()
{
    return !LokalerDienst::programm(QStringLiteral("nginx")).isEmpty() &&
           !LokalerDienst::programm(QStringLiteral("openssl")).isEmpty();
}

QUrl TlsVorbau::adresse(QUrl hinten) const
{
    // Path and query stay; only scheme, host and port change. The port is known only once the
    // service has started.
    hinten.setScheme(QStringLiteral("https"));
    hinten.setHost(QStringLiteral("127.0.0.1"));
    hinten.setPort(m_dienst.port());
    return hinten;
}

bool TlsVorbau::starten()
{
    if (!verfuegbar() || !m_verzeichnis.isValid())
        return false;
    const QString zertifikat = TlsVorbau::zertifikat();
    const QString schluessel = m_verzeichnis.filePath(QStringLiteral("schluessel.pem"));
    QProcess openssl;
    // `-nodes` leaves the key without a passphrase, which nginx could not ask for here. The
    // address is in subjectAltName because clients match IP addresses there and not in the common
    // name.
    openssl.start(LokalerDienst::programm(QStringLiteral("openssl")),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), schluessel,
                   QStringLiteral("-out"), zertifikat});
    // Also covers an openssl that could not be started, since waiting for it then fails.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        return false;
    // The path is cut off because nginx passes the request's own path on unchanged only if
    // `proxy_pass` names none. User name and password are dropped too.
    const QString ort = m_hinten.isEmpty()
                            ? QStringLiteral("return 404;")
                            : QStringLiteral("proxy_pass %1; proxy_http_version 1.1;")
                                  .arg(m_hinten.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
                                           .toString(QUrl::RemoveUserInfo));
    return m_dienst.starten(
        LokalerDienst::programm(QStringLiteral("nginx")), [&](quint16 port) -> std::optional<QStringList> {
            // One `arg` call with all values fills the markers in a single pass, so a percent sign
            // in a path or redirect is not taken for a marker. A regex location wins over the
            // prefix `/`, so redirected paths do not reach the server behind.
            return NginxRahmen::konfigurieren(m_verzeichnis,
                                              QStringLiteral("  server {\n"
                                                             "    listen 127.0.0.1:%1 ssl%5;\n"
                                                             "    ssl_certificate %2;\n"
                                                             "    ssl_certificate_key %3;\n"
                                                             "%6"
                                                             "    location / { %4 }\n"
                                                             "  }\n")
                                                  .arg(QString::number(port), zertifikat, schluessel, ort,
                                                       m_http2 ? QStringLiteral(" http2") : QString(), m_umleitung));
        });
}

QByteArray TlsVorbau::protokoll() const
{
    return NginxRahmen::protokoll(m_verzeichnis);
}
