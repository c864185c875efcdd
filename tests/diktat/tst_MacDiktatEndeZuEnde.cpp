#include "../audio/AudioTestHilfen.h"
#include "AblageInhalte.h"
#include "LogLeser.h"
#include "PulseTestHilfen.h"
#include "StandardLeeren.h"
#include "StufenLeser.h"
#include "TestAblage.h"
#include "TestBedienungshilfen.h"
#include "TestMain.h"
#include "TestTastatur.h"
#include "TestTranskriptionsServer.h"
#include "TestTresor.h"
#include "TestVordergrund.h"
#include "grund/TresorZwischenspeicher.h"

#include "audio/ActiveFileBox.h"
#include "audio/SkriptErkenner.h"
#include "audio/linux/AufnahmeLeser.h"
#include "diktat/MacDiktatController.h"
#include "diktat/Stufenzeiten.h"
#include "diktat/Zustellplattform.h"
#include "grund/Keychain.h"
#include "grund/Pfade.h"
#include "grund/Uhr.h"
#include "grund/UserDefaults.h"
#include "politur/MacPolitur.h"
#include "verlauf/MacVerlaufStore.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

using namespace std::chrono_literals;
using Fall = MacDiktatPhase::Fall;

namespace {

QString geschriebenerText(const TestAblage& ablage)
{
    for (const AblageElement& e : ablage.geschrieben()) {
        if (e.hat(QStringLiteral("text/plain")))
            return text(e);
    }
    return QString();
}

bool imProtokoll(const QString& anfang)
{
    for (const QString& m : LogLeser::meldungen()) {
        if (m.startsWith(anfang))
            return true;
    }
    return false;
}

} // namespace

// One dictation on real audio: the test environment's virtual microphone speaks a German
// sentence, the controller records it through the sound server into an .m4a, the cloud engine
// (a loopback stand-in of OpenAI's endpoint) turns the file into text, the on-device recogniser is
// scripted, and the real delivery pastes the shaped text and writes the history.
class TestMacDiktatEndeZuEnde : public QObject {
    Q_OBJECT

    TestAblage m_ablage;
    TestTastatur m_tastatur;
    TestVordergrund m_vorne;
    TestBedienungshilfen m_hilfen;
    TestTresor m_tresor;
    TestTranskriptionsServer m_server;

private Q_SLOTS:
    void initTestCase()
    {
        if (!PulseTestHilfen::serverDa())
            QSKIP("needs scripts/testumgebung.sh");
        Zustellplattform::setzen({&m_ablage, &m_tastatur, &m_vorne, &m_hilfen, &Uhr::system()});
        QVERIFY(m_server.starten());
        qputenv("WORTFANG_OPENAI_BASIS", m_server.basis().toString().toUtf8());
    }

