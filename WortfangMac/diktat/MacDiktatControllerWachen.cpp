/*
 * Watches over a running recording and rebuilds its audio chain when sound stops or the device
 * configuration changes. Each watch sleeps once, then checks that it still counts and that
 * recording goes on. A silent buffer watch and a configuration change both lead to
 * aufnahmeketteNeuBauen, which starts a new buffer watch after each successful build, so a chain
 * that stays silent comes round again. A cap, a brake on quick repeats and the maximum length end
 * this loop, mostly through stoppen, which processes what was recorded instead of discarding it.
 */
#include "diktat/MacDiktatController.h"

#include "audio/ActiveFileBox.h"
#include "audio/PufferZaehler.h"
#include "diktat/Mikrofonzugang.h"
#include "diktat/Rueckmeldung.h"
#include "grund/DiagnoseLog.h"
#include "grund/Format.h"
#include "grund/Uhr.h"
#include "grund/Warten.h"
#include "textregeln/Anzeigesprache.h"

#include <QCoreApplication>

#include <cmath>

using namespace std::chrono_literals;

namespace {

// Only shows the overlay; callers write their own log line.
void warnen(const QString& text)
{
    Rueckmeldung::shared().hinweisZeigen(text, HinweisArt::warnung);
}

// Rounds to whole milliseconds: 0.6 gives 600.
std::chrono::milliseconds inMs(double sekunden)
{
    return std::chrono::milliseconds(std::llround(sekunden * 1000.0));
}

} // namespace

// ---- Buffer watchdog -------------------------------------------------------------------------------

void MacDiktatController::pufferWacheStarten(const QString& anlass, double frist)
{
    abbrechenUndLeeren(m_kette.pufferWache);
    const int stand = m_kette.pufferZaehler->anzahl();
    const Abbruch abbruch;
    m_kette.pufferWache = abbruch;
    pufferWacheAblauf(abbruch, anlass, frist, stand);
}

QCoro::Task<> MacDiktatController::pufferWacheAblauf(Abbruch abbruch, QString anlass, double frist, int stand)
{
    const SchwacherBesitzer<MacDiktatController> w(this, abbruch);
    const bool ausgeschlafen = co_await schlafen(uhr(), inMs(frist), abbruch);
    if (!ausgeschlafen)
        co_return;
    // With a count of 40 at the start, 40 after the deadline means silence and a rebuild; 41 ends
    // the watch quietly, without a further round.
    if (!w.gilt() || !m_phase.ist(Phase::Fall::nimmtAuf) || m_kette.pufferZaehler->anzahl() != stand)
        co_return;
    DiagnoseLog::schreiben(QStringLiteral("Puffer-Wache (") + anlass + QStringLiteral("): seit ") +
                           QString::number(frist, 'f', 1) + QStringLiteral(" s kein Puffer bei Stand ") +
                           QString::number(stand) + QStringLiteral(" — Neuaufbau"));
    // Stays the last step: a rebuild starts a new watch and so cancels this one's token. The true
    // marks the chain as silent, which lets the cap close the dictation.
    aufnahmeketteNeuBauen(QStringLiteral("Puffer-Wache/") + anlass, true);
}

// ---- Recording-file watchdog -----------------------------------------------------------------------

void MacDiktatController::mitschnittWacheStarten()
{
    // No check for this engine. A watch left over from before is cancelled too, or it would wake
    // and judge the current recording.
    if (m_laufenderMotor == MacMotor::appleLokal) {
        abbrechenUndLeeren(m_kette.mitschnittWache);
        return;
    }
    wacheStarten(m_kette.mitschnittWache, [this](Abbruch a) { return mitschnittPruefen(a); });
}

