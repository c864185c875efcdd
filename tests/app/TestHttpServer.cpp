/*
 * Collects each connection's bytes until the request head is complete, notes the request line,
 * then sends the configured answer and closes.
 */
#include "TestHttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>

TestHttpServer::TestHttpServer(QObject* parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TestHttpServer::verbunden);
    // Port 0 lets the system pick a free one; adresse reads it back.
    m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl TestHttpServer::adresse(const QString& pfad) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(pfad));
}

void TestHttpServer::antworten(int status, const QByteArray& koerper, const QByteArray& typ)
{
    m_status = status;
    m_koerper = koerper;
    m_typ = typ;
    m_schweigen = false;
}

void TestHttpServer::verbunden()
{
    // One signal may stand for several waiting connections.
    while (QTcpSocket* s = m_server.nextPendingConnection()) {
        auto puffer = std::make_shared<QByteArray>();
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QTcpSocket::readyRead, this, [this, s, puffer] {
            puffer->append(s->readAll());
            // A request can arrive in pieces, so wait for the blank line that ends its head.
            if (!puffer->contains("\r\n\r\n"))
                return;
            m_anfragen.append(puffer->left(puffer->indexOf(" HTTP/")));
            puffer->clear();
            // Emitted before the answer is built, so a directly connected slot can still change
            // it.
            Q_EMIT angefragt();
            if (m_schweigen)
                return;
            QByteArray antwort = "HTTP/1.1 " + QByteArray::number(m_status) + " Status\r\n";
            if (!m_koerper.isEmpty() || m_status == 200)
                antwort += "Content-Type: " + m_typ + "\r\n";
            antwort += "Content-Length: " + QByteArray::number(m_koerper.size()) + "\r\nConnection: close\r\n\r\n";
            antwort += m_koerper;
            s->write(antwort);
            // Qt sends the pending bytes before it closes.
            s->disconnectFromHost();
        });
    }
}
