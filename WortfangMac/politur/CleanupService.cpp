/*
 * Gathers the usable keys, sends the requests and turns each outcome into a value or a `KIFehler`,
 * which `fehlerText` words for the user. Two limits can be nested: `anfrage` bounds one HTTP
 * exchange, `mitZeitlimit` a whole operation. Both race through `gegenFrist` on the clock from
 * `uhr()`, so a replaced clock steers them together with the time stamp of the recorded failure.
 */
#include "politur/CleanupService.h"

#include "grund/DiagnoseLog.h"
#include "grund/Einstellungen.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Format.h"
#include "grund/Keychain.h"
#include "grund/Uhr.h"
#include "grund/UserDefaults.h"
#include "grund/Warten.h"
#include "politur/Pruefstelle.h"
#include "textregeln/CleanupWache.h"
#include "textregeln/Sprachprofil.h"

#include <QCoreApplication>
#include <QLocale>
#include <QNetworkAccessManager>

#include <atomic>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("CleanupService", text);
}

// Null means the system clock. The pointer does not own its clock, so a replacement must live at
// least as long as the `UhrErsatz` that set it.
std::atomic<Uhr*> ersatzUhr{nullptr};

// Every reply body a polish request reads is far below this.
constexpr qint64 hoechstGroesse = 2 * 1024 * 1024;
// The message in `anfrage` spells out "40 s" and has to change along with this value.
constexpr std::chrono::seconds gesamtFrist{40};

} // namespace

QStringList CleanupService::aktuellerSchluessel()
{
    Keychain::migrieren();
    QStringList schluessel;
    const QString cleanup = Keychain::lesen(Keychain::cleanupKonto()).value_or(QString());
    // The polish key is taken unless its form is ElevenLabs', so a key of unknown form passes
    // here. The recognition key below must be recognised as OpenAI or Google.
    if (!cleanup.isEmpty() && !Einstellungen::istElevenLabsSchluessel(cleanup))
        schluessel.append(cleanup);
    const QString cloud = Keychain::lesen(Keychain::cloudKonto()).value_or(QString());
    // The comparison keeps a key stored in both accounts from being tried twice; when both are
    // empty nothing is appended.
    if (cloud != cleanup && (Einstellungen::istOpenAISchluessel(cloud) || Einstellungen::istGoogleSchluessel(cloud)))
        schluessel.append(cloud);
    return schluessel;
}

// `aktuellerSchluessel` reduces an account without a value to an empty string. This asks for the
// state of the query instead, and one unknown account is enough for true.
bool CleanupService::schluesselUnlesbar()
{
    return Keychain::abfragen(Keychain::cloudKonto()).unbekannt() ||
           Keychain::abfragen(Keychain::cleanupKonto()).unbekannt();
}

std::optional<QString> CleanupService::fehlerText(const KIFehler& fehler)
{
    if (const auto* c = std::get_if<CleanupError>(&fehler)) {
        switch (c->fall) {
        case CleanupError::Fall::badResponse:
            // A 429 reads the same as the `tageslimit` case; a 500 shows its number.
            if (c->status == 429)
                return tr("Tageslimit erreicht — später erneut");
            return formatiert(tr("KI-Dienst antwortete mit Fehler %1$lld"), {qint64(c->status)});
        case CleanupError::Fall::badKey:
            return tr("Schlüssel ungültig — in den Einstellungen testen");
        case CleanupError::Fall::emptyResult:
            return tr("KI-Dienst lieferte kein Ergebnis");
        case CleanupError::Fall::keinGuthaben:
            return tr("OpenAI-Guthaben aufgebraucht — bitte im OpenAI-Konto aufladen");
        case CleanupError::Fall::tageslimit:
            return tr("Tageslimit erreicht — später erneut");
        // No text here, since the ChatGPT route records its own sentence for a meta answer.
        case CleanupError::Fall::refused:
            return std::nullopt;
        }
    }
    if (std::holds_alternative<ChatGPTStreamAntwort::Fehler>(fehler))
        return tr("Politur unvollständig — Text bleibt wie gesprochen");
    // `zeitlimit` sets `beiPruefung` when the time ran out while the answer was being checked, so
    // a slow check is not blamed on the network.
    if (const auto* z = std::get_if<Zeitueberschreitung>(&fehler))
        return z->beiPruefung ? tr("Prüfung der KI-Antwort dauerte zu lange")
                              : tr("Zeitlimit überschritten — Netz zu langsam");
    if (std::holds_alternative<Verbindungsfehler>(fehler))
        return tr("Keine Verbindung zum KI-Dienst");
    // The service answered, but not so that the answer could be taken: told as that, never as the
    // network.
    if (const auto* anderer = std::get_if<AndererFehler>(&fehler)) {
        switch (anderer->art) {
        case AndererFehler::Art::zuGross:
            return tr("KI-Dienst schickte eine zu große Antwort");
        case AndererFehler::Art::umleitung:
            return tr("KI-Dienst schickte eine Umleitung statt einer Antwort");
        case AndererFehler::Art::sonst:
            break;
        }
    }
    // A cancellation is the caller's own doing and no time-out; the others have no text.
    return std::nullopt;
}

