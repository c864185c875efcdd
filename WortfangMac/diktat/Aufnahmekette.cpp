/*
 * Builds the audio chain of a dictation and keeps it running. aufnahmeketteBauen picks a device
 * and starts a source whose buffers go through pufferEmpfangen, on the audio thread, to the
 * recogniser and the file; levels and losses are posted to the main thread. Change reports and the
 * buffer watchdog can lead to aufnahmeketteNeuBauen, which a cap and a brake limit, and
 * vorzeitigBeenden stops a dictation that cannot go on. fuerDiktatZuruecksetzen belongs before a
 * dictation's first build, because it also deletes the file in the box and forgets the stream's
 * start.
 */
#include "diktat/Aufnahmekette.h"

#include "audio/DictationAudioFile.h"
#include "audio/PegelDrossel.h"
#include "audio/TranscriptionRun.h"
#include "diktat/MacToene.h"
#include "diktat/Mikrofonzugang.h"
#include "diktat/Rueckmeldung.h"
#include "diktat/StartFehler.h"
#include "grund/DiagnoseLog.h"
#include "grund/Format.h"
#include "grund/Uhr.h"
#include "grund/Warten.h"
#include "textregeln/Anzeigesprache.h"

#include <QFile>

#include <cmath>

using namespace std::chrono_literals;

// What the buffer callback may use on the audio thread. It holds its own shares of the counters,
// the box and the throttle, so they last as long as the callback does, while the run is held
// weakly and may end earlier. kette is a bare pointer that is only handed on to imHauptfadenFuer;
// it is used while besitzer lives, so the chain must not be destroyed before its owner.
struct Aufnahmekette::PufferKontext {
    std::shared_ptr<PufferZaehler> puffer;
    std::shared_ptr<PufferZaehler> diktat;
    std::weak_ptr<TranscriptionRun> run;
    std::shared_ptr<ActiveFileBox> box;
    std::shared_ptr<PufferZaehler> mitschnitt;
    std::shared_ptr<PegelDrossel> drossel;
    QPointer<QObject> besitzer;
    Aufnahmekette* kette = nullptr;
};

namespace {

qint64 millisekunden(std::chrono::nanoseconds dauer)
{
    return std::llround(double(dauer.count()) / 1e6);
}

// mitschnittSicherstellen compares this text with the format text of the file's balance, so a
// change of its form here would make equal formats look different. A rate that is not finite is
// printed as 0, because casting it to an integer would be undefined.
QString formatText(const AudioFormat& f)
{
    return QString::number(qint64(std::isfinite(f.abtastrate) ? f.abtastrate : 0)) + QStringLiteral(" Hz/") +
           QString::number(f.kanaele) + QStringLiteral(" Kan.");
}

void warnen(const QString& text)
{
    Rueckmeldung::shared().hinweisZeigen(text, HinweisArt::warnung);
}

void warnen(const QString& vorlage, const QString& name)
{
    warnen(formatiert(vorlage, {Anzeigesprache::angefuehrt(name)}));
}

// Calls `aktion` with `kette` on the main thread unless its owner is gone by then. For callbacks of
// the audio and device threads; callable from any thread, touches nothing of the chain there.
void imHauptfadenFuer(const QPointer<QObject>& besitzer, Aufnahmekette* kette,
                      std::function<void(Aufnahmekette&)> aktion)
{
    // Queued even when the caller is on the main thread already, so the action runs in a later
    // turn of the event loop. The owner is checked there, not at the time of the call, because it
    // may go while the event waits.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [besitzer, kette, aktion = std::move(aktion)] {
            if (besitzer)
                aktion(*kette);
        },
        Qt::QueuedConnection);
}

} // namespace

std::chrono::milliseconds Aufnahmekette::inMs(double sekunden)
{
    return std::chrono::milliseconds(std::llround(sekunden * 1000.0));
}

Aufnahmekette::Aufnahmekette(Uhr& uhr, Mikrofonzugang& mikrofone, QObject* besitzer, Anschluss anschluss)
    : m_uhr(uhr)
    , m_mikrofone(mikrofone)
    , m_besitzer(besitzer)
    , m_anschluss(std::move(anschluss))
{}

Aufnahmekette::Zeitpunkt Aufnahmekette::jetzt() const
{
    return m_uhr.monoton();
}

// ---- One dictation's recording ---------------------------------------------------------------------

void Aufnahmekette::fuerDiktatZuruecksetzen()
{
    // Cap, brake and tried microphones count per dictation and carry across its rebuilds. The keys
    // of notices already shown, such as zuletztGewarnteQualitaet, are not reset here, so the same
    // device is not warned about again with the next dictation.
    neuaufbauZaehler = 0;
    neuaufbauZeitpunkte.clear();
    bremseGemeldet = false;
    geraetewahlUebergangen = false;
    rueckfallMikrofon.reset();
    probierteMikrofone.clear();
    deckelGemeldet = false;
    letztesLebenszeichen.reset();
    lebenszeichenStand = 0;
    tonserverWegSeit.reset();
    tonserverAntwortetSeit.reset();
    wartehinweis.clear();
    stilleGesehen.reset();
    stillstandAbgewartet = false;
    ersterStromstart.reset();
    stoerung.reset();
    fehlzeit = 0;
    // A file still in the box is left from an earlier recording. It is taken out, closed and then
    // deleted; the box stays empty until mitschnittSicherstellen fills it.
    if (const std::shared_ptr<DictationAudioFile> alt = fileBox->herausnehmen())
        QFile::remove(alt->schliessen().url);
    // pufferZaehler is missing here because aufnahmeketteBauen sets it to 0 for each chain; these
    // two run on across rebuilds.
    mitschnittZaehler->zuruecksetzen();
    diktatPufferZaehler->zuruecksetzen();
}

