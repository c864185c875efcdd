// The rule-based road of one long dictation: replacement rules, signal words, spoken punctuation,
// segmentation and the model-output clean-up, each alone and all in the order a dictation runs
// them. Budget for the whole rule-based polish of 1000 words: under 20 ms.

#include "textregeln/Ersetzungsregel.h"
#include "textregeln/GesprocheneSatzzeichen.h"
#include "textregeln/MailStuecke.h"
#include "textregeln/ModellAusgabe.h"
#include "textregeln/ModusWahl.h"
#include "textregeln/Segmentierung.h"
#include "textregeln/StarterWortschatz.h"
#include "textregeln/Textnormalisierung.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// About 1000 words of dictation as a recogniser writes it: sentences, spoken marks, a spoken comma,
// symbol names, names the user has rules for, umlauts and the odd emoji.
QString diktat()
{
    // Two adjacent literals form the fourth element, so the list holds eight sentences with 17,
    // 10, 16, 17, 8, 15, 14 and 13 words, 110 in one round.
    const QStringList saetze{
        u"äh also ich wollte dir kurz Bescheid geben komma dass das Treffen morgen um zehn Uhr stattfindet."_s,
        u"Kannst du bitte die Unterlagen von Frau Meier mitbringen Fragezeichen"_s,
        u"Die Adresse ist anna at-Zeichen beispiel punkt de und die Nummer steht im Dokument neue Zeile"_s,
        u"Wir brauchen außerdem den Bericht für Müller kaufmännisches Und Söhne, den Schrägstrich-Plan und"_s
        u" die Tilde im Pfad."_s,
        u"Ich freue mich sehr auf das Gespräch Ausrufezeichen"_s,
        u"Übrigens hat Jörg gesagt komma er kommt etwas später, weil der Zug Verspätung hat 🚆."_s,
        u"Bitte denk an die Präsentation Doppelpunkt sie sollte nicht länger als zwanzig Minuten dauern."_s,
        u"Neuer Absatz Zum Schluss noch eine Frage zur Abrechnung vom letzten Monat Fragezeichen"_s,
    };
    QString text;
    int woerter = 0;
    // Whole sentences are added until the count reaches 1000, so the text ends at a sentence and
    // runs slightly over: nine rounds give 990 words, and the first sentence of the tenth brings
    // it to 1007.
    for (int i = 0; woerter < 1000; ++i) {
        const QString& satz = saetze[i % saetze.size()];
        text += (text.isEmpty() ? QString() : u" "_s) + satz;
        // Counts pieces between spaces, so "at-Zeichen" is one word and the emoji with its full
        // stop is another.
        woerter += int(satz.split(u' ', Qt::SkipEmptyParts).size());
    }
    return text;
}

// Builds the rule list for the benchmarks: the rules of the first starter set plus 27 more. Every
// call builds a new list, so callers fetch it once before their timed loop.
QList<Ersetzungsregel> regeln()
{
    // first() needs an element, so saaten() must not return an empty list.
    QList<Ersetzungsregel> liste = StarterWortschatz::saaten().first().regeln;
    const QStringList namen{u"Meier"_s, u"Jörg"_s, u"Müller"_s, u"Präsentation"_s, u"Abrechnung"_s};
    // Each of the five names comes up five times with a different number, such as "Meier 0",
    // "Meier 5" and "Jörg 1". The dictation holds no digits, so none of these phrases stands in it
    // literally; they add rules to look for without adding hits.
    for (int i = 0; i < 25; ++i)
        liste.append(Ersetzungsregel{u"%1 %2"_s.arg(namen[i % namen.size()]).arg(i), u"Ersatz %1"_s.arg(i),
                                     QStringList{u"Variante %1"_s.arg(i)}});
    // This phrase does stand in the dictation, in the sentence with the address. The rule has no
    // variant list at all, unlike the ones above with a list of one.
    liste.append(Ersetzungsregel{u"punkt de"_s, u".de"_s, std::nullopt});
    liste.append(Ersetzungsregel{u"Jörg"_s, u"Jörg"_s, QStringList{u"Jürg"_s}});
    return liste;
}

// Builds the dictation on the first call and hands out the same string from then on, so all
// benchmarks work on identical input.
const QString& text()
{
    static const QString t = diktat();
    return t;
}

void ersetzungsregeln(benchmark::State& state)
{
    const auto liste = regeln();
    // Argument 0 selects German, any other value Turkish; both runs use the same rules and the
    // same German text, so a difference in time comes from the profile.
    const Sprachprofil profil(state.range(0) == 0 ? u"de-DE"_s : u"tr-TR"_s);
    for (auto _ : state)
        benchmark::DoNotOptimize(Ersetzungsregel::anwenden(liste, text(), profil));
    state.SetLabel(u"%1 Regeln, %2"_s.arg(liste.size()).arg(profil.kennung).toStdString());
}
BENCHMARK(ersetzungsregeln)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One iteration makes two searches, a lenient one in the plain dictation and a strict one in a
// copy that starts with "als Mail: ". The reported time is the sum of both.
void signalwort(benchmark::State& state)
{
    const QString mitWort = u"als Mail: "_s + text();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ModusWahl::signalwortErkennen(text(), ModusWahl::Strenge::nachsichtig));
        benchmark::DoNotOptimize(ModusWahl::signalwortErkennen(mitWort, ModusWahl::Strenge::streng));
    }
}
BENCHMARK(signalwort)->Unit(benchmark::kMicrosecond);

