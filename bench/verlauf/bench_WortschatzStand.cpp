// The vocabulary sync's stand file ("wortschatz-abgleich.json") is read at every start and every run
// on the window's thread. It grows with the rules (a base and a time for each) and may be damaged:
// read whole, cut off midway, and with every rule's time of the wrong kind. Compare the times of
// neighbouring sizes: the read must stay linear.
//
// Sizes in bytes of the whole file: 10 KB, 100 KB, 1 MB.

#include "textregeln/Ersetzungsregel.h"
#include "verlauf/WortschatzDatensatz.h"
#include "verlauf/WortschatzStand.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>

using namespace Qt::StringLiterals;

namespace {

enum Form { ganz, abgeschnitten, falscheZeiten };

QTemporaryDir& ordner()
{
    static QTemporaryDir o;
    return o;
}

// A stand of about `bytes`, written once per size and form.
QString datei(qint64 bytes, Form form)
{
    static std::map<std::pair<qint64, int>, QString> dateien;
    const auto schluessel = std::pair{bytes, int(form)};
    if (const auto it = dateien.find(schluessel); it != dateien.end())
        return it->second;
    WortschatzStand stand;
    QList<Ersetzungsregel> regeln;
    QByteArray inhalt;
    for (int n = 0;; ++n) {
        regeln.append({u"gesprochen %1"_s.arg(n), u"Ersetzung %1"_s.arg(n), QStringList{u"variante %1"_s.arg(n)}});
        stand.regelZeiten.insert(WortschatzDatensatz::regelKennung(regeln.last()),
                                 {QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC).addSecs(n), true});
        if (n % 64 != 0)
            continue;
        stand.ersetzungen = QString::fromUtf8(Ersetzungsregel::kodieren(regeln));
        stand.vokabular = u"Begriff, "_s.repeated(n + 1);
        const QString pfad = ordner().filePath(u"stand.json"_s);
        if (stand.sichern(pfad))
            return {};
        QFile f(pfad);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        inhalt = f.readAll();
        if (inhalt.size() >= bytes)
            break;
    }
    if (form == abgeschnitten)
        inhalt.truncate(inhalt.size() * 2 / 3);
    if (form == falscheZeiten)
        inhalt.replace("\"zeit\":\"", "\"zeit\":1,\"alt\":\"");
    const QString pfad = ordner().filePath(u"stand-%1-%2.json"_s.arg(bytes).arg(int(form)));
    QFile f(pfad);
    if (!f.open(QIODevice::WriteOnly) || f.write(inhalt) != inhalt.size())
        return {};
    dateien.emplace(schluessel, pfad);
    return pfad;
}

void BM_StandLaden(benchmark::State& state)
{
    const QString pfad = datei(state.range(0), Form(state.range(1)));
    if (pfad.isEmpty()) {
        state.SkipWithError("Stand nicht geschrieben");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(WortschatzStand::laden(pfad));
    state.SetBytesProcessed(state.iterations() * QFile(pfad).size());
}

} // namespace

BENCHMARK(BM_StandLaden)
    ->ArgsProduct({{10 * 1024, 100 * 1024, 1024 * 1024}, {ganz, abgeschnitten, falscheZeiten}})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
