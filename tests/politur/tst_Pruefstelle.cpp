#include "PoliturTestHilfen.h"
#include "TestMain.h"

#include "politur/Pruefstelle.h"

#include <QSemaphore>
#include <QThread>

#include <atomic>

using namespace Qt::StringLiterals;

// The thread on which answers are judged: the result comes back on the caller's thread, and a
// discard is taken while a job still runs, without waiting for it.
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
