#include "TestMain.h"

#include "audio/HALKaestchen.h"
#include "audio/linux/PulseGeraete.h"
#include "audio/linux/PulseHALEinheit.h"
#include "audio/linux/PulseVerbindung.h"
#include "grund/LieferSchlange.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <pulse/error.h>

#include <csignal>
#include <thread>

namespace {

// SIGSTOP takes hold once the process is next scheduled: on a busy machine the server may still
// answer a question in between. Returns once it stands still.
bool anhalten(pid_t pid)
{
    if (::kill(pid, SIGSTOP) != 0)
        return false;
    for (int i = 0; i < 400; ++i) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray zeile = stat.readAll();
            const qsizetype klammer = zeile.lastIndexOf(')');
            if (klammer > 0 && zeile.mid(klammer + 2, 1) == "T")
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

} // namespace

// The process's connection to a sound server of the test's own (a PulseAudio daemon on a private
// socket, off the session bus), which the test stops, lets go on, ends and starts again.
class TestPulseVerbindung : public QObject {
    Q_OBJECT

    QTemporaryDir m_ordner;
    QProcess m_server;

    QString socket() const { return m_ordner.filePath(QStringLiteral("laufzeit/native")); }

    bool serverStarten()
    {
        QFile skript(m_ordner.filePath(QStringLiteral("test.pa")));
        if (!skript.open(QIODevice::WriteOnly))
            return false;
        skript.write("load-module module-native-protocol-unix auth-anonymous=1 auth-cookie-enabled=0 socket=" +
                     QFile::encodeName(socket()) +
                     "\nload-module module-null-source source_name=wf_leise description=Leise\n");
        skript.close();
        QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
        // Off every bus (tests/hilfen/PrivaterTonserver.h says why).
        umgebung.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                        QStringLiteral("unix:path=") + m_ordner.filePath(QStringLiteral("kein-bus")));
        umgebung.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_ordner.filePath(QStringLiteral("laufzeit")));
        umgebung.insert(QStringLiteral("PULSE_STATE_PATH"), m_ordner.filePath(QStringLiteral("zustand")));
        m_server.setProcessEnvironment(umgebung);
        m_server.setProgram(QStringLiteral("pulseaudio"));
        m_server.setArguments({QStringLiteral("-n"), QStringLiteral("-F"), skript.fileName(),
                               QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                               QStringLiteral("--use-pid-file=no"), QStringLiteral("--disable-shm=yes"),
                               QStringLiteral("--log-target=stderr")});
        m_server.start();
        return m_server.waitForStarted(5000) && QTest::qWaitFor([this] { return QFile::exists(socket()); }, 10000);
    }

    void serverBeenden()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished(5000);
    }

    static bool antwortet() { return PulseGeraete::quelle(QStringLiteral("wf_leise")).has_value(); }

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
            QSKIP("needs PulseAudio");
        QVERIFY(serverStarten());
        qputenv("PULSE_SERVER", QByteArrayLiteral("unix:") + QFile::encodeName(socket()));
        QTRY_VERIFY_WITH_TIMEOUT(antwortet(), 10000);
    }

    void cleanupTestCase()
    {
        if (m_server.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_server.processId()), SIGCONT);
            serverBeenden();
        }
    }

    // A server that stops answering costs one deadline; after that nobody waits for it until it
    // answers again, and then it is used as before.
    void angehaltenerServer()
    {
        QVERIFY(antwortet());
        QVERIFY(anhalten(pid_t(m_server.processId())));
        const auto weiter = qScopeGuard([this] { ::kill(pid_t(m_server.processId()), SIGCONT); });

        QElapsedTimer uhr;
        uhr.start();
        const auto erste = PulseGeraete::quellen();
        const qint64 ersteDauer = uhr.restart();
        QVERIFY(!erste);
        QCOMPARE(erste.error(), int(PA_ERR_TIMEOUT));
        const auto standard = PulseGeraete::standardMikrofon();
        const auto quelle = PulseGeraete::quelle(QStringLiteral("wf_leise"));
        const qint64 danach = uhr.elapsed();
        QVERIFY(!standard && !quelle);
        QCOMPARE(standard.error(), int(PA_ERR_TIMEOUT));
        QCOMPARE(quelle.error(), int(PA_ERR_TIMEOUT));
        qInfo("first call %lld ms, the next two %lld ms", qlonglong(ersteDauer), qlonglong(danach));
        QVERIFY(ersteDauer >= PulseVerbindung::frist.count() / 2);
        // Each of them alone would have waited the whole deadline.
        QVERIFY2(danach < PulseVerbindung::frist.count() / 2, qPrintable(QString::number(danach)));

        QVERIFY(::kill(pid_t(m_server.processId()), SIGCONT) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(antwortet(), 5000);
        QCOMPARE(PulseGeraete::standardMikrofon().value_or(PulseGeraete::Quelle{}).name, QStringLiteral("wf_leise"));
    }

    // A stream that takes long to open (a headset that switches its profile as its microphone
    // opens: the server answers late) is waited for within the bound, and the server is not taken
    // for one that does not answer; only one that lets the whole bound pass is.
    void langsamerStrom_data()
    {
        QTest::addColumn<int>("stockt"); // ms the server stands still as the stream opens
        QTest::addColumn<bool>("oeffnet");
        QTest::addRow("1,3 s") << 1300 << true;
        QTest::addRow("länger als die Frist") << int(PulseVerbindung::frist.count()) + 1000 << false;
    }

    void langsamerStrom()
    {
        QFETCH(int, stockt);
        QFETCH(bool, oeffnet);
        QTRY_VERIFY_WITH_TIMEOUT(antwortet(), 5000);
        const auto quelle = PulseGeraete::quelle(QStringLiteral("wf_leise"));
        QVERIFY(quelle);
        LieferSchlange schlange(QStringLiteral("test-lieferung"));
        const auto kaestchen = std::make_shared<HALKaestchen>(schlange, [](const PufferRef&) {});
        const std::unique_ptr<HALEinheit> einheit = PulseHALEinheit::anlegen();
        QVERIFY(einheit);
        QCOMPARE(einheit->geraetSetzen(quelle->index), 0);
        const auto format = einheit->hardwareFormatLesen();
        QVERIFY(format);
        QCOMPARE(einheit->clientFormatSetzen(AudioFormat{format->abtastrate, std::min<quint32>(format->kanaele, 2)}),
                 0);
        QCOMPARE(einheit->eingabeRueckrufSetzen(kaestchen), 0);
        QCOMPARE(einheit->maximumFramesSetzen(HALKaestchen::kapazitaet), 0);

        const pid_t server = pid_t(m_server.processId());
        QVERIFY(anhalten(server));
        std::thread weiter([server, stockt] {
            std::this_thread::sleep_for(std::chrono::milliseconds(stockt));
            ::kill(server, SIGCONT);
        });
        const auto warten = qScopeGuard([&weiter] { weiter.join(); });
        QElapsedTimer uhr;
        uhr.start();
        const qint32 status = einheit->initialisieren();
        const qint64 dauer = uhr.elapsed();
        qInfo("the stream opened after %lld ms with status %d", qlonglong(dauer), int(status));
        if (oeffnet) {
            QCOMPARE(status, 0);
            QVERIFY(dauer >= stockt - 100);
            QCOMPARE(einheit->starten(), 0);
            // Not taken for a server that does not answer: the next call gets its answer.
            QVERIFY(antwortet());
            einheit->stoppen();
        } else {
            QCOMPARE(status, HALEinheit::statusKeineAntwort);
            QVERIFY2(dauer < PulseVerbindung::frist.count() + 500, qPrintable(QString::number(dauer)));
            QTRY_VERIFY_WITH_TIMEOUT(antwortet(), 5000);
        }
        einheit->deinitialisieren();
    }

    // A server that is restarted within a few seconds is followed: whoever records from one of its
    // sources hears at once, without a call of its own, that the source went with the server, and
    // the connection comes back.
    void kurzerNeustart()
    {
        QVERIFY(antwortet());
        const auto quelle = PulseGeraete::quelle(QStringLiteral("wf_leise"));
        QVERIFY(quelle);
        int gemeldet = 0;
        const quint64 kennung = PulseVerbindung::geteilt().quelleBeobachten(quelle->index, [&gemeldet] { ++gemeldet; });
        QVERIFY(kennung);
        const auto beenden = qScopeGuard([kennung] { PulseVerbindung::geteilt().beobachtungBeenden(kennung); });
        serverBeenden();
        QTRY_COMPARE_WITH_TIMEOUT(gemeldet, 1, 2000);
        QTRY_VERIFY_WITH_TIMEOUT(!antwortet(), 5000);
        const auto weg = PulseGeraete::quellen();
        QVERIFY(!weg);
        QVERIFY(weg.error() != PA_ERR_TIMEOUT);
        QVERIFY(serverStarten());
        // A loaded machine may take its time to bring the new server up; what it said tells why.
        QTRY_VERIFY2_WITH_TIMEOUT(antwortet(), qPrintable(QString::fromLocal8Bit(m_server.readAllStandardError())),
                                  30000);
    }

    // What a recording that hears nothing asks: whether the server answers, does not answer, or is
    // gone, each told without a wait; a server that comes back is connected to again in the
    // background and shows as a new session.
    void lageOhneWarten()
    {
        using Zustand = PulseVerbindung::Zustand;
        QTRY_VERIFY_WITH_TIMEOUT(antwortet(), 5000);
        PulseVerbindung& verbindung = PulseVerbindung::geteilt();
        const PulseVerbindung::Lage vorher = verbindung.lage();
        QCOMPARE(vorher.zustand, Zustand::antwortet);

        QElapsedTimer uhr;
        QVERIFY(anhalten(pid_t(m_server.processId())));
        const auto weiter = qScopeGuard([this] { ::kill(pid_t(m_server.processId()), SIGCONT); });
        uhr.start();
        verbindung.lage();
        const qint64 frage = uhr.elapsed();
        QTest::qWait(int(PulseVerbindung::antwortFrist.count()) + 200);
        uhr.restart();
        const PulseVerbindung::Lage steht = verbindung.lage();
        const qint64 antwort = uhr.elapsed();
        QCOMPARE(steht.zustand, Zustand::antwortetNicht);
        QCOMPARE(steht.sitzung, vorher.sitzung);
        // The last answer it gave is as old as the question before it stood still.
        QVERIFY2(steht.antwortAlter >= PulseVerbindung::antwortFrist + std::chrono::milliseconds(200),
                 qPrintable(QString::number(steht.antwortAlter.count())));
        // Nothing waited for it, and the next call does not either.
        const auto quellen = PulseGeraete::quellen();
        QVERIFY(!quellen);
        const qint64 alle = uhr.elapsed();
        qInfo("asked in %lld ms, told in %lld ms, a query after it %lld ms", qlonglong(frage), qlonglong(antwort),
              qlonglong(alle - antwort));
        QVERIFY2(frage + alle < PulseVerbindung::frist.count() / 2, qPrintable(QString::number(frage + alle)));

        QVERIFY(::kill(pid_t(m_server.processId()), SIGCONT) == 0);
        PulseVerbindung::Lage zurueck;
        QTRY_VERIFY_WITH_TIMEOUT((zurueck = verbindung.lage()).zustand == Zustand::antwortet, 5000);
        QCOMPARE(zurueck.sitzung, vorher.sitzung);
        // The first answer after it came back is to the question it left open while it stood: asked
        // long before it came.
        QVERIFY(zurueck.antwortKamVor);
        QVERIFY2(zurueck.antwortAlter - *zurueck.antwortKamVor >= PulseVerbindung::antwortFrist,
                 qPrintable(QStringLiteral("asked %1 ms ago, answered %2 ms ago")
                                .arg(zurueck.antwortAlter.count())
                                .arg(zurueck.antwortKamVor->count())));
        // Asked again and again, it answers questions of a moment ago.
        QTRY_VERIFY_WITH_TIMEOUT(verbindung.lage().antwortAlter < PulseVerbindung::antwortFrist, 5000);

        serverBeenden();
        QTRY_COMPARE_WITH_TIMEOUT(verbindung.lage().zustand, Zustand::weg, 5000);
        QVERIFY(serverStarten());
        QTRY_COMPARE_WITH_TIMEOUT(verbindung.lage().zustand, Zustand::antwortet, 30000);
        QVERIFY(verbindung.lage().sitzung > vorher.sitzung);
        // The connection made in the background serves the next query as any other.
        QVERIFY(antwortet());
    }
};

WORTFANG_TEST_MAIN(TestPulseVerbindung)
#include "tst_PulseVerbindung.moc"
