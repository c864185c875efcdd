// How the rule-based road grows with the length of the text. A dictation of 20 minutes is about
// 3000 words; a selection pasted for editing can be far longer. Every rule must stay linear (or be
// bounded by a cap on what it looks at): compare the times of neighbouring sizes.
//
// Sizes in words (the benchmark dictation repeated): 100, 1000, 10000, 50000; and hostile inputs
// (some once made rules superlinear), in characters: 1000, 10000, 100000.

#include "textregeln/FormRegel.h"
#include "textregeln/GesprocheneSatzzeichen.h"
#include "textregeln/Hoeflichkeitsform.h"
#include "textregeln/MiniPolitur.h"
#include "textregeln/StilVorgabe.h"
#include "textregeln/Zahlenleser.h"
#include "textregeln/Zoegerlaute.h"

#include "BenchDiktat.h"
#include "Eingaben.h"

#include <benchmark/benchmark.h>

#include <map>

using namespace Qt::StringLiterals;

namespace {

const QString de = u"de-DE"_s;

// Texts are made once per size; the timed loop only runs the rule.
const QString& roh(int woerter)
{
    static std::map<int, QString> texte;
    auto it = texte.find(woerter);
    if (it == texte.end())
        it = texte.emplace(woerter, briefDiktat(woerter)).first;
    return it->second;
}

const QString& poliert(int woerter)
{
    static std::map<int, QString> texte;
    auto it = texte.find(woerter);
    if (it == texte.end())
        it = texte.emplace(woerter, PoliturNachbereitung::miniPolitur(roh(woerter), de)).first;
    return it->second;
}

const StilVorgabe& stil()
{
    static const StilVorgabe v(u"förmlich, keine Floskeln, kurze Sätze, Zahlen als Ziffern, keine Emojis, "
                               u"keine Ausrufezeichen, Grußformel: mit freundlichen Grüßen"_s);
    return v;
}

// The tables and patterns every rule builds on first use, built before anything is timed.
const bool aufgewaermt = [] {
    const QString t = briefDiktat(100);
    const QString p = PoliturNachbereitung::miniPolitur(t, de);
    benchmark::DoNotOptimize(PoliturNachbereitung::miniPoliturSaetze(t, de));
    benchmark::DoNotOptimize(stil().anwenden(p, de));
    benchmark::DoNotOptimize(PoliturNachbereitung::hoeflichkeitsformGross(p));
    benchmark::DoNotOptimize(PoliturNachbereitung::umgangsformenAngleichen(p, t, de));
    benchmark::DoNotOptimize(PoliturNachbereitung::gesprochenesKomma(p, u"komma"_s, de));
    return true;
}();

void woerterLabel(benchmark::State& state)
{
    state.SetLabel(std::to_string(state.range(0)) + " Wörter");
    state.SetComplexityN(state.range(0));
}

void regelPolitur(benchmark::State& state)
{
    const QString& t = roh(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PoliturNachbereitung::miniPolitur(t, de));
    woerterLabel(state);
}

void regelPoliturSaetze(benchmark::State& state)
{
    const QString& t = roh(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PoliturNachbereitung::miniPoliturSaetze(t, de));
    woerterLabel(state);
}

void formregeln(benchmark::State& state)
{
    const QString& t = poliert(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(stil().anwenden(t, de));
    woerterLabel(state);
}

void kurzeSaetze(benchmark::State& state)
{
    const QString& t = poliert(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(FormRegel::kurzeSaetzeBilden(t));
    woerterLabel(state);
}

void hoeflichkeitsform(benchmark::State& state)
{
    const QString& t = poliert(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PoliturNachbereitung::hoeflichkeitsformGross(t));
    woerterLabel(state);
}

// The whole rule road of an e-mail without a language model: letter layout, formal address, the
// style's form rules.
void regelweg(benchmark::State& state)
{
    const QString& t = roh(int(state.range(0)));
    for (auto _ : state) {
        const QString brief = PoliturNachbereitung::hoeflichkeitsformGross(PoliturNachbereitung::miniPolitur(t, de));
        benchmark::DoNotOptimize(stil().anwenden(brief, de));
    }
    woerterLabel(state);
}

#define WOERTER Arg(100)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity()
BENCHMARK(regelPolitur)->WOERTER;
BENCHMARK(regelPoliturSaetze)->WOERTER;
BENCHMARK(formregeln)->WOERTER;
BENCHMARK(kurzeSaetze)->WOERTER;
BENCHMARK(hoeflichkeitsform)->WOERTER;
BENCHMARK(regelweg)->WOERTER;

// ---- Hostile inputs, by characters ----

void zeichenLabel(benchmark::State& state)
{
    state.SetLabel(std::to_string(state.range(0)) + " Zeichen");
    state.SetComplexityN(state.range(0));
}

// Long sentences joined by ", und ich": every conjunction is a place to split.
void kurzeSaetzeZeichen(benchmark::State& state)
{
    const QString t = poliert(50000).left(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(FormRegel::kurzeSaetzeBilden(t));
    zeichenLabel(state);
}

// A run of line breaks where the colloquial "hab" of the raw text is looked for at sentence starts,
// and no sentence start holds the standard form.
void umgangsformenUmbrueche(benchmark::State& state)
{
    const QString t = QString(state.range(0), u'\n') + u"habe ich"_s;
    const QString r = u"hab ich"_s;
    for (auto _ : state)
        benchmark::DoNotOptimize(PoliturNachbereitung::umgangsformenAngleichen(t, r, de));
    zeichenLabel(state);
}

// One long run of letters where a spoken comma is looked for and none follows it.
void kommaBuchstabenlauf(benchmark::State& state)
{
    const QString t = QString(state.range(0), u'a') + u" b"_s;
    const QString r = u"komma"_s;
    for (auto _ : state)
        benchmark::DoNotOptimize(PoliturNachbereitung::gesprochenesKomma(t, r, de));
    zeichenLabel(state);
}

// `stueck` repeated to at least `zeichen` characters.
// A salutation whose addressees run on without end: each is looked at once, and only a few are
// joined.
void anredeKette(benchmark::State& state)
{
    const QString t =
        wiederholtBis(QString(), u"liebe anna und liebe tom komma lieber herr klein und "_s, state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(PoliturNachbereitung::miniPolitur(t, de));
    zeichenLabel(state);
}

// Spoken commas after articles and particles, each judged by the words after it.
void kommaNachArtikel(benchmark::State& state)
{
    const QString t = wiederholtBis(QString(), u"es tritt ein Komma da das Komma der im Brett "_s, state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(PoliturNachbereitung::miniPoliturSaetze(t, de));
    zeichenLabel(state);
}

// Number words joined by "und" without end, as digits: one run of the reader, each number in it
// looked at once, each replacement written once.
void zahlenMitUnd(benchmark::State& state)
{
    const QString t = wiederholtBis(QString(), u"eins und zwei und drei und "_s, state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(FormRegel::zahlenAlsZiffern(t));
    zeichenLabel(state);
}

// Ranges, shortened words, millions with a rest, as digits; and endless chains of shortened words
// and of number words before "Millionen": each looked at within a few words.
void zahlenFormen(benchmark::State& state)
{
    const QString t = wiederholtBis(QString(),
                                    u"zwischen fünf und fünfzig, drei- oder viertausend, ein bis zwei Tage, zwei "
                                    u"Millionen dreihunderttausend Euro, minus fünf Grad, zwei Drittel. "_s,
                                    state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(FormRegel::zahlenAlsZiffern(t));
    zeichenLabel(state);
}

// Number words of one and two digits said in a row without end, then a unit: the run is found
// once, not read again from each of its words.
void zahlenwortLauf(benchmark::State& state)
{
    const QString t = wiederholtBis(QString(), u"zehn elf "_s, state.range(0)) + u"Euro"_s;
    for (auto _ : state)
        benchmark::DoNotOptimize(Zahlenleser::lesen(t));
    zeichenLabel(state);
}

void zahlenKetten(benchmark::State& state)
{
    const QString t = wiederholtBis(QString(), u"drei- oder zwei zwei Millionen drei "_s, state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(FormRegel::zahlenAlsZiffern(t));
    zeichenLabel(state);
}

#define ZEICHEN Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity()
BENCHMARK(kurzeSaetzeZeichen)->ZEICHEN;
BENCHMARK(umgangsformenUmbrueche)->ZEICHEN;
BENCHMARK(kommaBuchstabenlauf)->ZEICHEN;
BENCHMARK(anredeKette)->ZEICHEN;
BENCHMARK(kommaNachArtikel)->ZEICHEN;
BENCHMARK(zahlenMitUnd)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(zahlenFormen)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(zahlenKetten)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(zahlenwortLauf)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

BENCHMARK_MAIN();
