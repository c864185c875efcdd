#pragma once

#include "FakeHttpServer.h"

#include <QTcpSocket>
#include <QUrl>

#include <functional>

// A front on 127.0.0.1 before the real WebDAV server, as a reverse proxy or a load balancer stands
// before a Nextcloud: it hands every request on and the server's answer back, one connection per
// request, and can fail the next upload (PUT) in one of two ways seen in the field: answered 503
// without reaching the server (maintenance), or handed on and saved there, but the connection
// dropped before the answer comes back (a timeout of the front, a network that went); or it lets
// something happen on the device while the upload is on its way (`dazwischen`). Each request
// is handed on while the test's thread waits: the server is a process of its own. Test thread only.
class WebDavFront {
public:
    enum class Stoerung { keine, dienstUnverfuegbar, antwortVerloren, dazwischen };
    // What happens on the device while its next upload is on its way (`Stoerung::dazwischen`).
    std::function<void()> dazwischen;

    explicit WebDavFront(QUrl hinten)
        : m_hinten(std::move(hinten))
    {
        m_server.setBehandlung([this](const FakeHttpServer::Anfrage& a) { return behandeln(a); });
    }

    // The same address through the front.
    QUrl adresse(QUrl hinten) const
    {
        hinten.setPort(m_server.port());
        return hinten;
    }
    void naechstesSichern(Stoerung stoerung) { m_stoerung = stoerung; }
    Stoerung offen() const { return m_stoerung; }

private:
    FakeHttpServer::Antwort behandeln(const FakeHttpServer::Anfrage& a)
    {
        const Stoerung stoerung = a.methode == "PUT" ? std::exchange(m_stoerung, Stoerung::keine) : Stoerung::keine;
        if (stoerung == Stoerung::dienstUnverfuegbar)
            return FakeHttpServer::Antwort::text(503, "Wartung");
        if (stoerung == Stoerung::dazwischen && dazwischen)
            dazwischen();
        FakeHttpServer::Antwort antwort = weiterreichen(a);
        if (stoerung == Stoerung::antwortVerloren)
            antwort.art = FakeHttpServer::Antwort::Art::abbrechen;
        return antwort;
    }

    static bool zwischenschritt(const QByteArray& name)
    {
        const QByteArray n = name.toLower();
        return n == "connection" || n == "keep-alive" || n == "transfer-encoding" || n == "content-length" ||
               n == "proxy-connection";
    }

    FakeHttpServer::Antwort weiterreichen(const FakeHttpServer::Anfrage& a) const
    {
        QTcpSocket hinten;
        hinten.connectToHost(QStringLiteral("127.0.0.1"), quint16(m_hinten.port()));
        if (!hinten.waitForConnected(10000))
            return FakeHttpServer::Antwort::text(502, "hinten nicht erreichbar");
        QByteArray anfrage = a.methode + ' ' + a.pfad + " HTTP/1.1\r\n";
        for (const auto& [name, wert] : a.kopfzeilen) {
            if (!zwischenschritt(name))
                anfrage += name + ": " + wert + "\r\n";
        }
        anfrage += "Content-Length: " + QByteArray::number(a.koerper.size()) + "\r\nConnection: close\r\n\r\n";
        anfrage += a.koerper;
        hinten.write(anfrage);
        QByteArray antwort;
        while (hinten.state() == QAbstractSocket::ConnectedState && hinten.waitForReadyRead(10000))
            antwort += hinten.readAll();
        antwort += hinten.readAll();
        return zerlegen(antwort);
    }

    static QByteArray entpacken(const QByteArray& stuecke)
    {
        QByteArray koerper;
        qsizetype i = 0;
        for (;;) {
            const qsizetype zeilenEnde = stuecke.indexOf("\r\n", i);
            if (zeilenEnde < 0)
                break;
            bool ok = false;
            const qsizetype laenge = stuecke.mid(i, zeilenEnde - i).split(';').value(0).trimmed().toLongLong(&ok, 16);
            if (!ok || laenge == 0)
                break;
            koerper += stuecke.mid(zeilenEnde + 2, laenge);
            i = zeilenEnde + 2 + laenge + 2;
        }
        return koerper;
    }

    static FakeHttpServer::Antwort zerlegen(const QByteArray& antwort)
    {
        const qsizetype kopfEnde = antwort.indexOf("\r\n\r\n");
        if (kopfEnde < 0)
            return FakeHttpServer::Antwort::text(502, "keine Antwort von hinten");
        const QList<QByteArray> zeilen = antwort.left(kopfEnde).split('\n');
        FakeHttpServer::Antwort a;
        a.status = zeilen.value(0).split(' ').value(1).toInt();
        bool stueckweise = false;
        qsizetype laenge = -1;
        for (qsizetype i = 1; i < zeilen.size(); ++i) {
            const QByteArray z = zeilen[i].trimmed();
            const qsizetype doppelpunkt = z.indexOf(':');
            if (doppelpunkt <= 0)
                continue;
            const QByteArray name = z.left(doppelpunkt).trimmed();
            const QByteArray wert = z.mid(doppelpunkt + 1).trimmed();
            if (name.toLower() == "transfer-encoding")
                stueckweise = wert.toLower().contains("chunked");
            if (name.toLower() == "content-length")
                laenge = wert.toLongLong();
            if (!zwischenschritt(name))
                a.kopfzeilen.append({name, wert});
        }
        const QByteArray rest = antwort.mid(kopfEnde + 4);
        a.koerper = stueckweise ? entpacken(rest) : laenge >= 0 ? rest.left(laenge) : rest;
        return a;
    }

    QUrl m_hinten;
    FakeHttpServer m_server;
    Stoerung m_stoerung = Stoerung::keine;
};
