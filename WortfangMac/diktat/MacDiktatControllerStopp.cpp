#include "diktat/MacDiktatController.h"

#include "audio/ActiveFileBox.h"
#include "audio/DictationAudioFile.h"
#include "audio/PufferZaehler.h"
#include "audio/TranscriptionRun.h"
#include "diktat/Aufnahmeablage.h"
#include "diktat/Rueckmeldung.h"
#include "erscheinung/Arbeitsflaeche.h"
#include "grund/DiagnoseLog.h"
#include "grund/Pfade.h"
#include "grund/Uhr.h"
#include "grund/Warten.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

// ---- Stop and the discard question -----------------------------------------------------------------

void MacDiktatController::stoppen()
{
    rueckfrageBeenden();
    if (!m_phase.ist(Phase::Fall::nimmtAuf))
        return;
    const Stufenzeiten stufen(uhr());
    abbrechenUndLeeren(m_maxDauerWache);
    abbrechenUndLeeren(m_pufferWache);
    abbrechenUndLeeren(m_mitschnittWache);
    setPhase(Phase::verarbeitet());
    pegelAnzeigen(0);
    const double dauer = m_aufnahmeBeginn ? double((jetzt() - *m_aufnahmeBeginn).count()) / 1e9 : 0.0;
    m_letzteAufnahmeDauer = dauer;
    m_aufnahmeBeginn.reset();
    const QDateTime endzeit = uhr().jetzt();
    const Abbruch abbruch;
    m_verarbeitung = abbruch;
    abschliessenUndZustellen(abbruch, dauer, endzeit, stufen);
}

void MacDiktatController::abbrechen(bool bestaetigt)
{
    // A second press confirms a pending question.
    if (m_abbruchRueckfrage) {
        verwerfen(true);
        return;
    }
    if (m_phase.ist(Phase::Fall::nimmtAuf)) {
        if (!m_aufnahmeBeginn) {
            verwerfen(true);
            return;
        }
        const double laenge = double((jetzt() - *m_aufnahmeBeginn).count()) / 1e9;
        if (laenge >= rueckfrageAb)
            rueckfrageStellen(laenge);
        else
            verwerfen(true);
        return;
    }
    if (m_phase.ist(Phase::Fall::verarbeitet)) {
        // The cancel key always asks while the text is being made; the overlay's button only for
        // a long recording.
        if (!bestaetigt || m_letzteAufnahmeDauer >= rueckfrageAb)
            rueckfrageStellen(m_letzteAufnahmeDauer);
        else
            verwerfen(true);
        return;
    }
    verwerfen(true);
}

void MacDiktatController::rueckfrageStellen(double laenge)
{
    setAbbruchRueckfrage(AbbruchRueckfrage{int(std::trunc(laenge))});
    wacheStarten(m_rueckfrageWache, [this](Abbruch a) { return rueckfrageAblauf(a); });
}

QCoro::Task<> MacDiktatController::rueckfrageAblauf(Abbruch abbruch)
{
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
    abbrechenUndLeeren(m_startTask);
    abbrechenUndLeeren(m_verarbeitung);
    abbrechenUndLeeren(m_maxDauerWache);
    abbrechenUndLeeren(m_endphasenRuecksetzer);
    rueckfrageBeenden();
    setAuftrag(DiktatAuftrag::diktat());
    setLaufModus(std::nullopt);
    setLaufModusVerbraucht(false);
    m_laufKontext.reset();
    m_laufZiel.reset();
    std::optional<QString> behalten;
    if (mitMeldung)
        behalten = verworfeneSichern();
    aufnahmeAbbauen();
    setLiveText(QString());
    pegelAnzeigen(0);
    m_aufnahmeBeginn.reset();
    setPhase(Phase::bereit());
    if (!mitMeldung)
        return;
    if (behalten) {
        const QString datei = *behalten;
        Rueckmeldung::shared().hinweisZeigen(tr("Verworfen — die Aufnahme ist 24 Stunden gesichert."), HinweisArt::info,
                                             OverlayAktion{tr("Aufnahme zeigen"), [datei] { aufnahmeZeigen(datei); }});
    } else {
        Rueckmeldung::shared().hinweisZeigen(tr("Verworfen"), HinweisArt::info);
    }
}

std::optional<QString> MacDiktatController::verworfeneSichern()
{
    std::optional<QString> aufnahme;
    if (std::shared_ptr<DictationAudioFile> datei = m_fileBox->herausnehmen())
        aufnahme = datei->schliessen().url;
    else
        aufnahme = m_letzterMitschnitt;
    m_letzterMitschnitt.reset();
    if (!aufnahme)
        return std::nullopt;
    // Only what could hold speech is kept: at least one buffer and no silent level peak.
    if (m_diktatPufferZaehler->anzahl() >= 1 && (!m_pegelSpitze || *m_pegelSpitze >= stilleSchwelle))
        return verworfenAblegen(*aufnahme);
    QFile::remove(*aufnahme);
    return std::nullopt;
}

