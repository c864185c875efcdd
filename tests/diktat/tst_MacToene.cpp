/*
 * Checks which sound is played for each phase, how the on/off switch and the volume are read from
 * the settings, and how a subscription to a changing phase turns into a sequence of sounds. Each
 * test writes raw values under the setting keys, drives the one shared MacToene object, and
 * compares what the fake player recorded. That object outlives the single tests, so the settings
 * and the recording are reset before each one, and the player is set once for the whole run.
 */
#include "StandardLeeren.h"
#include "TestKlangspieler.h"
#include "TestMain.h"

#include "diktat/MacToene.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"

using Fall = Tonphase::Fall;

// Stands in for the controller's published phase.
class Phasenquelle : public QObject {
    Q_OBJECT
public:
    Tonphase phase;
    void setzen(Fall fall, const QString& meldung = QString())
    {
        // Store first, signal second: the signal carries no value, so a directly connected
        // receiver fetches `phase` while the emit is still running and would otherwise get the
        // previous one.
        phase = Tonphase{fall, meldung};
        Q_EMIT geaendert();
    }
Q_SIGNALS:
    void geaendert();
};

// Lets the enum travel through a test data column, which stores its values by meta type.
Q_DECLARE_METATYPE(Fall)

class TestMacToene : public QObject {
    Q_OBJECT

    TestKlangspieler m_spieler;

    // Drops the volume from each recorded pair and keeps the order, so a test can compare a whole
    // sequence of sounds at once.
    QStringList gespielt() const
    {
        QStringList namen;
        for (const auto& [name, _] : m_spieler.gespielt)
            namen.append(name);
        return namen;
    }

private Q_SLOTS:
    void initTestCase() { MacToene::shared().setSpieler(&m_spieler); }

    void init()
    {
        // phasentabelle() expects silence at first, although the row before it left the switch on.
        standardLeeren();
        m_spieler.gespielt.clear();
    }

    void phasentabelle_data()
    {
        QTest::addColumn<Fall>("fall");
        QTest::addColumn<QString>("klang");
        // An empty name marks a phase that must stay silent.
        QTest::addRow("bereit") << Fall::bereit << QString();
        QTest::addRow("laedt") << Fall::laedt << QString();
        QTest::addRow("nimmtAuf") << Fall::nimmtAuf << QStringLiteral("message");
        QTest::addRow("verarbeitet") << Fall::verarbeitet << QString();
        QTest::addRow("fertig") << Fall::fertig << QStringLiteral("complete");
        QTest::addRow("fehler") << Fall::fehler << QStringLiteral("dialog-error");
    }

    void phasentabelle()
    {
        QFETCH(Fall, fall);
        QFETCH(QString, klang);
        MacToene::shared().spielen(fall);
        QVERIFY(gespielt().isEmpty()); // switched off by default

        UserDefaults::standard().set(Einstellung::toeneAktiv.name(), true);
        MacToene::shared().spielen(fall);
        // An empty name becomes an empty list, not a list with one empty string, so silence means
        // zero plays.
        QCOMPARE(gespielt(), klang.isEmpty() ? QStringList() : QStringList{klang});
    }

    void schalter_data()
    {
        QTest::addColumn<QVariant>("wert");
        QTest::addColumn<bool>("aktiv");
        QTest::addRow("fehlt") << QVariant() << false;
        QTest::addRow("an") << QVariant(true) << true;
        QTest::addRow("aus") << QVariant(false) << false;
        // Only a real boolean counts. QVariant's own conversion would turn both "YES" and 1 into
        // true.
        QTest::addRow("Text") << QVariant(QStringLiteral("YES")) << false;
        QTest::addRow("Zahl") << QVariant(1) << false;
    }

    void schalter()
    {
        QFETCH(QVariant, wert);
        UserDefaults::standard().set(Einstellung::toeneAktiv.name(), wert);
        QTEST(MacToene::aktiv(), "aktiv");
    }

    void lautstaerke_data()
    {
        QTest::addColumn<QVariant>("wert");
        QTest::addColumn<double>("lautstaerke");
        QTest::addRow("fehlt") << QVariant() << 0.5;
        QTest::addRow("0.3") << QVariant(0.3) << 0.3;
        // Numbers are clamped to 0 to 1, so 1.7 gives 1.0 and -0.2 gives 0.0. Missing or
        // non-numeric values give 0.5.
        QTest::addRow("1.7") << QVariant(1.7) << 1.0;
        QTest::addRow("-0.2") << QVariant(-0.2) << 0.0;
        QTest::addRow("ganze Zahl") << QVariant(1) << 1.0;
        QTest::addRow("Text") << QVariant(QStringLiteral("laut")) << 0.5;
    }

    void lautstaerke()
    {
        QFETCH(QVariant, wert);
        QFETCH(double, lautstaerke);
        UserDefaults::standard().set(Einstellung::toeneLautstaerke.name(), wert);
        QCOMPARE(MacToene::lautstaerke(), lautstaerke);
        // Read at each sound.
        UserDefaults::standard().set(Einstellung::toeneAktiv.name(), true);
        MacToene::shared().spielen(Fall::fertig);
        // A failed QCOMPARE leaves the function, so first() below is not reached with an empty
        // list.
        QCOMPARE(m_spieler.gespielt.size(), 1);
        QCOMPARE(m_spieler.gespielt.first().second, lautstaerke);
    }

    // Must stay last: the subscription is installed once per process.
    void abonnementSpieltJedeNeuePhase()
    {
        UserDefaults::standard().set(Einstellung::toeneAktiv.name(), true);
        Phasenquelle quelle;
        // Set without a signal, so the first sound can only come from starten() fetching the phase
        // itself.
        quelle.phase = Tonphase{Fall::nimmtAuf, QString()};
        MacToene::shared().starten(&quelle, &Phasenquelle::geaendert, [&quelle] { return quelle.phase; });
        // The first value is delivered at once.
        QCOMPARE(gespielt(), QStringList{QStringLiteral("message")});
        // A second start does nothing.
        MacToene::shared().starten(&quelle, &Phasenquelle::geaendert, [&quelle] { return quelle.phase; });
        // Equal to the phase already delivered, so it adds no sound. Two errors with different
        // messages sound twice, while the repeated "Aufnahme zu kurz" is dropped.
        quelle.setzen(Fall::nimmtAuf);
        quelle.setzen(Fall::verarbeitet);
        quelle.setzen(Fall::fertig);
        quelle.setzen(Fall::fehler, QStringLiteral("Nichts verstanden"));
        quelle.setzen(Fall::fehler, QStringLiteral("Aufnahme zu kurz"));
        quelle.setzen(Fall::fehler, QStringLiteral("Aufnahme zu kurz"));
        quelle.setzen(Fall::bereit);
        QCOMPARE(gespielt(), (QStringList{QStringLiteral("message"), QStringLiteral("complete"),
                                          QStringLiteral("dialog-error"), QStringLiteral("dialog-error")}));
        // The switch is read at every sound.
        UserDefaults::standard().set(Einstellung::toeneAktiv.name(), false);
        quelle.setzen(Fall::nimmtAuf);
        QCOMPARE(gespielt().size(), 4);
    }
};

WORTFANG_TEST_MAIN(TestMacToene)
#include "tst_MacToene.moc"
