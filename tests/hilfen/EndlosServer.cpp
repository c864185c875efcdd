/*
 * Serves HTTP on a loopback port with answers that are either finite or repeat a block without
 * end, and measures how far the process's peak memory rises meanwhile. One thread accepts
 * connections and hands each to a thread of its own, which reads one request, lets a callback
 * choose the answer, sends it and closes. They share the end flag, which every wait polls, and the
 * counters of requests and sent bytes. The memory measurement is independent of the server and
 * reads the kernel's figures for the whole process, so it must be created before the work it is to
 * measure.
 */
#include "EndlosServer.h"

#include <QFile>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QByteArray grund(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 207:
        return "Multi-Status";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// Waits until `fd` is ready for `ereignis`: false when the server ends first or the connection broke.
bool bereit(int fd, short ereignis, const std::atomic<bool>& ende)
{
    pollfd p{fd, ereignis, 0};
    while (!ende.load()) {
        // The 50 ms limit lets a waiting thread notice `ende` although nothing happens on the
        // socket.
        const int n = ::poll(&p, 1, 50);
        // A hang-up or error reported without the wanted event also ends the wait, as false.
        if (n > 0)
            return (p.revents & ereignis) != 0;
        if (n < 0 && errno != EINTR)
            return false;
    }
    return false;
}

bool senden(int fd, const char* daten, size_t laenge, const std::atomic<bool>& ende, std::atomic<qint64>* zaehler)
{
    while (laenge > 0) {
        if (!bereit(fd, POLLOUT, ende))
            return false;
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would kill the
        // test; MSG_DONTWAIT keeps the call from blocking where `ende` could not be seen.
        const ssize_t n = ::send(fd, daten, laenge, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return false;
        }
        // A send may take only part of the data. The counter therefore grows by what the kernel
        // accepted, which the client need not have read yet.
        daten += n;
        laenge -= size_t(n);
        if (zaehler)
            *zaehler += n;
    }
    return true;
}

// Method and path of one request, read with its whole body; none when the client went first.
std::optional<QPair<QByteArray, QByteArray>> anfrageLesen(int fd, const std::atomic<bool>& ende)
{
    QByteArray puffer;
    qsizetype kopfEnde = -1;
    qint64 laenge = 0;
    for (;;) {
        if (kopfEnde < 0 && (kopfEnde = puffer.indexOf("\r\n\r\n")) >= 0) {
            for (const QByteArray& zeile : puffer.left(kopfEnde).split('\n')) {
                if (zeile.toLower().startsWith("content-length:"))
                    laenge = zeile.mid(15).trimmed().toLongLong();
            }
        }
        // The 4 is the blank line's "\r\n\r\n": with the header ending at 40 and a length of 5,
        // reading goes on until 49 bytes are there. Without a Content-Length the body counts as
        // empty.
        if (kopfEnde >= 0 && puffer.size() >= kopfEnde + 4 + laenge)
            break;
        if (!bereit(fd, POLLIN, ende))
            return std::nullopt;
        char stueck[16384];
        const ssize_t n = ::recv(fd, stueck, sizeof stueck, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            return std::nullopt;
        if (n > 0)
            puffer.append(stueck, n);
    }
    // "GET /a HTTP/1.1" gives "GET" and "/a"; value() yields an empty array for a missing part.
    const QList<QByteArray> erste = puffer.left(puffer.indexOf("\r\n")).split(' ');
    return qMakePair(erste.value(0), erste.value(1));
}

qint64 statusWert(const char* name)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& zeile : f.readAll().split('\n')) {
        // The kernel gives these values in kB, so "VmRSS:  2048 kB" becomes 2097152 bytes.
        if (zeile.startsWith(name))
            return zeile.mid(qsizetype(qstrlen(name))).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

} // namespace

EndlosServer::Antwort EndlosServer::Antwort::endlos(const QByteArray& typ, const QByteArray& anfang,
                                                    const QByteArray& block)
{
    Antwort a;
    a.kopfzeilen = {{"Content-Type", typ}};
    a.anfang = anfang;
    // A non-empty block is what makes `bedienen` send without end.
    a.block = block;
    return a;
}

EndlosServer::Antwort EndlosServer::Antwort::fertig(int status, const QByteArray& typ, const QByteArray& koerper)
{
    Antwort a;
    a.status = status;
    a.kopfzeilen = {{"Content-Type", typ}};
    a.anfang = koerper;
    return a;
}

