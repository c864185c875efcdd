#include "PoliturTestHilfen.h"
#include "TestMain.h"

#include "politur/Pruefstelle.h"

#include <QRandomGenerator>
#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

// Where answers are judged: the result comes back on the caller's thread, a discard is taken while
// a job still runs without waiting for it, and no job waits for another.
class TestPruefstelle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ergebnisAufDemAufrufer()
    {
        Pruefstelle stelle(u"test-pruefstelle"_s);
        QThread* arbeiter = nullptr;
        std::function<int()> arbeit = [&arbeiter] {
            arbeiter = QThread::currentThread();
            return 7;
        };
        const std::optional<int> ergebnis = QCoro::waitFor(stelle.ausfuehren(std::move(arbeit), Abbruch()));
        QCOMPARE(ergebnis, std::optional<int>(7));
        QVERIFY(arbeiter && arbeiter != QThread::currentThread());
    }

    void verwerfenWaehrendDerArbeit()
    {
        Pruefstelle stelle(u"test-pruefstelle"_s);
        QSemaphore los;
        std::atomic<bool> fertig{false};
        const Abbruch verwerfen;
        std::function<int()> arbeit = [&los, &fertig] {
            los.acquire();
            fertig = true;
            return 7;
        };
        std::optional<std::optional<int>> ergebnis;
        PoliturTestHilfen::nebenherWarten(stelle.ausfuehren(std::move(arbeit), verwerfen), &ergebnis);
        QTRY_COMPARE(stelle.laufend(), 1);
        verwerfen.abbrechen();
        QTRY_VERIFY(ergebnis.has_value());
        QCOMPARE(*ergebnis, std::optional<int>());
        QVERIFY(!fertig);
        los.release();
        QTRY_COMPARE(stelle.laufend(), 0);
        QVERIFY(fertig);
    }

    // Generated runs of jobs started, finished and discarded in random order, several at once.
    // Invariants: a job's result reaches its own caller once its own work is done, however many
    // others still run (no job waits for another); a discarded job's caller resumes with none at
    // once, the job is asked to stop and stops; no result reaches another caller; in the end
    // nothing runs.
    void erzeugteAblaeufe()
    {
        struct Job {
            QSemaphore los;
            std::atomic<bool> angehalten{false};
            std::atomic<bool> fertig{false};
            Abbruch abbruch;
            std::optional<std::optional<int>> ergebnis;
            bool gestartet = false;
            bool freigegeben = false;
            bool verworfen = false;
        };
        enum class Schritt { starten, freigeben, verwerfen };
        QRandomGenerator zufall(84);
        for (int fall = 0; fall < 40; ++fall) {
            std::vector<std::unique_ptr<Job>> jobs;
            // Made after the jobs, so gone before them: its end waits for every thread.
            Pruefstelle stelle(u"test-pruefstelle"_s);
            const int n = int(zufall.bounded(2, 6));
            std::vector<std::pair<Schritt, int>> schritte;
            for (int i = 0; i < n; ++i) {
                jobs.push_back(std::make_unique<Job>());
                schritte.emplace_back(Schritt::starten, i);
                if (zufall.bounded(3) != 0)
                    schritte.emplace_back(Schritt::freigeben, i);
                if (zufall.bounded(2) == 0)
                    schritte.emplace_back(Schritt::verwerfen, i);
            }
            std::shuffle(schritte.begin(), schritte.end(), zufall);
            // A job starts before anything else happens to it.
            for (int i = 0; i < n; ++i) {
                const auto start = std::find(schritte.begin(), schritte.end(), std::make_pair(Schritt::starten, i));
                const auto erster = std::find_if(schritte.begin(), schritte.end(),
                                                 [i](const std::pair<Schritt, int>& s) { return s.second == i; });
                std::iter_swap(start, erster);
            }
            QString ablauf;
            for (const auto& [schritt, nummer] : schritte) {
                const int i = nummer;
                Job& job = *jobs[i];
                ablauf += (schritt == Schritt::starten     ? u" s"_s
                           : schritt == Schritt::freigeben ? u" f"_s
                                                           : u" v"_s) +
                          QString::number(i);
                const QByteArray name = (u"Fall "_s + QString::number(fall) + u":"_s + ablauf).toUtf8();
                switch (schritt) {
                case Schritt::starten: {
                    Job* j = &job;
                    std::function<int()> arbeit = [j, i] {
                        while (!j->los.tryAcquire(1, 2)) {
                            if (Pruefstelle::angehalten()) {
                                j->angehalten = true;
                                j->fertig = true;
                                return -1;
                            }
                        }
                        j->fertig = true;
                        return i;
                    };
                    job.gestartet = true;
                    PoliturTestHilfen::nebenherWarten(stelle.ausfuehren(std::move(arbeit), job.abbruch), &job.ergebnis);
                    break;
                }
                case Schritt::freigeben:
                    job.freigegeben = true;
                    job.los.release();
                    if (!job.verworfen) {
                        // Its result comes, whatever the others do.
                        QVERIFY2(QTest::qWaitFor([&job] { return job.ergebnis.has_value(); }, 5000), name);
                        QVERIFY2(*job.ergebnis == std::optional<int>(i), name);
                    }
                    break;
                case Schritt::verwerfen:
                    job.verworfen = true;
                    job.abbruch.abbrechen();
                    QVERIFY2(QTest::qWaitFor([&job] { return job.ergebnis.has_value(); }, 5000), name);
                    if (!job.freigegeben) {
                        QVERIFY2(*job.ergebnis == std::optional<int>(), name);
                        // Asked to stop, it stops by itself.
                        QVERIFY2(QTest::qWaitFor([&job] { return job.fertig.load(); }, 5000), name);
                        QVERIFY2(job.angehalten, name);
                    }
                    break;
                }
                // Every job still waited for runs; none has answered early.
                for (int k = 0; k < n; ++k) {
                    const Job& j = *jobs[k];
                    if (j.gestartet && !j.freigegeben && !j.verworfen)
                        QVERIFY2(!j.ergebnis.has_value() && !j.fertig, name);
                }
            }
            // Every caller answered before the jobs and the place go.
            for (auto& job : jobs)
                job->los.release();
            QVERIFY(QTest::qWaitFor(
                [&jobs] {
                    return std::all_of(jobs.cbegin(), jobs.cend(),
                                       [](const std::unique_ptr<Job>& j) { return j->ergebnis.has_value(); });
                },
                5000));
            QVERIFY(QTest::qWaitFor([&stelle] { return stelle.laufend() == 0; }, 5000));
            for (int i = 0; i < n; ++i) {
                const Job& job = *jobs[i];
                // Each caller got its own job's result, or none.
                if (job.ergebnis && *job.ergebnis)
                    QCOMPARE(**job.ergebnis, i);
            }
        }
    }

    void schonVerworfen()
    {
        Pruefstelle stelle(u"test-pruefstelle"_s);
        const Abbruch verwerfen;
        verwerfen.abbrechen();
        bool gelaufen = false;
        std::function<int()> arbeit = [&gelaufen] {
            gelaufen = true;
            return 7;
        };
        QCOMPARE(QCoro::waitFor(stelle.ausfuehren(std::move(arbeit), verwerfen)), std::optional<int>());
        QTest::qWait(20);
        QVERIFY(!gelaufen);
    }
};

WORTFANG_TEST_MAIN(TestPruefstelle)
#include "tst_Pruefstelle.moc"
