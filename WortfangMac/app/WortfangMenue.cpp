/*
 * Builds the application's menu as plain data and carries out the command of a chosen item. punkte
 * takes a snapshot of the controller, a Lage, and makes from it, the stored settings and the
 * sources in Quellen a list of Punkt values with text, state, shortcut and submenus. ausfuehren
 * takes the Befehl and value of an item and calls the controller, the updater or a callback from
 * Handlungen. The texts are worked out anew for each list, while the entries of the mode wheel are
 * kept in m_vorrat between calls.
 */
#include "app/WortfangMenue.h"

#include "aktualisierung/WortfangUpdater.h"
#include "audio/AppleModellStatus.h"
#include "audio/WhisperMac.h"
#include "einstellungen/Statuszeile.h"
#include "einstellungen/UeberTab.h"
#include "grund/DiagnoseLog.h"
#include "grund/DictationMode.h"
#include "grund/EigenerModus.h"
#include "grund/Einstellungen.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Format.h"
#include "grund/Uhr.h"
#include "grund/UserDefaults.h"
#include "kurzbefehle/KuerzelKonflikt.h"
#include "kurzbefehle/KuerzelMeldung.h"
#include "kurzbefehle/Kurzbefehle.h"
#include "overlay/OverlayFenster.h"
#include "politur/CleanupService.h"
#include "textregeln/Grapheme.h"
#include "textregeln/ModusAutomatik.h"
#include "verlauf/MacVerlaufStore.h"

#include <QCoreApplication>
#include <QDesktopServices>

#include <cmath>

namespace {

using Punkt = WortfangMenue::Punkt;
using Befehl = WortfangMenue::Befehl;
using Fall = MacDiktatPhase::Fall;

// A free function has no class to take the translation context from, so it is named here and has
// to match the context in the translation files.
QString tr(const char* text)
{
    return QCoreApplication::translate("WortfangMenue", text);
}

// A line of text; its tooltip carries the whole text when the line shows less of it.
Punkt zeile(const QString& text, const QString& ganz)
{
    Punkt p;
    p.art = Punkt::Art::zeile;
    p.text = text;
    // The line only informs; it cannot be clicked.
    p.aktiv = false;
    if (ganz != text)
        p.tipp = ganz;
    return p;
}

// The first `n` characters (graphemes) of `text` and "…".
QString abgeschnitten(const QString& text, qsizetype n)
{
    const QList<qsizetype> grenzen = Grapheme::grenzen(text);
    // The list is read as holding one boundary more than there are characters. A text of 5
    // characters has 6 entries: n = 5 returns it whole, n = 4 cuts at entry 4. Cutting at a
    // boundary never splits a character made of several code units.
    if (n >= grenzen.size() - 1)
        return text;
    return text.left(grenzen.at(n)).trimmed() + QStringLiteral("…");
}

Punkt trenner()
{
    Punkt p;
    p.art = Punkt::Art::trenner;
    return p;
}

// Leaves art at the default of Punkt; wahl builds on this and then overwrites it.
Punkt befehl(const QString& text, Befehl b, bool aktiv = true, std::optional<QKeySequence> kuerzel = std::nullopt)
{
    Punkt p;
    p.text = text;
    p.befehl = b;
    p.aktiv = aktiv;
    p.kuerzel = std::move(kuerzel);
    return p;
}

// The value tells ausfuehren which entry was picked. None is a meaningful value as well: the
// microphone menu uses it for the system default.
Punkt wahl(const QString& text, Befehl b, std::optional<QString> wert, bool gewaehlt)
{
    Punkt p = befehl(text, b);
    p.art = Punkt::Art::wahl;
    p.wert = std::move(wert);
    p.gewaehlt = gewaehlt;
    return p;
}

// Returns void as the callbacks do, so that it can stand as the other branch of the conditional
// expressions in ausfuehren.
void unverbunden(const char* was)
{
    DiagnoseLog::schreiben(QStringLiteral("Menü: ") + QLatin1String(was) + QStringLiteral(" nicht verbunden"));
}

} // namespace

// ---- MenueSpeichenVorrat ----

