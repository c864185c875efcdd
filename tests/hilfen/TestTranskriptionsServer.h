/*
 * Plays a transcription service inside the test's own process: sockets are served by Qt signal
 * handlers, so a client gets its answer only while the thread's event loop runs. `starten`
 * connects the handler and listens; `annehmen` then gathers the bytes of each connection until
 * head and body are complete, records them and replies from the public fields. Those fields are
 * read when the answer is built, so a test may change them between requests. `datei` parses the
 * last record only when asked.
 */
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

// The speech-to-text endpoint of OpenAI ("/v1/audio/transcriptions", a multipart upload answered
// with {"text": …}) on 127.0.0.1, for tests of the cloud engine. Keeps every request it got; the
// uploaded file of the last one is `datei()`.
class TestTranskriptionsServer {
public:
    struct Anfrage {
        QByteArray kopf; // request line and headers
        QByteArray koerper;
    };

    // Goes between the quotes of the JSON answer as it stands, so it has to be valid inside a JSON
    // string.
    QByteArray antwortText = "hallo welt";
    int status = 200;

    bool starten()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // One signal may stand for several waiting connections, so the queue is drained until
            // it returns null.
            while (QTcpSocket* s = m_server.nextPendingConnection())
                annehmen(s);
        });
        // Without a port argument the system picks a free one; `basis` gives a usable address only
        // after this.
        return m_server.listen(QHostAddress::LocalHost);
    }
    QUrl basis() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }
    const QList<Anfrage>& anfragen() const { return m_anfragen; }

    // The bytes of the part named "file" of the last request; empty without one.
    QByteArray datei() const
    {
        if (m_anfragen.isEmpty())
            return {};
        const Anfrage& a = m_anfragen.last();
        const qsizetype grenzeAb = a.kopf.indexOf("boundary=");
        if (grenzeAb < 0)
            return {};
        // 9 is the length of "boundary=". The search for the line end works even if this is the
        // last header, because `annehmen` keeps the final CRLF in `kopf`.
        QByteArray grenze = a.kopf.mid(grenzeAb + 9);
        grenze = grenze.left(grenze.indexOf("\r\n")).trimmed();
        // Drops the quotes around a quoted boundary: `"abc"` has 5 characters, and 3 are taken
        // from index 1.
        if (grenze.startsWith('"'))
            grenze = grenze.mid(1, grenze.size() - 2);
        const qsizetype teil = a.koerper.indexOf("name=\"file\"");
        if (teil < 0)
            return {};
        const qsizetype anfang = a.koerper.indexOf("\r\n\r\n", teil) + 4;
        // The CRLF before the boundary belongs to the delimiter, so it is not counted as file
        // content.
        const QByteArray schluss = QByteArray("\r\n--").append(grenze);
        const qsizetype ende = a.koerper.indexOf(schluss, anfang);
        return ende < 0 ? QByteArray() : a.koerper.mid(anfang, ende - anfang);
    }

private:
    void annehmen(QTcpSocket* s)
    {
        // Shared with the handler below, so the buffer lives as long as the connection's signal
        // does.
        auto puffer = std::make_shared<QByteArray>();
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, puffer] {
            puffer->append(s->readAll());
            const qsizetype kopfEnde = puffer->indexOf("\r\n\r\n");
            if (kopfEnde < 0)
                return;
            const QByteArray kopf = puffer->left(kopfEnde + 2);
            qsizetype laenge = 0;
            for (const QByteArray& zeile : kopf.split('\n')) {
                // Header names are case-insensitive; 15 is the length of "content-length:".
                // Without the header the body counts as empty.
                if (zeile.toLower().startsWith("content-length:"))
                    laenge = zeile.mid(15).trimmed().toLongLong();
            }
            // A request may arrive in pieces. With the head ending at 200 and a length of 1000,
            // nothing happens before 1204 bytes are there.
            if (puffer->size() < kopfEnde + 4 + laenge)
                return;
            m_anfragen.append(Anfrage{kopf, puffer->mid(kopfEnde + 4, laenge)});
            const QByteArray json = "{\"text\":\"" + antwortText + "\"}";
            s->write("HTTP/1.1 " + QByteArray::number(status) +
                     " X\r\nContent-Type: application/json\r\n"
                     "Content-Length: " +
                     QByteArray::number(json.size()) + "\r\nConnection: close\r\n\r\n" + json);
            // Closes only after the written answer has gone out.
            s->disconnectFromHost();
            puffer->clear();
        });
    }

    QTcpServer m_server;
    QList<Anfrage> m_anfragen;
};
