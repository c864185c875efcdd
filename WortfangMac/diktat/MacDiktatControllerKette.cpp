/*
 * Builds the microphone capture chain of a dictation and carries its buffers onward. A build picks
 * a device, starts a new source on it and only then retires the old one, so m_kette.audio changes
 * hands only after a successful start. Buffers arrive on the audio delivery thread and go to the
 * recogniser and the recording file there, while levels and configuration changes are queued to
 * the main thread. Retired sources are detached, stopped and held for a while before they are
 * destroyed. The keys of the last warnings live in m_kette, so rebuilding on the same device does
 * not repeat a hint.
 */
#include "diktat/MacDiktatController.h"

#include "audio/ActiveFileBox.h"
#include "audio/DictationAudioFile.h"
#include "audio/PegelDrossel.h"
#include "audio/PufferZaehler.h"
#include "audio/TranscriptionRun.h"
#include "diktat/Mikrofonzugang.h"
#include "diktat/Rueckmeldung.h"
#include "grund/DiagnoseLog.h"
#include "grund/Format.h"
#include "grund/ImHauptfaden.h"
#include "grund/Uhr.h"
#include "grund/Warten.h"
#include "textregeln/Anzeigesprache.h"

#include <QPointer>

#include <cmath>

// What the buffer callback holds for itself, so the delivery thread never reads the controller's
// members. The run is held weakly: the callback does not prolong its life. The controller pointer
// is only handed on to imHauptfaden.
struct MacDiktatController::PufferKontext {
    std::shared_ptr<PufferZaehler> puffer;
    std::shared_ptr<PufferZaehler> diktat;
    std::weak_ptr<TranscriptionRun> run;
    std::shared_ptr<ActiveFileBox> box;
    std::shared_ptr<PufferZaehler> mitschnitt;
    std::shared_ptr<PegelDrossel> drossel;
    QPointer<MacDiktatController> controller;
};

namespace {

// Rounds to the nearest millisecond: 1,500,000 ns becomes 1.5 and then 2.
qint64 millisekunden(std::chrono::nanoseconds dauer)
{
    return std::llround(double(dauer.count()) / 1e6);
}

// A rate that is not finite is shown as 0, because converting it to an integer would be undefined.
// Fractions are cut off. mitschnittSicherstellen also compares this text with the file's own, so
// its form matters beyond the log.
QString formatText(const AudioFormat& f)
{
    return QString::number(qint64(std::isfinite(f.abtastrate) ? f.abtastrate : 0)) + QStringLiteral(" Hz/") +
           QString::number(f.kanaele) + QStringLiteral(" Kan.");
}

void warnen(const QString& vorlage, const QString& name)
{
    Rueckmeldung::shared().hinweisZeigen(formatiert(vorlage, {Anzeigesprache::angefuehrt(name)}), HinweisArt::warnung);
}

} // namespace

// An empty result means no particular wish, and the system default is used. A chosen microphone
// that is not found falls through to the same rules as no choice at all. The call is not a mere
// query: it may show a warning and remember the headset it named.
std::optional<MacAudioGeraet> MacDiktatController::gewuenschtesGeraet()
{
    Mikrofonzugang& mikrofone = *m_umgebung.mikrofone;
    // The override comes before the user's choice, and its fallback microphone may itself be
    // empty.
    if (m_kette.geraetewahlUebergangen)
        return m_kette.rueckfallMikrofon;
    if (m_gewaehltesMikrofonID) {
        if (const auto gewaehlt = mikrofone.geraet(*m_gewaehltesMikrofonID))
            return gewaehlt;
    }
    const std::optional<MacAudioGeraet> standard = mikrofone.standardEingabe();
    if (!standard || !Transport::istBluetooth(standard->transport))
        return std::nullopt;
    // A headset's microphone records in phone quality; the built-in one does better.
    const std::optional<MacAudioGeraet> eingebaut = mikrofone.eingebautesMikrofon();
    if (!eingebaut)
        return std::nullopt;
    // Only the last headset is remembered: the same one again stays silent, but A, then B, then A
    // warns three times.
    if (standard->uid != m_kette.zuletztGemeldetesGeraet) {
        m_kette.zuletztGemeldetesGeraet = standard->uid;
        warnen(tr("%1$@ liefert nur Telefonqualität — das eingebaute Mikrofon übernimmt."), standard->name);
    }
    return eingebaut;
}

