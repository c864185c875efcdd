#include "audio/CloudTranscriber.h"

#include "audio/CloudErreichbarkeit.h"
#include "audio/MultipartBody.h"
#include "audio/OpenAIFehlercode.h"
#include "grund/Basisadresse.h"
#include "grund/DiagnoseLog.h"
#include "grund/Einstellungen.h"
#include "grund/Hintergrund.h"
#include "grund/HttpAufruf.h"
#include "grund/Keychain.h"
#include "grund/RemoteFlags.h"
#include "grund/Uhr.h"
#include "grund/Warten.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroSignal>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>

#include <algorithm>
#include <mutex>
#include <variant>

namespace {

// A failure that is not one of the service's own answers: its description, for the log.
struct AndererFehler {
    QString text;
    // Whether the service answered at all; none where the failure says nothing about it (the
    // recording could not be read, the caller cancelled).
    std::optional<bool> erreicht = std::nullopt;
    // What the user is told where it is known (an answer past the cap, a redirect not followed);
    // none: the service could not be reached.
    std::optional<CloudTranscriberError> gemeldet = std::nullopt;
};
using Fehlschlag = std::variant<CloudTranscriberError, AndererFehler>;
using Antwort = tl::expected<QString, Fehlschlag>;

// The error object's core; "ohne Code" for anything that is not a JSON object.
QString zusammenfassung(const QByteArray& koerper)
{
    const QJsonDocument d = QJsonDocument::fromJson(koerper);
    return DiagnoseLog::fehlerKern(d.isObject() ? std::optional(d.object()) : std::nullopt);
}

QString alsText(const QByteArray& koerper)
{
    QStringDecoder dekoder(QStringDecoder::Utf8);
    const QString text = dekoder(koerper);
    return dekoder.hasError() ? QStringLiteral("?") : text;
}

// Text of a successful answer; emptyResult when it holds none.
Antwort erfolg(const HttpAufruf::Antwort& a, bool elevenLabs)
{
    QJsonParseError fehler;
    const QJsonDocument d = QJsonDocument::fromJson(a.koerper, &fehler);
    // The service was reached, but what came back is not its answer (a proxy's or a portal's page):
    // the network is not to blame.
    if (fehler.error != QJsonParseError::NoError) {
        DiagnoseLog::schreiben(QStringLiteral("Cloud-Antwort ist kein JSON: ") + fehler.errorString());
        return tl::unexpected(Fehlschlag(CloudTranscriberError::unlesbareAntwort()));
    }
    if (d.isObject()) {
        const QJsonValue text = d.object().value(QStringLiteral("text"));
        if (text.isString() && !text.toString().isEmpty())
            return text.toString().trimmed();
    }
    if (elevenLabs)
        DiagnoseLog::schreiben(QStringLiteral("ElevenLabs: leere oder unlesbare Antwort"));
    return tl::unexpected(Fehlschlag(CloudTranscriberError::emptyResult()));
}

CloudTranscriberError fehlerFuer(const HttpAufruf::Antwort& a, CloudASRProvider anbieter)
{
    const bool quote = anbieter == CloudASRProvider::elevenLabs
                           ? alsText(a.koerper).contains(QStringLiteral("quota_exceeded"))
                           : openAIFehlercode(a.koerper) == QStringLiteral("insufficient_quota");
    if (quote)
        return CloudTranscriberError::keinGuthaben(anbieter);
    if (a.status == 401 || a.status == 403)
        return CloudTranscriberError::badKey(a.status);
    if (a.status == 429)
        return CloudTranscriberError::tageslimit();
    return CloudTranscriberError::badResponse(a.status);
}

// Sends a finished request and reads the answer the same way for both services; `dienst` names
// the service in the log.
QCoro::Task<Antwort> auswerten(QNetworkRequest anfrage, QByteArray koerper, Abbruch abbruch, CloudASRProvider anbieter,
                               QString dienst, std::shared_ptr<HttpAufruf::Netzwarten> netzwarten)
{
    HttpAufruf::Optionen optionen;
    optionen.hoechstGroesse = CloudTranscriber::hoechsteAntwort;
    optionen.netzwarten = std::move(netzwarten);
    auto sendung = HttpAufruf::senden(CloudTranscriber::sitzung(), "POST", anfrage, koerper, abbruch, optionen);
    const auto a = co_await sendung;
    // A refused certificate is no network trouble: the user is told what it is.
    if (!a && a.error().art == HttpAufruf::Fehlerart::netz &&
        a.error().ursache == Netzursache::Art::zertifikatAbgelehnt) {
        DiagnoseLog::schreiben(dienst + QStringLiteral(": ") + a.error().text);
        co_return tl::unexpected(Fehlschlag(CloudTranscriberError::zertifikat()));
    }
    if (!a) {
        // The service answered, but its answer was too large or sent the request elsewhere: that is
        // what the user hears, not the network.
        std::optional<CloudTranscriberError> gemeldet;
        if (a.error().art == HttpAufruf::Fehlerart::zuGross)
            gemeldet = CloudTranscriberError::antwortZuGross();
        else if (a.error().art == HttpAufruf::Fehlerart::umleitung)
            gemeldet = CloudTranscriberError::umleitung();
        co_return tl::unexpected(
            Fehlschlag(AndererFehler{a.error().text,
                                     a.error().art == HttpAufruf::Fehlerart::abgebrochen
                                         ? std::nullopt
                                         : std::optional(a.error().art != HttpAufruf::Fehlerart::netz),
                                     gemeldet}));
    }
    if (a->status >= 200 && a->status <= 299)
        co_return erfolg(*a, anbieter == CloudASRProvider::elevenLabs);
    DiagnoseLog::schreiben(dienst + QStringLiteral(" HTTP ") + QString::number(a->status) + QStringLiteral(": ") +
                           zusammenfassung(a->koerper));
    co_return tl::unexpected(Fehlschlag(fehlerFuer(*a, anbieter)));
}

QCoro::Task<Antwort> elevenLabs(QString schluessel, QString datei, Abbruch abbruch,
                                std::shared_ptr<HttpAufruf::Netzwarten> netzwarten)
{
    MultipartBody body;
    body.feld(QStringLiteral("model_id"), RemoteFlags::elevenScribeModel());
    body.feld(QStringLiteral("diarize"), QStringLiteral("false"));
    body.feld(QStringLiteral("tag_audio_events"), QStringLiteral("false"));
    if (auto gelesen = body.datei(QStringLiteral("file"), datei, QStringLiteral("audio/mp4")); !gelesen)
        co_return tl::unexpected(Fehlschlag(AndererFehler{gelesen.error()}));
    QNetworkRequest anfrage(
        Basisadresse::mitPfad(CloudTranscriber::elevenLabsBasis(), QStringLiteral("/v1/speech-to-text")));
    anfrage.setRawHeader("xi-api-key", schluessel.toUtf8());
    // The body first: it sets the request's Content-Type, which the copy passed on must carry.
    const QByteArray koerper = body.anwenden(anfrage);
    auto antwort = auswerten(anfrage, koerper, abbruch, CloudASRProvider::elevenLabs, QStringLiteral("ElevenLabs"),
                             std::move(netzwarten));
    co_return co_await antwort;
}

QCoro::Task<Antwort> openAI(QString schluessel, QString datei, Abbruch abbruch,
                            std::shared_ptr<HttpAufruf::Netzwarten> netzwarten)
{
    const QString modell = Einstellungen::cloudTranscribeModel();
    MultipartBody body;
    body.feld(QStringLiteral("model"), modell);
    body.feld(QStringLiteral("response_format"), QStringLiteral("json"));
    const QStringList begriffe = CloudTranscriber::begriffe(Einstellungen::eigenerWortschatz());
    if (!begriffe.isEmpty()) {
        if (modell.startsWith(QStringLiteral("gpt-transcribe"))) {
            for (const QString& b : begriffe)
                body.feld(QStringLiteral("keywords[]"), b);
        } else {
            body.feld(QStringLiteral("prompt"), begriffe.join(QStringLiteral(", ")));
        }
    }
    if (auto gelesen = body.datei(QStringLiteral("file"), datei, QStringLiteral("audio/mp4")); !gelesen)
        co_return tl::unexpected(Fehlschlag(AndererFehler{gelesen.error()}));
    QNetworkRequest anfrage(
        Basisadresse::mitPfad(CloudTranscriber::openAIBasis(), QStringLiteral("/v1/audio/transcriptions")));
    anfrage.setRawHeader("Authorization", "Bearer " + schluessel.toUtf8());
    const QByteArray koerper = body.anwenden(anfrage);
    const QString dienst = QStringLiteral("OpenAI-ASR (") + modell + u')';
    auto antwort = auswerten(anfrage, koerper, abbruch, CloudASRProvider::openAI, dienst, std::move(netzwarten));
    co_return co_await antwort;
}

QCoro::Task<Antwort> anfragen(QString datei, Abbruch abbruch, std::shared_ptr<HttpAufruf::Netzwarten> netzwarten)
{
    // The secret store may take a moment; the main thread does not wait for it. Keys it has read
    // before (the dictation's own check read them a moment ago) are taken at once: a trip to a
    // worker and back costs the dictation more than the read.
    std::optional<QString> schluessel;
    if (Keychain::ohneWarten({Keychain::cloudKonto(), Keychain::cleanupKonto()})) {
        schluessel = Einstellungen::openAISchluessel();
    } else {
        const QFuture<std::optional<QString>> lesen = imHintergrund([] { return Einstellungen::openAISchluessel(); });
        schluessel = co_await lesen;
    }
    if (!schluessel || schluessel->isEmpty())
        co_return tl::unexpected(Fehlschlag(CloudTranscriberError::missingKey()));
    if (abbruch.abgebrochen())
        co_return tl::unexpected(Fehlschlag(AndererFehler{QStringLiteral("Abgebrochen")}));
    auto anfrage = Einstellungen::istElevenLabsSchluessel(*schluessel)
                       ? elevenLabs(*schluessel, datei, abbruch, std::move(netzwarten))
                       : openAI(*schluessel, datei, abbruch, std::move(netzwarten));
    co_return co_await anfrage;
}

} // namespace

