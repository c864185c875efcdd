#include "grund/KleinerAbruf.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace KleinerAbruf {

QCoro::Task<std::optional<QByteArray>> holen(QUrl adresse, std::chrono::milliseconds zeitlimit, qint64 hoechstGroesse)
{
    QNetworkAccessManager netz;
    QNetworkRequest anfrage(adresse);
    anfrage.setTransferTimeout(int(zeitlimit.count()));
    anfrage.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    anfrage.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Redirects are followed only when they do not leave https.
    anfrage.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);

    const std::unique_ptr<QNetworkReply> antwort(netz.get(anfrage));
    QObject::connect(antwort.get(), &QNetworkReply::downloadProgress, antwort.get(),
                     [r = antwort.get(), hoechstGroesse](qint64 empfangen, qint64) {
                         if (empfangen > hoechstGroesse)
                             r->abort();
                     });
    co_await antwort.get();

    if (antwort->error() != QNetworkReply::NoError ||
        antwort->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        co_return std::nullopt;
    co_return antwort->readAll();
}

} // namespace KleinerAbruf