tl::expected<std::optional<MacAudioGeraet>, AudioStartFehler> MacDiktatController::aufnahmeketteBauen()
{
    Mikrofonzugang& mikrofone = *m_umgebung.mikrofone;
    const Zeitpunkt t0 = jetzt();
    std::unique_ptr<AudioSource> quelle = mikrofone.quelleAnlegen();
    // Each build takes a new number, a failed one too. The configuration callback carries it, so
    // its receiver can tell which chain reported.
    const int generation = ++m_kette.generation;
    const QPointer<MacDiktatController> selbst(this);
    quelle->setOnConfigurationChange(
        [selbst, generation] { imHauptfaden(selbst, &MacDiktatController::audioKonfigGewechsel, generation); });

    const std::optional<MacAudioGeraet> wunsch = gewuenschtesGeraet();
    const bool gesetzt = mikrofone.eingabegeraetSetzen(wunsch ? std::optional(wunsch->uid) : std::nullopt, *quelle);
    std::optional<MacAudioGeraet> geraet;
    std::optional<MacAudioGeraet> ergebnis = wunsch;
    bool entschieden = false;
    if (gesetzt && wunsch) {
        geraet = wunsch;
        entschieden = true;
    }
    if (!gesetzt) {
        // The wished device refused. When the default is a headset, a wired microphone is better
        // than the default.
        const std::optional<MacAudioGeraet> standard = mikrofone.standardEingabe();
        if (standard && Transport::istBluetooth(standard->transport) && (!wunsch || standard->uid != wunsch->uid)) {
            QSet<QString> ueberspringen;
            if (wunsch)
                ueberspringen.insert(wunsch->uid);
            const std::optional<MacAudioGeraet> ersatz = mikrofone.rueckfallGeraet(ueberspringen);
            if (ersatz && mikrofone.eingabegeraetSetzen(ersatz->uid, *quelle)) {
                DiagnoseLog::schreiben(QStringLiteral("MacAudio: Gerätewahl gescheitert, Standard ist Bluetooth — ") +
                                       ersatz->name + QStringLiteral(" nimmt auf"));
                // The same key field serves wahlFehlschlagMelden, so a refusal told on either path
                // is not told again on the other.
                const QString schluessel = wunsch ? wunsch->uid : QStringLiteral("unbekannt");
                if (schluessel != m_kette.zuletztGemeldeterWahlFehlschlag) {
                    m_kette.zuletztGemeldeterWahlFehlschlag = schluessel;
                    if (ersatz->transport != Transport::eingebaut)
                        warnen(tr("Das Mikrofon bleibt stumm — %1$@ übernimmt für dieses Diktat."), ersatz->name);
                    else
                        warnen(tr("%1$@ liefert nur Telefonqualität — das eingebaute Mikrofon übernimmt."),
                               standard->name);
                }
                geraet = ersatz;
                ergebnis = ersatz;
                entschieden = true;
            }
        }
    }
    // Also reached when nothing was wished for: the default is then looked up so the log and the
    // checks know its name.
    if (!entschieden) {
        geraet = mikrofone.standardEingabe();
        // If the default turns out to be the wished device, the user gets that microphone anyway
        // and no failure is reported.
        if (wunsch && !gesetzt && (!geraet || geraet->uid != wunsch->uid))
            wahlFehlschlagMelden(wunsch);
    }
    // Noted before the start, so a device whose start fails counts as tried too.
    if (geraet)
        m_kette.probierteMikrofone.insert(geraet->uid);
    const qint64 wahl = millisekunden(jetzt() - t0);

    // The run and the box are fixed for this chain: a run created later would not receive its
    // buffers. A file put into the box later does, since the box is asked at each buffer.
    PufferKontext kontext{m_kette.pufferZaehler,     m_kette.diktatPufferZaehler,           m_run, m_kette.fileBox,
                          m_kette.mitschnittZaehler, std::make_shared<PegelDrossel>(uhr()), selbst};
    m_kette.pufferZaehler->zuruecksetzen();
    // Set before the start, so the first buffer already finds its receiver.
    quelle->setOnBuffer([kontext](const PufferRef& puffer) { pufferEmpfangen(kontext, puffer); });

    const Zeitpunkt t1 = jetzt();
    // On failure only the new source is retired; m_kette.audio and the recording file stay as they
    // were.
    if (const std::optional<AudioStartFehler> fehler = quelle->start()) {
        inFriedhof(std::move(quelle));
        return tl::unexpected(*fehler);
    }
    const qint64 start = millisekunden(jetzt() - t1);
    inFriedhof(std::move(m_kette.audio));
    m_kette.audio = std::move(quelle);
    // Needs the new source in m_kette.audio, because quellFormat reads the format from there.
    mitschnittSicherstellen();
    m_kette.letzterKettenaufbau = jetzt();
    m_kette.wirksamesMikrofon = geraet;
    m_kette.letzteAufbauzeiten = Aufbauzeiten{wahl, start};

    const AudioSource::Formate formate = m_kette.audio->formate();
    const std::optional<double> rate = m_kette.audio->hardwareAbtastrate();
    DiagnoseLog::schreiben(
        QStringLiteral("Kette läuft (") + m_kette.audio->aufnahmeweg() + QStringLiteral(") — Gerät: ") +
        (geraet ? geraet->name : QStringLiteral("unbekannt")) + QStringLiteral(", Geräteformat ") +
        formatText(formate.hardware) + QStringLiteral(", Knotenformat ") + formatText(formate.puffer) +
        QStringLiteral(", Hardware-Rate ") +
        (rate ? QString::number(qint64(*rate)) + QStringLiteral(" Hz") : QStringLiteral("unbekannt")) +
        QStringLiteral(" · Gerätewahl ") + QString::number(wahl) + QStringLiteral(" ms · Start ") +
        QString::number(start) + QStringLiteral(" ms"));
    return ergebnis;
}

