/*
 * Plays a model download host by installing one handler on the base server. For each request the
 * handler takes the file name from the path, looks up its content and its Art, and shapes the
 * answer from them, so a change made by anbieten() or setArt() counts from the next request on.
 */
#include "FakeModellHub.h"

namespace {

const QByteArray praefix = "/ggerganov/whisper.cpp/resolve/main/";

} // namespace

FakeModellHub::FakeModellHub(QObject* parent)
    : FakeHttpServer(parent)
{
    setBehandlung([this](const Anfrage& a) {
        const bool cdn = a.pfad.startsWith("/cdn/");
        if (!cdn && !a.pfad.startsWith(praefix))
            return Antwort::json(404, R"({"error":"Entry not found"})");
        // 5 is the length of "/cdn/", so both kinds of path lead to the same file name and the
        // same entry.
        const QString datei = QString::fromUtf8(a.pfad.mid(cdn ? 5 : praefix.size()));
        const Art art = m_arten.value(datei, Art::normal);
        if (!m_dateien.contains(datei) || art == Art::fehlt)
            return Antwort::json(404, R"({"error":"Entry not found"})");
        // Only the hub's own path redirects; under "/cdn/" the same file falls through to its
        // bytes, or the client would be redirected forever.
        if (art == Art::umleiten && !cdn) {
            Antwort umleitung;
            umleitung.status = 302;
            umleitung.kopfzeilen = {{"Location", "/cdn/" + datei.toUtf8()}};
            return umleitung;
        }
        Antwort antwort;
        antwort.kopfzeilen = {{"Content-Type", "application/octet-stream"}};
        antwort.koerper = m_dateien.value(datei);
        if (art == Art::langsam) {
            antwort.art = Antwort::Art::langsam;
            antwort.blockGroesse = langsamBlock;
            antwort.pauseMs = langsamPauseMs;
        } else if (art == Art::abgebrochen) {
            // The promised length, then only half of the bytes and the end of the connection.
            antwort.art = Antwort::Art::langsam;
            antwort.kopfzeilen.append({"Content-Length", QByteArray::number(antwort.koerper.size())});
            // Keeps the base server from adding the length of the halved body as a second header:
            // a file of 10000 bytes announces 10000 and sends 5000.
            antwort.ohneLaenge = true;
            antwort.koerper = antwort.koerper.left(antwort.koerper.size() / 2);
        } else if (art == Art::stockt) {
            // The rest would follow only after a day: the connection stays open and silent.
            antwort.kopfzeilen.append({"Content-Length", QByteArray::number(antwort.koerper.size())});
            antwort.art = Antwort::Art::teile;
            antwort.teile = {antwort.koerper.left(1000), antwort.koerper.mid(1000)};
            antwort.pauseMs = 24 * 60 * 60 * 1000;
        }
        return antwort;
    });
}

void FakeModellHub::anbieten(const QString& datei, const QByteArray& inhalt, Art art)
{
    m_dateien.insert(datei, inhalt);
    m_arten.insert(datei, art);
}

QUrl FakeModellHub::hubBasis() const
{
    QUrl u = basis();
    u.setPath(QStringLiteral("/ggerganov/whisper.cpp/resolve/main"));
    return u;
}

// Compares the whole path, so the follow-up request under "/cdn/" does not count, while one
// answered with 404 does.
int FakeModellHub::abrufe(const QString& datei) const
{
    int n = 0;
    for (const Anfrage& a : anfragen())
        if (a.pfad == praefix + datei.toUtf8())
            ++n;
    return n;
}
