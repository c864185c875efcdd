// How the reading and judging of a language model's answer grows with the answer. An answer is
// outside text of any length: a local model without a token limit can loop for megabytes, and the
// cloud routes read answers of up to 2 and 4 MiB. The number reader, the whole check of an answer
// and the tone stage's verdict must stay linear: compare the times of neighbouring sizes (10 KB,
// 100 KB, 1 MB); the fitted complexity is printed per shape.
//
// Shapes: a greeting followed by one endless dotted number ("Hallo Welt? 1.1.1.1…"), numbers
// joined by commas ("12,12,12,…"), by colons ("1:1:1…"), and ordinary German prose with numbers,
// times, dates and amounts. Besides, number-heavy edits: a selection of telephone numbers of the
// same size, written or said digit by digit, whose answer writes them anew (international,
// regrouped).
//
// A megabyte of numbers makes a list of tens of megabytes; glibc hands blocks that large back to
// the system when they are freed, and in a virtual machine the fresh pages of the next run cost
// more than the reading itself. The benchmark keeps freed memory in the process (mallopt) and runs
// each case once before it is timed, so that the times show how the code grows, not how the system
// pages.

#include "Eingaben.h"
#include "politur/Antwortpruefung.h"
#include "politur/TonStufe2.h"
#include "textregeln/Zahlenleser.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <map>

using namespace Qt::StringLiterals;

namespace {

enum class Form { punkte, kommas, doppelpunkte, prosa };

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
            t = wiederholtBis(u"Hallo Welt? 1"_s, u".1"_s, zeichen);
            break;
        case Form::kommas:
            t = wiederholtBis(u"12"_s, u",12"_s, zeichen);
            break;
        case Form::doppelpunkte:
            t = wiederholtBis(u"1"_s, u":1"_s, zeichen);
            break;
        case Form::prosa:
            t = wiederholtBis(QString(), prosa, zeichen);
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

// A number-heavy edit: a selection of telephone numbers, written or said digit by digit, and an
// answer that writes every one of them anew. Each number of the selection is looked for in the
// answer, whose digit runs are read once whatever their number.
enum class Liste { international, gruppiert, gesagt };

QString ziffernwoerter(const QString& ziffern)
{
    static const QStringList woerter{u"null"_s, u"eins"_s,  u"zwei"_s,   u"drei"_s, u"vier"_s,
                                     u"fünf"_s, u"sechs"_s, u"sieben"_s, u"acht"_s, u"neun"_s};
    QStringList liste;
    for (const QChar c : ziffern)
        liste.append(woerter[c.digitValue()]);
    return liste.join(u' ');
}

// The selection and the answer, made once per shape and size.
const std::pair<QString, QString>& telefonliste(Liste form, qsizetype zeichen)
{
    static std::map<std::pair<int, qsizetype>, std::pair<QString, QString>> listen;
    const auto schluessel = std::make_pair(int(form), zeichen);
    auto it = listen.find(schluessel);
    if (it == listen.end()) {
        QString auswahl;
        QString antwort;
        for (int k = 0; auswahl.size() < zeichen; ++k) {
            const QString vorwahl = QString::number(150 + k % 50);
            const QString rest = QString::number(1000000 + (qint64(k) * 7919) % 9000000);
            const QString nummer = u'0' + vorwahl + rest;
            if (form == Liste::gesagt)
                auswahl += ziffernwoerter(nummer) + u", "_s;
            else
                auswahl += u'0' + vorwahl + u' ' + rest + u", "_s;
            if (form == Liste::international)
                antwort += u"+49 "_s + vorwahl + u' ' + rest + u", "_s;
            else
                antwort += u'0' + vorwahl + u' ' + rest.left(2) + u' ' + rest.mid(2, 2) + u' ' + rest.mid(4) + u", "_s;
        }
        it = listen.emplace(schluessel, std::make_pair(auswahl, antwort)).first;
    }
    return it->second;
}

void telefonlisteBearbeiten(benchmark::State& state, Liste form)
{
    const auto& [auswahl, antwort] = telefonliste(form, state.range(0));
    Antwortpruefung::Auftrag auftrag;
    auftrag.eingabe = auswahl;
    auftrag.sprache = u"de-DE"_s;
    auftrag.zweck = Antwortpruefung::Zweck::bearbeitung;
    auftrag.anweisung = u"Schreib die Nummern einheitlich"_s;
    const Modellantwort a{antwort, QString()};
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
BENCHMARK_CAPTURE(telefonlisteBearbeiten, international, Liste::international)->GROESSEN;
BENCHMARK_CAPTURE(telefonlisteBearbeiten, gruppiert, Liste::gruppiert)->GROESSEN;
BENCHMARK_CAPTURE(telefonlisteBearbeiten, gesagt, Liste::gesagt)->GROESSEN;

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