void gesprocheneZeichen(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(PoliturNachbereitung::gesprocheneSatzzeichen(text()));
}
BENCHMARK(gesprocheneZeichen)->Unit(benchmark::kMicrosecond);

void gesprochenesKomma(benchmark::State& state)
{
    // The first argument is the text to work on and the second the raw dictation it came from.
    // Here they are the same; ganzeStrecke passes two different strings.
    for (auto _ : state)
        benchmark::DoNotOptimize(PoliturNachbereitung::gesprochenesKomma(text(), text(), u"de-DE"_s));
}
BENCHMARK(gesprochenesKomma)->Unit(benchmark::kMicrosecond);

void segmente(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(PoliturNachbereitung::segmente(text()));
}
BENCHMARK(segmente)->Unit(benchmark::kMicrosecond);

void satzstuecke(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(PoliturNachbereitung::satzstuecke(text()));
}
BENCHMARK(satzstuecke)->Unit(benchmark::kMicrosecond);

// Simulates a model's answer by putting an introductory phrase before the dictation. The two
// clean-up steps run in sequence, the second on the result of the first, and both get the
// dictation as the text to compare with.
void modellAusgabe(benchmark::State& state)
{
    const QString antwort = u"Hier ist der korrigierte Text: "_s + text();
    const QStringList beispiele{u"Hallo Tom. Ich freue mich auf das Treffen morgen."_s,
                                u"Kannst du mir die Datei schicken? Danke dir vielmals."_s};
    for (auto _ : state) {
        const QString sauber = PoliturNachbereitung::vorspannEntfernen(antwort, text());
        benchmark::DoNotOptimize(PoliturNachbereitung::nachbereiten(sauber, beispiele, text()));
    }
}
BENCHMARK(modellAusgabe)->Unit(benchmark::kMicrosecond);

void normalisierung(benchmark::State& state)
{
    for (auto _ : state) {
        // The question check and the word set both take the normalised words, so the normalisation
        // is timed once per iteration.
        const QString w = Textnormalisierung::woerter(text());
        benchmark::DoNotOptimize(Textnormalisierung::istFrage(w, u"de-DE"_s));
        benchmark::DoNotOptimize(Textnormalisierung::wortMenge(w));
    }
}
BENCHMARK(normalisierung)->Unit(benchmark::kMicrosecond);

// Everything this library does to one dictation, in the order of a run: signal word, rules, leading
// fillers, spoken marks, segments, the model-output clean-up, the spoken comma, rules again, and the
// e-mail piece check.
void ganzeStrecke(benchmark::State& state)
{
    const auto liste = regeln();
    const Sprachprofil profil(u"de-DE"_s);
    const QStringList beispiele{u"Hallo Tom. Ich freue mich auf das Treffen morgen."_s};
    for (auto _ : state) {
        // Starts each iteration from a fresh copy, because the steps below overwrite it.
        QString roh = text();
        if (auto signal = ModusWahl::signalwortErkennen(roh, ModusWahl::Strenge::nachsichtig))
            roh = signal->rest;
        // From here on roh stays unchanged: the later steps take it as the reference, while arbeit
        // carries the changes from step to step.
        roh = Ersetzungsregel::anwenden(liste, roh, profil);
        QString arbeit = PoliturNachbereitung::fuehrendeFuellwoerterEntfernen(roh, profil.kennung);
        arbeit = PoliturNachbereitung::gesprocheneSatzzeichen(arbeit);
        // The segments are not used further; the call is here so that its time counts.
        benchmark::DoNotOptimize(PoliturNachbereitung::segmente(arbeit));
        // No model runs in this benchmark, so the text from the previous steps takes the place of
        // its answer.
        arbeit = PoliturNachbereitung::vorspannEntfernen(arbeit, roh);
        arbeit = PoliturNachbereitung::nachbereiten(arbeit, beispiele, roh);
        arbeit = PoliturNachbereitung::gesprochenesKomma(arbeit, roh, profil.kennung);
        // The second pass works on the output of the first, so it also sees text that the steps in
        // between have changed.
        arbeit = Ersetzungsregel::anwenden(liste, arbeit, profil);
        benchmark::DoNotOptimize(MailStuecke::grussErkennen(arbeit));
        benchmark::DoNotOptimize(MailStuecke::anredeErkennen(arbeit));
    }
}
BENCHMARK(ganzeStrecke)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
