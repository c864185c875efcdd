/*
 * Ends a recording in one of two ways: it is handed on for processing, or it is discarded, after a
 * question if it is long. Stopping and discarding first cancel the watches, then change the phase,
 * and the coroutines started here check that phase or their token when they wake. A discarded run
 * goes through laufVerwerfen, which clears the run's state, keeps the audio if wanted and returns
 * to ready. End phases show a result for a while and then fall back to ready. The calls for
 * rescued and discarded recordings pass on to the Rettungsablage.
 */
#include "diktat/MacDiktatController.h"

#include "audio/ActiveFileBox.h"
#include "audio/DictationAudioFile.h"
#include "audio/PufferZaehler.h"
#include "audio/TranscriptionRun.h"
#include "diktat/Rueckmeldung.h"
#include "grund/DiagnoseLog.h"
#include "grund/Uhr.h"
#include "grund/Warten.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cmath>

// ---- Stop and the discard question -----------------------------------------------------------------

void MacDiktatController::stoppen()
{
    // Comes before the phase check, so a pending question goes away even when there is nothing to
    // stop.
    rueckfrageBeenden();
    // At the end the recording has been kept already, and no paste follows.
    if (!m_phase.ist(Phase::Fall::nimmtAuf) || m_beendet)
        return;
    const Stufenzeiten stufen(uhr());
    abbrechenUndLeeren(m_kette.maxDauerWache);
    abbrechenUndLeeren(m_kette.pufferWache);
    abbrechenUndLeeren(m_kette.mitschnittWache);
    setPhase(Phase::verarbeitet());
    pegelAnzeigen(0);
    // The tick count divided by 1e9 gives seconds. Without a start time the length is 0.0.
    const double dauer = m_kette.aufnahmeBeginn ? double((jetzt() - *m_kette.aufnahmeBeginn).count()) / 1e9 : 0.0;
    m_kette.letzteAufnahmeDauer = dauer;
    // Counts from the first stream start, but is never shorter than the recording itself.
    m_kette.letzteLaufzeit =
        m_kette.ersterStromstart ? std::max(dauer, double((jetzt() - *m_kette.ersterStromstart).count()) / 1e9) : dauer;
    m_kette.aufnahmeBeginn.reset();
    const QDateTime endzeit = uhr().jetzt();
    // The same token goes to the member and to the task, so laufVerwerfen can stop the processing
    // through m_verarbeitung.
    const Abbruch abbruch;
    m_verarbeitung = abbruch;
    abschliessenUndZustellen(abbruch, dauer, endzeit, stufen);
}

// Decides between discarding at once and asking first. While recording, only the length counts,
// and a recording of exactly rueckfrageAb already asks; bestaetigt matters only during processing.
// In the remaining phases, such as an end phase, the run is dropped without a question.
void MacDiktatController::abbrechen(bool bestaetigt)
{
    // A second press confirms a pending question.
    if (m_abbruchRueckfrage) {
        verwerfen(true);
        return;
    }
    if (m_phase.ist(Phase::Fall::nimmtAuf)) {
        // No start time means there is no length to weigh, so nothing is asked.
        if (!m_kette.aufnahmeBeginn) {
            verwerfen(true);
            return;
        }
        const double laenge = double((jetzt() - *m_kette.aufnahmeBeginn).count()) / 1e9;
        if (laenge >= rueckfrageAb)
            rueckfrageStellen(laenge);
        else
            verwerfen(true);
        return;
    }
    if (m_phase.ist(Phase::Fall::verarbeitet)) {
        // The cancel key always asks while the text is being made; the overlay's button only for
        // a long recording.
        if (!bestaetigt || m_kette.letzteAufnahmeDauer >= rueckfrageAb)
            rueckfrageStellen(m_kette.letzteAufnahmeDauer);
        else
            verwerfen(true);
        return;
    }
    verwerfen(true);
}

void MacDiktatController::rueckfrageStellen(double laenge)
{
    // Whole seconds, cut off rather than rounded: 12.9 becomes 12.
    setAbbruchRueckfrage(AbbruchRueckfrage{int(std::trunc(laenge))});
    wacheStarten(m_rueckfrageWache, [this](Abbruch a) { return rueckfrageAblauf(a); });
}

