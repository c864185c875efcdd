// The polish on a reused (keep-alive) connection, as from the second dictation on: the own-key route
// (a stand-in of OpenAI's chat completions) with a short dictation and with a long one whose request
// body passes 16 KiB (Qt then writes it in two pieces), and the on-device route (a local model
// server) with one segment. Both servers run on 127.0.0.1 and answer at once, so what is measured is
// the program's side and the loopback, and whatever waits for a delayed acknowledgement.
//
// Counters: the connections the server accepted (one: every measured request reused it) and the
// request body's size in bytes.

#include "EigeneOrdner.h"
#include "FakeSprachmodellServer.h"
#include "KIDienstAntworten.h"
#include "TestTresor.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/Keychain.h"
#include "grund/Uhr.h"
#include "grund/UserDefaults.h"
#include "politur/CleanupService.h"
#include "politur/LocalPolishService.h"
#include "politur/linux/LokalerModellServer.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString satz = u"ich komme morgen um drei ins büro und bringe die unterlagen mit"_s;
const QString poliert = u"Ich komme morgen um drei ins Büro und bringe die Unterlagen mit."_s;

// A long dictation: the sentence again and again, about 17 KB of text.
QString oft(const QString& s, const QString& trenner)
{
    QStringList teile;
    for (int i = 0; i < 270; ++i)
        teile.append(s);
    return teile.join(trenner);
}

struct Umgebung {
    TestTresor tresor;
    Keychain::TresorErsatz tresorErsatz{tresor};
    FakeHttpServer openAI;
    FakeSprachmodellServer lokal;
    std::unique_ptr<LokalerModellServer> modell;
    std::unique_ptr<LocalPolishService::ModellErsatz> modellErsatz;

    Umgebung()
    {
        openAI.setOffenHalten(true);
        qputenv("WORTFANG_OPENAI_BASIS", openAI.basis().toString().toUtf8());
        tresor.eintraege.insert(Keychain::cleanupKonto(), "sk-bank-openai");

        lokal.server.setOffenHalten(true);
        lokal.standard = FakeSprachmodellServer::text(poliert);
        UserDefaults::standard().set(Einstellung::lokalesModellAdresse.name(), lokal.adresse());
        modell = std::make_unique<LokalerModellServer>(Uhr::system());
        modellErsatz = std::make_unique<LocalPolishService::ModellErsatz>(*modell);
        // The first check of the address runs in the background; the timer only guards against a
        // check that never ends.
        if (modell->verfuegbarkeit() == Sprachmodell::Verfuegbarkeit::ungeprueft) {
            QEventLoop schleife;
            QObject::connect(modell.get(), &Sprachmodell::verfuegbarkeitGeaendert, &schleife, [&] {
                if (modell->verfuegbarkeit() != Sprachmodell::Verfuegbarkeit::ungeprueft)
                    schleife.quit();
            });
            QTimer::singleShot(30000, &schleife, &QEventLoop::quit);
            schleife.exec();
        }
    }

    bool mitSchluessel(const QString& text)
    {
        const KIErgebnis<QString> e = QCoro::waitFor(
            CleanupService::bereinigenMitSchluessel(text, DictationMode::message, u"de-DE"_s, Abbruch()));
        return e.has_value();
    }

    bool lokalPolieren()
    {
        const LocalPolishService::Ergebnis e =
            QCoro::waitFor(LocalPolishService::polieren(satz, DictationMode::message, 10.0, u"de-DE"_s, QString()));
        return e.poliert;
    }
};

// Made in main after the application object and gone before it.
Umgebung* dieUmgebung = nullptr;

// Arg 0: one sentence; 1: the long dictation.
void eigenerSchluessel(benchmark::State& state)
{
    Umgebung& u = *dieUmgebung;
    const bool lang = state.range(0) == 1;
    const QString text = lang ? oft(satz, u" und "_s) : satz;
    u.openAI.antworten(KIDienstAntworten::openAI(lang ? oft(poliert, u" "_s) : poliert));
    // The connection is opened outside the measurement.
    if (!u.mitSchluessel(satz)) {
        state.SkipWithError("nicht poliert");
        return;
    }
    const int vorher = u.openAI.verbindungen();
    for (auto _ : state) {
        if (!u.mitSchluessel(text)) {
            state.SkipWithError("nicht poliert");
            break;
        }
    }
    state.counters["verbindungen"] = u.openAI.verbindungen() - vorher + 1;
    state.counters["koerper_bytes"] = double(u.openAI.anfragen().last().koerper.size());
}
BENCHMARK(eigenerSchluessel)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

void lokalesModell(benchmark::State& state)
{
    Umgebung& u = *dieUmgebung;
    if (u.modell->verfuegbarkeit() != Sprachmodell::Verfuegbarkeit::verfuegbar || !u.lokalPolieren()) {
        state.SkipWithError("Modellserver nicht bereit");
        return;
    }
    const int vorher = u.lokal.server.verbindungen();
    for (auto _ : state) {
        if (!u.lokalPolieren()) {
            state.SkipWithError("nicht poliert");
            break;
        }
    }
    state.counters["verbindungen"] = u.lokal.server.verbindungen() - vorher + 1;
    state.counters["koerper_bytes"] = double(u.lokal.server.anfragen().last().koerper.size());
}
BENCHMARK(lokalesModell)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    EigeneOrdner ordner;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto u = std::make_unique<Umgebung>();
    dieUmgebung = u.get();
    benchmark::RunSpecifiedBenchmarks();
    dieUmgebung = nullptr;
    u.reset();
    benchmark::Shutdown();
    return 0;
}
