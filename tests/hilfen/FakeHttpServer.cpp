/*
 * Answers a test's HTTP requests from the event loop of the thread that owns it, so nothing moves
 * while that thread blocks. Bytes from a connection collect in the socket's property "puffer"
 * until head and body are complete; the request is then recorded, announced by angefragt() and
 * given an answer from the script or else from the handler. The head goes out at once, the body in
 * steps that a timer may spread out. A socket can go away meanwhile, so what waits for later holds
 * it through a QPointer.
 */
#include "FakeHttpServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {

QByteArray grund(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 207:
        return "Multi-Status";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 412:
        return "Precondition Failed";
    case 413:
        return "Payload Too Large";
    case 415:
        return "Unsupported Media Type";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 507:
        return "Insufficient Storage";
    default:
        return "Status";
    }
}
} // namespace

// The first match wins when a header occurs more than once.
QByteArray FakeHttpServer::Anfrage::kopf(const QByteArray& name) const
{
    for (const auto& [n, w] : kopfzeilen)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return w;
    return {};
}

FakeHttpServer::Antwort FakeHttpServer::Antwort::json(int status, const QByteArray& koerper)
{
    Antwort a;
    a.status = status;
    a.kopfzeilen = {{"Content-Type", "application/json"}};
    a.koerper = koerper;
    return a;
}

FakeHttpServer::Antwort FakeHttpServer::Antwort::text(int status, const QByteArray& koerper, const QByteArray& typ)
{
    Antwort a;
    a.status = status;
    a.kopfzeilen = {{"Content-Type", typ}};
    a.koerper = koerper;
    return a;
}

FakeHttpServer::Antwort FakeHttpServer::Antwort::inTeilen(int status, const QList<QByteArray>& teile, int pauseMs,
                                                          const QByteArray& typ)
{
    Antwort a;
    a.status = status;
    a.kopfzeilen = {{"Content-Type", typ}};
    a.art = Art::teile;
    a.teile = teile;
    a.pauseMs = pauseMs;
    return a;
}

FakeHttpServer::Antwort FakeHttpServer::Antwort::nie()
{
    Antwort a;
    a.art = Art::nie;
    return a;
}

FakeHttpServer::FakeHttpServer(QObject* parent)
    : QObject(parent)
{
    // Stands until the test sets a handler: without it an early request would call an empty
    // std::function, which throws.
    m_behandlung = [](const Anfrage&) { return Antwort::json(404, "{}"); };
    // Port 0 lets the system pick a free one, so several servers can run side by side.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &FakeHttpServer::verbindung);
}

QUrl FakeHttpServer::basis() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

QUrl FakeHttpServer::adresse(const QString& pfad) const
{
    QUrl u = basis();
    u.setPath(pfad);
    return u;
}

void FakeHttpServer::antworten(const Antwort& antwort)
{
    m_behandlung = [antwort](const Anfrage&) { return antwort; };
}

QList<QByteArray> FakeHttpServer::anfrageZeilen() const
{
    QList<QByteArray> zeilen;
    for (const Anfrage& a : m_anfragen)
        zeilen.append(a.methode + ' ' + a.pfad);
    return zeilen;
}

