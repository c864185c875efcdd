// What stays on the main thread while long outside text is worked away from it. A recogniser may
// hand over megabytes (a broken or hostile service, within its cap) and a model may answer with
// them; the rule road and the check of an answer then run on threads of their own, and the window
// must go on answering.
//
// `regelweg`: a recognised text of 1, 2 and 4 MB through the polish dispatch on the local route
// without a model (the rule road). Time is the whole polish; the counter `stillstand_ms` is the
// longest the main loop stood still meanwhile (a timer on it ticks every millisecond), which must
// stay a moment whatever the size.
// `zeichengrenze`: the check of an answer that adds a run behind a short dictation, 10 KB to 1 MB:
// turned down by its length in characters, in linear time.
// `eigenerFaden`: one job's round trip on a thread of its own, from the main thread and back.

#include "EigeneOrdner.h"
#include "Eingaben.h"
#include "grund/Abbruch.h"
#include "politur/Antwortpruefung.h"
#include "politur/MacPolitur.h"
#include "politur/Pruefstelle.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace {

const QString& diktat(qsizetype zeichen)
{
    static std::map<qsizetype, QString> texte;
    auto it = texte.find(zeichen);
    if (it == texte.end())
        it = texte
                 .emplace(zeichen, wiederholtBis(QString(),
                                                 u"ich komme morgen um drei ins büro und bringe die unterlagen mit "
                                                 u"punkt "_s,
                                                 zeichen))
                 .first;
    return it->second;
}

void regelweg(benchmark::State& state)
{
    const QString& text = diktat(state.range(0));
    qint64 stillstand = 0;
    for (auto _ : state) {
        QElapsedTimer uhr;
        qint64 letzter = 0;
        QTimer takt;
        QObject::connect(&takt, &QTimer::timeout, [&] {
            stillstand = std::max(stillstand, uhr.elapsed() - letzter);
            letzter = uhr.elapsed();
        });
        uhr.start();
        takt.start(1);
        benchmark::DoNotOptimize(QCoro::waitFor(
            MacPolitur::polieren(text, DictationMode::message, std::nullopt, MacPolitur::fmLokal, u"de-DE"_s)));
        takt.stop();
        stillstand = std::max(stillstand, uhr.elapsed() - letzter);
    }
    state.counters["stillstand_ms"] = double(stillstand);
    state.SetLabel(std::to_string(state.range(0) / 1'000'000) + " MB");
}
BENCHMARK(regelweg)->Arg(1'000'000)->Arg(2'000'000)->Arg(4'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

void zeichengrenze(benchmark::State& state)
{
    Antwortpruefung::Auftrag auftrag;
    auftrag.eingabe = u"hallo welt fragezeichen"_s;
    auftrag.sprache = u"de-DE"_s;
    const Modellantwort antwort{wiederholtBis(u"Hallo Welt? "_s, u"! "_s, state.range(0)), QString()};
    for (auto _ : state)
        benchmark::DoNotOptimize(Antwortpruefung::pruefen(antwort, auftrag));
    state.SetLabel(std::to_string(state.range(0) / 1000) + " KB");
    state.SetComplexityN(state.range(0));
}
BENCHMARK(zeichengrenze)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Complexity();

void eigenerFaden(benchmark::State& state)
{
    for (auto _ : state) {
        std::function<int()> arbeit = [] { return 1; };
        benchmark::DoNotOptimize(
            QCoro::waitFor(Pruefstelle::gemeinsam().ausfuehren(std::move(arbeit), Abbruch::nie())));
    }
}
BENCHMARK(eigenerFaden)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    EigeneOrdner ordner;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