QCoro::Task<> MacDiktatController::mitschnittPruefen(Abbruch abbruch)
{
    const SchwacherBesitzer<MacDiktatController> w(this, abbruch);
    const bool ausgeschlafen = co_await schlafen(uhr(), 1500ms, abbruch);
    if (!ausgeschlafen)
        co_return;
    // Only a count of exactly 0 is reported. The chain's own count goes into the log beside it,
    // which shows whether sound is missing altogether or just fails to reach the file.
    if (!w.gilt() || !m_phase.ist(Phase::Fall::nimmtAuf) || m_kette.mitschnittZaehler->anzahl() != 0)
        co_return;
    // Only noted: the on-device text carries the dictation when the file stays silent.
    DiagnoseLog::schreiben(
        QStringLiteral("Mitschnitt-Wache: nach 1.5 s kein einziger Puffer in der m4a (Kette: ") +
        QString::number(m_kette.pufferZaehler->anzahl()) + QStringLiteral(" Puffer, ") +
        (m_kette.fileBox->file() ? QStringLiteral("Datei liegt bereit") : QStringLiteral("keine Datei in der Box")) +
        QStringLiteral(") — ") + m_laufenderMotor.label() +
        QStringLiteral(" bekommt Stille, die Geräte-Erkennung trägt das Diktat"));
}

// ---- Maximum length --------------------------------------------------------------------------------

void MacDiktatController::maxDauerWacheStarten()
{
    wacheStarten(m_kette.maxDauerWache, [this](Abbruch a) { return maximaldauerErreicht(a); });
}

QCoro::Task<> MacDiktatController::maximaldauerErreicht(Abbruch abbruch)
{
    const SchwacherBesitzer<MacDiktatController> w(this, abbruch);
    const bool ausgeschlafen = co_await schlafen(uhr(), maximaldauer, abbruch);
    if (!ausgeschlafen)
        co_return;
    if (!w.gilt() || !m_phase.ist(Phase::Fall::nimmtAuf))
        co_return;
    Rueckmeldung::shared().hinweisZeigen(tr("Maximaldauer erreicht — Diktat wird verarbeitet"), HinweisArt::info);
    // Comes last, since stoppen cancels maxDauerWache, the very watch that is running here.
    stoppen();
}

// ---- Configuration change and rebuild --------------------------------------------------------------

void MacDiktatController::audioKonfigGewechsel(int generation)
{
    if (generation != m_kette.generation) {
        DiagnoseLog::schreiben(QStringLiteral("Audio-Konfigwechsel einer abgelösten Kette (Generation ") +
                               QString::number(generation) + QStringLiteral(", aktuell ") +
                               QString::number(m_kette.generation) + QStringLiteral(") — verworfen"));
        return;
    }
    // Only for the log: seconds since the recording began, or words if it has not begun.
    const QString seit = m_kette.aufnahmeBeginn
                             ? QString::number(double((jetzt() - *m_kette.aufnahmeBeginn).count()) / 1e9, 'f', 2)
                             : QStringLiteral("vor dem Start");
    if (!m_phase.ist(Phase::Fall::nimmtAuf)) {
        DiagnoseLog::schreiben(QStringLiteral("Audio-Konfigwechsel außerhalb der Aufnahme (Phase ") + m_phase.text() +
                               QStringLiteral(") — nichts zu tun"));
        return;
    }
    // The chain's own start reports a change too; that echo does not call for a rebuild.
    if (m_kette.letzterKettenaufbau && jetzt() - *m_kette.letzterKettenaufbau < 1500ms) {
        const int stand = m_kette.pufferZaehler->anzahl();
        DiagnoseLog::schreiben(QStringLiteral("Audio-Konfigwechsel nach ") + seit +
                               QStringLiteral(" s — im Echo-Fenster des eigenen Aufbaus (Pufferstand ") +
                               QString::number(stand) + QStringLiteral(", ") +
                               (stand > 0 ? QStringLiteral("liefernde Kette") : QStringLiteral("Anlauf")) +
                               QStringLiteral(", Frist läuft)"));
        // A chain that has already delivered gets 0.6 s to send the next buffer; one still
        // starting up gets 1.5 s.
        pufferWacheStarten(QStringLiteral("Konfigwechsel"), stand > 0 ? 0.6 : 1.5);
        return;
    }
    DiagnoseLog::schreiben(QStringLiteral("Audio-Konfigwechsel nach ") + seit + QStringLiteral(" s (Pufferstand ") +
                           QString::number(m_kette.pufferZaehler->anzahl()) +
                           QStringLiteral(") — Aufnahmekette wird neu gebaut"));
    // A configuration change does not prove silence, so stumm is false, and at the cap a further
    // watch decides instead of an immediate stop.
    aufnahmeketteNeuBauen(QStringLiteral("Konfigwechsel"), false);
}

