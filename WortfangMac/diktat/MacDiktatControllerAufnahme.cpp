/*
 * Takes a start that is still in the loading phase to a running recording, or ends it with one
 * error message. It settles the right to the microphone, then builds the recording chain in up to
 * three attempts, the last of them on a fallback device. The phase is the shared state that
 * decides everything: a discard during a wait moves it on, and the code after the wait then leaves
 * without touching the run. Failures go through startFehlschlag, which tears down the recording
 * and words the message.
 */
#include "diktat/MacDiktatController.h"

#include "audio/TranscriptionRun.h"
#include "diktat/Mikrofonzugang.h"
#include "diktat/Rueckmeldung.h"
#include "grund/DiagnoseLog.h"
#include "grund/Format.h"
#include "grund/Warten.h"
#include "textregeln/Anzeigesprache.h"

#include <QCoreApplication>

#include <utility>

QCoro::Task<> MacDiktatController::aufnahmeBeginnen(Abbruch abbruch)
{
    const SchwacherBesitzer<MacDiktatController> w(this, abbruch);
    if (!w.gilt())
        co_return;
    // The start was given up before this ran. A run already attached would have nobody left to
    // finish it, so it is cancelled here.
    if (!m_phase.ist(Phase::Fall::laedt)) {
        if (m_run) {
            m_run->cancel();
            m_run.reset();
        }
        co_return;
    }

    Mikrofonzugang& mikrofone = *m_umgebung.mikrofone;
    if (mikrofone.erlaubnis() == Mikrofonzugang::Erlaubnis::nichtBestimmt) {
        co_await mikrofone.erlaubnisAnfragen();
        // The weaker test is enough at this point: whether the start is still wanted is asked
        // below, both for the refusal and for the way on.
        if (!w.get())
            co_return;
    }
    // The right is read afresh, since the request's own answer is not used. A cancelled start
    // leaves without a message.
    if (mikrofone.erlaubnis() != Mikrofonzugang::Erlaubnis::erlaubt) {
        if (w.gilt())
            startFehlschlag(StartFehler{StartFehler::Art::mikrofonZugriff, tr("Kein Mikrofon-Zugriff"),
                                        QStringLiteral("MacDiktat 401: Kein Mikrofon-Zugriff")});
        co_return;
    }
    if (!w.gilt() || !m_phase.ist(Phase::Fall::laedt))
        co_return;

    // Reset once, ahead of the first attempt only: the later ones rely on what the chain holds,
    // such as probierteMikrofone for the choice of the fallback.
    m_kette.fuerDiktatZuruecksetzen();

    auto gebaut = m_kette.aufnahmeketteBauen();
    if (!gebaut) {
        DiagnoseLog::schreiben(QStringLiteral("Aufnahmekette scheiterte beim Start (") +
                               StartFehler::ausQuelle(gebaut.error()).protokoll +
                               QStringLiteral(") — zweiter Anlauf mit demselben Gerät"));
        // Abbruch::nie() lets the pause run its full length even after a discard; the tests behind
        // it are what stop the next attempt.
        const bool gewartet = co_await schlafen(uhr(), anlaufPause, Abbruch::nie());
        if (!gewartet || !w.gilt() || !m_phase.ist(Phase::Fall::laedt))
            co_return;
        gebaut = m_kette.aufnahmeketteBauen();
        if (!gebaut) {
            // Devices already tried are passed in so that the third attempt does not repeat one.
            // With no other device left, the second attempt's error is the one reported.
            const std::optional<MacAudioGeraet> rueckfall = mikrofone.rueckfallGeraet(m_kette.probierteMikrofone);
            if (!rueckfall) {
                startFehlschlag(StartFehler::ausQuelle(gebaut.error()));
                co_return;
            }
            DiagnoseLog::schreiben(QStringLiteral("Aufnahmekette scheiterte auch im zweiten Anlauf (") +
                                   StartFehler::ausQuelle(gebaut.error()).protokoll +
                                   QStringLiteral(") — dritter Anlauf mit ") + rueckfall->name);
            const bool nochmalGewartet = co_await schlafen(uhr(), anlaufPause, Abbruch::nie());
            if (!nochmalGewartet || !w.gilt() || !m_phase.ist(Phase::Fall::laedt))
                co_return;
            // aufnahmeketteBauen takes no arguments, so both fields must be set before the call
            // for the third attempt to use the fallback.
            m_kette.geraetewahlUebergangen = true;
            m_kette.rueckfallMikrofon = rueckfall;
            Rueckmeldung::shared().hinweisZeigen(formatiert(tr("Das Mikrofon bleibt stumm — %1$@ übernimmt für dieses "
                                                               "Diktat."),
                                                            {Anzeigesprache::angefuehrt(rueckfall->name)}),
                                                 HinweisArt::warnung);
            gebaut = m_kette.aufnahmeketteBauen();
            if (!gebaut) {
                startFehlschlag(StartFehler::ausQuelle(gebaut.error()));
                co_return;
            }
        }
    }

    // Success may still come without a named device: the expected value is itself an optional, and
    // it is handed to the watches as it is.
    const std::optional<MacAudioGeraet> geraet = *gebaut;
    m_kette.aufnahmeBeginnt();
    // Dropped only once the chain stands, because until then startFehlschlag needs the note to
    // tell where the earlier words are.
    m_neustartVermerk.reset();
    setPhase(Phase::nimmtAuf());
    m_kette.wachenStarten(geraet);
}

