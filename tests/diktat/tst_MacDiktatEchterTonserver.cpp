#include "../audio/AudioTestHilfen.h"
#include "DiktatPruefstand.h"
#include "PrivaterTonserver.h"
#include "PulseTestHilfen.h"
#include "TestMain.h"
#include "Testzufall.h"

#include "audio/linux/AufnahmeLeser.h"
#include "audio/linux/PulseGeraete.h"
#include "audio/linux/PulseVerbindung.h"
#include "diktat/Mitschnittbefund.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <csignal>
#include <thread>

using Fall = MacDiktatPhase::Fall;
using namespace Qt::StringLiterals;

namespace {

const QString tonserverWeg =
    QStringLiteral("Der Tonserver ist weggefallen — das Diktat wird mit dem bisher Erkannten abgeschlossen.");
const QString antwortetNicht =
    QStringLiteral("Der Tonserver antwortet nicht — PulseAudio oder PipeWire neu starten, dann erneut diktieren.");

// What happens to the sound server during a recording.
enum class Ausfall { beendet, angehalten };

// When the sound server stands still: as the hotkey is pressed, in the middle of what is said, or
// across the stop.
enum class Moment { beimDruck, mitten, beimStopp };

const char* name(Moment moment)
{
    switch (moment) {
    case Moment::beimDruck:
        return "beim Drücken";
    case Moment::mitten:
        return "mitten";
    case Moment::beimStopp:
        return "beim Stopp";
    }
    return "";
}

// The test tone: steps of a quarter second, each at a pitch of its own, so that a stretch lost,
// doubled or out of order shows where it is. Read back at 16 kHz mono.
namespace Tonleiter {

constexpr int stufen = 16;
constexpr double stufe = 0.25; // s
constexpr double dauer = stufen * stufe;

double frequenz(int i)
{
    return 400.0 + 100.0 * i;
}

// 48 kHz mono, 16 bit, at half the full level.
bool schreiben(const QString& pfad)
{
    constexpr quint32 rate = 48000;
    const quint32 proben = quint32(dauer * rate);
    QByteArray daten;
    QDataStream aus(&daten, QIODevice::WriteOnly);
    aus.setByteOrder(QDataStream::LittleEndian);
    aus.writeRawData("RIFF", 4);
    aus << quint32(36 + proben * 2);
    aus.writeRawData("WAVEfmt ", 8);
    aus << quint32(16) << quint16(1) << quint16(1) << rate << quint32(rate * 2) << quint16(2) << quint16(16);
    aus.writeRawData("data", 4);
    aus << quint32(proben * 2);
    double phase = 0;
    for (quint32 n = 0; n < proben; ++n) {
        phase += 2 * M_PI * frequenz(int(n / (stufe * rate))) / rate;
        aus << qint16(std::lround(0.5 * 32767 * std::sin(phase)));
    }
    QFile f(pfad);
    return f.open(QIODevice::WriteOnly) && f.write(daten) == daten.size();
}

// The strength of `frequenz` in [von, bis) samples (Goertzel).
double staerke(const float* x, quint32 von, quint32 bis, double frequenz, double rate)
{
    const double k = 2 * std::cos(2 * M_PI * frequenz / rate);
    double s1 = 0, s2 = 0;
    for (quint32 n = von; n < bis; ++n) {
        const double s0 = x[n] + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - k * s1 * s2;
}

// The step that sounds in [von, bis) s of `a`; -1 for silence or past its end.
int stufeBei(const AudioPuffer& a, double von, double bis)
{
    const double rate = a.format().abtastrate;
    const auto anfang = quint32(std::max(0.0, von) * rate);
    const auto ende = quint32(std::max(0.0, bis) * rate);
    if (ende > a.laenge() || ende <= anfang || AudioTestHilfen::rms(a, anfang, ende) < 0.02)
        return -1;
    int beste = -1;
    double staerkste = 0;
    for (int i = 0; i < stufen; ++i) {
        const double st = staerke(a.kanal(0), anfang, ende, frequenz(i), rate);
        if (st > staerkste) {
            staerkste = st;
            beste = i;
        }
    }
    return beste;
}

// Where the tone begins in `a` (s): the first 10 ms that sound.
std::optional<double> beginn(const AudioPuffer& a)
{
    const double rate = a.format().abtastrate;
    const auto schritt = quint32(rate / 100);
    for (quint32 n = 0; n + schritt <= a.laenge(); n += schritt) {
        if (AudioTestHilfen::rms(a, n, n + schritt) > 0.05)
            return double(n) / rate;
    }
    return std::nullopt;
}

// The steps heard, in the order they stand in `a` from the tone's beginning on, one per step's
// length: all of them in order when nothing was lost.
QList<int> gehoert(const AudioPuffer& a, double ab)
{
    QList<int> folge;
    for (int i = 0; i < stufen; ++i)
        folge.append(stufeBei(a, ab + (i + 0.25) * stufe, ab + (i + 0.75) * stufe));
    return folge;
}

// The steps as they follow one another in `a`, wherever they stand: read in short windows, each
// step counted once it sounds in two windows in a row. Whatever the file lacks, the steps it holds
// come in order, each once.
QList<int> folge(const AudioPuffer& a)
{
    constexpr double fenster = 0.04; // s
    QList<int> schritte;
    int vorher = -1;
    for (double t = 0; (t + fenster) * a.format().abtastrate <= a.laenge(); t += fenster) {
        const int jetzt = stufeBei(a, t, t + fenster);
        if (jetzt >= 0 && jetzt == vorher && (schritte.isEmpty() || schritte.last() != jetzt))
            schritte.append(jetzt);
        vorher = jetzt;
    }
    return schritte;
}

bool steigend(const QList<int>& schritte)
{
    return std::adjacent_find(schritte.begin(), schritte.end(), std::greater_equal<int>()) == schritte.end();
}

} // namespace Tonleiter

// The seconds a told sentence names as not recorded ("… 3 s nicht aufgenommen …").
std::optional<int> fehlendGenannt(const QString& satz)
{
    static const QRegularExpression muster(QStringLiteral("(\\d+) s nicht aufgenommen"));
    const QRegularExpressionMatch treffer = muster.match(satz);
    if (!treffer.hasMatch())
        return std::nullopt;
    return treffer.captured(1).toInt();
}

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
Q_DECLARE_METATYPE(Moment)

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

