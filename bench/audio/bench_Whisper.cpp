// What one live update of the on-device recogniser costs, with tiny- and base-shaped models on two
// threads; and our Whisper transcription of a recording against whisper.cpp's own command-line
// example on the same model and file (budget: at most 5 % slower). The models are the generated
// random-weight ones of the build: their text is meaningless, their shapes and costs are real.
#include "audio/Pruefsumme.h"
#include "audio/WhisperMac.h"
#include "audio/linux/WhisperMotor.h"
#include "audio/linux/WhisperStromSitzung.h"
#include "grund/UserDefaults.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

constexpr int threads = 2;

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
    auto motor = WhisperMotor::laden(modell(form));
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
    state.SetLabel(QStringLiteral("%1 s Fenster, %2 Threads").arg(sekunden).arg(threads).toStdString());
}

// Our path: WhisperMac::transkribiere on a loaded engine (decoding the file, whisper.cpp with the
// engine's options, no temperature fallback on either side: random weights would fail every try).
struct Vergleich {
    QTemporaryDir ordner;
    QString wav;
    std::unique_ptr<WhisperMac> whisper;

    Vergleich()
    {
        wav = wavSchreiben(ordner.filePath(QStringLiteral("aufnahme.wav")), stimme(20));
        WhisperMac::Umgebung u = WhisperMac::Umgebung::system();
        u.modellOrdner = ordner.filePath(QStringLiteral("Modelle"));
        for (WhisperModellKarte& k : u.karten)
            k.sha1 = Pruefsumme::sha1(modell("base")).value_or(QByteArray());
        u.threads = threads;
        u.temperaturRueckfall = false;
        u.schlafSperre = nullptr;
        UserDefaults::standard().set(QStringLiteral("macWhisperModell"), WhisperModellKarte::klein());
        whisper = std::make_unique<WhisperMac>(u, UserDefaults::standard());
        const QString ziel = whisper->modellDatei(WhisperModellKarte::klein());
        QDir().mkpath(QFileInfo(ziel).absolutePath());
        QFile::copy(modell("base"), ziel);
        whisper->ladenFallsNoetig();
        while (!whisper->istBereit() && !whisper->lastLoadError())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
};

Vergleich& vergleich()
{
    static Vergleich v;
    return v;
}

void unserePipeline(benchmark::State& state)
{
    Vergleich& v = vergleich();
    if (!v.whisper->istBereit()) {
        state.SkipWithError("Modell nicht geladen");
        return;
    }
    qsizetype zeichen = 0;
    for (auto _ : state) {
        const auto text = QCoro::waitFor(v.whisper->transkribiere(v.wav, QStringLiteral("de-DE"), 600));
        zeichen = text ? text->size() : -1;
    }
    state.counters["Zeichen"] = double(zeichen);
}

// whisper.cpp's command-line example with the same model, file, language, threads and decoding
// (greedy, five candidates, no fallback, no flash attention). Its own timings give the time after
// the model is loaded, which is what our path measures.
void whisperCli(benchmark::State& state)
{
    const QString cli = QStringLiteral(WORTFANG_WHISPER_CLI);
    if (cli.isEmpty() || !QFile::exists(cli)) {
        state.SkipWithError("whisper-cli nicht gebaut");
        return;
    }
    Vergleich& v = vergleich();
    const QRegularExpression gesamt(QStringLiteral("total time =\\s+([0-9.]+) ms"));
    const QRegularExpression laden(QStringLiteral("load time =\\s+([0-9.]+) ms"));
    double zeichen = 0;
    for (auto _ : state) {
        QProcess p;
        p.start(cli, {QStringLiteral("-m"), modell("base"), QStringLiteral("-f"), v.wav, QStringLiteral("-t"),
                      QString::number(threads), QStringLiteral("-l"), QStringLiteral("de"), QStringLiteral("-bs"),
                      QStringLiteral("1"), QStringLiteral("-bo"), QStringLiteral("5"), QStringLiteral("-nf"),
                      QStringLiteral("-nfa")});
        p.waitForFinished(-1);
        const QString fehler = QString::fromUtf8(p.readAllStandardError());
        const auto g = gesamt.match(fehler);
        const auto l = laden.match(fehler);
        if (!g.hasMatch() || !l.hasMatch()) {
            state.SkipWithError("keine Zeiten von whisper-cli");
            return;
        }
        state.SetIterationTime((g.captured(1).toDouble() - l.captured(1).toDouble()) / 1000.0);
        // Its text comes with "[00:00:00.000 --> …]  " before each segment.
        static const QRegularExpression marke(QStringLiteral("^\\[[^\\]]*\\]\\s*"),
                                              QRegularExpression::MultilineOption);
        QStringList zeilen =
            QString::fromUtf8(p.readAllStandardOutput()).remove(marke).split(u'\n', Qt::SkipEmptyParts);
        for (QString& z : zeilen)
            z = z.trimmed();
        zeilen.removeAll(QString());
        zeichen = double(zeilen.join(u' ').size());
    }
    state.counters["Zeichen"] = zeichen;
}

} // namespace

BENCHMARK_CAPTURE(liveUpdate, tiny, "tiny")->Arg(3)->Arg(8)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_CAPTURE(liveUpdate, base, "base")->Arg(3)->Arg(8)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(unserePipeline)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(whisperCli)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

int main(int argc, char** argv)
{
    QTemporaryDir heim; // own settings and data folders, never the user's
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(heim.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(heim.filePath(QStringLiteral("data"))));
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
