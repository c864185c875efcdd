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
    case 302:
        return "Found";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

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

FakeHttpServer::Antwort FakeHttpServer::Antwort::nie()
{
    Antwort a;
    a.art = Art::nie;
    return a;
}

FakeHttpServer::FakeHttpServer(QObject* parent)
    : QObject(parent)
{
    m_behandlung = [](const Anfrage&) { return Antwort::json(404, "{}"); };
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &FakeHttpServer::verbindung);
}

QUrl FakeHttpServer::basis() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

void FakeHttpServer::verbindung()
{
    while (QTcpSocket* s = m_server.nextPendingConnection()) {
        ++m_offen;
        s->setProperty("puffer", QByteArray());
        connect(s, &QTcpSocket::readyRead, this, [this, s] { lesen(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            --m_offen;
            s->deleteLater();
        });
    }
}

void FakeHttpServer::lesen(QTcpSocket* s)
{
    QByteArray puffer = s->property("puffer").toByteArray() + s->readAll();
    s->setProperty("puffer", puffer);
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
    laenge = a.kopf("Content-Length").toLongLong();
    if (puffer.size() < kopfEnde + 4 + laenge)
        return;
    a.koerper = puffer.mid(kopfEnde + 4, laenge);
    s->setProperty("beantwortet", true);
    m_anfragen.append(a);
    Q_EMIT angefragt();
    antworten(s, a);
}

void FakeHttpServer::antworten(QTcpSocket* s, const Anfrage& anfrage)
{
    const Antwort a = m_behandlung(anfrage);
    if (a.art == Antwort::Art::nie) {
        m_zurueckgehalten.append(s);
        return;
    }
    senden(s, a);
}

void FakeHttpServer::nachreichen(const Antwort& antwort)
{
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
    QByteArray kopf = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + grund(a.status) + "\r\n";
    for (const auto& [n, w] : a.kopfzeilen)
        kopf += n + ": " + w + "\r\n";
    if (!a.ohneLaenge)
        kopf += "Content-Length: " + QByteArray::number(a.koerper.size()) + "\r\n";
    kopf += "Connection: close\r\n\r\n";
    if (a.art == Antwort::Art::sofort) {
        s->write(kopf + a.koerper);
        s->disconnectFromHost();
        return;
    }
    s->write(kopf);
    auto rest = std::make_shared<QByteArray>(a.koerper);
    auto* takt = new QTimer(s);
    QPointer<QTcpSocket> ziel(s);
    connect(takt, &QTimer::timeout, s, [takt, rest, ziel, a] {
        if (!ziel)
            return;
        ziel->write(rest->left(a.blockGroesse));
        rest->remove(0, a.blockGroesse);
        if (rest->isEmpty()) {
            takt->stop();
            ziel->disconnectFromHost();
        }
    });
    takt->start(a.pauseMs);
}
