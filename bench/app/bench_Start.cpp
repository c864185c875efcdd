#include "EndeZuEnde.h"
#include "LogLeser.h"
#include "TestMain.h"

#include "grund/Einstellungsschluessel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace EndeZuEnde;
using namespace Qt::StringLiterals;

namespace {

// What the program logs about its start, as "(N ms nach Start)" counted from its exec: the hotkey
// grabbed, and the tray host holding the icon (registered with the StatusNotifier watcher, or its
// window embedded in an XEmbed tray).
struct Startzeile {
    QString anfang;
    QString ende;
};
const Startzeile kuerzelBereit{u"Start: Diktat-Kürzel "_s, u" bereit ("_s};
const Startzeile symbolGezeigt{u"Start: Menü-Symbol gezeigt ("_s, QString()};

// N of the first line of this kind; -1 while there is none.
qint64 msNachStart(const Startzeile& zeile)
{
    static const QRegularExpression zahl(uR"(\((\d+) ms nach Start\))"_s);
    for (const QString& m : LogLeser::meldungen()) {
        if (!m.startsWith(zeile.anfang) || !m.contains(zeile.ende))
            continue;
        const QRegularExpressionMatch treffer = zahl.match(m);
        return treffer.hasMatch() ? treffer.captured(1).toLongLong() : -1;
    }
    return -1;
}

// A desktop with a window manager that leaves Alt+Space free and a panel with a tray area, and the
// program installed into a fresh home; made once for all runs.
struct Schreibtisch {
    QTemporaryDir ordner;
    Installation installation;
    std::unique_ptr<Fensterverwaltung> wm;
    std::unique_ptr<XembedInfobereich> tray;

    Schreibtisch()
    {
        if (!ordner.isValid() || !installation.ok())
            return;
        wm = std::make_unique<Fensterverwaltung>(ordner.path());
        tray = std::make_unique<XembedInfobereich>();
        // A user past the onboarding: the start shows the tray icon and no window.
        Einstellung::onboardingErledigt.schreiben(true);
    }
    bool bereit() const { return installation.ok() && wm && wm->laeuft() && tray && tray->laeuft(); }
};

void BM_Programmstart(benchmark::State& state)
{
    static Schreibtisch tisch;
    if (!tisch.bereit()) {
        state.SkipWithError("needs scripts/testumgebung.sh (Xvfb, openbox, trayer, a session bus)");
        return;
    }
    qint64 kuerzel = -1;
    qint64 symbol = -1;
    qint64 imInfobereich = -1;
    for (auto _ : state) {
        LogLeser::leeren();
        QElapsedTimer gesehen;
        gesehen.start();
        std::unique_ptr<QProcess> wortfang = tisch.installation.starten();
        const qint64 pid = wortfang->processId();
        imInfobereich = -1;
        const bool beide = QTest::qWaitFor(
            [&] {
                // Seen from outside as well: the icon's window embedded in the tray, on our clock.
                if (imInfobereich < 0 && traySymbol(pid))
                    imInfobereich = gesehen.elapsed();
                kuerzel = msNachStart(kuerzelBereit);
                symbol = msNachStart(symbolGezeigt);
                return kuerzel >= 0 && symbol >= 0 && imInfobereich >= 0;
            },
            30000);
        state.SetIterationTime(double(gesehen.nsecsElapsed()) / 1e9);
        wortfang->terminate();
        if (!wortfang->waitForFinished(20000)) {
            wortfang->kill();
            wortfang->waitForFinished(5000);
        }
        if (!beide) {
            state.SkipWithError(kuerzel < 0  ? "no line 'Start: Diktat-Kürzel … bereit' in the log"
                                : symbol < 0 ? "no line 'Start: Menü-Symbol gezeigt' in the log"
                                             : "the icon never showed in the tray");
            break;
        }
        // The next start must not find this one still holding the single-instance name.
        (void)QTest::qWaitFor([] { return busBesitzer() < 0; }, 10000);
    }
    // The program's own count from its exec (10 ms steps of the kernel's start time): the hotkey
    // grabbed, and the tray host holding the icon. Beside them the icon as the tray shows it, seen
    // from outside from the spawn on (within this loop's polling, about 10 ms).
    state.counters["kuerzel_bereit_ms"] = benchmark::Counter(double(kuerzel));
    state.counters["menue_symbol_ms"] = benchmark::Counter(double(symbol));
    state.counters["im_infobereich_ms"] = benchmark::Counter(double(imInfobereich));
}
// One start per repetition: the median over the repetitions is the figure.
BENCHMARK(BM_Programmstart)
    ->Iterations(1)
    ->Repetitions(11)
    ->DisplayAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    TestOrdner ordner;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