EndlosServer::EndlosServer(const Antwort& antwort)
    : EndlosServer([antwort](const QByteArray&, const QByteArray&) { return antwort; })
{}

EndlosServer::EndlosServer(Wahl wahl)
    : m_wahl(std::move(wahl))
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so the kernel picks a free one; getsockname then reads back which.
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t groesse = sizeof adresse;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&adresse), &groesse) != 0) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    m_lauscher = fd;
    m_port = ntohs(adresse.sin_port);
    m_annahme = std::thread([this] { annehmen(); });
}

EndlosServer::~EndlosServer()
{
    // The flag must come first, or the joins would wait on threads that never stop. The accepting
    // thread is joined before the list is walked because it still appends to it; after that no
    // lock is needed.
    m_ende = true;
    if (m_annahme.joinable())
        m_annahme.join();
    for (std::thread& t : m_verbindungen)
        t.join();
    if (m_lauscher >= 0)
        ::close(m_lauscher);
}

QUrl EndlosServer::basis() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

QUrl EndlosServer::adresse(const QString& pfad) const
{
    QUrl u = basis();
    u.setPath(pfad);
    return u;
}

void EndlosServer::annehmen()
{
    while (bereit(m_lauscher, POLLIN, m_ende)) {
        const int verbindung = ::accept4(m_lauscher, nullptr, nullptr, SOCK_CLOEXEC);
        if (verbindung < 0)
            continue;
        std::lock_guard<std::mutex> halter(m_sperre);
        m_verbindungen.emplace_back([this, verbindung] { bedienen(verbindung); });
    }
}

void EndlosServer::bedienen(int verbindung)
{
    const auto anfrage = anfrageLesen(verbindung, m_ende);
    if (!anfrage) {
        ::close(verbindung);
        return;
    }
    // Runs on the connection's thread, so the callback may be called concurrently for several
    // connections.
    const Antwort a = m_wahl(anfrage->first, anfrage->second);
    ++m_anfragen;
    QByteArray kopf = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + grund(a.status) + "\r\n";
    for (const auto& [name, wert] : a.kopfzeilen)
        kopf += name + ": " + wert + "\r\n";
    const qint64 laenge = a.block.isEmpty() ? a.anfang.size() : a.angekuendigt;
    // A finite answer states its length even when it is 0. An endless one states only an announced
    // length above 0; otherwise the body lasts until the connection closes.
    if (laenge > 0 || a.block.isEmpty())
        kopf += "Content-Length: " + QByteArray::number(laenge) + "\r\n";
    kopf += "Connection: close\r\n\r\n";
    bool weiter = senden(verbindung, kopf.constData(), size_t(kopf.size()), m_ende, nullptr) &&
                  senden(verbindung, a.anfang.constData(), size_t(a.anfang.size()), m_ende, &m_gesendet);
    if (!a.block.isEmpty()) {
        // Blocks sent as one large write each, so the client, not the server, sets the pace.
        QByteArray runde;
        // Whole blocks are repeated until 64 KiB are reached: a block of 1000 bytes goes in 66
        // times, 66000 bytes.
        while (runde.size() < 64 * 1024)
            runde += a.block;
        // Ends only when sending fails, because the client closed or the server is ending.
        while (weiter)
            weiter = senden(verbindung, runde.constData(), size_t(runde.size()), m_ende, &m_gesendet);
    } else {
        ::shutdown(verbindung, SHUT_WR);
        // Until the client has read the answer and closed.
        char rest[1024];
        // Closing with unread input can reset the connection and cost the client the rest of the
        // answer, so input is drained first.
        while (bereit(verbindung, POLLIN, m_ende) && ::recv(verbindung, rest, sizeof rest, MSG_DONTWAIT) > 0) {
        }
    }
    ::close(verbindung);
}

Speicherspitze::Speicherspitze()
{
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer keeps freed blocks in its quarantine: the peak then grows with all
    // that was ever allocated, not with what was held at once.
    return;
#endif
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    // Writing 5 resets the peak (VmHWM) to the current resident size, so that earlier peaks do not
    // count.
    const bool zurueckgesetzt = ::write(fd, "5", 1) == 1;
    ::close(fd);
    if (zurueckgesetzt)
        m_basis = statusWert("VmRSS:");
}

qint64 Speicherspitze::zuwachs() const
{
    return statusWert("VmHWM:") - m_basis;
}
