#include "../audio/AudioTestHilfen.h"
#include "DiktatPruefstand.h"
#include "PrivaterTonserver.h"
#include "PulseTestHilfen.h"
#include "TestMain.h"

#include "audio/linux/AufnahmeLeser.h"
#include "audio/linux/PulseGeraete.h"
#include "audio/linux/PulseVerbindung.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>

#include <csignal>
#include <thread>

using Fall = MacDiktatPhase::Fall;

namespace {

const QString tonserverWeg =
    QStringLiteral("Der Tonserver ist weggefallen — das Diktat wird mit dem bisher Erkannten abgeschlossen.");
const QString antwortetNicht =
    QStringLiteral("Der Tonserver antwortet nicht — PulseAudio oder PipeWire neu starten, dann erneut diktieren.");

// What happens to the sound server during a recording.
enum class Ausfall { beendet, angehalten };

// How long the window's thread goes without turning its event loop while it runs.
class Taktmesser {
public:
    Taktmesser()
    {
        m_takt.start();
        m_zeitgeber.setInterval(10);
        QObject::connect(&m_zeitgeber, &QTimer::timeout,
                         [this] { m_laengste = std::max(m_laengste, m_takt.restart()); });
        m_zeitgeber.start();
    }
    qint64 laengsteLuecke() const { return m_laengste; }

private:
    QElapsedTimer m_takt;
    QTimer m_zeitgeber;
    qint64 m_laengste = 0;
};

// Root mean square of a stretch of a recording, in seconds.
double pegel(const AudioPuffer& aufnahme, double von, double bis)
{
    const double rate = aufnahme.format().abtastrate;
    return AudioTestHilfen::rms(aufnahme, quint32(std::max(0.0, von) * rate), quint32(std::max(0.0, bis) * rate));
}

} // namespace

Q_DECLARE_METATYPE(Ausfall)

// Dictations on a sound server of the test's own (a real PulseAudio whose virtual microphone
// hears what the test speaks), on the real clock and the process's own connection: the server
// hangs at the press, or is ended, started again or stopped while a recording runs, as a desktop's
// sound service does. The engines and the delivery are doubles; the cloud gets the real file.
class TestMacDiktatEchterTonserver : public QObject {
    Q_OBJECT

    DiktatPruefstand p;
    PrivaterTonserver m_server;
    std::shared_ptr<DictationAudioFile> m_datei;

    // Speaks a sentence through the test speaker; returns when it has been played.
    static bool sprechen(const QString& text) { return PulseTestHilfen::sprechen(text); }

    bool aufnehmen()
    {
        if (!p.starten())
            return false;
        m_datei = p.c->fileBox().file();
        return m_datei && QTest::qWaitFor([this] { return p.c->diktatPufferStand() > 0; }, 5000);
    }

    // The recording rescued after the finish, read back.
    std::optional<AudioPuffer> gerettet() const
    {
        if (p.gerettete().size() != 1)
            return std::nullopt;
        const auto gelesen =
            AufnahmeLeser::lesen(QDir(MacDiktatController::rettungsOrdner()).filePath(p.gerettete().first()));
        if (!gelesen)
            return std::nullopt;
        return *gelesen;
    }

    // The finish told what is missing and why, kept the recording and offers to show it.
    void satzUndRettungPruefen(const QString& satz)
    {
        QCOMPARE(p.c->letzteMotorMeldung(), std::optional(satz));
        QCOMPARE(p.gerettete().size(), 1);
        const auto hinweis = OverlayFenster::shared().aktuellerHinweis();
        QVERIFY(hinweis);
        QCOMPARE(hinweis->text, satz + QStringLiteral(" Die Aufnahme ist als „") + p.gerettete().first() +
                                    QStringLiteral("“ gesichert."));
        QVERIFY(hinweis->aktion);
        QCOMPARE(hinweis->aktion->titel, QStringLiteral("Aufnahme zeigen"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!PrivaterTonserver::vorhanden() || QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("paplay")).isEmpty())
            QSKIP("needs PulseAudio and espeak-ng");
        p.plattformSetzen();
        QVERIFY(m_server.starten());
        // This process's connection and the test speaker go to the test's own server.
        qputenv("PULSE_SERVER", m_server.adresse());
    }