const QList<ModusRad::Speiche>&
MenueSpeichenVorrat::speichen(const std::optional<QByteArray>& daten,
                              const std::function<QList<ModusRad::Speiche>()>& berechnen)
{
    // The raw stored bytes serve as the stamp: while they stay equal, the entries are not computed
    // again. The test for an empty stock is needed for the first call, where missing data and a
    // stamp not yet set compare equal.
    if (daten != m_stempel || m_vorrat.isEmpty()) {
        m_vorrat = berechnen();
        m_stempel = daten;
    }
    return m_vorrat;
}

// ---- Sources ----

WortfangMenue::Lage WortfangMenue::Lage::von(const MacDiktatController& c)
{
    // Filled by position, so the order here must follow the order of the fields in Lage.
    return {c.phase(),
            c.auftrag(),
            c.laufModus(),
            c.letzteMotorMeldung(),
            c.verfuegbareMikrofone(),
            c.gewaehltesMikrofonID(),
            c.mikrofonMenueTitel(),
            c.laufenderMotor()};
}

WortfangMenue::Quellen WortfangMenue::Quellen::system()
{
    // The menu's status line names the reason only; the row's mark belongs to the settings.
    const auto bereitschaft = [](MacMotor motor) -> std::optional<QString> {
        const std::optional<Statuszeile::Bereitschaft> b = Statuszeile::motorBereitschaft(motor);
        if (!b)
            return std::nullopt;
        return b->text;
    };
    Quellen q{&MacVerlaufStore::shared(),
              &WortfangUpdater::shared(),
              &Kurzbefehle::shared(),
              &Uhr::system(),
              bereitschaft,
              {}};
    // Asked again for each status line, so a dictation shortcut that is changed, taken or freed
    // while the program runs shows the next time the line is built.
    q.stoerung = []() -> std::optional<QString> {
        KuerzelMeldung::Lage lage;
        lage.kuerzel = Kurzbefehle::shared().kuerzel(QStringLiteral("diktat"));
        lage.belegt = KuerzelKonflikt::shared().diktatBelegt();
        lage.nichtHaltbar = KuerzelKonflikt::shared().diktatNichtHaltbar();
        return KuerzelMeldung::statusText(lage);
    };
    return q;
}

// Sets what needs no window of the program. The openers and the paste callback are left to the
// owner of the menu: ausfuehren logs an opener that is not set, and without the paste callback it
// pastes through the controller.
WortfangMenue::Handlungen WortfangMenue::Handlungen::system()
{
    Handlungen h;
    h.adresseOeffnen = [](const QUrl& adresse) { QDesktopServices::openUrl(adresse); };
    h.beenden = [] { QCoreApplication::quit(); };
    return h;
}

WortfangMenue::WortfangMenue(MacDiktatController& controller, Quellen quellen, Handlungen handlungen)
    : m_controller(controller)
    , m_quellen(std::move(quellen))
    , m_handlungen(std::move(handlungen))
{}

// ---- Items ----

QList<Punkt> WortfangMenue::punkte()
{
    // The controller is read once, so the items of one list agree on the phase, the task and the
    // microphone.
    return punkte(Lage::von(m_controller));
}

QList<Punkt> WortfangMenue::punkte(const Lage& lage)
{
    const bool laeuft = lage.phase.laeuft();
    QList<Punkt> liste;
    const QString status = statusZeile(lage);
    liste.append(zeile(kurzfassung(status), status));
    const QString ergebnis = ergebnisZeile(lage);
    // Without an engine message both arguments are the same text, and zeile then sets no tooltip.
    liste.append(zeile(ergebnis, lage.letzteMotorMeldung.value_or(ergebnis)));
    liste.append(trenner());
    liste.append(diktatPunkt(lage));
    // Editing cannot begin during a run, so the item is disabled then; the dictation item stays
    // usable while recording, because it stops the recording.
    liste.append(
        befehl(tr("Auswahl bearbeiten …"), Befehl::auswahlBearbeiten, !laeuft, kuerzel(QStringLiteral("bearbeiten"))));
    liste.append(modusMenue(lage));
    liste.append(mikrofonMenue(lage));
    liste.append(trenner());
    liste.append(befehl(tr("Verlauf …"), Befehl::verlauf));
    liste.append(
        befehl(tr("Letztes einfügen"), Befehl::letztesEinfuegen, true, kuerzel(QStringLiteral("letztesEinfuegen"))));
    liste.append(
        befehl(tr("Letztes kopieren"), Befehl::letztesKopieren, true, kuerzel(QStringLiteral("letztesKopieren"))));
    liste.append(trenner());
    liste.append(befehl(tr("Einrichtung …"), Befehl::einrichtung));
    liste.append(befehl(tr("Einstellungen …"), Befehl::einstellungen));
    liste.append(updatePunkt());
    // Without a configured site there is no page to open: no dead link.
    Punkt hilfe = befehl(tr("Hilfe & Kontakt …"), Befehl::hilfe,
                         UeberTab::hilfeAdresse(QStringLiteral(WORTFANG_WEBSEITE)).has_value());
    if (!hilfe.aktiv)
        hilfe.tipp = tr("In dieser Ausgabe ist keine Website eingetragen.");
    liste.append(hilfe);
    liste.append(trenner());
    liste.append(befehl(tr("Beenden"), Befehl::beenden));
    return liste;
}