KIErgebnis<QString> CleanupService::gepruefteAntwort(const Antwortpruefung::Befund& befund)
{
    using Mangel = Antwortpruefung::Mangel;
    switch (befund.mangel) {
    case Mangel::keiner:
        return befund.text.trimmed();
    case Mangel::leer:
        return tl::unexpected(KIFehler(CleanupError::emptyResult()));
    case Mangel::meta:
        return tl::unexpected(KIFehler(CleanupError::refused()));
    // A stopped check counts as a cancellation, so it is neither logged as a discarded answer nor
    // given a status text.
    case Mangel::angehalten:
        return tl::unexpected(KIFehler(Abgebrochen{}));
    // These defects share the ending below: the reason is logged, and the error carries it
    // together with the defect.
    case Mangel::abgeschnitten:
    case Mangel::endlos:
    case Mangel::faktVerloren:
        break;
    }
    DiagnoseLog::schreiben(QStringLiteral("Cleanup: Antwort verworfen (") + befund.grund + QStringLiteral(")"));
    return tl::unexpected(KIFehler(VerworfeneAntwort{befund.mangel, befund.grund}));
}

namespace {

// Shared body of both `mitZeitlimit` overloads. The clock is held by reference across the wait, so
// it must outlive the race.
template <typename T>
QCoro::Task<KIErgebnis<T>> zeitlimit(Uhr& uhr, double sekunden, Abbruch abbruch,
                                     std::function<QCoro::Task<KIErgebnis<T>>(Abbruch)> operation)
{
    // 14.0 becomes 14000 ms; a negative limit becomes 0, and fractions of a millisecond are cut
    // off.
    const auto frist = std::chrono::milliseconds(qint64(std::max(0.0, sekunden) * 1000.0));
    // The operation's own token, to ask when the time runs out whether its answer was being checked.
    auto token = std::make_shared<std::optional<Abbruch>>();
    // The wrapper notes the token the race gives the operation, which differs in role from the
    // caller's `abbruch`. The shared pointer lets this coroutine read it after the wrapper has
    // been moved away.
    std::function<QCoro::Task<KIErgebnis<T>>(Abbruch)> beobachtet = [token,
                                                                     operation = std::move(operation)](Abbruch a) {
        *token = a;
        return operation(std::move(a));
    };
    auto lauf = gegenFrist<KIErgebnis<T>>(uhr, frist, std::move(abbruch), std::move(beobachtet));
    Wettlauf<KIErgebnis<T>> w = co_await lauf;
    switch (w.ausgang) {
    case Ausgang::gewonnen:
        co_return std::move(*w.wert);
    case Ausgang::fristAbgelaufen:
        // The first test covers an operation that never started and so left no token to ask about.
        co_return tl::unexpected(KIFehler(Zeitueberschreitung{*token && Pruefstelle::gemeinsam().wartetAuf(**token)}));
    case Ausgang::abgebrochen:
        break;
    }
    co_return tl::unexpected(KIFehler(Abgebrochen{}));
}

} // namespace

QCoro::Task<KIErgebnis<QString>>
CleanupService::mitZeitlimit(double sekunden, Abbruch abbruch,
                             std::function<QCoro::Task<KIErgebnis<QString>>(Abbruch)> operation)
{
    return zeitlimit<QString>(uhr(), sekunden, std::move(abbruch), std::move(operation));
}

QCoro::Task<KIErgebnis<Modellantwort>>
CleanupService::mitZeitlimit(double sekunden, Abbruch abbruch,
                             std::function<QCoro::Task<KIErgebnis<Modellantwort>>(Abbruch)> operation)
{
    return zeitlimit<Modellantwort>(uhr(), sekunden, std::move(abbruch), std::move(operation));
}

Sprachprofil CleanupService::oberflaechenSprachprofil(const QString& bevorzugt)
{
    const Sprachprofil deutsch(QStringLiteral("de-DE"));
    const Sprachprofil profil(bevorzugt);
    // A blank preference or any profile with the language code of de-DE gives exactly de-DE,
    // whatever region was asked for.
    if (bevorzugt.trimmed().isEmpty() || profil.sprachCode == deutsch.sprachCode)
        return deutsch;
    return profil;
}

Sprachprofil CleanupService::oberflaechenSprachprofil()
{
    // The application's texts exist in German only, so German is its one localization.
    return oberflaechenSprachprofil(QStringLiteral("de"));
}

