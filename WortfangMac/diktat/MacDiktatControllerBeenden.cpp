// What happens to a dictation when the program ends (its recording kept, its words in the history,
// the next start telling the user), and the keeping of the on-device engine's text so far, which a
// change of microphone shares.
#include "diktat/MacDiktatController.h"

#include "audio/ActiveFileBox.h"
#include "audio/DictationAudioFile.h"
#include "audio/TranscriptionRun.h"
#include "diktat/Rueckmeldung.h"
#include "grund/DiagnoseLog.h"
#include "grund/Format.h"
#include "grund/Uhr.h"
#include "textregeln/Zeichenklassen.h"
#include "verlauf/MacVerlaufStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QUuid>

#include <utility>

void MacDiktatController::beimBeenden()
{
    // The end may wait for a paste with the event loop turning: the hotkeys still come in then.
    m_beendet = true;
    laufBeimBeendenSichern();
    // The paste is not the run's: cancelling the run's tasks leaves it going, and it ends on its own
    // terms here, whatever phase the controller is in.
    m_zustellung.programmendeAbwarten();
}

void MacDiktatController::laufBeimBeendenSichern()
{
    if (!m_phase.laeuft())
        return;
    const bool verarbeitung = m_phase.ist(Phase::Fall::verarbeitet);
    const QString phase = verarbeitung ? QStringLiteral("Verarbeitung") : QStringLiteral("Aufnahme");
    // Nothing of the run may act after this: its tasks end at their next check.
    for (Aufgabe* feld : {&m_startTask, &m_verarbeitung, &m_kette.maxDauerWache, &m_kette.pufferWache,
                          &m_kette.mitschnittWache, &m_rueckfrageWache, &m_endphasenRuecksetzer})
        abbrechenUndLeeren(*feld);
    m_kette.quelleAbbauen();

    // While recording the file is in the box; while the engine works the finish has closed it.
    std::optional<QString> aufnahme;
    double sekunden = 0;
    if (const std::shared_ptr<DictationAudioFile> datei = m_kette.fileBox->herausnehmen()) {
        const DictationAudioFile::Bilanz bilanz = datei->schliessen();
        aufnahme = bilanz.url;
        sekunden = bilanz.sekunden;
    } else if (m_kette.letzterMitschnitt) {
        aufnahme = m_kette.letzterMitschnitt;
        m_kette.letzterMitschnitt.reset();
    }
    if (aufnahme) {
        if (const std::optional<QString> ziel = rettungsnetz(*aufnahme)) {
            DiagnoseLog::schreiben(QStringLiteral("Beenden während der ") + phase +
                                   QStringLiteral(": Aufnahme gesichert als ") + QFileInfo(*ziel).fileName() +
                                   QStringLiteral(" (") + QString::number(sekunden, 'f', 1) + QStringLiteral(" s)"));
            // Nobody sees a hint now: the next start tells it, and when it came.
            m_ablage.vormerken(*ziel,
                               verarbeitung ? Rettungsablage::Anlass::verarbeitung : Rettungsablage::Anlass::aufnahme);
        }
    }
    // A transcript the finish has not yet handed to the delivery (the polish may take its time).
    if (const std::optional<OffenesTranskript> offen = std::exchange(m_offenesTranskript, std::nullopt);
        offen && !m_auftrag.istBearbeitung()) {
        imVerlaufSichern(offen->text, offen->motorLabel,
                         QStringLiteral("Beenden während der ") + phase + QStringLiteral(": Transkript"));
        MacVerlaufStore::shared().abwarten();
        return;
    }
    if (aufnahme)
        return;
    // The on-device engine records no file: its live text is what the user has said so far.
    if (!liveTextImVerlaufSichern(QStringLiteral("Beenden während der ") + phase)) {
        DiagnoseLog::schreiben(QStringLiteral("Beenden während der ") + phase + QStringLiteral(": nichts zu sichern"));
        return;
    }
    // The store drains its writer at quit too; this entry may come after that.
    MacVerlaufStore::shared().abwarten();
}

void MacDiktatController::ungemeldeteMelden()
{
    const QList<Rettungsablage::Vorgemerkt> gesichert = m_ablage.vorgemerkteNehmen();
    if (gesichert.isEmpty())
        return;
    const QString datei = gesichert.last().pfad;
    const QString name = QFileInfo(datei).fileName();
    QString hinweis;
    if (gesichert.size() > 1) {
        hinweis = formatiert(tr("%1$lld Aufnahmen wurden beim Beenden von Wortfang gesichert, die letzte als „%2$@“."),
                             {qint64(gesichert.size()), name});
    } else {
        // The phase the run was in, as far as it is known: a crash leaves no word of it.
        switch (gesichert.last().anlass) {
        case Rettungsablage::Anlass::aufnahme:
            hinweis = tr("Wortfang wurde während einer Aufnahme beendet — die Aufnahme ist als „%1$@“ gesichert.");
            break;
        case Rettungsablage::Anlass::verarbeitung:
            hinweis = tr("Wortfang wurde beendet, während ein Diktat verarbeitet wurde — die Aufnahme ist als „%1$@“ "
                         "gesichert.");
            break;
        case Rettungsablage::Anlass::unbekannt:
            hinweis = tr("Wortfang wurde während eines Diktats beendet — die Aufnahme ist als „%1$@“ gesichert.");
            break;
        }
        hinweis = formatiert(hinweis, {name});
    }
    DiagnoseLog::schreiben(QStringLiteral("Hinweis: ") + hinweis);
    Rueckmeldung::shared().hinweisZeigen(hinweis, HinweisArt::warnung,
                                         OverlayAktion{tr("Aufnahme zeigen"), [datei] { aufnahmeZeigen(datei); }});
}

bool MacDiktatController::liveTextImVerlaufSichern(const QString& anlass)
{
    const QString text = Zeichenklassen::ohneRand(m_run ? m_run->cancelAndSalvageText() : m_liveText).toString();
    const QString gesichert = text.isEmpty() ? m_liveText.trimmed() : text;
    if (gesichert.isEmpty() || m_auftrag.istBearbeitung())
        return false;
    // The history names whose text it holds, as every delivery does: the live text is the on-device
    // recogniser's, whichever engine the run had chosen.
    imVerlaufSichern(gesichert, QStringLiteral("Apple"), anlass + QStringLiteral(": Live-Text"));
    return true;
}

void MacDiktatController::imVerlaufSichern(const QString& text, const QString& motorLabel, const QString& protokoll)
{
    const QString modus = m_laufModus ? m_laufModus->kennung : globalerModus().kennung();
    Diktatzustellung::verlaufEintragen(
        MacVerlaufEintrag{QUuid::createUuid(), uhr().jetzt(), text, std::nullopt, motorLabel, modus, m_laufSprache});
    DiagnoseLog::schreiben(protokoll + QStringLiteral(" (") + QString::number(text.size()) +
                           QStringLiteral(" Zeichen) im Verlauf gesichert"));
}