QString WortfangMenue::statusZeile(const Lage& lage) const
{
    // The texts have an order of rank: a run under way comes first, then trouble with the
    // shortcut, then the readiness of the engine. The phases bereit, fertig and fehler set no text
    // and so fall through to the last two.
    std::optional<QString> phasenText;
    switch (lage.phase.fall) {
    case Fall::laedt:
        phasenText = tr("Startet …");
        break;
    case Fall::nimmtAuf:
        phasenText = tr("Nimmt auf …");
        break;
    case Fall::verarbeitet:
        phasenText = tr("Wird verarbeitet …");
        break;
    case Fall::bereit:
    case Fall::fertig:
    case Fall::fehler:
        break;
    }
    if (phasenText)
        return formatiert(tr("%1$@ · %2$@"), {*phasenText, lage.laufenderMotor.label()});
    if (m_quellen.stoerung) {
        if (const std::optional<QString> stoerung = m_quellen.stoerung())
            return *stoerung;
    }
    // At rest the line names the current engine; the line for a run above takes the engine from
    // the snapshot instead.
    const MacMotor motor = MacMotor::aktuell();
    const std::optional<QString> bereitschaft = m_quellen.bereitschaft ? m_quellen.bereitschaft(motor) : std::nullopt;
    if (!bereitschaft)
        return formatiert(tr("Bereit · %1$@"), {motor.label()});
    return formatiert(tr("%1$@ · %2$@"), {*bereitschaft, motor.label()});
}

QString WortfangMenue::symbolTipp(const Lage& lage) const
{
    return QStringLiteral("Wortfang\n") + statusZeile(lage);
}

// Shortens in stages and keeps the engine at the end. If "Modell fehlt — bitte laden · Whisper" is
// over the limit, the head loses its explanation and the result is "Modell fehlt · Whisper". Only
// a head that is still too long after that is cut with an ellipsis.
QString WortfangMenue::kurzfassung(const QString& zeile)
{
    if (Grapheme::anzahl(zeile) <= statusGrenze)
        return zeile;
    const QString trenner = QStringLiteral(" · ");
    // The last separator is taken because the head may contain one itself. One at the very start
    // does not count, as it would leave no head.
    const qsizetype stelle = zeile.lastIndexOf(trenner);
    const QString motor = stelle > 0 ? zeile.mid(stelle) : QString();
    QString kopf = stelle > 0 ? zeile.left(stelle) : zeile;
    // The dash is tried before the bracket, on what is left of the head each time. The test for
    // more than 0 keeps a head that begins with one of them from becoming empty.
    for (const QString& ende : {QStringLiteral(" — "), QStringLiteral(" (")}) {
        const qsizetype bis = kopf.indexOf(ende);
        if (bis > 0)
            kopf = kopf.left(bis);
    }
    // One character is set aside for the ellipsis. With a limit of 30, as an example, and an
    // engine part of 10, the head gets 19, and 19 + 1 + 10 is 30 again. The lower bound of 1 keeps
    // the count positive when the engine part alone fills the line.
    const qsizetype platz = std::max<qsizetype>(1, statusGrenze - Grapheme::anzahl(motor) - 1);
    if (Grapheme::anzahl(kopf) > platz)
        kopf = abgeschnitten(kopf, platz);
    return kopf + motor;
}

