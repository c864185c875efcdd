// What a 60 s dictation costs on the audio path: encoding it into the recording file, and
// converting it for the recogniser. Buffers of 2048 frames, as the own input path delivers them.
#include "audio/BufferConverter.h"
#include "audio/DictationAudioFile.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>

namespace {

constexpr quint32 block = 2048;
constexpr int sekunden = 60;

// Something like speech: a few harmonics whose loudness swells and falls, with a little noise.
std::vector<PufferRef> sprachaehnlich(const AudioFormat& format)
{
    // The fixed seed repeats the same noise on every run, so that timings compare equal input.
    std::mt19937 zufall(7);
    std::normal_distribution<float> rauschen(0, 0.01f);
    std::vector<PufferRef> puffer;
    const auto gesamt = quint64(format.abtastrate * sekunden);
    // Whole blocks only, so the end is rounded up: at 16000 Hz, 960000 frames need 469 blocks,
    // which hold 960512.
    for (quint64 ab = 0; ab < gesamt; ab += block) {
        auto p = *AudioPuffer::anlegen(format, block);
        for (quint32 i = 0; i < block; ++i) {
            const double t = double(ab + i) / format.abtastrate;
            // Swings between 0 and 1 three times a second.
            const double huelle = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * 3 * t);
            double wert = 0;
            for (int h = 1; h <= 5; ++h)
                wert += std::sin(2 * std::numbers::pi * 140 * h * t) / h;
            // Every channel gets the same tone but draws its own noise, so stereo channels are not
            // identical.
            for (quint32 k = 0; k < format.kanaele; ++k)
                p.kanal(k)[i] = float(0.2 * huelle * wert) + rauschen(zufall);
        }
        p.setLaenge(block);
        puffer.push_back(std::make_shared<const AudioPuffer>(std::move(p)));
    }
    return puffer;
}

void kodieren(benchmark::State& state, AudioFormat format)
{
    // Made before the loop, so that generating the signal is not timed.
    const auto puffer = sprachaehnlich(format);
    QTemporaryDir ordner;
    for (auto _ : state) {
        // A new file per iteration: opening and closing it count towards the time as well as the
        // writing.
        DictationAudioFile datei(format, ordner.path(), DictationAudioFile::standardFabrik());
        for (const auto& p : puffer)
            datei.schreiben(*p);
        const auto bilanz = datei.schliessen();
        benchmark::DoNotOptimize(bilanz.bytes);
        if (bilanz.schreibfehler)
            state.SkipWithError("Schreibfehler");
        // Keeps the folder from filling up over the iterations. `SkipWithError` does not leave the
        // loop body, so this runs after a write error too.
        QFile::remove(bilanz.url);
    }
    // A plain value, not a rate: the time shown covers these 60 seconds of audio.
    state.counters["Audiosekunden"] = sekunden;
}

void umwandeln(benchmark::State& state, AudioFormat format)
{
    const auto puffer = sprachaehnlich(format);
    for (auto _ : state) {
        // One converter takes all buffers of a pass in order, and the next pass starts with a new
        // one.
        BufferConverter wandler;
        for (const auto& p : puffer)
            benchmark::DoNotOptimize(wandler.convert(p, AudioFormat::sprache()));
    }
    state.counters["Audiosekunden"] = sekunden;
}

} // namespace

// The second argument only names the case; the format after it is what the function receives.
BENCHMARK_CAPTURE(kodieren, 16000_mono, AudioFormat{16000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(kodieren, 48000_mono, AudioFormat{48000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(kodieren, 44100_stereo, AudioFormat{44100, 2})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(umwandeln, 48000_mono_nach_16000, AudioFormat{48000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(umwandeln, 44100_stereo_nach_16000, AudioFormat{44100, 2})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
