#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>

#include <functional>

class QTcpSocket;

// The one HTTP/1.1 server on 127.0.0.1 for tests of network clients: it records every request
// byte for byte and answers as the test's handler (or a script of answers) says: any status with
// its reason, after a delay, in parts with pauses between them, never, or dropping the connection
// mid-body. One request per connection ("Connection: close"), unless it keeps connections open as
// the real services do (`setOffenHalten`). Lives on the test's thread.
class FakeHttpServer : public QObject {
    Q_OBJECT
public:
    struct Anfrage {
        QByteArray methode;
        QByteArray pfad;
        QList<QPair<QByteArray, QByteArray>> kopfzeilen;
        QByteArray koerper;
        // The value of a header, compared without regard to case; empty when absent.
        QByteArray kopf(const QByteArray& name) const;
    };

    struct Antwort {
        // sofort: all at once; nie: held until nachreichen(); langsam: the body in blocks of
        // `blockGroesse`; teile: the body as `teile`, each after `pauseMs`; abbrechen: the
        // connection dropped before anything is sent.
        enum class Art { sofort, nie, langsam, teile, abbrechen };
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> kopfzeilen;
        QByteArray koerper;
        Art art = Art::sofort;
        int blockGroesse = 65536; // langsam: bytes per step
        int pauseMs = 20;         // langsam, teile: between steps
        QList<QByteArray> teile;  // teile: the body's parts (koerper is ignored)
        bool ohneLaenge = false;  // no Content-Length (the body ends with the connection)
        int verzoegerungMs = 0;   // wait before the status line
        qint64 abbruchNach = -1;  // drop the connection once this many body bytes are out

        static Antwort json(int status, const QByteArray& koerper);
        static Antwort text(int status, const QByteArray& koerper,
                            const QByteArray& typ = QByteArrayLiteral("text/plain"));
        static Antwort nie();
        // The body as its parts with a pause between them (e.g. server-sent events).
        static Antwort inTeilen(int status, const QList<QByteArray>& teile, int pauseMs,
                                const QByteArray& typ = QByteArrayLiteral("text/event-stream"));
    };

    using Behandlung = std::function<Antwort(const Anfrage&)>;

    explicit FakeHttpServer(QObject* parent = nullptr);

    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port>"
    QUrl basis() const;
    // basis() with this path ("/labs.json").
    QUrl adresse(const QString& pfad) const;
    void setBehandlung(Behandlung behandlung) { m_behandlung = std::move(behandlung); }
    // Every request gets this answer.
    void antworten(const Antwort& antwort);
    // The next requests get these answers in order; after the last one the handler answers again.
    void skript(const QList<Antwort>& antworten) { m_skript = antworten; }
    const QList<Anfrage>& anfragen() const { return m_anfragen; }
    // "GET /labs.json" and so on, in order.
    QList<QByteArray> anfrageZeilen() const;
    // Connections still open (a "nie" answer keeps its connection).
    int offeneVerbindungen() const { return m_offen; }
    // Answers the requests held back by a "nie" answer after all.
    void nachreichen(const Antwort& antwort);
    // Keeps each connection open after an answer for the client's next request (HTTP/1.1
    // keep-alive); answers then always carry their length.
    void setOffenHalten(bool offen) { m_offenHalten = offen; }
    // Connections accepted so far.
    int verbindungen() const { return m_verbindungen; }

Q_SIGNALS:
    void angefragt();

private:
    void verbindung();
    void lesen(QTcpSocket* s);
    void antworten(QTcpSocket* s, const Anfrage& a);
    void senden(QTcpSocket* s, const Antwort& a);
    void koerperSenden(QTcpSocket* s, const Antwort& a);

    QTcpServer m_server;
    Behandlung m_behandlung;
    QList<Antwort> m_skript;
    QList<Anfrage> m_anfragen;
    QList<QPointer<QTcpSocket>> m_zurueckgehalten;
    int m_offen = 0;
    int m_verbindungen = 0;
    bool m_offenHalten = false;
};
