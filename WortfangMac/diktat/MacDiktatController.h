#pragma once

#include "audio/AudioFormat.h"
#include "audio/AudioSource.h"
#include "audio/ErkennerFehler.h"
#include "audio/MacAudioGeraet.h"
#include "diktat/Aufgabenfeld.h"
#include "diktat/Aufnahmekette.h"
#include "diktat/DiktatAuftrag.h"
#include "diktat/DiktatKontext.h"
#include "diktat/Diktatzustellung.h"
#include "diktat/MacAXIdentitaet.h"
#include "diktat/MacDiktatPhase.h"
#include "diktat/MacZielApp.h"
#include "diktat/MacZielstand.h"
#include "diktat/Rettungsablage.h"
#include "diktat/StartFehler.h"
#include "diktat/Stufenzeiten.h"
#include "diktat/Zustellpaket.h"
#include "diktat/Zustellweg.h"
#include "grund/Abbruch.h"
#include "grund/DictationMode.h"
#include "politur/MacMotor.h"
#include "textregeln/MailStuecke.h"
#include "textregeln/ModusWahl.h"
#include "verlauf/MacVerlaufEintrag.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <tl/expected.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ActiveFileBox;
class DiktatMotoren;
class Mikrofonzugang;
class PufferZaehler;
class TranscriptionRun;
class Uhr;

// The dictation road from the hotkey to the delivery: one run at a time moves through its phases
// (idle, loading, recording, processing, done or failed), records the microphone into the on-device
// recogniser and, for Whisper and the cloud, into a recording file (through its `Aufnahmekette`,
// which keeps the audio chain alive), turns the recording into text, shapes it (signal word,
// replacement rules, polish, e-mail piece) and hands it to the delivery (`Diktatzustellung`, which
// it owns). An edit of a selected text takes the same road with a spoken instruction.
//
// One shared instance, made on first use and kept for the process; everything runs on the main
// thread. Its work runs in tasks on the main thread that hold it weakly and, after every wait,
// end quietly when they were cancelled or the phase is no longer the one they expect: a discard
// cancels them. Only the buffer callback runs on the audio delivery thread; it touches nothing but
// lock-guarded counters, the file box, the recogniser's feed and the level throttle, and reaches
// the controller through queued calls.
class MacDiktatController : public QObject {
    Q_OBJECT
    Q_PROPERTY(MacDiktatPhase phase READ phase NOTIFY phaseGeaendert)
    Q_PROPERTY(QString liveText READ liveText NOTIFY liveTextGeaendert)
    Q_PROPERTY(std::optional<QString> letzteMotorMeldung READ letzteMotorMeldung NOTIFY letzteMotorMeldungGeaendert)
    Q_PROPERTY(std::optional<MacDiktatController::AbbruchRueckfrage> abbruchRueckfrage READ abbruchRueckfrage NOTIFY
                   abbruchRueckfrageGeaendert)
    Q_PROPERTY(DiktatAuftrag auftrag READ auftrag NOTIFY auftragGeaendert)
    Q_PROPERTY(QList<MacDiktatController::MikrofonInfo> verfuegbareMikrofone READ verfuegbareMikrofone NOTIFY
                   verfuegbareMikrofoneGeaendert)
    Q_PROPERTY(
        std::optional<QString> gewaehltesMikrofonID READ gewaehltesMikrofonID NOTIFY gewaehltesMikrofonIDGeaendert)
    Q_PROPERTY(std::optional<MacDiktatController::LaufModus> laufModus READ laufModus WRITE setLaufModus NOTIFY
                   laufModusGeaendert)
    Q_PROPERTY(bool laufModusVerbraucht READ laufModusVerbraucht NOTIFY laufModusVerbrauchtGeaendert)

public:
    using Phase = MacDiktatPhase;
    using Ziel = MacZielstand<MacAXIdentitaet>;

    // The discard question pending in the overlay: the recording's length in whole seconds.
    struct AbbruchRueckfrage {
        int sekunden = 0;
        friend bool operator==(const AbbruchRueckfrage&, const AbbruchRueckfrage&) = default;
    };

