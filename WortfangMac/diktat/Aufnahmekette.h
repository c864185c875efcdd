#pragma once

#include "audio/ActiveFileBox.h"
#include "audio/AudioFormat.h"
#include "audio/AudioSource.h"
#include "audio/MacAudioGeraet.h"
#include "audio/PufferZaehler.h"
#include "diktat/Aufgabenfeld.h"
#include "diktat/Mikrofonzugang.h"
#include "diktat/Mitschnittbefund.h"
#include "politur/MacMotor.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <tl/expected.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TranscriptionRun;
class Uhr;

// The audio chain of one recording: builds the source on the chosen device (or a fallback when it
// refuses or stays silent), feeds its buffers to the run's recogniser and the recording file, and
// keeps it alive through configuration changes, a sound server that goes and comes back, and a
// source that falls silent, with capped and braked rebuilds, a graveyard for stopped sources and
// its watchdogs (buffers, the recording file, the maximum length). What it cannot keep alive (a
// microphone or sound server gone for good, a recording file that loses buffers) ends the
// recording, and it notes why for the finish. The controller owns one
// for the process and reaches it directly; what the chain needs of the run goes through its
// `Anschluss`.
//
// A chain that falls silent is not rebuilt at once: a sound server that is only slow hands over
// what it kept once it answers, and a rebuild would throw that away. A server that is gone, or
// does not answer, is waited for (the user is told) without a rebuild that would wait on it; it is
// followed when it comes back. Only a chain whose server answers (a question asked after the
// silence was seen: one it answered before is no sign) and that stays silent past `stockFrist`, or
// a new chain that never delivered, is rebuilt as a failed device.
//
// Main thread, except for what the buffer callback holds (the file box and the counters, which guard
// themselves). Its tasks hold the owner weakly, as the controller's own do; nothing here waits on
// the sound server.
class Aufnahmekette {
    Q_DECLARE_TR_FUNCTIONS(Aufnahmekette)

public:
    using Zeitpunkt = std::chrono::nanoseconds; // on the clock's monotonic time line

    struct Aufbauzeiten {
        qint64 wahl = 0;  // ms for the device choice
        qint64 start = 0; // ms for the source start
    };
    // A stopped source kept until its last callbacks have surely run.
    struct Grab {
        std::unique_ptr<AudioSource> quelle;
        Zeitpunkt seit;
    };

    // What the chain asks of the run it records for.
    struct Anschluss {
        std::function<bool()> nimmtAuf;      // the run is recording
        std::function<QString()> phasenText; // the run's phase, for the log
        std::function<MacMotor()> motor;     // the run's engine
        std::function<std::optional<QString>()> gewaehltesMikrofon;
        // The recogniser the buffers feed (none between runs).
        std::function<std::weak_ptr<TranscriptionRun>()> lauf;
        std::function<void(float)> pegelAnzeigen;
        // Ends the recording and processes what it has.
        std::function<void()> stoppen;
    };

    static constexpr std::chrono::milliseconds maximaldauer{1200000};
    static constexpr std::chrono::milliseconds friedhofFrist{2000};
    static constexpr int neuaufbauDeckel = 3;
    // Seconds between two looks at a delivering chain.
    static constexpr double laufFrist = 1.0;
    // How long a chain whose server answers may go without a buffer before it counts as failed:
    // longer than the stalls of a loaded desktop or a headset that renegotiates, and longer than
    // the gap the finish lets pass untold, so what a rebuild loses is always told.
    static constexpr std::chrono::milliseconds stockFrist{4000};
    // How long a recording waits for a sound server that went or does not answer; a desktop that
    // restarts its sound service has it back within a few seconds.
    static constexpr std::chrono::milliseconds tonserverFrist{7500};
    // Seconds between two looks for a server the recording waits for: it is followed soon after
    // it is back.
    static constexpr double tonserverTakt = 0.5;
    // Seconds a silent chain's watch waits for the answer to a question it asked the server: one that
    // answers does so within half a second (a busy one too); one that did not has stopped answering.
    static constexpr double nachfrageFrist = 0.6;
    // An answer that came this long after its question: the server stood still in between.
    static constexpr std::chrono::milliseconds stillstandsAntwort{500};