    static qsizetype neuaufbauten()
    {
        const QStringList zeilen = LogLeser::meldungen();
        return std::count_if(zeilen.begin(), zeilen.end(),
                             [](const QString& z) { return z.startsWith(QStringLiteral("Aufnahmekette neu gebaut")); });
    }

    // Plays a file through the test speaker with a buffer that holds all of it, so the player never
    // runs dry while the server stands still and the tone reaches the microphone whole.
    std::unique_ptr<QProcess> abspielen(const QString& datei)
    {
        auto spieler = std::make_unique<QProcess>();
        spieler->setProcessEnvironment(m_server.umgebung());
        spieler->start(QStringLiteral("paplay"),
                       {QStringLiteral("-d"), QStringLiteral("spk"), QStringLiteral("--latency-msec=20000"), datei});
        return spieler->waitForStarted(5000) ? std::move(spieler) : nullptr;
    }

    // What the cloud is sent: the recording as the finish closed it, read back.
    std::optional<AudioPuffer> m_hochgeladen;
    std::optional<AudioPuffer>& hochgeladenFangen()
    {
        m_hochgeladen.reset();
        p.motoren.beimHochladen = [this](const QString& datei) {
            if (auto gelesen = AufnahmeLeser::lesen(datei, AudioFormat::sprache()))
                m_hochgeladen = std::move(*gelesen);
        };
        return m_hochgeladen;
    }

