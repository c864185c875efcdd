#include "diktat/TextEinfueger.h"

#include "diktat/TextEinfuegerIntern.h"

#include "diktat/Ablage.h"
#include "diktat/Bedienungshilfen.h"
#include "diktat/Kuerzeltasten.h"
#include "diktat/Rueckmeldung.h"
#include "diktat/Stufenzeiten.h"
#include "diktat/Tastatur.h"
#include "diktat/Vordergrund.h"
#include "diktat/Ziellisten.h"
#include "diktat/Zustellplattform.h"
#include "diktat/Zwischenablage.h"
#include "grund/DiagnoseLog.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Feierabend.h"
#include "grund/Format.h"
#include "grund/UserDefaults.h"
#include "grund/Warten.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QGuiApplication>
#include <QScreen>

namespace TextEinfueger {

namespace intern {

QString uebersetzt(const char* text)
{
    return QCoreApplication::translate("TextEinfueger", text);
}

void hinweis(const QString& text, HinweisArt art, std::optional<OverlayAktion> aktion)
{
    Rueckmeldung::shared().hinweisZeigen(text, art, std::move(aktion));
}

void warnen(Zustellstand& stand, const QString& text, std::optional<OverlayAktion> aktion)
{
    stand.letzteWarnung = text;
    hinweis(text, HinweisArt::warnung, std::move(aktion));
}

void kopiertMelden()
{
    hinweis(uebersetzt("In Zwischenablage kopiert"), HinweisArt::info);
}

OverlayAktion kopierAktion(const QString& kopierText, Kopierziel kopierziel)
{
    return OverlayAktion{uebersetzt("Text kopieren"), [kopierText, kopierziel] {
                             Ablage& ablage = *Zustellplattform::aktuell().ablage;
                             ablage.schreiben(Zwischenablage::schlicht(kopierText));
                             if (kopierziel == Kopierziel::auchAuswahl)
                                 ablage.auswahlSchreiben(Zwischenablage::schlicht(kopierText));
                             kopiertMelden();
                         }};
}

void zielWegMelden(Zustellstand& stand, const QString& kopierText, bool inAblage)
{
    DiagnoseLog::schreiben(QStringLiteral("Einfügen abgelehnt: Ziel nicht mehr da"));
    if (inAblage) {
        warnen(stand, uebersetzt("Ziel nicht mehr da — der Text liegt in der Zwischenablage und im Verlauf."));
        return;
    }
    warnen(stand, uebersetzt("Ziel nicht mehr da — der Text bleibt im Verlauf."),
           kopierAktion(kopierText, Kopierziel::zwischenablage));
}

} // namespace intern

using namespace intern;

namespace {

using Vorne = std::optional<Vordergrund::Programm>;

std::optional<qint32> pidVon(const Vorne& vorne)
{
    if (!vorne)
        return std::nullopt;
    return vorne->pid;
}

std::optional<MacZielApp> appVon(const Vorne& vorne)
{
    if (!vorne)
        return std::nullopt;
    return MacZielApp::aus(vorne->pid, vorne->appID, vorne->name, vorne->fenster);
}

// The target's program has ended, or no window is in front any more (`vorne`, read just now): a
// keystroke would reach no one. Only a target known from the start can be gone.
bool zielWeg(const std::optional<Ziel>& erwartet, const Vorne& vorne)
{
    if (!erwartet || erwartet->pid <= 0)
        return false;
    return !vorne || !Zustellplattform::aktuell().vordergrund->laeuft(erwartet->pid);
}

QCoro::Task<std::optional<Ziel>> zielErfassenBei(std::optional<MacZielApp> app, bool ersetzen)
{
    const MacZielLesezweck zweck = ersetzen ? MacZielLesezweck::bearbeitung : MacZielLesezweck::identitaet;
    co_return co_await Ziel::erfassenAsync(std::move(app), zweck);
}

QCoro::Task<bool> sichereEingabeBei(std::optional<qint32> pid)
{
    co_return co_await Zustellplattform::aktuell().bedienungshilfen->sichereEingabe(pid);
}

bool vordergrundPasstBei(const std::optional<Ziel>& ziel, const Vorne& vorne)
{
    if (vorne && vorne->pid == Zustellplattform::aktuell().vordergrund->eigenePid())
        return false;
    if (!vorne || !ziel)
        return true;
    // The keystroke goes to the active window: it must be the target's own, not another window of
    // the same program.
    if (ziel->aktivesFenster && vorne->fenster && *ziel->aktivesFenster != *vorne->fenster)
        return false;
    return vorne->pid == ziel->pid;
}

std::optional<QString> appIDVon(const Vorne& vorne)
{
    return vorne ? vorne->appID : std::nullopt;
}

bool befehlVSendenBei(const Vorne& vorne)
{
    const Ablagetasten tasten = ablagetasten(appIDVon(vorne));
    if (tasten == Ablagetasten::keine)
        return false;
    return Zustellplattform::aktuell().tastatur->druecken(Tastatur::Taste::einfuegen,
                                                          tasten == Ablagetasten::strgUmschalt);
}

// The keystroke would have gone to this program's own shortcut, whose key was still down, and not
// to the target.
void tasteGehaltenMelden(Zustellstand& stand, const QString& kopierText)
{
    DiagnoseLog::schreiben(QStringLiteral("Einfügen abgelehnt: Tastenkürzel noch gedrückt"));
    warnen(stand, uebersetzt("Nicht eingefügt — das Tastenkürzel war noch gedrückt. Der Text bleibt im Verlauf."),
           kopierAktion(kopierText, Kopierziel::zwischenablage));
}

QCoro::Task<std::optional<QRectF>> keinOrt()
{
    co_return std::nullopt;
}

// The check of a snapshot against the expected target, before and after the write.
bool zielSicher(const std::optional<Ziel>& erwartet, const std::optional<Ziel>& aktuell, bool ersetzen)
{
    if (aktuell && aktuell->ausgeschlossen)
        return false;
    if (!erwartet)
        return true;
    return ersetzen ? erwartet->passtMitAuswahl(aktuell) : erwartet->passt(aktuell);
}

QCoro::Task<> zielVergessen(std::shared_ptr<Zustellstand> stand, QUuid id)
{
    co_await schlafen(*Zustellplattform::aktuell().uhr, zielGedaechtnis, Abbruch::nie());
    if (stand->einfuegeID == id) {
        stand->letztesZiel.reset();
        stand->einfuegeID.reset();
    }
}

// The restore `warten` after the keystroke (after the automatic Return, when one is to follow). At
// the program's end it runs at once: what this process owns on the clipboard goes with it, unless a
// clipboard manager takes it over, and the user's own content is what that should be.
QCoro::Task<> spaeterZurueckschreiben(std::shared_ptr<Zustellstand> stand, quint64 zaehler, bool autoSend,
                                      std::chrono::milliseconds warten)
{
    Zustellplattform& p = Zustellplattform::aktuell();
    const bool gewartet = co_await schlafen(*p.uhr, warten, Abbruch::nie());
    if (gewartet && autoSend)
        co_await autoReturnFolge().abwarten();
    if (gewartet && !stand->programmende.abgebrochen())
        co_await rueckgabeNachholen(stand, zaehler);
    else
        rueckgabeAusfuehren(*stand, *p.ablage, zaehler);
}

QCoro::Task<> nachholen(std::shared_ptr<Zustellstand> stand, QString text, std::optional<Ziel> ziel)
{
    co_await einfuegen(std::move(stand), std::move(text), std::move(ziel), std::nullopt, false, false);
}

// One paste at a time: waits while the paste before holds the clipboard, then claims it for
// `einfuegung` (with no wait between). False when the wait was cancelled or the program ends;
// nothing is claimed then.
QCoro::Task<bool> einfuegungBeginnen(std::shared_ptr<Zustellstand> stand, std::shared_ptr<Einfuegung> einfuegung,
                                     Abbruch abbruch)
{
    const bool frei = co_await ablageFreiAbwarten(
        stand, abbruch, uebersetzt("Wartet auf das vorige Einfügen — dieser Text folgt danach."));
    if (!frei)
        co_return false;
    stand->einfuegung = std::move(einfuegung);
    co_return true;
}

// Ends a paste that stops before its keystroke, discarded or refused: what it wrote is restored by
// then, and the next one may write.
struct Einfuegungsende {
    std::shared_ptr<Einfuegung> einfuegung;
    Abbruch verwerfen;
    ~Einfuegungsende()
    {
        if (!einfuegung->offen())
            return;
        if (verwerfen.abgebrochen())
            DiagnoseLog::schreiben(QStringLiteral("Einfügen verworfen, bevor das Ziel den Text abgeholt hat"));
        einfuegung->beenden(verwerfen.abgebrochen() ? Einfuegung::Stand::verworfen : Einfuegung::Stand::aufgegeben);
    }
};

} // namespace

MacAutoReturnFolge& autoReturnFolge()
{
    static MacAutoReturnFolge folge;
    return folge;
}

QCoro::Task<bool> einfuegen(std::shared_ptr<Zustellstand> stand, QString text, std::optional<Ziel> ziel,
                            std::optional<QString> kopierText, bool autoSend, bool ersetzen, Abbruch abbruch,
                            Stufenzeiten* stufen)
{
    using Stufe = Stufenzeiten::Stufe;
    if (text.isEmpty() || abbruch.abgebrochen())
        co_return false;
    Zustellplattform& p = Zustellplattform::aktuell();
    Stufenmarke marke(stufen);

    // No co_await inside a conditional or logical expression: GCC 12 mishandles the temporaries there.
    std::optional<Ziel> erwartet = std::move(ziel);
    if (!erwartet)
        erwartet = co_await zielErfassen(ersetzen);
    const QString fuerNutzer = kopierText.value_or(text);
    const auto einfuegung = std::make_shared<Einfuegung>(fuerNutzer);
    const bool begonnen = co_await einfuegungBeginnen(stand, einfuegung, abbruch);
    if (!begonnen)
        co_return false;
    const Einfuegungsende ende{einfuegung, abbruch};
    // The waits before the keystroke end on a discard and at the program's end alike; what follows
    // each tells the two apart.
    const Abbruch halt = stand->programmende.kind();
    QObject haltWache;
    abbruch.beiAbbruch(&haltWache, [halt] { halt.abbrechen(); });
    const auto endetSchon = [&stand] { return stand->programmende.abgebrochen(); };
    // A new paste never overtakes the Return key of the previous one.
    co_await autoReturnFolge().abwarten();
    if (abbruch.abgebrochen() || endetSchon())
        co_return false;

    stand->letztesZiel.reset();
    stand->einfuegeID.reset();
    stand->letzteWarnung.reset();
    // A selection copy that came too late is no longer waited for: this paste decides now.
    stand->spaeteKopie.reset();

    if (Einstellung::nurZwischenablage.lesen()) {
        marke.weiter(Stufe::ziel);
        p.ablage->schreiben(Zwischenablage::fuerNutzer(fuerNutzer));
        marke.weiter(Stufe::zwischenablage);
        kopiertMelden();
        co_return true;
    }
    // Keystrokes need XTest, not the accessibility bus: without the bus the paste goes ahead and
    // only what reads the target's contents knows less.
    if (!p.tastatur->verfuegbar()) {
        p.ablage->schreiben(Zwischenablage::fuerNutzer(fuerNutzer));
        warnen(*stand, uebersetzt("Wortfang kann hier keine Tasten senden (XTest fehlt) — der Text liegt in der "
                                  "Zwischenablage (mit Strg+V einfügen)."));
        co_return false;
    }
    // The target still owes the answer to an earlier paste's keystroke: this keystroke could not be
    // told from it.
    const bool schuldenfrei = co_await schuldAbwarten(stand, abholerVon(erwartet), halt);
    if (!schuldenfrei)
        co_return false;
    // The secure-input check and the first verification go to the accessibility worker together;
    // neither needs the other's answer, and both are answered from what the worker already knows
    // unless the target reported a change since the start. Both ask about the same frontmost
    // program, read once.
    const Vorne vorneVorher = p.vordergrund->aktuell();
    QCoro::Task<bool> passwortFrage = sichereEingabeBei(pidVon(vorneVorher));
    QCoro::Task<std::optional<Ziel>> vorherFrage = zielErfassenBei(appVon(vorneVorher), ersetzen);
    // The backup only reads the clipboard, so it runs beside the checks; when they stop the paste,
    // its result is dropped (the task ends on its own) and the clipboard stays untouched by it.
    QCoro::Task<Sicherung> sicherungFrage = sicherungNehmen(stand, *p.ablage, abbruch);
    const bool passwort = co_await passwortFrage;
    const std::optional<Ziel> vorher = co_await vorherFrage;
    // Nothing is written once the program ends, not even for the user.
    if (endetSchon())
        co_return false;
    if (passwort) {
        p.ablage->schreiben(Zwischenablage::fuerNutzer(fuerNutzer));
        if (const std::optional<QString> name = sichereEingabeBesitzer()) {
            warnen(
                *stand,
                formatiert(
                    uebersetzt(
                        "Ein anderes Programm blockiert gerade die Tastatureingabe (sichere Eingabe). Der Text liegt "
                        "in der Zwischenablage — mit Strg+V einfügen. Verursacher: %1$@"),
                    {*name}));
        } else {
            warnen(*stand,
                   uebersetzt("Ein anderes Programm blockiert gerade die Tastatureingabe (sichere Eingabe). Der Text "
                              "liegt in der Zwischenablage — mit Strg+V einfügen."));
        }
        co_return false;
    }

    // First verification, before the clipboard is touched. A target that has gone gets the text on
    // the clipboard, as when no paste is possible at all.
    if (zielWeg(erwartet, p.vordergrund->aktuell())) {
        p.ablage->schreiben(Zwischenablage::fuerNutzer(fuerNutzer));
        zielWegMelden(*stand, fuerNutzer, true);
        co_return false;
    }
    if (!zielSicher(erwartet, vorher, ersetzen)) {
        zielUnsicherMelden(*stand, fuerNutzer, QStringLiteral("Ziel vor dem Einfügen gewechselt"));
        co_return false;
    }
    if (ablagetasten(appIDVon(vorneVorher)) == Ablagetasten::keine) {
        // Such a terminal pastes the primary selection (middle click, Shift+Insert).
        zielUnsicherMelden(*stand, fuerNutzer, QStringLiteral("keine Einfügetaste im Ziel"), Kopierziel::auchAuswahl);
        co_return false;
    }

    marke.weiter(Stufe::ziel);
    // Complete before the write: nothing of the user's clipboard may be lost.
    const Sicherung sicherung = co_await sicherungFrage;
    if (endetSchon())
        co_return false;
    // Ctrl+V must paste this text, not what the clipboard held before.
    const bool uebernommen = co_await schreibenUebernehmen(*p.ablage, *p.uhr, Zwischenablage::zumEinfuegen(text),
                                                           Ausgabe::ohneSchuldner, halt);
    if (!uebernommen) {
        if (!abbruch.abgebrochen() && !endetSchon())
            zielUnsicherMelden(*stand, fuerNutzer, QStringLiteral("Zwischenablage nicht übernommen"));
        co_return false;
    }
    const quint64 zaehler = p.ablage->aenderungen();
    einfuegung->geschrieben(zaehler);
    // Owed from now on; a paste that took over an earlier one's backup owes that one's restore.
    stand->ausstehendeRueckgabe = Zustellstand::Rueckgabe{zaehler, sicherung, zaehler, text};
    const auto sofortZurueck = [&] { rueckgabeAusfuehren(*stand, *p.ablage, zaehler); };
    marke.weiter(Stufe::zwischenablage);

    // The caret only places the confirmation bar: it is read during the pause, not after it, and
    // only when a bar is to show (by default none).
    const bool leiste = Rueckmeldung::shared().leisteZeigt();
    QCoro::Task<std::optional<QRectF>> ortFrage = leiste ? zustellortErmitteln() : keinOrt();
    const bool gewartet = co_await schlafen(*p.uhr, schreibPause, halt);
    if (gewartet)
        marke.weiter(Stufe::pause);
    const std::optional<QRectF> ort = co_await ortFrage;
    if (!gewartet) {
        sofortZurueck();
        co_return false;
    }
    // The checks below hold for the moment of the keystroke, so they follow the wait.
    const Loslassen los = co_await loslassenAbwarten(halt);
    if (los == Loslassen::ende) {
        sofortZurueck();
        co_return false;
    }
    if (los == Loslassen::gehalten) {
        sofortZurueck();
        tasteGehaltenMelden(*stand, fuerNutzer);
        co_return false;
    }

    // Second verification and secure-input check, together, right before the keystroke.
    const Vorne vorneNachher = p.vordergrund->aktuell();
    QCoro::Task<std::optional<Ziel>> nachherFrage = zielErfassenBei(appVon(vorneNachher), ersetzen);
    QCoro::Task<bool> passwortDanachFrage = sichereEingabeBei(pidVon(vorneNachher));
    const std::optional<Ziel> nachher = co_await nachherFrage;
    const bool passwortDanach = co_await passwortDanachFrage;
    // No keystroke once the program ends.
    const bool beendet = abbruch.abgebrochen() || Feierabend::abbruch().abgebrochen() || endetSchon();
    // Read again after the checks: the keystroke's own window is the one in front now. The checks
    // below and the keystroke follow without a wait, so they share this one read.
    const Vorne vorne = p.vordergrund->aktuell();
    if (!beendet && zielWeg(erwartet, vorne)) {
        // Our text stays on the clipboard for the user, unless someone wrote after it (that wins).
        const bool unsereAblage = p.ablage->aenderungen() == zaehler;
        if (unsereAblage)
            p.ablage->schreiben(Zwischenablage::fuerNutzer(fuerNutzer));
        // The text for the user takes the place of the restore.
        if (stand->ausstehendeRueckgabe && stand->ausstehendeRueckgabe->zaehler == zaehler)
            stand->ausstehendeRueckgabe.reset();
        zielWegMelden(*stand, fuerNutzer, unsereAblage);
        co_return false;
    }
    QString grund;
    if (p.ablage->aenderungen() != zaehler)
        grund = QStringLiteral("Zwischenablage während der Pause geändert");
    else if (!zielSicher(erwartet, nachher, ersetzen))
        grund = QStringLiteral("Ziel während der Pause gewechselt");
    else if (!vordergrundPasstBei(nachher ? nachher : erwartet, vorne))
        grund = QStringLiteral("Vordergrund ist nicht das Ziel");
    else if (passwortDanach)
        grund = QStringLiteral("sichere Eingabe während der Pause");
    if (beendet || !grund.isEmpty()) {
        sofortZurueck();
        if (!beendet)
            zielUnsicherMelden(*stand, fuerNutzer, grund);
        co_return false;
    }

    Rueckmeldung::shared().zustellortSetzen(ort);
    const bool gesendet = befehlVSendenBei(vorne);
    marke.weiter(Stufe::tasten);
    // Pasted is what the target's program fetched after the keystroke: a clipboard manager fetches at
    // every new owner, during the pause already. Told after the keystroke, so its questions to the
    // X server cost the keystroke nothing; no request is answered before the next wait.
    if (gesendet)
        p.ablage->abholungErwarten(zaehler, Abholer{vorne ? vorne->fenster : std::nullopt, pidVon(vorne)});
    if (!gesendet) {
        sofortZurueck();
        zielUnsicherMelden(*stand, fuerNutzer, QStringLiteral("Tastendruck nicht gesendet"));
        co_return false;
    }
    const std::chrono::nanoseconds gedrueckt = p.uhr->monoton();
    einfuegung->wartet(gedrueckt);
    Ende wie = co_await abholungAbwarten(*p.ablage, *p.uhr, zaehler, rueckgabeVerzug, abbruch);
    bool nochNichtGemeldet = true;
    const auto nochNicht = [&nochNichtGemeldet] {
        // A busy target may still take it: until then the text stays ours, and the user's content
        // would be pasted in its place. The user learns where the text is meanwhile.
        if (std::exchange(nochNichtGemeldet, false))
            hinweis(uebersetzt("Noch nicht abgeholt — der Text liegt in der Zwischenablage."), HinweisArt::info);
    };
    if (wie == Ende::frist) {
        nochNicht();
        wie = co_await abholungAbwarten(*p.ablage, *p.uhr, zaehler, abholFrist - rueckgabeVerzug, abbruch);
        if (wie == Ende::abgeholt)
            hinweis(uebersetzt("Eingefügt — das Ziel hat den Text abgeholt."), HinweisArt::info);
    }
    bool verwahrtVon = false;
    if (wie == Ende::verdraengt)
        verwahrtVon = co_await verwahrtErkennen(stand, zaehler, text);
    if (verwahrtVon) {
        // A clipboard manager keeps the text: the target may fetch it there, unseen.
        nochNicht();
        wie = co_await verwahrtAbwarten(stand, erwartet, gedrueckt, abbruch);
    }
    const auto seitDerTaste = std::chrono::duration_cast<std::chrono::milliseconds>(p.uhr->monoton() - gedrueckt);
    // Not fetched by a target that is still there: it may still answer the keystroke.
    if (wie == Ende::frist || wie == Ende::verworfen || wie == Ende::verdraengt) {
        p.ablage->schuldVermerken(zaehler);
        schuldAblaufen(zaehler, std::max(schuldFrist - seitDerTaste, std::chrono::milliseconds(0)));
    }
    p.ablage->abholungBeenden(zaehler);
    if (wie != Ende::abgeholt) {
        nichtAbgeholt(stand, einfuegung, wie, fuerNutzer,
                      std::max(abholFrist - seitDerTaste, std::chrono::milliseconds(0)));
        co_return false;
    }
    stand->letztesZiel = erwartet;
    if (!ersetzen && erwartet)
        stand->satzanschluss.letzte = MacSatzanschluss<MacAXIdentitaet>::Letzte{*erwartet, text, p.uhr->jetzt()};
    else
        stand->satzanschluss.letzte.reset();
    const QUuid id = QUuid::createUuid();
    stand->einfuegeID = id;
    // After the records: the next paste continues this one's sentence.
    einfuegung->beenden(Einfuegung::Stand::abgeholt);

    // Follow-ups, not awaited; a later paste wins over their timers through the ids.
    zielVergessen(stand, id);
    if (autoSend)
        autoReturnFolge().starten([stand, zaehler, erwartet] { return autoReturnSchritt(stand, zaehler, erwartet); });
    spaeterZurueckschreiben(stand, zaehler, autoSend,
                            std::max(rueckgabeVerzug - seitDerTaste, std::chrono::milliseconds(0)));
    co_return true;
}

QCoro::Task<> autoReturnSchritt(std::shared_ptr<Zustellstand> stand, quint64 zaehler, std::optional<Ziel> erwartet)
{
    Zustellplattform& p = Zustellplattform::aktuell();
    // The program ends: no keystroke on the way out.
    const auto endet = [&stand] { return stand->programmende.abgebrochen() || Feierabend::abbruch().abgebrochen(); };
    const bool gewartet = co_await schlafen(*p.uhr, returnVerzug, stand->programmende);
    if (!gewartet)
        co_return;
    const Loslassen los = co_await loslassenAbwarten(stand->programmende);
    if (los == Loslassen::ende || endet())
        co_return;
    const std::optional<Ziel> jetzt = co_await zielErfassen(false);
    bool gut = los == Loslassen::frei && p.ablage->aenderungen() == zaehler && !(jetzt && jetzt->ausgeschlossen) &&
               (!erwartet || erwartet->passt(jetzt)) && vordergrundPasst(jetzt ? jetzt : erwartet);
    if (gut)
        gut = !co_await sichereEingabeAktiv();
    if (endet())
        co_return;
    if (!gut) {
        hinweis(uebersetzt("Nicht automatisch gesendet — Ziel und Text bitte prüfen."), HinweisArt::info);
        co_return;
    }
    p.tastatur->druecken(Tastatur::Taste::eingabe, false);
    // A sent message is not continued.
    stand->satzanschluss.letzte.reset();
}

void letztesDiktatEinfuegen(const std::shared_ptr<Zustellstand>& stand, std::optional<Ziel> ziel)
{
    if (!stand->letztesPoliert || stand->letztesPoliert->isEmpty()) {
        hinweis(uebersetzt("Noch kein Diktat vorhanden"), HinweisArt::info);
        return;
    }
    // The same text still waits for its target, which will take it: pasted again, it would land twice.
    const std::shared_ptr<Einfuegung>& offen = stand->einfuegung;
    if (offen && offen->stand() == Einfuegung::Stand::wartet && offen->kopierText() == *stand->letztesPoliert) {
        hinweis(uebersetzt("Noch nicht abgeholt — der Text liegt in der Zwischenablage."), HinweisArt::info);
        return;
    }
    // A paste waiting its turn carries the last text already (a dictation's or a paste last's): a
    // paste last behind it would land it twice.
    if (stand->wartendeEinfuegungen > 0) {
        hinweis(uebersetzt("Wartet auf das vorige Einfügen — dieser Text folgt danach."), HinweisArt::info);
        return;
    }
    stand->letztesMailStueck.reset();
    stand->satzanschluss.letzte.reset();
    nachholen(stand, *stand->letztesPoliert, std::move(ziel));
}

void letztesDiktatKopieren(const Zustellstand& stand)
{
    if (!stand.letztesPoliert || stand.letztesPoliert->isEmpty()) {
        hinweis(uebersetzt("Noch kein Diktat vorhanden"), HinweisArt::info);
        return;
    }
    Zustellplattform::aktuell().ablage->schreiben(Zwischenablage::schlicht(*stand.letztesPoliert));
    kopiertMelden();
}

QCoro::Task<std::optional<Ziel>> zielErfassen(bool ersetzen)
{
    co_return co_await zielErfassenBei(MacZielApp::vordergrund(), ersetzen);
}

bool vordergrundPasst(const std::optional<Ziel>& ziel)
{
    return vordergrundPasstBei(ziel, Zustellplattform::aktuell().vordergrund->aktuell());
}

bool befehlVSenden()
{
    return befehlVSendenBei(Zustellplattform::aktuell().vordergrund->aktuell());
}

Ablagetasten ablagetasten(const std::optional<QString>& appID)
{
    if (Ziellisten::aufListe(appID, Ziellisten::ohneAblagetasten()))
        return Ablagetasten::keine;
    return Ziellisten::aufListe(appID, Ziellisten::terminals()) ? Ablagetasten::strgUmschalt : Ablagetasten::strg;
}

QCoro::Task<Loslassen> loslassenAbwarten(Abbruch abbruch)
{
    Zustellplattform& p = Zustellplattform::aktuell();
    const QList<quint32> tasten = Kuerzeltasten::aktuell();
    for (int i = 0; i < loslassAbfragen; ++i) {
        if (!p.tastatur->tasteGehalten(tasten))
            co_return Loslassen::frei;
        const bool gewartet = co_await schlafen(*p.uhr, loslassTakt, abbruch);
        if (!gewartet)
            co_return Loslassen::ende;
    }
    if (!p.tastatur->tasteGehalten(tasten))
        co_return Loslassen::frei;
    const double sekunden = double(loslassAbfragen * loslassTakt.count()) / 1000.0;
    DiagnoseLog::schreiben(QStringLiteral("Tastenkürzel nach ") + QString::number(sekunden, 'f', 1) +
                           QStringLiteral(" s noch gedrückt"));
    co_return Loslassen::gehalten;
}

QCoro::Task<std::optional<QRectF>> zustellortErmitteln()
{
    Zustellplattform& p = Zustellplattform::aktuell();
    const std::optional<qint32> pid = pidVon(p.vordergrund->aktuell());
    const std::optional<QRectF> rechteck = co_await p.bedienungshilfen->caretRechteck(pid);
    const QScreen* bildschirm = QGuiApplication::primaryScreen();
    if (!rechteck || !bildschirm)
        co_return std::nullopt;
    // The accessibility bus speaks in device pixels, Qt's global coordinates are scaled.
    const qreal faktor = bildschirm->devicePixelRatio() > 0 ? bildschirm->devicePixelRatio() : 1.0;
    co_return QRectF(rechteck->x() / faktor, rechteck->y() / faktor, rechteck->width() / faktor,
                     rechteck->height() / faktor);
}

QCoro::Task<bool> sichereEingabeAktiv()
{
    co_return co_await sichereEingabeBei(pidVon(Zustellplattform::aktuell().vordergrund->aktuell()));
}

std::optional<QString> sichereEingabeBesitzer()
{
    return std::nullopt;
}

void zielUnsicherMelden(Zustellstand& stand, const QString& kopierText, const QString& grund, Kopierziel kopierziel)
{
    // The reason only, never the text: the log goes into error reports.
    DiagnoseLog::schreiben(QStringLiteral("Einfügen abgelehnt: ") + grund);
    warnen(stand, uebersetzt("Ziel nicht sicher — der Text bleibt im Verlauf."), kopierAktion(kopierText, kopierziel));
}

} // namespace TextEinfueger
