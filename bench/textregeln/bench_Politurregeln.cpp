// The rule-based polish of one long German dictation: the mini-polish that stands in for the
// language model, the after-steps that run on every model answer, and the form rules of a typical
// style sentence. Budget for the rule-based polish of 1000 words (mini-polish and form rules):
// under 20 ms.

#include "textregeln/Adressen.h"
#include "textregeln/Fuellwoerter.h"
#include "textregeln/Grussformeln.h"
#include "textregeln/Hoeflichkeitsform.h"
#include "textregeln/MiniPolitur.h"
#include "textregeln/Schlusszeile.h"
#include "textregeln/StilVorgabe.h"
#include "textregeln/Zoegerlaute.h"

#include "BenchDiktat.h"

#include <benchmark/benchmark.h>

#include <array>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString& text()
{
    static const QString t = briefDiktat(1000);
    return t;
}

// What the mini-polish makes of it: the form rules and after-steps run on polished text.
const QString& poliert()
{
    static const QString p = PoliturNachbereitung::miniPolitur(text(), u"de-DE"_s);
    return p;
}

const StilVorgabe& stil()
{
    static const StilVorgabe v(u"förmlich, keine Floskeln, kurze Sätze, Zahlen als Ziffern, keine Emojis, "
                               u"keine Ausrufezeichen, Grußformel: mit freundlichen Grüßen"_s);
    return v;
}

void miniPolitur(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(PoliturNachbereitung::miniPolitur(text(), u"de-DE"_s));
    state.SetLabel(u"%1 Wörter"_s.arg(text().split(u' ', Qt::SkipEmptyParts).size()).toStdString());
}
BENCHMARK(miniPolitur)->Unit(benchmark::kMillisecond);

void miniPoliturSaetze(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(PoliturNachbereitung::miniPoliturSaetze(text(), u"de-DE"_s));
}
BENCHMARK(miniPoliturSaetze)->Unit(benchmark::kMillisecond);

void formregeln(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(stil().anwenden(poliert(), u"de-DE"_s));
    state.SetLabel(u"%1 Regeln"_s.arg(stil().form.size()).toStdString());
}
BENCHMARK(formregeln)->Unit(benchmark::kMillisecond);

void stilLesen(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(StilVorgabe(u"förmlich, keine Floskeln, kurze Sätze, Zahlen als Ziffern, keine "
                                             u"Emojis, keine Ausrufezeichen, Grußformel: mit freundlichen Grüßen"_s));
}
BENCHMARK(stilLesen)->Unit(benchmark::kMicrosecond);

// The after-steps the on-device polish runs on each model answer, with the raw transcript.
void nachSchritte(benchmark::State& state)
{
    for (auto _ : state) {
        QString t = PoliturNachbereitung::fuellwoerterEntfernen(poliert(), text(), u"de-DE"_s);
        t = PoliturNachbereitung::zoegerlauteEntfernen(t, text(), u"de-DE"_s);
        t = PoliturNachbereitung::umgangsformenAngleichen(t, text(), u"de-DE"_s);
        t = PoliturNachbereitung::adressenFormatieren(t, text());
        t = PoliturNachbereitung::zeichenDurchgang(t);
        t = PoliturNachbereitung::grussformel(t, text());
        t = PoliturNachbereitung::hoeflichkeitsformGross(t);
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(nachSchritte)->Unit(benchmark::kMillisecond);

// Each after-step and form rule alone, to see where the time goes.
void einzelschritt(benchmark::State& state)
{
    const QString& t = poliert();
    const QString& roh = text();
    const QString de = u"de-DE"_s;
    const QList<std::function<QString()>> schritte{
        [&] { return PoliturNachbereitung::fuellwoerterEntfernen(t, roh, de); },
        [&] { return PoliturNachbereitung::zoegerlauteEntfernen(t, roh, de); },
        [&] { return PoliturNachbereitung::umgangsformenAngleichen(t, roh, de); },
        [&] { return PoliturNachbereitung::adressenFormatieren(t, roh); },
        [&] { return PoliturNachbereitung::zeichenDurchgang(t); },
        [&] { return PoliturNachbereitung::grussformel(t, roh); },
        [&] { return PoliturNachbereitung::hoeflichkeitsformGross(t); },
        [&] { return FormRegel::floskelnEntfernen(t); },
        [&] { return FormRegel::kurzeSaetzeBilden(t); },
        [&] { return FormRegel::zahlenAlsZiffern(t); },
        [&] { return FormRegel::emojisEntfernen(t); },
        [&] { return FormRegel::ausrufezeichenEntfernen(t); },
        [&] { return FormRegel::grussSetzen(t, u"Viele Grüße"_s); },
    };
    static const std::array<const char*, 13> namen{
        "fuellwoerter", "zoegerlaute",         "umgangsformen", "adressen",    "zeichenDurchgang",
        "grussformel",  "hoeflichkeitsform",   "keineFloskeln", "kurzeSaetze", "zahlenAlsZiffern",
        "emojisWeg",    "keineAusrufezeichen", "gruss"};
    const auto& schritt = schritte[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(schritt());
    state.SetLabel(namen[state.range(0)]);
}
BENCHMARK(einzelschritt)->DenseRange(0, 12)->Unit(benchmark::kMicrosecond);

// The whole rule-based road when the model does not deliver: mini-polish, then the style's form rules.
void regelbasiertePolitur(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(stil().anwenden(PoliturNachbereitung::miniPolitur(text(), u"de-DE"_s), u"de-DE"_s));
}
BENCHMARK(regelbasiertePolitur)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
