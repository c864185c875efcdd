/*
 * Sends a chat request with the first stored key. The key list is fetched through a future, the
 * provider is derived from the key, and the matching wrapper passes everything to
 * `KIAnfrage::senden` under the log name "Chat".
 */
#include "politur/KIChat.h"

#include "grund/Hintergrund.h"
#include "politur/CleanupService.h"
#include "politur/KIAnfrage.h"

#include <QCoroFuture>

namespace KIChat {

QCoro::Task<KIErgebnis<Modellantwort>> senden(QString systemPrompt, QString nutzerText, Abbruch abbruch)
{
    const QFuture<QStringList> lesen = imHintergrund([] { return CleanupService::aktuellerSchluessel(); });
    const QStringList schluessel = co_await lesen;
    // The caller may have cancelled while the keys were being read; checking here ends the run
    // before a request is built.
    if (abbruch.abgebrochen())
        co_return tl::unexpected(KIFehler(Abgebrochen{}));
    // Without a key no request goes out, yet the caller gets the same failure as for a key the
    // service refused with 401.
    if (schluessel.isEmpty())
        co_return tl::unexpected(KIFehler(CleanupError::badKey(401)));
    // The reference points into `schluessel`, which lives in this coroutine's frame until the
    // request has ended.
    const QString& erster = schluessel.first();
    auto anfrage = KIAnfrage::anbieterFuer(erster) == KIAnfrage::Anbieter::openAI
                       ? sendenOpenAI(systemPrompt, nutzerText, erster, abbruch)
                       : sendenGemini(systemPrompt, nutzerText, erster, abbruch);
    co_return co_await anfrage;
}

QCoro::Task<KIErgebnis<Modellantwort>> sendenOpenAI(QString systemPrompt, QString nutzerText, QString schluessel,
                                                    Abbruch abbruch)
{
    return KIAnfrage::senden(KIAnfrage::Anbieter::openAI, schluessel, systemPrompt, nutzerText, QStringLiteral("Chat"),
                             abbruch);
}

QCoro::Task<KIErgebnis<Modellantwort>> sendenGemini(QString systemPrompt, QString nutzerText, QString schluessel,
                                                    Abbruch abbruch)
{
    return KIAnfrage::senden(KIAnfrage::Anbieter::gemini, schluessel, systemPrompt, nutzerText, QStringLiteral("Chat"),
                             abbruch);
}

} // namespace KIChat
