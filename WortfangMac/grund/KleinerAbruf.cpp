#include "grund/KleinerAbruf.h"

#include "grund/HttpAufruf.h"

#include <QNetworkAccessManager>

namespace KleinerAbruf {

QCoro::Task<std::optional<QByteArray>> holen(QUrl adresse, std::chrono::milliseconds zeitlimit, qint64 hoechstGroesse)
{
    QNetworkAccessManager netz;
    HttpAufruf::Optionen optionen;
    optionen.geheimnis = HttpAufruf::Geheimnis::nein;
    optionen.hoechstGroesse = hoechstGroesse;
    optionen.transferZeitlimitMs = int(zeitlimit.count());
    auto abruf = HttpAufruf::senden(netz, "GET", QNetworkRequest(adresse), {}, Abbruch::nie(), optionen);
    const auto antwort = co_await abruf;
    if (!antwort || antwort->status != 200)
        co_return std::nullopt;
    co_return antwort->koerper;
}

} // namespace KleinerAbruf
