#pragma once

#include "verlauf/WortschatzWolke.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class Uhr;

namespace HttpAufruf {
struct Antwort;
}

// The vocabulary sync's record in a WebDAV folder (Nextcloud, ownCloud, Apache, lighttpd, …): the
// file "wortschatz-v1.json" in the folder the user set. Account status = PROPFIND on the folder
// (401: login refused, 404: no such folder); fetch = GET, uncompressed, with the version tag read
// by PROPFIND before and after it (servers that send a strong ETag with the GET answer are taken at
// their word; a weak tag is never used); save = PUT with If-Match on that tag, create = PUT with
// If-None-Match: *; only 200, 201 or 204 from the PUT is saved; 412 = someone else saved, and the
// record now on the server comes with the conflict.
//
// The password goes only to the folder's own origin, over https, or over http on the loopback
// address; a redirect elsewhere is refused, and a write or PROPFIND follows only 307 and 308 (a 301,
// 302 or 303 is an error). Every request is raced against 30 s on the clock. Every answer's "Date"
// header sets the server's clock.
// Main thread; requests still running when the object goes end on their own.
class WebDavWolke final : public WortschatzWolke {
public:
    struct Zugang {
        QString adresse; // the folder as the user entered it
        QString benutzer;
        std::optional<QString> passwort;
        // The keychain could not say whether a password is stored (locked, gone, silent).
        bool passwortUnbekannt = false;
    };
    using ZugangQuelle = std::function<Zugang()>;

    static constexpr std::chrono::seconds frist{30};
    // The largest record file that is read.
    static constexpr qint64 hoechstGroesse = 2 * 1024 * 1024;

    explicit WebDavWolke(Uhr& uhr, ZugangQuelle quelle = einstellungsZugang());
    ~WebDavWolke() override;

    // "webdavAdresse", "webdavBenutzer" and the password from the keychain, read at each call: only
    // a password stored for this very server and user.
    static ZugangQuelle einstellungsZugang();

    QCoro::Task<tl::expected<Konto, Fehler>> kontoStatus(Abbruch abbruch) override;
    QCoro::Task<tl::expected<WortschatzDatensatz, Fehler>> holen(Abbruch abbruch) override;
    QCoro::Task<tl::expected<void, Fehler>> sichern(WortschatzDatensatz datensatz, Abbruch abbruch) override;
    std::optional<QDateTime> serverJetzt() const override;

    // The folder's address from the user's text: trimmed, without user, query and fragment, with
    // a trailing "/". None when it is no http(s) address with a host.
    static std::optional<QUrl> ordnerAdresse(const QString& eingabe);
    // The version tag in a PROPFIND answer; empty when it names none.
    static QByteArray etagAusPropfind(const QByteArray& xml);
    // The time an HTTP "Date" header names ("Sun, 06 Nov 1994 08:49:37 GMT"); none for another form.
    static std::optional<QDateTime> datumAus(const QByteArray& kopf);

private:
    using Kopfzeilen = QList<QPair<QByteArray, QByteArray>>;
    struct Ziel {
        QUrl ordner;
        QByteArray anmeldung; // the Authorization header's value; empty without a user
    };

    // The folder and the login, or why they cannot be used.
    tl::expected<Ziel, Fehler> ziel() const;
    QUrl datei(const Ziel& z) const;
    QCoro::Task<tl::expected<HttpAufruf::Antwort, Fehler>> senden(QByteArray methode, QUrl adresse, Ziel z,
                                                                  Kopfzeilen kopf, QByteArray koerper, Abbruch abbruch,
                                                                  qint64 grenze);
    // The record file's version tag; none when the file does not exist.
    QCoro::Task<tl::expected<std::optional<QByteArray>, Fehler>> etag(Ziel z, Abbruch abbruch);
    struct Abzug {
        WortschatzDatensatz datensatz;
        bool stabil = true; // the tag did not change while the file was read
    };
    QCoro::Task<tl::expected<Abzug, Fehler>> einmalHolen(Ziel z, Abbruch abbruch);

    // The server's time as its latest answer told it, and this clock's steady time then. Shared with
    // the requests, which may outlive this object.
    struct Serveruhr {
        std::optional<QDateTime> zeit;
        std::chrono::nanoseconds monoton{0};
    };

    Uhr& m_uhr;
    ZugangQuelle m_quelle;
    std::shared_ptr<QNetworkAccessManager> m_netz;
    std::shared_ptr<Serveruhr> m_serveruhr = std::make_shared<Serveruhr>();
};
