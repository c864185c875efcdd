/*
 * Sends one GET through HttpAufruf and sorts the outcome three ways: no answer, a status other
 * than 200, or the body.
 */
#include "grund/KleinerAbruf.h"

#include <QNetworkAccessManager>

namespace KleinerAbruf {

QCoro::Task<tl::expected<QByteArray, Fehlschlag>> holen(QUrl adresse, std::chrono::milliseconds zeitlimit,
                                                        qint64 hoechstGroesse)
{
    // The manager lives in the coroutine's frame, so it outlasts the co_await until the answer is
    // there.
    QNetworkAccessManager netz;
    HttpAufruf::Optionen optionen;
    optionen.geheimnis = HttpAufruf::Geheimnis::nein;
    optionen.hoechstGroesse = hoechstGroesse;
    optionen.transferZeitlimitMs = int(zeitlimit.count());
    auto abruf = HttpAufruf::senden(netz, "GET", QNetworkRequest(adresse), {}, Abbruch::nie(), optionen);
    const auto antwort = co_await abruf;
    if (!antwort)
        co_return tl::unexpected(Fehlschlag{antwort.error(), 0});
    if (antwort->status != 200)
        co_return tl::unexpected(Fehlschlag{std::nullopt, antwort->status});
    co_return antwort->koerper;
}

} // namespace KleinerAbruf
