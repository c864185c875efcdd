// One dictated segment polished through the on-device route against a local model server on
// 127.0.0.1 that answers at once: session and request assembly, the request, the answer's clean-up,
// the rule pass and the word check. Beside it the bare request with the same body, so the
// difference is this layer's own cost per segment.

#include "FakeSprachmodellServer.h"

#include "grund/HttpAufruf.h"
#include "grund/Uhr.h"
#include "grund/UserDefaults.h"
#include "politur/LocalPolishService.h"
#include "politur/linux/LokalerModellServer.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

const QString segment = u"äh ich wollte dir nur sagen dass wir uns morgen um zehn uhr am bahnhof treffen"_s;
const QString antwort = u"Ich wollte dir nur sagen, dass wir uns morgen um 10 Uhr am Bahnhof treffen."_s;

struct Umgebung {
    FakeSprachmodellServer fake;
    std::unique_ptr<LokalerModellServer> modell;
    std::unique_ptr<LocalPolishService::ModellErsatz> ersatz;

    Umgebung()
    {
        fake.standard = FakeSprachmodellServer::text(antwort);
        UserDefaults::standard().set(u"lokalesModellAdresse"_s, fake.adresse());
        modell = std::make_unique<LokalerModellServer>(Uhr::system());
        ersatz = std::make_unique<LocalPolishService::ModellErsatz>(*modell);
        for (int i = 0; i < 500 && modell->verfuegbarkeit() != Sprachmodell::Verfuegbarkeit::verfuegbar; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
};

Umgebung& umgebung()
{
    static Umgebung u;
    return u;
}

void segmentRundreise(benchmark::State& state)
{
    Umgebung& u = umgebung();
    if (u.modell->verfuegbarkeit() != Sprachmodell::Verfuegbarkeit::verfuegbar) {
        state.SkipWithError("Modellserver nicht bereit");
        return;
    }
    for (auto _ : state) {
        const LocalPolishService::Ergebnis e =
            QCoro::waitFor(LocalPolishService::polieren(segment, DictationMode::message, 10.0, u"de-DE"_s, QString()));
        if (!e.poliert)
            state.SkipWithError("nicht poliert");
        benchmark::DoNotOptimize(e);
    }
}
BENCHMARK(segmentRundreise)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same request without this layer: what the loopback, Qt's networking and the server take.
void nackteAnfrage(benchmark::State& state)
{
    Umgebung& u = umgebung();
    QNetworkAccessManager netz;
    QNetworkRequest anfrage(QUrl(u.fake.adresse() + u"/v1/chat/completions"_s));
    anfrage.setHeader(QNetworkRequest::ContentTypeHeader, "application/json"_ba);
    const QByteArray koerper = LokalerModellServer::anfrageKoerper(
        u"testmodell"_s, LocalPolishService::sitzung(DictationMode::message, u"de-DE"_s, false), segment,
        LocalPolishService::optionen());
    for (auto _ : state) {
        const auto a = QCoro::waitFor(HttpAufruf::senden(netz, "POST"_ba, anfrage, koerper, Abbruch::nie(),
                                                         {HttpAufruf::Geheimnis::nein, 1 << 20, 10000}));
        if (!a)
            state.SkipWithError("Anfrage gescheitert");
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(nackteAnfrage)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The layer's work alone, without any network: the rule steps on the model's answer and the
// session the request carries.
void ohneNetz(benchmark::State& state)
{
    for (auto _ : state) {
        const LocalPolishService::Sitzung s = LocalPolishService::sitzung(DictationMode::message, u"de-DE"_s, false);
        benchmark::DoNotOptimize(
            LokalerModellServer::anfrageKoerper(u"testmodell"_s, s, segment, LocalPolishService::optionen()));
        benchmark::DoNotOptimize(LokalerModellServer::inhaltAus(FakeSprachmodellServer::text(antwort).koerper));
    }
}
BENCHMARK(ohneNetz)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Settings and log in a folder of their own, never the user's.
    QTemporaryDir ordner;
    qputenv("XDG_CONFIG_HOME", ordner.filePath(u"config"_s).toUtf8());
    qputenv("XDG_DATA_HOME", ordner.filePath(u"daten"_s).toUtf8());
    qputenv("XDG_STATE_HOME", ordner.filePath(u"zustand"_s).toUtf8());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
