#include "LogLeser.h"
#include "TestMain.h"
#include "TestMitteilungsServer.h"
#include "TestUhr.h"

#include "instanz/EinzelInstanz.h"
#include "instanz/Herzschlag.h"
#include "instanz/linux/InstanzDienst.h"
#include "instanz/linux/Neustart.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>

#include <csignal>
#include <unistd.h>

// Another program that holds our name: counts what reaches it under our interface.
class FremderHalter : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "de.lorvanke.tondeck.mac")
public:
    int angefragt = 0;
public Q_SLOTS:
    Q_SCRIPTABLE void einstellungenZeigen() { ++angefragt; }
};

// Real copies of the application on the test environment's session bus.
class TestEinzelInstanzProzesse : public QObject {
    Q_OBJECT

    static qint64 besitzer()
    {
        const auto pid = QDBusConnection::sessionBus().interface()->servicePid(InstanzDienst::busName());
        return pid.isValid() ? qint64(pid.value()) : -1;
    }
    static bool warteAufBesitzer(qint64 pid)
    {
        QElapsedTimer uhr;
        uhr.start();
        while (uhr.elapsed() < 20000) {
            if (besitzer() == pid)
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    // A copy in a session of its own, as one started from the desktop is: what the test run's own
    // process group is sent (job control, an orphaned group's SIGHUP and SIGCONT) does not reach a
    // copy the test holds stopped.
    static std::unique_ptr<QProcess> vorbereiten()
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->setChildProcessModifier([] { ::setsid(); });
        return p;
    }
    static std::unique_ptr<QProcess> starten(const QStringList& argumente = {})
    {
        auto p = vorbereiten();
        p->start(QStringLiteral(WORTFANG_PROGRAMM), argumente);
        return p;
    }
    // How a copy ended, with the log for a failure.
    static QByteArray ende(const QProcess& p)
    {
        return QStringLiteral("%1, exit code %2; log:\n%3")
            .arg(p.exitStatus() == QProcess::NormalExit ? QStringLiteral("NormalExit") : QStringLiteral("CrashExit"))
            .arg(p.exitCode())
            .arg(LogLeser::meldungen().join(u'\n'))
            .toLocal8Bit();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(QDBusConnection::sessionBus().isConnected()); }

    void zweiterStartUebergibtUndHaengerWirdErsetzt()
    {
        auto erste = starten();
        QVERIFY(erste->waitForStarted());
        QVERIFY(warteAufBesitzer(erste->processId()));

        auto zweite = starten();
        QVERIFY(zweite->waitForFinished(20000));
        QVERIFY2(zweite->exitStatus() == QProcess::NormalExit, ende(*zweite).constData());
        QCOMPARE(zweite->exitCode(), 0);
        QCOMPARE(erste->state(), QProcess::Running);
        QVERIFY(LogLeser::meldungen().contains(QStringLiteral("Zweite Instanz beendet — Wortfang läuft bereits aus ") +
                                               QStringLiteral(WORTFANG_PROGRAMM) + QStringLiteral(" (PID ") +
                                               QString::number(erste->processId()) + u')'));
        QVERIFY(LogLeser::meldungen().contains(QStringLiteral("Start: Einstellungen angefragt (zweiter Start)")));
        // A copy from the build folder shows its set-up window, and tells the start command so
        // (scripts/starten.sh asks exactly this way).
        QProcess frage;
        frage.start(QStringLiteral("dbus-send"),
                    {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                     QStringLiteral("--dest=de.lorvanke.tondeck.mac"), QStringLiteral("/de/lorvanke/tondeck/mac"),
                     QStringLiteral("de.lorvanke.tondeck.mac.anzeige")});
        QVERIFY(frage.waitForFinished(10000));
        QCOMPARE(frage.exitCode(), 0);
        QVERIFY2(frage.readAllStandardOutput().contains("string \"einrichtung\""), "no set-up window named");

        // The first copy hangs: stopped, its last heartbeat ages past 60 s. (A heartbeat older than
        // the process itself would count as left over from an earlier process, so we really wait.)
        ::kill(pid_t(erste->processId()), SIGSTOP);
        const auto schlag = Herzschlag::lesen();
        QVERIFY(schlag && schlag->pid == qint32(erste->processId()));
        QThread::sleep(62);

        auto dritte = starten();
        QVERIFY(dritte->waitForStarted());
        QVERIFY2(warteAufBesitzer(dritte->processId()),
                 qPrintable(QStringLiteral("name held by PID %1; log:\n").arg(besitzer()) +
                            LogLeser::meldungen().join(u'\n')));
        QVERIFY(erste->waitForFinished(5000));
        QVERIFY2(erste->exitStatus() == QProcess::CrashExit, ende(*erste).constData()); // force-quit
        bool gefunden = false;
        for (const QString& m : LogLeser::meldungen())
            gefunden |= m.startsWith(QStringLiteral("Vorgänger ohne Herzschlag seit 6")) &&
                        m.contains(QStringLiteral("beendet, dieser Start übernimmt"));
        QVERIFY(gefunden);

        // SIGTERM ends a copy through its event loop.
        dritte->terminate();
        QVERIFY(dritte->waitForFinished(10000));
        QVERIFY2(dritte->exitStatus() == QProcess::NormalExit, ende(*dritte).constData());
        QCOMPARE(dritte->exitCode(), 0);
    }

    // Another program holds our name on the session bus (this test, on a connection of its own; its
    // executable is not Wortfang's). A start no longer takes it for a running copy and quits: it
    // runs without the name, says so in the log and in a desktop notification, and the other
    // program is asked nothing. A second start then finds that copy by its heartbeat and ends.
    void fremdesProgrammHaeltDenNamen()
    {
        LogLeser::leeren();
        TestMitteilungsServer mitteilungen;
        QVERIFY(mitteilungen.starten());
        const QString verbindung = QStringLiteral("fremder-halter");
        QDBusConnection halter = QDBusConnection::connectToBus(QDBusConnection::SessionBus, verbindung);
        const auto loesen = qScopeGuard([verbindung] { QDBusConnection::disconnectFromBus(verbindung); });
        FremderHalter fremd;
        QVERIFY(halter.registerObject(InstanzDienst::objektPfad(), &fremd, QDBusConnection::ExportScriptableSlots));
        QVERIFY(halter.registerService(InstanzDienst::busName()));
        QCOMPARE(besitzer(), qint64(::getpid()));
        const QString dieses = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
        const QString halterText = dieses + QStringLiteral(", PID ") + QString::number(::getpid()) + u')';

        auto erste = starten();
        QVERIFY(erste->waitForStarted());
        const QString gestartet = QStringLiteral(" gestartet (PID ") + QString::number(erste->processId()) + u')';
        QTRY_VERIFY_WITH_TIMEOUT(LogLeser::meldungen().join(u'\n').contains(gestartet), 20000);
        QVERIFY2(LogLeser::meldungen().contains(
                     QStringLiteral("EinzelInstanz: den Namen auf dem Sitzungsbus hält ein anderes Programm (") +
                     halterText + QStringLiteral(" — dieser Start läuft ohne ihn")),
                 qPrintable(LogLeser::meldungen().join(u'\n')));
        for (const QString& zeile : LogLeser::meldungen())
            QVERIFY2(!zeile.startsWith(QStringLiteral("Zweite Instanz beendet")), qPrintable(zeile));
        const QString hinweis = EinzelInstanz::fremderNameText(dieses, qint32(::getpid()));
        QTRY_VERIFY_WITH_TIMEOUT(mitteilungen.texte().contains(hinweis), 20000);
        QCOMPARE(erste->state(), QProcess::Running);
        QCOMPARE(besitzer(), qint64(::getpid()));

        // The second start: the first copy's heartbeat says it runs.
        QTRY_COMPARE_WITH_TIMEOUT(Herzschlag::lesen().value_or(Herzschlag{}).pid, qint32(erste->processId()), 10000);
        auto zweite = starten();
        QVERIFY(zweite->waitForFinished(20000));
        QVERIFY2(zweite->exitStatus() == QProcess::NormalExit, ende(*zweite).constData());
        QCOMPARE(zweite->exitCode(), 0);
        QVERIFY2(
            LogLeser::meldungen().contains(QStringLiteral("Zweite Instanz beendet — Wortfang läuft bereits (PID ") +
                                           QString::number(erste->processId()) +
                                           QStringLiteral(") ohne seinen Namen auf dem Sitzungsbus, den ein "
                                                          "anderes Programm hält (") +
                                           halterText + QStringLiteral(" — keine Übergabe")),
            qPrintable(LogLeser::meldungen().join(u'\n')));
        QCOMPARE(erste->state(), QProcess::Running);
        QCOMPARE(fremd.angefragt, 0);

        erste->terminate();
        QVERIFY(erste->waitForFinished(10000));
        QVERIFY2(erste->exitStatus() == QProcess::NormalExit, ende(*erste).constData());
        QCOMPARE(erste->exitCode(), 0);
    }

    // A copy still running after its package was updated: its executable is gone from the disk (the
    // kernel names it "… (deleted)"). It is still ours: a start hands over to it as to any copy.
    void kopieNachUpdateBleibtUnsere()
    {
        QTemporaryDir ordner(QFileInfo(QStringLiteral(WORTFANG_PROGRAMM)).absolutePath() +
                             QStringLiteral("/kopie-XXXXXX"));
        QVERIFY(ordner.isValid());
        const QString alt = ordner.filePath(QStringLiteral("wortfang"));
        // A second name of the same file, as the package's old file was: removing it leaves the
        // running program without one.
        QVERIFY(::link(WORTFANG_PROGRAMM, QFile::encodeName(alt).constData()) == 0);
        auto erste = vorbereiten();
        erste->start(alt, {});
        QVERIFY(erste->waitForStarted());
        QVERIFY(warteAufBesitzer(erste->processId()));
        QVERIFY(QFile::remove(alt));

        auto zweite = starten();
        QVERIFY(zweite->waitForFinished(20000));
        QCOMPARE(zweite->exitCode(), 0);
        QVERIFY2(LogLeser::meldungen().contains(QStringLiteral("Zweite Instanz beendet — Wortfang läuft bereits aus ") +
                                                alt + QStringLiteral(" (PID ") + QString::number(erste->processId()) +
                                                u')'),
                 qPrintable(LogLeser::meldungen().join(u'\n')));
        QCOMPARE(erste->state(), QProcess::Running);

        erste->terminate();
        QVERIFY(erste->waitForFinished(10000));
        QVERIFY2(erste->exitStatus() == QProcess::NormalExit, ende(*erste).constData());
    }

    // The set-up's restart while the going copy takes long to end (a model still reaching the disk):
    // the new copy waits for it, longer than a short wait would, and only then runs, without
    // handing over to it. The going copy is held stopped, still named on the bus.
    void neustartWartetAufDenVorgaenger()
    {
        auto alte = starten();
        QVERIFY(alte->waitForStarted());
        QVERIFY(warteAufBesitzer(alte->processId()));
        const pid_t alterPid = pid_t(alte->processId());
        ::kill(alterPid, SIGSTOP);

        auto neue = starten({Neustart::argument(), QString::number(alterPid)});
        QVERIFY(neue->waitForStarted());
        QElapsedTimer gewartet;
        gewartet.start();
        while (gewartet.elapsed() < 12000) {
            QVERIFY2(!neue->waitForFinished(250), "the restarted copy did not wait for its predecessor");
            QCOMPARE(besitzer(), qint64(alterPid));
        }

        // The predecessor ends as a copy does; the new one takes the name.
        ::kill(alterPid, SIGTERM);
        ::kill(alterPid, SIGCONT);
        QVERIFY(alte->waitForFinished(40000));
        QVERIFY2(alte->exitStatus() == QProcess::NormalExit, ende(*alte).constData());
        QVERIFY(warteAufBesitzer(neue->processId()));
        QVERIFY(LogLeser::meldungen().contains(QStringLiteral("Neustart: Vorgänger (PID ") + QString::number(alterPid) +
                                               QStringLiteral(") beendet")));
        QCOMPARE(neue->state(), QProcess::Running);

        neue->terminate();
        QVERIFY(neue->waitForFinished(10000));
        QVERIFY2(neue->exitStatus() == QProcess::NormalExit, ende(*neue).constData());
    }

    // A copy in its end, which may take up to 30 s while a downloaded model reaches the disk: this
    // test plays it (it ran as the copy, stepped down as the end does and is still there). A start
    // meanwhile, by hand or by the set-up's restart, runs on its own instead of handing over to the
    // going copy and ending with it; and the going copy's heartbeat no longer covers the new one's.
    void startWaehrendDesEndesLaeuftSelbst_data()
    {
        QTest::addColumn<bool>("neustart");
        QTest::addRow("gleich wieder gestartet") << false;
        QTest::addRow("Neu starten") << true;
    }

    void startWaehrendDesEndesLaeuftSelbst()
    {
        QFETCH(bool, neustart);
        InstanzDienst& dienst = InstanzDienst::shared();
        QVERIFY(dienst.registrieren());
        TestUhr uhr;
        Herzschlag::starten(uhr);
        int angefragt = 0;
        const QMetaObject::Connection anfrage =
            connect(&dienst, &InstanzDienst::einstellungenZeigenAngefragt, this, [&angefragt] { ++angefragt; });
        const auto trennen = qScopeGuard([anfrage] { disconnect(anfrage); });

        EinzelInstanz::abtreten();
        auto neue = starten(neustart ? QStringList{Neustart::argument(), QString::number(::getpid())} : QStringList());
        QVERIFY(neue->waitForStarted());
        QVERIFY(warteAufBesitzer(neue->processId()));
        QTRY_COMPARE_WITH_TIMEOUT(Herzschlag::lesen().value_or(Herzschlag{}).pid, qint32(neue->processId()), 10000);
        uhr.vorspulen(std::chrono::seconds(10));
        QCOMPARE(Herzschlag::lesen().value_or(Herzschlag{}).pid, qint32(neue->processId()));
        QCOMPARE(neue->state(), QProcess::Running);
        QCOMPARE(angefragt, 0);

        neue->terminate();
        QVERIFY(neue->waitForFinished(10000));
        QVERIFY2(neue->exitStatus() == QProcess::NormalExit, ende(*neue).constData());
        QCOMPARE(neue->exitCode(), 0);
    }
};

WORTFANG_TEST_MAIN(TestEinzelInstanzProzesse)
#include "tst_EinzelInstanzProzesse.moc"
