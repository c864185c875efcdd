/*
 * Checks device listing, fallback choice and device assignment against a running sound server, and
 * skips everything when there is none. Tests load sources of their own as modules that live as
 * long as their scope, look them up by uid and compare what MacAudio reports. For assignment, the
 * uid goes through MacAudio into an AudioSource, and the id is read back from its input unit.
 * Failures that a working server does not produce on demand come from test doubles put in place of
 * the unit and the engine.
 */
#include "PulseTestHilfen.h"
#include "TestEingabeMotor.h"
#include "TestHALEinheit.h"
#include "TestMain.h"

#include "audio/AudioSource.h"
#include "audio/DeckelSensor.h"
#include "audio/MacAudio.h"
#include "audio/linux/QtEingabeMotor.h"
#include "grund/DiagnoseLog.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"

#include <QTemporaryDir>

#include <memory>

using PulseTestHilfen::hoerendeQuelle;
using PulseTestHilfen::Modul;
using PulseTestHilfen::stummeQuelle;

namespace {

// A lid whose state the test decides, so that the fallback choice does not depend on the machine
// the test runs on.
struct FesterDeckel final : DeckelSensor {
    bool zu;
    explicit FesterDeckel(bool z)
        : zu(z)
    {}
    bool geschlossen() override { return zu; }
};

std::optional<MacAudioGeraet> finden(const QString& uid)
{
    return MacAudio::geraet(uid);
}

// Gives an empty array when the log cannot be opened, so a search for a line then fails like any
// missing line.
QByteArray logInhalt()
{
    QFile log(DiagnoseLog::aktuelleDatei());
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

} // namespace

class TestPulseGeraete : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase skips every test of the class.
        if (!PulseTestHilfen::serverDa())
            QSKIP("needs scripts/testumgebung.sh");
    }

    // Runs after each test, also after one that failed halfway, so a fixed lid never reaches the
    // next test.
    void cleanup() { DeckelSensor::setzen(nullptr); }

    void listeOhneMonitore()
    {
        const auto geraete = MacAudio::eingabeGeraete();
        const auto virtmic = finden(QStringLiteral("virtmic"));
        QVERIFY(virtmic);
        QCOMPARE(virtmic->name, QStringLiteral("Testmikrofon"));
        QCOMPARE(virtmic->transport, Transport::virtuell);
        QVERIFY(geraete.contains(*virtmic));
        for (const auto& g : geraete)
            QVERIFY(!g.uid.endsWith(QStringLiteral(".monitor")));
        // The monitor of the speaker is a source of the server, but no microphone.
        const auto ids = MacAudio::geraeteIDs();
        // Strictly more ids than microphones: at least one source of the server was left out of
        // the list.
        QVERIFY(ids.size() > geraete.size());
        for (const quint32 id : ids) {
            // Looking a monitor up directly by its id must refuse it just as the list does.
            if (MacAudio::textEigenschaft(id, "device.class") == QStringLiteral("monitor"))
                QCOMPARE(MacAudio::geraet(id), std::nullopt);
        }
        // The ways to a device, by uid, by id and as the default input, have to agree on the same
        // entry.
        QCOMPARE(MacAudio::geraet(virtmic->id), virtmic);
        QCOMPARE(MacAudio::standardEingabe(), virtmic);
        QCOMPARE(MacAudio::nominaleAbtastrate(virtmic->id), std::optional(44100.0));
        QCOMPARE(MacAudio::geraet(QStringLiteral("gibt-es-nicht")), std::nullopt);
    }

    void eigenschaftenUndTransport()
    {
        // The rates 48000 and 16000 differ from each other and from virtmic's 44100, so a fixed
        // value or a mixed-up device would show.
        Modul usb(
            hoerendeQuelle(QStringLiteral("wf_usb"), QStringLiteral("device.bus=usb"), {QStringLiteral("rate=48000")}));
        Modul stumm(
            stummeQuelle(QStringLiteral("wf_stumm"), {QStringLiteral("rate=16000"), QStringLiteral("channels=1")}));
        QVERIFY(usb.geladen() && stumm.geladen());
        const auto g = finden(QStringLiteral("wf_usb"));
        QVERIFY(g);
        QCOMPARE(g->transport, Transport::usb);
        QCOMPARE(g->name, QStringLiteral("wf_usb"));
        QCOMPARE(MacAudio::textEigenschaft(g->id, "device.bus"), std::optional(QStringLiteral("usb")));
        // An unknown property is told apart from an empty one: no value rather than an empty text.
        QCOMPARE(MacAudio::textEigenschaft(g->id, "gibt.es.nicht"), std::nullopt);
        QCOMPARE(MacAudio::nominaleAbtastrate(g->id), std::optional(48000.0));
        const auto s = finden(QStringLiteral("wf_stumm"));
        QVERIFY(s);
        // No device.bus is passed for this source, and it is reported as virtual.
        QCOMPARE(s->transport, Transport::virtuell);
        QCOMPARE(MacAudio::nominaleAbtastrate(s->id), std::optional(16000.0));
    }

    void aenderungenDerListe()
    {
        // The observer stays registered for the process: it counts into memory of its own, not
        // into this function's frame.
        auto zaehler = std::make_shared<int>(0);
        MacAudio::geraeteBeobachten([zaehler] { ++*zaehler; });
        int& meldungen = *zaehler;
        // Lets notifications still under way from the registration or an earlier test arrive
        // before the count starts at zero.
        QTest::qWait(200);
        meldungen = 0;
        {
            // The inner scope ends the module's life: its arrival is checked inside, its removal
            // after the brace.
            Modul neu(stummeQuelle(QStringLiteral("wf_neu")));
            QVERIFY(neu.geladen());
            // At least one, not exactly one: a single change of the list may be reported several
            // times.
            QTRY_VERIFY(meldungen >= 1);
            QVERIFY(finden(QStringLiteral("wf_neu")));
            meldungen = 0;
        }
        QTRY_VERIFY(meldungen >= 1);
        QCOMPARE(finden(QStringLiteral("wf_neu")), std::nullopt);
        // A change of volume is no change of the list.
        meldungen = 0;
        // Two different volumes in a row, so at least one call is a real change whatever the
        // volume was before.
        PulseTestHilfen::pactl({QStringLiteral("set-source-volume"), QStringLiteral("virtmic"), QStringLiteral("90%")});
        PulseTestHilfen::pactl(
            {QStringLiteral("set-source-volume"), QStringLiteral("virtmic"), QStringLiteral("100%")});
        // That nothing arrives cannot be polled for; the wait gives a wrong notification time to
        // show up.
        QTest::qWait(300);
        QCOMPARE(meldungen, 0);
    }

    void rueckfallAufEchtenQuellen()
    {
        // USB first in the list, then a built-in one, then Bluetooth.
        Modul usb(hoerendeQuelle(QStringLiteral("wf_usb"), QStringLiteral("device.bus=usb")));
        Modul intern(
            hoerendeQuelle(QStringLiteral("wf_intern"), QStringLiteral("device.bus=pci device.form_factor=internal")));
        Modul bt(hoerendeQuelle(QStringLiteral("wf_bt"), QStringLiteral("device.bus=bluetooth")));
        QVERIFY(usb.geladen() && intern.geladen() && bt.geladen());
        // Makes sure the source really counts as Bluetooth, since the last check of this test
        // relies on it being passed over.
        QCOMPARE(finden(QStringLiteral("wf_bt"))->transport, Transport::bluetooth);

        // Lid open: the built-in microphone wins although the USB one was loaded before it.
        DeckelSensor::setzen(std::make_shared<FesterDeckel>(false));
        QCOMPARE(MacAudio::rueckfallGeraet({})->uid, QStringLiteral("wf_intern"));
        QCOMPARE(MacAudio::eingebautesMikrofon()->uid, QStringLiteral("wf_intern"));
        // The argument lists uids to leave out. Without the built-in microphone the choice falls
        // to USB, not to Bluetooth.
        QCOMPARE(MacAudio::rueckfallGeraet({QStringLiteral("wf_intern")})->uid, QStringLiteral("wf_usb"));

        // Lid closed: the built-in microphone is treated as absent, so USB is chosen without
        // anything being excluded.
        DeckelSensor::setzen(std::make_shared<FesterDeckel>(true));
        QCOMPARE(MacAudio::eingebautesMikrofon(), std::nullopt);
        QCOMPARE(MacAudio::rueckfallGeraet({})->uid, QStringLiteral("wf_usb"));
        // Bluetooth and the virtual virtmic are still there, but neither is taken as a fallback:
        // no device at all is the answer.
        QCOMPARE(MacAudio::rueckfallGeraet({QStringLiteral("wf_usb")}), std::nullopt);
    }

    void zuweisungAnDieEigeneEinheit()
    {
        Modul usb(hoerendeQuelle(QStringLiteral("wf_usb"), QStringLiteral("device.bus=usb")));
        QVERIFY(usb.geladen());
        const auto g = finden(QStringLiteral("wf_usb"));
        QVERIFY(g);
        AudioSource quelle;
        // Pins the route first, so that the id read back below is known to come from the source's
        // own unit and not from the engine's.
        QCOMPARE(quelle.aufnahmeweg(), QStringLiteral("HAL"));
        QVERIFY(MacAudio::eingabegeraetSetzen(g->uid, quelle));
        // Assignment takes the uid, while the unit holds the server's numeric id; reading it back
        // shows that the translation arrived.
        QCOMPARE(quelle.eingabeEinheit()->geraetLesen(), std::optional(g->id));
    }

    void zuweisungAnDieEngine()
    {
        Modul usb(hoerendeQuelle(QStringLiteral("wf_usb"), QStringLiteral("device.bus=usb")));
        QVERIFY(usb.geladen());
        const auto g = finden(QStringLiteral("wf_usb"));
        QTemporaryDir ordner;
        // A settings file in a temporary folder, so the switch set here stays out of the user's
        // own settings.
        UserDefaults einstellungen(ordner.filePath(QStringLiteral("e.json")));
        einstellungen.set(Einstellung::macAufnahmeUeberEngine.name(), true);
        auto b = AudioSource::Bausteine::system();
        // Only a pointer is handed over. The settings are declared before quelle and therefore
        // destroyed after it.
        b.einstellungen = &einstellungen;
        AudioSource quelle(std::move(b));
        QCOMPARE(quelle.aufnahmeweg(), QStringLiteral("Engine, Notschalter"));
        QVERIFY(MacAudio::eingabegeraetSetzen(g->uid, quelle));
        QCOMPARE(quelle.eingabeEinheit()->geraetLesen(), std::optional(g->id));
    }

    void ungueltigesFormatBeiErreichbaremServer()
    {
        // The server answers, only the engine reports an empty format: the microphone's own error,
        // not the missing server's.
        auto motor = std::make_shared<TestEingabeMotor::Zustand>();
        // The state is shared with the engine double, so the test can still look at it once the
        // source owns the engine.
        motor->format = AudioFormat{0, 0};
        AudioSource::Bausteine b = AudioSource::Bausteine::system();
        // Without a unit of its own the source has to go through the engine, whose format is the
        // empty one set above.
        b.halEinheit = [] { return std::unique_ptr<HALEinheit>(); };
        b.motor = [motor] { return std::make_unique<TestEingabeMotor>(motor); };
        AudioSource quelle(std::move(b));
        const auto fehler = quelle.start();
        QVERIFY(fehler && std::holds_alternative<AudioSourceFehler>(*fehler));
        const AudioSourceFehler& f = std::get<AudioSourceFehler>(*fehler);
        QCOMPARE(f.fall, AudioSourceFehler::Fall::ungueltigesEingabeformat);
        QCOMPARE(f.beschreibung(),
                 std::optional(QStringLiteral("Mikrofon meldet kein gültiges Format (0 Hz, 0 Kanäle)")));
        // A refused start must not leave the engine running.
        QVERIFY(!motor->laeuft);
    }

    void zuweisungScheitertMitLogzeile_data()
    {
        QTest::addColumn<int>("fall");
        // Where the line contains %1, the test fills in the device id, which is known only once
        // the source is loaded.
        QTest::addColumn<QString>("zeile");
        QTest::addRow("verpufft")
            << 0
            << QStringLiteral(
                   "MacAudio: Gerätewahl still verpufft (gesetzt %1, AUHAL meldet 77) — Systemstandard nimmt auf");
        QTest::addRow("abgelehnt") << 1
                                   << QStringLiteral(
                                          "MacAudio: Gerätewahl fehlgeschlagen (Status 5) — Systemstandard bleibt");
    }

    void zuweisungScheitertMitLogzeile()
    {
        QFETCH(int, fall);
        QFETCH(QString, zeile);
        Modul usb(hoerendeQuelle(QStringLiteral("wf_usb"), QStringLiteral("device.bus=usb")));
        const auto g = finden(QStringLiteral("wf_usb"));
        QVERIFY(g);
        auto hal = std::make_shared<TestHALEinheit::Zustand>();
        // The double has to know the device under the id the server gave it, so that only the
        // failure chosen below occurs.
        hal->geraete[g->id] = AudioFormat{44100, 2};
        if (fall == 0)
            hal->gelesenStatt = 77;
        else
            hal->fehler.insert(QStringLiteral("geraetSetzen"), 5);
        auto motor = std::make_shared<TestEingabeMotor::Zustand>();
        // The engine offers no unit either, so the assignment can only go to the HAL double.
        motor->hatEinheit = false;
        AudioSource::Bausteine b;
        b.halEinheit = [hal, fall]() -> std::unique_ptr<HALEinheit> {
            return fall == 2 ? nullptr : std::make_unique<TestHALEinheit>(hal);
        };
        b.motor = [motor] { return std::make_unique<TestEingabeMotor>(motor); };
        AudioSource quelle(std::move(b));
        QVERIFY(!MacAudio::eingabegeraetSetzen(g->uid, quelle));
        if (fall == 0)
            zeile = zeile.arg(g->id);
        // The whole log is the failure message, so a differently worded line can be seen at once.
        QVERIFY2(logInhalt().contains(zeile.toUtf8()), logInhalt().constData());
    }
};

WORTFANG_TEST_MAIN(TestPulseGeraete)
#include "tst_PulseGeraete.moc"
