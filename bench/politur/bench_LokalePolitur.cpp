// One dictated segment polished through the on-device route against a local model server on
// 127.0.0.1 that answers at once: session and request assembly, the request through our client, the
// answer's clean-up, the rule pass and the word check. Beside it the same request sent bare through
// Qt's network access manager, so the difference is this layer's own cost per segment; the fake
// server's and the loopback's time is in both.
//
// `eigenanteil` measures both in turns within the same iterations and reports their medians and
// the difference of the medians as counters (microseconds).

#include "EigeneOrdner.h"
#include "FakeSprachmodellServer.h"
#include "Messung.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/Uhr.h"
#include "grund/UserDefaults.h"
#include "politur/LocalPolishService.h"
#include "politur/linux/LokalerModellServer.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString segment = u"äh ich wollte dir nur sagen dass wir uns morgen um zehn uhr am bahnhof treffen"_s;
// What the route sends for it: the hesitation sound at the start is dropped before the request.
const QString prompt = u"ich wollte dir nur sagen dass wir uns morgen um zehn uhr am bahnhof treffen"_s;
const QString antwort = u"Ich wollte dir nur sagen, dass wir uns morgen um 10 Uhr am Bahnhof treffen."_s;

struct Umgebung {
    FakeSprachmodellServer fake;
    std::unique_ptr<LokalerModellServer> modell;
    std::unique_ptr<LocalPolishService::ModellErsatz> ersatz;
    QNetworkAccessManager netz;
    QNetworkRequest anfrage;
    QByteArray koerper;

    Umgebung()
    {
        fake.standard = FakeSprachmodellServer::text(antwort);
        UserDefaults::standard().set(Einstellung::lokalesModellAdresse.name(), fake.adresse());
        modell = std::make_unique<LokalerModellServer>(Uhr::system());
        ersatz = std::make_unique<LocalPolishService::ModellErsatz>(*modell);
        // The first check of the address runs in the background; wait for its verdict, whatever it
        // is. The timer only guards against a check that never ends.
        if (modell->verfuegbarkeit() == Sprachmodell::Verfuegbarkeit::ungeprueft) {
            QEventLoop schleife;
            QObject::connect(modell.get(), &Sprachmodell::verfuegbarkeitGeaendert, &schleife, [&] {
                if (modell->verfuegbarkeit() != Sprachmodell::Verfuegbarkeit::ungeprueft)
                    schleife.quit();
            });
            QTimer::singleShot(30000, &schleife, &QEventLoop::quit);
            schleife.exec();
        }

        anfrage = QNetworkRequest(QUrl(fake.adresse() + u"/v1/chat/completions"_s));
        anfrage.setHeader(QNetworkRequest::ContentTypeHeader, "application/json"_ba);
        koerper = LokalerModellServer::anfrageKoerper(
            modell->modellName(), LocalPolishService::sitzung(DictationMode::message, u"de-DE"_s, false), prompt,
            LocalPolishService::optionen());
    }

    bool bereit() const { return modell->verfuegbarkeit() == Sprachmodell::Verfuegbarkeit::verfuegbar; }

    // Through the whole layer; false when the model's text was not used.
    bool polieren()
    {
        const LocalPolishService::Ergebnis e =
            QCoro::waitFor(LocalPolishService::polieren(segment, DictationMode::message, 10.0, u"de-DE"_s, QString()));
        benchmark::DoNotOptimize(e);
        return e.poliert;
    }

    // The same body posted with Qt alone and the answer read whole; false on any failure.
    bool nackt()
    {
        QNetworkReply* r = netz.post(anfrage, koerper);
        if (!r->isFinished()) {
            QEventLoop schleife;
            QObject::connect(r, &QNetworkReply::finished, &schleife, &QEventLoop::quit);
            schleife.exec();
        }
        const QByteArray inhalt = r->readAll();
        const bool gut = r->error() == QNetworkReply::NoError && !inhalt.isEmpty();
        benchmark::DoNotOptimize(inhalt);
        r->deleteLater();
        return gut;
    }
};

// Made in main after the application object and gone before it.
Umgebung* dieUmgebung = nullptr;

Umgebung& umgebung()
{
    return *dieUmgebung;
}

void segmentRundreise(benchmark::State& state)
{
    Umgebung& u = umgebung();
    if (!u.bereit()) {
        state.SkipWithError("Modellserver nicht bereit");
        return;
    }
    for (auto _ : state) {
        if (!u.polieren()) {
            state.SkipWithError("nicht poliert");
            break;
        }
    }
}
BENCHMARK(segmentRundreise)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same request without this layer: what the loopback, Qt's networking and the server take.
void nackteAnfrage(benchmark::State& state)
{
    Umgebung& u = umgebung();
    if (!u.bereit()) {
        state.SkipWithError("Modellserver nicht bereit");
        return;
    }
    for (auto _ : state) {
        if (!u.nackt()) {
            state.SkipWithError("Anfrage gescheitert");
            break;
        }
    }
}
BENCHMARK(nackteAnfrage)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Both in turns, so drifts of the machine hit both alike; the counters are the medians and our
// side's share (layer minus bare), in microseconds.
void eigenanteil(benchmark::State& state)
{
    Umgebung& u = umgebung();
    if (!u.bereit()) {
        state.SkipWithError("Modellserver nicht bereit");
        return;
    }
    std::vector<double> schicht;
    std::vector<double> nackt;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const bool poliert = u.polieren();
        const auto t1 = std::chrono::steady_clock::now();
        const bool gut = u.nackt();
        const auto t2 = std::chrono::steady_clock::now();
        if (!poliert || !gut) {
            state.SkipWithError("Rundreise gescheitert");
            break;
        }
        schicht.push_back(mikrosekunden(t1 - t0));
        nackt.push_back(mikrosekunden(t2 - t1));
    }
    const double s = median(schicht);
    const double n = median(nackt);
    state.counters["schicht_median_us"] = s;
    state.counters["nackt_median_us"] = n;
    state.counters["eigenanteil_us"] = s - n;
}
BENCHMARK(eigenanteil)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The layer's work alone, without any network: the request body with its session and reading the
// answer.
void ohneNetz(benchmark::State& state)
{
    for (auto _ : state) {
        const LocalPolishService::Sitzung s = LocalPolishService::sitzung(DictationMode::message, u"de-DE"_s, false);
        benchmark::DoNotOptimize(
            LokalerModellServer::anfrageKoerper(u"testmodell"_s, s, prompt, LocalPolishService::optionen()));
        benchmark::DoNotOptimize(LokalerModellServer::inhaltAus(FakeSprachmodellServer::text(antwort).koerper));
    }
}
BENCHMARK(ohneNetz)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    EigeneOrdner ordner;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto u = std::make_unique<Umgebung>();
    dieUmgebung = u.get();
    benchmark::RunSpecifiedBenchmarks();
    // The route must have sent the prepared segment, or the bare request is not the same one.
    if (!u->fake.prompts().isEmpty() && u->fake.prompts().first() != prompt)
        qWarning("Die Route schickte einen anderen Text als die nackte Anfrage: %s",
                 qPrintable(u->fake.prompts().first()));
    dieUmgebung = nullptr;
    u.reset();
    benchmark::Shutdown();
    return 0;
}
