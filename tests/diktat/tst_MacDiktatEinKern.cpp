#include "../audio/ErkennungsHilfen.h"
#include "DiktatPruefstand.h"
#include "TestMain.h"
#include "TestSchlafSperre.h"

#include "audio/WhisperMac.h"
#include "grund/Hintergrund.h"

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

using Fall = MacDiktatPhase::Fall;

namespace {

// The local Whisper engine of the test's own in the dictation's engines: a real whisper.cpp run,
// and what it reported.
class EchterWhisper final : public DiktatMotoren {
public:
    explicit EchterWhisper(WhisperMac& w)
        : m_w(w)
    {}

    QList<double> berichte;
    bool laeuft = false;
    std::optional<QString> ergebnis;

    bool whisperBereit() override { return m_w.istBereit(); }
    void whisperLaden() override { m_w.ladenFallsNoetig(); }
    std::optional<QString> whisperLadefehler() override { return std::nullopt; }
    QCoro::Task<std::optional<QString>> whisperTranskribiere(QString datei, QString sprache,
                                                             double fristOhneFortschrittSekunden, Abbruch abbruch,
                                                             std::function<void(double)> fortschritt) override
    {
        laeuft = true;
        auto lauf = m_w.transkribiere(datei, sprache, fristOhneFortschrittSekunden, abbruch,
                                      [this, fortschritt](double anteil) {
                                          berichte.append(anteil);
                                          if (fortschritt)
                                              fortschritt(anteil);
                                      });
        ergebnis = co_await lauf;
        laeuft = false;
        co_return ergebnis;
    }
    QCoro::Task<tl::expected<QString, CloudTranscriberError>>
    cloudTranskribiere(QString, QString, Abbruch, std::shared_ptr<HttpAufruf::Netzwarten>) override
    {
        co_return tl::unexpected(CloudTranscriberError::netzOderZeit());
    }
    void sprachmodellPruefen() override {}

private:
    WhisperMac& m_w;
};

// What a window paints: a large gradient, as the overlay's shadow is drawn. Qt's raster engine
// splits such a fill over its global thread pool and waits for the parts.
void grossMalen()
{
    QImage bild(1600, 1600, QImage::Format_ARGB32_Premultiplied);
    QPainter maler(&bild);
    QLinearGradient verlauf(0, 0, 1600, 1600);
    verlauf.setColorAt(0, QColor(0, 0, 0, 200));
    verlauf.setColorAt(1, QColor(255, 255, 255, 20));
    maler.fillRect(bild.rect(), verlauf);
}

} // namespace

// A dictation on a machine that lets the program use one CPU (a one-core virtual machine, a desktop
// that pins it, a container's limit): local Whisper with a model whose encoder pass takes seconds.
// The window keeps painting while whisper.cpp computes, and a discard is taken at once: the run
// stops and nothing is pasted. Run under `taskset -c 0` (its CTest starter).
class TestMacDiktatEinKern : public QObject {
    Q_OBJECT

    DiktatPruefstand p;
    QTemporaryDir ordner;
    TestSchlafSperre sperre;
    std::unique_ptr<WhisperMac> whisper;
    std::unique_ptr<EchterWhisper> motor;

private Q_SLOTS:
    void initTestCase()
    {
        if (QThread::idealThreadCount() != 1)
            QSKIP("needs a process that may use one CPU (taskset -c 0)");
        p.plattformSetzen();
        WhisperMac::Umgebung u;
        u.modellOrdner = ordner.filePath(QStringLiteral("Modelle"));
        u.karten = WhisperModellKarte::alle();
        const QString modell = QStringLiteral(WORTFANG_TESTMODELL_SCHWER);
        for (WhisperModellKarte& k : u.karten)
            k.sha1 = ErkennungsHilfen::sha1(modell);
        u.hubBasis = QStringLiteral("http://127.0.0.1:9/");
        u.arbeitsspeicher = 8ULL << 30;
        u.uhr = &p.uhr;
        u.schlafSperre = &sperre;
        u.threads = 1;
        u.temperaturRueckfall = false;
        whisper = std::make_unique<WhisperMac>(u, UserDefaults::standard());
        const QString klein = WhisperModellKarte::klein();
        const QString ziel = whisper->variantenOrdner(klein);
        QVERIFY(QDir().mkpath(ziel));
        QVERIFY(QFile::copy(modell, ziel + QStringLiteral("/ggml-") + klein + QStringLiteral(".bin")));
        whisper->ladenFallsNoetig();
        QTRY_VERIFY_WITH_TIMEOUT(whisper->istBereit(), 60000);
        motor = std::make_unique<EchterWhisper>(*whisper);
        p.motorenErsatz = motor.get();
    }

    void cleanupTestCase()
    {
        p.c.reset();
        p.motorenErsatz = nullptr;
    }

    void verwerfenWaehrendWhisperRechnet()
    {
        p.neu();
        UserDefaults::standard().set(QStringLiteral("macMotor"), QStringLiteral("whisper"));
        UserDefaults::standard().set(QStringLiteral("dictation_mode"), QStringLiteral("raw"));
        QVERIFY(p.starten());
        p.sprechen(10.0);
        p.c->stoppen();
        // The first window begins: its encoder pass takes seconds on the one CPU from here.
        QTRY_VERIFY_WITH_TIMEOUT(!motor->berichte.isEmpty(), 60000);
        QVERIFY(motor->laeuft);

        // The window paints meanwhile, and finds the thread pool it waits on free: whisper.cpp is
        // still computing when the paint is done.
        grossMalen();
        QVERIFY2(hintergrundPool().activeThreadCount() > 0, "the window's paint waited until whisper.cpp had finished");

        p.c->abbrechen(true);
        QCOMPARE(p.phase(), MacDiktatPhase::bereit());
        QTRY_VERIFY_WITH_TIMEOUT(!motor->laeuft, 20000);
        QCOMPARE(motor->ergebnis, std::optional<QString>());
        QTRY_COMPARE_WITH_TIMEOUT(hintergrundPool().activeThreadCount(), 0, 20000);
        QVERIFY(p.imProtokoll(QStringLiteral("WhisperMac: Transkription abgebrochen bei ")));
        // Nothing goes out, neither Whisper's text nor the on-device one.
        p.abarbeiten();
        QVERIFY(p.zustellungen.isEmpty());
        QVERIFY(p.tastatur.drucke.isEmpty());
        QVERIFY(p.hinweise().contains(QStringLiteral("Verworfen — die Aufnahme ist 24 Stunden gesichert.")));
    }
};

WORTFANG_TEST_GUI_MAIN(TestMacDiktatEinKern)
#include "tst_MacDiktatEinKern.moc"