// Replaces the audio chain within the running recording. Three hurdles come first: the phase and a
// rebuild already under way, the cap on rebuilds per count, and the brake on rebuilds in quick
// succession. A failed build closes the dictation with what has been recognised so far.
void MacDiktatController::aufnahmeketteNeuBauen(const QString& grund, bool stumm)
{
    if (!m_phase.ist(Phase::Fall::nimmtAuf) || m_kette.neuaufbauLaeuft)
        return;

    if (m_kette.neuaufbauZaehler > neuaufbauDeckel - 1) {
        if (m_kette.pufferZaehler->anzahl() == 0) {
            if (const auto rueckfall = m_umgebung.mikrofone->rueckfallGeraet(m_kette.probierteMikrofone)) {
                // A microphone that never delivered gets one more chance on another device.
                m_kette.geraetewahlUebergangen = true;
                m_kette.rueckfallMikrofon = rueckfall;
                // Steps back one below the cap, so the call below gets through once and brings the
                // counter back to the cap. With a cap of 4, it goes from 4 to 3 and back to 4. The
                // brake can still stop that call.
                m_kette.neuaufbauZaehler = neuaufbauDeckel - 1;
                DiagnoseLog::schreiben(QStringLiteral("Mikrofon lieferte nie einen Puffer — Rückfall auf ") +
                                       rueckfall->name + QStringLiteral(" für dieses Diktat"));
                warnen(formatiert(tr("Das Mikrofon bleibt stumm — %1$@ übernimmt für dieses Diktat."),
                                  {Anzeigesprache::angefuehrt(rueckfall->name)}));
                aufnahmeketteNeuBauen(QStringLiteral("Rückfall"), false);
                return;
            }
        }
        DiagnoseLog::schreiben(QStringLiteral("Neuaufbau (") + grund + QStringLiteral(") unterlassen — Deckel von ") +
                               QString::number(neuaufbauDeckel) + QStringLiteral(" erreicht"));
        if (m_kette.diktatPufferZaehler->anzahl() < 1) {
            // At the cap with no dictation buffer yet, the user is warned once and the recording
            // is left running.
            if (!m_kette.deckelGemeldet && m_kette.diktatPufferZaehler->anzahl() == 0) {
                m_kette.deckelGemeldet = true;
                warnen(tr("Wortfang hört keinen Ton — Mikrofon in den Systemeinstellungen prüfen."));
            }
        } else if (stumm) {
            DiagnoseLog::schreiben(QStringLiteral("Kette nach dem Deckel verstummt — Diktat wird abgeschlossen"));
            warnen(tr("Das Mikrofon ist weggefallen — das Diktat wird mit dem bisher Erkannten abgeschlossen."));
            stoppen();
        } else {
            // The chain may still be delivering. If it stays silent for 1.5 s, the watch returns
            // here with stumm set, and the dictation is then closed.
            pufferWacheStarten(QStringLiteral("Deckel"), 1.5);
        }
        return;
    }

    // The brake: five rebuilds within 10 s, the last less than 30 s ago.
    const Zeitpunkt jetztZeit = jetzt();
    const QList<Zeitpunkt>& t = m_kette.neuaufbauZeitpunkte;
    if (!t.isEmpty() && jetztZeit - t.last() < 30s && t.size() >= 5) {
        // Looks at each run of five neighbouring times, not just the newest. Builds at 0, 3, 5, 7
        // and 9 s span 9 s and brake; with the last at 10 s the span is not below 10 s and the
        // rebuild goes ahead.
        for (qsizetype i = 0; i + 4 < t.size(); ++i) {
            if (t[i + 4] - t[i] < 10s) {
                neuaufbauGebremst(grund);
                return;
            }
        }
    }

    // Turns away a nested call while the chain is being swapped. Both outcomes below must reach
    // the line that clears it.
    m_kette.neuaufbauLaeuft = true;
    ++m_kette.neuaufbauZaehler;
    // Entered before the build, so a failed attempt counts towards the brake too.
    m_kette.neuaufbauZeitpunkte.append(jetztZeit);
    const Zeitpunkt t0 = jetzt();
    // The old chain is given up before the new one is built, and the time this takes is logged in
    // milliseconds.
    inFriedhof(std::move(m_kette.audio));
    const qint64 abbau = std::llround(double((jetzt() - t0).count()) / 1e6);
    const auto gebaut = aufnahmeketteBauen();
    if (!gebaut) {
        DiagnoseLog::schreiben(QStringLiteral("Neuaufbau (") + grund + QStringLiteral(") gescheitert: ") +
                               StartFehler::ausQuelle(gebaut.error()).protokoll +
                               QStringLiteral(" — Diktat wird abgeschlossen"));
        warnen(tr("Das Mikrofon ist weggefallen — das Diktat wird mit dem bisher Erkannten abgeschlossen."));
        stoppen();
    } else {
        // Success may still come without a device; the log then names the system default.
        const std::optional<MacAudioGeraet>& geraet = *gebaut;
        DiagnoseLog::schreiben(
            QStringLiteral("Aufnahmekette neu gebaut (") + grund + QStringLiteral(", Versuch ") +
            QString::number(m_kette.neuaufbauZaehler) + u'/' + QString::number(neuaufbauDeckel) +
            QStringLiteral(") — Gerät: ") + (geraet ? geraet->name : QStringLiteral("Systemstandard")) +
            QStringLiteral(" · Abbau ") + QString::number(abbau) + QStringLiteral(" ms · Gerätewahl ") +
            QString::number(m_kette.letzteAufbauzeiten.wahl) + QStringLiteral(" ms · Start ") +
            QString::number(m_kette.letzteAufbauzeiten.start) + QStringLiteral(" ms"));
        // Tests whether the new chain really delivers; if it doesn't, the next rebuild starts from
        // here.
        pufferWacheStarten(QStringLiteral("nach Neuaufbau"), 1.5);
        // The microphone actually in effect takes precedence over the one the build returned.
        qualitaetPruefen(m_kette.wirksamesMikrofon ? m_kette.wirksamesMikrofon : geraet, quellFormat());
    }
    m_kette.neuaufbauLaeuft = false;
}

// Logs each braked rebuild, but ends the recording only if no dictation buffer has arrived and
// this was not yet reported. Once buffers exist, the rebuild is merely skipped and the recording
// stays open.
void MacDiktatController::neuaufbauGebremst(const QString& grund)
{
    DiagnoseLog::schreiben(QStringLiteral("Neuaufbau (") + grund +
                           QStringLiteral(") gebremst — 5 Aufbauten in 10 s, "
                                          "Ruhefrist 30 s (Diktat-Pufferstand ") +
                           QString::number(m_kette.diktatPufferZaehler->anzahl()) + u')');
    if (m_kette.diktatPufferZaehler->anzahl() == 0 && !m_kette.bremseGemeldet) {
        // Set before stoppen, so the warning is not shown twice.
        m_kette.bremseGemeldet = true;
        warnen(tr("Mikrofon liefert keine Daten — Aufnahme beendet."));
        stoppen();
    }
}
