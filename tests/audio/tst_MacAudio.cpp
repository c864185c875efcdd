/*
 * Tests the device functions of MacAudio without a sound server, and how an AudioSource behaves
 * when it cannot reach one. The choices that need no hardware, deriving a transport from property
 * strings and picking a fallback microphone, are run through tables of made-up input. The
 * remaining tests steer the code through shared state: the PULSE_SERVER variable, the process-wide
 * DeckelSensor, the standard settings and the diagnostic log, which is read back to see what was
 * or was not reported.
 */
#include "TestEingabeMotor.h"
#include "TestMain.h"

#include "audio/AudioSource.h"
#include "audio/DeckelSensor.h"
#include "audio/MacAudio.h"
#include "grund/DiagnoseLog.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"

#include <QTemporaryDir>

namespace {

// The UID in capitals fills the third field, so "usb" sits beside "USB" and a mix-up of the two
// would show in a comparison.
MacAudioGeraet geraet(quint32 id, const char* uid, quint32 transport)
{
    return MacAudioGeraet{id, QString::fromLatin1(uid), QString::fromLatin1(uid).toUpper(), transport};
}

struct FesterDeckel final : DeckelSensor {
    bool zu;
    explicit FesterDeckel(bool z)
        : zu(z)
    {}
    bool geschlossen() override { return zu; }
};

} // namespace

// Lets lists of devices travel through the QVariant-based test table of rueckfall_data().
Q_DECLARE_METATYPE(MacAudioGeraet)