    // A microphone of the menu.
    struct MikrofonInfo {
        QString id; // the UID
        QString name;
        friend bool operator==(const MikrofonInfo&, const MikrofonInfo&) = default;
    };

    // The mode of one run and where it came from.
    struct LaufModus {
        QString kennung; // a mode's stored id
        std::optional<QString> eigenerModusID;
        ModusWahl::Quelle quelle = ModusWahl::Quelle::global;
        bool autoSendErlaubt = true;

        LaufModus() = default;
        // The custom mode refines the run when it is active, its base is the global mode and the
        // run's mode is that base.
        LaufModus(DictationMode modus, ModusWahl::Quelle quelle, bool autoSend);
        // The custom mode's name, else the user's name of the built-in mode, else its title.
        QString anzeigeName() const;

        friend bool operator==(const LaufModus&, const LaufModus&) = default;
    };

    // What a restart on another microphone carries over.
    struct Vorgabe {
        std::optional<DiktatKontext> kontext;
        std::optional<LaufModus> modus;
        std::optional<Ziel> ziel;
        QString sprache;
    };

    // What the delivery gets for a finished dictation and for a finished edit.
    using Zustellpaket = ::Zustellpaket;
    using Bearbeitungspaket = ::Bearbeitungspaket;

    // Why a start failed.
    using StartFehler = ::StartFehler;

    // The pieces the controller works with; `system()` for the application.
    struct Umgebung {
        Uhr* uhr = nullptr;
        Mikrofonzugang* mikrofone = nullptr;
        DiktatMotoren* motoren = nullptr;
        // Whether the onboarding window is the key window (it takes the dictation then); none: never.
        std::function<bool()> onboardingVorn;
        static Umgebung system();
    };

    using Aufbauzeiten = Aufnahmekette::Aufbauzeiten;

    using Zeitpunkt = std::chrono::nanoseconds; // on the clock's monotonic time line

    // Limits.
    static constexpr double rueckfrageAb = 30.0;
    static constexpr std::chrono::milliseconds rueckfrageFrist{10000};
    static constexpr std::chrono::milliseconds anlaufPause{150};
    static constexpr std::chrono::milliseconds maximaldauer = Aufnahmekette::maximaldauer;
    static constexpr std::chrono::milliseconds friedhofFrist = Aufnahmekette::friedhofFrist;
    static constexpr double stilleSchwelle = 0.01;
    static constexpr int neuaufbauDeckel = Aufnahmekette::neuaufbauDeckel;
    // Rescued recordings kept, the newest first.
    static constexpr int rettungenHoechstens = Rettungsablage::hoechstens;

    static MacDiktatController& shared();
    explicit MacDiktatController(Umgebung umgebung, QObject* parent = nullptr);
    ~MacDiktatController() override;

    // ---- Published state ----
    const Phase& phase() const { return m_phase; }
    const QString& liveText() const { return m_liveText; }
    const std::optional<QString>& letzteMotorMeldung() const { return m_letzteMotorMeldung; }
    const std::optional<AbbruchRueckfrage>& abbruchRueckfrage() const { return m_abbruchRueckfrage; }
    const DiktatAuftrag& auftrag() const { return m_auftrag; }
    const QList<MikrofonInfo>& verfuegbareMikrofone() const { return m_verfuegbareMikrofone; }
    const std::optional<QString>& gewaehltesMikrofonID() const { return m_gewaehltesMikrofonID; }
    const std::optional<LaufModus>& laufModus() const { return m_laufModus; }
    // The mode wheel changes the run's mode while `wirksamerLaufModus` holds.
    void setLaufModus(std::optional<LaufModus> modus);
    bool laufModusVerbraucht() const { return m_laufModusVerbraucht; }

    // The run's mode still applies and may be changed: a dictation loading, recording or
    // processing whose mode the finish has not taken over yet.
    bool wirksamerLaufModus() const;
    // "dictation_mode" of the settings; `message` when missing or unknown.
    static DictationMode globalerModus();