    void gesprochenesDiktat()
    {
        standardLeeren();
        LogLeser::leeren();
        // The store as the program has it: answers kept in memory after the first read.
        TresorZwischenspeicher zwischenspeicher(m_tresor);
        Keychain::TresorErsatz tresor(zwischenspeicher);
        m_tresor.gelesen.clear();
        m_tresor.eintraege.insert(QStringLiteral("cloud-asr-api-key"), "sk-test-ende-zu-ende");
        UserDefaults::standard().set(QStringLiteral("macMotor"), QStringLiteral("cloud"));
        m_server.antwortText = "hallo das ist ein test der diktatsteuerung";
        m_vorne.programm =
            Vordergrund::Programm{100, QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Editor"), std::nullopt};

        SkriptErkenner::Skript skript;
        skript.ergebnisse = {SkriptErkenner::Zeile{500ms, QStringLiteral(" hallo das ist"), false}};
        skript.abschluss = {SkriptErkenner::Zeile{0ms, QStringLiteral(" hallo das ist ein test"), true}};
        const SprachErkenner::Ersatz erkenner(std::make_shared<SkriptErkenner>(skript));

        MacDiktatController c(MacDiktatController::Umgebung::system());
        c.zustellwegSetzen(nullptr);
        c.diktatStarten();
        QTRY_VERIFY_WITH_TIMEOUT(c.phase().fall == Fall::nimmtAuf, 10000);
        QCOMPARE(c.laufenderMotor(), MacMotor(MacMotor::cloud));
        QVERIFY(c.fileBox().file());
        QTRY_VERIFY_WITH_TIMEOUT(c.diktatPufferStand() > 0, 5000);

        QVERIFY(PulseTestHilfen::sprechen(QStringLiteral("Hallo, das ist ein Test der Diktatsteuerung.")));
        QTest::qWait(500);
        QVERIFY(c.pegelSpitze().value_or(0) >= MacDiktatController::stilleSchwelle);
        QTRY_COMPARE_WITH_TIMEOUT(c.liveText(), QStringLiteral(" hallo das ist"), 5000);
        c.stoppen();
        QTRY_VERIFY_WITH_TIMEOUT(c.phase().fall != Fall::verarbeitet, 20000);
        QCOMPARE(c.phase(), MacDiktatPhase::fertig());

        // The upload was the recording: an MP4 container with the spoken sentence in it.
        QCOMPARE(m_server.anfragen().size(), 1);
        QVERIFY(m_server.anfragen().first().kopf.startsWith("POST /v1/audio/transcriptions "));
        const QByteArray datei = m_server.datei();
        QVERIFY(datei.mid(4, 4) == "ftyp");
        QVERIFY(m_server.anfragen().first().koerper.contains(".m4a\""));
        QTemporaryDir ordner;
        const QString kopie = ordner.filePath(QStringLiteral("hochgeladen.m4a"));
        QFile f(kopie);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(datei);
        f.close();
        const auto gelesen = AufnahmeLeser::lesen(kopie);
        QVERIFY2(gelesen, qPrintable(gelesen ? QString() : gelesen.error()));
        QVERIFY(double(gelesen->laenge()) / gelesen->format().abtastrate > 2.0);
        QVERIFY(AudioTestHilfen::rms(*gelesen, 0, gelesen->laenge()) > 0.005);
        // Delivered, the recording is gone.
        QVERIFY(QDir(Pfade::tempOrdner()).entryList({QStringLiteral("diktat-*.m4a")}, QDir::Files).isEmpty());

        // The delivery pasted the shaped text of the cloud's transcript.
        // No local model is set up: the transcript is delivered polished by the German rules.
        const QString roh = QStringLiteral("hallo das ist ein test der diktatsteuerung");
        QCOMPARE(geschriebenerText(m_ablage), QStringLiteral("Hallo das ist ein test der diktatsteuerung."));
        QVERIFY(!m_tastatur.drucke.isEmpty());

        // The history holds the entry, also on disk.
        MacVerlaufStore::shared().abwarten();
        QFile verlauf(MacVerlaufStore::shared().datei());
        QVERIFY(verlauf.open(QIODevice::ReadOnly));
        const auto eintraege = MacVerlaufEintrag::dekodieren(verlauf.readAll());
        QVERIFY(eintraege && !eintraege->isEmpty());
        QCOMPARE(eintraege->first().roh, roh);
        QCOMPARE(eintraege->first().poliert, std::optional(geschriebenerText(m_ablage)));
        QCOMPARE(eintraege->first().motorLabel, QStringLiteral("Cloud"));
        QCOMPARE(eintraege->first().modus, QStringLiteral("message"));

        QVERIFY(imProtokoll(QStringLiteral("Mitschnitt an Cloud (eigener Schlüssel): ")));
        QVERIFY(imProtokoll(QStringLiteral("Tempo: ")));
        // One stage line for the one dictation; on the real clock the stages, each cut to whole
        // milliseconds, stay within the total.
        const QList<QList<StufenLeser::Stufe>> stufen = StufenLeser::ausProtokoll();
        QCOMPARE(stufen.size(), 1);
        QCOMPARE(stufen.first().size(), Stufenzeiten::anzahl + 1);
        QVERIFY(StufenLeser::summe(stufen.first()) <= stufen.first().last().ms);
        QTest::qWait(2500); // the clipboard comes back and the sources are released

        // Every key the dictation needed was asked of the store once, however often it was used.
        qInfo("secret store reads in one dictation: %lld (%s)", qlonglong(m_tresor.gelesen.size()),
              qPrintable(m_tresor.gelesen.join(u',')));
        QVERIFY(!m_tresor.gelesen.isEmpty());
        QCOMPARE(QSet<QString>(m_tresor.gelesen.cbegin(), m_tresor.gelesen.cend()).size(), m_tresor.gelesen.size());
    }

    // The monitor of an output records what the computer plays: it is never the microphone, on the
    // own input path or on the engine's, for the default, the fallback or a chosen microphone that is
    // gone. Without a real microphone nothing starts and nothing is uploaded.
    void nieDerMonitor_data()
    {
        QTest::addColumn<bool>("echtesMikrofon");
        QTest::addColumn<QString>("gewaehlt");
        QTest::addRow("nur ein Monitor") << false << QString();
        QTest::addRow("Monitor als Standard neben echtem Mikrofon") << true << QString();
        QTest::addRow("gewähltes Mikrofon weg, nur ein Monitor") << false << QStringLiteral("wf_weg");
        QTest::addRow("gewähltes Mikrofon weg, ein echtes daneben") << true << QStringLiteral("wf_weg");
    }

    void nieDerMonitor()
    {
        QFETCH(bool, echtesMikrofon);
        QFETCH(QString, gewaehlt);
        const PulseTestHilfen::OhneTestmikrofon ohne;
        QVERIFY(ohne.weg());
        // A microphone unlike the speaker's monitor (44.1 kHz stereo): 48 kHz mono.
        std::unique_ptr<PulseTestHilfen::Modul> mikrofon;
        if (echtesMikrofon) {
            mikrofon = std::make_unique<PulseTestHilfen::Modul>(
                PulseTestHilfen::hoerendeQuelle(QStringLiteral("wf_mikro"), QStringLiteral("device.bus=usb"),
                                                {QStringLiteral("rate=48000"), QStringLiteral("channels=1")}));
            QVERIFY(mikrofon->geladen());
        }
        PulseTestHilfen::pactl({QStringLiteral("set-default-source"), QStringLiteral("spk.monitor")});
        QCOMPARE(PulseTestHilfen::pactl({QStringLiteral("get-default-source")}), QStringLiteral("spk.monitor"));

        for (const bool engine : {false, true}) {
            standardLeeren();
            LogLeser::leeren();
            const qsizetype hochgeladen = m_server.anfragen().size();
            Keychain::TresorErsatz tresor(m_tresor);
            m_tresor.eintraege.insert(QStringLiteral("cloud-asr-api-key"), "sk-test-ende-zu-ende");
            UserDefaults::standard().set(QStringLiteral("macMotor"), QStringLiteral("cloud"));
            UserDefaults::standard().set(QStringLiteral("macAufnahmeUeberEngine"), engine);
            if (!gewaehlt.isEmpty())
                UserDefaults::standard().set(QStringLiteral("macMikrofonUID"), gewaehlt);
            const SprachErkenner::Ersatz erkenner(std::make_shared<SkriptErkenner>(SkriptErkenner::Skript{}));

            MacDiktatController c(MacDiktatController::Umgebung::system());
            c.zustellwegSetzen(nullptr);
            c.diktatStarten();
            QTRY_VERIFY_WITH_TIMEOUT(c.phase().fall != Fall::laedt, 10000);
            if (echtesMikrofon) {
                QCOMPARE(c.phase().fall, Fall::nimmtAuf);
                QVERIFY(c.audio());
                QCOMPARE(c.audio()->aufnahmeweg(),
                         engine ? QStringLiteral("Engine, Notschalter") : QStringLiteral("HAL"));
                // The real microphone records, not the monitor.
                QCOMPARE(c.audio()->hardwareAbtastrate(), std::optional(48000.0));
                QCOMPARE(c.wirksamesMikrofon().value_or(MacAudioGeraet{}).uid, QStringLiteral("wf_mikro"));
                c.verwerfen(false);
            } else {
                QCOMPARE(c.phase(),
                         MacDiktatPhase::fehler(QStringLiteral(
                             "Kein Mikrofon gefunden — ein Mikrofon anschließen oder in den Toneinstellungen "
                             "einschalten, dann erneut diktieren.")));
                QVERIFY(!c.audio());
                QVERIFY(!c.fileBox().file());
            }
            QTest::qWait(100);
            QCOMPARE(m_server.anfragen().size(), hochgeladen);
        }
    }
};

WORTFANG_TEST_GUI_MAIN(TestMacDiktatEndeZuEnde)
#include "tst_MacDiktatEndeZuEnde.moc"
