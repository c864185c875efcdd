// Reading the kernel's TCP table (/proc/net/tcp's format) for the connections to an X server's port:
// it is read when a client over TCP fetches a pasted text, so it must stay linear in the table's
// size. Tables of 10 KB, 100 KB and 1 MB, made of the lines of established and listening sockets as
// the kernel writes them, a few of them to the port looked for; and a hostile table of one long
// line without breaks.

#include "diktat/linux/Tcpverbindungen.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

constexpr quint16 anzeigePort = 6001;

QByteArray tabelle(qsizetype bytes)
{
    QByteArray t = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout "
                   "inode\n";
    for (int i = 0; t.size() < bytes; ++i) {
        // Every fiftieth line a connection to the display, its two ends; the rest other sockets.
        const bool zurAnzeige = i % 50 == 0;
        const quint16 lokal = zurAnzeige && i % 100 == 0 ? anzeigePort : quint16(30000 + i % 20000);
        const quint16 fern = zurAnzeige && i % 100 != 0 ? anzeigePort : quint16(40000 + i % 20000);
        t += QByteArray::number(i).rightJustified(4, ' ') +
             ": 0100007F:" + QByteArray::number(lokal, 16).toUpper().rightJustified(4, '0') +
             " 0100007F:" + QByteArray::number(fern, 16).toUpper().rightJustified(4, '0') +
             (i % 7 == 0 ? " 0A" : " 01") + " 00000000:00000000 00:00000000 00000000  1000        0 " +
             QByteArray::number(100000 + i) + " 1 0000000000000000 20 4 30 10 -1                    \n";
    }
    return t;
}

const QByteArray& gemacht(qsizetype bytes, bool feindlich)
{
    static std::map<std::pair<qsizetype, bool>, QByteArray> tabellen;
    auto it = tabellen.find({bytes, feindlich});
    if (it == tabellen.end())
        it = tabellen.emplace(std::pair{bytes, feindlich}, feindlich ? QByteArray(bytes, '0') : tabelle(bytes)).first;
    return it->second;
}

void lesen(benchmark::State& state, bool feindlich)
{
    const QByteArray& t = gemacht(qsizetype(state.range(0)), feindlich);
    qsizetype enden = 0;
    for (auto _ : state) {
        const QList<Tcpverbindungen::Ende> gelesen = Tcpverbindungen::lesen(t, anzeigePort);
        enden = gelesen.size();
        benchmark::DoNotOptimize(gelesen.constData());
    }
    state.counters["Enden"] = double(enden);
    state.SetBytesProcessed(qint64(state.iterations()) * t.size());
}

void BM_Tabelle(benchmark::State& state)
{
    lesen(state, false);
}

void BM_EineLangeZeile(benchmark::State& state)
{
    lesen(state, true);
}

} // namespace

BENCHMARK(BM_Tabelle)->Arg(10 * 1024)->Arg(100 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EineLangeZeile)->Arg(10 * 1024)->Arg(100 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
