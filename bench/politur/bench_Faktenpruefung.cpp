// How the reading and judging of a language model's answer grows with the answer. An answer is
// outside text of any length: a local model without a token limit can loop for megabytes, and the
// cloud routes read answers of up to 2 and 4 MiB. The number reader, the whole check of an answer
// and the tone stage's verdict must stay linear: compare the times of neighbouring sizes (10 KB,
// 100 KB, 1 MB); the fitted complexity is printed per shape.
//
// Shapes: a greeting followed by one endless dotted number ("Hallo Welt? 1.1.1.1…"), numbers
// joined by commas ("12,12,12,…"), by colons ("1:1:1…"), and ordinary German prose with numbers,
// times, dates and amounts.
//
// A megabyte of numbers makes a list of tens of megabytes; glibc hands blocks that large back to
// the system when they are freed, and in a virtual machine the fresh pages of the next run cost
// more than the reading itself. The benchmark keeps freed memory in the process (mallopt) and runs
// each case once before it is timed, so that the times show how the code grows, not how the system
// pages.

#include "politur/Antwortpruefung.h"
#include "politur/TonStufe2.h"
#include "textregeln/Zahlenleser.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <map>

using namespace Qt::StringLiterals;

namespace {

enum class Form { punkte, kommas, doppelpunkte, prosa };

QString wiederholt(const QString& anfang, const QString& stueck, qsizetype zeichen)
{
    QString t = anfang;
    t.reserve(zeichen + stueck.size());
    while (t.size() < zeichen)
        t += stueck;
    return t;
}

const QString prosa = u"Wir treffen uns am Montag, dem 12. März, um 9:15 Uhr im Büro in der Hauptstraße 12. Frau "
                      u"Schneider bringt die Rechnung über 1.250 Euro mit, die noch nicht bezahlt ist. Am Abend "
                      u"fahren zwanzig Leute für drei Tage nach Köln, und jede Person zahlt 25,50 €. "_s;

// Each answer is made once per shape and size; the timed loop only reads it.
const QString& antwort(Form form, qsizetype zeichen)
{
    static std::map<std::pair<int, qsizetype>, QString> texte;
    const auto schluessel = std::make_pair(int(form), zeichen);
    auto it = texte.find(schluessel);
    if (it == texte.end()) {
        QString t;
        switch (form) {
        case Form::punkte:
            t = wiederholt(u"Hallo Welt? 1"_s, u".1"_s, zeichen);
            break;
        case Form::kommas:
            t = wiederholt(u"12"_s, u",12"_s, zeichen);
            break;
        case Form::doppelpunkte:
            t = wiederholt(u"1"_s, u":1"_s, zeichen);
            break;
        case Form::prosa:
            t = wiederholt(QString(), prosa, zeichen);
            break;
        }
        it = texte.emplace(schluessel, t).first;
    }
    return it->second;
}

// What the model was given: a dictation with the facts the check looks for.
const QString eingabe = u"wir treffen uns am montag um viertel nach neun im büro und frau schneider bringt die "
                        u"rechnung über zwölfhundertfünfzig euro mit die noch nicht bezahlt ist"_s;

void zeichenLabel(benchmark::State& state)
{
    state.SetLabel(std::to_string(state.range(0) / 1000) + " KB");
    state.SetComplexityN(state.range(0));
}

void zahlenLesen(benchmark::State& state, Form form)
{
    const QString& t = antwort(form, state.range(0));
    benchmark::DoNotOptimize(Zahlenleser::lesen(t));
    for (auto _ : state)
        benchmark::DoNotOptimize(Zahlenleser::lesen(t));
    zeichenLabel(state);
}

// The whole check of an edit's answer to a selection as long as the answer (one far longer than its
// selection is turned down by its length before its facts are read), so every step reads all of it.
void antwortPruefen(benchmark::State& state, Form form)
{
    Antwortpruefung::Auftrag auftrag;
    auftrag.eingabe = antwort(form, state.range(0));
    auftrag.sprache = u"de-DE"_s;
    auftrag.zweck = Antwortpruefung::Zweck::bearbeitung;
    auftrag.anweisung = u"förmlicher"_s;
    const Modellantwort a{antwort(form, state.range(0)), QString()};
    benchmark::DoNotOptimize(Antwortpruefung::pruefen(a, auftrag));
    for (auto _ : state)
        benchmark::DoNotOptimize(Antwortpruefung::pruefen(a, auftrag));
    zeichenLabel(state);
}

// The tone stage's verdict on a rewrite of any length.
void tonUrteil(benchmark::State& state, Form form)
{
    const QString& t = antwort(form, state.range(0));
    benchmark::DoNotOptimize(TonStufe2::rueckfallGrund(eingabe, t, TonStufe2::Variante::foermlich, u"de-DE"_s));
    for (auto _ : state)
        benchmark::DoNotOptimize(TonStufe2::rueckfallGrund(eingabe, t, TonStufe2::Variante::foermlich, u"de-DE"_s));
    zeichenLabel(state);
}

} // namespace

#define GROESSEN Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Complexity()
#define FORMEN(name)                                                                                                   \
    BENCHMARK_CAPTURE(name, hallo_punkte, Form::punkte)->GROESSEN;                                                     \
    BENCHMARK_CAPTURE(name, kommas, Form::kommas)->GROESSEN;                                                           \
    BENCHMARK_CAPTURE(name, doppelpunkte, Form::doppelpunkte)->GROESSEN;                                               \
    BENCHMARK_CAPTURE(name, prosa, Form::prosa)->GROESSEN

FORMEN(zahlenLesen);
FORMEN(antwortPruefen);
FORMEN(tonUrteil);

int main(int argc, char** argv)
{
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