// A missing wish or an empty uid shares one key, so such failures in a row are reported once.
void MacDiktatController::wahlFehlschlagMelden(const std::optional<MacAudioGeraet>& wunsch)
{
    const bool bekannt = wunsch && !wunsch->uid.isEmpty();
    const QString schluessel = bekannt ? wunsch->uid : QStringLiteral("unbekannt");
    if (schluessel == m_kette.zuletztGemeldeterWahlFehlschlag)
        return;
    m_kette.zuletztGemeldeterWahlFehlschlag = schluessel;
    warnen(tr("%1$@ ließ sich nicht einstellen — aufgenommen wird über den Systemstandard."),
           bekannt ? wunsch->name : tr("Das gewählte Mikrofon"));
}

// Warns about phone quality. The device's nominal rate comes first, and the given format only
// fills in when that is unknown.
void MacDiktatController::qualitaetPruefen(std::optional<MacAudioGeraet> geraet, std::optional<AudioFormat> format)
{
    Mikrofonzugang& mikrofone = *m_umgebung.mikrofone;
    if (!geraet)
        geraet = mikrofone.standardEingabe();
    const bool bluetooth = geraet && Transport::istBluetooth(geraet->transport);
    std::optional<double> rate;
    if (geraet)
        rate = mikrofone.nominaleAbtastrate(geraet->id);
    if (!rate && format)
        rate = format->abtastrate;
    // Bluetooth warns at any rate, even 48000. A wired device at 24000 warns, one at 44100 does
    // not, and an unknown rate without Bluetooth stays silent.
    if (!bluetooth && !(rate && *rate < 32000))
        return;
    const QString schluessel = geraet ? geraet->uid : QStringLiteral("unbekannt");
    if (schluessel == m_kette.zuletztGewarnteQualitaet)
        return;
    m_kette.zuletztGewarnteQualitaet = schluessel;
    warnen(tr("%1$@ liefert nur Telefonqualität — aufs eingebaute Mikrofon wechseln? (Menüleiste → Mikrofon)"),
           geraet ? geraet->name : tr("Das aktuelle Mikrofon"));
}

std::optional<AudioFormat> MacDiktatController::quellFormat() const
{
    if (!m_kette.audio || !m_kette.audio->isRunning())
        return std::nullopt;
    return m_kette.audio->pufferFormat();
}

