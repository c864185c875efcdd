#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

// A small HTTP/1.1 server on 127.0.0.1 for network clients under test: answers every request with
// the status and body set last (or, when told to stay silent, not at all) and remembers the
// request lines it saw.
class TestHttpServer : public QObject {
    Q_OBJECT
public:
    explicit TestHttpServer(QObject* parent = nullptr);

    QUrl adresse(const QString& pfad) const;
    void antworten(int status, const QByteArray& koerper,
                   const QByteArray& typ = QByteArrayLiteral("application/json"));
    void schweigen() { m_schweigen = true; }
    // "GET /labs.json" and so on, in order.
    QList<QByteArray> anfragen() const { return m_anfragen; }

Q_SIGNALS:
    void angefragt();

private:
    void verbunden();

    QTcpServer m_server;
    int m_status = 200;
    QByteArray m_koerper;
    QByteArray m_typ;
    bool m_schweigen = false;
    QList<QByteArray> m_anfragen;
};