    // The tone is heard: the recording's level shows it (a tenth of a second or two after it began;
    // on a busy machine the player may take a second to start).
    bool tonGehoert()
    {
        return QTest::qWaitFor([this] { return p.c->pegelSpitze() && *p.c->pegelSpitze() > 0.05f; }, 10000);
    }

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
        // What the program saw, for a case that failed (on a busy machine it is seldom repeated).
        if (QTest::currentTestFailed() || qEnvironmentVariableIsSet("WORTFANG_PROTOKOLL")) {
            QFile log(DiagnoseLog::aktuelleDatei());
            if (log.open(QIODevice::ReadOnly))
                for (const QByteArray& zeile : log.readAll().split('\n'))
                    qInfo("log: %s", zeile.constData());
        }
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

    // The invariant over stalls of the server: every sample the server delivers reaches the file,
    // in order; what is missing is told with its length; nothing is told when nothing is missing.
    // Generated over the stall's length and its moment; the test tone's steps tell what the file
    // holds. Longer stalls at the press are left out: the press is decided within its bound, and
    // the row that stands still past it says all there is.
    void stockenderServer_data()
    {
        QTest::addColumn<Moment>("moment");
        QTest::addColumn<int>("stockt"); // ms
        for (const Moment moment : {Moment::beimDruck, Moment::mitten, Moment::beimStopp}) {
            for (const int stockt : {500, 1000, 1500, 2500, 5000, 10000}) {
                if (moment == Moment::beimDruck && stockt > PulseVerbindung::frist.count() + 1000)
                    continue;
                QTest::addRow("%s, %d ms", name(moment), stockt) << moment << stockt;
            }
        }
    }