    // The delivery of this controller's texts and what the pastes before left behind.
    Diktatzustellung& zustellung() { return m_zustellung; }
    const Diktatzustellung& zustellung() const { return m_zustellung; }
    // Where finished texts go: `weg` (a test's catcher; it must outlive its use), or the delivery
    // again with none.
    void zustellwegSetzen(Zustellweg* weg);
    // The delivery itself (history entry, transcript entry, e-mail pieces, sentence continuation
    // and the paste through the text insertion), with the run's mode's say on the automatic send.
    // Never fail; true when the text went out (or the onboarding window took it).
    QCoro::Task<bool> zustellen(Zustellpaket paket);
    QCoro::Task<bool> bearbeitungZustellen(Bearbeitungspaket paket);

    // Whether the run only waits for its paste: its target has not fetched the text yet, or another
    // paste holds the clipboard. A new dictation may start then; the paste goes on by itself.
    bool nurEinfuegungOffen() const;

    // ---- Operations (main thread) ----
    // Starts a dictation from idle, done or error, or while the run only waits for its paste (that
    // paste goes on and tells its own outcome); ignored while a run is under way otherwise.
    void diktatStarten(std::optional<Vorgabe> vorgabe = std::nullopt);
    // Starts an edit of the selected text, after its checks (each refusal is one overlay hint).
    void bearbeitungStarten();
    // Ends the recording and processes it; nothing outside recording.
    void stoppen();
    // The cancel key (`bestaetigt` false) or the overlay's discard button (true): discards at once
    // or first asks, for a long recording and always while processing.
    void abbrechen(bool bestaetigt);
    void rueckfrageBeenden();
    // Drops the run in any phase; with `mitMeldung` an audible recording is kept for 24 hours.
    void verwerfen(bool mitMeldung);
    // Shows a result phase and returns to idle after `dauer` seconds unless the phase changed.
    void endphase(const Phase& phase, double dauer);

    // Launch set-up: microphones, device watch, speech-model check, Whisper preload, recordings a
    // crashed run left behind, clean-ups; and what happens to a running dictation at quit.
    void einrichten();
    // At quit (the end of the event loop: "Beenden", SIGTERM, logout): no run starts any more; a
    // running recording is closed and kept with the rescued recordings, the on-device engine's live
    // text goes into the history; both are logged, and the run's tasks are cancelled. Then a paste
    // whose target may still answer its keystroke is waited for (at most its bound for a late fetch,
    // the event loop turning) and the user's clipboard is given back
    // (`Diktatzustellung::programmendeAbwarten`).
    void beimBeenden();
    // Every recording a run that never ended (a crash, a kill, a power cut) left in the recording
    // folder, or in the runtime folder where earlier versions wrote them, is kept with the rescued
    // recordings (at launch, before the clean-up of old recordings).
    void liegengebliebeneRetten();
    // Tells once, with the button that shows it, what was kept while nobody could be told: a
    // recording of a run the program's end cut off, or one a crash left (at launch, after the rescue).
    void ungemeldeteMelden();
    void mikrofoneAktualisieren();
    // The menu's choice (none: system default); while recording the dictation restarts on it.
    void mikrofonWaehlen(const std::optional<QString>& id);
    QString mikrofonMenueTitel() const;
    QString mikrofonHinweis() const;
    // A status text of the speech-asset preparation; nothing when `still`.
    void overlayMeldung(const QString& text, bool still);
    // Lets the phase sounds follow this controller's phase (once per process; the start-up calls it).
    void toeneStarten();

