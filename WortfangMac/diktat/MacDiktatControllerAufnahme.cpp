#include "diktat/MacDiktatController.h"

#include "audio/ActiveFileBox.h"
#include "audio/DictationAudioFile.h"
#include "audio/PufferZaehler.h"
#include "audio/TranscriptionRun.h"
#include "diktat/MacToene.h"
#include "diktat/Mikrofonzugang.h"
#include "diktat/Rueckmeldung.h"
#include "grund/DiagnoseLog.h"
#include "grund/Format.h"
#include "grund/Warten.h"
#include "textregeln/Anzeigesprache.h"

#include <QCoreApplication>
#include <QFile>

QCoro::Task<> MacDiktatController::aufnahmeBeginnen(Abbruch abbruch)
{
    const SchwacherBesitzer<MacDiktatController> w(this, abbruch);
    if (!w.gilt())
        co_return;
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
        if (!w.get())
            co_return;
    }
    if (mikrofone.erlaubnis() != Mikrofonzugang::Erlaubnis::erlaubt) {
        if (w.gilt())
            startFehlschlag(StartFehler{StartFehler::Art::mikrofonZugriff, tr("Kein Mikrofon-Zugriff"),
                                        QStringLiteral("MacDiktat 401: Kein Mikrofon-Zugriff")});
        co_return;
    }
    if (!w.gilt() || !m_phase.ist(Phase::Fall::laedt))
        co_return;

    // The rebuild cap, the brake, the fallback memory and the once-only hints count per dictation.
    m_kette.neuaufbauZaehler = 0;
    m_kette.neuaufbauZeitpunkte.clear();
    m_kette.bremseGemeldet = false;
    m_kette.geraetewahlUebergangen = false;
    m_kette.rueckfallMikrofon.reset();
    m_kette.probierteMikrofone.clear();
    m_kette.deckelGemeldet = false;
    if (const std::shared_ptr<DictationAudioFile> alt = m_kette.fileBox->herausnehmen())
        QFile::remove(alt->schliessen().url);
    m_kette.mitschnittZaehler->zuruecksetzen();
    m_kette.diktatPufferZaehler->zuruecksetzen();

    auto gebaut = aufnahmeketteBauen();
    if (!gebaut) {
        DiagnoseLog::schreiben(QStringLiteral("Aufnahmekette scheiterte beim Start (") +
                               StartFehler::ausQuelle(gebaut.error()).protokoll +
                               QStringLiteral(") — zweiter Anlauf mit demselben Gerät"));
        const bool gewartet = co_await schlafen(uhr(), anlaufPause, Abbruch::nie());
        if (!gewartet || !w.gilt() || !m_phase.ist(Phase::Fall::laedt))
            co_return;
        gebaut = aufnahmeketteBauen();
        if (!gebaut) {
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
            m_kette.geraetewahlUebergangen = true;
            m_kette.rueckfallMikrofon = rueckfall;
            Rueckmeldung::shared().hinweisZeigen(formatiert(tr("Das Mikrofon bleibt stumm — %1$@ übernimmt für dieses "
                                                               "Diktat."),
                                                            {Anzeigesprache::angefuehrt(rueckfall->name)}),
                                                 HinweisArt::warnung);
            gebaut = aufnahmeketteBauen();
            if (!gebaut) {
                startFehlschlag(StartFehler::ausQuelle(gebaut.error()));
                co_return;
            }
        }
    }

    const std::optional<MacAudioGeraet> geraet = *gebaut;
    m_kette.aufnahmeBeginn = jetzt();
    m_kette.pegelSpitze.reset();
    // The start sound is not the speaker: levels during it do not count for the peak.
    if (MacToene::aktiv())
        m_kette.pegelBlindBis = jetzt() + std::chrono::milliseconds(400);
    else
        m_kette.pegelBlindBis.reset();
    setPhase(Phase::nimmtAuf());
    qualitaetPruefen(m_kette.wirksamesMikrofon ? m_kette.wirksamesMikrofon : geraet, quellFormat());
    maxDauerWacheStarten();
    pufferWacheStarten(QStringLiteral("Aufnahmestart"), 1.5);
    mitschnittWacheStarten();
}

void MacDiktatController::startFehlschlag(const StartFehler& fehler)
{
    if (!m_phase.ist(Phase::Fall::laedt))
        return;
    DiagnoseLog::schreiben(QStringLiteral("Mac-Diktat-Start fehlgeschlagen: ") + fehler.protokoll);
    aufnahmeAbbauen();
    if (m_auftrag.istBearbeitung())
        setAuftrag(DiktatAuftrag::diktat());
    QString meldung;
    // The right is read now: a failure of the assets while recording is refused still names the right.
    if (m_umgebung.mikrofone->erlaubnis() != Mikrofonzugang::Erlaubnis::erlaubt) {
        Rueckmeldung::shared().fehlerKnopfSetzen(
            OverlayAktion{tr("Rechte öffnen"), [] { Rueckmeldung::shared().mikrofonOeffnen(); }});
        meldung = tr("Kein Mikrofon-Zugriff — in den Systemeinstellungen erlauben und Wortfang danach neu starten.");
    } else if (fehler.art == StartFehler::Art::audioQuelle || fehler.art == StartFehler::Art::audioMotor) {
        meldung =
            tr("Das Mikrofon ließ sich nicht starten — anderes Mikrofon wählen oder Bluetooth-Kopfhörer kurz trennen.");
    } else {
        meldung = fehler.beschreibung;
    }
    endphase(Phase::fehler(meldung), 4.0);
}
