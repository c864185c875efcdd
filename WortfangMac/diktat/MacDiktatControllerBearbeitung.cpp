/*
 * Starts an edit: the user marks text, the selection is copied, and a recording then takes the
 * spoken instruction for it. The work runs in two stages, each with its own cancel token in
 * m_startTask. The checks come first and leave the phase alone, so a refusal is just a hint and
 * there is nothing to undo. Only when they pass is the run's state reset and the phase set to
 * loading; from there a failure ends in an error phase. Since both stages wait, validity and phase
 * are tested again before anything is written to the controller.
 */
#include "diktat/MacDiktatController.h"

#include "diktat/AuswahlKopierer.h"
#include "diktat/Bedienungshilfen.h"
#include "diktat/Rueckmeldung.h"
#include "diktat/Tastatur.h"
#include "diktat/Zustellplattform.h"
#include "grund/Einstellungen.h"
#include "grund/Format.h"
#include "politur/MacPolitur.h"

#include <QCoreApplication>

namespace {

// Refuses without touching the phase, so it is meant for the time before bearbeitungVorbereiten;
// later failures go through endphase.
void ablehnen(const QString& text, std::optional<OverlayAktion> aktion = std::nullopt)
{
    Rueckmeldung::shared().hinweisZeigen(text, HinweisArt::warnung, std::move(aktion));
}

// Why the chosen polish route cannot edit now; none when it can.
std::optional<QString> routeUnbrauchbar()
{
    // Asks about the route set at this moment, so a change in the settings counts from the next
    // edit on.
    const std::optional<MacPolitur::Hindernis> hindernis = MacPolitur::hindernis(MacPolitur::aktuell());
    if (!hindernis)
        return std::nullopt;
    switch (hindernis->art) {
    case MacPolitur::Hindernis::Art::lokalesModell:
        // The local route's rule road polishes without a model but cannot carry out an
        // instruction: the hint names what makes editing work, and only that.
        return formatiert(
            MacDiktatController::tr("%1$@ — Bearbeiten braucht ein Sprachmodell: im Tab „Politur“ einen "
                                    "erreichbaren lokalen Sprachmodell-Server eintragen oder „ChatGPT-Abo“ bzw. "
                                    "„Eigener Schlüssel“ als Politur-Weg wählen."),
            {hindernis->grund.value_or(MacDiktatController::tr("Lokales Sprachmodell nicht verfügbar"))});
    case MacPolitur::Hindernis::Art::chatgptNichtVerbunden:
        return MacDiktatController::tr(
            "ChatGPT ist nicht verbunden — Bearbeiten braucht eine funktionierende KI-Politur.");
    case MacPolitur::Hindernis::Art::keinSchluessel:
        return MacDiktatController::tr(
            "Kein API-Schlüssel hinterlegt — Bearbeiten braucht eine funktionierende KI-Politur.");
    case MacPolitur::Hindernis::Art::schluesselbundGesperrt:
        return formatiert(MacDiktatController::tr("%1$@ — Bearbeiten braucht eine funktionierende KI-Politur."),
                          {hindernis->grund.value_or(QString())});
    }
    // Reached only for a kind that none of the cases above names; the route then counts as usable.
    return std::nullopt;
}

} // namespace

void MacDiktatController::bearbeitungStarten()
{
    // One run at a time, and none once the program is ending.
    if (m_phase.laeuft() || m_beendet)
        return;
    // The checks ask the accessibility bus and may wait; a discard meanwhile cancels them.
    const Abbruch abbruch;
    // Stored before the coroutine is called: a QCoro task runs at once up to its first wait, and a
    // discard during that wait must already find the token.
    m_startTask = abbruch;
    // Not awaited: the coroutine goes on by itself after this method has returned, which is why it
    // guards itself with SchwacherBesitzer.
    bearbeitungPruefen(abbruch);
}