    // ---- Recordings (kept by the `Rettungsablage`) ----
    // Moves a recording into the folder of rescued recordings as "gerettet-<zeitstempel>.m4a" (the
    // time of `zeit`, now when invalid), never over an earlier one, and keeps the newest
    // `rettungenHoechstens` there. Its path, or none (logged; the recording then stays where it was).
    std::optional<QString> rettungsnetz(const QString& aufnahme, const QDateTime& zeit = QDateTime());
    // Shows the file selected in the file manager (through the shared Arbeitsflaeche).
    static void aufnahmeZeigen(const QString& datei);
    // Removes kept discards older than 24 hours, then the oldest beyond 12 files or 60 MB.
    static void verworfeneAufraeumen();
    static void verworfeneAufraeumen(const QString& ordner, const QDateTime& jetzt);
    // "yyyy-MM-dd-HHmmss" in local time.
    static QString zeitstempel(const QDateTime& zeit);
    // The folders of kept discards and of rescued recordings, in the data folder.
    static QString verworfenOrdner();
    static QString rettungsOrdner();

    // ---- Inspection (tests, diagnosis) ----
    const std::optional<DiktatKontext>& laufKontext() const { return m_laufKontext; }
    const std::optional<Ziel>& laufZiel() const { return m_laufZiel; }
    const QString& laufSprache() const { return m_laufSprache; }
    MacMotor laufenderMotor() const { return m_laufenderMotor; }
    AudioSource* audio() const { return m_kette.audio.get(); }
    TranscriptionRun* run() const { return m_run.get(); }
    ActiveFileBox& fileBox() const { return *m_kette.fileBox; }
    int pufferStand() const;
    int diktatPufferStand() const;
    int mitschnittStand() const;
    std::optional<float> pegelSpitze() const { return m_kette.pegelSpitze; }
    const std::optional<QString>& letzterMitschnitt() const { return m_kette.letzterMitschnitt; }
    double letzteAufnahmeDauer() const { return m_kette.letzteAufnahmeDauer; }
    double letzteLaufzeit() const { return m_kette.letzteLaufzeit; }
    int neuaufbauZaehler() const { return m_kette.neuaufbauZaehler; }
    int kettenGeneration() const { return m_kette.generation; }
    const QSet<QString>& probierteMikrofone() const { return m_kette.probierteMikrofone; }
    const std::optional<MacAudioGeraet>& wirksamesMikrofon() const { return m_kette.wirksamesMikrofon; }
    const std::optional<MacAudioGeraet>& rueckfallMikrofon() const { return m_kette.rueckfallMikrofon; }
    bool geraetewahlUebergangen() const { return m_kette.geraetewahlUebergangen; }
    int friedhofGroesse() const { return int(m_kette.friedhof.size()); }
    bool spracheInstalliert() const { return m_spracheInstalliert; }
    const std::optional<QString>& spracheGemessenFuer() const { return m_spracheGemessenFuer; }
    bool geraeteBeobachterLaeuft() const { return m_geraeteBeobachterLaeuft; }
    // The language of a run from a language code ("de-DE" when empty).
    static QString laufspracheAus(const QString& sprachCode);

Q_SIGNALS:
    void phaseGeaendert();
    void liveTextGeaendert();
    void letzteMotorMeldungGeaendert();
    void abbruchRueckfrageGeaendert();
    void auftragGeaendert();
    void verfuegbareMikrofoneGeaendert();
    void gewaehltesMikrofonIDGeaendert();
    void laufModusGeaendert();
    void laufModusVerbrauchtGeaendert();

private:
    using Aufgabe = Aufgabenfeld;
    using Koerper = std::function<QCoro::Task<>(Abbruch)>;
    enum class Rennausgang { text, fehler, frist };
    struct FinishAusgang {
        Rennausgang art = Rennausgang::frist;
        QString text;
        QString fehler;
    };
    Uhr& uhr() const { return *m_umgebung.uhr; }
    Zeitpunkt jetzt() const;

    // Published writes.
    void setPhase(const Phase& phase);
    void setLiveText(const QString& text);
    void setLetzteMotorMeldung(const std::optional<QString>& meldung);
    void setAuftrag(const DiktatAuftrag& auftrag);
    void setAbbruchRueckfrage(const std::optional<AbbruchRueckfrage>& frage);
    void setLaufModusVerbraucht(bool verbraucht);
    void pegelAnzeigen(float pegel);

