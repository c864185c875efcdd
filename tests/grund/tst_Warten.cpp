#include "TestMain.h"
#include "TestUhr.h"

#include "grund/Feierabend.h"
#include "grund/Warten.h"

#include <QCoroTask>
#include <QPointer>

using namespace std::chrono_literals;

namespace {

// Work that finishes after `dauer` on the clock unless cancelled; reports how it ended.
struct Protokoll {
    bool beendet = false;
    bool sahAbbruch = false;
};

QCoro::Task<int> arbeit(Uhr& uhr, std::chrono::milliseconds dauer, Abbruch abbruch, std::shared_ptr<Protokoll> p)
{
    const bool ausgeschlafen = co_await schlafen(uhr, dauer, abbruch);
    p->sahAbbruch = !ausgeschlafen;
    p->beendet = true;
    co_return 7;
}

// The waiting coroutines of the tests own what they use: their parameters live in their frames,
// and what they write to outlives them (a lambda that captures by reference would be a temporary
// that dies while its coroutine still waits).
QCoro::Task<> schlafenMelden(Uhr& uhr, std::chrono::milliseconds dauer, Abbruch abbruch,
                             std::shared_ptr<std::optional<bool>> ergebnis)
{
    *ergebnis = co_await schlafen(uhr, dauer, abbruch);
}

QCoro::Task<> wettlaufMelden(Uhr& uhr, std::chrono::milliseconds frist, Abbruch aufrufer,
                             std::chrono::milliseconds arbeitsdauer, std::shared_ptr<Protokoll> protokoll,
                             std::shared_ptr<std::optional<Wettlauf<int>>> ergebnis)
{
    std::function<QCoro::Task<int>(Abbruch)> werk = [&uhr, arbeitsdauer, protokoll](Abbruch a) {
        return arbeit(uhr, arbeitsdauer, a, protokoll);
    };
    auto lauf = gegenFrist<int>(uhr, frist, aufrufer, std::move(werk));
    *ergebnis = co_await lauf;
}

// Waits until the source bears the name, the way a caller waits for a status to settle; counts its
// wake-ups. Its task is dropped by the caller, so its frame goes the moment it ends.
QCoro::Task<> aufNamenWarten(QObject* quelle, QString name, std::shared_ptr<int> geweckt,
                             std::shared_ptr<std::optional<bool>> ergebnis)
{
    const QPointer<QObject> q(quelle);
    bool da = true;
    while (da && q && q->objectName() != name) {
        da = co_await naechstesSignal(q.data(), &QObject::objectNameChanged);
        ++*geweckt;
    }
    *ergebnis = da;
}

} // namespace