class TestMacAudio : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // No sound server here, also inside the test environment.
        qputenv("PULSE_SERVER", "unix:/nirgends/native");
    }

    // Qt Test calls this after every test function and data row, also a failed one, so a fixed lid
    // from one test does not decide the next.
    void cleanup() { DeckelSensor::setzen(nullptr); }

    void ohneServer()
    {
        QVERIFY(MacAudio::eingabeGeraete().isEmpty());
        QVERIFY(MacAudio::geraeteIDs().isEmpty());
        QCOMPARE(MacAudio::standardEingabe(), std::nullopt);
        MacAudio::geraeteBeobachten([] {});
        QFile log(DiagnoseLog::aktuelleDatei());
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The text stops before the number, so any status code passes; what counts is that the
        // failed registration was logged.
        QVERIFY(log.readAll().contains("MacAudio: Geräte-Beobachter nicht registriert (Status "));

        // The own input path cannot be made: the engine takes over.
        auto motor = std::make_shared<TestEingabeMotor::Zustand>();
        auto b = AudioSource::Bausteine::system();
        // Only the engine is replaced. The other system parts stay, so the source really tries its
        // own path first and aufnahmeweg() then tells why it fell back.
        b.motor = [motor] { return std::make_unique<TestEingabeMotor>(motor); };
        AudioSource quelle(std::move(b));
        QCOMPARE(quelle.aufnahmeweg(), QStringLiteral("Engine, AUHAL nicht anlegbar"));
    }

    void ohneServerKeinTonserver()
    {
        // The real parts, Qt Multimedia included: with nothing to connect to the engine sees no
        // microphone, and the start names the missing server instead of an empty format.
        AudioSource quelle(AudioSource::Bausteine::system());
        const auto fehler = quelle.start();
        // start() hands back an error or nothing, so a filled optional means failure and must be
        // checked before it is dereferenced below.
        QVERIFY(fehler);
        QVERIFY(std::holds_alternative<AudioSourceFehler>(*fehler));
        const AudioSourceFehler& f = std::get<AudioSourceFehler>(*fehler);
        QCOMPARE(f.fall, AudioSourceFehler::Fall::keinTonserver);
        QCOMPARE(f.beschreibung(),
                 std::optional(QStringLiteral(
                     "Kein Tonserver erreichbar — PulseAudio oder PipeWire starten, dann erneut diktieren.")));
        // A failed start must not leave the source marked as running.
        QVERIFY(!quelle.isRunning());
    }

    // The rows fix the precedence. Bluetooth as bus beats the form factor "internal", which in
    // turn beats USB and PCI: "usb" with "internal" gives eingebaut, "pci" without a form factor
    // gives pci. The classes "filter" and "abstract" give virtuell where bus and form factor are
    // empty, and with nothing known the result is unbekannt.
    void transport_data()
    {
        QTest::addColumn<QString>("bus");
        QTest::addColumn<QString>("formFaktor");
        QTest::addColumn<QString>("klasse");
        QTest::addColumn<quint32>("transport");
        QTest::addRow("eingebaut") << QStringLiteral("pci") << QStringLiteral("internal") << QStringLiteral("sound")
                                   << Transport::eingebaut;
        QTest::addRow("USB") << QStringLiteral("usb") << QStringLiteral("microphone") << QStringLiteral("sound")
                             << Transport::usb;
        QTest::addRow("USB-Headset, eingebaut genannt")
            << QStringLiteral("usb") << QStringLiteral("internal") << QString() << Transport::eingebaut;
        QTest::addRow("PCI") << QStringLiteral("pci") << QString() << QStringLiteral("sound") << Transport::pci;
        QTest::addRow("Bluetooth vor allem")
            << QStringLiteral("bluetooth") << QStringLiteral("internal") << QString() << Transport::bluetooth;
        QTest::addRow("FireWire") << QStringLiteral("firewire") << QString() << QString() << Transport::firewire;
        QTest::addRow("Filter") << QString() << QString() << QStringLiteral("filter") << Transport::virtuell;
        QTest::addRow("leere Quelle") << QString() << QString() << QStringLiteral("abstract") << Transport::virtuell;
        QTest::addRow("nichts bekannt") << QString() << QString() << QString() << Transport::unbekannt;
    }

    void transport()
    {
        QFETCH(QString, bus);
        QFETCH(QString, formFaktor);
        QFETCH(QString, klasse);
        QFETCH(quint32, transport);
        QCOMPARE(MacAudio::transportAus(bus, formFaktor, klasse), transport);
    }

    // The built-in microphone wins wherever it stands in the list, unless the lid is closed or its
    // UID is among those to skip. Bluetooth, virtual and unknown devices are passed over even when
    // they come first, and if nothing else is left there is no choice.
    void rueckfall_data()
    {
        QTest::addColumn<QList<MacAudioGeraet>>("geraete");
        QTest::addColumn<QStringList>("ueberspringen");
        QTest::addColumn<bool>("deckelZu");
        QTest::addColumn<QString>("wahl"); // empty: none
        const auto usb = geraet(1, "usb", Transport::usb);
        const auto intern = geraet(2, "intern", Transport::eingebaut);
        const auto bt = geraet(3, "bt", Transport::bluetooth);
        const auto ble = geraet(4, "ble", Transport::bluetoothLE);
        const auto pci = geraet(5, "pci", Transport::pci);
        const auto virt = geraet(6, "virt", Transport::virtuell);
        const auto unbekannt = geraet(7, "unbekannt", Transport::unbekannt);
        QTest::addRow("eingebaut vor USB") << QList{usb, intern} << QStringList() << false << QStringLiteral("intern");
        QTest::addRow("Deckel zu: USB") << QList{intern, usb} << QStringList() << true << QStringLiteral("usb");
        // With "intern" skipped, pci and usb remain, and pci, the earlier of the two, is expected.
        QTest::addRow("eingebaut uebersprungen")
            << QList{intern, pci, usb} << QStringList{QStringLiteral("intern")} << false << QStringLiteral("pci");
        QTest::addRow("nur Bluetooth") << QList{bt, ble} << QStringList() << false << QString();
        QTest::addRow("virtuell und unbekannt nie")
            << QList{virt, unbekannt, bt} << QStringList() << false << QString();
        QTest::addRow("Bluetooth vorn, USB dahinter")
            << QList{bt, virt, usb} << QStringList() << false << QStringLiteral("usb");
        QTest::addRow("alles versucht") << QList{intern, usb}
                                        << QStringList{QStringLiteral("intern"), QStringLiteral("usb")} << false
                                        << QString();
        QTest::addRow("nichts da") << QList<MacAudioGeraet>() << QStringList() << false << QString();
    }

    void rueckfall()
    {
        QFETCH(QList<MacAudioGeraet>, geraete);
        QFETCH(QStringList, ueberspringen);
        QFETCH(bool, deckelZu);
        QFETCH(QString, wahl);
        const auto ergebnis =
            MacAudio::rueckfallWahl(geraete, QSet<QString>(ueberspringen.begin(), ueberspringen.end()), deckelZu);
        // No result is turned into an empty string, which matches the rows that expect none.
        QCOMPARE(ergebnis ? ergebnis->uid : QString(), wahl);
    }

    void gewaehlteMikrofonUID_data()
    {
        QTest::addColumn<QVariant>("wert");
        QTest::addColumn<QString>("uid");
        QTest::addRow("fehlt") << QVariant() << QString();
        QTest::addRow("leer") << QVariant(QString()) << QString();
        QTest::addRow("gesetzt") << QVariant(QStringLiteral("alsa_input.usb-Mikro"))
                                 << QStringLiteral("alsa_input.usb-Mikro");
        // A number is not converted to the text "42"; it counts as no choice.
        QTest::addRow("falscher Typ") << QVariant(42) << QString();
    }

    void gewaehlteMikrofonUID()
    {
        QFETCH(QVariant, wert);
        QFETCH(QString, uid);
        QTemporaryDir ordner;
        UserDefaults einstellungen(ordner.filePath(QStringLiteral("e.json")));
        einstellungen.set(Einstellung::macMikrofonUID.name(), wert);
        const auto gelesen = MacAudio::gewaehlteMikrofonUID(einstellungen);
        QCOMPARE(gelesen.value_or(QString()), uid);
        // value_or() above cannot tell a missing UID from an empty one. This line can: a stored
        // empty string has to come back as no value.
        QCOMPARE(gelesen.has_value(), !uid.isEmpty());
        // The same value goes into the standard settings, because the call without an argument
        // must agree with the one that was given its own settings.
        UserDefaults::standard().set(Einstellung::macMikrofonUID.name(), wert);
        QCOMPARE(MacAudio::gewaehlteMikrofonUID(), gelesen);
    }

    void deckelKommtVomSensor()
    {
        DeckelSensor::setzen(std::make_shared<FesterDeckel>(true));
        QVERIFY(MacAudio::deckelGeschlossen());
        QCOMPARE(MacAudio::eingebautesMikrofon(), std::nullopt);
        // The second sensor replaces the first within one test, so an answer kept from the closed
        // lid would show here.
        DeckelSensor::setzen(std::make_shared<FesterDeckel>(false));
        QVERIFY(!MacAudio::deckelGeschlossen());
    }

    void ohneWahlNimmtDerStandardAuf()
    {
        // Without a UID, or with one that is not connected, there is nothing to assign.
        auto motor = std::make_shared<TestEingabeMotor::Zustand>();
        motor->hatEinheit = false;
        QTemporaryDir ordner;
        // Declared before the source, which gets only a pointer to it through the Bausteine, so
        // the settings outlive their user.
        UserDefaults einstellungen(ordner.filePath(QStringLiteral("e.json")));
        einstellungen.set(Einstellung::macAufnahmeUeberEngine.name(), true);
        AudioSource::Bausteine b;
        b.motor = [motor] { return std::make_unique<TestEingabeMotor>(motor); };
        b.einstellungen = &einstellungen;
        AudioSource quelle(std::move(b));
        // Having nothing to assign counts as success, so both calls must return true.
        QVERIFY(MacAudio::eingabegeraetSetzen(std::nullopt, quelle));
        QVERIFY(MacAudio::eingabegeraetSetzen(QStringLiteral("gibt-es-nicht-4711"), quelle));
        QFile log(DiagnoseLog::aktuelleDatei());
        // A log that was never written passes as well. If there is one, it must be readable and
        // free of device-choice entries; other entries do not matter.
        QVERIFY(!log.exists() || (log.open(QIODevice::ReadOnly) && !log.readAll().contains("MacAudio: Gerätewahl")));
    }
};

WORTFANG_TEST_MAIN(TestMacAudio)
#include "tst_MacAudio.moc"