    // A new discard token for the run's paste, kept for `verwerfen`.
    Abbruch einfuegungVerwerfenBeginnen();
    static void abbrechenUndLeeren(Aufgabe& feld);
    // Cancels the task in `feld` and starts `koerper` there with a new token.
    void wacheStarten(Aufgabe& feld, Koerper koerper);

    // Start (MacDiktatControllerStart.cpp).
    QCoro::Task<> startAufgabe(Abbruch abbruch, std::optional<Vorgabe> vorgabe, std::optional<MacZielApp> app);
    QCoro::Task<> aufnahmeStarten(Abbruch abbruch);
    // Whisper or the cloud records without the on-device recogniser: logged every time, told once
    // until a run has its recogniser again.
    void ohneLiveText(const ErkennerFehler& fehler);
    LaufModus modusAusKategorie(ModusAutomatik::Kategorie kategorie, bool automatik) const;
    void motorFestlegen();

    // Edit start (MacDiktatControllerBearbeitung.cpp).
    QCoro::Task<> bearbeitungPruefen(Abbruch abbruch);
    std::optional<MacZielApp> bearbeitungVorbereiten();
    QCoro::Task<> bearbeitungAufgabe(Abbruch abbruch, std::optional<MacZielApp> app);

    // Stop and discard (MacDiktatControllerStopp.cpp).
    // The discard without its hint; with `sichern` an audible recording is kept, and returned.
    std::optional<QString> laufVerwerfen(bool sichern);
    std::optional<QString> verworfeneSichern();
    void aufnahmeAbbauen();
    void rueckfrageStellen(double laenge);
    QCoro::Task<> rueckfrageAblauf(Abbruch abbruch);
    QCoro::Task<> endphaseAufgabe(Abbruch abbruch, Phase phase, double dauer);

    // Launch set-up (MacDiktatControllerEinrichten.cpp).
    QCoro::Task<> spracheMessen(QString tag);
    // What the restart after a microphone change adds to the message of its failed start: where
    // the recording so far was kept.
    struct Neustartvermerk {
        QString satz;
        std::optional<QString> datei; // a kept recording the failure's button reveals
    };

    // The on-device engine's text so far goes into the history as a delivery would put it there
    // (not an edit's instruction); `anlass` begins the log line. False when there was nothing to
    // keep (MacDiktatControllerBeenden.cpp).
    bool liveTextImVerlaufSichern(const QString& anlass);
    // What the program's end keeps of a run under way (`beimBeenden`).
    void laufBeimBeendenSichern();
    // A run's text into the history under `motorLabel`, as a delivery would put it there; the log
    // line begins with `protokoll`.
    void imVerlaufSichern(const QString& text, const QString& motorLabel, const QString& protokoll);

    // Finish, first half (MacDiktatControllerAbschluss.cpp).
    QCoro::Task<> abschliessenUndZustellen(Abbruch abbruch, double dauer, QDateTime endzeit, Stufenzeiten stufen);
    QCoro::Task<FinishAusgang> finishRennen(std::shared_ptr<TranscriptionRun> run, double frist, Abbruch abbruch);
    // The finish's fallback messages (MacDiktatControllerRueckfall.cpp). Why the cloud engine had no
    // key to work with; none when it has one.
    static std::optional<QString> ohneCloudSchluessel();
    // The message of a fallback for `grund`: the on-device text was used, or, without a run of the
    // on-device recogniser (`mitLauf` false), why nothing could stand in.
    QString rueckfallMeldung(const QString& grund, bool mitLauf) const;
    // Logs which engine failed and why, and what the on-device recogniser had in its place.
    void motorRueckfallProtokollieren(const QString& meldung, bool mitLauf, const QString& transkript);
    // The hint of a run whose recording was rescued as `datei`: `kopf` says what became of a run
    // without text, `grund` the run's message when there was one; without `kopf` the reason says it.
    static QString gesichertHinweis(const QString& kopf, const std::optional<QString>& grund, const QString& datei);
    // Shows that hint for the recording rescued as `datei`, with the button that shows the file, and
    // logs it, also where no overlay shows it.
    static void gerettetMelden(const QString& kopf, const std::optional<QString>& grund, const QString& datei);
    // Finish, second half (MacDiktatControllerText.cpp).
    // `meldung` is the run's one message; `gerettet` the rescued recording the hint names.
    QCoro::Task<> textZustellen(Abbruch abbruch, QString transkript, QString motorLabel, std::optional<QString> meldung,
                                std::optional<QString> gerettet, double dauer, QDateTime endzeit, Stufenzeiten stufen);
    // The run's words are in the history (or went nowhere): neither its transcript nor its
    // recording is kept any longer.
    void imVerlaufGesichert();
    QCoro::Task<> bearbeitungAbschliessen(Abbruch abbruch, QString anweisung, QString motorLabel);
    // The end phase after the delivery: done, or failed with the insertion's warning kept.
    void zustellungBeenden(bool zugestellt);

