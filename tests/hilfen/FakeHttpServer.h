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

// A small HTTP/1.1 server on 127.0.0.1 for tests of network clients: it records every request
// byte for byte and answers as the test's handler says, also slowly or never. One request per
// connection ("Connection: close"). Lives on the test's thread.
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
        enum class Art { sofort, nie, langsam, abbrechen };
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> kopfzeilen;
        QByteArray koerper;
        Art art = Art::sofort;
        int blockGroesse = 65536; // langsam: bytes per step
        int pauseMs = 20;         // langsam: between steps
        bool ohneLaenge = false;  // no Content-Length (the body ends with the connection)

        static Antwort json(int status, const QByteArray& koerper);
        static Antwort nie();
    };

    using Behandlung = std::function<Antwort(const Anfrage&)>;

    explicit FakeHttpServer(QObject* parent = nullptr);

    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port>"
    QUrl basis() const;
    void setBehandlung(Behandlung behandlung) { m_behandlung = std::move(behandlung); }
    const QList<Anfrage>& anfragen() const { return m_anfragen; }
    // Connections still open (a "nie" answer keeps its connection).
    int offeneVerbindungen() const { return m_offen; }
    // Answers the requests held back by a "nie" answer after all.
    void nachreichen(const Antwort& antwort);

Q_SIGNALS:
    void angefragt();

private:
    void verbindung();
    void lesen(QTcpSocket* s);
    void antworten(QTcpSocket* s, const Anfrage& a);
    void senden(QTcpSocket* s, const Antwort& a);

    QTcpServer m_server;
    Behandlung m_behandlung;
    QList<Anfrage> m_anfragen;
    QList<QPointer<QTcpSocket>> m_zurueckgehalten;
    int m_offen = 0;
};