// Creates the recording file once per box; a rebuilt chain finds it there and at most logs a
// changed format.
void MacDiktatController::mitschnittSicherstellen()
{
    // With the on-device engine no recording file exists.
    if (m_laufenderMotor == MacMotor::appleLokal)
        return;
    std::optional<AudioFormat> format = quellFormat();
    if (const std::shared_ptr<DictationAudioFile> datei = m_kette.fileBox->file()) {
        // A rebuild during the recording: the file continues, whatever the new chain delivers.
        if (!format)
            return;
        const QString jetzt = formatText(*format);
        const DictationAudioFile::Bilanz bilanz = datei->bilanz();
        if (bilanz.format != jetzt)
            DiagnoseLog::schreiben(QStringLiteral("Mitschnitt läuft weiter: Datei ") + bilanz.format +
                                   QStringLiteral(", Kette meldet jetzt ") + jetzt + QStringLiteral(" — ") +
                                   QString::number(bilanz.geschriebenePuffer) + QStringLiteral(" Puffer geschrieben"));
        return;
    }
    if (!format) {
        DiagnoseLog::schreiben(QStringLiteral(
            "Mitschnitt: die Aufnahmekette meldet kein Eingabeformat — die Datei entsteht mit dem ersten Puffer"));
        // Without a reported format, a mono one at 48000 lets the file object be made all the
        // same.
        format = AudioFormat{48000, 1};
    }
    // The box stays empty here, so pufferEmpfangen skips the writing and the dictation goes on
    // without a recording.
    if (!format->gueltig()) {
        DiagnoseLog::schreiben(QStringLiteral("Mitschnitt konnte nicht angelegt werden (kein brauchbares "
                                              "Anlaufformat) — ") +
                               m_laufenderMotor.label() +
                               QStringLiteral(" bekommt nichts, die Geräte-Erkennung trägt das Diktat"));
        return;
    }
    m_kette.fileBox->setFile(std::make_shared<DictationAudioFile>(*format));
}

void MacDiktatController::pufferEmpfangen(const PufferKontext& k, const PufferRef& puffer)
{
    // Audio delivery thread: counters, the recogniser, the file and the throttled level only.
    k.puffer->erhoehen();
    k.diktat->erhoehen();
    // The lock keeps the run alive during the feed; once the run is gone the buffer just passes it
    // by.
    if (const std::shared_ptr<TranscriptionRun> run = k.run.lock())
        run->feed(puffer);
    if (const std::shared_ptr<DictationAudioFile> datei = k.box->file()) {
        datei->schreiben(*puffer);
        k.mitschnitt->erhoehen();
    }
    // The throttle gives a level only now and then, which keeps the main thread from getting a
    // call for each buffer.
    if (const std::optional<float> pegel = k.drossel->pegel(*puffer))
        imHauptfaden(k.controller, &MacDiktatController::pegelMelden, *pegel);
}

void MacDiktatController::pegelMelden(float pegel)
{
    pegelAnzeigen(pegel);
    // Inside the blind window the meter moves but the peak does not.
    if (!m_kette.pegelBlindBis || jetzt() >= *m_kette.pegelBlindBis)
        m_kette.pegelSpitze = std::max(m_kette.pegelSpitze.value_or(pegel), pegel);
}

// Takes ownership of a source and retires it; null is accepted, as on the first build, when there
// is no old chain.
void MacDiktatController::inFriedhof(std::unique_ptr<AudioSource> quelle)
{
    if (!quelle)
        return;
    // Detached first, so no callback comes once it stops.
    quelle->abbauen();
    quelle->stop();
    m_kette.friedhof.push_back(Aufnahmekette::Grab{std::move(quelle), jetzt()});
    wacheStarten(m_kette.friedhofWache, [this](Abbruch a) { return friedhofAufraeumen(a); });
}

QCoro::Task<> MacDiktatController::friedhofAufraeumen(Abbruch abbruch)
{
    const SchwacherBesitzer<MacDiktatController> w(this, abbruch);
    const bool ausgeschlafen = co_await schlafen(uhr(), friedhofFrist, abbruch);
    if (!ausgeschlafen)
        co_return;
    // The controller may have gone or the watch been cancelled during the sleep, so this check
    // must precede any use of m_kette.
    if (!w.gilt())
        co_return;
    // Only sources that have rested the full friedhofFrist are destroyed. One that has rested half
    // of it at this moment stays, and the new watch waits a full period again, so it goes after
    // about one and a half.
    const Zeitpunkt grenze = jetzt() - friedhofFrist;
    std::erase_if(m_kette.friedhof, [grenze](const Aufnahmekette::Grab& g) { return g.seit <= grenze; });
    if (!m_kette.friedhof.empty())
        wacheStarten(m_kette.friedhofWache, [this](Abbruch a) { return friedhofAufraeumen(a); });
}
