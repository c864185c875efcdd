#pragma once

#include "LokalerDienst.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

// What every private nginx of the tests shares: no path of the machine's own nginx is used, the
// pid file, the log and every buffer lie in the test's folder.
namespace NginxRahmen {

inline QString protokollDatei(const QTemporaryDir& ordner)
{
    return ordner.filePath(QStringLiteral("fehler.log"));
}

// Writes the configuration with `http` inside its http block; the arguments that start nginx with
// it, or nothing when it could not be written.
inline std::optional<QStringList> konfigurieren(const QTemporaryDir& ordner, const QString& http)
{
    const QString konfiguration = ordner.filePath(QStringLiteral("nginx.conf"));
    const QString text =
        QStringLiteral("daemon off;\n"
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
                       "%4"
                       "}\n")
            .arg(ordner.filePath(QStringLiteral("nginx.pid")), protokollDatei(ordner), ordner.path(), http);
    if (!LokalerDienst::schreiben(konfiguration, text.toUtf8()))
        return std::nullopt;
    return QStringList{QStringLiteral("-p"),   ordner.path(),        QStringLiteral("-e"),
                       protokollDatei(ordner), QStringLiteral("-c"), konfiguration};
}

inline QByteArray protokoll(const QTemporaryDir& ordner)
{
    QFile f(protokollDatei(ordner));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace NginxRahmen
