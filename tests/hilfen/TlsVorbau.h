#pragma once

#include "LokalerDienst.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <QUrl>

// nginx on 127.0.0.1 and a free port serving https with a certificate made for this object alone
// (openssl, self-signed, for 127.0.0.1), in front of a server on this machine (none: every request
// is answered 404). A client that checks certificates, as every one of this program does, refuses
// the handshake, as it would with a server set up by hand or a proxy that breaks TLS open. Its
// files in a temporary directory of its own; ended by its PID with the object. Test thread only.
class TlsVorbau {
public:
    explicit TlsVorbau(QUrl hinten = {});
    // Before `starten`: HTTP/2 besides HTTP/1.1 (as most servers offer it), and every request whose
    // path begins with `von` answered with `status` and the same path beginning with `nach`.
    void setHttp2(bool an) { m_http2 = an; }
    void umleiten(int status, const QString& von, const QString& nach);
    // The certificate (PEM), for a test that makes its client trust it.
    QString zertifikat() const;
    TlsVorbau(const TlsVorbau&) = delete;
    TlsVorbau& operator=(const TlsVorbau&) = delete;

    // Whether nginx and openssl are installed.
    static bool verfuegbar();

    // Makes the certificate, starts nginx and waits until it takes connections.
    bool starten();

    // The same path, over https at this server.
    QUrl adresse(QUrl hinten) const;
    QByteArray protokoll() const;

private:
    QUrl m_hinten;
    bool m_http2 = false;
    QString m_umleitung;
    QTemporaryDir m_verzeichnis;
    LokalerDienst m_dienst;
};
