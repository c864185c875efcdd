#pragma once

#include "audio/ErkennerSitzung.h"
#include "audio/SprachPause.h"
#include "audio/linux/WhisperMotor.h"

#include <QFuture>
#include <QPromise>

#include <atomic>
#include <mutex>
#include <thread>

class WhisperSprachpaket;

// One analysis on whisper.cpp, on a sliding window over the audio that has not been settled yet:
// about every second of new audio a volatile result from that window; a final one when the
// speaker pauses (the level falls under the noise floor's threshold for a while) or the window
// reaches its limit (then it is cut at its quietest point); at the end of the input one decode of
// the tail only, or none when the latest volatile result already covers it. Windows without
// speech are never decoded (whisper.cpp makes up text for silence); whisper.cpp's own no-speech
// test guards the rest. Each result carries its own leading blank (none for scripts without
// spaces between words).
//
// The work runs on a thread of the session; cancelling sets a flag that whisper.cpp checks
// between its steps, so the thread stops at once.
class WhisperStromSitzung final : public ErkennerSitzung {
public:
    struct Takt {
        qint64 volatil = 16000;        // new audio between volatile results (1 s)
        qint64 pause = 9600;           // silence that settles the window (0.6 s)
        qint64 fenster = 160000;       // window limit (10 s)
        qint64 schnittBereich = 48000; // where a long window may be cut (its last 3 s)
        qint64 mindestlaenge = 19200;  // shorter windows are padded with silence (1.2 s)
        qint64 stilleBehalten = 4800;  // silence kept before the next speech (0.3 s)
        int audioKontext = 512;        // encoder frames for windows up to 10.24 s
        int threads = 0;               // 0: from the cores and load (WhisperMotor::threads)
        // When more than one step of audio came in while an update was decoded, the updates fall
        // behind the speaker: until they catch up the window is settled at this shorter limit.
        qint64 kurzesFenster = 80000; // 5 s
    };

    // The pacing while updates keep up, or the shorter one while they fall behind.
    static Takt taktFuer(const Takt& takt, bool imRueckstand);
    // Whether `zulauf` samples that came in during one decode mean the updates fall behind.
    static bool imRueckstand(const Takt& takt, qint64 zulauf) { return zulauf > takt.volatil; }

    WhisperSprachpaket& paket() const { return *m_paket; }

    WhisperStromSitzung(std::shared_ptr<WhisperSprachpaket> paket, QString tag, Takt takt);
    ~WhisperStromSitzung() override;

    QCoro::Task<tl::expected<void, ErkennerFehler>> kontextSetzen(QStringList begriffe) override;
    QCoro::Task<tl::expected<void, ErkennerFehler>> starten(std::shared_ptr<EingabeStrom> eingabe,
                                                            ErgebnisRueckruf ergebnis) override;
    QCoro::Task<tl::expected<void, ErkennerFehler>> abschliessen(Abbruch abbruch) override;
    void ergebnisseAbbrechen() override;

    // How many decodes ran (tests and benchmarks).
    int dekodierungen() const { return m_dekodierungen.load(); }

    // How a window of `proben` samples (already padded) is decoded: greedy without fallback, one
    // segment without timestamps, blanks and non-speech tokens suppressed, at most 24 + 6 tokens
    // per second, the encoder cut to the window (512 frames up to 10.24 s).
    static WhisperMotor::Optionen fensterOptionen(qsizetype proben, const Takt& takt, int audioKontextMax,
                                                  std::optional<QString> sprache, QString prompt);

private:
    using Ende = tl::expected<void, ErkennerFehler>;

    void arbeiten();
    tl::expected<QString, QString> dekodieren(const std::vector<float>& proben, qsizetype bis);
    void liefern(const QString& roh, bool endgueltig);

    std::shared_ptr<WhisperSprachpaket> m_paket;
    const QString m_tag;
    const Takt m_takt;
    Takt m_jetzt;                   // m_takt, or its shorter form while updates fall behind (worker only)
    bool m_nachDekodierung = false; // the next intake is what came in during a decode (worker only)
    std::optional<QString> m_whisperSprache;
    bool m_ohneLeerzeichen = false;
    QString m_prompt;

    std::shared_ptr<WhisperMotor> m_motor;
    std::unique_ptr<WhisperMotor::Arbeitsplatz> m_arbeitsplatz; // the worker's own
    std::shared_ptr<EingabeStrom> m_strom;
    ErgebnisRueckruf m_rueckruf;
    std::mutex m_rueckrufSperre;
    std::atomic<bool> m_abbruch{false};
    std::atomic<int> m_dekodierungen{0};
    QPromise<Ende> m_ende;
    QFuture<Ende> m_endeZukunft;
    bool m_gestartet = false;
    std::thread m_thread;
};
