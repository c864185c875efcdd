// Where the time from the stop key to the paste goes: 20 dictations through the installed program
// as a user runs it (fresh home, real hotkey, a spoken sentence through the sound server, the
// on-device recogniser scripted, the cloud engine answered at once by a server on 127.0.0.1, a
// target window that takes the paste). Each dictation's stage line is read from the diagnose log;
// the counters are the medians of each stage, and the program's own share: the total less the
// network wait of the engine's request (first byte sent to last byte received, the "Netz" stage)
// and the fixed pause before the keystroke. The engine stage's own work (building the upload,
// setting up the connection, reading the answer) is the program's, and counted. Nothing is counted
// for the target's fetch of the clipboard, which comes after the keystroke that ends the total.
//
// Run inside the test environment: scripts/testumgebung.sh build/bench/diktat/bench_stufen
#include "BankLauf.h"
#include "EndeZuEnde.h"
#include "FakeHttpServer.h"
#include "LogLeser.h"
#include "PulseTestHilfen.h"
#include "StufenLeser.h"
#include "TestMain.h"
#include "X11Hilfen.h"

#include "grund/Keychain.h"

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonObject>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace {

constexpr int dictations = 20;
const QString gesagt = QStringLiteral("Hallo, das ist ein Test der Diktatsteuerung.");
const QByteArray verstanden = "hallo das ist ein test der diktatsteuerung";

// Waits in a running event loop until `erfuellt`. QTest::qWaitFor sleeps 10 ms between its rounds
// of events, and the stand-in server lives on this thread: each piece of a request it reads, and
// its answer, would wait for the next round and be counted as the program's network wait.
bool warten(const std::function<bool()>& erfuellt, int ms)
{
    QEventLoop schleife;
    QTimer pruefen;
    const QDeadlineTimer frist(ms);
    QObject::connect(&pruefen, &QTimer::timeout, &schleife, [&] {
        if (erfuellt() || frist.hasExpired())
            schleife.quit();
    });
    pruefen.start(5);
    if (!erfuellt())
        schleife.exec();
    return erfuellt();
}

// Everything the dictations share, set up once; `fehler` names what failed.
struct Bank {
    QTemporaryDir ordner;
    EndeZuEnde::Installation installation;
    FakeHttpServer server;
    std::unique_ptr<EndeZuEnde::Fensterverwaltung> wm;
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
        // Like the real service, the stand-in keeps the connection open for the next request.
        server.setOffenHalten(true);
        server.setBehandlung([](const FakeHttpServer::Anfrage&) {
            return FakeHttpServer::Antwort::json(200, "{\"text\":\"" + verstanden + "\"}");
        });
        X11Hilfen::bedienungshilfenSchalten(true);
        wm = std::make_unique<EndeZuEnde::Fensterverwaltung>(ordner.path());
        if (!wm->laeuft()) {
            fehler = QStringLiteral("no window manager");
            return;
        }
        EndeZuEnde::eingerichtet(QStringLiteral("cloud"));
        Keychain::speichern(QStringLiteral("sk-bench-stufen"), QStringLiteral("cloud-asr-api-key"));
        EndeZuEnde::erkennerSkriptSchreiben(ordner.path(), QStringLiteral(" hallo das ist"),
                                            QStringLiteral(" hallo das ist ein test"));
        LogLeser::leeren();

        wortfang = installation.starten(EndeZuEnde::programmUmgebung(ordner.path(), server.basis()));
        const qint64 pid = wortfang->waitForStarted(10000) ? wortfang->processId() : -1;
        // Without a tray host the start-up opens the settings window once it is ready.
        if (pid < 0 ||
            !QTest::qWaitFor([pid] { return EndeZuEnde::fensterDa(pid, QStringLiteral("Wortfang")); }, 60000)) {
            fehler = QStringLiteral("wortfang did not start");
            return;
        }
        // The window takes the focus once it is mapped; the target gets it after that.
        if (!QTest::qWaitFor(
                [pid] {
                    return EndeZuEnde::fensterAktivGemeldet(pid, QStringLiteral("Wortfang")) == std::optional(true);
                },
                30000)) {
            fehler = QStringLiteral("wortfang's window never active");
            return;
        }
        ziel = std::make_unique<Zielprozess>();
        if (!ziel->bereit())
            fehler = QStringLiteral("no target program");
    }

    ~Bank()
    {
        if (wortfang && wortfang->state() != QProcess::NotRunning) {
            wortfang->terminate();
            if (!wortfang->waitForFinished(20000))
                wortfang->kill();
        }
        ziel.reset();
        Keychain::loeschen(QStringLiteral("cloud-asr-api-key"));
        X11Hilfen::bedienungshilfenSchalten(false);
        wm.reset();
    }

    int eingefuegt() const
    {
        int n = 0;
        for (const QJsonObject& e : ziel->ereignisse())
            n += e.value(QStringLiteral("ereignis")) == QStringLiteral("text") &&
                 e.value(QStringLiteral("text")).toString().contains(QStringLiteral("diktatsteuerung"));
        return n;
    }

    // One dictation from the hotkey to the paste; its stage line, or why there is none.
    std::optional<QList<StufenLeser::Stufe>> diktieren(QString& warum)
    {
        ziel->befehl({{QStringLiteral("befehl"), QStringLiteral("text")},
                      {QStringLiteral("feld"), QStringLiteral("zeile")},
                      {QStringLiteral("text"), QString()}});
        if (!X11Hilfen::aktivieren(ziel->pid())) {
            warum = QStringLiteral("target not active");
            return std::nullopt;
        }
        const qint64 pid = wortfang->processId();
        // The key goes once the program has seen its own window lose the focus.
        if (!QTest::qWaitFor(
                [pid] {
                    return EndeZuEnde::fensterAktivGemeldet(pid, QStringLiteral("Wortfang")) == std::optional(false);
                },
                30000)) {
            warum = QStringLiteral("wortfang's window kept the focus");
            return std::nullopt;
        }
        const int zeilenVorher = int(StufenLeser::ausProtokoll().size());
        const int textVorher = eingefuegt();
        EndeZuEnde::taste(QStringLiteral("alt+space"));
        if (!QTest::qWaitFor([pid] { return EndeZuEnde::aufnahmestroeme(pid) > 0; }, 20000)) {
            warum = QStringLiteral("no recording");
            return std::nullopt;
        }
        QTest::qWait(500);
        PulseTestHilfen::sprechen(gesagt);
        QTest::qWait(300);
        // The stop key goes without waiting for xdotool to end: meanwhile the stand-in must answer.
        QProcess stopp;
        stopp.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+space")});
        if (!warten([&] { return eingefuegt() > textVorher; }, 60000)) {
            warum = QStringLiteral("no paste");
            return std::nullopt;
        }
        stopp.waitForFinished(5000);
        if (!QTest::qWaitFor([&] { return StufenLeser::ausProtokoll().size() > zeilenVorher; }, 10000)) {
            warum = QStringLiteral("no stage line");
            return std::nullopt;
        }
        const QList<StufenLeser::Stufe> zeile = StufenLeser::ausProtokoll().last();
        // The user's clipboard comes back and the overlay goes before the next one.
        QTest::qWait(2500);
        return zeile;
    }
};

