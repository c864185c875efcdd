#include "DiktatPruefstand.h"
#include "TestMain.h"

#include "diktat/Mikrofonzugang.h"
#include "grund/Uhr.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QTimer>

using Fall = MacDiktatPhase::Fall;

// A press of the hotkey against a sound server that is missing or hangs, through the real
// microphones of this process (its one connection to the server), on the real clock: the window's
// thread stays free and the user hears what is wrong. The rows run in order: the connection to a
// server that never answers stays on its way for the rest of the process.
class TestMacDiktatTonserver : public QObject {
    Q_OBJECT

    DiktatPruefstand p;
    QTemporaryDir m_ordner;
    QLocalServer m_stumm;

private Q_SLOTS:
    void initTestCase()
    {
        p.plattformSetzen();
        // Takes connections and never says a word.
        m_stumm.setSocketOptions(QLocalServer::UserAccessOption);
        QVERIFY(m_stumm.listen(m_ordner.filePath(QStringLiteral("stumm"))));
    }
    void cleanup() { p.c.reset(); }

    void druckKehrtZurueck_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("meldung");
        QTest::addRow("kein Tonserver")
            << QStringLiteral("nirgends")
            << QStringLiteral("Kein Tonserver erreichbar — PulseAudio oder PipeWire starten, dann erneut diktieren.");
        QTest::addRow("Tonserver nimmt an und antwortet nie")
            << QStringLiteral("stumm")
            << QStringLiteral(
                   "Der Tonserver antwortet nicht — PulseAudio oder PipeWire neu starten, dann erneut diktieren.");
    }

    void druckKehrtZurueck()
    {
        QFETCH(QString, server);
        QFETCH(QString, meldung);
        qputenv("PULSE_SERVER", (QStringLiteral("unix:") + m_ordner.filePath(server)).toUtf8());
        p.neu();
        UserDefaults::standard().set(QStringLiteral("macMotor"), QStringLiteral("cloud"));
        p.c = std::make_unique<MacDiktatController>(
            MacDiktatController::Umgebung{&Uhr::system(), &Mikrofonzugang::system(), &p.motoren, {}});

        // How long the window's thread went without turning its event loop.
        QElapsedTimer takt;
        qint64 laengsteLuecke = 0;
        QTimer waechter;
        waechter.setInterval(10);
        connect(&waechter, &QTimer::timeout, this, [&] { laengsteLuecke = std::max(laengsteLuecke, takt.restart()); });

        // A second press finds the server as the first left it.
        for (int druck = 1; druck <= 2; ++druck) {
            QElapsedTimer dauer;
            dauer.start();
            takt.start();
            waechter.start();
            p.c->diktatStarten();
            QVERIFY(QTest::qWaitFor([this] { return !p.ist(Fall::laedt); }, 20000));
            const qint64 bisZurMeldung = dauer.elapsed();
            waechter.stop();
            qInfo("press %d: %lld ms to the message, the event loop stood still for %lld ms at most", druck,
                  qlonglong(bisZurMeldung), qlonglong(laengsteLuecke));
            QCOMPARE(p.phase(), MacDiktatPhase::fehler(meldung));
            QVERIFY(!p.c->audio());
            QVERIFY(p.motoren.cloudDateien.isEmpty());
            // About a second for a server that hangs; a generous bound, far below the deadlines of
            // every call added up.
            QVERIFY2(bisZurMeldung < 4000, qPrintable(QString::number(bisZurMeldung)));
            QVERIFY2(laengsteLuecke < 2500, qPrintable(QString::number(laengsteLuecke)));
            laengsteLuecke = 0;
        }
    }
};

WORTFANG_TEST_GUI_MAIN(TestMacDiktatTonserver)
#include "tst_MacDiktatTonserver.moc"
