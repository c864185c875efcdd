#include "grund/HttpAufruf.h"

#include "grund/Basisadresse.h"
#include "grund/Feierabend.h"
#include "grund/Warten.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <memory>

namespace HttpAufruf {

namespace {

const char* const umgeleitetMerkmal = "wortfangUmleitungVerweigert";
const char* const zuGrossMerkmal = "wortfangZuGross";

int standardPort(const QUrl& u)
{
    return u.port(u.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace

QByteArray Antwort::kopf(const QByteArray& name) const
{
    for (const auto& [n, w] : kopfzeilen)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return w;
    return {};
}

bool umleitungErlaubt(const QUrl& von, const QUrl& nach, Geheimnis geheimnis)
{
    if (!nach.isValid())
        return false;
    if (geheimnis == Geheimnis::ja) {
        return nach.scheme() == von.scheme() && nach.host().compare(von.host(), Qt::CaseInsensitive) == 0 &&
               standardPort(nach) == standardPort(von) && Basisadresse::zulaessig(nach);
    }
    return !(von.scheme() == QLatin1String("https") && nach.scheme() != QLatin1String("https")) &&
           (nach.scheme() == QLatin1String("https") || nach.scheme() == QLatin1String("http"));
}

QNetworkAccessManager* neueSitzung()
{
    auto* m = new QNetworkAccessManager(QCoreApplication::instance());
    m->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    m->setAutoDeleteReplies(false);
    return m;
}

void absichern(QNetworkRequest& anfrage, Geheimnis)
{
    anfrage.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    anfrage.setMaximumRedirectsAllowed(5);
}

void umleitungenPruefen(QNetworkReply* antwort, Geheimnis geheimnis)
{
    // Qt already shows the target as the reply's address when it asks; the hop starts at the
    // address followed last, which this keeps.
    auto letzte = std::make_shared<QUrl>(antwort->request().url());
    QObject::connect(antwort, &QNetworkReply::redirected, antwort, [antwort, geheimnis, letzte](const QUrl& ziel) {
        const QUrl nach = letzte->resolved(ziel);
        if (umleitungErlaubt(*letzte, nach, geheimnis)) {
            *letzte = nach;
            Q_EMIT antwort->redirectAllowed();
            return;
        }
        antwort->setProperty(umgeleitetMerkmal, true);
        antwort->abort();
    });
}

bool umgeleitet(const QNetworkReply* antwort)
{
    return antwort->property(umgeleitetMerkmal).toBool();
}

QCoro::Task<bool> abwarten(QPointer<QNetworkReply> antwort)
{
    if (!antwort)
        co_return false;
    if (antwort->isFinished())
        co_return true;
    const quint64 endeId = Feierabend::abbruch().beiAbbruch(antwort, [r = antwort.data()] { r->abort(); });
    Zielsignal ende;
    QObject::connect(antwort.data(), &QNetworkReply::finished, &ende, [&ende] { ende.melden(1); });
    QObject::connect(antwort.data(), &QObject::destroyed, &ende, [&ende] { ende.melden(0); });
    const int wie = co_await qCoro(&ende, &Zielsignal::fertig);
    Feierabend::abbruch().loesen(endeId);
    co_return wie == 1;
}

QCoro::Task<tl::expected<Antwort, Fehler>> senden(QNetworkAccessManager& netz, QByteArray methode,
                                                  QNetworkRequest anfrage, QByteArray koerper, Abbruch abbruch,
                                                  Optionen optionen)
{
    if (abbruch.abgebrochen())
        co_return tl::unexpected(Fehler{Fehlerart::abgebrochen, QStringLiteral("Abgebrochen")});
    anfrage.setTransferTimeout(optionen.transferZeitlimitMs);
    anfrage.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    anfrage.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    absichern(anfrage, optionen.geheimnis);
    QPointer<QNetworkReply> antwort = netz.sendCustomRequest(anfrage, methode, koerper);
    const auto besitz = besitzen(antwort);
    umleitungenPruefen(antwort, optionen.geheimnis);
    QObject::connect(antwort.data(), &QNetworkReply::downloadProgress, antwort.data(),
                     [r = antwort.data(), grenze = optionen.hoechstGroesse](qint64 empfangen, qint64 angekuendigt) {
                         if (empfangen > grenze || angekuendigt > grenze) {
                             r->setProperty(zuGrossMerkmal, true);
                             r->abort();
                         }
                     });
    const quint64 id = abbruch.beiAbbruch(antwort, [r = antwort.data()] { r->abort(); });
    const bool beendet = co_await abwarten(antwort);
    abbruch.loesen(id);
    if (!beendet)
        co_return tl::unexpected(Fehler{Fehlerart::abgebrochen, QStringLiteral("Abgebrochen")});

    if (umgeleitet(antwort))
        co_return tl::unexpected(
            Fehler{Fehlerart::umleitung, QStringLiteral("Umleitung an eine andere Adresse verweigert")});
    if (antwort->property(zuGrossMerkmal).toBool())
        co_return tl::unexpected(
            Fehler{Fehlerart::zuGross, QStringLiteral("Antwort größer als %1 Bytes").arg(optionen.hoechstGroesse)});
    if (abbruch.abgebrochen())
        co_return tl::unexpected(Fehler{Fehlerart::abgebrochen, QStringLiteral("Abgebrochen")});
    const QVariant status = antwort->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Errors below 100 are the connection's own (refused, dropped mid-body, timed out, TLS): the
    // answer is not whole, whatever its status line said.
    const int fehler = int(antwort->error());
    if (!status.isValid() || (fehler > 0 && fehler < 100)) {
        const bool keineVerbindung = antwort->error() == QNetworkReply::ConnectionRefusedError ||
                                     antwort->error() == QNetworkReply::HostNotFoundError;
        co_return tl::unexpected(Fehler{Fehlerart::netz, antwort->errorString(), keineVerbindung});
    }
    Antwort a;
    a.status = status.toInt();
    a.koerper = antwort->readAll();
    if (a.koerper.size() > optionen.hoechstGroesse)
        co_return tl::unexpected(
            Fehler{Fehlerart::zuGross, QStringLiteral("Antwort größer als %1 Bytes").arg(optionen.hoechstGroesse)});
    for (const auto& paar : antwort->rawHeaderPairs())
        a.kopfzeilen.append(paar);
    co_return a;
}

} // namespace HttpAufruf
