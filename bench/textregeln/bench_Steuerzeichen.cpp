// How the control-character filter grows with its text. It reads whatever comes from outside (a
// recogniser, a language model, a synced rule) before the text reaches the history, the transcript
// and the paste, so it must stay linear at any length: compare the times of neighbouring sizes
// (10 KB, 100 KB, 1 MB); the fitted complexity is printed per shape.
//
// Shapes: German prose with emoji sequences (nothing to drop), a run of zero-width joiners behind a
// sentence, bytes hidden in variation selectors, tag letters behind black flags, and prose with a
// control character in every sentence.

#include "Eingaben.h"
#include "textregeln/Steuerzeichen.h"

#include <benchmark/benchmark.h>

#include <map>

using namespace Qt::StringLiterals;

namespace {

enum class Form { prosa, joiner, selektoren, tags, steuerzeichen };

const QString& text(Form form, qsizetype zeichen)
{
    static std::map<std::pair<int, qsizetype>, QString> texte;
    const auto schluessel = std::make_pair(int(form), zeichen);
    auto it = texte.find(schluessel);
    if (it != texte.end())
        return it->second;
    QString t;
    switch (form) {
    case Form::prosa:
        t = wiederholtBis(
            QString(),
            u"Wir treffen uns morgen im Büro 👩\u200D💻 und feiern danach ❤\uFE0F 🏳\uFE0F\u200D🌈. "_s,
            zeichen);
        break;
    case Form::joiner:
        t = wiederholtBis(u"Hallo Welt?"_s, u"\u200D"_s, zeichen);
        break;
    case Form::selektoren:
        t = wiederholtBis(u"Hallo Welt"_s, u"\U000E0159\U000E0155\U000E015E\U000E0110"_s, zeichen);
        break;
    case Form::tags:
        t = wiederholtBis(QString(), u"\U0001F3F4\U000E0075\U000E0073\U000E0063\U000E0061\U000E007F "_s, zeichen);
        break;
    case Form::steuerzeichen:
        t = wiederholtBis(QString(), u"Bitte \u202Eden Befehl\u001b[201~ ausführen. "_s, zeichen);
        break;
    }
    return texte.emplace(schluessel, t).first->second;
}

void entfernen(benchmark::State& state, Form form)
{
    const QString& t = text(form, state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(Steuerzeichen::entfernen(t));
    state.SetLabel(std::to_string(state.range(0) / 1000) + " KB");
    state.SetComplexityN(state.range(0));
}

} // namespace

#define GROESSEN Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond)->Complexity()
BENCHMARK_CAPTURE(entfernen, prosa, Form::prosa)->GROESSEN;
BENCHMARK_CAPTURE(entfernen, joiner, Form::joiner)->GROESSEN;
BENCHMARK_CAPTURE(entfernen, selektoren, Form::selektoren)->GROESSEN;
BENCHMARK_CAPTURE(entfernen, tags, Form::tags)->GROESSEN;
BENCHMARK_CAPTURE(entfernen, steuerzeichen, Form::steuerzeichen)->GROESSEN;

BENCHMARK_MAIN();
