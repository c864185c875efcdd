/*
 * Sends one prompt pair to OpenAI or Gemini and turns whatever comes back into a trimmed answer or
 * a typed failure. `senden` picks the request and body builders by provider, awaits the transport
 * of `CleanupService`, and then checks in turn for a transport failure, a status other than 200,
 * unreadable JSON and a missing text. The providers differ in address, key header, JSON shape and
 * the way they signal errors; `antwortText` and `fehlerAbbilden` level these differences, so
 * callers handle one kind of result. A bad status and an answer without text also leave a message
 * for the user through `letztenFehlerMerken`.
 */
#include "politur/KIAnfrage.h"

#include "audio/CloudTranscriber.h"
#include "audio/OpenAIFehlercode.h"
#include "grund/Basisadresse.h"
#include "grund/DiagnoseLog.h"
#include "grund/Einstellungen.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Format.h"
#include "grund/UserDefaults.h"
#include "politur/CleanupService.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>

using namespace Qt::StringLiterals;

namespace KIAnfrage {

namespace {

// The lookup context is "CleanupService", not this namespace. Under another context name the
// translations filed there would not be found, and the German source text would be returned
// instead.
QString tr(const char* text)
{
    return QCoreApplication::translate("CleanupService", text);
}

QJsonObject teil(const QString& text)
{
    return QJsonObject{{u"text"_s, text}};
}

QNetworkRequest openAIAnfrage(const QString& schluessel)
{
    QNetworkRequest r(Basisadresse::mitPfad(openAIBasis(), u"/v1/chat/completions"_s));
    r.setRawHeader("Content-Type", "application/json");
    r.setRawHeader("Authorization", "Bearer " + schluessel.toUtf8());
    return r;
}

// The model is read from the settings on each call, so a changed setting takes effect with the
// next request.
QByteArray openAIKoerper(const QString& systemPrompt, const QString& nutzerText)
{
    const QString modell = openAIModell();
    QJsonObject k{{u"model"_s, modell},
                  {u"messages"_s, QJsonArray{QJsonObject{{u"role"_s, u"system"_s}, {u"content"_s, systemPrompt}},
                                             QJsonObject{{u"role"_s, u"user"_s}, {u"content"_s, nutzerText}}}}};
    // "gpt-4o" and names that begin with it, such as "gpt-4o-mini", get 0.2; any other name is
    // sent without a temperature and runs on the service's default. Some OpenAI models reject a
    // temperature other than their default, so the field must not be added for all of them.
    if (modell.startsWith(u"gpt-4o"_s))
        k.insert(u"temperature"_s, 0.2);
    return QJsonDocument(k).toJson(QJsonDocument::Compact);
}

QNetworkRequest geminiAnfrage(const QString& schluessel)
{
    QNetworkRequest r(geminiAdresse(Einstellungen::cleanupGeminiModel()));
    r.setRawHeader("Content-Type", "application/json");
    r.setRawHeader("x-goog-api-key", schluessel.toUtf8());
    return r;
}

// Gemini takes the system prompt in a field of its own, outside the turns in `contents`. The
// temperature is sent whatever the model is called, unlike in `openAIKoerper`.
QByteArray geminiKoerper(const QString& systemPrompt, const QString& nutzerText)
{
    const QJsonObject k{
        {u"systemInstruction"_s, QJsonObject{{u"parts"_s, QJsonArray{teil(systemPrompt)}}}},
        {u"contents"_s, QJsonArray{QJsonObject{{u"role"_s, u"user"_s}, {u"parts"_s, QJsonArray{teil(nutzerText)}}}}},
        {u"generationConfig"_s, QJsonObject{{u"temperature"_s, 0.2}}}};
    return QJsonDocument(k).toJson(QJsonDocument::Compact);
}

// The first element of a non-empty array member, as an object; none when any step is missing.
std::optional<QJsonObject> erstesObjekt(const QJsonObject& o, const QString& name)
{
    // A missing member reads as an undefined value, for which `isArray` is false, so absent and
    // wrongly typed members leave by the same path.
    const QJsonValue liste = o.value(name);
    if (!liste.isArray() || liste.toArray().isEmpty() || !liste.toArray().first().isObject())
        return std::nullopt;
    return liste.toArray().first().toObject();
}

// The answer's text and why the model stopped (empty when the service names no reason).
std::optional<Modellantwort> antwortText(Anbieter anbieter, const QJsonObject& o)
{
    // The two values are judged differently at the end: `text` must be a string or there is no
    // answer, while a missing `ende` simply becomes an empty string.
    QJsonValue text;
    QJsonValue ende;
    if (anbieter == Anbieter::openAI) {
        const auto wahl = erstesObjekt(o, u"choices"_s);
        if (!wahl || !wahl->value(u"message"_s).isObject())
            return std::nullopt;
        text = wahl->value(u"message"_s).toObject().value(u"content"_s);
        ende = wahl->value(u"finish_reason"_s);
    } else {
        // A candidate without a `content` object gives none even when it names a finish reason;
        // `senden` then reports an empty result.
        const auto kandidat = erstesObjekt(o, u"candidates"_s);
        if (!kandidat || !kandidat->value(u"content"_s).isObject())
            return std::nullopt;
        const auto t = erstesObjekt(kandidat->value(u"content"_s).toObject(), u"parts"_s);
        if (!t)
            return std::nullopt;
        text = t->value(u"text"_s);
        ende = kandidat->value(u"finishReason"_s);
    }
    if (!text.isString())
        return std::nullopt;
    return Modellantwort{text.toString(), ende.toString()};
}

} // namespace

Anbieter anbieterFuer(const QString& schluessel)
{
    if (Einstellungen::istOpenAISchluessel(schluessel))
        return Anbieter::openAI;
    if (Einstellungen::istGoogleSchluessel(schluessel))
        return Anbieter::gemini;
    // Reached when neither prefix check claims the key. An empty optional compares unequal to any
    // string, so a missing setting falls through to Gemini.
    const std::optional<QString> gewaehlt = Einstellung::provider.gespeichert();
    return gewaehlt == u"OpenAI"_s ? Anbieter::openAI : Anbieter::gemini;
}

QString name(Anbieter anbieter)
{
    return anbieter == Anbieter::openAI ? u"OpenAI"_s : u"Gemini"_s;
}

QUrl openAIBasis()
{
    return CloudTranscriber::openAIBasis();
}

QUrl geminiBasis()
{
    return Basisadresse::lesen("WORTFANG_GEMINI_BASIS", u"https://generativelanguage.googleapis.com"_s);
}

QUrl geminiAdresse(const QString& modell)
{
    QUrl adresse = geminiBasis();
    QString pfad = adresse.path();
    // A base path may end in slashes. Cutting them keeps the joined path free of a double slash:
    // "/proxy/" becomes "/proxy", and the result starts with "/proxy/v1beta/models/".
    while (pfad.endsWith(u'/'))
        pfad.chop(1);
    // The name is percent-encoded first, so "a/b" becomes "a%2Fb" and stays one path segment.
    // `TolerantMode` keeps that encoding; the default decoded mode would take the percent sign
    // literally and encode it again as "%25".
    adresse.setPath(pfad + u"/v1beta/models/"_s + QString::fromLatin1(QUrl::toPercentEncoding(modell)) +
                        u":generateContent"_s,
                    QUrl::TolerantMode);
    return adresse;
}

QString openAIModell()
{
    return Einstellung::cleanupOpenAIModel.lesen();
}

// Tests run from the specific to the general, and the first match decides. A status that no test
// claims ends as `badResponse` with the number in the text.
Abbildung fehlerAbbilden(Anbieter anbieter, int status, const QByteArray& koerper)
{
    const QString ungueltig = tr("Schlüssel ungültig — in den Einstellungen testen");
    const QString limit = tr("Tageslimit erreicht — später erneut");
    if (anbieter == Anbieter::openAI) {
        // The code in the body is looked at before the status. A 429 with "insufficient_quota" is
        // therefore reported as used-up credit, which waiting does not cure, while a 429 without
        // it reaches the limit branch below.
        if (openAIFehlercode(koerper) == u"insufficient_quota"_s)
            return {CleanupError::keinGuthaben(), tr("OpenAI-Guthaben aufgebraucht — bitte im OpenAI-Konto aufladen")};
        if (status == 401 || status == 403)
            return {CleanupError::badKey(status), ungueltig};
        if (status == 429)
            return {CleanupError::tageslimit(), limit};
        return {CleanupError::badResponse(status),
                formatiert(tr("OpenAI antwortete mit Fehler %1$lld"), {qint64(status)})};
    }
    // Gemini answers an invalid key with status 400, which it also uses for malformed requests, so
    // the body has to tell the two apart. The search is case-sensitive on the raw bytes; a 400
    // with none of these texts ends as `badResponse(400)`.
    const bool schluesselText = koerper.contains("API key not valid") || koerper.contains("API key expired") ||
                                koerper.contains("API_KEY_INVALID") || koerper.contains("API_KEY_EXPIRED");
    if ((status == 400 && schluesselText) || status == 401 || status == 403)
        return {CleanupError::badKey(status), ungueltig};
    // The marker in the body counts as the limit under any status that the key test above has not
    // already taken.
    if (status == 429 || koerper.contains("RESOURCE_EXHAUSTED"))
        return {CleanupError::tageslimit(), limit};
    return {CleanupError::badResponse(status), formatiert(tr("Gemini antwortete mit Fehler %1$lld"), {qint64(status)})};
}

// The strings are taken by value because the coroutine's frame must own them across the
// `co_await`; references could outlive the caller's temporaries.
QCoro::Task<KIErgebnis<Modellantwort>> senden(Anbieter anbieter, QString schluessel, QString systemPrompt,
                                              QString nutzerText, QString protokoll, Abbruch abbruch)
{
    const bool openAI = anbieter == Anbieter::openAI;
    const QNetworkRequest anfrage = openAI ? openAIAnfrage(schluessel) : geminiAnfrage(schluessel);
    const QByteArray koerper =
        openAI ? openAIKoerper(systemPrompt, nutzerText) : geminiKoerper(systemPrompt, nutzerText);
    auto sendung = CleanupService::anfrage("POST", anfrage, koerper, abbruch);
    const KIErgebnis<HttpAufruf::Antwort> a = co_await sendung;
    // A transport failure, a cancellation included, is passed on unchanged, with no log line and
    // no recorded message from here.
    if (!a)
        co_return tl::unexpected(a.error());

    if (a->status != 200) {
        // With `protokoll` "Chat" and a 429 from OpenAI the line begins "Chat OpenAI HTTP 429: ".
        // The body goes in through `fuerLog`, not raw.
        DiagnoseLog::schreiben(protokoll + u' ' + name(anbieter) + u" HTTP "_s + QString::number(a->status) + u": "_s +
                               a->fuerLog());
        // The recorded text and the returned failure come from the same mapping, so the message
        // shown and the failure handled cannot disagree.
        const Abbildung abbildung = fehlerAbbilden(anbieter, a->status, a->koerper);
        CleanupService::letztenFehlerMerken(abbildung.text);
        co_return tl::unexpected(KIFehler(abbildung.fehler));
    }

    // A body that does not parse is kept apart from an empty result: it fails as `AndererFehler`
    // with the parser's message, and no last error is recorded here.
    QJsonParseError fehler;
    const QJsonDocument d = QJsonDocument::fromJson(a->koerper, &fehler);
    if (fehler.error != QJsonParseError::NoError)
        co_return tl::unexpected(KIFehler(AndererFehler{u"JSON: "_s + fehler.errorString()}));
    // Valid JSON whose top level is not an object, such as an array, counts as an answer without
    // text, not as a parse error.
    const std::optional<Modellantwort> antwort = d.isObject() ? antwortText(anbieter, d.object()) : std::nullopt;
    // An answer of blanks alone is no result: pasting it would replace the dictation by nothing.
    if (!antwort || antwort->text.trimmed().isEmpty()) {
        CleanupService::letztenFehlerMerken(openAI ? tr("OpenAI lieferte kein Ergebnis")
                                                   : tr("Gemini lieferte kein Ergebnis"));
        co_return tl::unexpected(KIFehler(CleanupError::emptyResult()));
    }
    // The stop reason is handed on without being judged, so an answer that was cut off still
    // succeeds here and the caller has to look at `ende`.
    co_return Modellantwort{antwort->text.trimmed(), antwort->ende};
}

} // namespace KIAnfrage