    // `besitzer` holds the chain; its tasks end quietly once it is gone.
    Aufnahmekette(Uhr& uhr, Mikrofonzugang& mikrofone, QObject* besitzer, Anschluss anschluss);
    Aufnahmekette(const Aufnahmekette&) = delete;
    Aufnahmekette& operator=(const Aufnahmekette&) = delete;

    // Builds and starts a new chain in place of the running one; the device it settled on.
    tl::expected<std::optional<MacAudioGeraet>, AudioStartFehler> aufnahmeketteBauen();
    // The rebuild cap, the brake, the fallback memory and the once-only hints count per dictation;
    // a recording file left from before is removed.
    void fuerDiktatZuruecksetzen();
    // The recording begins now (the start sound's level does not count for the peak).
    void aufnahmeBeginnt();
    // The checks and watchdogs of a running recording on `geraet`.
    void wachenStarten(const std::optional<MacAudioGeraet>& geraet);
    // The running source goes to the graveyard.
    void quelleAbbauen();
    // At the stop: the running source hands over what its sound server still holds for it, within
    // what is left of `tonserverFrist`, then goes to the graveyard. What did not come is noted for
    // the finish. False when `abbruch` came first.
    QCoro::Task<bool> quelleAusklingen(Abbruch abbruch);
    // At the owner's end: every watchdog cancelled, the running source stopped.
    void beenden();

    // ---- State the run reads (main thread) ----
    // The running source and what its buffer callbacks share.
    std::unique_ptr<AudioSource> audio;
    std::shared_ptr<ActiveFileBox> fileBox = std::make_shared<ActiveFileBox>();
    std::shared_ptr<PufferZaehler> pufferZaehler = std::make_shared<PufferZaehler>();
    std::shared_ptr<PufferZaehler> mitschnittZaehler = std::make_shared<PufferZaehler>();
    std::shared_ptr<PufferZaehler> diktatPufferZaehler = std::make_shared<PufferZaehler>();
    // Counts the chains built; a configuration change of an older chain is ignored.
    int generation = 0;
    std::vector<Grab> friedhof;

    // The device choice.
    bool geraetewahlUebergangen = false;
    std::optional<MacAudioGeraet> rueckfallMikrofon;
    QSet<QString> probierteMikrofone;
    std::optional<MacAudioGeraet> wirksamesMikrofon;
    Aufbauzeiten letzteAufbauzeiten;
    // Device problems are told once per device for the process's life.
    std::optional<QString> zuletztGemeldetesGeraet;
    std::optional<QString> zuletztGemeldeterWahlFehlschlag;
    std::optional<QString> zuletztGewarnteQualitaet;

    // Rebuilds and their brake.
    int neuaufbauZaehler = 0;
    std::optional<Zeitpunkt> letzterKettenaufbau;
    bool neuaufbauLaeuft = false;
    bool deckelGemeldet = false;
    QList<Zeitpunkt> neuaufbauZeitpunkte;
    bool bremseGemeldet = false;
    // When the running chain last showed that it delivers (a watch period with buffers, its build),
    // and its buffer count then.
    std::optional<Zeitpunkt> letztesLebenszeichen;
    int lebenszeichenStand = 0;
    // The sound server's connection the running chain was built on.
    quint64 kettenSitzung = 0;
    // The recording waits for its sound server since then (the last sign of life of its chain);
    // the hint that says so, and since when the server answers again.
    std::optional<Zeitpunkt> tonserverWegSeit;
    std::optional<Zeitpunkt> tonserverAntwortetSeit;
    QString wartehinweis;
    // When the watch found the running chain silent and asked the server whether it answers.
    std::optional<Zeitpunkt> stilleGesehen;
    // The silent chain has had its period after a server that stood still: once per silence.
    bool stillstandAbgewartet = false;

