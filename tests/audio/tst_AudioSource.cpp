/*
 * Checks how an audio source chooses between its own input unit and the fallback engine, how it
 * starts, reports errors and winds down. Each test sets up an Aufbau, changes the scripted state
 * or the settings, and only then calls quelle, because the way is chosen when the source is built.
 * Sound fed into the doubles comes back through the source's callback into a list. On the own way
 * it passes a delivery queue first, so tests call angekommen, which waits for that queue; on the
 * engine way it arrives within the call. The source must be destroyed before its Aufbau.
 */
#include "TestEingabeMotor.h"
#include "TestHALEinheit.h"
#include "TestMain.h"

#include "audio/AudioSource.h"
#include "audio/HALEingang.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/LieferSchlange.h"
#include "grund/UserDefaults.h"

#include <QMutex>
#include <QTemporaryDir>

namespace {

// A source built from doubles, with what reached its callbacks.
struct Aufbau {
    QTemporaryDir ordner;
    // The path comes from the directory above, so ordner has to be declared first. It is then also
    // destroyed last, after the settings that live in it.
    UserDefaults einstellungen{ordner.filePath(QStringLiteral("einstellungen.json"))};
    LieferSchlange schlange{QStringLiteral("test")};
    // Shared with the unit the source creates, so it can be scripted before the unit exists and
    // read after it is gone.
    std::shared_ptr<TestHALEinheit::Zustand> hal = std::make_shared<TestHALEinheit::Zustand>();
    std::shared_ptr<TestEingabeMotor::Zustand> motor = std::make_shared<TestEingabeMotor::Zustand>();
    // When false, the factory returns null and the source has to turn to the engine.
    bool halAnlegbar = true;
    // Read at the moment the source asks for the input's condition, not when the source is built.
    std::optional<AudioSourceFehler> eingangsFehler;
    int halAngelegt = 0;
    int motorAngelegt = 0;
    // Guards puffer, which the callback fills from the delivery queue while the test reads it.
    QMutex sperre;
    QList<PufferRef> puffer;
    int aenderungen = 0;

    // The lambdas capture this and the source keeps pointers to the queue and the settings, so the
    // Aufbau must stay where it is and outlive the source. In the tests the source is declared
    // after it and goes first.
    std::unique_ptr<AudioSource> quelle()
    {
        AudioSource::Bausteine b;
        b.halEinheit = [this]() -> std::unique_ptr<HALEinheit> {
            // Counts attempts, including those that yield no unit.
            ++halAngelegt;
            return halAnlegbar ? std::make_unique<TestHALEinheit>(hal) : nullptr;
        };
        b.motor = [this] {
            ++motorAngelegt;
            return std::make_unique<TestEingabeMotor>(motor);
        };
        b.eingangPruefen = [this] { return eingangsFehler; };
        b.schlange = &schlange;
        b.einstellungen = &einstellungen;
        auto q = std::make_unique<AudioSource>(std::move(b));
        q->setOnBuffer([this](const PufferRef& p) {
            QMutexLocker l(&sperre);
            puffer << p;
        });
        q->setOnConfigurationChange([this] { ++aenderungen; });
        return q;
    }

    // Waits for the queue before taking the lock. The other way round, a callback waiting for
    // sperre would keep the queue from finishing, and both sides would hang.
    int angekommen()
    {
        schlange.abwarten();
        QMutexLocker l(&sperre);
        return int(puffer.size());
    }
};

// Without a source error it returns a placeholder, so a comparison fails with a readable value
// where std::get would throw. The placeholder is static because a reference is returned. Given a
// temporary, the result is valid only until the end of the full expression, so callers copy it.
const AudioSourceFehler& alsQuellFehler(const std::optional<AudioStartFehler>& fehler)
{
    static const AudioSourceFehler keiner = AudioSourceFehler::halSchritt(QStringLiteral("kein Fehler"), 0);
    return fehler && std::holds_alternative<AudioSourceFehler>(*fehler) ? std::get<AudioSourceFehler>(*fehler) : keiner;
}

} // namespace