void Aufnahmekette::aufnahmeBeginnt()
{
    aufnahmeBeginn = jetzt();
    pegelSpitze.reset();
    // The start sound is not the speaker: levels during it do not count for the peak.
    if (MacToene::aktiv())
        pegelBlindBis = jetzt() + std::chrono::milliseconds(400);
    else
        pegelBlindBis.reset();
}

void Aufnahmekette::wachenStarten(const std::optional<MacAudioGeraet>& geraet)
{
    // Expects a chain that is already running: quellFormat gives nothing for a stopped source, and
    // the buffer watch takes its first count here. The microphone really in use goes before the
    // one passed in, since the device choice may have ended elsewhere.
    qualitaetPruefen(wirksamesMikrofon ? wirksamesMikrofon : geraet, quellFormat());
    maxDauerWacheStarten();
    pufferWacheStarten(QStringLiteral("Aufnahmestart"), 1.5);
    mitschnittWacheStarten();
}

void Aufnahmekette::quelleAbbauen()
{
    wartehinweisZuruecknehmen();
    // Moving leaves audio null, so quellFormat and a second call of this method find no source.
    inFriedhof(std::move(audio));
}

void Aufnahmekette::beenden()
{
    // The source is stopped in place instead of going through inFriedhof, which would start the
    // friedhofWache just cancelled here again.
    for (Aufgabenfeld* feld : {&maxDauerWache, &pufferWache, &mitschnittWache, &friedhofWache})
        aufgabeAbbrechen(*feld);
    if (audio) {
        audio->abbauen();
        audio->ausklingen(nullptr);
    }
}

// ---- Building the chain ----------------------------------------------------------------------------

std::optional<MacAudioGeraet> Aufnahmekette::gewuenschtesGeraet()
{
    Mikrofonzugang& mikrofone = m_mikrofone;
    // The order decides: a fallback set for this dictation goes before the user's choice, and that
    // before the replacement of a headset. None means that the system's default input is left as
    // it is; a chosen microphone that is no longer there falls through to that default as well.
    if (geraetewahlUebergangen)
        return rueckfallMikrofon;
    if (const std::optional<QString> id = m_anschluss.gewaehltesMikrofon()) {
        if (const auto gewaehlt = mikrofone.geraet(*id))
            return gewaehlt;
    }
    const std::optional<MacAudioGeraet> standard = mikrofone.standardEingabe();
    if (!standard || !Transport::istBluetooth(standard->transport))
        return std::nullopt;
    // A headset's microphone records in phone quality; the built-in one does better.
    const std::optional<MacAudioGeraet> eingebaut = mikrofone.eingebautesMikrofon();
    if (!eingebaut)
        return std::nullopt;
    // Told once per headset, although each rebuild comes through here again.
    if (standard->uid != zuletztGemeldetesGeraet) {
        zuletztGemeldetesGeraet = standard->uid;
        warnen(tr("%1$@ liefert nur Telefonqualität — das eingebaute Mikrofon übernimmt."), standard->name);
    }
    return eingebaut;
}