double median(std::vector<double> werte)
{
    if (werte.empty())
        return 0;
    std::sort(werte.begin(), werte.end());
    const std::size_t n = werte.size();
    return n % 2 ? werte[n / 2] : (werte[n / 2 - 1] + werte[n / 2]) / 2.0;
}

qint64 wert(const QList<StufenLeser::Stufe>& zeile, const QString& name)
{
    for (const StufenLeser::Stufe& s : zeile) {
        if (s.name == name)
            return s.ms;
    }
    return 0;
}

QString alsText(const QList<StufenLeser::Stufe>& zeile)
{
    QStringList teile;
    for (const StufenLeser::Stufe& s : zeile)
        teile.append(s.name + u' ' + QString::number(s.ms));
    return teile.join(QStringLiteral(" · "));
}

// Made in main, before the benchmarks run, and ended before the application object.
Bank* bank = nullptr;

void BM_StoppBisEinfuegen(benchmark::State& state)
{
    if (!bank->fehler.isEmpty()) {
        state.SkipWithError(qPrintable(bank->fehler));
        return;
    }
    QList<QList<StufenLeser::Stufe>> zeilen;
    for (auto _ : state) {
        QString warum;
        const auto zeile = bank->diktieren(warum);
        if (!zeile) {
            for (const QString& m : LogLeser::meldungen())
                std::fprintf(stderr, "log: %s\n", qPrintable(m));
            state.SkipWithError(qPrintable(warum));
            return;
        }
        state.SetIterationTime(double(zeile->last().ms) / 1000.0);
        zeilen.append(*zeile);
    }

    std::map<QString, std::vector<double>> stufen;
    std::vector<double> eigen;
    for (const QList<StufenLeser::Stufe>& zeile : zeilen) {
        for (const StufenLeser::Stufe& s : zeile)
            stufen[s.name].push_back(double(s.ms));
        eigen.push_back(double(wert(zeile, QStringLiteral("gesamt")) - wert(zeile, QStringLiteral("Netz")) -
                               wert(zeile, QStringLiteral("Pause"))));
        std::fprintf(stderr, "eigen %4.0f ms | %s\n", eigen.back(), qPrintable(alsText(zeile)));
    }
    for (const StufenLeser::Stufe& s : zeilen.value(0))
        state.counters[QString(s.name + QStringLiteral("_ms")).toStdString()] = median(stufen[s.name]);
    state.counters["eigen_ms"] = median(eigen);
    state.counters["eigen_max_ms"] = eigen.empty() ? 0 : *std::max_element(eigen.begin(), eigen.end());
    state.counters["eigen_min_ms"] = eigen.empty() ? 0 : *std::min_element(eigen.begin(), eigen.end());
}
BENCHMARK(BM_StoppBisEinfuegen)->Iterations(dictations)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return mitBankLaufen(argc, argv, bank);
}