void MacDiktatController::startFehlschlag(const StartFehler& fehler)
{
    // A failure that arrives after the start was discarded must not overwrite the phase that has
    // since been set.
    if (!m_phase.ist(Phase::Fall::laedt))
        return;
    DiagnoseLog::schreiben(QStringLiteral("Mac-Diktat-Start fehlgeschlagen: ") + fehler.protokoll);
    aufnahmeAbbauen();
    if (m_auftrag.istBearbeitung())
        setAuftrag(DiktatAuftrag::diktat());
    QString meldung;
    // The right is read now: a failure of the assets while recording is refused still names the right.
    const bool ohneRecht = m_umgebung.mikrofone->erlaubnis() != Mikrofonzugang::Erlaubnis::erlaubt;
    if (ohneRecht) {
        Rueckmeldung::shared().fehlerKnopfSetzen(
            OverlayAktion{tr("Rechte öffnen"), [] { Rueckmeldung::shared().mikrofonOeffnen(); }});
        meldung = tr("Kein Mikrofon-Zugriff — in den Systemeinstellungen erlauben und Wortfang danach neu starten.");
    } else if (fehler.art == StartFehler::Art::audioQuelle || fehler.art == StartFehler::Art::audioMotor) {
        meldung =
            tr("Das Mikrofon ließ sich nicht starten — anderes Mikrofon wählen oder Bluetooth-Kopfhörer kurz trennen.");
    } else {
        meldung = fehler.beschreibung;
    }
    // A restart after a change of microphone: the words so far are not lost, and the user learns
    // where they are. The right to record, when missing, keeps its button.
    if (const std::optional<Neustartvermerk> vermerk = std::exchange(m_neustartVermerk, std::nullopt)) {
        // The note is appended as a sentence of its own: "Gerät fehlt" becomes "Gerät fehlt. "
        // plus the note, while a message that already ends in a full stop gets no second one.
        if (!meldung.isEmpty() && !meldung.endsWith(u'.'))
            meldung += u'.';
        meldung = meldung.isEmpty() ? vermerk->satz : meldung + u' ' + vermerk->satz;
        if (vermerk->datei && !ohneRecht) {
            // Copied into the lambda, since the note ends with this function and the button may be
            // pressed much later.
            const QString datei = *vermerk->datei;
            Rueckmeldung::shared().fehlerKnopfSetzen(
                OverlayAktion{tr("Aufnahme zeigen"), [datei] { aufnahmeZeigen(datei); }});
        }
    }
    endphase(Phase::fehler(meldung), 4.0);
}