    // The recording.
    std::optional<Zeitpunkt> aufnahmeBeginn;
    double letzteAufnahmeDauer = 0;
    // When the dictation's first stream began to record (a moment before the recording begins: its
    // start, the file's first samples), and the time from there to the stop: what the file could hold.
    std::optional<Zeitpunkt> ersterStromstart;
    double letzteLaufzeit = 0;
    std::optional<float> pegelSpitze;
    std::optional<QString> letzterMitschnitt;
    std::optional<Zeitpunkt> pegelBlindBis;
    // What interrupted this recording, or ended it before the user did.
    std::optional<Mitschnittbefund::Stoerung> stoerung;
    // Seconds this recording's streams ran without samples (a source suspended or stalled, a server
    // that kept the rest).
    double fehlzeit = 0;

    // The watchdogs.
    Aufgabenfeld maxDauerWache;
    Aufgabenfeld pufferWache;
    Aufgabenfeld mitschnittWache;
    Aufgabenfeld friedhofWache;

private:
    // The watch's periods are in seconds; the clock takes milliseconds.
    static std::chrono::milliseconds inMs(double sekunden);
    // What one chain's buffer callback holds: its counters, box and throttle, the run weakly, and
    // the chain through its owner.
    struct PufferKontext;
    static void pufferEmpfangen(const PufferKontext& kontext, const PufferRef& puffer);

    Zeitpunkt jetzt() const;

    std::optional<MacAudioGeraet> gewuenschtesGeraet();
    void wahlFehlschlagMelden(const std::optional<MacAudioGeraet>& wunsch);
    void qualitaetPruefen(std::optional<MacAudioGeraet> geraet, std::optional<AudioFormat> format);
    void mitschnittSicherstellen();
    std::optional<AudioFormat> quellFormat() const;
    void pegelMelden(float pegel);
    void inFriedhof(std::unique_ptr<AudioSource> quelle);
    QCoro::Task<> friedhofAufraeumen(Abbruch abbruch);

    void pufferWacheStarten(const QString& anlass, double frist);
    QCoro::Task<> pufferWacheAblauf(Abbruch abbruch, QString anlass, double frist, int stand);
    // The watch of `anlass` found no buffer in `frist` seconds since `stand`.
    void stilleBewerten(const QString& anlass, double frist, int stand);
    // The recording waits for its sound server (told once), follows it when it answers again and
    // ends when it stays away past `tonserverFrist`. Neither counts as a rebuild of the device.
    void tonserverWarten(const Mikrofonzugang::Tonserverlage& lage);
    // Buffers came since the last look: the chain lived until now.
    void lebenszeichenNehmen();
    // The chain on the server that came back.
    void tonserverNeuBauen();
    // Buffers flow again.
    void tonserverZurueck();
    // The hint of the wait: whether what is said now still reaches the recording.
    void wartehinweisZeigen(const Mikrofonzugang::Tonserverlage& lage);
    void wartehinweisZuruecknehmen();
    void mitschnittWacheStarten();
    QCoro::Task<> mitschnittPruefen(Abbruch abbruch);
    void maxDauerWacheStarten();
    QCoro::Task<> maximaldauerErreicht(Abbruch abbruch);
    // A configuration change of the chain of `vonGeneration`: rebuilt unless it is an older chain's
    // or the echo of the chain's own start.
    void audioKonfigGewechsel(int vonGeneration);
    void aufnahmeketteNeuBauen(const QString& grund, bool stumm);
    // The device the running chain records from is no longer there (asks the sound server).
    bool geraetWeg();
    // Seconds the recording file lacked at the chain's last sign of life against the time since the
    // first stream began (the buffers on their way to it count as lacking): what went missing
    // before whatever happens now.
    double fehltBisher() const;
    void neuaufbauGebremst(const QString& grund, bool stumm);
    // No rebuild now (the cap or the brake: `anlass` names the watch, `nach` the log's "after …"):
    // a silent chain ends the recording, another one is watched once more.
    void ohneNeuaufbau(const QString& anlass, const QString& nach, bool stumm);
    // The recording file of this run lost its first buffer: the recording ends there.
    void mitschnittVerliert(const std::weak_ptr<DictationAudioFile>& datei);
    // Ends the recording before the user does, for `ursache`, with the hint that says so.
    void vorzeitigBeenden(Mitschnittbefund::Ursache ursache, const QString& hinweis);

    Uhr& m_uhr;
    Mikrofonzugang& m_mikrofone;
    QPointer<QObject> m_besitzer;
    Anschluss m_anschluss;
};
