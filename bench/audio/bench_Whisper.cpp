// What one live update of the on-device recogniser costs (tiny- and base-shaped models, threads,
// flash attention or not); what loading the model costs with whisper.cpp's reader and ours, and
// with and without the checksum note; and our whole Whisper path against whisper.cpp's own
// command-line example on the same model and file, each in a process of its own, wall time and
// peak memory side by side (budget: time ratio at most 1.0, memory within 10 MB plus our
// process's own baseline). The models are the generated random-weight ones of the build: their
// text is meaningless, their shapes and costs are real.
#include "audio/PruefVermerk.h"
#include "audio/Pruefsumme.h"
#include "audio/WhisperLadung.h"
#include "audio/WhisperMac.h"
#include "audio/linux/FfmpegBibliothek.h"
#include "audio/linux/WhisperMotor.h"
#include "audio/linux/WhisperStromSitzung.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <whisper.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <numbers>
#include <optional>

namespace {

extern "C" char** environ;

// The threads both sides of a comparison get: "--whisper_threads=N" when given, else what the
// program itself would take for a recording now (the idle cores, at most four). Chosen once and
// fixed for the run, so that the load of a shared machine cannot give one side fewer than the
// other; on a busy machine a fixed min(4, cores) let ggml's waiting workers spin against the
// other builds, and one run took minutes.
int gewaehlteThreads = 0;

int vergleichsThreads()
{
    if (gewaehlteThreads <= 0)
        gewaehlteThreads = WhisperMotor::threads(WhisperMotor::Einsatz::aufnahme);
    return gewaehlteThreads;
}

// Takes "--whisper_threads=N" out of the arguments (Google Benchmark refuses flags it does not know).
void threadsAusArgumenten(int& argc, char** argv)
{
    constexpr char schalter[] = "--whisper_threads=";
    int behalten = 1;
    for (int i = 1; i < argc; ++i) {
        if (qstrncmp(argv[i], schalter, sizeof(schalter) - 1) == 0)
            gewaehlteThreads = std::clamp(QByteArray(argv[i] + sizeof(schalter) - 1).toInt(), 1, 64);
        else
            argv[behalten++] = argv[i];
    }
    argc = behalten;
}

QString modell(const char* form)
{
    return QStringLiteral(WORTFANG_TESTMODELLE) + QStringLiteral("/ggml-") + QString::fromLatin1(form) +
           QStringLiteral(".bin");
}

std::vector<float> stimme(double sekunden)
{
    std::vector<float> p(std::size_t(sekunden * 16000));
    for (std::size_t i = 0; i < p.size(); ++i) {
        const double t = double(i) / 16000.0;
        double wert = 0;
        for (int h = 1; h <= 5; ++h)
            wert += std::sin(2 * std::numbers::pi * 140 * h * t) / h;
        p[i] = float(0.25 * (0.6 + 0.4 * std::sin(2 * std::numbers::pi * 3 * t)) * wert);
    }
    return p;
}

// 16 kHz mono 16-bit WAV, which both sides read.
QString wavSchreiben(const QString& pfad, const std::vector<float>& proben)
{
    QFile f(pfad);
    f.open(QIODevice::WriteOnly);
    auto u32 = [&](quint32 v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](quint16 v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const quint32 daten = quint32(proben.size() * 2);
    f.write("RIFF");
    u32(36 + daten);
    f.write("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(16000);
    u32(32000);
    u16(2);
    u16(16);
    f.write("data");
    u32(daten);
    for (float x : proben)
        u16(quint16(qint16(std::clamp(x, -1.0f, 1.0f) * 32767)));
    return pfad;
}

void liveUpdate(benchmark::State& state, const char* form)
{
    const int threads = int(state.range(1));
    const bool flash = state.range(2) != 0;
    auto motor = WhisperMotor::laden(modell(form), flash ? WhisperMotor::Aufmerksamkeit::flash
                                                         : WhisperMotor::Aufmerksamkeit::klassisch);
    if (!motor) {
        state.SkipWithError("Modell fehlt");
        return;
    }
    const double sekunden = double(state.range(0));
    std::vector<float> fenster = stimme(sekunden);
    WhisperStromSitzung::Takt takt;
    takt.threads = threads;
    const WhisperMotor::Optionen o = WhisperStromSitzung::fensterOptionen(
        qsizetype(fenster.size()), takt, (*motor)->audioKontextMax(), QStringLiteral("de"), QString());
    // A stream keeps its working memory; the first decode in it is not counted.
    auto platz = (*motor)->arbeitsplatz();
    (*motor)->transkribieren(fenster, o, nullptr, platz.get());
    for (auto _ : state) {
        auto r = (*motor)->transkribieren(fenster, o, nullptr, platz.get());
        benchmark::DoNotOptimize(r);
    }
    state.SetLabel(QStringLiteral("%1 s Fenster, %2 Threads, %3")
                       .arg(sekunden)
                       .arg(threads)
                       .arg(flash ? QStringLiteral("Flash-Attention") : QStringLiteral("klassisch"))
                       .toStdString());
}

// A whole recording through the engine with both kinds of attention: what decides the default.
void aufnahme(benchmark::State& state)
{
    const bool flash = state.range(0) != 0;
    auto motor = WhisperMotor::laden(modell("base"), flash ? WhisperMotor::Aufmerksamkeit::flash
                                                           : WhisperMotor::Aufmerksamkeit::klassisch);
    if (!motor) {
        state.SkipWithError("Modell fehlt");
        return;
    }
    const std::vector<float> proben = stimme(20);
    WhisperMotor::Optionen o;
    o.sprache = QStringLiteral("de");
    o.temperaturSchritt = 0.0f;
    o.threads = vergleichsThreads();
    for (auto _ : state) {
        auto r = (*motor)->transkribieren(proben, o, nullptr);
        benchmark::DoNotOptimize(r);
    }
    state.SetLabel(flash ? "Flash-Attention" : "klassisch");
}

// Loading the model before the engine can run: checksum read every time against the note beside
// the model, which spares it while the file stays as it was.
void modellLaden(benchmark::State& state)
{
    const bool vermerk = state.range(0) != 0;
    QTemporaryDir ordner;
    const QString datei = ordner.filePath(QStringLiteral("ggml-base.bin"));
    QFile::copy(modell("base"), datei);
    const QByteArray sha1 = Pruefsumme::sha1(datei).value_or(QByteArray());
    PruefVermerk::merken(datei, sha1);
    for (auto _ : state) {
        const bool gut = vermerk ? PruefVermerk::stimmt(datei, sha1) : Pruefsumme::stimmt(datei, sha1);
        auto motor = WhisperMotor::laden(datei);
        if (!gut || !motor) {
            state.SkipWithError("Modell nicht geladen");
            return;
        }
    }
    state.SetLabel(vermerk ? "Prüfvermerk" : "Prüfsumme bei jedem Laden");
}

// Our whole path in a process of its own: WhisperMac loads the model (checksum note, whisper.cpp),
// decodes the file and transcribes it with the engine's options (no temperature fallback on either
// side: random weights would fail every try).
struct Vergleich {
    QTemporaryDir ordner;
    QString wav;
    QString modellOrdner;
    QByteArray sha1;

    Vergleich()
    {
        wav = wavSchreiben(ordner.filePath(QStringLiteral("aufnahme.wav")), stimme(20));
        modellOrdner = ordner.filePath(QStringLiteral("Modelle"));
        sha1 = Pruefsumme::sha1(modell("base")).value_or(QByteArray());
        // Written here once: the runs in their own processes share these settings and only read them.
        UserDefaults::standard().set(Einstellung::macWhisperModell.name(), WhisperModellKarte::klein());
        auto whisper = erstellen(modellOrdner, sha1);
        const QString ziel = whisper->modellDatei(WhisperModellKarte::klein());
        QDir().mkpath(QFileInfo(ziel).absolutePath());
        QFile::copy(modell("base"), ziel);
    }

    static std::unique_ptr<WhisperMac> erstellen(const QString& modellOrdner, const QByteArray& sha1, int threads = 0)
    {
        WhisperMac::Umgebung u = WhisperMac::Umgebung::system();
        u.threads = threads;
        u.modellOrdner = modellOrdner;
        for (WhisperModellKarte& k : u.karten)
            k.sha1 = sha1;
        u.temperaturRueckfall = false;
        u.schlafSperre = nullptr;
        return std::make_unique<WhisperMac>(u, UserDefaults::standard());
    }
};

// The child's side of `unser`: load, transcribe, report the length of the text.
int unserLauf(const QString& modellOrdner, const QByteArray& sha1, const QString& wav, int threads)
{
    auto whisper = Vergleich::erstellen(modellOrdner, sha1, threads);
    const std::shared_ptr<WhisperLadung> ladung = whisper->ladenFallsNoetig();
    // As at the program's start: FFmpeg, which reads the recordings, loads while the model does.
    FfmpegBibliothek::vorladen();
    if (ladung->laeuft()) {
        QEventLoop schleife;
        QObject::connect(ladung.get(), &WhisperLadung::fertig, &schleife, &QEventLoop::quit);
        schleife.exec();
    }
    if (!whisper->istBereit())
        return 2;
    const auto text = QCoro::waitFor(whisper->transkribiere(wav, QStringLiteral("de-DE"), 600));
    std::printf("%lld\n", text ? (long long)text->size() : -1LL);
    return text ? 0 : 3;
}

struct Lauf {
    double sekunden = 0;
    double spitzeMB = 0;
    bool gut = false;
};

// Runs a program to its end, its output discarded: wall time from start to exit, peak resident
// memory as the kernel counted it.
Lauf ausfuehren(const QStringList& argumente)
{
    std::vector<QByteArray> roh;
    for (const QString& a : argumente)
        roh.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : roh)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t aktionen;
    posix_spawn_file_actions_init(&aktionen);
    posix_spawn_file_actions_addopen(&aktionen, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&aktionen, 2, "/dev/null", O_WRONLY, 0);
    Lauf lauf;
    const auto start = std::chrono::steady_clock::now();
    pid_t kind = 0;
    if (posix_spawn(&kind, argv[0], &aktionen, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage verbrauch{};
        if (wait4(kind, &status, 0, &verbrauch) == kind) {
            lauf.sekunden = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            lauf.spitzeMB = double(verbrauch.ru_maxrss) / 1024.0;
            lauf.gut = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
    }
    posix_spawn_file_actions_destroy(&aktionen);
    return lauf;
}

QString selbst;

// Both programs in turns on the same model and file, each with its best settings (whisper-cli's
// defaults: flash attention; greedy with five candidates and no fallback on both sides) and the
// same thread count (`vergleichsThreads`); a first round of each warms the page cache and writes
// our checksum note.
void gegenWhisperCli(benchmark::State& state)
{
    const QString cli = QStringLiteral(WORTFANG_WHISPER_CLI);
    if (cli.isEmpty() || !QFile::exists(cli)) {
        state.SkipWithError("whisper-cli nicht gebaut (-DWORTFANG_WHISPER_CLI=ON)");
        return;
    }
    Vergleich v;
    const QString threads = QString::number(vergleichsThreads());
    const QStringList unser{selbst,         QStringLiteral("--lauf"),    QStringLiteral("unser"),
                            v.modellOrdner, QString::fromLatin1(v.sha1), v.wav,
                            threads};
    const QStringList ihres{cli,
                            QStringLiteral("-m"),
                            modell("base"),
                            QStringLiteral("-f"),
                            v.wav,
                            QStringLiteral("-t"),
                            threads,
                            QStringLiteral("-l"),
                            QStringLiteral("de"),
                            QStringLiteral("-bs"),
                            QStringLiteral("1"),
                            QStringLiteral("-bo"),
                            QStringLiteral("5"),
                            QStringLiteral("-nf")};
    // Our process's baseline is the program as it idles before a dictation: Qt, and FFmpeg, which
    // the program loads after its start because every recording is written and read with it.
    // whisper-cli reads WAV by itself and has no such share; both figures are reported, for the
    // memory and for the time such a process takes to start and end.
    const Lauf leer = ausfuehren({selbst, QStringLiteral("--lauf"), QStringLiteral("leer")});
    std::vector<Lauf> grundLaeufe;
    for (int i = 0; i < 5; ++i)
        grundLaeufe.push_back(ausfuehren({selbst, QStringLiteral("--lauf"), QStringLiteral("ruhend")}));
    const Lauf grund = grundLaeufe.back();
    if (!ausfuehren(unser).gut || !ausfuehren(ihres).gut) {
        state.SkipWithError("ein Lauf schlug fehl");
        return;
    }
    // In pairs, the order turning from pair to pair, so that a machine that slows down or speeds
    // up during the run weighs on both sides alike; the median of the pairs' ratios is reported
    // beside the ratio of the medians.
    std::vector<Lauf> unsere, ihre;
    std::vector<double> paare;
    for (auto _ : state) {
        if (paare.size() % 2 == 0) {
            unsere.push_back(ausfuehren(unser));
            ihre.push_back(ausfuehren(ihres));
        } else {
            ihre.push_back(ausfuehren(ihres));
            unsere.push_back(ausfuehren(unser));
        }
        paare.push_back(unsere.back().sekunden / ihre.back().sekunden);
        state.SetIterationTime(unsere.back().sekunden);
    }
    std::sort(paare.begin(), paare.end());
    auto median = [](std::vector<Lauf> l, double Lauf::*feld) {
        std::sort(l.begin(), l.end(), [feld](const Lauf& a, const Lauf& b) { return a.*feld < b.*feld; });
        return l[l.size() / 2].*feld;
    };
    const double unsereZeit = median(unsere, &Lauf::sekunden);
    const double ihreZeit = median(ihre, &Lauf::sekunden);
    state.counters["threads"] = vergleichsThreads();
    state.counters["unser_ms"] = unsereZeit * 1000;
    state.counters["cli_ms"] = ihreZeit * 1000;
    state.counters["verhaeltnis"] = unsereZeit / ihreZeit;
    state.counters["verhaeltnis_paare"] = paare[paare.size() / 2];
    const double grundZeit = median(grundLaeufe, &Lauf::sekunden);
    state.counters["grund_ms"] = grundZeit * 1000;
    state.counters["verhaeltnis_ohne_grund"] = (unsereZeit - grundZeit) / ihreZeit;
    state.counters["unser_MB"] = median(unsere, &Lauf::spitzeMB);
    state.counters["cli_MB"] = median(ihre, &Lauf::spitzeMB);
    state.counters["leer_MB"] = leer.spitzeMB;
    state.counters["ffmpeg_MB"] = grund.spitzeMB - leer.spitzeMB;
    state.counters["grund_MB"] = grund.spitzeMB;
    state.counters["mehr_MB_ohne_grund"] =
        median(unsere, &Lauf::spitzeMB) - grund.spitzeMB - median(ihre, &Lauf::spitzeMB);
}

// How a child loads the base model: the engine's load (its reader, no decoding state), or
// whisper.cpp's own file reader without or with the decoding state made beside the weights.
constexpr const char* motorLaden = "motor";
constexpr const char* whisperOhneZustand = "ohneZustand";
constexpr const char* whisperMitZustand = "mitZustand";

// Loads the base model in a fresh process per iteration, as at the program's start, and times it;
// the last run, or nothing when a load failed (the benchmark is then skipped).
std::optional<Lauf> inProzessenLaden(benchmark::State& state, const char* art)
{
    const QStringList lauf{selbst, QStringLiteral("--lauf"), QStringLiteral("laden"), modell("base"),
                           QString::fromLatin1(art)};
    Lauf letzter;
    for (auto _ : state) {
        letzter = ausfuehren(lauf);
        if (!letzter.gut) {
            state.SkipWithError("Laden schlug fehl");
            return std::nullopt;
        }
        state.SetIterationTime(letzter.sekunden);
    }
    return letzter;
}

// Peak memory of loading the model alone, with whisper.cpp's decoding state made beside the weights
// (what `whisper_init_from_file_with_params` does) against the engine's load without it.
void ladenSpeicher(benchmark::State& state)
{
    const bool mitZustand = state.range(0) != 0;
    if (const auto l = inProzessenLaden(state, mitZustand ? whisperMitZustand : motorLaden))
        state.counters["spitze_MB"] = l->spitzeMB;
    state.SetLabel(mitZustand ? "mit Zustand" : "ohne Zustand");
}

// Reading the weights: whisper.cpp's own file reader, one read after the other on one thread,
// against the engine's reader, which splits large reads over the cores. Neither makes a decoding
// state.
void modellLesen(benchmark::State& state)
{
    const bool eigener = state.range(0) != 0;
    inProzessenLaden(state, eigener ? motorLaden : whisperOhneZustand);
    state.SetLabel(eigener ? "ModellLeser, geteilt" : "whisper.cpp, ein Thread");
}

int ladenLauf(const QString& pfad, const QByteArray& art)
{
    if (art == motorLaden)
        return WhisperMotor::laden(pfad) ? 0 : 2;
    whisper_context_params p = whisper_context_default_params();
    p.use_gpu = false;
    const QByteArray datei = QFile::encodeName(pfad);
    whisper_context* k = art == whisperMitZustand ? whisper_init_from_file_with_params(datei.constData(), p)
                                                  : whisper_init_from_file_with_params_no_state(datei.constData(), p);
    if (!k)
        return 2;
    whisper_free(k);
    return 0;
}

} // namespace

BENCHMARK(ladenSpeicher)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(liveUpdate, tiny, "tiny")
    ->ArgsProduct({{3, 8}, {2, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);
BENCHMARK_CAPTURE(liveUpdate, base, "base")
    ->ArgsProduct({{3, 8}, {2, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);
BENCHMARK(aufnahme)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(modellLaden)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(modellLesen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
BENCHMARK(gegenWhisperCli)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

int main(int argc, char** argv)
{
    const bool kind = argc >= 3 && qstrcmp(argv[1], "--lauf") == 0;
    std::optional<QTemporaryDir> heim; // own settings and data folders, never the user's
    if (!kind) {
        heim.emplace();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(heim->filePath(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(heim->filePath(QStringLiteral("data"))));
    }
    QCoreApplication app(argc, argv);
    if (kind) {
        if (qstrcmp(argv[2], "unser") == 0 && argc == 7)
            return unserLauf(QFile::decodeName(argv[3]), QByteArray(argv[4]), QFile::decodeName(argv[5]),
                             QByteArray(argv[6]).toInt());
        if (qstrcmp(argv[2], "laden") == 0 && argc == 5)
            return ladenLauf(QFile::decodeName(argv[3]), QByteArray(argv[4]));
        if (qstrcmp(argv[2], "ruhend") == 0)
            return FfmpegBibliothek::laden() ? 0 : 2;
        return 0; // "leer": Qt alone
    }
    selbst = QCoreApplication::applicationFilePath();
    threadsAusArgumenten(argc, argv);
    std::fprintf(stderr, "Whisper threads on both sides: %d\n", vergleichsThreads());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
