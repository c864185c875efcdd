#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// An HTTP/1.1 server on 127.0.0.1 whose answers need not end: after its head and start, the body
// repeats one block for as long as the client reads, as fast as the client reads it (the kernel's
// socket buffer stays full; the server itself holds one buffer per connection). It runs on threads
// of its own, so the test's event loop, which is the client's, never slows it: an endless answer
// at the network's full speed. An answer without a block is an ordinary one that ends. One request
// per connection ("Connection: close"); a connection ends when the client closes it or the server
// goes.
class EndlosServer {
public:
    struct Antwort {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> kopfzeilen;
        QByteArray anfang; // sent once, after the head
        QByteArray block;  // then sent again and again; empty: the answer ends after `anfang`
        // An endless answer announces this length (a lie the client must not trust); 0: none, the
        // body would end with the connection. An answer that ends always announces its length.
        qint64 angekuendigt = 0;

        static Antwort endlos(const QByteArray& typ, const QByteArray& anfang, const QByteArray& block);
        static Antwort fertig(int status, const QByteArray& typ, const QByteArray& koerper);
    };
    // The answer to a request, by method and path; called on the server's threads.
    using Wahl = std::function<Antwort(const QByteArray& methode, const QByteArray& pfad)>;

    explicit EndlosServer(Wahl wahl);
    explicit EndlosServer(const Antwort& antwort); // every request
    ~EndlosServer();
    EndlosServer(const EndlosServer&) = delete;
    EndlosServer& operator=(const EndlosServer&) = delete;

    bool laeuft() const { return m_lauscher >= 0; }
    // "http://127.0.0.1:<port>", and with a path.
    QUrl basis() const;
    QUrl adresse(const QString& pfad) const;
    // Body bytes the clients have taken so far.
    qint64 gesendet() const { return m_gesendet.load(); }
    // Requests answered so far.
    int anfragen() const { return m_anfragen.load(); }

private:
    void annehmen();
    void bedienen(int verbindung);

    Wahl m_wahl;
    int m_lauscher = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_ende{false};
    std::atomic<qint64> m_gesendet{0};
    std::atomic<int> m_anfragen{0};
    std::mutex m_sperre;
    std::vector<std::thread> m_verbindungen;
    std::thread m_annahme;
};

// How much this process's resident memory rose at its peak over a stretch of a test, read from
// the kernel's own high-water mark (VmHWM, reset through /proc/self/clear_refs), so a peak between
// two looks is not missed.
class Speicherspitze {
public:
    // Resets the mark; what is resident now is the base.
    Speicherspitze();
    // False without /proc/self/clear_refs and under the address sanitizer.
    bool verfuegbar() const { return m_basis >= 0; }
    // The peak since the reset, less the base, in bytes.
    qint64 zuwachs() const;

    // What a client may hold beyond its cap while it reads an endless answer: the read-ahead of
    // the network thread, the server's buffers, the allocator's slack.
    static constexpr qint64 spielraum = 8 * 1024 * 1024;

private:
    qint64 m_basis = -1;
};
