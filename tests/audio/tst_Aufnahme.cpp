#include "AudioTestHilfen.h"
#include "PulseTestHilfen.h"
#include "TestMain.h"

#include "audio/ActiveFileBox.h"
#include "audio/AudioSource.h"
#include "audio/MacAudio.h"
#include "audio/PegelDrossel.h"
#include "audio/PufferZaehler.h"
#include "audio/linux/AufnahmeLeser.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/LieferSchlange.h"
#include "grund/UserDefaults.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QThread>

#include <atomic>

using PulseTestHilfen::hoerendeQuelle;
using PulseTestHilfen::Modul;
using PulseTestHilfen::stummeQuelle;

namespace {

// The controller's side of one chain: the buffer callback feeds the file through the box, the
// counters and the level meter, exactly as the dictation controller wires them.
struct Kette {
    ActiveFileBox box;
    PufferZaehler empfangen;
    PufferZaehler geschrieben;
    PegelDrossel drossel;
    QMutex sperre;
    QList<quint32> laengen;
    QList<AudioFormat> formate;
    QList<float> pegel;
    quint64 frames = 0;
    std::atomic<quint64> framesInDatei{0}; // what reached the file while it was in the box
    bool fremderThread = false;
    int aenderungen = 0;

    // The source goes before the chain; what it flushed at its stop is still on its way.
    ~Kette() { LieferSchlange::halEingang().abwarten(); }

    void verbinden(AudioSource& quelle)
    {
        quelle.setOnBuffer([this](const PufferRef& puffer) {
            empfangen.erhoehen();
            if (auto datei = box.file()) {
                datei->schreiben(*puffer);
                geschrieben.erhoehen();
                framesInDatei += puffer->laenge();
            }
            const auto wert = drossel.pegel(*puffer);
            QMutexLocker l(&sperre);
            fremderThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
            laengen << puffer->laenge();
            formate << puffer->format();
            frames += puffer->laenge();
            if (wert)
                pegel << *wert;
        });
        quelle.setOnConfigurationChange([this] { ++aenderungen; });
    }
};

// Windows of 100 ms: their RMS over the decoded recording.
QList<double> fensterPegel(const AudioPuffer& aufnahme)
{
    QList<double> werte;
    const auto fenster = quint32(aufnahme.format().abtastrate / 10);
    for (quint32 ab = 0; ab + fenster <= aufnahme.laenge(); ab += fenster)
        werte << AudioTestHilfen::rms(aufnahme, ab, ab + fenster);
    return werte;
}

} // namespace