QString CleanupService::fehlerZeit(const QDateTime& zeit, const Sprachprofil& profil)
{
    const QLocale gebiet(QString::fromLatin1(profil.locale()));
    // The pattern comes from the profile's locale, not the system's, while the time itself is
    // converted to the local time zone.
    return gebiet.toString(zeit.toLocalTime().time(), gebiet.timeFormat(QLocale::ShortFormat));
}

void CleanupService::letztenFehlerMerken(const QString& text)
{
    Einstellungen::modusKennungenMigrieren();
    // Read once, so that the time in the text and the stored number name the same moment.
    const QDateTime jetzt = uhr().jetzt();
    UserDefaults& s = Einstellung::speicher();
    Einstellung::letzterKiFehler.schreiben(s, fehlerZeit(jetzt, oberflaechenSprachprofil()) + QStringLiteral(" · ") +
                                                  text);
    // The division keeps the milliseconds: 1700000000500 becomes 1700000000.5.
    Einstellung::letzterKiFehlerAt.schreiben(s, double(jetzt.toMSecsSinceEpoch()) / 1000.0);
}

void CleanupService::letztenFehlerLoeschen()
{
    Einstellungen::modusKennungenMigrieren();
    // Text and time go together, so that no time stamp stays behind without its text.
    Einstellung::letzterKiFehler.entfernen();
    Einstellung::letzterKiFehlerAt.entfernen();
}

void CleanupService::verweigerungsMarker(const QString& sprache)
{
    if (!CleanupWache::markerFehlen(sprache))
        return;
    DiagnoseLog::schreiben(QStringLiteral("Politur-Wache ohne Marker für Sprache ") +
                           Sprachprofil::basisSprache(sprache) +
                           QStringLiteral(" — erkennt nur deutsche/englische Verweigerungen"));
}

QNetworkAccessManager& CleanupService::sitzung()
{
    // Created on the first call and kept until the program ends. Since all requests share it, a
    // connection opened by the warm-up can serve a later polish request.
    static QNetworkAccessManager* s = HttpAufruf::neueSitzung();
    return *s;
}

QCoro::Task<KIErgebnis<HttpAufruf::Antwort>> CleanupService::anfrage(QByteArray methode, QNetworkRequest anfrage,
                                                                     QByteArray koerper, Abbruch abbruch,
                                                                     int zeitlimitMs, HttpAufruf::Geheimnis geheimnis)
{
    using Gesendet = tl::expected<HttpAufruf::Antwort, HttpAufruf::Fehler>;
    HttpAufruf::Optionen optionen;
    optionen.geheimnis = geheimnis;
    optionen.hoechstGroesse = hoechstGroesse;
    optionen.transferZeitlimitMs = zeitlimitMs;
    // The lambda holds its own copies of the request's parts, so it does not depend on this
    // coroutine's parameters.
    std::function<QCoro::Task<Gesendet>(Abbruch)> arbeit = [methode, anfrage, koerper, optionen](Abbruch a) {
        return HttpAufruf::senden(sitzung(), methode, anfrage, koerper, a, optionen);
    };
    // `zeitlimitMs` limits a stall, this race the total. With the default of 60000 the 40 s end
    // the exchange first; with the warm-up's 5000 a stalled request ends earlier.
    auto lauf = gegenFrist<Gesendet>(uhr(), gesamtFrist, std::move(abbruch), std::move(arbeit));
    Wettlauf<Gesendet> w = co_await lauf;
    // Reported as a connection failure, not as `Zeitueberschreitung`, so `fehlerText` answers
    // "Keine Verbindung zum KI-Dienst".
    if (w.ausgang == Ausgang::fristAbgelaufen)
        co_return tl::unexpected(KIFehler(
            Verbindungsfehler{QStringLiteral("Zeitüberschreitung nach 40 s"), Netzursache::Art::zeitUeberschritten}));
    if (w.ausgang == Ausgang::abgebrochen)
        co_return tl::unexpected(KIFehler(Abgebrochen{}));
    // Two layers: `w.wert` is the race's value, and inside it lies either the HTTP answer or the
    // transport error, which is translated into a `KIFehler`.
    if (!*w.wert)
        co_return tl::unexpected(alsKIFehler(w.wert->error()));
    co_return std::move(**w.wert);
}

Uhr& CleanupService::uhr()
{
    // Looked up anew on each call, so callers should not keep the reference beyond the life of a
    // replacement.
    Uhr* ersatz = ersatzUhr.load();
    return ersatz ? *ersatz : Uhr::system();
}

// `exchange` installs the new clock and keeps the previous one. Nested replacements must end in
// reverse order: B set inside A gives back A, then A gives back the system clock.
CleanupService::UhrErsatz::UhrErsatz(Uhr& ersatz)
    : m_vorher(ersatzUhr.exchange(&ersatz))
{}

CleanupService::UhrErsatz::~UhrErsatz()
{
    ersatzUhr.store(m_vorher);
}