void FakeHttpServer::verbindung()
{
    // One newConnection signal can stand for several waiting connections, hence the loop until
    // none is left.
    while (QTcpSocket* s = m_server.nextPendingConnection()) {
        // As the real services' servers do: an answer written in pieces (head, then body) goes
        // out at once, not held back until the program acknowledges the first piece.
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        ++m_offen;
        ++m_verbindungen;
        s->setProperty("puffer", QByteArray());
        connect(s, &QTcpSocket::readyRead, this, [this, s] { lesen(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            --m_offen;
            // Not deleted at once, because the socket is still emitting this signal; the QPointers
            // to it turn null with the deletion.
            s->deleteLater();
        });
    }
}

void FakeHttpServer::lesen(QTcpSocket* s)
{
    QByteArray puffer = s->property("puffer").toByteArray() + s->readAll();
    s->setProperty("puffer", puffer);
    // True once a request was taken on a connection that is not kept open; later bytes are stored
    // but start no second answer.
    if (s->property("beantwortet").toBool())
        return;
    const qsizetype kopfEnde = puffer.indexOf("\r\n\r\n");
    if (kopfEnde < 0)
        return;
    Anfrage a;
    const QList<QByteArray> zeilen = puffer.left(kopfEnde).split('\n');
    const QList<QByteArray> erste = zeilen.value(0).trimmed().split(' ');
    a.methode = erste.value(0);
    a.pfad = erste.value(1);
    qsizetype laenge = 0;
    for (qsizetype i = 1; i < zeilen.size(); ++i) {
        const QByteArray z = zeilen[i].trimmed();
        const qsizetype doppelpunkt = z.indexOf(':');
        if (doppelpunkt <= 0)
            continue;
        a.kopfzeilen.append({z.left(doppelpunkt).trimmed(), z.mid(doppelpunkt + 1).trimmed()});
    }
    // Without the header this is 0 and the request ends at the blank line. With `kopfEnde` 60 and
    // a length of 10, the buffer must reach 74 bytes, the 4 being "\r\n\r\n".
    laenge = a.kopf("Content-Length").toLongLong();
    if (puffer.size() < kopfEnde + 4 + laenge)
        return;
    a.koerper = puffer.mid(kopfEnde + 4, laenge);
    s->setProperty("beantwortet", !m_offenHalten);
    // A connection kept open reads its next request from what follows this one.
    s->setProperty("puffer", puffer.mid(kopfEnde + 4 + laenge));
    m_anfragen.append(a);
    // The request is recorded but its answer not yet chosen, so a directly connected slot can
    // still set the script or the handler for this very request.
    Q_EMIT angefragt();
    antworten(s, a);
}

void FakeHttpServer::antworten(QTcpSocket* s, const Anfrage& anfrage)
{
    // A scripted answer is used up here, and the handler is not asked for that request.
    const Antwort a = m_skript.isEmpty() ? m_behandlung(anfrage) : m_skript.takeFirst();
    if (a.art == Antwort::Art::nie) {
        m_zurueckgehalten.append(s);
        return;
    }
    if (a.verzoegerungMs > 0) {
        QPointer<QTcpSocket> ziel(s);
        QTimer::singleShot(a.verzoegerungMs, this, [this, ziel, a] {
            if (ziel)
                senden(ziel, a);
        });
        return;
    }
    senden(s, a);
}

void FakeHttpServer::nachreichen(const Antwort& antwort)
{
    // The list is emptied before sending, so a held request is answered only once. This calls
    // senden() directly, so the answer's `verzoegerungMs` is not waited for.
    for (const QPointer<QTcpSocket>& s : std::exchange(m_zurueckgehalten, {}))
        if (s)
            senden(s, antwort);
}

void FakeHttpServer::senden(QTcpSocket* s, const Antwort& a)
{
    if (a.art == Antwort::Art::abbrechen) {
        s->abort();
        return;
    }
    const QByteArray koerper = a.art == Antwort::Art::teile ? a.teile.join() : a.koerper;
    QByteArray kopf = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + grund(a.status) + "\r\n";
    for (const auto& [n, w] : a.kopfzeilen)
        kopf += n + ": " + w + "\r\n";
    // On a connection kept open the client finds the body's end by its length, so there even parts
    // announce their sum: "ab" and "cde" give 5. Otherwise the close marks the end of a body sent
    // without a length.
    if ((!a.ohneLaenge && a.art != Antwort::Art::teile) || m_offenHalten)
        kopf += "Content-Length: " + QByteArray::number(koerper.size()) + "\r\n";
    kopf += m_offenHalten ? "\r\n" : "Connection: close\r\n\r\n";
    s->write(kopf);
    koerperSenden(s, a);
}

// The body in steps: all at once, in blocks or as its parts; a drop once `abbruchNach` bytes
// are out.
void FakeHttpServer::koerperSenden(QTcpSocket* s, const Antwort& a)
{
    QList<QByteArray> stuecke;
    if (a.art == Antwort::Art::teile) {
        stuecke = a.teile;
    } else if (a.art == Antwort::Art::langsam) {
        // `blockGroesse` must be above 0, or the loop would not end. 10000 bytes in blocks of 4096
        // become 4096, 4096 and 1808.
        for (qsizetype i = 0; i < a.koerper.size(); i += a.blockGroesse)
            stuecke.append(a.koerper.mid(i, a.blockGroesse));
    } else {
        stuecke = {a.koerper};
    }
    // The lambda below is copied into the timer's connection; the shared pointers keep the copies
    // working on one list and one count.
    auto rest = std::make_shared<QList<QByteArray>>(stuecke);
    auto gesendet = std::make_shared<qint64>(0);
    QPointer<QTcpSocket> ziel(s);
    const bool offenHalten = m_offenHalten;
    // One step: the next piece, cut where the connection is to drop. True while more is to come.
    auto schritt = [rest, gesendet, ziel, a, offenHalten]() {
        if (!ziel)
            return false;
        QByteArray stueck = rest->isEmpty() ? QByteArray() : rest->takeFirst();
        // With `abbruchNach` 5000 and blocks of 4096, the second step sees 8192 >= 5000 and writes
        // only the missing 904 bytes. 0 drops the connection after the head; a body shorter than
        // the limit ends normally.
        if (a.abbruchNach >= 0 && *gesendet + stueck.size() >= a.abbruchNach) {
            ziel->write(stueck.left(a.abbruchNach - *gesendet));
            // abort() discards what is still buffered, so the bytes are handed to the kernel
            // first.
            ziel->flush();
            ziel->abort();
            return false;
        }
        ziel->write(stueck);
        *gesendet += stueck.size();
        if (rest->isEmpty()) {
            if (!offenHalten)
                ziel->disconnectFromHost();
            return false;
        }
        return true;
    };
    // The first piece goes out without a pause, and a body in one piece needs no timer.
    if (!schritt())
        return;
    auto* takt = new QTimer(s);
    connect(takt, &QTimer::timeout, s, [takt, schritt] {
        if (!schritt())
            takt->stop();
    });
    takt->start(a.pauseMs);
}