    void stockenderServer()
    {
        QFETCH(Moment, moment);
        QFETCH(int, stockt);
        QTemporaryDir ordner;
        const QString ton = ordner.filePath(QStringLiteral("ton.wav"));
        QVERIFY(Tonleiter::schreiben(ton));
        std::optional<AudioPuffer>& aufnahme = hochgeladenFangen();
        const pid_t server = pid_t(m_server.pid());
        std::thread weiter;
        const auto stocken = [&weiter, server, stockt] {
            ::kill(server, SIGSTOP);
            weiter = std::thread([server, stockt] {
                std::this_thread::sleep_for(std::chrono::milliseconds(stockt));
                ::kill(server, SIGCONT);
            });
        };
        const auto aufraeumen = qScopeGuard([this, &weiter] {
            if (weiter.joinable())
                weiter.join();
            p.motoren.beimHochladen = nullptr;
        });
        std::unique_ptr<QProcess> spieler;
        std::optional<Taktmesser> takt;
        QElapsedTimer seit;
        // Rebuilds before the tone (a first chain that is slow to deliver) are none of this case's.
        qsizetype neuaufbautenVorher = 0;

        if (moment == Moment::beimDruck) {
            stocken();
            p.c->diktatStarten();
            QVERIFY(QTest::qWaitFor([this] { return !p.ist(Fall::laedt); }, 20000));
            if (!p.ist(Fall::nimmtAuf)) {
                // Past the press's bound: told, and nothing recorded.
                QVERIFY2(stockt > PulseVerbindung::frist.count(), qPrintable(p.meldung()));
                QCOMPARE(p.phase(), MacDiktatPhase::fehler(antwortetNicht));
                return;
            }
            QVERIFY(QTest::qWaitFor([this] { return p.c->diktatPufferStand() > 0; }, 5000));
            m_datei = p.c->fileBox().file();
            neuaufbautenVorher = neuaufbauten();
            spieler = abspielen(ton);
            QVERIFY(spieler);
        } else {
            QVERIFY(aufnehmen());
            neuaufbautenVorher = neuaufbauten();
            takt.emplace();
            spieler = abspielen(ton);
            QVERIFY(spieler);
            QVERIFY(tonGehoert());
            seit.start();
            // Across the stop: it begins shortly before the stop that follows the tone's end.
            const double vorlauf = std::min(1.0, stockt / 2000.0);
            const double ab = moment == Moment::mitten ? Tonleiter::dauer / 2 : Tonleiter::dauer + 0.3 - vorlauf;
            QTest::qWait(int(std::max<qint64>(0, qint64(ab * 1000) - seit.elapsed())));
            stocken();
            if (moment == Moment::beimStopp) {
                QTest::qWait(int(std::max<qint64>(0, qint64((Tonleiter::dauer + 0.3) * 1000) - seit.elapsed())));
                QVERIFY(p.ist(Fall::nimmtAuf));
                p.c->stoppen();
            }
        }
        // The tone is played out (the player ends once the server has taken all of it), and the
        // last blocks are on their way; the recording may have ended by itself meanwhile.
        QVERIFY(QTest::qWaitFor([&spieler] { return spieler->state() == QProcess::NotRunning; },
                                stockt + int(Tonleiter::dauer * 1000) + 20000));
        if (p.ist(Fall::nimmtAuf)) {
            QTest::qWait(600);
            p.c->stoppen();
        }
        QVERIFY(QTest::qWaitFor([this] { return !p.ist(Fall::nimmtAuf) && !p.ist(Fall::verarbeitet); }, 30000));

        QVERIFY(aufnahme);
        const std::optional<double> beginn = Tonleiter::beginn(*aufnahme);
        QVERIFY(beginn);
        const QList<int> folge = Tonleiter::gehoert(*aufnahme, *beginn);
        QList<int> erwartet;
        for (int i = 0; i < Tonleiter::stufen; ++i)
            erwartet.append(i);
        const bool ganz = folge == erwartet;
        // Against the time the file could hold: from its stream's start (a moment before the
        // recording's, longer on a busy machine) to the stop.
        const double laufzeit = p.c->letzteLaufzeit();
        const double datei = m_datei->bilanz().sekunden;
        const std::optional<QString> gesagt = p.c->letzteMotorMeldung();
        QString schritte;
        for (const int i : folge)
            schritte += QString::number(i) + u' ';
        qInfo("%s: steps %s| recording %.2f s (%.2f s since the stream began), file %.2f s, told: %s, window's thread "
              "stood still %lld ms at most",
              name(moment), qPrintable(schritte), p.c->letzteAufnahmeDauer(), laufzeit, datei,
              qPrintable(gesagt.value_or(QStringLiteral("—"))), qlonglong(takt ? takt->laengsteLuecke() : -1));

        // What the file holds stands in order: the steps it has come one after another from the
        // first; what it lacks is the rest.
        const qsizetype bis = std::find(folge.begin(), folge.end(), -1) - folge.begin();
        QCOMPARE(folge.mid(0, bis), erwartet.mid(0, bis));
        // Nothing is told where nothing is missing (the tone whole, and no more than half a second
        // before it, as a first block slow to come on a busy machine); what is missing is told
        // with its length.
        if (ganz && laufzeit - datei <= Mitschnittbefund::bemerkteLuecke) {
            QVERIFY2(!gesagt, qPrintable(gesagt.value_or(QString())));
            QVERIFY(p.gerettete().isEmpty());
            QCOMPARE(p.phase(), MacDiktatPhase::fertig());
        } else if (!ganz || gesagt) {
            QVERIFY(gesagt);
            const std::optional<int> genannt = fehlendGenannt(*gesagt);
            QVERIFY2(genannt, qPrintable(*gesagt));
            QVERIFY2(std::abs(*genannt - (laufzeit - datei)) <= 1.0, qPrintable(*gesagt));
        }
        // A server that stands still for less than a recording waits for it gives everything it kept.
        // Across the stop, what the player (stopped with the server) plays once the server goes on
        // comes after the stop: the file holds the tone up to the stall.
        if (moment != Moment::beimStopp) {
            QCOMPARE(ganz, stockt < Aufnahmekette::tonserverFrist.count());
        } else {
            // (The tone is counted from when its level showed, up to two tenths of a second late.)
            const double stocktAb = Tonleiter::dauer + 0.3 - std::min(1.0, stockt / 2000.0);
            QVERIFY2(bis >= qsizetype(stocktAb / Tonleiter::stufe) - 2, qPrintable(schritte));
        }
        if (stockt < Aufnahmekette::stockFrist.count()) {
            // A stall the chain waits out is no failure of the device, nor a server gone: the only
            // word is the end's, where the server made nothing for a while.
            QCOMPARE(neuaufbauten(), neuaufbautenVorher);
            for (const QString& hinweis : p.hinweise())
                QVERIFY2(!hinweis.contains(QStringLiteral("Tonserver")) &&
                             !hinweis.contains(QStringLiteral("Mikrofon")),
                         qPrintable(hinweis));
        }
        // The window's thread never waits on the server while it records or stops.
        if (takt)
            QVERIFY2(takt->laengsteLuecke() < PulseVerbindung::frist.count(),
                     qPrintable(QString::number(takt->laengsteLuecke())));
    }