QCoro::Task<> MacDiktatController::rueckfrageAblauf(Abbruch abbruch)
{
    // Asked again after the wait and before any member is read, because the controller may have
    // moved on in the meantime.
    const SchwacherBesitzer<MacDiktatController> w(this, abbruch);
    const bool ausgeschlafen = co_await schlafen(uhr(), rueckfrageFrist, abbruch);
    if (!ausgeschlafen)
        co_return;
    // The question lapses; the recording or the processing goes on.
    if (w.gilt() && m_abbruchRueckfrage)
        rueckfrageBeenden();
}

void MacDiktatController::rueckfrageBeenden()
{
    abbrechenUndLeeren(m_rueckfrageWache);
    setAbbruchRueckfrage(std::nullopt);
}

// ---- Discard ---------------------------------------------------------------------------------------

void MacDiktatController::verwerfen(bool mitMeldung)
{
    const std::optional<QString> behalten = laufVerwerfen(mitMeldung);
    if (!mitMeldung)
        return;
    if (behalten) {
        // The button is pressed later, so the lambda holds its own copy of the path.
        const QString datei = *behalten;
        Rueckmeldung::shared().hinweisZeigen(tr("Verworfen — die Aufnahme ist 24 Stunden gesichert."), HinweisArt::info,
                                             OverlayAktion{tr("Aufnahme zeigen"), [datei] { aufnahmeZeigen(datei); }});
    } else {
        Rueckmeldung::shared().hinweisZeigen(tr("Verworfen"), HinweisArt::info);
    }
}

// Tasks are cancelled first, so none of them works on with run state that is being cleared. The
// phase turns to ready last, when nothing of the old run is left. Returns the path of the kept
// recording, if there is one.
std::optional<QString> MacDiktatController::laufVerwerfen(bool sichern)
{
    abbrechenUndLeeren(m_startTask);
    abbrechenUndLeeren(m_verarbeitung);
    // Also a paste whose target has not fetched its text: no Return, nothing for a late fetch.
    abbrechenUndLeeren(m_einfuegungVerwerfen);
    m_zustellungLaeuft = false;
    abbrechenUndLeeren(m_kette.maxDauerWache);
    abbrechenUndLeeren(m_endphasenRuecksetzer);
    rueckfrageBeenden();
    m_neustartVermerk.reset();
    m_offenesTranskript.reset();
    setAuftrag(DiktatAuftrag::diktat());
    setLaufModus(std::nullopt);
    setLaufModusVerbraucht(false);
    m_laufKontext.reset();
    m_laufZiel.reset();
    std::optional<QString> behalten;
    if (sichern)
        behalten = verworfeneSichern();
    // Must follow verworfeneSichern: it deletes whatever file is still in the box.
    aufnahmeAbbauen();
    setLiveText(QString());
    pegelAnzeigen(0);
    m_kette.aufnahmeBeginn.reset();
    setPhase(Phase::bereit());
    return behalten;
}

// Takes the open file from the box and closes it, or falls back on the last finished recording.
// The result is the path from the Rettungsablage, or nothing if there was no recording or it was
// deleted as silent.
std::optional<QString> MacDiktatController::verworfeneSichern()
{
    std::optional<QString> aufnahme;
    if (std::shared_ptr<DictationAudioFile> datei = m_kette.fileBox->herausnehmen())
        aufnahme = datei->schliessen().url;
    else
        aufnahme = m_kette.letzterMitschnitt;
    m_kette.letzterMitschnitt.reset();
    if (!aufnahme)
        return std::nullopt;
    // Only what could hold speech is kept: at least one buffer and no silent level peak.
    if (m_kette.diktatPufferZaehler->anzahl() >= 1 && (!m_kette.pegelSpitze || *m_kette.pegelSpitze >= stilleSchwelle))
        return m_ablage.verworfenAblegen(*aufnahme);
    QFile::remove(*aufnahme);
    return std::nullopt;
}

