#include "politur/CleanupService.h"

#include "grund/DiagnoseLog.h"
#include "grund/Einstellungen.h"
#include "grund/Hintergrund.h"
#include "grund/Keychain.h"
#include "politur/KIAnfrage.h"
#include "textregeln/Grapheme.h"

#include <QCoreApplication>
#include <QCoroFuture>

// The own-key route: the attempt chain per key and the fall-over between the keys.

namespace {

// Normal request, the answer check, strict request after a meta answer, the check again.
QCoro::Task<KIErgebnis<QString>> einDurchgang(QString text, DictationMode modus, QString schluessel, QString sprache,
                                              Abbruch abbruch)
{
    const KIAnfrage::Anbieter anbieter = KIAnfrage::anbieterFuer(schluessel);
    Antwortpruefung::Auftrag auftrag;
    auftrag.eingabe = text;
    auftrag.sprache = sprache;
    auftrag.zweck =
        modus == DictationMode::custom ? Antwortpruefung::Zweck::eigenerStil : Antwortpruefung::Zweck::politur;
    // The mode's own style sentence is what the model was told to do with the text.
    if (modus == DictationMode::custom)
        auftrag.anweisung = Einstellungen::customStyle();
    CleanupService::verweigerungsMarker(sprache);
    auto erste = KIAnfrage::senden(anbieter, schluessel, CleanupService::promptZusaetze(modus, false, {}, sprache),
                                   text, QStringLiteral("Cleanup"), abbruch);
    const KIErgebnis<Modellantwort> antwort = co_await erste;
    if (!antwort)
        co_return tl::unexpected(antwort.error());
    auto pruefung = Antwortpruefung::pruefenAbseits(*antwort, auftrag, abbruch);
    const std::optional<Antwortpruefung::Befund> befund = co_await pruefung;
    if (!befund)
        co_return tl::unexpected(KIFehler(Abgebrochen{}));
    if (befund->mangel != Antwortpruefung::Mangel::meta)
        co_return CleanupService::gepruefteAntwort(*befund);

    DiagnoseLog::schreiben(QStringLiteral("Cleanup: Meta-Antwort erkannt (") +
                           QString::number(Grapheme::anzahl(antwort->text)) +
                           QStringLiteral(" Zeichen) — strikter Zweitversuch"));
    auto zweite = KIAnfrage::senden(anbieter, schluessel, CleanupService::promptZusaetze(modus, true, {}, sprache),
                                    text, QStringLiteral("Cleanup"), abbruch);
    const KIErgebnis<Modellantwort> streng = co_await zweite;
    if (!streng)
        co_return tl::unexpected(streng.error());
    auto zweitePruefung = Antwortpruefung::pruefenAbseits(*streng, auftrag, abbruch);
    const std::optional<Antwortpruefung::Befund> zweiterBefund = co_await zweitePruefung;
    if (!zweiterBefund)
        co_return tl::unexpected(KIFehler(Abgebrochen{}));
    if (zweiterBefund->mangel != Antwortpruefung::Mangel::meta)
        co_return CleanupService::gepruefteAntwort(*zweiterBefund);
    DiagnoseLog::schreiben(QStringLiteral("Cleanup: auch Zweitversuch war Meta-Antwort — Rohtext-Fallback"));
    CleanupService::letztenFehlerMerken(
        QCoreApplication::translate("CleanupService", "KI antwortete statt zu bereinigen — Roh-Transkript verwendet"));
    co_return tl::unexpected(KIFehler(CleanupError::refused()));
}

// A server failure (5xx) and a failure that is not the service's own answer are worth one more
// try; a cancellation and an answer the check turned down never are.
bool lohntWiederholung(const KIFehler& fehler, const Abbruch& abbruch)
{
    // A turned-down answer came from a model that was asked: the service itself is fine.
    if (abbruch.abgebrochen() || std::holds_alternative<Abgebrochen>(fehler) ||
        std::holds_alternative<VerworfeneAntwort>(fehler))
        return false;
    if (const auto* c = std::get_if<CleanupError>(&fehler))
        return c->fall == CleanupError::Fall::badResponse && c->status >= 500;
    return true;
}

// A rejected key, a daily limit or an empty balance: the next key may still work.
bool naechsterSchluessel(const KIFehler& fehler)
{
    const auto* c = std::get_if<CleanupError>(&fehler);
    if (!c)
        return false;
    return c->fall == CleanupError::Fall::badKey || c->fall == CleanupError::Fall::keinGuthaben ||
           c->fall == CleanupError::Fall::tageslimit ||
           (c->fall == CleanupError::Fall::badResponse && c->status == 429);
}

} // namespace

QCoro::Task<KIErgebnis<QString>> CleanupService::versuchMitSchluessel(QString text, DictationMode modus,
                                                                      QString schluessel, QString sprache,
                                                                      Abbruch abbruch)
{
    auto erster = einDurchgang(text, modus, schluessel, sprache, abbruch);
    KIErgebnis<QString> ergebnis = co_await erster;
    if (ergebnis || !lohntWiederholung(ergebnis.error(), abbruch))
        co_return ergebnis;
    auto zweiter = einDurchgang(text, modus, schluessel, sprache, abbruch);
    co_return co_await zweiter;
}

QCoro::Task<KIErgebnis<QString>> CleanupService::bereinigenMitSchluessel(QString text, DictationMode modus,
                                                                         QString sprache, Abbruch abbruch)
{
    // The secret store may take a moment; the main thread does not wait for it.
    const QFuture<QStringList> lesen = imHintergrund([] { return aktuellerSchluessel(); });
    const QStringList schluessel = co_await lesen;
    if (abbruch.abgebrochen())
        co_return tl::unexpected(KIFehler(Abgebrochen{}));
    if (schluessel.isEmpty())
        co_return tl::unexpected(KIFehler(CleanupError::badKey(401)));

    bool vorigerAbgelehnt = false;
    std::optional<KIFehler> letzter;
    for (const QString& s : schluessel) {
        auto versuch = versuchMitSchluessel(text, modus, s, sprache, abbruch);
        KIErgebnis<QString> ergebnis = co_await versuch;
        if (ergebnis) {
            if (vorigerAbgelehnt) {
                Keychain::speichern(s, Keychain::cleanupKonto());
                DiagnoseLog::schreiben(QStringLiteral("Cleanup: Selbstheilung — Cloud-Key ersetzt toten Cleanup-Key"));
            }
            co_return ergebnis;
        }
        if (!naechsterSchluessel(ergebnis.error()) || abbruch.abgebrochen())
            co_return ergebnis;
        const auto* c = std::get_if<CleanupError>(&ergebnis.error());
        vorigerAbgelehnt = c && c->fall == CleanupError::Fall::badKey;
        letzter = ergebnis.error();
    }
    co_return tl::unexpected(*letzter);
}