    // The invariant of the way in over a source that makes nothing while its server answers every
    // request (a device that stalls, a headset that renegotiates): every sample it delivers reaches
    // the file in order, and the wall time it made nothing for is told with its length, as missing,
    // whoever made nothing. Lengths are drawn anew each run (the log names them, and
    // WORTFANG_TESTSAAT repeats a run), one shorter and one longer for each moment.
    void ausgesetzteQuelle_data()
    {
        QTest::addColumn<Moment>("moment");
        QTest::addColumn<int>("ausgesetzt"); // ms
        QRandomGenerator zufall = testzufall("suspended lengths");
        for (const Moment moment : {Moment::beimDruck, Moment::mitten, Moment::beimStopp}) {
            for (const auto& [von, bis] : {std::pair{1000, 2500}, std::pair{2500, 5001}}) {
                const int ausgesetzt = zufall.bounded(von, bis);
                QTest::addRow("%s, %d ms", name(moment), ausgesetzt) << moment << ausgesetzt;
            }
        }
    }

    void ausgesetzteQuelle()
    {
        QFETCH(Moment, moment);
        QFETCH(int, ausgesetzt);
        QTemporaryDir ordner;
        const QString ton = ordner.filePath(QStringLiteral("ton.wav"));
        QVERIFY(Tonleiter::schreiben(ton));
        std::optional<AudioPuffer>& aufnahme = hochgeladenFangen();
        // The test's own clock: when the source was suspended and resumed, when the recording began
        // and stopped.
        QElapsedTimer uhr;
        uhr.start();
        // Each command takes effect somewhere between its call and its return (a while on a busy
        // machine): both are noted.
        qint64 abVor = -1;
        qint64 ab = -1;
        std::atomic<qint64> bisVor{-1};
        std::atomic<qint64> bis{-1};
        std::thread weiter;
        const auto aussetzen = [&] {
            abVor = uhr.elapsed();
            const bool ok = m_server.pactl({QStringLiteral("suspend-source"), QStringLiteral("virtmic"), u"1"_s});
            ab = uhr.elapsed();
            weiter = std::thread([this, &bisVor, &bis, &uhr, ausgesetzt] {
                std::this_thread::sleep_for(std::chrono::milliseconds(ausgesetzt));
                bisVor = uhr.elapsed();
                m_server.pactl({QStringLiteral("suspend-source"), QStringLiteral("virtmic"), u"0"_s});
                bis = uhr.elapsed();
            });
            return ok;
        };
        const auto aufraeumen = qScopeGuard([this, &weiter] {
            if (weiter.joinable())
                weiter.join();
            m_server.pactl({QStringLiteral("suspend-source"), QStringLiteral("virtmic"), u"0"_s});
            p.motoren.beimHochladen = nullptr;
        });
        std::unique_ptr<QProcess> spieler;
        qint64 beginn = -1;
        qint64 stopp = -1;
        const auto stoppen = [&] {
            stopp = uhr.elapsed();
            p.c->stoppen();
        };

        if (moment == Moment::beimDruck) {
            QVERIFY(aussetzen());
            beginn = uhr.elapsed();
            p.c->diktatStarten();
            QVERIFY(QTest::qWaitFor([this] { return !p.ist(Fall::laedt); }, 20000));
            QCOMPARE(p.phase(), MacDiktatPhase::nimmtAuf());
            m_datei = p.c->fileBox().file();
            QVERIFY(m_datei);
            spieler = abspielen(ton);
            QVERIFY(spieler);
        } else {
            QVERIFY(aufnehmen());
            beginn = uhr.elapsed();
            spieler = abspielen(ton);
            QVERIFY(spieler);
            QVERIFY(tonGehoert());
            QElapsedTimer seit;
            seit.start();
            // Across the stop: a second before it, the stop after the tone's end.
            const double vorStopp = moment == Moment::mitten ? Tonleiter::dauer / 2 : Tonleiter::dauer + 0.3 - 1.0;
            QTest::qWait(int(std::max<qint64>(0, qint64(vorStopp * 1000) - seit.elapsed())));
            QVERIFY(aussetzen());
            if (moment == Moment::beimStopp) {
                QTest::qWait(int(std::max<qint64>(0, qint64((Tonleiter::dauer + 0.3) * 1000) - seit.elapsed())));
                // A second of it, however long the command took.
                QTest::qWait(int(std::max<qint64>(0, ab + 1000 - uhr.elapsed())));
                QVERIFY(p.ist(Fall::nimmtAuf));
                stoppen();
            }
        }
        QVERIFY(QTest::qWaitFor([&spieler] { return spieler->state() == QProcess::NotRunning; },
                                ausgesetzt + int(Tonleiter::dauer * 1000) + 20000));
        if (p.ist(Fall::nimmtAuf)) {
            QTest::qWait(600);
            QVERIFY(p.ist(Fall::nimmtAuf));
            stoppen();
        }
        QVERIFY(QTest::qWaitFor([this] { return !p.ist(Fall::nimmtAuf) && !p.ist(Fall::verarbeitet); }, 30000));
        weiter.join();

        QVERIFY(aufnahme);
        const QList<int> schritte = Tonleiter::folge(*aufnahme);
        const double laufzeit = p.c->letzteLaufzeit();
        const double datei = m_datei->bilanz().sekunden;
        // The wall time of the recording the source was suspended for: at least and at most.
        const double ohneQuelle = double(std::min<qint64>(bisVor, stopp) - std::max(ab, beginn)) / 1000.0;
        const double hoechstens = double(std::min<qint64>(bis, stopp) - std::max(abVor, beginn)) / 1000.0;
        const std::optional<QString> gesagt = p.c->letzteMotorMeldung();
        QString text;
        for (const int i : schritte)
            text += QString::number(i) + u' ';
        qInfo("%s: steps %s| suspended %.2f s of the recording, recording %.2f s (%.2f s since the stream began), "
              "file %.2f s, told: %s",
              name(moment), qPrintable(text), ohneQuelle, p.c->letzteAufnahmeDauer(), laufzeit, datei,
              qPrintable(gesagt.value_or(QStringLiteral("—"))));

        // What the file holds stands in order, each step once.
        QVERIFY2(Tonleiter::steigend(schritte), qPrintable(text));
        // The suspended seconds are missing, and told with their length: no cause but the gap (the
        // server answered all along).
        QVERIFY(ohneQuelle >= 0.9);
        QVERIFY(gesagt);
        const std::optional<int> genannt = fehlendGenannt(*gesagt);
        QVERIFY2(genannt, qPrintable(*gesagt));
        QVERIFY2(std::abs(*genannt - (laufzeit - datei)) <= 1.0, qPrintable(*gesagt));
        QVERIFY2(*genannt >= ohneQuelle - 1.0 && *genannt <= hoechstens + 1.0,
                 qPrintable(*gesagt + QStringLiteral(" (at most %1 s)").arg(hoechstens)));
        const QString satz = QStringLiteral("Aufnahme unvollständig — %1 s nicht aufgenommen.").arg(*genannt);
        // Where the whole tone fell into the gap, the seconds after it may still hold a sound of it
        // or hold nothing. The stand-in answers every file with its text; a recording silent
        // throughout is heard as nothing all the same, and the user learns why. Otherwise the
        // recording is kept and what is missing is told beside the engine's text.
        const bool stumm = !p.c->pegelSpitze() || *p.c->pegelSpitze() < MacDiktatController::stilleSchwelle;
        if (stumm) {
            QVERIFY2(schritte.isEmpty(), qPrintable(text));
            QCOMPARE(gesagt, std::optional(QStringLiteral("Nichts verstanden — ") + satz));
            QCOMPARE(p.phase(), MacDiktatPhase::fehler(QStringLiteral("Nichts verstanden — ") + satz));
        } else {
            satzUndRettungPruefen(satz);
        }
        for (const QString& hinweis : p.hinweise())
            QVERIFY2(!hinweis.contains(QStringLiteral("Tonserver")), qPrintable(hinweis));
    }

