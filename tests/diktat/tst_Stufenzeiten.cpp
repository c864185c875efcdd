#include "StufenLeser.h"
#include "TestMain.h"
#include "TestUhr.h"

#include "diktat/Stufenzeiten.h"

using namespace std::chrono_literals;
using Stufe = Stufenzeiten::Stufe;

Q_DECLARE_METATYPE(std::chrono::nanoseconds)

// The stage line of a dictation: every stage in its order, times cut to whole milliseconds so the
// stages never add up to more than the total.
class TestStufenzeiten : public QObject {
    Q_OBJECT

    // Lets `dauer` pass on the clock and books it to `stufe`.
    static void vergehen(TestUhr& uhr, Stufenzeiten& z, Stufe stufe, std::chrono::nanoseconds dauer)
    {
        const Stufenzeiten::Zeitpunkt von = z.jetzt();
        uhr.vorspulen(std::chrono::duration_cast<std::chrono::milliseconds>(dauer));
        z.bis(stufe, von);
    }

private Q_SLOTS:
    void jedeStufeInIhrerReihenfolge()
    {
        TestUhr uhr;
        Stufenzeiten z(uhr);
        // Booked out of order and the rules twice (before and after the polish), with gaps that
        // belong to no stage.
        vergehen(uhr, z, Stufe::datei, 12ms);
        vergehen(uhr, z, Stufe::motor, 47ms);
        vergehen(uhr, z, Stufe::regeln, 1ms);
        uhr.vorspulen(4ms);
        vergehen(uhr, z, Stufe::regeln, 2ms);
        vergehen(uhr, z, Stufe::verlauf, 3ms);
        vergehen(uhr, z, Stufe::tasten, 5ms);
        vergehen(uhr, z, Stufe::ziel, 7ms);
        vergehen(uhr, z, Stufe::zwischenablage, 2ms);
        vergehen(uhr, z, Stufe::pause, 60ms);
        uhr.vorspulen(1ms);
        QCOMPARE(z.zeile(), QStringLiteral("Stufen: Datei 12 ms · Motor 47 ms · Netz 0 ms · Regeln 3 ms · "
                                           "Politur 0 ms · Verlauf 3 ms · Ziel 7 ms · Zwischenablage 2 ms · "
                                           "Pause 60 ms · Tasten 5 ms · gesamt 144 ms"));
        const auto gelesen = StufenLeser::lesen(z.zeile());
        QVERIFY(gelesen);
        QStringList namen;
        for (const StufenLeser::Stufe& s : *gelesen)
            namen.append(s.name);
        QCOMPARE(namen.join(u','),
                 QStringLiteral("Datei,Motor,Netz,Regeln,Politur,Verlauf,Ziel,Zwischenablage,Pause,Tasten,gesamt"));
        QCOMPARE(StufenLeser::summe(*gelesen), 139);
    }

    void bruchteileUebersteigenNieDieSumme_data()
    {
        QTest::addColumn<std::chrono::nanoseconds>("jeStufe");
        QTest::addColumn<std::chrono::nanoseconds>("luecke");
        QTest::addRow("knapp unter einer ms") << std::chrono::nanoseconds(999'999) << std::chrono::nanoseconds(0);
        QTest::addRow("anderthalb ms") << std::chrono::nanoseconds(1'500'000) << std::chrono::nanoseconds(0);
        QTest::addRow("0,6 ms und Lücken") << std::chrono::nanoseconds(600'000) << std::chrono::nanoseconds(300'000);
        QTest::addRow("ganze ms") << std::chrono::nanoseconds(2'000'000) << std::chrono::nanoseconds(0);
    }

    void bruchteileUebersteigenNieDieSumme()
    {
        QFETCH(std::chrono::nanoseconds, jeStufe);
        QFETCH(std::chrono::nanoseconds, luecke);
        // The test clock moves in whole milliseconds; the fractions are booked directly, the
        // clock carries their whole span.
        TestUhr uhr;
        Stufenzeiten z(uhr);
        std::chrono::nanoseconds gebucht{0};
        for (int i = 0; i < Stufenzeiten::anzahl; ++i) {
            z.hinzufuegen(Stufe(i), jeStufe);
            gebucht += jeStufe + luecke;
        }
        uhr.vorspulen(std::chrono::ceil<std::chrono::milliseconds>(gebucht));
        const auto gelesen = StufenLeser::lesen(z.zeile());
        QVERIFY(gelesen);
        QCOMPARE(gelesen->size(), Stufenzeiten::anzahl + 1);
        QVERIFY2(StufenLeser::summe(*gelesen) <= gelesen->last().ms, qPrintable(z.zeile()));
        for (int i = 0; i < Stufenzeiten::anzahl; ++i)
            QCOMPARE(gelesen->at(i).ms, std::chrono::duration_cast<std::chrono::milliseconds>(jeStufe).count());
    }

    // The network wait measured inside the engine's run moves out of it, never more than it took:
    // the stages still add up to no more than the total.
    void netzAusDemMotor_data()
    {
        QTest::addColumn<std::chrono::nanoseconds>("netz");
        QTest::addColumn<qint64>("motor");
        QTest::addColumn<qint64>("netzMs");
        QTest::addRow("ein Teil") << std::chrono::nanoseconds(30ms) << qint64(10) << qint64(30);
        QTest::addRow("alles") << std::chrono::nanoseconds(40ms) << qint64(0) << qint64(40);
        QTest::addRow("mehr als der Motor") << std::chrono::nanoseconds(55ms) << qint64(0) << qint64(40);
        QTest::addRow("nichts") << std::chrono::nanoseconds(0) << qint64(40) << qint64(0);
        QTest::addRow("rückwärts") << std::chrono::nanoseconds(-5ms) << qint64(40) << qint64(0);
    }
    void netzAusDemMotor()
    {
        QFETCH(std::chrono::nanoseconds, netz);
        QFETCH(qint64, motor);
        QFETCH(qint64, netzMs);
        TestUhr uhr;
        Stufenzeiten z(uhr);
        vergehen(uhr, z, Stufe::motor, 40ms);
        z.umbuchen(Stufe::motor, Stufe::netz, netz);
        vergehen(uhr, z, Stufe::regeln, 2ms);
        const auto gelesen = StufenLeser::lesen(z.zeile());
        QVERIFY(gelesen);
        QCOMPARE(gelesen->at(1), (StufenLeser::Stufe{QStringLiteral("Motor"), motor}));
        QCOMPARE(gelesen->at(2), (StufenLeser::Stufe{QStringLiteral("Netz"), netzMs}));
        QCOMPARE(StufenLeser::summe(*gelesen), 42);
        QCOMPARE(gelesen->last().ms, 42);
    }

    void rueckwaertsGehtNichtAb()
    {
        TestUhr uhr;
        Stufenzeiten z(uhr);
        z.hinzufuegen(Stufe::motor, 5ms);
        z.hinzufuegen(Stufe::motor, -3ms);
        z.bis(Stufe::politur, z.jetzt() + 2ms);
        QCOMPARE(z.dauer(Stufe::motor), std::chrono::nanoseconds(5ms));
        QCOMPARE(z.dauer(Stufe::politur), std::chrono::nanoseconds(0));
    }
};

WORTFANG_TEST_MAIN(TestStufenzeiten)
#include "tst_Stufenzeiten.moc"