// Starts the new source before the old one is replaced: when the start fails, audio is untouched,
// though generation and pufferZaehler have already moved on. The result is the wished or replacing
// device, and none when nothing was wished. It can differ from the device in use, because a
// refused wish is still returned when the default records; callers that need the real one read
// wirksamesMikrofon.
tl::expected<std::optional<MacAudioGeraet>, AudioStartFehler> Aufnahmekette::aufnahmeketteBauen()
{
    Mikrofonzugang& mikrofone = m_mikrofone;
    const Zeitpunkt t0 = jetzt();
    std::unique_ptr<AudioSource> quelle = mikrofone.quelleAnlegen();
    // Each source carries the number it was built with. If a rebuild raises it from 3 to 4, a late
    // report of source 3 is recognised in audioKonfigGewechsel and dropped.
    const int nummer = ++generation;
    quelle->setOnConfigurationChange([besitzer = m_besitzer, kette = this, nummer] {
        imHauptfadenFuer(besitzer, kette, [nummer](Aufnahmekette& k) { k.audioKonfigGewechsel(nummer); });
    });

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
        // A default that is itself the refused wish is left out here: no replacement is looked
        // for, and the default is used further down.
        if (standard && Transport::istBluetooth(standard->transport) && (!wunsch || standard->uid != wunsch->uid)) {
            QSet<QString> ueberspringen;
            if (wunsch)
                ueberspringen.insert(wunsch->uid);
            const std::optional<MacAudioGeraet> ersatz = mikrofone.rueckfallGeraet(ueberspringen);
            if (ersatz && mikrofone.eingabegeraetSetzen(ersatz->uid, *quelle)) {
                DiagnoseLog::schreiben(QStringLiteral("MacAudio: Gerätewahl gescheitert, Standard ist Bluetooth — ") +
                                       ersatz->name + QStringLiteral(" nimmt auf"));
                const QString schluessel = wunsch ? wunsch->uid : QStringLiteral("unbekannt");
                // Shares its key with wahlFehlschlagMelden, so one refusing device leads to one
                // notice, whichever of the two ways the choice ends.
                if (schluessel != zuletztGemeldeterWahlFehlschlag) {
                    zuletztGemeldeterWahlFehlschlag = schluessel;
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
    if (!entschieden) {
        // Reached without a wish, or with a refused one that found no replacement. When the
        // default turns out to be the wished device there is nothing to report, because it records
        // after all.
        geraet = mikrofone.standardEingabe();
        if (wunsch && !gesetzt && (!geraet || geraet->uid != wunsch->uid))
            wahlFehlschlagMelden(wunsch);
    }
    // Noted before the start, so a device that then fails counts as tried too. The fallback at the
    // rebuild cap passes this set on as the devices to skip.
    if (geraet)
        probierteMikrofone.insert(geraet->uid);
    const qint64 wahl = millisekunden(jetzt() - t0);

    // The context gets the box and not the file: at the first build the file is put in only after
    // the start, and a buffer finds it there from then on. Buffers that come earlier reach only
    // the counters, the recogniser and the level.
    PufferKontext kontext{pufferZaehler,      diktatPufferZaehler,
                          m_anschluss.lauf(), fileBox,
                          mitschnittZaehler,  std::make_shared<PegelDrossel>(m_uhr),
                          m_besitzer,         this};
    // Counts the buffers of this chain alone; 0 later means that this microphone has not delivered
    // once. It must be reset before the source starts, or first buffers would be lost from the
    // count.
    pufferZaehler->zuruecksetzen();
    quelle->setOnBuffer([kontext](const PufferRef& puffer) { pufferEmpfangen(kontext, puffer); });

    const Zeitpunkt t1 = jetzt();
    if (const std::optional<AudioStartFehler> fehler = quelle->start()) {
        inFriedhof(std::move(quelle));
        return tl::unexpected(*fehler);
    }
    const qint64 start = millisekunden(jetzt() - t1);
    // The source tells how many seconds ago its stream began: with 0.2 the start lies 200 ms back.
    // Kept from the first chain only, because fehltBisher measures the whole dictation from it,
    // gaps between chains included.
    if (!ersterStromstart)
        ersterStromstart = jetzt() - inMs(quelle->seitStromstart());
    inFriedhof(std::move(audio));
    audio = std::move(quelle);
    mitschnittSicherstellen();
    // Opens the 1.5 s in which audioKonfigGewechsel takes a change report for the echo of this
    // start. The build also counts as a sign of life, so that a silence is measured from here and
    // not from the previous chain.
    letzterKettenaufbau = jetzt();
    letztesLebenszeichen = letzterKettenaufbau;
    lebenszeichenStand = 0;
    stilleGesehen.reset();
    stillstandAbgewartet = false;
    // Kept so that a sound server that ended and came back between two looks is still noticed: its
    // state is then fine again, but the session differs.
    kettenSitzung = mikrofone.tonserverLage().sitzung;
    wirksamesMikrofon = geraet;
    letzteAufbauzeiten = Aufbauzeiten{wahl, start};

    const AudioSource::Formate formate = audio->formate();
    const std::optional<double> rate = audio->hardwareAbtastrate();
    DiagnoseLog::schreiben(
        QStringLiteral("Kette läuft (") + audio->aufnahmeweg() + QStringLiteral(") — Gerät: ") +
        (geraet ? geraet->name : QStringLiteral("unbekannt")) + QStringLiteral(", Geräteformat ") +
        formatText(formate.hardware) + QStringLiteral(", Knotenformat ") + formatText(formate.puffer) +
        QStringLiteral(", Hardware-Rate ") +
        (rate ? QString::number(qint64(*rate)) + QStringLiteral(" Hz") : QStringLiteral("unbekannt")) +
        QStringLiteral(" · Gerätewahl ") + QString::number(wahl) + QStringLiteral(" ms · Start ") +
        QString::number(start) + QStringLiteral(" ms"));
    return ergebnis;
}

void Aufnahmekette::wahlFehlschlagMelden(const std::optional<MacAudioGeraet>& wunsch)
{
    const bool bekannt = wunsch && !wunsch->uid.isEmpty();
    const QString schluessel = bekannt ? wunsch->uid : QStringLiteral("unbekannt");
    if (schluessel == zuletztGemeldeterWahlFehlschlag)
        return;
    zuletztGemeldeterWahlFehlschlag = schluessel;
    warnen(tr("%1$@ ließ sich nicht einstellen — aufgenommen wird über den Systemstandard."),
           bekannt ? wunsch->name : tr("Das gewählte Mikrofon"));
}

// Warns for a Bluetooth device whatever its rate, and for others below 32000 Hz: 16000 warns,
// 44100 does not, and an unknown rate on a wired device stays silent. The device's nominal rate
// goes before the format's, which is only asked when the device gives none. One notice per device,
// until another one is warned about.
void Aufnahmekette::qualitaetPruefen(std::optional<MacAudioGeraet> geraet, std::optional<AudioFormat> format)
{
    Mikrofonzugang& mikrofone = m_mikrofone;
    if (!geraet)
        geraet = mikrofone.standardEingabe();
    const bool bluetooth = geraet && Transport::istBluetooth(geraet->transport);
    std::optional<double> rate;
    if (geraet)
        rate = mikrofone.nominaleAbtastrate(geraet->id);
    if (!rate && format)
        rate = format->abtastrate;
    if (!bluetooth && !(rate && *rate < 32000))
        return;
    const QString schluessel = geraet ? geraet->uid : QStringLiteral("unbekannt");
    if (schluessel == zuletztGewarnteQualitaet)
        return;
    zuletztGewarnteQualitaet = schluessel;
    // Where another microphone is chosen: the tray menu's submenu; without a tray the program
    // records from the system's default input.
    warnen(Rueckmeldung::shared().infobereichDa()
               ? tr("%1$@ liefert nur Telefonqualität — aufs eingebaute Mikrofon wechseln? (Wortfang-Symbol im "
                    "Infobereich → Mikrofon)")
               : tr("%1$@ liefert nur Telefonqualität — aufs eingebaute Mikrofon wechseln? (Toneinstellungen des "
                    "Systems → Eingabe)"),
           geraet ? geraet->name : tr("Das aktuelle Mikrofon"));
}

std::optional<AudioFormat> Aufnahmekette::quellFormat() const
{
    if (!audio || !audio->isRunning())
        return std::nullopt;
    return audio->pufferFormat();
}

void Aufnahmekette::mitschnittSicherstellen()
{
    // With the on-device engine no recording file exists.
    if (m_anschluss.motor() == MacMotor::appleLokal)
        return;
    // Runs after each successful build. The first call creates the file; later ones leave it in
    // place and at most log that the chain's format has changed, since one file spans the whole
    // dictation.
    std::optional<AudioFormat> format = quellFormat();
    if (const std::shared_ptr<DictationAudioFile> datei = fileBox->file()) {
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
        // Taken when the chain names no format, so that a file lies in the box before the first
        // buffer arrives.
        format = AudioFormat{48000, 1};
    }
    // A format the source did name but that cannot be used ends here without a file; the recording
    // itself goes on, and mitschnittPruefen will note the missing file.
    if (!format->gueltig()) {
        DiagnoseLog::schreiben(QStringLiteral("Mitschnitt konnte nicht angelegt werden (kein brauchbares "
                                              "Anlaufformat) — ") +
                               m_anschluss.motor().label() +
                               QStringLiteral(" bekommt nichts, die Geräte-Erkennung trägt das Diktat"));
        return;
    }
    fileBox->setFile(std::make_shared<DictationAudioFile>(*format));
}

// Touches no member of the chain, only the shares in the context. What the chain must do itself is
// posted to the main thread, so it happens later and has to check again whether it still applies.
void Aufnahmekette::pufferEmpfangen(const PufferKontext& k, const PufferRef& puffer)
{
    // Audio delivery thread: counters, the recogniser, the file and the throttled level only.
    k.puffer->erhoehen();
    k.diktat->erhoehen();
    if (const std::shared_ptr<TranscriptionRun> run = k.run.lock())
        run->feed(puffer);
    if (const std::shared_ptr<DictationAudioFile> datei = k.box->file()) {
        // A file that loses its first buffer is noticed at once, not at the end of the recording.
        if (datei->schreiben(*puffer) == DictationAudioFile::Ausgang::ersterVerlust)
            imHauptfadenFuer(k.besitzer, k.kette, [verloren = std::weak_ptr(datei)](Aufnahmekette& kette) {
                kette.mitschnittVerliert(verloren);
            });
        // Counts the buffers offered to the file, whether or not they could be written. A count of
        // 0 in mitschnittPruefen therefore means that no file met a buffer; failed writes are
        // reported through ersterVerlust instead.
        k.mitschnitt->erhoehen();
    }
    // The throttle yields a level only for some buffers, which limits the number of events posted
    // to the main thread.
    if (const std::optional<float> pegel = k.drossel->pegel(*puffer))
        imHauptfadenFuer(k.besitzer, k.kette, [p = *pegel](Aufnahmekette& kette) { kette.pegelMelden(p); });
}

void Aufnahmekette::pegelMelden(float pegel)
{
    m_anschluss.pegelAnzeigen(pegel);
    // Inside the blind window the meter moves but the peak does not.
    if (!pegelBlindBis || jetzt() >= *pegelBlindBis)
        pegelSpitze = std::max(pegelSpitze.value_or(pegel), pegel);
}

// Takes over a source that is no longer needed and keeps it for friedhofFrist before it is
// destroyed. Null is accepted, so callers can pass audio without looking. The source's missing
// time is added to fehlzeit first, as that total spans the chains of a dictation.
void Aufnahmekette::inFriedhof(std::unique_ptr<AudioSource> quelle)
{
    if (!quelle)
        return;
    // Detached first, so no callback comes once it stops; with nothing left to hand over, its stop
    // waits for no answer of the sound server.
    fehlzeit += quelle->fehlzeit();
    quelle->abbauen();
    quelle->ausklingen(nullptr);
    friedhof.push_back(Grab{std::move(quelle), jetzt()});
    // Each burial starts the wait anew, so the clearing runs one full friedhofFrist after the
    // latest one.
    aufgabeStarten(friedhofWache, [this](Abbruch a) { return friedhofAufraeumen(a); });
}

QCoro::Task<> Aufnahmekette::friedhofAufraeumen(Abbruch abbruch)
{
    // Made before the sleep, because the chain may be gone when the coroutine wakes. No member may
    // be touched after the wait until gilt() has answered; the other watches here follow the same
    // order.
    const SchwacherBesitzer<QObject> w(m_besitzer.data(), abbruch);
    const bool ausgeschlafen = co_await schlafen(m_uhr, friedhofFrist, abbruch);
    if (!ausgeschlafen)
        co_return;
    if (!w.gilt())
        co_return;
    // With burials at 0 s and 1 s the watch wakes one friedhofFrist after the second, the limit is
    // then 1 s, and both go. The comparison includes equality, otherwise the youngest grave would
    // just miss its own deadline.
    const Zeitpunkt grenze = jetzt() - friedhofFrist;
    std::erase_if(friedhof, [grenze](const Grab& g) { return g.seit <= grenze; });
    if (!friedhof.empty())
        aufgabeStarten(friedhofWache, [this](Abbruch a) { return friedhofAufraeumen(a); });
}

// ---- Buffer watchdog -------------------------------------------------------------------------------

void Aufnahmekette::pufferWacheStarten(const QString& anlass, double frist)
{
    aufgabeAbbrechen(pufferWache);
    // The count at the start is the whole test: if it is unchanged after frist, no buffer came in
    // between. A new call replaces the running watch, so one deadline is open at a time.
    const int stand = pufferZaehler->anzahl();
    // Asked now, so that when the watch looks it knows whether the server answered meanwhile.
    m_mikrofone.tonserverLage();
    const Abbruch abbruch;
    // Stored before the coroutine is called, since that runs at once up to its first wait.
    pufferWache = abbruch;
    pufferWacheAblauf(abbruch, anlass, frist, stand);
}

QCoro::Task<> Aufnahmekette::pufferWacheAblauf(Abbruch abbruch, QString anlass, double frist, int stand)
{
    const SchwacherBesitzer<QObject> w(m_besitzer.data(), abbruch);
    const bool ausgeschlafen = co_await schlafen(m_uhr, inMs(frist), abbruch);
    if (!ausgeschlafen)
        co_return;
    if (!w.gilt() || !m_anschluss.nimmtAuf())
        co_return;
    // A chain that delivers stays watched: a sound server that ends or hangs stops it without
    // any other sign, and the recording would run on with nothing in it.
    if (pufferZaehler->anzahl() != stand) {
        // Buffers came, so what was noted about a silence no longer holds. If the recording was
        // waiting for the sound server, their arrival is also the sign that it is back.
        stilleGesehen.reset();
        stillstandAbgewartet = false;
        lebenszeichenNehmen();
        if (tonserverWegSeit)
            tonserverZurueck();
        // The watch renews itself with the longer-term laufFrist as long as buffers flow, and
        // leaves the loop when the recording ends or the count stands still; then stilleBewerten
        // decides.
        pufferWacheStarten(QStringLiteral("laufende Kette"), laufFrist);
        co_return;
    }
    stilleBewerten(anlass, frist, stand);
}

// ---- Recording-file watchdog -----------------------------------------------------------------------

void Aufnahmekette::mitschnittWacheStarten()
{
    if (m_anschluss.motor() == MacMotor::appleLokal) {
        aufgabeAbbrechen(mitschnittWache);
        return;
    }
    aufgabeStarten(mitschnittWache, [this](Abbruch a) { return mitschnittPruefen(a); });
}

QCoro::Task<> Aufnahmekette::mitschnittPruefen(Abbruch abbruch)
{
    const SchwacherBesitzer<QObject> w(m_besitzer.data(), abbruch);
    const bool ausgeschlafen = co_await schlafen(m_uhr, 1500ms, abbruch);
    if (!ausgeschlafen)
        co_return;
    // A single look that is not renewed: one buffer that met a file is enough to leave it at that.
    if (!w.gilt() || !m_anschluss.nimmtAuf() || mitschnittZaehler->anzahl() != 0)
        co_return;
    // Only noted: the on-device text carries the dictation when the file stays silent.
    DiagnoseLog::schreiben(
        QStringLiteral("Mitschnitt-Wache: nach 1.5 s kein einziger Puffer in der m4a (Kette: ") +
        QString::number(pufferZaehler->anzahl()) + QStringLiteral(" Puffer, ") +
        (fileBox->file() ? QStringLiteral("Datei liegt bereit") : QStringLiteral("keine Datei in der Box")) +
        QStringLiteral(") — ") + m_anschluss.motor().label() +
        QStringLiteral(" bekommt Stille, die Geräte-Erkennung trägt das Diktat"));
}

// ---- Maximum length --------------------------------------------------------------------------------

void Aufnahmekette::maxDauerWacheStarten()
{
    aufgabeStarten(maxDauerWache, [this](Abbruch a) { return maximaldauerErreicht(a); });
}

QCoro::Task<> Aufnahmekette::maximaldauerErreicht(Abbruch abbruch)
{
    const SchwacherBesitzer<QObject> w(m_besitzer.data(), abbruch);
    const bool ausgeschlafen = co_await schlafen(m_uhr, maximaldauer, abbruch);
    if (!ausgeschlafen)
        co_return;
    if (!w.gilt() || !m_anschluss.nimmtAuf())
        co_return;
    // A regular end: unlike in vorzeitigBeenden no stoerung is set, so the dictation is not marked
    // as cut short.
    Rueckmeldung::shared().hinweisZeigen(tr("Maximaldauer erreicht — Diktat wird verarbeitet"), HinweisArt::info);
    m_anschluss.stoppen();
}

// ---- Configuration change and rebuild --------------------------------------------------------------

void Aufnahmekette::audioKonfigGewechsel(int vonGeneration)
{
    // The report travelled through the event loop, and a rebuild may have replaced its source
    // meanwhile. Acting on it would tear down the new chain for a change of the old one.
    if (vonGeneration != generation) {
        DiagnoseLog::schreiben(QStringLiteral("Audio-Konfigwechsel einer abgelösten Kette (Generation ") +
                               QString::number(vonGeneration) + QStringLiteral(", aktuell ") +
                               QString::number(generation) + QStringLiteral(") — verworfen"));
        return;
    }
    const QString seit = aufnahmeBeginn ? QString::number(double((jetzt() - *aufnahmeBeginn).count()) / 1e9, 'f', 2)
                                        : QStringLiteral("vor dem Start");
    if (!m_anschluss.nimmtAuf()) {
        DiagnoseLog::schreiben(QStringLiteral("Audio-Konfigwechsel außerhalb der Aufnahme (Phase ") +
                               m_anschluss.phasenText() + QStringLiteral(") — nichts zu tun"));
        return;
    }
    // The server went (or came up anew), and the chain's stream with it: no device to rebuild.
    const Mikrofonzugang::Tonserverlage lage = m_mikrofone.tonserverLage();
    // Three signs, each enough: the recording is already waiting for the server, the server is
    // gone now, or it runs in another session than the one the chain was built in. The last
    // catches a restart that was over before this report arrived.
    if (tonserverWegSeit || lage.zustand == Mikrofonzugang::Tonserverlage::Zustand::weg ||
        lage.sitzung != kettenSitzung) {
        DiagnoseLog::schreiben(QStringLiteral("Audio-Konfigwechsel nach ") + seit + QStringLiteral(" s (Pufferstand ") +
                               QString::number(pufferZaehler->anzahl()) +
                               QStringLiteral(") — mit dem Tonserver weggefallen"));
        tonserverWarten(lage);
        return;
    }
    // The chain's own start reports a change too; that echo does not call for a rebuild. A device
    // that went is no echo: the chain on it delivers nothing more, and a server that hangs a moment
    // later would keep a rebuild from getting what it records meanwhile.
    if (letzterKettenaufbau && jetzt() - *letzterKettenaufbau < 1500ms && !geraetWeg()) {
        const int stand = pufferZaehler->anzahl();
        DiagnoseLog::schreiben(QStringLiteral("Audio-Konfigwechsel nach ") + seit +
                               QStringLiteral(" s — im Echo-Fenster des eigenen Aufbaus (Pufferstand ") +
                               QString::number(stand) + QStringLiteral(", ") +
                               (stand > 0 ? QStringLiteral("liefernde Kette") : QStringLiteral("Anlauf")) +
                               QStringLiteral(", Frist läuft)"));
        // A chain that has delivered must show another buffer within 0.6 s, one still starting up
        // gets 1.5 s. If buffers come, the report was an echo and the chain stays; if not, the
        // watch hands the silence to stilleBewerten.
        pufferWacheStarten(QStringLiteral("Konfigwechsel"), stand > 0 ? 0.6 : 1.5);
        return;
    }
    DiagnoseLog::schreiben(QStringLiteral("Audio-Konfigwechsel nach ") + seit + QStringLiteral(" s (Pufferstand ") +
                           QString::number(pufferZaehler->anzahl()) +
                           QStringLiteral(") — Aufnahmekette wird neu gebaut"));
    aufnahmeketteNeuBauen(QStringLiteral("Konfigwechsel"), false);
}

// The seconds of audio that the file lacks so far: a stream that started at 0 s, last gave a sign
// at 10 s and has 8.5 s in the file lacks 1.5 s. Signs of life are noted only when the watch
// looks, so the file may be ahead of them; the difference is then negative and counts as 0.
// Without a file or a stream start there is nothing to compare, which gives 0 too.
double Aufnahmekette::fehltBisher() const
{
    const std::shared_ptr<DictationAudioFile> datei = fileBox->file();
    if (!datei || !ersterStromstart)
        return 0;
    // Up to the chain's last sign of life: a silence since then is what happens now.
    const double gelaufen = double((letztesLebenszeichen.value_or(jetzt()) - *ersterStromstart).count()) / 1e9;
    return std::max(0.0, gelaufen - datei->bilanz().sekunden);
}

// An unknown device does not count as gone, so without wirksamesMikrofon the echo window stays in
// force.
bool Aufnahmekette::geraetWeg()
{
    return wirksamesMikrofon && !m_mikrofone.geraet(wirksamesMikrofon->uid);
}

// Passes three gates before it touches the chain: recording and no rebuild under way, the cap on
// attempts, and the brake on their frequency. stumm says that the caller found the chain silent;
// it does not change the rebuild itself, only what ohneNeuaufbau does when a gate refuses it. The
// outcome is a new chain under watch, a wait for the sound server, or the end of the dictation.
void Aufnahmekette::aufnahmeketteNeuBauen(const QString& grund, bool stumm)
{
    if (!m_anschluss.nimmtAuf() || neuaufbauLaeuft)
        return;

    if (neuaufbauZaehler > neuaufbauDeckel - 1) {
        // Asks about the latest chain alone. One that delivered and then stopped is no reason to
        // change the device.
        if (pufferZaehler->anzahl() == 0) {
            if (const auto rueckfall = m_mikrofone.rueckfallGeraet(probierteMikrofone)) {
                // A microphone that never delivered gets one more chance on another device.
                geraetewahlUebergangen = true;
                rueckfallMikrofon = rueckfall;
                // Leaves room for exactly one attempt, so the nested call passes the cap and uses
                // it up again. The brake still applies to that call. It has to be made before
                // neuaufbauLaeuft is set, or the first gate would turn it away.
                neuaufbauZaehler = neuaufbauDeckel - 1;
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
        // Asks about the whole dictation, unlike the count above. If nothing was ever heard, one
        // notice is shown and no rebuild follows; if there is something to keep, ohneNeuaufbau
        // decides how to go on.
        if (diktatPufferZaehler->anzahl() < 1) {
            if (!deckelGemeldet && diktatPufferZaehler->anzahl() == 0) {
                deckelGemeldet = true;
                warnen(tr("Wortfang hört keinen Ton — Mikrofon in den Systemeinstellungen prüfen."));
            }
        } else {
            ohneNeuaufbau(QStringLiteral("Deckel"), QStringLiteral("dem Deckel"), stumm);
        }
        return;
    }

    // The brake: five rebuilds within 10 s, the last less than 30 s ago.
    const Zeitpunkt jetztZeit = jetzt();
    const QList<Zeitpunkt>& t = neuaufbauZeitpunkte;
    if (!t.isEmpty() && jetztZeit - t.last() < 30s && t.size() >= 5) {
        // Looks at each run of five. Rebuilds at 0, 2, 4, 6 and 8 s span 8 s, so one at 20 s is
        // refused, as the last is 12 s old, and one at 39 s passes. The run stays in the list, so
        // after that a further rebuild again needs 30 s of distance.
        for (qsizetype i = 0; i + 4 < t.size(); ++i) {
            if (t[i + 4] - t[i] < 10s) {
                neuaufbauGebremst(grund, stumm);
                return;
            }
        }
    }

    neuaufbauLaeuft = true;
    ++neuaufbauZaehler;
    neuaufbauZeitpunkte.append(jetztZeit);
    // Read before the build, together with the missing seconds: aufnahmeketteBauen overwrites both
    // wirksamesMikrofon and the last sign of life, and fehltBisher would then count the gap of the
    // rebuild as already missing.
    const std::optional<MacAudioGeraet> vorher = wirksamesMikrofon;
    const double schonFehlend = fehltBisher();
    const Zeitpunkt t0 = jetzt();
    // The old source is detached before the build sets pufferZaehler to 0; a buffer of it counted
    // afterwards would make a silent new chain look alive.
    inFriedhof(std::move(audio));
    const qint64 abbau = std::llround(double((jetzt() - t0).count()) / 1e6);
    const auto gebaut = aufnahmeketteBauen();
    const std::optional<StartFehler> fehler =
        gebaut ? std::nullopt : std::optional(StartFehler::ausQuelle(gebaut.error()));
    if (fehler && fehler->art == StartFehler::Art::tonserver) {
        // The server went, or stopped answering, under the rebuild: no attempt at the device, and
        // none for the brake. The recording waits for the server.
        --neuaufbauZaehler;
        neuaufbauZeitpunkte.removeLast();
        // Cleared before the wait because this branch returns early; a flag left standing would
        // refuse the rebuild needed once the server is back.
        neuaufbauLaeuft = false;
        DiagnoseLog::schreiben(QStringLiteral("Neuaufbau (") + grund + QStringLiteral(") gescheitert: ") +
                               fehler->protokoll + QStringLiteral(" — die Aufnahme wartet auf den Tonserver"));
        tonserverWarten(m_mikrofone.tonserverLage());
        return;
    } else if (fehler) {
        DiagnoseLog::schreiben(QStringLiteral("Neuaufbau (") + grund + QStringLiteral(") gescheitert: ") +
                               fehler->protokoll + QStringLiteral(" — Diktat wird abgeschlossen"));
        vorzeitigBeenden(Mitschnittbefund::Ursache::mikrofonWeg,
                         tr("Das Mikrofon ist weggefallen — das Diktat wird mit dem bisher Erkannten abgeschlossen."));
    } else {
        const std::optional<MacAudioGeraet>& geraet = *gebaut;
        DiagnoseLog::schreiben(
            QStringLiteral("Aufnahmekette neu gebaut (") + grund + QStringLiteral(", Versuch ") +
            QString::number(neuaufbauZaehler) + u'/' + QString::number(neuaufbauDeckel) +
            QStringLiteral(") — Gerät: ") + (geraet ? geraet->name : QStringLiteral("Systemstandard")) +
            QStringLiteral(" · Abbau ") + QString::number(abbau) + QStringLiteral(" ms · Gerätewahl ") +
            QString::number(letzteAufbauzeiten.wahl) + QStringLiteral(" ms · Start ") +
            QString::number(letzteAufbauzeiten.start) + QStringLiteral(" ms"));
        // Replaces the watch of the old chain, whose count was taken before the reset and says
        // nothing about the new one.
        pufferWacheStarten(QStringLiteral("nach Neuaufbau"), 1.5);
        qualitaetPruefen(wirksamesMikrofon ? wirksamesMikrofon : geraet, quellFormat());
        // The device recorded with is gone: what the new chain missed is told with that cause.
        if (vorher && !stoerung && !m_mikrofone.geraet(vorher->uid))
            stoerung = Mitschnittbefund::Stoerung{Mitschnittbefund::Ursache::mikrofonWeg, false, false, schonFehlend};
    }
    // Falls only after the outcome has been dealt with, so a rebuild asked for during the build or
    // the early end is turned away at the top.
    neuaufbauLaeuft = false;
}

// What a refused rebuild means depends on the whole dictation. Without a single buffer there is
// nothing to wait for and the recording ends, once, however often the brake is hit afterwards.
// With audio already recorded, ohneNeuaufbau either keeps watching or finishes with what there is.
void Aufnahmekette::neuaufbauGebremst(const QString& grund, bool stumm)
{
    DiagnoseLog::schreiben(QStringLiteral("Neuaufbau (") + grund +
                           QStringLiteral(") gebremst — 5 Aufbauten in 10 s, "
                                          "Ruhefrist 30 s (Diktat-Pufferstand ") +
                           QString::number(diktatPufferZaehler->anzahl()) + u')');
    if (diktatPufferZaehler->anzahl() == 0) {
        if (!bremseGemeldet) {
            bremseGemeldet = true;
            vorzeitigBeenden(Mitschnittbefund::Ursache::mikrofonWeg,
                             tr("Mikrofon liefert keine Daten — Aufnahme beendet."));
        }
        return;
    }
    ohneNeuaufbau(QStringLiteral("Bremse"), QStringLiteral("der Bremse"), stumm);
}

void Aufnahmekette::ohneNeuaufbau(const QString& anlass, const QString& nach, bool stumm)
{
    // The chain may still deliver, since the rebuild was asked for by a change report and not by
    // silence. Another 1.5 s of watching settles it, and a chain that proves dead comes back
    // through the watch.
    if (!stumm) {
        pufferWacheStarten(anlass, 1.5);
        return;
    }
    DiagnoseLog::schreiben(QStringLiteral("Kette nach ") + nach +
                           QStringLiteral(" verstummt — Diktat wird abgeschlossen"));
    vorzeitigBeenden(Mitschnittbefund::Ursache::mikrofonWeg,
                     tr("Das Mikrofon ist weggefallen — das Diktat wird mit dem bisher Erkannten abgeschlossen."));
}

// ---- Ending the recording early --------------------------------------------------------------------

void Aufnahmekette::mitschnittVerliert(const std::weak_ptr<DictationAudioFile>& datei)
{
    // A file of an earlier run, or a recording that has ended meanwhile, is no business of this one.
    const std::shared_ptr<DictationAudioFile> aktuell = fileBox->file();
    // The report was posted from the audio thread and may arrive late. The weak pointer serves as
    // identity: a file that no longer exists gives null, which differs from the current one, and a
    // file of an earlier dictation differs as well.
    if (!aktuell || aktuell != datei.lock() || !m_anschluss.nimmtAuf())
        return;
    const DictationAudioFile::Bilanz bilanz = aktuell->bilanz();
    // The cause is worked out from the file's balance and used twice, in the stored stoerung and
    // in the text the user sees.
    const Mitschnittbefund::Ursache ursache = Mitschnittbefund::verlustUrsache(bilanz);
    DiagnoseLog::schreiben(QStringLiteral("Mitschnitt verliert Puffer (") +
                           bilanz.ersterFehler.value_or(QStringLiteral("?")) + QStringLiteral(") nach ") +
                           QString::number(bilanz.sekunden, 'f', 1) + QStringLiteral(" s — Diktat wird abgeschlossen"));
    vorzeitigBeenden(ursache, formatiert(tr("%1$@ — das Diktat wird mit dem bisher Erkannten abgeschlossen."),
                                         {Mitschnittbefund::ursacheText(ursache)}));
}

void Aufnahmekette::vorzeitigBeenden(Mitschnittbefund::Ursache ursache, const QString& hinweis)
{
    // Stored before stoppen, so that the cause is in place for whatever the stop sets off. It
    // replaces an earlier stoerung, whereas a successful rebuild sets one only if there is none.
    // The second value is true here and false there, where the recording went on.
    stoerung = Mitschnittbefund::Stoerung{ursache, true};
    warnen(hinweis);
    m_anschluss.stoppen();
}
