#pragma once

#include "grund/Abbruch.h"

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>

#include <tl/expected.hpp>

class QNetworkAccessManager;
class QNetworkReply;

// One request to an outside service, awaited on the caller's thread (the thread of `netz`):
// cancelled through its token, its answer read up to a size cap. A request that carries a key or
// a token (`Geheimnis::ja`) follows a redirect only within its origin (scheme, host and port);
// any other redirect ends the request as `Fehlerart::umleitung` before a byte goes there. Without
// a secret, redirects may not leave https.
namespace HttpAufruf {

enum class Geheimnis { nein, ja };

enum class Fehlerart {
    netz,        // no answer: refused, dropped, timed out at the transfer limit, TLS
    abgebrochen, // the caller's token
    zuGross,     // the answer grew past the cap
    umleitung,   // a redirect the rules above do not allow
};

struct Fehler {
    Fehlerart art = Fehlerart::netz;
    QString text; // for the log; never holds the request's secret
    // `netz` only: no connection came about at all (refused, no such host), so nothing listens
    // there; a connection that broke off mid-answer leaves it false.
    bool keineVerbindung = false;
};

struct Antwort {
    int status = 0;
    QByteArray koerper;
    QByteArray kopf(const QByteArray& name) const; // empty when absent
    QList<QPair<QByteArray, QByteArray>> kopfzeilen;
};

struct Optionen {
    Geheimnis geheimnis = Geheimnis::ja;
    qint64 hoechstGroesse = 8 * 1024 * 1024; // bytes of the answer body
    int transferZeitlimitMs = 60000;         // no byte moving for this long ends the request
};

QCoro::Task<tl::expected<Antwort, Fehler>> senden(QNetworkAccessManager& netz, QByteArray methode,
                                                  QNetworkRequest anfrage, QByteArray koerper, Abbruch abbruch,
                                                  Optionen optionen = {});

// A network session for one family of clients, made on the calling thread (the main thread) and
// kept for the life of the application: no automatic redirects less safe than the request, replies
// deleted by the caller.
QNetworkAccessManager* neueSitzung();

// For clients that read the reply themselves (streams, downloads): sets the request's redirect
// policy ...
void absichern(QNetworkRequest& anfrage, Geheimnis geheimnis);
// ... and checks every redirect of its reply by the rules above; a refused one aborts the reply
// and marks it (`umgeleitet`).
void umleitungenPruefen(QNetworkReply* antwort, Geheimnis geheimnis);
bool umgeleitet(const QNetworkReply* antwort);

// Waits until `antwort` has finished: true; false when it went without finishing, with the access
// manager that owned it (a wait for `finished` alone would then never end). A reply still running
// when the program ends is aborted (Feierabend), so no wait outlives the program.
QCoro::Task<bool> abwarten(QPointer<QNetworkReply> antwort);

// The caller's hold on `antwort`: when it goes, so does the reply (later, and only if its access
// manager has not taken it already).
inline auto besitzen(QPointer<QNetworkReply> antwort)
{
    return qScopeGuard([antwort] {
        if (antwort)
            antwort->deleteLater();
    });
}

// Whether a redirect from `von` to `nach` may be followed.
bool umleitungErlaubt(const QUrl& von, const QUrl& nach, Geheimnis geheimnis);

} // namespace HttpAufruf