    // A microphone removed while it records, and the sound server hanging for three seconds a
    // moment later: the new chain's first look at its silence finds the server not answering and
    // waits for it as for a chain that has delivered, never rebuilding on it (which would hold the
    // window and throw away what the server kept). The tone recorded during the hang reaches the
    // file whole and in order; the wait is told without saying the words are lost. The microphone
    // goes soon after the chain began (where its own start may still echo) or later.
    void mikrofonWegDannStockenderServer_data()
    {
        QTest::addColumn<int>("nachBeginn"); // ms after the first buffer
        // ms after the new chain is built: mostly before it has delivered its first block
        QTest::addColumn<int>("stocktNach");
        QRandomGenerator zufall = testzufall("moments of the hang");
        QTest::addRow("im Echo-Fenster der Kette") << 1000 << zufall.bounded(0, 150);
        QTest::addRow("danach") << 2500 << zufall.bounded(0, 150);
    }

    void mikrofonWegDannStockenderServer()
    {
        QFETCH(int, nachBeginn);
        QFETCH(int, stocktNach);
        QTemporaryDir ordner;
        const QString ton = ordner.filePath(QStringLiteral("ton.wav"));
        QVERIFY(Tonleiter::schreiben(ton));
        std::optional<AudioPuffer>& aufnahme = hochgeladenFangen();
        const pid_t server = pid_t(m_server.pid());
        std::thread weiter;
        const auto aufraeumen = qScopeGuard([this, &weiter] {
            if (weiter.joinable())
                weiter.join();
            m_server.fortsetzen();
            p.motoren.beimHochladen = nullptr;
        });
        // A second microphone that hears the speaker, the default as the recording begins.
        PulseTestHilfen::Modul zweites(PulseTestHilfen::hoerendeQuelle(u"zweitmic"_s, u"device.bus=usb"_s));
        QVERIFY(zweites.geladen());
        QVERIFY(m_server.pactl({QStringLiteral("set-default-source"), u"zweitmic"_s}));
        QVERIFY(QTest::qWaitFor(
            [] {
                const auto standard = PulseGeraete::standardMikrofon();
                return standard && standard->name == u"zweitmic"_s;
            },
            5000));
        QVERIFY(aufnehmen());
        QElapsedTimer seit;
        seit.start();
        QVERIFY(p.imProtokoll(QStringLiteral("Kette läuft (HAL) — Gerät: zweitmic")));
        // What replaces it when it goes.
        QVERIFY(m_server.pactl({QStringLiteral("set-default-source"), QStringLiteral("virtmic")}));
        QTest::qWait(int(std::max<qint64>(0, nachBeginn - 1000 - seit.elapsed())));
        // The tone sounds from a second before the microphone goes to after the hang.
        std::unique_ptr<QProcess> spieler = abspielen(ton);
        QVERIFY(spieler);
        QTest::qWait(int(std::max<qint64>(0, nachBeginn - seit.elapsed())));
        zweites.entladen();
        QVERIFY(QTest::qWaitFor([] { return neuaufbauten() == 1; }, 5000));
        QTest::qWait(stocktNach);
        ::kill(server, SIGSTOP);
        weiter = std::thread([server] {
            std::this_thread::sleep_for(std::chrono::milliseconds(3000));
            ::kill(server, SIGCONT);
        });
        QVERIFY(QTest::qWaitFor([&spieler] { return spieler->state() == QProcess::NotRunning; }, 30000));
        weiter.join();
        QVERIFY(p.ist(Fall::nimmtAuf));
        QTest::qWait(600);
        QVERIFY(p.ist(Fall::nimmtAuf));
        p.c->stoppen();
        QVERIFY(QTest::qWaitFor([this] { return !p.ist(Fall::nimmtAuf) && !p.ist(Fall::verarbeitet); }, 30000));

        QVERIFY(aufnahme);
        const QList<int> schritte = Tonleiter::folge(*aufnahme);
        const double laufzeit = p.c->letzteLaufzeit();
        const double datei = m_datei->bilanz().sekunden;
        const std::optional<QString> gesagt = p.c->letzteMotorMeldung();
        QString text;
        for (const int i : schritte)
            text += QString::number(i) + u' ';
        qInfo("hang %d ms after the rebuild: steps %s| recording %.2f s since the stream began, file %.2f s, told: "
              "%s, hints: %s",
              stocktNach, qPrintable(text), laufzeit, datei, qPrintable(gesagt.value_or(QStringLiteral("—"))),
              qPrintable(p.hinweise().join(u'|')));

        // One rebuild, for the microphone that went; none on the hanging server.
        QVERIFY(p.imProtokoll(QStringLiteral("Audio-Konfigwechsel nach ")));
        QCOMPARE(neuaufbauten(), 1);
        for (const QString& zeile : LogLeser::meldungen())
            QVERIFY2(!zeile.contains(QStringLiteral("— Neuaufbau")) && !zeile.startsWith(QStringLiteral("Neuaufbau (")),
                     qPrintable(zeile));
        // In order; what was said from the hang on is all there (the change itself may cost a step).
        QVERIFY2(Tonleiter::steigend(schritte), qPrintable(text));
        for (int i = 6; i < Tonleiter::stufen; ++i)
            QVERIFY2(schritte.contains(i), qPrintable(text));
        // The wait never said that the words are lost; whatever is missing (a new microphone slow to
        // begin, the change itself) is told with its length, and a cause named for it is the server's.
        for (const QString& hinweis : p.hinweise())
            QVERIFY2(!hinweis.contains(QStringLiteral("wird nichts aufgenommen")), qPrintable(hinweis));
        if (gesagt) {
            const std::optional<int> genannt = fehlendGenannt(*gesagt);
            QVERIFY2(genannt, qPrintable(*gesagt));
            QVERIFY2(std::abs(*genannt - (laufzeit - datei)) <= 1.0, qPrintable(*gesagt));
            QVERIFY2(!gesagt->contains(u'(') || gesagt->contains(QStringLiteral("(Tonserver weggefallen)")),
                     qPrintable(*gesagt));
        } else {
            QVERIFY2(laufzeit - datei <= Mitschnittbefund::bemerkteLuecke,
                     qPrintable(QString::number(laufzeit - datei)));
        }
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
        const double laufzeit = p.c->letzteLaufzeit();
        qInfo("recording %.2f s (%.2f s since the stream began), file %.2f s, the server went after %.2f s of it",
              p.c->letzteAufnahmeDauer(), laufzeit, bilanz.sekunden, bisZumAusfall);
        satzUndRettungPruefen(QStringLiteral("Aufnahme unvollständig — %1 s nicht aufgenommen (Tonserver weggefallen).")
                                  .arg(std::llround(laufzeit - bilanz.sekunden)));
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
                .arg(std::llround(p.c->letzteLaufzeit() - bilanz.sekunden)));
        const auto aufnahme = gerettet();
        QVERIFY(aufnahme);
        QVERIFY(pegel(*aufnahme, 0, double(aufnahme->laenge()) / aufnahme->format().abtastrate) > 0.01);
    }
};

WORTFANG_TEST_GUI_MAIN(TestMacDiktatEchterTonserver)
#include "tst_MacDiktatEchterTonserver.moc"