QString WortfangMenue::ergebnisZeile(const Lage& lage) const
{
    if (lage.letzteMotorMeldung)
        return kurzfassung(*lage.letzteMotorMeldung);
    // An engine message has gone before this; the history counts only without one, and its first
    // entry is taken as the latest.
    if (m_quellen.verlauf && !m_quellen.verlauf->eintraege().isEmpty()) {
        // UTC is good enough as a fallback, since secsTo compares points in time and not local
        // clock readings.
        const QDateTime jetzt = m_quellen.uhr ? m_quellen.uhr->jetzt() : QDateTime::currentDateTimeUtc();
        return formatiert(tr("Zuletzt %1$@"), {relativesDatum(m_quellen.verlauf->eintraege().first().datum, jetzt)});
    }
    return tr("Noch kein Diktat");
}

Punkt WortfangMenue::diktatPunkt(const Lage& lage) const
{
    const bool bearbeitung = lage.auftrag.istBearbeitung();
    switch (lage.phase.fall) {
    case Fall::bereit:
    case Fall::fertig:
    case Fall::fehler:
        return befehl(tr("Diktat starten"), Befehl::diktatStarten, true, kuerzel(QStringLiteral("diktat")));
    case Fall::laedt:
        // While loading and processing the item only tells the state: it is disabled, and its
        // command keiner does nothing in ausfuehren.
        return befehl(bearbeitung ? tr("Auswahl wird gelesen …") : tr("Startet …"), Befehl::keiner, false);
    case Fall::nimmtAuf:
        // A dictation and a spoken edit instruction are stopped by the same command, so both texts
        // carry the dictation shortcut.
        return befehl(bearbeitung ? tr("Bearbeiten stoppen") : tr("Diktat stoppen"), Befehl::diktatStoppen, true,
                      kuerzel(QStringLiteral("diktat")));
    case Fall::verarbeitet:
        return befehl(bearbeitung ? tr("Auswahl wird bearbeitet …") : tr("Wird verarbeitet …"), Befehl::keiner, false);
    }
    // Reached only with a value the switch does not name; without it the function would end there
    // without a result.
    return befehl(tr("Diktat starten"), Befehl::diktatStarten);
}

const QList<ModusRad::Speiche>& WortfangMenue::speichen()
{
    return m_vorrat.speichen(EigenerModus::gespeicherteDaten(Einstellung::speicher()),
                             [] { return ModusRad::speichen(); });
}

QString WortfangMenue::modusName(const QString& kennung)
{
    // A built-in mode is named by DictationMode, with the localised name as fallback; an
    // identifier that is not built in is looked up among the wheel's entries.
    if (DictationMode::kennungVon(kennung))
        return DictationMode::name(kennung, &Einstellung::speicher())
            .value_or(DictationMode::lokalisierterName(kennung));
    for (const ModusRad::Speiche& s : speichen()) {
        if (s.kennung == kennung)
            return s.name;
    }
    // An identifier found nowhere, such as that of a custom mode deleted since, is shown as it is,
    // so the title never ends up without a name.
    return kennung;
}

Punkt WortfangMenue::modusMenue(const Lage& lage)
{
    // The phases fertig and fehler count here too: the menu goes on showing the mode of the last
    // dictation until the phase is bereit again. An edit has no part in this and shows the stored
    // choice.
    const bool imLauf = lage.laufModus && !lage.phase.ist(Fall::bereit) && !lage.auftrag.istBearbeitung();
    QString auswahl;
    QString titel;
    if (imLauf) {
        // A custom mode is ticked by its own id; its kennung alone would tick another entry.
        auswahl = lage.laufModus->eigenerModusID.value_or(lage.laufModus->kennung);
        const QString name = lage.laufModus->anzeigeName();
        const std::optional<QString> herkunft = ModusAutomatik::quellenText(lage.laufModus->quelle);
        // The title already says where the mode came from, so the note on the automatic choice is
        // switched off with false.
        titel = ModusRad::modusMeldung(herkunft ? formatiert(tr("%1$@ · %2$@"), {name, *herkunft}) : name, false);
    } else {
        const UserDefaults& s = Einstellung::speicher();
        // A stored value that is no known mode is treated as "message".
        const QString basis =
            DictationMode::kennungVon(Einstellung::dictationMode.lesen(s)).value_or(QStringLiteral("message"));
        auswahl = basis;
        if (!Einstellung::eigenerModusAktiv.lesen(s).isEmpty()) {
            const std::optional<EigenerModus> aktiver = EigenerModus::aktiver(&s);
            // A custom mode counts only while its base is the stored mode. If "message" is stored
            // and the active custom mode is based on another one, the entry "message" is ticked.
            if (aktiver && aktiver->grundlage == basis)
                auswahl = aktiver->id;
        }
        titel = ModusRad::modusMeldung(modusName(auswahl), ModusAutomatik::istAktiv());
    }
    Punkt menue;
    menue.art = Punkt::Art::untermenue;
    menue.text = titel;
    // A copy, not a reference: modusName in the loop can call speichen again, and that may replace
    // the list being walked through.
    const QList<ModusRad::Speiche> liste = speichen();
    for (const ModusRad::Speiche& speiche : liste)
        menue.eintraege.append(
            wahl(modusName(speiche.kennung), Befehl::modusWaehlen, speiche.kennung, speiche.kennung == auswahl));
    return menue;
}