class TestAufnahme : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!PulseTestHilfen::serverDa())
            QSKIP("needs scripts/testumgebung.sh");
    }

    void cleanup() { UserDefaults::standard().remove(Einstellung::macAufnahmeUeberEngine.name()); }

    void gesprocheneAufnahme_data()
    {
        QTest::addColumn<bool>("engine");
        QTest::addRow("eigener Weg") << false;
        QTest::addRow("Engine") << true;
    }

    void gesprocheneAufnahme()
    {
        QFETCH(bool, engine);
        if (engine)
            UserDefaults::standard().set(Einstellung::macAufnahmeUeberEngine.name(), true);
        Kette kette;
        AudioSource quelle;
        QCOMPARE(quelle.aufnahmeweg(), engine ? AudioSource::wegNotschalter() : AudioSource::wegHAL());
        kette.verbinden(quelle);
        QVERIFY(MacAudio::eingabegeraetSetzen(MacAudio::gewaehlteMikrofonUID(), quelle));
        // The file is in the box before the first buffer: on a busy machine the sound server may
        // hand over its backlog before the test could put it there.
        const AudioFormat format{44100, 2}; // virtmic
        kette.box.setFile(std::make_shared<DictationAudioFile>(format));
        QCOMPARE(quelle.start(), std::nullopt);
        QVERIFY(quelle.isRunning());
        QCOMPARE(*quelle.pufferFormat(), format);

        // Silence, speech, silence.
        QTRY_VERIFY_WITH_TIMEOUT(kette.empfangen.anzahl() > 0, 5000);
        QElapsedTimer uhr;
        uhr.start();
        QTest::qWait(1000);
        const double sprechbeginn = double(uhr.elapsed()) / 1000;
        QVERIFY(PulseTestHilfen::sprechen(QStringLiteral("Guten Morgen. Dies ist ein Diktat über das Wetter.")));
        const double sprechende = double(uhr.elapsed()) / 1000;
        QTest::qWait(800);
        quelle.abbauen();
        quelle.stop();
        // A buffer the delivery thread had taken before the source was retired is written by now.
        LieferSchlange::halEingang().abwarten();
        const auto datei = kette.box.herausnehmen();
        const auto bilanz = datei->schliessen();

        QMutexLocker l(&kette.sperre);
        QVERIFY(kette.fremderThread);
        QCOMPARE(kette.empfangen.anzahl(), kette.laengen.size());
        QCOMPARE(kette.geschrieben.anzahl(), bilanz.geschriebenePuffer);
        QCOMPARE(bilanz.schreibfehler, 0);
        QCOMPARE(bilanz.formatAbweichungen, 0);
        for (const auto& f : kette.formate)
            QCOMPARE(f, format);
        // The own path merges into at least 2048 frames (the last one may be the flushed tail);
        // the engine's tap hands on 4096.
        for (int i = 0; i + 1 < kette.laengen.size(); ++i)
            QVERIFY2(engine ? kette.laengen[i] == 4096 : kette.laengen[i] >= 2048,
                     qPrintable(QString::number(kette.laengen[i])));

        // The file holds every frame handed to it, and about as much as the wall clock measured. The
        // sound server may still hand over a buffer after the file was taken out of the box.
        QCOMPARE(bilanz.sekunden, double(kette.framesInDatei) / 44100);
        QVERIFY(kette.frames - kette.framesInDatei <= 3 * 4096);
        QVERIFY2(
            bilanz.sekunden > sprechende + 0.3 && bilanz.sekunden < sprechende + 2.5,
            qPrintable(QStringLiteral("%1 s aufgenommen, %2 s bis Sprechende").arg(bilanz.sekunden).arg(sprechende)));
        const auto aufnahme = AufnahmeLeser::lesen(bilanz.url);
        QVERIFY(aufnahme.has_value());
        QVERIFY(std::abs(double(aufnahme->laenge()) - double(kette.framesInDatei)) < 64);

        // Its level shows the speech: quiet before, loud in the middle, quiet after.
        const auto werte = fensterPegel(*aufnahme);
        const auto fenster = [&](double s) { return std::clamp(int(s * 10), 0, int(werte.size()) - 1); };
        double vorher = 0, waehrend = 0, nachher = 0;
        for (int i = 0; i < fenster(sprechbeginn - 0.2); ++i)
            vorher = std::max(vorher, werte[i]);
        for (int i = fenster(sprechbeginn); i < fenster(sprechende); ++i)
            waehrend = std::max(waehrend, werte[i]);
        for (int i = fenster(sprechende + 0.5); i < werte.size(); ++i)
            nachher = std::max(nachher, werte[i]);
        QVERIFY2(
            vorher < 0.001 && nachher < 0.001 && waehrend > 0.02,
            qPrintable(QStringLiteral("vorher %1, waehrend %2, nachher %3").arg(vorher).arg(waehrend).arg(nachher)));
        // The level meter saw it too, at most ten times a second.
        QVERIFY(*std::max_element(kette.pegel.begin(), kette.pegel.end()) > 0.02);
        QVERIFY(kette.pegel.size() <= int(bilanz.sekunden * 10) + 2);
        QCOMPARE(kette.aenderungen, 0);
    }

    void gewaehltesGeraetNimmtAuf()
    {
        // A silent mono source at 16 kHz is chosen: its format comes, and the speech does not.
        Modul stumm(
            stummeQuelle(QStringLiteral("wf_stumm"), {QStringLiteral("rate=16000"), QStringLiteral("channels=1")}));
        QVERIFY(stumm.geladen());
        UserDefaults::standard().set(Einstellung::macMikrofonUID.name(), QStringLiteral("wf_stumm"));
        Kette kette;
        AudioSource quelle;
        kette.verbinden(quelle);
        QVERIFY(MacAudio::eingabegeraetSetzen(MacAudio::gewaehlteMikrofonUID(), quelle));
        UserDefaults::standard().remove(Einstellung::macMikrofonUID.name());
        QCOMPARE(quelle.start(), std::nullopt);
        QCOMPARE(quelle.pufferFormat(), std::optional(AudioFormat{16000, 1}));
        QCOMPARE(quelle.hardwareAbtastrate(), std::optional(16000.0));
        QTRY_VERIFY_WITH_TIMEOUT(kette.empfangen.anzahl() > 0, 5000);
        QVERIFY(PulseTestHilfen::sprechen(QStringLiteral("Niemand hört mich.")));
        quelle.abbauen();
        quelle.stop();
        QMutexLocker l(&kette.sperre);
        QVERIFY(!kette.pegel.isEmpty());
        QCOMPARE(*std::max_element(kette.pegel.begin(), kette.pegel.end()), 0.0f);
    }

    void vierKanaeleWerdenZweiUnveraendert()
    {
        // Speech on the left, silence on the right of the speaker; the source has four channels
        // (left, right, left, right). The client takes channels 0 and 1 as they are.
        Modul vier(hoerendeQuelle(QStringLiteral("wf_vier"), QStringLiteral("device.bus=usb"),
                                  {QStringLiteral("channels=4"),
                                   QStringLiteral("channel_map=front-left,front-right,rear-left,rear-right"),
                                   QStringLiteral("master_channel_map=front-left,front-right,front-left,front-right"),
                                   QStringLiteral("remix=no")}));
        QVERIFY(vier.geladen());
        Kette kette;
        AudioSource quelle;
        kette.verbinden(quelle);
        QVERIFY(MacAudio::eingabegeraetSetzen(QStringLiteral("wf_vier"), quelle));
        QCOMPARE(quelle.start(), std::nullopt);
        QCOMPARE(quelle.formate().hardware, (AudioFormat{44100, 4}));
        QCOMPARE(quelle.pufferFormat(), std::optional(AudioFormat{44100, 2}));
        auto datei = std::make_shared<DictationAudioFile>(*quelle.pufferFormat());
        kette.box.setFile(datei);
        QTRY_VERIFY_WITH_TIMEOUT(kette.empfangen.anzahl() > 0, 5000);
        QVERIFY(PulseTestHilfen::sprechen(QStringLiteral("Links und rechts.")));
        quelle.stop();
        // The flushed tail comes on the delivery thread.
        LieferSchlange::halEingang().abwarten();
        const auto bilanz = datei->schliessen();
        QCOMPARE(bilanz.format, QStringLiteral("44100 Hz/2 Kan."));
        const auto aufnahme = AufnahmeLeser::lesen(bilanz.url);
        QVERIFY(aufnahme.has_value());
        // Both front channels carry the (centred) speech: nothing was folded in from the rear.
        const double links = AudioTestHilfen::rms(*aufnahme, 0, aufnahme->laenge(), 0);
        const double rechts = AudioTestHilfen::rms(*aufnahme, 0, aufnahme->laenge(), 1);
        QVERIFY2(links > 0.005 && std::abs(links - rechts) < 0.1 * links,
                 qPrintable(QStringLiteral("%1 / %2").arg(links).arg(rechts)));
    }

    void verschwundeneQuelleMeldetSich_data()
    {
        QTest::addColumn<bool>("engine");
        QTest::addColumn<bool>("abgebaut");
        QTest::addRow("eigener Weg") << false << false;
        QTest::addRow("eigener Weg, abgebaut") << false << true;
        QTest::addRow("Engine") << true << false;
        QTest::addRow("Engine, abgebaut") << true << true;
    }

    void verschwundeneQuelleMeldetSich()
    {
        QFETCH(bool, engine);
        QFETCH(bool, abgebaut);
        if (engine)
            UserDefaults::standard().set(Einstellung::macAufnahmeUeberEngine.name(), true);
        Modul usb(hoerendeQuelle(QStringLiteral("wf_weg"), QStringLiteral("device.bus=usb")));
        QVERIFY(usb.geladen());
        QTRY_VERIFY(MacAudio::geraet(QStringLiteral("wf_weg")));
        Kette kette;
        AudioSource quelle;
        kette.verbinden(quelle);
        QVERIFY(MacAudio::eingabegeraetSetzen(QStringLiteral("wf_weg"), quelle));
        QCOMPARE(quelle.start(), std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(kette.empfangen.anzahl() > 0, 5000);
        // Louder or softer is no new configuration.
        PulseTestHilfen::pactl({QStringLiteral("set-source-volume"), QStringLiteral("wf_weg"), QStringLiteral("80%")});
        QTest::qWait(300);
        QCOMPARE(kette.aenderungen, 0);
        if (abgebaut)
            quelle.abbauen();
        usb.entladen();
        if (abgebaut) {
            QTest::qWait(500);
            QCOMPARE(kette.aenderungen, 0);
        } else {
            QTRY_COMPARE(kette.aenderungen, 1);
        }
        quelle.stop();
    }
};

WORTFANG_TEST_MAIN(TestAufnahme)
#include "tst_Aufnahme.moc"