QCoro::Task<> MacDiktatController::bearbeitungPruefen(Abbruch abbruch)
{
    const SchwacherBesitzer<MacDiktatController> w(this, abbruch);
    Zustellplattform& plattform = Zustellplattform::aktuell();
    Bedienungshilfen& hilfen = *plattform.bedienungshilfen;
    // The edit copies the selection and pastes over it with keystrokes (XTest). Without the
    // accessibility bus it still works: the target is then known only by its program, as an
    // unknown target is.
    if (!plattform.tastatur->verfuegbar()) {
        ablehnen(tr("Bearbeiten kann die Auswahl nicht ersetzen — Wortfang kann hier keine Tasten senden (XTest "
                    "fehlt)."));
        co_return;
    }
    const std::optional<MacZielApp> vorne = MacZielApp::vordergrund();
    // Without a foreground program the question is asked with no process id rather than skipped.
    const std::optional<qint32> vornePid = vorne ? std::optional(vorne->pid) : std::nullopt;
    const bool sicher = co_await hilfen.sichereEingabe(vornePid);
    if (!w.gilt())
        co_return;
    if (sicher) {
        ablehnen(tr("Ein anderes Programm blockiert gerade die Tastatureingabe (sichere Eingabe) — Bearbeiten ist so "
                    "nicht möglich."));
        co_return;
    }
    if (const auto grund = routeUnbrauchbar()) {
        ablehnen(*grund);
        co_return;
    }
    // Asked again because a dictation may have started during the wait above. No wait lies between
    // this test and the setPhase in bearbeitungVorbereiten, so no other run can slip in between.
    if (m_phase.laeuft() || m_beendet)
        co_return;
    const std::optional<MacZielApp> app = bearbeitungVorbereiten();
    // The checks' token has done its work. From here a discard has to reach the edit itself, so a
    // fresh token takes its place before the task starts.
    const Abbruch start;
    m_startTask = start;
    bearbeitungAufgabe(start, app);
}

// Clears what the last run left behind and moves the phase to loading, which bearbeitungAufgabe
// expects. Returns the program in front, whose target and selection are read next.
std::optional<MacZielApp> MacDiktatController::bearbeitungVorbereiten()
{
    abbrechenUndLeeren(m_endphasenRuecksetzer);
    rueckfrageBeenden();
    setLiveText(QString());
    pegelAnzeigen(0);
    setLetzteMotorMeldung(std::nullopt);
    // Marks the run as an edit while the selection is still unknown; bearbeitungAufgabe replaces
    // the empty text once the copy has arrived.
    setAuftrag(DiktatAuftrag::bearbeitung(QString()));
    setLaufModus(std::nullopt);
    setLaufModusVerbraucht(false);
    m_laufKontext.reset();
    m_laufSprache = laufspracheAus(Einstellungen::sprachCode());
    // Read anew instead of reusing the one from the checks: the user may have changed programs
    // while they waited.
    const std::optional<MacZielApp> app = MacZielApp::vordergrund();
    m_laufZiel.reset();
    setPhase(Phase::laedt());
    motorFestlegen();
    return app;
}

// Expects the loading phase set by bearbeitungVorbereiten. The target is captured first, then the
// selection copied, and the recording begins only with text in hand.
QCoro::Task<> MacDiktatController::bearbeitungAufgabe(Abbruch abbruch, std::optional<MacZielApp> app)
{
    const SchwacherBesitzer<MacDiktatController> w(this, abbruch);
    std::optional<Ziel> ziel = co_await Ziel::erfassenAsync(app, MacZielLesezweck::bearbeitung);
    if (!w.gilt() || !m_phase.ist(Phase::Fall::laedt))
        co_return;
    // Stored only after the test, so that a discarded edit cannot leave its target to the run that
    // follows.
    m_laufZiel = std::move(ziel);
    const std::optional<qint32> pid = app ? std::optional(app->pid) : std::nullopt;
    const AuswahlKopierer::Ergebnis auswahl =
        co_await AuswahlKopierer::kopiereAuswahl(m_zustellung.geteilterStand(), pid, abbruch);
    if (!w.gilt() || !m_phase.ist(Phase::Fall::laedt))
        co_return;
    // Only the text case goes on to the recording; the others end the run with a message that says
    // what to do or what went wrong.
    switch (auswahl.art) {
    case AuswahlKopierer::Ergebnis::Art::zuLang:
        endphase(Phase::fehler(formatiert(tr("Auswahl zu lang für den Bearbeiten-Modus (mehr als %lld Zeichen)."),
                                          {qint64(AuswahlKopierer::maxZeichen)})),
                 4.0);
        co_return;
    case AuswahlKopierer::Ergebnis::Art::keine:
        endphase(Phase::fehler(tr("Kein Text markiert — markiere Text und drücke dann das Bearbeiten-Tastenkürzel.")),
                 4.0);
        co_return;
    case AuswahlKopierer::Ergebnis::Art::ohneAntwort:
        // Nothing selected and a program too busy to copy look the same from here.
        endphase(Phase::fehler(tr("Keine Auswahl erhalten — das Programm hat auf das Kopieren nicht geantwortet. "
                                  "Markiere Text und drücke dann das Bearbeiten-Tastenkürzel.")),
                 4.0);
        co_return;
    case AuswahlKopierer::Ergebnis::Art::text:
        break;
    }
    // The order must hold the selection before the recording starts, since the spoken instruction
    // refers to that text.
    setAuftrag(DiktatAuftrag::bearbeitung(auswahl.text));
    // The same token is handed on, so one discard covers the copying as well as the start of the
    // recording.
    co_await aufnahmeStarten(abbruch);
}