Punkt WortfangMenue::mikrofonMenue(const Lage& lage) const
{
    Punkt menue;
    menue.art = Punkt::Art::untermenue;
    menue.text = formatiert(tr("Mikrofon: %1$@"), {lage.mikrofonTitel});
    menue.eintraege.append(
        wahl(tr("Systemstandard"), Befehl::mikrofonWaehlen, std::nullopt, !lage.gewaehltesMikrofon.has_value()));
    // A chosen microphone that is not in the list leaves all entries unticked, the system default
    // included, because a choice does exist.
    for (const MacDiktatController::MikrofonInfo& m : lage.mikrofone)
        menue.eintraege.append(wahl(m.name, Befehl::mikrofonWaehlen, m.id, lage.gewaehltesMikrofon == m.id));
    return menue;
}

Punkt WortfangMenue::updatePunkt() const
{
    const std::optional<QString> version = m_quellen.updater ? m_quellen.updater->wartendeVersion() : std::nullopt;
    const QString text =
        version ? formatiert(tr("Version %1$@ installieren …"), {*version}) : tr("Nach Updates suchen …");
    Punkt p = befehl(text, Befehl::update, m_quellen.updater && m_quellen.updater->kannPruefen());
    if (!p.aktiv) {
        // A disabled item has one of two reasons. With a feed the updater is taken to be busy with
        // a check; without a feed, a controller or an updater there is no address to ask.
        const UpdateSteuerung* steuerung = m_quellen.updater ? m_quellen.updater->steuerung() : nullptr;
        p.tipp = steuerung && steuerung->hatFeed() ? tr("Wortfang sucht gerade nach Updates.")
                                                   : tr("In dieser Ausgabe ist keine Update-Adresse eingetragen.");
    }
    return p;
}

std::optional<QKeySequence> WortfangMenue::kuerzel(const QString& name) const
{
    if (!m_quellen.kurzbefehle)
        return std::nullopt;
    const std::optional<QKeySequence> folge = m_quellen.kurzbefehle->menueKuerzel(name);
    // An empty sequence becomes none, so callers have a single case for an item without a
    // shortcut.
    if (!folge || folge->isEmpty())
        return std::nullopt;
    return folge;
}

// ---- Actions ----

void WortfangMenue::ausfuehren(Befehl b, const std::optional<QString>& wert)
{
    switch (b) {
    case Befehl::keiner:
        return;
    case Befehl::diktatStarten:
        m_controller.diktatStarten();
        return;
    case Befehl::diktatStoppen:
        m_controller.stoppen();
        return;
    case Befehl::auswahlBearbeiten:
        m_controller.bearbeitungStarten();
        return;
    // A mode pick without a value is ignored, unlike the microphone below, where a missing value
    // is passed on and means the system default.
    case Befehl::modusWaehlen:
        if (wert)
            modusGewaehlt(*wert);
        return;
    case Befehl::mikrofonWaehlen:
        m_controller.mikrofonWaehlen(wert);
        return;
    case Befehl::verlauf:
        m_handlungen.verlaufOeffnen ? m_handlungen.verlaufOeffnen() : unverbunden("Verlauf");
        return;
    case Befehl::letztesEinfuegen:
        // The callback takes the place of the direct paste, so the owner can bring another window
        // to the front first, which is what MenueEinfuegen does.
        m_handlungen.letztesEinfuegen ? m_handlungen.letztesEinfuegen() : m_controller.zustellung().letztesEinfuegen();
        return;
    case Befehl::letztesKopieren:
        m_controller.zustellung().letztesKopieren();
        return;
    case Befehl::einrichtung:
        m_handlungen.einrichtungOeffnen ? m_handlungen.einrichtungOeffnen() : unverbunden("Einrichtung");
        return;
    case Befehl::einstellungen:
        m_handlungen.einstellungenOeffnen ? m_handlungen.einstellungenOeffnen() : unverbunden("Einstellungen");
        return;
    case Befehl::update:
        if (m_quellen.updater)
            m_quellen.updater->nachUpdatesSuchen();
        return;
    case Befehl::hilfe:
        // The address is worked out again from the same constant that decides in punkte whether
        // the item is enabled.
        if (const std::optional<QUrl> adresse = UeberTab::hilfeAdresse(QStringLiteral(WORTFANG_WEBSEITE));
            adresse && m_handlungen.adresseOeffnen)
            m_handlungen.adresseOeffnen(*adresse);
        return;
    case Befehl::beenden:
        if (m_handlungen.beenden)
            m_handlungen.beenden();
        return;
    }
}

