/*
 * Drives the flag fetcher with a hand-moved clock and checks when it fetches: on the first start,
 * on activation and after every 1800 seconds. The fetch itself is replaced by a coroutine that
 * raises a counter. Settings and counter outlive a single test slot, so init resets both before
 * each one.
 */
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestUhr.h"

#include "aktualisierung/RemoteFlagsAbrufer.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"

using namespace std::chrono_literals;

class TestRemoteFlagsAbrufer : public QObject {
    Q_OBJECT

    int m_abrufe = 0;

    RemoteFlagsAbrufer::Abruf zaehler()
    {
        // A QCoro task runs at once up to its first suspension, so the counter has already risen
        // when the fetcher's call returns.
        return [this]() -> QCoro::Task<> {
            ++m_abrufe;
            co_return;
        };
    }

    static void schalter(bool an) { UserDefaults::standard().set(Einstellung::labsAbrufAktiv.name(), an); }

private Q_SLOTS:
    void init()
    {
        standardLeeren();
        m_abrufe = 0;
    }

    void startAktivierungUndIntervall()
    {
        TestUhr uhr;
        RemoteFlagsAbrufer abrufer(uhr, zaehler());
        abrufer.starten();
        QCOMPARE(m_abrufe, 1); // missing switch counts as on
        abrufer.starten();
        QCOMPARE(m_abrufe, 1);

        abrufer.aktiviert();
        QCOMPARE(m_abrufe, 2);

        // One second short of the interval nothing may happen; the 1800th second brings the third
        // fetch.
        uhr.vorspulen(1799s);
        QCOMPARE(m_abrufe, 2);
        uhr.vorspulen(1s);
        QCOMPARE(m_abrufe, 3);
        uhr.vorspulen(1800s);
        QCOMPARE(m_abrufe, 4);
    }

    void schalterWirdBeiJedemAnlassGelesen()
    {
        TestUhr uhr;
        RemoteFlagsAbrufer abrufer(uhr, zaehler());
        schalter(false);
        abrufer.starten();
        abrufer.aktiviert();
        uhr.vorspulen(1800s);
        QCOMPARE(m_abrufe, 0);
        // The timer runs whatever the switch says; switching on takes effect at the next trigger.
        QCOMPARE(uhr.laufendeWecker(), 1);

        schalter(true);
        // The second tick, at 3600 s, reads the switch anew and fetches.
        uhr.vorspulen(1800s);
        QCOMPARE(m_abrufe, 1);
        abrufer.aktiviert();
        QCOMPARE(m_abrufe, 2);

        UserDefaults::standard().set(Einstellung::labsAbrufAktiv.name(), QStringLiteral("nein"));
        abrufer.aktiviert(); // not a switch: counts as on
        QCOMPARE(m_abrufe, 3);
    }
};

WORTFANG_TEST_MAIN(TestRemoteFlagsAbrufer)
#include "tst_RemoteFlagsAbrufer.moc"