    void init()
    {
        m_server.fortsetzen();
        QVERIFY(m_server.starten());
        p.neu();
        UserDefaults::standard().set(QStringLiteral("macMotor"), QStringLiteral("cloud"));
        UserDefaults::standard().set(QStringLiteral("dictation_mode"), QStringLiteral("raw"));
        p.tresor.eintraege.insert(QStringLiteral("cloud-asr-api-key"), "sk-test");
        p.motoren.cloudErgebnis = QStringLiteral("Wolkentext");
        p.aufEchtemTon();
        // Connected, as a program that has been running is.
        QVERIFY(QTest::qWaitFor([] { return PulseGeraete::standardMikrofon().has_value(); }, 5000));
    }

    void cleanup()
    {
        p.c.reset();
        m_datei.reset();
        m_server.fortsetzen();
    }

    // A server that stands still at the press and answers within the bound gets its dictation
    // started; one that lets the bound pass is told as not answering, at about the bound, and the
    // next press works once it answers again.
    void stockenderServerBeimDruck_data()
    {
        QTest::addColumn<int>("stockt"); // ms
        QTest::addColumn<bool>("startet");
        QTest::addRow("1,3 s") << 1300 << true;
        QTest::addRow("über die Frist hinaus") << int(PulseVerbindung::frist.count()) + 1500 << false;
    }

    void stockenderServerBeimDruck()
    {
        QFETCH(int, stockt);
        QFETCH(bool, startet);
        const pid_t server = pid_t(m_server.pid());
        QVERIFY(m_server.anhalten());
        std::thread weiter([server, stockt] {
            std::this_thread::sleep_for(std::chrono::milliseconds(stockt));
            ::kill(server, SIGCONT);
        });
        const auto warten = qScopeGuard([&weiter] {
            if (weiter.joinable())
                weiter.join();
        });
        QElapsedTimer dauer;
        dauer.start();
        p.c->diktatStarten();
        QVERIFY(QTest::qWaitFor([this] { return !p.ist(Fall::laedt); }, 20000));
        const qint64 bisDahin = dauer.elapsed();
        qInfo("the press came to phase %s (%s) after %lld ms", qPrintable(p.phase().text()), qPrintable(p.meldung()),
              qlonglong(bisDahin));
        if (!startet) {
            QCOMPARE(p.phase(), MacDiktatPhase::fehler(antwortetNicht));
            QVERIFY2(bisDahin < PulseVerbindung::frist.count() + 1000, qPrintable(QString::number(bisDahin)));
            weiter.join();
            // Once the server answers again, the next press records.
            QVERIFY(QTest::qWaitFor([] { return PulseGeraete::standardMikrofon().has_value(); }, 5000));
            p.c->diktatStarten();
            QVERIFY(QTest::qWaitFor([this] { return !p.ist(Fall::laedt); }, 10000));
        }
        QCOMPARE(p.phase(), MacDiktatPhase::nimmtAuf());
        // On the own path, not the fallback engine.
        QVERIFY(p.imProtokoll(QStringLiteral("Kette läuft (HAL) — Gerät: Testmikrofon")));
        QTRY_VERIFY_WITH_TIMEOUT(p.c->diktatPufferStand() > 0, 5000);
        QVERIFY(p.hinweise().isEmpty());
        p.c->stoppen();
        QTRY_VERIFY_WITH_TIMEOUT(!p.ist(Fall::verarbeitet), 10000);
    }