class TestWarten : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void schlafenBisZurZeit()
    {
        TestUhr uhr;
        auto ergebnis = std::make_shared<std::optional<bool>>();
        QCoro::Task<> task = schlafenMelden(uhr, 5000ms, Abbruch(), ergebnis);
        uhr.vorspulen(4999ms);
        QVERIFY(!*ergebnis);
        uhr.vorspulen(1ms);
        QCOMPARE(*ergebnis, std::optional<bool>(true));
    }

    void schlafenAbgebrochen()
    {
        TestUhr uhr;
        Abbruch abbruch;
        auto ergebnis = std::make_shared<std::optional<bool>>();
        QCoro::Task<> task = schlafenMelden(uhr, 5000ms, abbruch, ergebnis);
        abbruch.abbrechen();
        uhr.vorspulen(0ms);
        QCOMPARE(*ergebnis, std::optional<bool>(false));
        QCOMPARE(uhr.laufendeWecker(), 0);
    }

    void kindWirdMitAbgebrochen()
    {
        Abbruch eltern;
        const Abbruch kind = eltern.kind();
        const Abbruch enkel = kind.kind();
        kind.abbrechen();
        QVERIFY(!eltern.abgebrochen());
        QVERIFY(enkel.abgebrochen());
        const Abbruch zweites = eltern.kind();
        eltern.abbrechen();
        QVERIFY(zweites.abgebrochen());
        QVERIFY(eltern.kind().abgebrochen());
    }

    void wettlauf_data()
    {
        QTest::addColumn<int>("arbeitMs");
        QTest::addColumn<int>("fristMs");
        QTest::addColumn<int>("aufruferBrichtAbNachMs"); // -1: never
        QTest::addColumn<int>("ausgang");
        QTest::addRow("Arbeit gewinnt") << 1000 << 8000 << -1 << int(Ausgang::gewonnen);
        QTest::addRow("Frist gewinnt") << 9000 << 1500 << -1 << int(Ausgang::fristAbgelaufen);
        QTest::addRow("Aufrufer bricht ab") << 9000 << 8000 << 500 << int(Ausgang::abgebrochen);
    }
    void wettlauf()
    {
        QFETCH(int, arbeitMs);
        QFETCH(int, fristMs);
        QFETCH(int, aufruferBrichtAbNachMs);
        QFETCH(int, ausgang);
        TestUhr uhr;
        Abbruch aufrufer;
        auto protokoll = std::make_shared<Protokoll>();
        auto gemeldet = std::make_shared<std::optional<Wettlauf<int>>>();
        QCoro::Task<> task = wettlaufMelden(uhr, std::chrono::milliseconds(fristMs), aufrufer,
                                            std::chrono::milliseconds(arbeitMs), protokoll, gemeldet);
        if (aufruferBrichtAbNachMs >= 0) {
            uhr.vorspulen(std::chrono::milliseconds(aufruferBrichtAbNachMs));
            aufrufer.abbrechen();
        }
        uhr.vorspulen(20000ms);
        const std::optional<Wettlauf<int>>& ergebnis = *gemeldet;
        QVERIFY(ergebnis);
        QCOMPARE(int(ergebnis->ausgang), ausgang);
        // The loser is cancelled and still runs to its own end.
        QVERIFY(protokoll->beendet);
        if (ausgang == int(Ausgang::gewonnen)) {
            QCOMPARE(ergebnis->wert, std::optional<int>(7));
            QVERIFY(!protokoll->sahAbbruch);
        } else {
            QVERIFY(!ergebnis->wert);
            QVERIFY(protokoll->sahAbbruch);
        }
    }

    // Two changes in one turn wake the waiter once; the call queued for the second goes with the
    // wait instead of reaching a frame that has ended. A sender that goes first ends the wait too.
    void naechstesSignalWecktEinmal()
    {
        QObject quelle;
        auto geweckt = std::make_shared<int>(0);
        auto ergebnis = std::make_shared<std::optional<bool>>();
        aufNamenWarten(&quelle, QStringLiteral("fertig"), geweckt, ergebnis);
        quelle.setObjectName(QStringLiteral("halb"));
        quelle.setObjectName(QStringLiteral("fertig"));
        QTRY_COMPARE(*ergebnis, std::optional<bool>(true));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(*geweckt, 1);

        auto* fluechtig = new QObject;
        auto weg = std::make_shared<std::optional<bool>>();
        aufNamenWarten(fluechtig, QStringLiteral("fertig"), geweckt, weg);
        delete fluechtig;
        QTRY_COMPARE(*weg, std::optional<bool>(false));
    }

    void schwacherBesitzerMerktDasEnde()
    {
        auto* besitzer = new QObject;
        Abbruch a;
        SchwacherBesitzer<QObject> halter(besitzer, a);
        QVERIFY(halter.gilt());
        a.abbrechen();
        QVERIFY(!halter.gilt());
        SchwacherBesitzer<QObject> zweiter(besitzer, Abbruch());
        delete besitzer;
        QVERIFY(!zweiter.gilt());
    }

    // Last: the program's end is for good. What still waits when the event loop is over (a sleep of
    // an hour, work raced against a deadline that never comes) is woken as cancelled and runs to
    // its end; a wait begun afterwards ends at once.
    void programmendeWecktWasWartet()
    {
        TestUhr uhr;
        auto schlaf = std::make_shared<std::optional<bool>>();
        QCoro::Task<> schlaefer = schlafenMelden(uhr, std::chrono::hours(1), Abbruch::nie(), schlaf);
        auto protokoll = std::make_shared<Protokoll>();
        auto wettlauf = std::make_shared<std::optional<Wettlauf<int>>>();
        QCoro::Task<> rennen =
            wettlaufMelden(uhr, std::chrono::hours(1), Abbruch::nie(), std::chrono::hours(2), protokoll, wettlauf);
        QVERIFY(!*schlaf && !*wettlauf);

        Feierabend::ausrufen();
        QCOMPARE(*schlaf, std::optional<bool>(false));
        QVERIFY(wettlauf->has_value());
        QCOMPARE((*wettlauf)->ausgang, Ausgang::abgebrochen);
        // The raced work saw its own token cancelled and ended too.
        QVERIFY(protokoll->beendet && protokoll->sahAbbruch);

        auto danach = std::make_shared<std::optional<bool>>();
        QCoro::Task<> spaet = schlafenMelden(uhr, 10ms, Abbruch::nie(), danach);
        QCOMPARE(*danach, std::optional<bool>(false));
    }
};

WORTFANG_TEST_MAIN(TestWarten)
#include "tst_Warten.moc"