// waehlen stands first in the condition and therefore runs on each pick; the phase only decides
// whether the overlay says something about it.
void WortfangMenue::modusGewaehlt(const QString& kennung)
{
    // A pick the running dictation could not take changed only the default; say so even while busy.
    if (ModusRad::waehlen(kennung, m_controller) && m_controller.phase().laeuft())
        OverlayFenster::shared().info(ModusRad::modusMeldung(modusName(kennung), ModusAutomatik::istAktiv()), true);
}

// ---- Texts ----

QString WortfangMenue::relativesDatum(const QDateTime& datum, const QDateTime& jetzt)
{
    // Positive for a date in the past: an entry made 90 seconds before jetzt gives 90, one 90
    // seconds ahead gives -90.
    const qint64 sekunden = datum.secsTo(jetzt);
    const bool vergangen = sekunden >= 0;
    const qint64 betrag = std::abs(sekunden);
    // The plurals are in the dative, as "vor" and "in" require: "vor 3 Tagen". The singular is
    // used only up to hours, because from days on a count of one has a phrase of its own.
    struct Einheit {
        const char* eins;
        const char* mehr;
    };
    auto relativ = [vergangen](qint64 n, Einheit e) {
        const QString einheit = tr(n == 1 ? e.eins : e.mehr);
        return formatiert(vergangen ? tr("vor %1$@ %2$@") : tr("in %1$@ %2$@"), {QString::number(n), einheit});
    };
    if (betrag < 1)
        return tr("jetzt");
    if (betrag < 60)
        return relativ(betrag, {"Sekunde", "Sekunden"});
    // Whole units, rounded down: 119 seconds are "vor 1 Minute", 120 are "vor 2 Minuten".
    if (betrag < 3600)
        return relativ(betrag / 60, {"Minute", "Minuten"});
    if (betrag < 86400)
        return relativ(betrag / 3600, {"Stunde", "Stunden"});
    // Days are spans of 24 hours, not calendar days: 23 hours back is "vor 23 Stunden" even across
    // midnight, and 47 hours back is still "gestern".
    const qint64 tage = betrag / 86400;
    if (tage == 1)
        return vergangen ? tr("gestern") : tr("morgen");
    if (tage == 2)
        return vergangen ? tr("vorgestern") : tr("übermorgen");
    if (tage < 7)
        return relativ(tage, {"Tag", "Tagen"});
    if (tage < 30) {
        // Here 7 to 29 days remain, which gives 1 to 4 weeks: 13 days are "letzte Woche", 14 are
        // "vor 2 Wochen".
        const qint64 wochen = tage / 7;
        if (wochen == 1)
            return vergangen ? tr("letzte Woche") : tr("nächste Woche");
        return relativ(wochen, {"Woche", "Wochen"});
    }
    if (tage < 365) {
        // A month counts as 30 days, so 59 days are "letzten Monat" and 364 days are "vor 12
        // Monaten".
        const qint64 monate = tage / 30;
        if (monate == 1)
            return vergangen ? tr("letzten Monat") : tr("nächsten Monat");
        return relativ(monate, {"Monat", "Monaten"});
    }
    // A year counts as 365 days without regard to leap years: 729 days are "letztes Jahr", 730 are
    // "vor 2 Jahren".
    const qint64 jahre = tage / 365;
    if (jahre == 1)
        return vergangen ? tr("letztes Jahr") : tr("nächstes Jahr");
    return relativ(jahre, {"Jahr", "Jahren"});
}
