#pragma once

#include "grund/Abbruch.h"
#include "grund/Netzursache.h"

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>

#include <tl/expected.hpp>

#include <chrono>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// One request to an outside service, awaited on the caller's thread (the thread of `netz`):
// cancelled through its token, its answer read as it arrives into a buffer that never grows past
// the cap. A request that carries a key or a token (`Geheimnis::ja`) follows a redirect only
// within its origin (scheme, host and port); any other redirect ends the request as
// `Fehlerart::umleitung` before a byte goes there, and so does a second redirect in a row or one
// back to an address the request has been at. Without a secret, redirects may not leave
// https, and plain http never leaves the host it started on (the body may hold dictated text).
// Only a GET or HEAD follows a 301, 302 or 303: Qt would send any other request on as a GET
// without its body, and the answer to that GET would pass for the answer to the write. Any other
// method follows only 307 and 308, which keep it; a 301, 302 or 303 is then its answer, handed
// back with its status and headers and without a body. An answer packed although the request named
// its own Accept-Encoding is unpacked (gzip, deflate) within the same cap.
namespace HttpAufruf {

enum class Geheimnis { nein, ja };

enum class Fehlerart {
    netz,        // no answer: refused, dropped, timed out at the transfer limit, TLS
    abgebrochen, // the caller's token
    zuGross,     // the answer grew past the cap
    umleitung,   // a redirect the rules above do not allow, or one too many in a row
};

struct Fehler {
    Fehlerart art = Fehlerart::netz;
    QString text; // for the log; never holds the request's secret or any of the answer's text
    // `netz` only: no connection came about at all (refused, no such host), so nothing listens
    // there; a connection that broke off mid-answer leaves it false.
    bool keineVerbindung = false;
    // `netz` only: why, in the terms the user is told.
    Netzursache::Art ursache = Netzursache::Art::keineVerbindung;
};

struct Antwort {
    int status = 0;
    QByteArray koerper;
    QByteArray kopf(const QByteArray& name) const; // empty when absent
    QList<QPair<QByteArray, QByteArray>> kopfzeilen;
    // The answer for a log line: its JSON error core, content type and length; never its text.
    QString fuerLog() const;
};

// The time a caller's requests spent on the network, from the first byte of a request sent to the
// last byte of its answer received, summed over its requests. Everything else a request takes
// (building it, setting up the connection, reading the answer) is the program's own work. Shared
// with the requests, which may outlive their caller after a lost race. Main thread.
struct Netzwarten {
    std::chrono::nanoseconds dauer{0};
};

struct Optionen {
    Geheimnis geheimnis = Geheimnis::ja;
    qint64 hoechstGroesse = 8 * 1024 * 1024;     // bytes of the answer body
    int transferZeitlimitMs = 60000;             // no byte moving for this long ends the request
    std::shared_ptr<Netzwarten> netzwarten = {}; // none: not measured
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
// ... checks every redirect of its reply by the rules above (a refused one aborts the reply and
// marks it, `umgeleitet`, and `umleitungsText` says why for the log; one that would turn the
// method into a GET ends the reply with the redirect's status as its status) ...
void umleitungenPruefen(QNetworkReply* antwort, Geheimnis geheimnis);
bool umgeleitet(const QNetworkReply* antwort);
QString umleitungsText(const QNetworkReply* antwort);
// ... and bounds what Qt's network thread reads ahead into the reply: unbounded, it keeps reading
// at the network's speed whatever the caller's cap, so an endless answer would fill the memory
// before the caller saw a byte. The caller must then read on every `readyRead`.
void pufferBegrenzen(QNetworkReply* antwort);
// Adds the reply's time on the network to `netzwarten` when it finishes. Qt says when the first
// byte of a body went out; a request without a body is not measured.
void netzwartenMessen(QNetworkReply* antwort, std::shared_ptr<Netzwarten> netzwarten);

// Waits until `antwort` has finished: true; false when it went without finishing, with the access
// manager that owned it (a wait for `finished` alone would then never end), or went after finishing
// but before the waiter resumed (an owner whose destructor aborts its calls and then takes its
// manager along): true always leaves a reply to read. A reply still running when the program ends
// is aborted (Feierabend), so no wait outlives the program.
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

// A cap as the errors name it: "4 MiB", "256 KiB", else "1000 Bytes".
QString groesseText(qint64 bytes);

} // namespace HttpAufruf
