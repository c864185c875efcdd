// The theme sounds through libcanberra into the test environment's PulseAudio null sink.
#include "TestMain.h"

#include "diktat/linux/CanberraSpieler.h"

#include <QProcess>

namespace {

// Streams playing into the sound server now; -1 when it does not answer.
int stroeme()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("list"), QStringLiteral("sink-inputs"), QStringLiteral("short")});
    // A pactl that cannot be started, runs past five seconds, crashes or exits with an error
    // counts as no answer, so it is not mistaken for zero streams.
    if (!pactl.waitForFinished(5000) || pactl.exitStatus() != QProcess::NormalExit || pactl.exitCode() != 0)
        return -1;
    // The short listing prints one line per stream: two streams give 2, an empty listing gives 0.
    return int(pactl.readAllStandardOutput().count('\n'));
}

} // namespace

class TestCanberraSpieler : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            QSKIP("needs scripts/testumgebung.sh");
        QVERIFY(QTest::qWaitFor([] { return stroeme() >= 0; }, 5000));
    }

    void spieltInDenKlangserver()
    {
        // Counted first, so that streams of other programs do not disturb the comparison.
        const int vorher = stroeme();
        CanberraSpieler spieler;
        spieler.spielen(QStringLiteral("complete"), 0.5);
        QVERIFY(QTest::qWaitFor([&] { return stroeme() > vorher; }, 5000));
        QVERIFY(QTest::qWaitFor([&] { return stroeme() == vorher; }, 10000));
    }

    void stilleOhneKlangOderLautstaerke()
    {
        const int vorher = stroeme();
        CanberraSpieler spieler;
        spieler.spielen(QStringLiteral("gibt-es-nicht"), 1.0);
        spieler.spielen(QStringLiteral("dialog-error"), 0.0);
        // Nothing signals a sound that was not started, so half a second passes in which a stream
        // could show up before the count is compared.
        QTest::qWait(500);
        QCOMPARE(stroeme(), vorher);
    }
};

WORTFANG_TEST_MAIN(TestCanberraSpieler)
#include "tst_CanberraSpieler.moc"