std::optional<QString> MacDiktatController::verworfenAblegen(const QString& aufnahme)
{
    const auto ziel =
        Aufnahmeablage::ablegen(aufnahme, verworfenOrdner(), QStringLiteral("verworfen-") + zeitstempel(uhr().jetzt()));
    if (ziel) {
        verworfeneAufraeumen();
        return *ziel;
    }
    // The recording stays where it was: the next start keeps it with the rescued ones.
    DiagnoseLog::schreiben(QStringLiteral("Verwurf-Netz: Übernahme gescheitert — ") + ziel.error());
    return std::nullopt;
}

void MacDiktatController::aufnahmeAbbauen()
{
    abbrechenUndLeeren(m_pufferWache);
    abbrechenUndLeeren(m_mitschnittWache);
    inFriedhof(std::move(m_audio));
    if (m_run) {
        m_run->cancel();
        m_run.reset();
    }
    m_letzterKettenaufbau.reset();
    if (std::shared_ptr<DictationAudioFile> datei = m_fileBox->herausnehmen())
        QFile::remove(datei->schliessen().url);
}

// ---- End phase -------------------------------------------------------------------------------------

void MacDiktatController::endphase(const Phase& phase, double dauer)
{
    rueckfrageBeenden();
    if (phase.ist(Phase::Fall::fehler) && !phase.meldung.isEmpty())
        setLetzteMotorMeldung(phase.meldung);
    setPhase(phase);
    abbrechenUndLeeren(m_endphasenRuecksetzer);
    const Abbruch abbruch;
    m_endphasenRuecksetzer = abbruch;
    endphaseAufgabe(abbruch, phase, dauer);
}

QCoro::Task<> MacDiktatController::endphaseAufgabe(Abbruch abbruch, Phase phase, double dauer)
{
    const SchwacherBesitzer<MacDiktatController> w(this, abbruch);
    const bool ausgeschlafen =
        co_await schlafen(uhr(), std::chrono::milliseconds(std::llround(dauer * 1000.0)), abbruch);
    if (!ausgeschlafen)
        co_return;
    if (!w.gilt() || m_phase != phase)
        co_return;
    setAuftrag(DiktatAuftrag::diktat());
    setPhase(Phase::bereit());
}

// ---- Recordings ------------------------------------------------------------------------------------

QString MacDiktatController::verworfenOrdner()
{
    return QDir(Pfade::datenOrdner()).filePath(QStringLiteral("verworfen"));
}

QString MacDiktatController::rettungsOrdner()
{
    return QDir(Pfade::datenOrdner()).filePath(QStringLiteral("gerettet"));
}

std::optional<QString> MacDiktatController::rettungsnetz(const QString& aufnahme, const QDateTime& zeit)
{
    // Every rescue keeps its own file: a second failure in a row must not replace the first.
    const auto ziel = Aufnahmeablage::ablegen(
        aufnahme, rettungsOrdner(), QStringLiteral("gerettet-") + zeitstempel(zeit.isValid() ? zeit : uhr().jetzt()));
    if (ziel) {
        Aufnahmeablage::ausduennen(rettungsOrdner(), rettungenHoechstens, *ziel);
        return *ziel;
    }
    // The recording stays in the recording folder, where the next start finds it again.
    DiagnoseLog::schreiben(QStringLiteral("Rettungsnetz fehlgeschlagen: ") + ziel.error());
    return std::nullopt;
}

void MacDiktatController::aufnahmeZeigen(const QString& datei)
{
    Arbeitsflaeche::aktuell().zeigen(datei);
}

QString MacDiktatController::zeitstempel(const QDateTime& zeit)
{
    const QDateTime lokal = zeit.toLocalTime();
    const QDate d = lokal.date();
    const QTime t = lokal.time();
    return QString::asprintf("%04d-%02d-%02d-%02d%02d%02d", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                             t.second());
}

void MacDiktatController::verworfeneAufraeumen()
{
    verworfeneAufraeumen(verworfenOrdner(), QDateTime::currentDateTime());
}

void MacDiktatController::verworfeneAufraeumen(const QString& ordner, const QDateTime& jetzt)
{
    const QDir dir(ordner);
    if (!dir.exists())
        return;
    struct Datei {
        QString pfad;
        QDateTime datum;
        qint64 bytes = 0;
    };
    const QDateTime grenze = jetzt.addSecs(-86400);
    std::vector<Datei> bleiben;
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (info.suffix() != QStringLiteral("m4a"))
            continue;
        QDateTime datum = info.lastModified();
        if (!datum.isValid())
            datum = QDateTime::fromMSecsSinceEpoch(0);
        if (datum < grenze) {
            QFile::remove(info.absoluteFilePath());
            continue;
        }
        bleiben.push_back({info.absoluteFilePath(), datum, info.size()});
    }
    std::stable_sort(bleiben.begin(), bleiben.end(), [](const Datei& a, const Datei& b) { return a.datum < b.datum; });
    qint64 summe = 0;
    for (const Datei& d : bleiben)
        summe += d.bytes;
    std::size_t erste = 0;
    while (bleiben.size() - erste > 12 || summe > 60000000) {
        QFile::remove(bleiben[erste].pfad);
        summe -= bleiben[erste].bytes;
        ++erste;
    }
}
