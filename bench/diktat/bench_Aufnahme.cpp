// What a recording costs the program while the user speaks: the CPU time of the installed program
// during 30 s of a dictation (the sound server's stream, the recording file, the level meter, the
// overlay), once with the overlay on the screen and once with its window taken off the screen
// (unmapped from outside, so the program draws nothing but keeps its timers), in one run. Reported
// as per cent of one core, with the program's context switches per second beside it.
//
// Run inside the test environment: scripts/testumgebung.sh build/bench/diktat/bench_aufnahme
#include "BankLauf.h"
#include "EndeZuEnde.h"
#include "LogLeser.h"
#include "PulseTestHilfen.h"
#include "TestMain.h"
#include "X11Hilfen.h"

#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

#include <unistd.h>

namespace {

constexpr int aufnahmeSekunden = 30;
const QString overlayTitel = QStringLiteral("Wortfang Overlay");
const QString gesagt = QStringLiteral("Guten Morgen. Dies ist ein langes Diktat über das Wetter, den Garten und "
                                      "die Pläne für die nächste Woche, damit der Pegel sich bewegt.");

// CPU time of all threads of `pid` in seconds (user and system), and their context switches.
struct Verbrauch {
    double sekunden = -1;
    qint64 wechsel = 0;
};

Verbrauch verbrauch(qint64 pid)
{
    Verbrauch v;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return v;
    const QByteArray zeile = stat.readAll();
    const qsizetype ende = zeile.lastIndexOf(')');
    if (ende < 0)
        return v;
    const QList<QByteArray> felder = zeile.mid(ende + 2).split(' ');
    // utime and stime are fields 14 and 15 of the line, the 12th and 13th after the command name.
    if (felder.size() < 13)
        return v;
    v.sekunden = double(felder[11].toLongLong() + felder[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
    const QDir faeden(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& faden : faeden.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(faeden.filePath(faden + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& z : status.readAll().split('\n')) {
            if (z.startsWith("voluntary_ctxt_switches:") || z.startsWith("nonvoluntary_ctxt_switches:"))
                v.wechsel += z.mid(z.indexOf(':') + 1).trimmed().toLongLong();
        }
    }
    return v;
}

QString xdotool(const QStringList& argumente)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), argumente);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Takes the overlay's window of `pid` off the screen the way a hidden window is: unmapped.
bool overlayWegnehmen(qint64 pid)
{
    const QStringList fenster = xdotool({QStringLiteral("search"), QStringLiteral("--pid"), QString::number(pid),
                                         QStringLiteral("--name"), overlayTitel})
                                    .split(u'\n', Qt::SkipEmptyParts);
    for (const QString& f : fenster)
        xdotool({QStringLiteral("windowunmap"), f});
    return !fenster.isEmpty() &&
           QTest::qWaitFor([pid] { return !EndeZuEnde::freiesFensterSichtbar(pid, overlayTitel); }, 5000);
}

// The desktop, the installed program and a target field, set up once.
struct Bank {
    QTemporaryDir ordner;
    EndeZuEnde::Installation installation;
    std::unique_ptr<EndeZuEnde::Fensterverwaltung> wm;
    std::unique_ptr<EndeZuEnde::XembedInfobereich> tray;
    std::unique_ptr<QProcess> wortfang;
    std::unique_ptr<Zielprozess> ziel;
    QString fehler;

    Bank()
    {
        if (!EndeZuEnde::umgebungDa() || !QDBusConnection::sessionBus().isConnected()) {
            fehler = QStringLiteral("needs scripts/testumgebung.sh");
            return;
        }
        if (!installation.ok()) {
            fehler = QStringLiteral("installation failed");
            return;
        }
        wm = std::make_unique<EndeZuEnde::Fensterverwaltung>(ordner.path());
        tray = std::make_unique<EndeZuEnde::XembedInfobereich>();
        if (!wm->laeuft() || !tray->laeuft()) {
            fehler = QStringLiteral("no window manager or tray");
            return;
        }
        EndeZuEnde::eingerichtet();
        EndeZuEnde::erkennerSkriptSchreiben(ordner.path(), QStringLiteral(" guten morgen"),
                                            QStringLiteral(" guten morgen dies ist ein diktat"));
        LogLeser::leeren();
        wortfang = installation.starten(EndeZuEnde::programmUmgebung(ordner.path()));
        if (!wortfang->waitForStarted(10000) || !QTest::qWaitFor(EndeZuEnde::kuerzelBereit, 60000)) {
            fehler = QStringLiteral("wortfang did not start");
            return;
        }
        ziel = std::make_unique<Zielprozess>();
        if (!ziel->bereit())
            fehler = QStringLiteral("no target program");
    }

    ~Bank()
    {
        if (wortfang && wortfang->state() != QProcess::NotRunning)
            EndeZuEnde::hilfsprogrammBeenden(*wortfang, 20000);
        ziel.reset();
        tray.reset();
        wm.reset();
    }

    // One recording of `aufnahmeSekunden` with speech; the program's use of the CPU meanwhile, or
    // why there is none.
    std::optional<std::pair<double, double>> aufnehmen(bool mitOverlay, QString& warum)
    {
        const qint64 pid = wortfang->processId();
        if (!X11Hilfen::aktivieren(ziel->pid())) {
            warum = QStringLiteral("target not active");
            return std::nullopt;
        }
        EndeZuEnde::taste(QStringLiteral("alt+space"));
        if (!QTest::qWaitFor([pid] { return EndeZuEnde::aufnahmestroeme(pid) > 0; }, 20000)) {
            warum = QStringLiteral("no recording");
            return std::nullopt;
        }
        // The overlay has come up and settled.
        if (!QTest::qWaitFor([pid] { return EndeZuEnde::freiesFensterSichtbar(pid, overlayTitel); }, 10000)) {
            warum = QStringLiteral("no overlay");
            return std::nullopt;
        }
        QTest::qWait(1000);
        if (!mitOverlay && !overlayWegnehmen(pid)) {
            warum = QStringLiteral("overlay could not be taken off the screen");
            return std::nullopt;
        }
        const Verbrauch vorher = verbrauch(pid);
        QElapsedTimer uhr;
        uhr.start();
        while (uhr.elapsed() < aufnahmeSekunden * 1000) {
            PulseTestHilfen::sprechen(gesagt);
            QTest::qWait(int(std::min<qint64>(500, std::max<qint64>(0, aufnahmeSekunden * 1000 - uhr.elapsed()))));
        }
        const Verbrauch nachher = verbrauch(pid);
        const double sekunden = double(uhr.elapsed()) / 1000.0;
        EndeZuEnde::taste(QStringLiteral("alt+space"));
        const bool frei = QTest::qWaitFor([pid] { return EndeZuEnde::aufnahmestroeme(pid) == 0; }, 60000);
        // The paste, the clipboard's return and the overlay's fade-out before the next one.
        QTest::qWait(4000);
        if (!frei || vorher.sekunden < 0 || nachher.sekunden < 0) {
            warum = QStringLiteral("the recording did not end");
            return std::nullopt;
        }
        return std::pair{100.0 * (nachher.sekunden - vorher.sekunden) / sekunden,
                         double(nachher.wechsel - vorher.wechsel) / sekunden};
    }
};

// Made in main, before the benchmarks run, and ended before the application object.
Bank* bank = nullptr;

void BM_Aufnahme(benchmark::State& state)
{
    if (!bank->fehler.isEmpty()) {
        state.SkipWithError(bank->fehler.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        QString warum;
        // Shown first: a window unmapped from outside stays off the screen for the program's life.
        const auto mit = bank->aufnehmen(true, warum);
        const auto ohne = mit ? bank->aufnehmen(false, warum) : std::nullopt;
        if (!mit || !ohne) {
            state.SkipWithError(warum.toStdString().c_str());
            return;
        }
        state.counters["kern_prozent_mit_overlay"] = mit->first;
        state.counters["kern_prozent_ohne_overlay"] = ohne->first;
        state.counters["wechsel_pro_s_mit_overlay"] = mit->second;
        state.counters["wechsel_pro_s_ohne_overlay"] = ohne->second;
    }
}
BENCHMARK(BM_Aufnahme)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    return mitBankLaufen(argc, argv, bank);
}
