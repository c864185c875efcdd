// Two requests in a row on one reused (keep-alive) connection through the request layer, against a
// server on 127.0.0.1 that answers at once: a short one, then one with a body of 17 KiB like a
// short recording. Qt writes a body that large in two pieces (the head with the first 16 KiB, then
// the rest); whatever waits for the server's acknowledgement of the first piece shows here.
//
// The counters: the median of the second request alone and of the short one (microseconds), and
// the connections the server accepted (one: every measured request went on a reused connection).

#include "EigeneOrdner.h"
#include "FakeHttpServer.h"
#include "Messung.h"

#include "grund/HttpAufruf.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QNetworkAccessManager>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype aufnahmeBytes = 17 * 1024;

struct Strecke {
    FakeHttpServer server;
    QNetworkAccessManager* netz = HttpAufruf::neueSitzung();
    QByteArray aufnahme;

    Strecke()
    {
        server.setOffenHalten(true);
        server.antworten(FakeHttpServer::Antwort::json(200, R"({"text":"Hallo Welt"})"));
        // Not silence: what a short recording's bytes look like to the network.
        aufnahme.resize(aufnahmeBytes);
        for (qsizetype i = 0; i < aufnahme.size(); ++i)
            aufnahme[i] = char((i * 131 + 7) & 0xff);
    }
    ~Strecke() { delete netz; }

    // False when the request failed or the server did not answer 200.
    bool senden(const QByteArray& koerper, const QByteArray& typ)
    {
        QNetworkRequest anfrage(server.adresse(u"/v1/audio/transcriptions"_s));
        anfrage.setHeader(QNetworkRequest::ContentTypeHeader, typ);
        anfrage.setRawHeader("Authorization", "Bearer sk-bank-1234567890");
        const auto antwort =
            QCoro::waitFor(HttpAufruf::senden(*netz, "POST", anfrage, koerper, Abbruch::nie(), HttpAufruf::Optionen{}));
        return antwort && antwort->status == 200;
    }
    bool kurz() { return senden(R"({"model":"gpt-4o-mini"})", "application/json"); }
    bool lang() { return senden(aufnahme, "audio/mp4"); }
};

void zweiAnfragenWiederverwendet(benchmark::State& state)
{
    Strecke s;
    // The connection is opened outside the measurement; every measured request reuses it.
    if (!s.kurz()) {
        state.SkipWithError("Verbindung nicht aufgebaut");
        return;
    }
    std::vector<double> erste;
    std::vector<double> zweite;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const bool a = s.kurz();
        const auto t1 = std::chrono::steady_clock::now();
        const bool b = s.lang();
        const auto t2 = std::chrono::steady_clock::now();
        if (!a || !b) {
            state.SkipWithError("Anfrage gescheitert");
            break;
        }
        erste.push_back(mikrosekunden(t1 - t0));
        zweite.push_back(mikrosekunden(t2 - t1));
    }
    state.counters["kurz_median_us"] = median(erste);
    state.counters["aufnahme_median_us"] = median(zweite);
    state.counters["verbindungen"] = s.server.verbindungen();
}
BENCHMARK(zweiAnfragenWiederverwendet)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    EigeneOrdner ordner;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
