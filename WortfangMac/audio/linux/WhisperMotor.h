#pragma once

#include <QString>
#include <QStringList>

#include <tl/expected.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct whisper_context;
struct whisper_state;

// A loaded whisper.cpp model. Made by `laden` from a file whose checksum the caller has already
// checked: a file that ends too early is refused here, but whisper.cpp takes any bytes of the
// right length for weights. Thread-safe: every transcription works in a state of its own, so
// several may run at once on one model.
class WhisperMotor {
public:
    // What a transcription asks of whisper.cpp (greedy decoding).
    struct Optionen {
        std::optional<QString> sprache; // whisper.cpp's code ("de"); none: detect
        float temperatur = 0.0f;
        float temperaturSchritt = 0.2f; // 0: no fallback to higher temperatures
        int kandidaten = 5;             // decoders sampled at a temperature above 0
        float entropieSchwelle = 2.4f;
        float logProbSchwelle = -1.0f;
        float keineSpracheSchwelle = 0.6f;
        bool leerUnterdruecken = false;
        bool nichtSprachlichesUnterdruecken = false;
        bool ohneZeitmarken = false;
        bool einSegment = false;
        int maxTokens = 0;    // per segment; 0: no limit
        int audioKontext = 0; // encoder frames (50 per second); 0: the model's 30 s
        QString prompt;       // text the decoder is primed with
        int threads = 2;
    };

    ~WhisperMotor();
    WhisperMotor(const WhisperMotor&) = delete;
    WhisperMotor& operator=(const WhisperMotor&) = delete;

    // How whisper.cpp computes attention. `standard` is what bench_whisper measured faster on the
    // CPU path (flash attention: about a fifth faster and less memory for its buffers).
    enum class Aufmerksamkeit { standard, flash, klassisch };

    // Blocking; reads the file with several threads. The error text when the file cannot be read,
    // ends too early or whisper.cpp refuses it. Loads the weights only: every transcription brings
    // its own working memory (`Arbeitsplatz`).
    static tl::expected<std::shared_ptr<WhisperMotor>, QString>
    laden(const QString& pfad, Aufmerksamkeit aufmerksamkeit = Aufmerksamkeit::standard);

    bool mehrsprachig() const;
    int audioKontextMax() const;
    // Tokens of `text` below the first special token (what a prompt of that text costs).
    int promptTokens(const QString& text) const;

    // whisper.cpp's working memory for one transcription at a time (buffers, caches). Making one
    // costs about as much as a short decode, so a stream keeps its own.
    class Arbeitsplatz;
    std::unique_ptr<Arbeitsplatz> arbeitsplatz() const;

    // Called on the run's thread each time whisper.cpp moves on (a window of the audio begins, its
    // segments are decoded), with the share of the audio done so far, 0 to 1.
    using Fortschritt = std::function<void(double anteil)>;
    // Counts up with every step whisper.cpp computes (each operation of its graphs: many a second
    // even inside a window's encoder pass, which on a busy CPU may take a minute). A count that
    // stands still is a run that has stalled, not one that is slow.
    using Lebenszeichen = std::atomic<quint64>;

    // The texts of the segments of 16 kHz mono audio, in `platz` or in a fresh working memory.
    // Blocking; stops within one step of whisper.cpp's graphs after `abbruch` is set (then the
    // error "abgebrochen"), also inside a window's encoder pass.
    tl::expected<QStringList, QString> transkribieren(const std::vector<float>& proben, const Optionen& optionen,
                                                      const std::atomic<bool>* abbruch, Arbeitsplatz* platz = nullptr,
                                                      const Fortschritt& fortschritt = {},
                                                      Lebenszeichen* lebenszeichen = nullptr) const;

    // Whether whisper.cpp knows a language by its short code ("de"); its table of codes.
    static bool kenntSprache(const QString& code);
    static QStringList sprachen();
    // What a run is for, which decides its share of the cores: a whole recording, which the user
    // waits for, may take all idle cores; the live updates share the machine with the recording
    // and the desktop and take at most half of them.
    enum class Einsatz { aufnahme, live };
    // Threads for a run started now, from this machine's cores and their use. For a recording,
    // the cores other programs keep busy now (a look of a tenth of a second, blocking); for the
    // live updates, which run back to back, the one-minute load average.
    static int threads(Einsatz einsatz);
    // The choice itself: the cores the process may use, the cores busy with other work if known.
    // Only idle cores count; at least 1 and at most 4.
    static int threads(Einsatz einsatz, int kerne, std::optional<double> belegt);

private:
    explicit WhisperMotor(whisper_context* kontext);
    whisper_context* m_kontext;
};

class WhisperMotor::Arbeitsplatz {
public:
    explicit Arbeitsplatz(whisper_state* zustand)
        : m_zustand(zustand)
    {}
    ~Arbeitsplatz();
    Arbeitsplatz(const Arbeitsplatz&) = delete;
    Arbeitsplatz& operator=(const Arbeitsplatz&) = delete;

    whisper_state* zustand() const { return m_zustand; }

private:
    whisper_state* m_zustand;
};