    // Recording start (MacDiktatControllerAufnahme.cpp).
    QCoro::Task<> aufnahmeBeginnen(Abbruch abbruch);
    void startFehlschlag(const StartFehler& fehler);

    // The defaults for the pieces left out.
    static Umgebung vervollstaendigt(Umgebung umgebung);
    // What the recording chain asks of the run.
    Aufnahmekette::Anschluss kettenAnschluss();

    Umgebung m_umgebung;
    Rettungsablage m_ablage;
    Diktatzustellung m_zustellung;
    Zustellweg* m_zustellweg = &m_zustellung;

    // Published.
    Phase m_phase;
    QString m_liveText;
    std::optional<QString> m_letzteMotorMeldung;
    std::optional<AbbruchRueckfrage> m_abbruchRueckfrage;
    DiktatAuftrag m_auftrag;
    QList<MikrofonInfo> m_verfuegbareMikrofone;
    std::optional<QString> m_gewaehltesMikrofonID;
    std::optional<LaufModus> m_laufModus;
    bool m_laufModusVerbraucht = false;

    // The run.
    std::optional<DiktatKontext> m_laufKontext;
    std::optional<Ziel> m_laufZiel;
    QString m_laufSprache = QStringLiteral("de-DE");
    MacMotor m_laufenderMotor = MacMotor::appleLokal;
    bool m_spracheInstalliert = false;
    std::optional<QString> m_spracheGemessenFuer;
    bool m_geraeteBeobachterLaeuft = false;
    // The program's end has begun: no run starts, no recording is stopped into a paste.
    bool m_beendet = false;
    // The hint last shown for recording without live text; a new reason is told again.
    std::optional<QString> m_ohneLiveTextGemeldet;
    // Why this run records without the on-device recogniser; none while it has one.
    std::optional<QString> m_ohneLiveTextGrund;
    // Set while the restart after a microphone change has not yet reached the recording.
    std::optional<Neustartvermerk> m_neustartVermerk;
    // The finish's transcript until the delivery has written it into the history; the end of the
    // program puts it there meanwhile.
    struct OffenesTranskript {
        QString text;
        QString motorLabel;
    };
    std::optional<OffenesTranskript> m_offenesTranskript;

    // The audio chain of the recording, its device choice and its watchdogs.
    Aufnahmekette m_kette;
    // The transcription run the chain feeds.
    std::shared_ptr<TranscriptionRun> m_run;

    // Tasks.
    Aufgabe m_startTask;
    Aufgabe m_verarbeitung;
    // The discard of the run's paste: a discard reaches it, a new dictation that leaves it to itself
    // forgets it.
    Aufgabe m_einfuegungVerwerfen;
    // The run awaits its delivery.
    bool m_zustellungLaeuft = false;
    Aufgabe m_endphasenRuecksetzer;
    Aufgabe m_rueckfrageWache;
};

Q_DECLARE_METATYPE(MacDiktatController::AbbruchRueckfrage)
Q_DECLARE_METATYPE(MacDiktatController::MikrofonInfo)
Q_DECLARE_METATYPE(MacDiktatController::LaufModus)
