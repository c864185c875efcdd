#include "TlsVorbau.h"

#include <QFile>
#include <QProcess>

TlsVorbau::TlsVorbau(QUrl hinten)
    : m_hinten(std::move(hinten))
{}

void TlsVorbau::umleiten(int status, const QString& von, const QString& nach)
{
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
    openssl.start(LokalerDienst::programm(QStringLiteral("openssl")),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), schluessel,
                   QStringLiteral("-out"), zertifikat});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        return false;
    const QString konfiguration = m_verzeichnis.filePath(QStringLiteral("nginx.conf"));
    const QString protokollDatei = m_verzeichnis.filePath(QStringLiteral("fehler.log"));
    const QString ort = m_hinten.isEmpty()
                            ? QStringLiteral("return 404;")
                            : QStringLiteral("proxy_pass %1; proxy_http_version 1.1;")
                                  .arg(m_hinten.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
                                           .toString(QUrl::RemoveUserInfo));
    return m_dienst.starten(
        LokalerDienst::programm(QStringLiteral("nginx")), [&](quint16 port) -> std::optional<QStringList> {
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
                                                "  server {\n"
                                                "    listen 127.0.0.1:%4 ssl%8;\n"
                                                "    ssl_certificate %5;\n"
                                                "    ssl_certificate_key %6;\n"
                                                "%9"
                                                "    location / { %7 }\n"
                                                "  }\n"
                                                "}\n")
                                     .arg(m_verzeichnis.filePath(QStringLiteral("nginx.pid")), protokollDatei,
                                          m_verzeichnis.path(), QString::number(port), zertifikat, schluessel, ort,
                                          m_http2 ? QStringLiteral(" http2") : QString(), m_umleitung);
            if (!LokalerDienst::schreiben(konfiguration, text.toUtf8()))
                return std::nullopt;
            return QStringList{QStringLiteral("-p"), m_verzeichnis.path(), QStringLiteral("-e"),
                               protokollDatei,       QStringLiteral("-c"), konfiguration};
        });
}

QByteArray TlsVorbau::protokoll() const
{
    QFile f(m_verzeichnis.filePath(QStringLiteral("fehler.log")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