// Lets the type serve as a column of test data. The macro has to stand at global scope, hence
// after the unnamed namespace.
Q_DECLARE_METATYPE(AudioSourceFehler)
Q_DECLARE_METATYPE(std::optional<AudioSourceFehler>)

class TestAudioSource : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The own way from construction to the first buffer. The engine must not even be created while
    // the own unit is available, which is checked before the start and again at the end.
    void eigenerWeg()
    {
        Aufbau a;
        auto q = a.quelle();
        QCOMPARE(q->aufnahmeweg(), QStringLiteral("HAL"));
        QCOMPARE(a.motorAngelegt, 0);
        QVERIFY(q->hal());
        QCOMPARE(q->eingabeEinheit(), &q->hal()->einheit());
        // The delivered format is known only while running, since it depends on the device read
        // during the start.
        QVERIFY(!q->pufferFormat());
        QCOMPARE(q->start(), std::nullopt);
        QVERIFY(q->isRunning());
        QCOMPARE(q->pufferFormat(), std::optional(AudioFormat{48000, 1}));
        QCOMPARE(a.hal->maxFrames, 4096u);
        a.hal->hardwareLiefern(512);
        // The first 512 frames are held back, and the next 2048 complete a buffer: one delivery of
        // 512 + 2048 = 2560 frames, not two. The second block counts on from 512, so the samples
        // continue without a jump.
        a.hal->hardwareLiefern(2048, 512);
        QCOMPARE(a.angekommen(), 1);
        QCOMPARE(a.puffer[0]->laenge(), 2560u);
        QCOMPARE(a.motorAngelegt, 0);
    }

    void notschalterNimmtDieEngine()
    {
        Aufbau a;
        // Has to be stored before quelle, as the counters below show: the engine is created, and
        // the own unit not even tried, before any start.
        a.einstellungen.set(Einstellung::macAufnahmeUeberEngine.name(), true);
        auto q = a.quelle();
        QCOMPARE(q->aufnahmeweg(), QStringLiteral("Engine, Notschalter"));
        QCOMPARE(a.halAngelegt, 0);
        QCOMPARE(a.motorAngelegt, 1);
        QVERIFY(!q->hal());
        // The observer is in place before the start, so a configuration change is noticed even
        // while nothing records.
        QVERIFY(a.motor->beobachter);
        QCOMPARE(q->start(), std::nullopt);
        // The tap goes in before the engine is prepared and started, so the first sound already
        // finds its receiver.
        QCOMPARE(a.motor->aufrufe, (QStringList{QStringLiteral("tapInstallieren"), QStringLiteral("vorbereiten"),
                                                QStringLiteral("starten")}));
        QCOMPARE(a.motor->tapFrames, 4096u);
        QCOMPARE(a.motor->tapFormat, (AudioFormat{44100, 2}));
        QCOMPARE(q->pufferFormat(), std::optional(AudioFormat{44100, 2}));
        QCOMPARE(q->formate().hardware, (AudioFormat{44100, 2}));
        QCOMPARE(q->hardwareAbtastrate(), std::optional(44100.0));
        a.motor->block(std::make_shared<const AudioPuffer>(*AudioPuffer::anlegen(AudioFormat{44100, 2}, 4096)));
        // Read without waiting for the queue: the engine's block hands the buffer on before it
        // returns.
        QCOMPARE(a.puffer.size(), 1);
        a.motor->beobachter();
        QCOMPARE(a.aenderungen, 1);
        q->stop();
        QVERIFY(!a.motor->laeuft);
        QVERIFY(!a.motor->block);
    }

    // The setting may have been written by hand, so the text YES and the number 1 count as on, and
    // NO as off even though it is a text that is not empty. A missing value keeps the own way.
    void notschalterWerte_data()
    {
        QTest::addColumn<QVariant>("wert");
        QTest::addColumn<QString>("weg");
        QTest::addRow("fehlt") << QVariant() << QStringLiteral("HAL");
        QTest::addRow("aus") << QVariant(false) << QStringLiteral("HAL");
        QTest::addRow("an") << QVariant(true) << QStringLiteral("Engine, Notschalter");
        QTest::addRow("von Hand YES") << QVariant(QStringLiteral("YES")) << QStringLiteral("Engine, Notschalter");
        QTest::addRow("von Hand 1") << QVariant(1) << QStringLiteral("Engine, Notschalter");
        QTest::addRow("von Hand NO") << QVariant(QStringLiteral("NO")) << QStringLiteral("HAL");
    }

    void notschalterWerte()
    {
        QFETCH(QVariant, wert);
        QFETCH(QString, weg);
        Aufbau a;
        a.einstellungen.set(Einstellung::macAufnahmeUeberEngine.name(), wert);
        QCOMPARE(a.quelle()->aufnahmeweg(), weg);
    }

    void ohneEigenenWegDieEngine()
    {
        Aufbau a;
        a.halAnlegbar = false;
        auto q = a.quelle();
        QCOMPARE(q->aufnahmeweg(), QStringLiteral("Engine, AUHAL nicht anlegbar"));
        // The own unit is tried once and not again after it could not be created.
        QCOMPARE(a.halAngelegt, 1);
        QCOMPARE(a.motorAngelegt, 1);
        QCOMPARE(q->start(), std::nullopt);
        QVERIFY(a.motor->laeuft);
    }

    // An engine without a usable format says little about the cause. If the check of the input
    // finds an error, that one is reported; the plain format error remains for the case where the
    // check finds nothing.
    void engineOhneFormatNenntDenEingang_data()
    {
        QTest::addColumn<std::optional<AudioSourceFehler>>("eingang");
        QTest::addColumn<AudioSourceFehler>("fehler");
        QTest::addRow("Tonserver da") << std::optional<AudioSourceFehler>()
                                      << AudioSourceFehler::ungueltigesEingabeformat(0, 0);
        QTest::addRow("kein Tonserver") << std::optional(AudioSourceFehler::keinTonserver())
                                        << AudioSourceFehler::keinTonserver();
        const AudioSourceFehler stumm =
            AudioSourceFehler::tonserverStumm(QStringLiteral("Standard-Eingang lesen"), HALEinheit::statusKeineAntwort);
        QTest::addRow("Tonserver antwortet nicht") << std::optional(stumm) << stumm;
        QTest::addRow("nur der Monitor eines Ausgangs")
            << std::optional(AudioSourceFehler::keinMikrofon()) << AudioSourceFehler::keinMikrofon();
    }

    void engineOhneFormatNenntDenEingang()
    {
        QFETCH(std::optional<AudioSourceFehler>, eingang);
        QFETCH(AudioSourceFehler, fehler);
        Aufbau a;
        a.halAnlegbar = false;
        a.motor->format = AudioFormat{0, 0};
        a.eingangsFehler = eingang;
        auto q = a.quelle();
        QCOMPARE(alsQuellFehler(q->start()), fehler);
        // The format is examined before the tap is installed, so a refused start leaves nothing to
        // undo.
        QVERIFY(a.motor->aufrufe.isEmpty());
        QVERIFY(!q->isRunning());
    }

    // A rate of 0 is reported as no rate, and a missing unit as null, so callers need not know the
    // engine's own way of saying "nothing".
    void engineOhneRateOderEinheit()
    {
        Aufbau a;
        a.halAnlegbar = false;
        a.motor->streamRate = 0;
        a.motor->hatEinheit = false;
        auto q = a.quelle();
        QCOMPARE(q->hardwareAbtastrate(), std::nullopt);
        QCOMPARE(q->eingabeEinheit(), nullptr);
    }

    // The tap is installed before the engine starts, so a failing start has to remove it again.
    // The engine's error comes through unchanged, as the other alternative of the start error.
    void engineStartFehlerNimmtDenTapWeg()
    {
        Aufbau a;
        a.halAnlegbar = false;
        a.motor->startFehler = EngineStartFehler{1, QStringLiteral("QAudioSource: OpenError")};
        auto q = a.quelle();
        const auto fehler = q->start();
        QVERIFY(fehler && std::holds_alternative<EngineStartFehler>(*fehler));
        QCOMPARE(std::get<EngineStartFehler>(*fehler).text, QStringLiteral("QAudioSource: OpenError"));
        QVERIFY(!a.motor->block);
        QCOMPARE(a.motor->aufrufe.last(), QStringLiteral("tapEntfernen"));
        QVERIFY(!q->isRunning());
        QVERIFY(!q->pufferFormat());
    }

    // Up to two channels are taken as they are. A device with four is cut down to two by a channel
    // map; mono and stereo must not set one at all.
    void kanaele_data()
    {
        QTest::addColumn<quint32>("geraeteKanaele");
        QTest::addColumn<quint32>("clientKanaele");
        QTest::addColumn<bool>("kanalkarte");
        QTest::addRow("mono") << 1u << 1u << false;
        QTest::addRow("stereo") << 2u << 2u << false;
        QTest::addRow("vier") << 4u << 2u << true;
    }

    void kanaele()
    {
        QFETCH(quint32, geraeteKanaele);
        QFETCH(quint32, clientKanaele);
        QFETCH(bool, kanalkarte);
        Aufbau a;
        // Replaces the entry of the default device, so the start finds this format without a
        // device being assigned.
        a.hal->geraete[7] = AudioFormat{96000, geraeteKanaele};
        auto q = a.quelle();
        QCOMPARE(q->start(), std::nullopt);
        QCOMPARE(a.hal->client, (AudioFormat{96000, clientKanaele}));
        // The map picks the device channels 0 and 1 for the two client channels.
        QCOMPARE(a.hal->kanalkarte, kanalkarte ? (std::vector<quint32>{0, 1}) : std::vector<quint32>());
        QCOMPARE(a.hal->aufrufe.contains(QStringLiteral("kanalkarteSetzen")), kanalkarte);
        QCOMPARE(q->formate().hardware, (AudioFormat{96000, geraeteKanaele}));
        QCOMPARE(q->formate().puffer, (AudioFormat{96000, clientKanaele}));
        // Only the channel count is reduced; the rate stays that of the device, 96000 Hz.
        QCOMPARE(q->hardwareAbtastrate(), std::optional(96000.0));
        a.hal->hardwareLiefern(2048);
        QCOMPARE(a.angekommen(), 1);
        QCOMPARE(a.puffer[0]->format().kanaele, clientKanaele);
    }

    void geraeteWahl()
    {
        // Nobody assigned a device: the default source is read and set.
        Aufbau a;
        auto q = a.quelle();
        QCOMPARE(q->start(), std::nullopt);
        QVERIFY(a.hal->aufrufe.contains(QStringLiteral("standardEingabe")));
        QCOMPARE(a.hal->aktuell, 7u);
        QCOMPARE(a.hal->lauschtAuf, std::optional(7u));

        // An assigned device stays.
        Aufbau b;
        auto r = b.quelle();
        // The device is assigned through the unit, as a user of the source would do it, and before
        // the start, which reads the current device to decide whether it needs the default.
        QCOMPARE(r->eingabeEinheit()->geraetSetzen(9), 0);
        QCOMPARE(r->start(), std::nullopt);
        QVERIFY(!b.hal->aufrufe.contains(QStringLiteral("standardEingabe")));
        QCOMPARE(b.hal->client, (AudioFormat{44100, 2}));
        // The listener has to follow the assigned device; on 7 it would miss changes to the
        // microphone in use.
        QCOMPARE(b.hal->lauschtAuf, std::optional(9u));
    }

    // Each row names the call that fails in the double and the step name the error must carry. The
    // channel map is not among them because device 7 is mono and the step does not occur;
    // kanalkarteScheitert covers it.
    void schrittFehler_data()
    {
        QTest::addColumn<QString>("aufruf");
        QTest::addColumn<QString>("schritt");
        QTest::addColumn<bool>("bleibtInitialisiert");
        QTest::addColumn<qint32>("status");
        QTest::addRow("Standard setzen") << QStringLiteral("geraetSetzen") << QStringLiteral("Standard-Eingang setzen")
                                         << false << 17;
        QTest::addRow("Format lesen") << QStringLiteral("hardwareFormatLesen") << QStringLiteral("Hardwareformat lesen")
                                      << false << 17;
        QTest::addRow("Client-Format") << QStringLiteral("clientFormatSetzen") << QStringLiteral("Client-Format setzen")
                                       << false << 17;
        QTest::addRow("Rueckruf") << QStringLiteral("eingabeRueckrufSetzen") << QStringLiteral("Eingabe-Rückruf setzen")
                                  << false << 17;
        QTest::addRow("Frames") << QStringLiteral("maximumFramesSetzen")
                                << QStringLiteral("MaximumFramesPerSlice setzen") << false << 17;
        QTest::addRow("Initialisieren") << QStringLiteral("initialisieren") << QStringLiteral("AudioUnitInitialize")
                                        << false << 17;
        QTest::addRow("Starten") << QStringLiteral("starten") << QStringLiteral("AudioOutputUnitStart") << false << 17;
        // A server that lets the deadline pass is told as one that does not answer, whatever the step.
        QTest::addRow("Standard lesen, keine Antwort")
            << QStringLiteral("standardEingabe") << QStringLiteral("Standard-Eingang lesen") << false
            << HALEinheit::statusKeineAntwort;
        QTest::addRow("Initialisieren, keine Antwort")
            << QStringLiteral("initialisieren") << QStringLiteral("AudioUnitInitialize") << false
            << HALEinheit::statusKeineAntwort;
    }

    void schrittFehler()
    {
        QFETCH(QString, aufruf);
        QFETCH(QString, schritt);
        QFETCH(bool, bleibtInitialisiert);
        QFETCH(qint32, status);
        Aufbau a;
        // Has to be set before the start; the scripted status must come back unchanged in the
        // error.
        a.hal->fehler.insert(aufruf, status);
        auto q = a.quelle();
        const auto fehler = q->start();
        // A missing answer has a text for the user, while the failure of a single step carries
        // only its name and status and has no description.
        if (status == HALEinheit::statusKeineAntwort) {
            QCOMPARE(alsQuellFehler(fehler), AudioSourceFehler::tonserverStumm(schritt, status));
            QCOMPARE(alsQuellFehler(fehler).beschreibung(),
                     std::optional(QStringLiteral("Der Tonserver antwortet nicht — PulseAudio oder PipeWire neu "
                                                  "starten, dann erneut diktieren.")));
        } else {
            QCOMPARE(alsQuellFehler(fehler), AudioSourceFehler::halSchritt(schritt, status));
            QCOMPARE(alsQuellFehler(fehler).beschreibung(), std::nullopt);
        }
        QVERIFY(!q->isRunning());
        // Wherever the start breaks off, it has to take back what it had done: no initialised
        // unit, no running one, no listener. The source's own flags are checked beside those of
        // the double, so the two cannot drift apart.
        QCOMPARE(a.hal->initialisiert, bleibtInitialisiert);
        QVERIFY(!a.hal->laeuft);
        QVERIFY(!a.hal->lauschtAuf);
        QVERIFY(!q->hal()->laeuft());
        QVERIFY(!q->hal()->initialisiert());

        // The next try starts again from the first step.
        a.hal->fehler.clear();
        // The first attempt may have logged hardwareFormatLesen too; without clearing, the last
        // check could be met by the old entry.
        a.hal->aufrufe.clear();
        QCOMPARE(q->start(), std::nullopt);
        QVERIFY(q->isRunning());
        QVERIFY(a.hal->aufrufe.contains(QStringLiteral("hardwareFormatLesen")));
    }

    void kanalkarteScheitert()
    {
        Aufbau a;
        // Six channels, because only a device with more than two makes the source set a channel
        // map.
        a.hal->geraete[7] = AudioFormat{48000, 6};
        a.hal->fehler.insert(QStringLiteral("kanalkarteSetzen"), 3);
        auto q = a.quelle();
        QCOMPARE(alsQuellFehler(q->start()), AudioSourceFehler::halSchritt(QStringLiteral("Kanalkarte setzen"), 3));
    }

    void keinStandardEingang()
    {
        // The server has no microphone (at most the monitor of an output): nothing records, and the
        // user hears what to do.
        Aufbau a;
        // The double then answers the question for the default input with statusKeinGeraet. The
        // source has to turn this into the error about a missing microphone, not into a failed
        // step.
        a.hal->standard = EingabeEinheit::keinGeraet;
        auto q = a.quelle();
        const AudioSourceFehler fehler = alsQuellFehler(q->start());
        QCOMPARE(fehler, AudioSourceFehler::keinMikrofon());
        QCOMPARE(fehler.beschreibung(),
                 std::optional(QStringLiteral("Kein Mikrofon gefunden — ein Mikrofon anschließen oder in den "
                                              "Toneinstellungen einschalten, dann erneut diktieren.")));
        QVERIFY(!q->isRunning());
        QVERIFY(!a.hal->initialisiert);
    }

    // Zero, negative and not-a-number rates are refused, as is a device without channels. The text
    // shows the reported values and uses the singular for one channel.
    void ungueltigesFormat_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<quint32>("kanaele");
        QTest::addColumn<QString>("text");
        QTest::addRow("Rate 0") << 0.0 << 2u << QStringLiteral("Mikrofon meldet kein gültiges Format (0 Hz, 2 Kanäle)");
        QTest::addRow("keine Kanaele") << 48000.0 << 0u
                                       << QStringLiteral("Mikrofon meldet kein gültiges Format (48000 Hz, 0 Kanäle)");
        QTest::addRow("negativ, ein Kanal")
            << -44100.0 << 1u << QStringLiteral("Mikrofon meldet kein gültiges Format (-44100 Hz, 1 Kanal)");
        QTest::addRow("keine Zahl") << std::nan("") << 1u
                                    << QStringLiteral("Mikrofon meldet kein gültiges Format (nan Hz, 1 Kanal)");
    }

    void ungueltigesFormat()
    {
        QFETCH(double, rate);
        QFETCH(quint32, kanaele);
        QFETCH(QString, text);
        // Both ways must refuse the format with the same error, so each row runs once with the own
        // unit and once with the engine. Both doubles get the format; only the chosen way reads
        // it.
        for (const bool engine : {false, true}) {
            Aufbau a;
            a.halAnlegbar = !engine;
            a.hal->geraete[7] = AudioFormat{rate, kanaele};
            a.motor->format = AudioFormat{rate, kanaele};
            auto q = a.quelle();
            const auto fehler = alsQuellFehler(q->start());
            // Compared piece by piece, since a NaN rate is not even equal to itself. The text
            // covers the rate.
            QCOMPARE(fehler.fall, AudioSourceFehler::Fall::ungueltigesEingabeformat);
            QCOMPARE(fehler.kanaele, kanaele);
            QCOMPARE(fehler.beschreibung(), std::optional(text));
            QVERIFY(!q->isRunning());
            QVERIFY(!a.motor->laeuft);
            QVERIFY(!a.hal->initialisiert);
        }
    }

    void aenderungErreichtDenBesitzer()
    {
        Aufbau a;
        auto q = a.quelle();
        QCOMPARE(q->start(), std::nullopt);
        // Calls the stored listener as the sound server would; the owner must hear of it once.
        a.hal->aenderung();
        QCOMPARE(a.aenderungen, 1);
    }

    void nachAbbauenKeinRueckruf()
    {
        Aufbau a;
        auto q = a.quelle();
        QCOMPARE(q->start(), std::nullopt);
        // A copy, because abbauen ends the listening and the double then forgets the function. The
        // copy plays an event that had left before that.
        const auto listener = a.hal->aenderung;
        a.hal->hardwareLiefern(1000);
        q->abbauen();
        QVERIFY(!q->onBuffer());
        QVERIFY(!q->onConfigurationChange());
        QVERIFY(!a.hal->lauschtAuf);
        listener(); // a listener event that was already on its way
        // The box is still there after abbauen, so a late block can be fed. It is large enough to
        // fill a buffer, yet must reach nobody.
        a.hal->hardwareLiefern(4096);
        q->stop(); // flushes the 1000 collected frames
        QCOMPARE(a.angekommen(), 0);
        QCOMPARE(a.aenderungen, 0);

        Aufbau b;
        b.einstellungen.set(Einstellung::macAufnahmeUeberEngine.name(), true);
        auto r = b.quelle();
        QCOMPARE(r->start(), std::nullopt);
        // Copies again: abbauen removes the observer and stop removes the block, but calls already
        // under way may still arrive in between.
        const auto beobachter = b.motor->beobachter;
        const auto block = b.motor->block;
        r->abbauen();
        QVERIFY(!b.motor->beobachter);
        beobachter();
        block(std::make_shared<const AudioPuffer>(*AudioPuffer::anlegen(AudioFormat{44100, 2}, 4096)));
        r->stop();
        // Neither the late block nor the late change may be counted, although both ran before the
        // stop.
        QCOMPARE(b.puffer.size(), 0);
        QCOMPARE(b.aenderungen, 0);
    }

    void stopLiefertGesammeltesNach()
    {
        Aufbau a;
        auto q = a.quelle();
        QCOMPARE(q->start(), std::nullopt);
        a.hal->hardwareLiefern(1000);
        // 1000 frames are too few for a delivery of their own, so they wait until more arrive or
        // the source stops.
        QCOMPARE(a.angekommen(), 0);
        q->stop();
        QVERIFY(!q->isRunning());
        QCOMPARE(a.angekommen(), 1);
        QCOMPARE(a.puffer[0]->laenge(), 1000u);
        // Everything logged from the stop onwards is compared, so the order is fixed and no
        // further call may follow: halt the unit, release it, then end the listening.
        QCOMPARE(a.hal->aufrufe.mid(a.hal->aufrufe.indexOf(QStringLiteral("stoppen"))),
                 (QStringList{QStringLiteral("stoppen"), QStringLiteral("deinitialisieren"),
                              QStringLiteral("lauschenBeenden")}));
        // Formats stay readable after the stop; the delivered format only while running.
        QCOMPARE(q->formate().puffer, (AudioFormat{48000, 1}));
        QVERIFY(!q->pufferFormat());
        // Stopping twice and starting twice are harmless.
        q->stop();
        QCOMPARE(q->start(), std::nullopt);
        // A second start while running must not touch the unit, so the number of logged calls
        // stays the same.
        const int aufrufe = int(a.hal->aufrufe.size());
        QCOMPARE(q->start(), std::nullopt);
        QCOMPARE(a.hal->aufrufe.size(), aufrufe);
    }

    // The stop that waits for what the server still holds: told on the main thread only once the
    // server has handed it over, after every frame went to the callback; never before, however long
    // the server takes. The engine has nothing on its way and says so at once.
    void ausklingenWartetAufDenServer()
    {
        Aufbau a;
        auto q = a.quelle();
        QCOMPARE(q->start(), std::nullopt);
        // Keeps the double from answering at once, so the test decides when the server has
        // finished.
        a.hal->ausklangHalten = true;
        a.hal->hardwareLiefern(1000);
        int fertig = 0;
        // Tells "not called yet" from "called with no buffer delivered".
        int beimFertig = -1;
        q->ausklingen([&] {
            ++fertig;
            // Waits for the queue inside the callback and notes how many buffers had arrived by
            // then.
            beimFertig = a.angekommen();
        });
        QVERIFY(!q->isRunning());
        QVERIFY(a.hal->aufrufe.contains(QStringLiteral("ausklingen")));
        // Runs the event loop for a while, so a notice sent too early would show up here.
        QTest::qWait(50);
        QCOMPARE(fertig, 0);
        // The server sends what it kept, then answers the wind-down.
        a.hal->hardwareLiefern(500, 1000);
        a.hal->ausklang();
        // The notice travels through the event loop, so it cannot be expected right after the
        // server's answer.
        QTRY_COMPARE(fertig, 1);
        QCOMPARE(beimFertig, 1);
        // The 1000 frames from before and the 500 sent during the wind-down arrive as one buffer.
        QCOMPARE(a.puffer[0]->laenge(), 1500u);
        // Retired as usual afterwards; its stop waits for nothing more.
        q->abbauen();
        q->stop();
        // The unit was already halted by ausklingen, so the later stop must not halt it a second
        // time.
        QVERIFY(!a.hal->aufrufe.contains(QStringLiteral("stoppen")));
        q.reset();
        QVERIFY(a.hal->zerstoert);

        Aufbau b;
        b.halAnlegbar = false;
        auto r = b.quelle();
        QCOMPARE(r->start(), std::nullopt);
        bool gleich = false;
        r->ausklingen([&gleich] { gleich = true; });
        // Checked with no event loop in between: the engine has to call back before ausklingen
        // returns.
        QVERIFY(gleich);
        QVERIFY(!b.motor->laeuft);
    }

    // Retiring takes the callbacks away but leaves the halting to stop. Both together must leave
    // the unit halted and released, and destroying the source then destroys the unit as well.
    void abbauenDannStopInDerReihenfolgeDesControllers()
    {
        Aufbau a;
        auto q = a.quelle();
        QCOMPARE(q->start(), std::nullopt);
        q->abbauen();
        q->stop();
        QVERIFY(!a.hal->laeuft);
        QVERIFY(!a.hal->initialisiert);
        q.reset();
        QVERIFY(a.hal->zerstoert);
    }

    // Destroying a running source has to do the work of stop: halt the unit, end the listening and
    // hand over what was collected. Unlike after abbauen, the callback is still set, so even 100
    // frames arrive. The queue belongs to the Aufbau and can therefore be waited for after the
    // source is gone.
    void zerstoerenHaeltAn()
    {
        Aufbau a;
        auto q = a.quelle();
        QCOMPARE(q->start(), std::nullopt);
        a.hal->hardwareLiefern(100);
        q.reset();
        QVERIFY(!a.hal->laeuft);
        QVERIFY(!a.hal->lauschtAuf);
        QVERIFY(a.hal->zerstoert);
        // The callback was still installed: the collected frames arrive.
        QCOMPARE(a.angekommen(), 1);

        Aufbau b;
        // The same for the engine way, where the destructor must also halt the engine before it is
        // released.
        b.halAnlegbar = false;
        auto r = b.quelle();
        QCOMPARE(r->start(), std::nullopt);
        r.reset();
        QVERIFY(b.motor->zerstoert);
        QVERIFY(!b.motor->laeuft);
    }
};

WORTFANG_TEST_MAIN(TestAudioSource)
#include "tst_AudioSource.moc"