// Stops the watches before the source goes, so they don't take the missing buffers for a fault. A
// file left in the box is closed and deleted; whoever wants to keep it must take it out
// beforehand.
void MacDiktatController::aufnahmeAbbauen()
{
    abbrechenUndLeeren(m_kette.pufferWache);
    abbrechenUndLeeren(m_kette.mitschnittWache);
    m_kette.quelleAbbauen();
    if (m_run) {
        m_run->cancel();
        m_run.reset();
    }
    m_kette.letzterKettenaufbau.reset();
    if (std::shared_ptr<DictationAudioFile> datei = m_kette.fileBox->herausnehmen())
        QFile::remove(datei->schliessen().url);
}

// ---- End phase -------------------------------------------------------------------------------------

void MacDiktatController::endphase(const Phase& phase, double dauer)
{
    rueckfrageBeenden();
    // An error with an empty text leaves the last message as it is; zustellungBeenden relies on
    // that after storing its warning.
    if (phase.ist(Phase::Fall::fehler) && !phase.meldung.isEmpty())
        setLetzteMotorMeldung(phase.meldung);
    setPhase(phase);
    // A reset still pending from an earlier end phase would otherwise cut this one short.
    abbrechenUndLeeren(m_endphasenRuecksetzer);
    const Abbruch abbruch;
    m_endphasenRuecksetzer = abbruch;
    endphaseAufgabe(abbruch, phase, dauer);
}

// Takes the phase by value, since callers pass temporaries that are gone before the wait ends. A
// duration of 0.8 waits 800 ms.
QCoro::Task<> MacDiktatController::endphaseAufgabe(Abbruch abbruch, Phase phase, double dauer)
{
    const SchwacherBesitzer<MacDiktatController> w(this, abbruch);
    const bool ausgeschlafen =
        co_await schlafen(uhr(), std::chrono::milliseconds(std::llround(dauer * 1000.0)), abbruch);
    if (!ausgeschlafen)
        co_return;
    // If the phase has changed meanwhile, for instance through a new dictation, the reset must not
    // touch it.
    if (!w.gilt() || m_phase != phase)
        co_return;
    setAuftrag(DiktatAuftrag::diktat());
    setPhase(Phase::bereit());
}

// ---- Recordings ----------------------------------------------------------------------------------

std::optional<QString> MacDiktatController::rettungsnetz(const QString& aufnahme, const QDateTime& zeit)
{
    return m_ablage.retten(aufnahme, zeit);
}

void MacDiktatController::liegengebliebeneRetten()
{
    m_ablage.liegengebliebeneRetten();
}

void MacDiktatController::aufnahmeZeigen(const QString& datei)
{
    Rettungsablage::zeigen(datei);
}

// The text names only the file, while the button keeps the full path. The hint is logged here as
// well, so callers need not do it.
void MacDiktatController::gerettetMelden(const QString& kopf, const std::optional<QString>& grund, const QString& datei)
{
    const QString hinweis = gesichertHinweis(kopf, grund, QFileInfo(datei).fileName());
    DiagnoseLog::schreiben(QStringLiteral("Hinweis: ") + hinweis);
    Rueckmeldung::shared().hinweisZeigen(hinweis, HinweisArt::warnung,
                                         OverlayAktion{tr("Aufnahme zeigen"), [datei] { aufnahmeZeigen(datei); }});
}

QString MacDiktatController::zeitstempel(const QDateTime& zeit)
{
    return Rettungsablage::zeitstempel(zeit);
}

void MacDiktatController::verworfeneAufraeumen()
{
    Rettungsablage::verworfeneAufraeumen();
}

void MacDiktatController::verworfeneAufraeumen(const QString& ordner, const QDateTime& jetzt)
{
    Rettungsablage::verworfeneAufraeumen(ordner, jetzt);
}

QString MacDiktatController::verworfenOrdner()
{
    return Rettungsablage::verworfenOrdner();
}

QString MacDiktatController::rettungsOrdner()
{
    return Rettungsablage::rettungsOrdner();
}
