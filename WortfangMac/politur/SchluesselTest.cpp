/*
 * Finds out whether a pasted API key works by sending real requests with it. pruefen trims the key
 * and chooses the provider by its form. An ElevenLabs key goes to elevenLabsPruefen, which needs
 * one request; an OpenAI or Google key first asks for the model list, and only a 200 there leads
 * on to stufeZwei, which tries a generation. All requests go through CleanupService::anfrage with
 * the caller's Abbruch, and each path ends in an Ergebnis pairing a translated text with a
 * verdict. Answers from OpenAI's model list and from ElevenLabs are also reported to the shared
 * CloudErreichbarkeit.
 */
#include "politur/SchluesselTest.h"

#include "audio/CloudErreichbarkeit.h"
#include "audio/CloudTranscriber.h"
#include "grund/Basisadresse.h"
#include "grund/DiagnoseLog.h"
#include "grund/Einstellungen.h"
#include "grund/Format.h"
#include "grund/Netzursache.h"
#include "politur/CleanupService.h"
#include "politur/KIAnfrage.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>

using namespace Qt::StringLiterals;

namespace SchluesselTest {

namespace {

// Free functions have no QObject context of their own, so it is given here by name; the
// translations must be filed under the same "SchluesselTest".
QString tr(const char* text)
{
    return QCoreApplication::translate("SchluesselTest", text);
}

QString ablehnung(int status)
{
    // The status is widened to qint64 to fit the 64-bit %lld placeholder.
    return formatiert(tr("Der Dienst lehnt den Schlüssel ab (HTTP %1$lld) — bitte neu erzeugen und vollständig "
                         "einfügen."),
                      {qint64(status)});
}

QString unerwartet(int status)
{
    return formatiert(tr("Unerwartete Antwort (HTTP %1$lld)."), {qint64(status)});
}

// No answer came that could be used: the key is stored (the caller stores it first) but could not
// be checked. The network library's words and the host name go to the log only.
QString nichtGeprueft(const KIFehler& fehler, const QString& zuAnbieter)
{
    DiagnoseLog::schreiben(u"Schlüsseltest ohne Antwort: "_s + protokollText(fehler));
    // The value that stands for each kind of failure not told apart below, so the text always has
    // a cause to name.
    Netzursache::Art art = Netzursache::Art::keineVerbindung;
    if (const auto* verbindung = std::get_if<Verbindungsfehler>(&fehler))
        art = verbindung->ursache;
    else if (std::holds_alternative<Zeitueberschreitung>(fehler))
        art = Netzursache::Art::zeitUeberschritten;
    else if (const auto* anderer = std::get_if<AndererFehler>(&fehler)) {
        // The service answered, but with a redirect or more than is read: that is what it did.
        if (anderer->art == AndererFehler::Art::umleitung)
            art = Netzursache::Art::umgeleitet;
        else if (anderer->art == AndererFehler::Art::zuGross)
            art = Netzursache::Art::antwortZuGross;
    }
    return formatiert(tr("Schlüssel gesichert, aber nicht geprüft: %1$@."), {Netzursache::text(art, zuAnbieter)});
}

QString zuAnbieter(bool openAI)
{
    return openAI ? tr("zu OpenAI") : tr("zu Google Gemini");
}

// What a request brought: an answer with a status, or no answer at all.
using Antwort = KIErgebnis<HttpAufruf::Antwort>;

// OpenAI and ElevenLabs are the cloud engine's services: any answer of theirs, whatever it says
// about the key, shows that they can be reached again, so the engine no longer reads "zuletzt
// nicht erreichbar". Gemini serves only the polish and says nothing about them.
void cloudAntwortete()
{
    CloudErreichbarkeit::shared().melden(true);
}

} // namespace

QString kontingentText(const QByteArray& koerper, bool openAI)
{
    // Both cases can arrive as a 429 from OpenAI, and only the body tells them apart: an account
    // without credit carries "insufficient_quota" and needs a top-up, while a plain rate limit
    // passes by waiting.
    if (openAI && koerper.contains("insufficient_quota"))
        return tr("Schlüssel gültig, aber kein Guthaben auf dem Konto — im OpenAI-Konto aufladen");
    if (openAI)
        return tr("Schlüssel gültig, aber gerade ausgebremst (Anfragelimit) — später erneut testen");
    return tr("Schlüssel gültig, aber Kontingent erschöpft — Tageslimit oder kein Guthaben; später erneut testen oder "
              "im Google-Konto aufladen");
}

// The parameters are taken by value because a coroutine outlives the call expression: the copies
// live in its frame, so the caller's string may go away while a request is under way.
QCoro::Task<Ergebnis> pruefen(QString schluessel, Abbruch abbruch)
{
    // A paste easily brings a blank or a line break along. The key is trimmed once here, before
    // its form is tested and before it goes into a header; elevenLabsPruefen and stufeZwei use
    // what they are given as it stands.
    const QString s = schluessel.trimmed();
    if (s.isEmpty())
        co_return Ergebnis{tr("Kein Schlüssel eingetragen."), Ausgang::abgelehnt};
    if (Einstellungen::istElevenLabsSchluessel(s)) {
        // The task is held in a local so that it lives in this coroutine's frame until the await
        // is done.
        auto eleven = elevenLabsPruefen(s, abbruch);
        co_return co_await eleven;
    }
    const bool openAI = Einstellungen::istOpenAISchluessel(s);
    // Past this check a false openAI means Google, and the rest of the function relies on that. A
    // key of no known form is turned away before anything is sent.
    if (!openAI && !Einstellungen::istGoogleSchluessel(s))
        co_return Ergebnis{tr("Unbekanntes Format — erwartet sk-… (OpenAI), AIza… (Gemini) oder sk_… (ElevenLabs)."),
                           Ausgang::abgelehnt};

    QNetworkRequest anfrage(openAI ? Basisadresse::mitPfad(KIAnfrage::openAIBasis(), u"/v1/models"_s)
                                   : Basisadresse::mitPfad(KIAnfrage::geminiBasis(), u"/v1beta/models"_s));
    // Each provider reads the key from a header of its own; sent this way it stays out of the
    // address.
    if (openAI)
        anfrage.setRawHeader("Authorization", "Bearer " + s.toUtf8());
    else
        anfrage.setRawHeader("x-goog-api-key", s.toUtf8());
    auto stufeEins = CleanupService::anfrage("GET", anfrage, QByteArray(), abbruch);
    const Antwort a = co_await stufeEins;
    if (!a)
        co_return Ergebnis{nichtGeprueft(a.error(), zuAnbieter(openAI)), Ausgang::fehler};
    if (openAI)
        cloudAntwortete();
    // Only a 200 shows that the key was accepted, which stufeZwei takes for granted when it calls
    // unclear outcomes valid.
    if (a->status == 200) {
        auto zwei = stufeZwei(s, openAI, abbruch);
        co_return co_await zwei;
    }
    // Gemini reports an invalid key with 400 rather than 401, so 400 counts as a refusal too. The
    // quota marker is looked for first, as an OpenAI account without credit would otherwise be
    // told to create a new key.
    if (a->status == 400 || a->status == 401 || a->status == 403) {
        if (openAI && a->koerper.contains("insufficient_quota"))
            co_return Ergebnis{kontingentText(a->koerper, true), Ausgang::eingeschraenkt};
        co_return Ergebnis{ablehnung(a->status), Ausgang::abgelehnt};
    }
    if (a->status == 429)
        co_return Ergebnis{kontingentText(a->koerper, openAI), Ausgang::eingeschraenkt};
    // Whatever is left, such as a 503, says nothing about the key, so the verdict is an error and
    // not a refusal.
    co_return Ergebnis{unerwartet(a->status), Ausgang::fehler};
}

// Expects a trimmed key that the provider has already accepted. From there the verdict can only
// drop to eingeschraenkt, on a sign of exhausted quota; no answer, a refusal or an odd status all
// stay gueltig, with a text that says what could not be checked.
QCoro::Task<Ergebnis> stufeZwei(QString schluessel, bool openAI, Abbruch abbruch)
{
    QNetworkRequest anfrage;
    QJsonObject koerper;
    if (openAI) {
        anfrage.setUrl(Basisadresse::mitPfad(KIAnfrage::openAIBasis(), u"/v1/chat/completions"_s));
        anfrage.setRawHeader("Authorization", "Bearer " + schluessel.toUtf8());
        // The shortest useful request: one short message and a limit of one token, enough to make
        // the service check quota at almost no cost.
        koerper = QJsonObject{{u"model"_s, KIAnfrage::openAIModell()},
                              {u"messages"_s, QJsonArray{QJsonObject{{u"role"_s, u"user"_s}, {u"content"_s, u"hi"_s}}}},
                              {u"max_tokens"_s, 1}};
    } else {
        anfrage.setUrl(KIAnfrage::geminiAdresse(Einstellungen::cleanupGeminiModel()));
        anfrage.setRawHeader("x-goog-api-key", schluessel.toUtf8());
        koerper = QJsonObject{
            {u"contents"_s, QJsonArray{QJsonObject{{u"role"_s, u"user"_s},
                                                   {u"parts"_s, QJsonArray{QJsonObject{{u"text"_s, u"hi"_s}}}}}}},
            {u"generationConfig"_s, QJsonObject{{u"maxOutputTokens"_s, 1}}}};
    }
    anfrage.setRawHeader("Content-Type", "application/json");
    auto sendung =
        CleanupService::anfrage("POST", anfrage, QJsonDocument(koerper).toJson(QJsonDocument::Compact), abbruch);
    const Antwort a = co_await sendung;
    const QString ohnePruefung = tr("Schlüssel gültig (Guthaben nicht prüfbar)");
    // A failure here does not undo the first stage: after a timeout, for example, the key is still
    // known to be accepted and only its balance stays open.
    if (!a)
        co_return Ergebnis{ohnePruefung, Ausgang::gueltig};
    if (a->status == 429)
        co_return Ergebnis{kontingentText(a->koerper, openAI), Ausgang::eingeschraenkt};
    if (a->status == 200)
        co_return Ergebnis{tr("Schlüssel gültig und einsatzbereit"), Ausgang::gueltig};
    // Looks for the quota markers of both providers under statuses other than 429. This has to
    // come before the 401 and 403 branch, or a 403 that carries such a marker would be reported as
    // a missing permission.
    if (a->koerper.contains("insufficient_quota") || a->koerper.contains("RESOURCE_EXHAUSTED"))
        co_return Ergebnis{kontingentText(a->koerper, openAI), Ausgang::eingeschraenkt};
    const QString status = QString::number(a->status);
    // The first stage has already accepted the key, so a refusal now concerns this one use of it
    // and not the key itself; the verdict stays gueltig.
    if (a->status == 401 || a->status == 403) {
        DiagnoseLog::schreiben(u"Schlüsseltest Stufe 2 abgelehnt (HTTP "_s + status + u"): "_s + a->fuerLog());
        co_return Ergebnis{tr("Schlüssel gültig (keine Berechtigung für die KI-Politur — für die Cloud-Erkennung "
                              "reicht er)"),
                           Ausgang::gueltig};
    }
    DiagnoseLog::schreiben(u"Schlüsseltest Stufe 2 unklar (HTTP "_s + status + u"): "_s + a->fuerLog());
    co_return Ergebnis{ohnePruefung, Ausgang::gueltig};
}

QCoro::Task<Ergebnis> elevenLabsPruefen(QString schluessel, Abbruch abbruch)
{
    QNetworkRequest anfrage(Basisadresse::mitPfad(CloudTranscriber::elevenLabsBasis(), u"/v1/user"_s));
    anfrage.setRawHeader("xi-api-key", schluessel.toUtf8());
    auto sendung = CleanupService::anfrage("GET", anfrage, QByteArray(), abbruch);
    const Antwort a = co_await sendung;
    if (!a)
        co_return Ergebnis{nichtGeprueft(a.error(), tr("zu ElevenLabs")), Ausgang::fehler};
    cloudAntwortete();
    if (a->status == 200) {
        // Each step yields an empty value when the one before fails, so a body that is not JSON or
        // has no subscription ends in two undefined values and is caught by the check below.
        const QJsonObject abo = QJsonDocument::fromJson(a->koerper).object().value(u"subscription"_s).toObject();
        const QJsonValue zahl = abo.value(u"character_count"_s);
        const QJsonValue grenze = abo.value(u"character_limit"_s);
        // Without two usable numbers the key still counts as valid, just without a balance. The
        // limit must be at least 1: with 0 of 0 the comparison below would hold and call the
        // account used up.
        if (!zahl.isDouble() || !grenze.isDouble() || grenze.toInteger() < 1)
            co_return Ergebnis{tr("Schlüssel gültig und einsatzbereit"), Ausgang::gueltig};
        const qint64 n = zahl.toInteger();
        const qint64 g = grenze.toInteger();
        // Reaching the limit already counts as used up: 10000 of 10000 is eingeschraenkt, 9999 of
        // 10000 still gueltig.
        if (n >= g)
            co_return Ergebnis{formatiert(tr("Schlüssel gültig, aber Guthaben aufgebraucht: %1$lld von %2$lld Zeichen "
                                             "— im ElevenLabs-Konto aufladen"),
                                          {n, g}),
                               Ausgang::eingeschraenkt};
        co_return Ergebnis{formatiert(tr("Schlüssel gültig — Guthaben: %1$lld von %2$lld Zeichen"), {n, g}),
                           Ausgang::gueltig};
    }
    // ElevenLabs uses 401 for a spent quota as well as for a wrong key, so the body is read before
    // the general refusal below.
    if (a->status == 401 && a->koerper.contains("quota_exceeded"))
        co_return Ergebnis{tr("Schlüssel gültig, aber Guthaben aufgebraucht — im ElevenLabs-Konto aufladen"),
                           Ausgang::eingeschraenkt};
    if (a->status == 400 || a->status == 401 || a->status == 403)
        co_return Ergebnis{ablehnung(a->status), Ausgang::abgelehnt};
    co_return Ergebnis{unerwartet(a->status), Ausgang::fehler};
}

} // namespace SchluesselTest