namespace CloudTranscriber {

QNetworkAccessManager& sitzung()
{
    static QNetworkAccessManager* s = HttpAufruf::neueSitzung();
    return *s;
}

QUrl elevenLabsBasis()
{
    return Basisadresse::lesen("WORTFANG_ELEVENLABS_BASIS", QStringLiteral("https://api.elevenlabs.io"));
}

QUrl openAIBasis()
{
    return Basisadresse::lesen("WORTFANG_OPENAI_BASIS", QStringLiteral("https://api.openai.com"));
}

double frist(const QString& datei)
{
    const QFileInfo info(datei);
    const double bytes = info.exists() ? double(info.size()) : 0.0;
    return std::min(bytes / 80000.0 + 20.0, 90.0);
}

QStringList begriffe(const QStringList& wortschatz)
{
    QStringList ergebnis;
    QSet<QString> gesehen;
    for (QString b : wortschatz) {
        b.replace(u'<', u' ').replace(u'>', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
        b = b.trimmed();
        if (b.isEmpty())
            continue;
        const QString klein = b.toLower();
        if (gesehen.contains(klein))
            continue;
        gesehen.insert(klein);
        ergebnis.append(b);
        if (ergebnis.size() == 100)
            break;
    }
    return ergebnis;
}

namespace {

QCoro::Task<tl::expected<QString, CloudTranscriberError>>
transkribiereMit(QString datei, double sekunden, Abbruch abbruch, Uhr& u,
                 std::shared_ptr<HttpAufruf::Netzwarten> netzwarten)
{
    const auto dauer = std::chrono::milliseconds(qint64(std::max(0.0, sekunden) * 1000.0));
    // Every awaited task is a named local: g++ 12 destroys temporaries of a co_await expression twice.
    std::function<QCoro::Task<Antwort>(Abbruch)> arbeit = [datei, netzwarten](Abbruch a) {
        return anfragen(datei, a, netzwarten);
    };
    auto lauf = gegenFrist<Antwort>(u, dauer, abbruch, std::move(arbeit));
    const Wettlauf<Antwort> w = co_await lauf;

    CloudErreichbarkeit& erreichbarkeit = CloudErreichbarkeit::shared();
    if (w.ausgang != Ausgang::gewonnen) {
        if (w.ausgang == Ausgang::fristAbgelaufen)
            erreichbarkeit.melden(false);
        DiagnoseLog::schreiben(QStringLiteral("Cloud-Fehler: ") +
                               (w.ausgang == Ausgang::fristAbgelaufen
                                    ? QStringLiteral("Zeitüberschreitung nach %1 s").arg(sekunden, 0, 'f', 1)
                                    : QStringLiteral("Abgebrochen")));
        co_return tl::unexpected(CloudTranscriberError::netzOderZeit());
    }
    const Antwort& a = *w.wert;
    if (a && !a->isEmpty()) {
        erreichbarkeit.melden(true);
        co_return *a;
    }
    const Fehlschlag f = a ? Fehlschlag(CloudTranscriberError::emptyResult()) : a.error();
    if (const auto* eigener = std::get_if<CloudTranscriberError>(&f)) {
        // Every case but the missing key is the service's own answer.
        if (eigener->fall != CloudTranscriberError::Fall::missingKey)
            erreichbarkeit.melden(true);
        DiagnoseLog::schreiben(QStringLiteral("Cloud-Fehler: ") + eigener->beschreibung());
        co_return tl::unexpected(*eigener);
    }
    const AndererFehler& anderer = std::get<AndererFehler>(f);
    if (anderer.erreicht)
        erreichbarkeit.melden(*anderer.erreicht);
    DiagnoseLog::schreiben(QStringLiteral("Cloud-Fehler: ") + anderer.text);
    co_return tl::unexpected(anderer.gemeldet.value_or(CloudTranscriberError::netzOderZeit()));
}

} // namespace

// A plain function in front of the coroutine: g++ 12 destroys temporaries of default arguments
// of a coroutine twice.
QCoro::Task<tl::expected<QString, CloudTranscriberError>>
transkribiere(QString datei, QString sprache, std::optional<double> fristSekunden, Abbruch abbruch, Uhr* uhr,
              std::shared_ptr<HttpAufruf::Netzwarten> netzwarten)
{
    Q_UNUSED(sprache); // neither service is told the language
    const double sekunden = fristSekunden.value_or(frist(datei));
    return transkribiereMit(std::move(datei), sekunden, std::move(abbruch), uhr ? *uhr : Uhr::system(),
                            std::move(netzwarten));
}

} // namespace CloudTranscriber
