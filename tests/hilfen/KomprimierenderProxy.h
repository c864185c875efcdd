#pragma once

#include "LokalerDienst.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <optional>

// nginx on 127.0.0.1 and a free port in front of a server on this machine, compressing JSON
// answers with gzip from the first byte on, as common Nextcloud set-ups have it; nginx then turns
// the strong ETag of what it compresses into a weak one. Everything else goes through unchanged.
// Two further set-ups seen in the field: one that packs the JSON answers whatever the client asked
// for (`Packen::immer`: a front that asks its back, in the same nginx, for gzip and hands that on),
// and a folder that moved (`Umleitung`: every request under one path is redirected to another).
// Its configuration, pid file, log and buffers in a temporary directory of its own; one process in
// the foreground (no daemon, no workers), started by `starten` and ended by its PID with the
// object. Test thread only.
class KomprimierenderProxy {
public:
    enum class Packen { aufWunsch, immer };
    // Every request whose path begins with `von` is answered with `status` and the same path
    // beginning with `nach` instead (nginx makes it an absolute address of the proxy).
    struct Umleitung {
        int status = 301;
        QString von;
        QString nach;
    };

    // `hinten`: the server's address; only its scheme, host and port count.
    explicit KomprimierenderProxy(QUrl hinten, Packen packen = Packen::aufWunsch,
                                  std::optional<Umleitung> umleitung = std::nullopt);
    KomprimierenderProxy(const KomprimierenderProxy&) = delete;
    KomprimierenderProxy& operator=(const KomprimierenderProxy&) = delete;

    // Whether nginx is installed.
    static bool verfuegbar();

    // Starts nginx and waits until it takes connections; false when it does not come up.
    bool starten();
    void beenden() { m_dienst.beenden(); }

    // The same address through the proxy.
    QUrl adresse(QUrl hinten) const;
    // nginx's error log, for failure messages.
    QByteArray protokoll() const;

private:
    QUrl m_hinten;
    Packen m_packen;
    std::optional<Umleitung> m_umleitung;
    QTemporaryDir m_verzeichnis;
    LokalerDienst m_dienst;
};