    // Ended 4 s into a recording and started again 3 s later, as a desktop restarts its sound
    // service: the recording goes on on the server that came back. The file holds what was said
    // before and after; the seconds between are told with the sound server as the cause, and the
    // recording is kept.
    void tonserverKommtWieder()
    {
        QVERIFY(aufnehmen());
        QElapsedTimer seit;
        seit.start();
        QVERIFY(sprechen(QStringLiteral("Das ist der erste Satz, bevor der Tonserver neu startet.")));
        QTest::qWait(int(std::max<qint64>(0, 4000 - seit.elapsed())));
        m_server.beenden();
        const int vorher = p.c->diktatPufferStand();
        // Heard at once, as a change of the microphone.
        QTRY_VERIFY_WITH_TIMEOUT(p.imProtokoll(QStringLiteral("Audio-Konfigwechsel nach ")), 1000);
        QTest::qWait(3000);
        // Nothing recorded while it was away; the recording still runs.
        QVERIFY(p.ist(Fall::nimmtAuf));
        QCOMPARE(p.c->diktatPufferStand(), vorher);
        const double bisZumAusfall = m_datei->bilanz().sekunden;
        QVERIFY(m_server.starten());
        QTRY_VERIFY_WITH_TIMEOUT(p.c->diktatPufferStand() > vorher, 5000);
        QVERIFY(sprechen(QStringLiteral("Und das ist der zweite Satz, nachdem er wieder da ist.")));
        QTest::qWait(300);
        QVERIFY(p.ist(Fall::nimmtAuf));
        p.c->stoppen();
        QTRY_VERIFY_WITH_TIMEOUT(!p.ist(Fall::verarbeitet), 10000);

        QCOMPARE(p.phase(), MacDiktatPhase::fertig());
        QCOMPARE(p.zustellungen.size(), 1);
        QCOMPARE(p.zustellungen.first().roh, QStringLiteral("Wolkentext"));
        QVERIFY(!p.hinweise().contains(tonserverWeg));
        const DictationAudioFile::Bilanz bilanz = m_datei->bilanz();
        const double dauer = p.c->letzteAufnahmeDauer();
        qInfo("recording %.2f s, file %.2f s, the server went after %.2f s of it", dauer, bilanz.sekunden,
              bisZumAusfall);
        satzUndRettungPruefen(QStringLiteral("Aufnahme unvollständig — %1 s nicht aufgenommen (Tonserver weggefallen).")
                                  .arg(std::llround(dauer - bilanz.sekunden)));
        const auto aufnahme = gerettet();
        QVERIFY(aufnahme);
        const double laenge = double(aufnahme->laenge()) / aufnahme->format().abtastrate;
        QVERIFY2(std::abs(laenge - bilanz.sekunden) < 0.3, qPrintable(QString::number(laenge)));
        // Speech before the server went and after it came back.
        const double vorAusfall = pegel(*aufnahme, 0, bisZumAusfall);
        const double nachAusfall = pegel(*aufnahme, bisZumAusfall, laenge);
        qInfo("level before %.4f, after %.4f", vorAusfall, nachAusfall);
        QVERIFY(vorAusfall > 0.01);
        QVERIFY(nachAusfall > 0.01);
    }

    // A server that is ended and does not come back, or that hangs: the recording ends after a few
    // seconds of waiting, says so with the sound server as the cause, delivers what it has and keeps
    // the recording. The window's thread waits for a hanging server at most once, within the bound.
    void tonserverBleibtWeg_data()
    {
        QTest::addColumn<Ausfall>("ausfall");
        QTest::addRow("beendet") << Ausfall::beendet;
        QTest::addRow("hängt") << Ausfall::angehalten;
    }

    void tonserverBleibtWeg()
    {
        QFETCH(Ausfall, ausfall);
        QVERIFY(aufnehmen());
        QVERIFY(sprechen(QStringLiteral("Ein kurzer Satz.")));
        const Taktmesser takt;
        QElapsedTimer seit;
        seit.start();
        if (ausfall == Ausfall::beendet) {
            m_server.beenden();
            // Heard at once, as a change of the microphone.
            QTRY_VERIFY_WITH_TIMEOUT(p.imProtokoll(QStringLiteral("Audio-Konfigwechsel nach ")), 1000);
        } else {
            QVERIFY(m_server.anhalten());
        }
        QVERIFY(QTest::qWaitFor([this] { return !p.ist(Fall::nimmtAuf); }, 20000));
        const qint64 bisZumEnde = seit.elapsed();
        QTRY_VERIFY_WITH_TIMEOUT(!p.ist(Fall::verarbeitet), 10000);
        qInfo("ended %lld ms after the server went, the event loop stood still for %lld ms at most",
              qlonglong(bisZumEnde), qlonglong(takt.laengsteLuecke()));
        QVERIFY2(takt.laengsteLuecke() < PulseVerbindung::frist.count() + 500,
                 qPrintable(QString::number(takt.laengsteLuecke())));

        QCOMPARE(p.hinweise().count(tonserverWeg), 1);
        QCOMPARE(p.phase(), MacDiktatPhase::fertig());
        QCOMPARE(p.zustellungen.size(), 1);
        QCOMPARE(p.zustellungen.first().roh, QStringLiteral("Wolkentext"));
        const DictationAudioFile::Bilanz bilanz = m_datei->bilanz();
        const double dauer = p.c->letzteAufnahmeDauer();
        satzUndRettungPruefen(
            QStringLiteral("Tonserver weggefallen — die Aufnahme endete nach %1 s, davon %2 s nicht aufgenommen.")
                .arg(std::llround(dauer))
                .arg(std::llround(dauer - bilanz.sekunden)));
        const auto aufnahme = gerettet();
        QVERIFY(aufnahme);
        QVERIFY(pegel(*aufnahme, 0, double(aufnahme->laenge()) / aufnahme->format().abtastrate) > 0.01);
    }
};

WORTFANG_TEST_GUI_MAIN(TestMacDiktatEchterTonserver)
#include "tst_MacDiktatEchterTonserver.moc"
