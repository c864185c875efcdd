#include "DiktatPruefstand.h"
#include "KleinesDateisystem.h"
#include "TestMain.h"
#include "Testzufall.h"

#include "diktat/Rueckmeldung.h"

#include <QGuiApplication>

#include <cmath>

using Fall = MacDiktatPhase::Fall;

namespace {

const QString keinTon = QStringLiteral("Wortfang hört keinen Ton — Mikrofon in den Systemeinstellungen prüfen.");
const QString weggefallen =
    QStringLiteral("Das Mikrofon ist weggefallen — das Diktat wird mit dem bisher Erkannten abgeschlossen.");

MacAudioGeraet mikro(quint32 id, const QString& uid, quint32 transport)
{
    return TestMikrofonzugang::mikrofon(id, uid, transport);
}

// What cuts a recording short, and an outage the chain gets over.
enum class Stoerfall { mikrofonWeg, tonserverWeg, speicherVoll, deckel, bremse, mikrofonErsetzt };

// How the sound server fails under a recording: it stands still and keeps what it records, or it is
// restarted and what was said meanwhile is gone.
enum class Serverausfall { haengt, neugestartet };

using Serverzustand = TestMikrofonzugang::Tonserverlage::Zustand;

const QString tonserverWartet =
    QStringLiteral("Der Tonserver ist weggefallen — bis er zurück ist, wird nichts aufgenommen.");
// A server that hangs while the chain keeps its stream: what is said meanwhile still reaches it.
const QString tonserverHaengt =
    QStringLiteral("Der Tonserver antwortet nicht — die Aufnahme läuft weiter und wartet auf ihn.");

// The data folder, and with it the recording, on a small file system of its own for one case.
class DatenAufEigenerPlatte {
public:
    DatenAufEigenerPlatte()
        : m_vorher(qgetenv("XDG_DATA_HOME"))
    {
        if (m_platte.bereit())
            qputenv("XDG_DATA_HOME", QFile::encodeName(m_platte.pfad()));
    }
    ~DatenAufEigenerPlatte() { qputenv("XDG_DATA_HOME", m_vorher); }
    KleinesDateisystem& platte() { return m_platte; }

private:
    KleinesDateisystem m_platte{512};
    QByteArray m_vorher;
};

QString telefon(const QString& uid)
{
    return QStringLiteral("„Gerät ") + uid +
           QStringLiteral("“ liefert nur Telefonqualität — das eingebaute Mikrofon "
                          "übernimmt.");
}

// A sound server on the test's clock that hangs for stretches of it, seen only through the questions
// the chain asks, as the real connection sees it: a question is answered at once unless the server
// hangs, else when the hang is over; one open for half a second means it does not answer. What it
// records during a hang it sends afterwards to the stream that was there.
class HaengenderServer {
public:
    using Zeit = std::chrono::nanoseconds;
    using Lage = TestMikrofonzugang::Tonserverlage;

    explicit HaengenderServer(const TestUhr& uhr)
        : m_uhr(uhr)
    {}
    void haengen(Zeit von, Zeit bis) { m_haenger.push_back({von, bis}); }
    bool haengt(Zeit t) const
    {
        return std::any_of(m_haenger.begin(), m_haenger.end(),
                           [t](const auto& h) { return h.first <= t && t < h.second; });
    }
    Lage lage()
    {
        const Zeit jetzt = m_uhr.monoton();
        if (m_offen && antwortAb(m_gefragt) <= jetzt) {
            m_offen = false;
            m_beantwortet = m_gefragt;
            m_beantwortetAm = antwortAb(m_gefragt);
        }
        const bool stumm = m_offen && jetzt - m_gefragt >= std::chrono::milliseconds(500);
        const auto alter =
            std::chrono::duration_cast<std::chrono::milliseconds>(jetzt - m_beantwortet.value_or(Zeit{}));
        std::optional<std::chrono::milliseconds> kamVor;
        if (m_beantwortet)
            kamVor = std::chrono::duration_cast<std::chrono::milliseconds>(jetzt - m_beantwortetAm);
        if (!m_offen) {
            m_offen = true;
            m_gefragt = jetzt;
        }
        return Lage{stumm ? Lage::Zustand::antwortetNicht : Lage::Zustand::antwortet, 1, alter, kamVor};
    }

private:
    Zeit antwortAb(Zeit t) const
    {
        for (const auto& [von, bis] : m_haenger) {
            if (von <= t && t < bis)
                return antwortAb(bis);
        }
        return t;
    }

    const TestUhr& m_uhr;
    std::vector<std::pair<Zeit, Zeit>> m_haenger;
    bool m_offen = false;
    Zeit m_gefragt{};
    std::optional<Zeit> m_beantwortet;
    Zeit m_beantwortetAm{};
};

} // namespace

Q_DECLARE_METATYPE(Stoerfall)
Q_DECLARE_METATYPE(Serverausfall)

// The audio chain of a dictation on scripted sources: the device choice and its once-per-device
// hints, the buffer flow, the recording file across rebuilds, the graveyard, and the watchdogs
// with their rebuild cap, fallback microphone and brake.
class TestMacDiktatKette : public QObject {
    Q_OBJECT

    DiktatPruefstand p;

    void setzen(const QString& schluessel, const QVariant& wert) { UserDefaults::standard().set(schluessel, wert); }
    int anzahl(const QString& hinweis) const { return int(p.hinweise().count(hinweis)); }
    void konfigWechsel()
    {
        p.mikrofone.letzte()->beobachter();
        p.abarbeiten();
    }
    bool einmalDiktieren()
    {
        if (!p.starten())
            return false;
        p.liefern();
        p.uhr.vorspulen(1s);
        return p.stoppen();
    }

private Q_SLOTS:
    void initTestCase() { p.plattformSetzen(); }
    void init()
    {
        p.neu();
        setzen(QStringLiteral("dictation_mode"), QStringLiteral("raw"));
    }
    void cleanup() { p.c.reset(); }

    // ---- Device choice ----

    void bluetoothStandardWirdErsetzt()
    {
        p.mikrofone.geraete.append(mikro(3, QStringLiteral("headset"), Transport::bluetooth));
        p.mikrofone.standardUID = QStringLiteral("headset");
        QVERIFY(einmalDiktieren());
        QCOMPARE(p.mikrofone.setzVersuche.last(), std::optional(QStringLiteral("eingebaut")));
        QCOMPARE(p.c->wirksamesMikrofon()->uid, QStringLiteral("eingebaut"));
        QCOMPARE(anzahl(telefon(QStringLiteral("headset"))), 1);
        // The next dictation switches silently.
        p.uhr.vorspulen(1s);
        QVERIFY(einmalDiktieren());
        QCOMPARE(p.mikrofone.setzVersuche.last(), std::optional(QStringLiteral("eingebaut")));
        QCOMPARE(anzahl(telefon(QStringLiteral("headset"))), 1);
    }

    // The hint names where another microphone is chosen on this desktop: the tray menu, or without a
    // tray (no microphone menu then) the system's sound settings, whose default input is recorded.
    void deckelZuHeadsetNimmtAufUndWarnt_data()
    {
        QTest::addColumn<bool>("infobereich");
        QTest::addColumn<QString>("wo");
        QTest::addRow("mit Infobereich") << true << QStringLiteral("Wortfang-Symbol im Infobereich → Mikrofon");
        QTest::addRow("ohne Infobereich") << false << QStringLiteral("Toneinstellungen des Systems → Eingabe");
    }
    void deckelZuHeadsetNimmtAufUndWarnt()
    {
        QFETCH(bool, infobereich);
        QFETCH(QString, wo);
        Rueckmeldung rueckmeldung = Rueckmeldung::shared();
        rueckmeldung.infobereich = [infobereich] { return infobereich; };
        Rueckmeldung::installieren(std::move(rueckmeldung));
        p.mikrofone.geraete.append(mikro(3, QStringLiteral("headset"), Transport::bluetooth));
        p.mikrofone.standardUID = QStringLiteral("headset");
        p.mikrofone.deckelZu = true;
        const QString warnung = QStringLiteral("„Gerät headset“ liefert nur Telefonqualität — aufs eingebaute "
                                               "Mikrofon wechseln? (") +
                                wo + u')';
        QVERIFY(einmalDiktieren());
        QCOMPARE(p.mikrofone.setzVersuche.last(), std::nullopt);
        QCOMPARE(p.c->wirksamesMikrofon()->uid, QStringLiteral("headset"));
        QCOMPARE(anzahl(warnung), 1);
        p.uhr.vorspulen(1s);
        QVERIFY(einmalDiktieren());
        QCOMPARE(anzahl(warnung), 1);
    }

    void gewaehltesMikrofonVerweigert_data()
    {
        QTest::addColumn<bool>("bluetoothStandard");
        QTest::addColumn<bool>("eingebautDa");
        QTest::addColumn<QString>("nimmtAuf");
        QTest::addColumn<QString>("hinweis");
        QTest::addRow("Standard verkabelt")
            << false << true << "eingebaut"
            << "„Gerät usb“ ließ sich nicht einstellen — aufgenommen wird über den Systemstandard.";
        QTest::addRow("Standard Bluetooth, eingebautes übernimmt")
            << true << true << "eingebaut" << telefon(QStringLiteral("headset"));
        QTest::addRow("Standard Bluetooth, zweites USB übernimmt")
            << true << false << "usb2"
            << "Das Mikrofon bleibt stumm — „Gerät usb2“ übernimmt für dieses Diktat.";
    }

    void gewaehltesMikrofonVerweigert()
    {
        QFETCH(bool, bluetoothStandard);
        QFETCH(bool, eingebautDa);
        QFETCH(QString, nimmtAuf);
        QFETCH(QString, hinweis);
        if (!eingebautDa)
            p.mikrofone.geraete.clear();
        p.mikrofone.geraete.append(mikro(9, QStringLiteral("usb"), Transport::usb));
        p.mikrofone.geraete.append(mikro(10, QStringLiteral("usb2"), Transport::usb));
        if (bluetoothStandard) {
            p.mikrofone.geraete.append(mikro(3, QStringLiteral("headset"), Transport::bluetooth));
            p.mikrofone.standardUID = QStringLiteral("headset");
        }
        p.mikrofone.nichtSetzbar = {QStringLiteral("usb")};
        p.c->mikrofonWaehlen(QStringLiteral("usb"));
        QVERIFY(einmalDiktieren());
        QCOMPARE(p.c->wirksamesMikrofon()->uid, nimmtAuf);
        QCOMPARE(anzahl(hinweis), 1);
        QCOMPARE(p.imProtokoll(QStringLiteral("MacAudio: Gerätewahl gescheitert, Standard ist Bluetooth — ")),
                 bluetoothStandard);
        // Told once per device.
        p.uhr.vorspulen(1s);
        QVERIFY(einmalDiktieren());
        QCOMPARE(anzahl(hinweis), 1);
    }

    void gewaehltesMikrofonAbgezogen()
    {
        p.c->mikrofonWaehlen(QStringLiteral("weg"));
        QVERIFY(einmalDiktieren());
        QCOMPARE(p.c->wirksamesMikrofon()->uid, QStringLiteral("eingebaut"));
        QVERIFY(p.hinweise().isEmpty());
    }

    void telefonqualitaetNachRate_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<bool>("warnt");
        QTest::addRow("16 kHz") << 16000.0 << true;
        QTest::addRow("44,1 kHz") << 44100.0 << false;
        QTest::addRow("48 kHz") << 48000.0 << false;
    }

    void telefonqualitaetNachRate()
    {
        QFETCH(double, rate);
        QFETCH(bool, warnt);
        p.mikrofone.geraete = {mikro(9, QStringLiteral("usb"), Transport::usb)};
        p.mikrofone.standardUID = QStringLiteral("usb");
        p.mikrofone.raten.insert(QStringLiteral("usb"), rate);
        QVERIFY(einmalDiktieren());
        QCOMPARE(p.hinweise().size(), warnt ? 1 : 0);
        QVERIFY(p.imProtokoll(QStringLiteral("Kette läuft (Engine, AUHAL nicht anlegbar) — Gerät: Gerät usb, "
                                             "Geräteformat 48000 Hz/1 Kan., Knotenformat 48000 Hz/1 Kan., "
                                             "Hardware-Rate 48000 Hz · Gerätewahl 0 ms · Start 0 ms")));
    }

    // ---- Buffer flow and recording file ----

    void pufferFluss_data()
    {
        QTest::addColumn<QString>("motor");
        QTest::addColumn<bool>("datei");
        QTest::addRow("Geräte-Erkennung") << "apple" << false;
        QTest::addRow("Whisper") << "whisper" << true;
    }

    void pufferFluss()
    {
        QFETCH(QString, motor);
        QFETCH(bool, datei);
        setzen(QStringLiteral("macMotor"), motor);
        QVERIFY(p.starten());
        p.liefern(3);
        QCOMPARE(p.c->pufferStand(), 3);
        QCOMPARE(p.c->diktatPufferStand(), 3);
        QCOMPARE(p.c->mitschnittStand(), datei ? 3 : 0);
        QCOMPARE(p.c->fileBox().file() != nullptr, datei);
        QVERIFY(p.erkenner->eingespeisteFrames() > 0);
        // A rebuild starts the chain's count anew; the dictation's goes on.
        p.uhr.vorspulen(2s);
        konfigWechsel();
        QCOMPARE(p.c->neuaufbauZaehler(), 1);
        QCOMPARE(p.c->pufferStand(), 0);
        QCOMPARE(p.c->diktatPufferStand(), 3);
        p.liefern();
        QCOMPARE(p.c->diktatPufferStand(), 4);
        QCOMPARE(p.c->mitschnittStand(), datei ? 4 : 0);
        p.uhr.vorspulen(1s);
        QCOMPARE(p.imProtokoll(QStringLiteral("Mitschnitt-Wache")), false);
    }

    void mitschnittUeberlebtNeuaufbau()
    {
        setzen(QStringLiteral("macMotor"), QStringLiteral("cloud"));
        QVERIFY(p.starten());
        p.liefern(2);
        const auto datei = p.c->fileBox().file();
        p.mikrofone.format = AudioFormat{44100, 2};
        p.uhr.vorspulen(2s);
        konfigWechsel();
        QCOMPARE(p.c->fileBox().file(), datei);
        QVERIFY(p.imProtokoll(QStringLiteral("Mitschnitt läuft weiter: Datei 48000 Hz/1 Kan., Kette meldet jetzt "
                                             "44100 Hz/2 Kan. — 2 Puffer geschrieben")));
        // The other device's buffers go into the file, in its format.
        p.liefern(3);
        const DictationAudioFile::Bilanz bilanz = datei->bilanz();
        QCOMPARE(bilanz.geschriebenePuffer, 5);
        QCOMPARE(bilanz.formatAbweichungen, 0);
        QCOMPARE(bilanz.format, QStringLiteral("48000 Hz/1 Kan."));
        QVERIFY(std::abs(bilanz.sekunden - (2 * 4096 / 48000.0 + 3 * 4096 / 44100.0)) < 0.01);
    }

    void mitschnittWache_data()
    {
        QTest::addColumn<QString>("motor");
        QTest::addColumn<bool>("meldung");
        QTest::addRow("Whisper") << "whisper" << true;
        QTest::addRow("Geräte-Erkennung") << "apple" << false;
    }

    void mitschnittWache()
    {
        QFETCH(QString, motor);
        QFETCH(bool, meldung);
        setzen(QStringLiteral("macMotor"), motor);
        QVERIFY(p.starten());
        p.uhr.vorspulen(1500ms);
        QCOMPARE(p.imProtokoll(QStringLiteral("Mitschnitt-Wache: nach 1.5 s kein einziger Puffer in der m4a (Kette: 0 "
                                              "Puffer, Datei liegt bereit) — Whisper lokal bekommt Stille, die "
                                              "Geräte-Erkennung trägt das Diktat")),
                 meldung);
        QVERIFY(p.ist(Fall::nimmtAuf));
    }

    void friedhofGibtQuellenNachZweiSekundenFrei()
    {
        QVERIFY(p.starten());
        p.liefern();
        p.uhr.vorspulen(2s);
        konfigWechsel();
        p.liefern();
        QCOMPARE(p.c->friedhofGroesse(), 1);
        p.uhr.vorspulen(1600ms);
        konfigWechsel();
        p.liefern();
        QCOMPARE(p.c->friedhofGroesse(), 2);
        // Both go with the clean-up 2 s after the second was parked.
        p.uhr.vorspulen(1999ms);
        QCOMPARE(p.c->friedhofGroesse(), 2);
        p.uhr.vorspulen(1ms);
        QCOMPARE(p.c->friedhofGroesse(), 0);
        QVERIFY(p.mikrofone.quellen.at(0)->aufrufe.contains(QStringLiteral("tapEntfernen")));
        QVERIFY(!p.mikrofone.quellen.at(0)->laeuft);
    }

    // ---- Configuration changes and rebuilds ----

    void konfigwechselBautNeu()
    {
        QVERIFY(p.starten());
        p.liefern();
        p.uhr.vorspulen(2s);
        konfigWechsel();
        QCOMPARE(p.mikrofone.quellen.size(), 2);
        QVERIFY(p.imProtokoll(QStringLiteral("Audio-Konfigwechsel nach 2.00 s (Pufferstand 1) — Aufnahmekette wird neu "
                                             "gebaut")));
        // No device was asked for: the system default records.
        QVERIFY(p.imProtokoll(QStringLiteral("Aufnahmekette neu gebaut (Konfigwechsel, Versuch 1/3) — Gerät: "
                                             "Systemstandard · Abbau 0 ms · Gerätewahl 0 ms · Start 0 ms")));
        // The new chain is looked at after 1.5 s.
        p.uhr.vorspulen(1500ms);
        QVERIFY(p.imProtokoll(QStringLiteral("Puffer-Wache (nach Neuaufbau): seit 1.5 s kein Puffer bei Stand 0 — "
                                             "Neuaufbau")));
        QCOMPARE(p.mikrofone.quellen.size(), 3);
    }

    // A chain that delivers stays watched. One that falls silent while its server answers (a device
    // that stops without a word) is rebuilt once the silence outlasts the stalls of a slow server;
    // one that goes on delivering, or only stalls, is left alone.
    void laufendeKetteBleibtBewacht_data()
    {
        QTest::addColumn<int>("stille"); // ms
        QTest::addColumn<bool>("neuaufbau");
        const int frist = int(Aufnahmekette::stockFrist.count());
        QTest::addRow("liefert weiter") << 0 << false;
        QTest::addRow("stockt kürzer als die Frist") << frist - 500 << false;
        QTest::addRow("verstummt") << frist + 500 << true;
    }

    void laufendeKetteBleibtBewacht()
    {
        QFETCH(int, stille);
        QFETCH(bool, neuaufbau);
        QVERIFY(p.starten());
        p.sprechen(3.0);
        const int stand = p.c->pufferStand();
        p.uhr.vorspulen(std::chrono::milliseconds(stille));
        p.laufen(10s);
        QCOMPARE(p.mikrofone.quellen.size(), neuaufbau ? 2 : 1);
        QCOMPARE(p.imProtokoll(QStringLiteral("Puffer-Wache (laufende Kette): seit ") +
                               QString::number(double(Aufnahmekette::stockFrist.count()) / 1000.0, 'f', 1) +
                               QStringLiteral(" s kein Puffer bei Stand ") + QString::number(stand) +
                               QStringLiteral(" — Neuaufbau")),
                 neuaufbau);
        QVERIFY(p.ist(Fall::nimmtAuf));
        QVERIFY(p.hinweise().isEmpty());
    }

    // The invariant over outages of the sound server, generated over their length: every buffer the
    // server delivers reaches the file, also late; what is missing is told with its length and the
    // server as its cause; nothing is told when nothing is missing. Waiting for the server is no
    // rebuild of the device: neither the cap nor the brake counts it.
    void tonserverAusfall_data()
    {
        QTest::addColumn<Serverausfall>("ausfall");
        QTest::addColumn<int>("dauer"); // ms
        for (const Serverausfall ausfall : {Serverausfall::haengt, Serverausfall::neugestartet}) {
            for (const int dauer : {500, 1000, 1500, 2500, 5000, 10000})
                QTest::addRow("%s %d ms", ausfall == Serverausfall::haengt ? "hängt" : "neu gestartet", dauer)
                    << ausfall << dauer;
        }
    }

    void tonserverAusfall()
    {
        QFETCH(Serverausfall, ausfall);
        QFETCH(int, dauer);
        setzen(QStringLiteral("macMotor"), QStringLiteral("cloud"));
        p.tresor.eintraege.insert(QStringLiteral("cloud-asr-api-key"), "sk-test");
        p.motoren.cloudErgebnis = QStringLiteral("Wolkentext");
        QVERIFY(p.starten());
        const std::shared_ptr<DictationAudioFile> datei = p.c->fileBox().file();
        p.sprechen(3.0);
        double gesprochen = 3.0;
        const auto weg = std::chrono::milliseconds(dauer);
        const bool haelt = weg < Aufnahmekette::tonserverFrist;
        if (ausfall == Serverausfall::haengt) {
            // It does not answer and sends nothing; what it records meanwhile it sends once it goes on.
            p.mikrofone.tonserver.zustand = Serverzustand::antwortetNicht;
            p.uhr.vorspulen(weg);
            if (haelt) {
                p.mikrofone.tonserver.zustand = Serverzustand::antwortet;
                const auto quelle = p.mikrofone.letzte();
                const quint32 frames = 4096;
                const int nachgereicht = int(std::ceil(dauer / 1000.0 * 48000 / frames));
                for (int i = 0; i < nachgereicht; ++i)
                    quelle->block(AudioTestHilfen::geteilt(AudioTestHilfen::sinus(quelle->format, frames, 440, 0.4f)));
                gesprochen += nachgereicht * double(frames) / 48000;
            }
        } else {
            p.mikrofone.tonserver.zustand = Serverzustand::weg;
            konfigWechsel();
            // Told at once: what is said now is lost.
            QCOMPARE(p.letzterHinweis(), tonserverWartet);
            p.uhr.vorspulen(weg);
            // Nothing tried to record on a server that was not there.
            QCOMPARE(p.mikrofone.quellen.size(), 1);
            p.mikrofone.tonserver = TestMikrofonzugang::Tonserverlage{Serverzustand::antwortet, 2};
        }
        if (p.ist(Fall::nimmtAuf)) {
            // Followed on the server that came back, once it has had a moment to start.
            if (ausfall == Serverausfall::neugestartet)
                p.uhr.vorspulen(1s);
            p.sprechen(2.0);
            gesprochen += 2.0;
            QVERIFY(p.ist(Fall::nimmtAuf));
            // The hint that nothing is recorded goes once the recording goes on.
            QVERIFY(!OverlayFenster::shared().aktuellerHinweis());
            p.c->stoppen();
        }
        QVERIFY(p.warten([this] { return !p.ist(Fall::nimmtAuf) && !p.ist(Fall::verarbeitet); }));

        QCOMPARE(p.c->neuaufbauZaehler(), 0);
        QVERIFY(!p.hinweise().contains(weggefallen));
        QCOMPARE(p.zustellungen.size(), 1);
        const double imFile = datei->bilanz().sekunden;
        const double lang = p.c->letzteAufnahmeDauer();
        const std::optional<QString> gesagt = p.c->letzteMotorMeldung();
        qInfo("recording %.2f s, said %.2f s, file %.2f s, told: %s", lang, gesprochen, imFile,
              qPrintable(gesagt.value_or(QStringLiteral("—"))));
        // Every buffer the server delivered is in the file.
        QVERIFY2(std::abs(imFile - gesprochen) < 0.2, qPrintable(QString::number(imFile)));
        if (ausfall == Serverausfall::haengt && haelt) {
            // The server kept it all: no rebuild, and nothing to tell.
            QCOMPARE(p.mikrofone.quellen.size(), 1);
            QVERIFY2(!gesagt, qPrintable(gesagt.value_or(QString())));
            // The stream is kept: the wait is told without saying that the words are lost.
            QCOMPARE(p.hinweise().contains(tonserverHaengt), weg >= Aufnahmekette::stockFrist);
            QVERIFY(!p.hinweise().contains(tonserverWartet));
        } else {
            QVERIFY(gesagt);
            QVERIFY2(gesagt->startsWith(haelt ? QStringLiteral("Aufnahme unvollständig — ")
                                              : QStringLiteral("Tonserver weggefallen — die Aufnahme endete nach ")),
                     qPrintable(*gesagt));
            QVERIFY2(
                gesagt->contains(QString::number(std::llround(lang - imFile)) + QStringLiteral(" s nicht aufgenommen")),
                qPrintable(*gesagt));
            QVERIFY(gesagt->contains(QStringLiteral("Tonserver weggefallen")));
        }
    }

    // The watch over a sound server that hangs, over generated cases: a microphone that goes (or
    // none), then a hang beginning at some moment after the new chain is built, before or after it
    // has delivered, for some length below the wait a recording grants. Invariant: no source is made
    // while the server hangs (on a real server that holds the window and throws away what the server
    // kept), no rebuild is counted against the device for the hang, everything the server delivers
    // reaches the file, nothing is told as missing, and the wait never says the words are lost.
    void haengenderServerUeberFaelle()
    {
        QRandomGenerator zufall = testzufall("cases");
        // Whose chain the hang meets: the first one of the press, the one built for a microphone that
        // went, or one that has delivered for a while.
        enum class Kette { erste, nachWechsel, liefernd };
        for (int fall = 0; fall < 24; ++fall) {
            p.neu();
            setzen(QStringLiteral("dictation_mode"), QStringLiteral("raw"));
            setzen(QStringLiteral("macMotor"), QStringLiteral("cloud"));
            p.tresor.eintraege.insert(QStringLiteral("cloud-asr-api-key"), "sk-test");
            p.motoren.cloudErgebnis = QStringLiteral("Wolkentext");
            p.mikrofone.geraete.append(mikro(9, QStringLiteral("usb"), Transport::usb));
            HaengenderServer server(p.uhr);
            p.mikrofone.lageAbfrage = [&server] { return server.lage(); };
            QList<bool> gemachtImHaenger;
            p.mikrofone.beimAnlegen = [&](int, TestEingabeMotor::Zustand&) {
                gemachtImHaenger.append(server.haengt(p.uhr.monoton()));
            };
            const auto kette = Kette(zufall.bounded(3));
            // Half of the hangs a new chain meets begin before its first block.
            const bool frueh = kette != Kette::liefernd && zufall.bounded(2) == 1;
            const auto nachAufbau = std::chrono::milliseconds(zufall.bounded(1, frueh ? 80 : 1500));
            const auto laenge = std::chrono::milliseconds(zufall.bounded(500, 7000));
            const QString fallText = QStringLiteral("case %1 (chain %2): hang %3 ms after the chain's build for %4 ms")
                                         .arg(fall)
                                         .arg(int(kette))
                                         .arg(nachAufbau.count())
                                         .arg(laenge.count());

            QVERIFY2(p.starten(), qPrintable(fallText));
            const std::shared_ptr<DictationAudioFile> datei = p.c->fileBox().file();
            constexpr quint32 frames = 4096;
            const auto schritt = std::chrono::microseconds(qint64(frames * 1e6 / p.mikrofone.format.abtastrate));
            double geliefert = 0;
            std::shared_ptr<TestEingabeMotor::Zustand> vorHaenger;
            int gehalten = 0;
            // Delivers `dauer` as the server does: a block once its time has passed, to the stream
            // there is, nothing during a hang, and what it kept to that same stream once the hang is
            // over.
            const auto laufen = [&](std::chrono::milliseconds dauer) {
                const auto ende = p.uhr.monoton() + dauer;
                while (p.uhr.monoton() < ende) {
                    p.uhr.vorspulen(std::chrono::duration_cast<std::chrono::milliseconds>(schritt));
                    const auto quelle = p.mikrofone.letzte();
                    if (server.haengt(p.uhr.monoton())) {
                        if (!vorHaenger)
                            vorHaenger = quelle;
                        ++gehalten;
                    } else {
                        const int bloecke = (vorHaenger == quelle ? gehalten : 0) + 1;
                        for (int i = 0; i < bloecke && quelle && quelle->block; ++i) {
                            quelle->block(
                                AudioTestHilfen::geteilt(AudioTestHilfen::sinus(quelle->format, frames, 440, 0.4f)));
                            geliefert += frames / quelle->format.abtastrate;
                        }
                        vorHaenger.reset();
                        gehalten = 0;
                    }
                    p.abarbeiten();
                }
            };
            if (kette != Kette::erste)
                laufen(2s);
            if (kette == Kette::nachWechsel) {
                // The microphone goes: the chain is rebuilt on the one left.
                p.mikrofone.geraete = {mikro(9, QStringLiteral("usb"), Transport::usb)};
                p.mikrofone.standardUID = QStringLiteral("usb");
                konfigWechsel();
                QCOMPARE(p.mikrofone.quellen.size(), 2);
            }
            const auto beginn = p.uhr.monoton() + nachAufbau;
            server.haengen(beginn, beginn + laenge);
            laufen(nachAufbau + laenge + 3s);
            QVERIFY2(p.ist(Fall::nimmtAuf), qPrintable(fallText));
            QVERIFY2(p.stoppen(), qPrintable(fallText));

            QVERIFY2(!gemachtImHaenger.contains(true), qPrintable(fallText));
            QVERIFY2(p.c->neuaufbauZaehler() == (kette == Kette::nachWechsel ? 1 : 0),
                     qPrintable(fallText + QStringLiteral(": %1 rebuilds").arg(p.c->neuaufbauZaehler())));
            const double imFile = datei->bilanz().sekunden;
            QVERIFY2(std::abs(imFile - geliefert) < 0.01,
                     qPrintable(fallText + QStringLiteral(": file %1 s, delivered %2 s").arg(imFile).arg(geliefert)));
            const std::optional<QString> gesagt = p.c->letzteMotorMeldung();
            QVERIFY2(!gesagt, qPrintable(fallText + QStringLiteral(": ") + gesagt.value_or(QString())));
            // Waited for or not, the stream was kept: no hint says that nothing is recorded.
            for (const QString& hinweis : p.hinweise())
                QVERIFY2(!hinweis.contains(QStringLiteral("Tonserver")) || hinweis == tonserverHaengt,
                         qPrintable(fallText + QStringLiteral(": ") + hinweis));
            p.c.reset();
        }
    }

    // A server restarted twice in a row, each new stream slow to deliver: followed each time, and
    // the dictation goes on; nothing counts against the device's rebuilds.
    void tonserverZweimalNeugestartet()
    {
        setzen(QStringLiteral("macMotor"), QStringLiteral("cloud"));
        p.tresor.eintraege.insert(QStringLiteral("cloud-asr-api-key"), "sk-test");
        p.motoren.cloudErgebnis = QStringLiteral("Wolkentext");
        QVERIFY(p.starten());
        p.sprechen(2.0);
        for (quint64 sitzung = 2; sitzung <= 3; ++sitzung) {
            p.mikrofone.tonserver.zustand = Serverzustand::weg;
            konfigWechsel();
            p.uhr.vorspulen(1s);
            p.mikrofone.tonserver = TestMikrofonzugang::Tonserverlage{Serverzustand::antwortet, sitzung};
            // The new stream delivers nothing for a while: it is built anew, as on a first start.
            p.uhr.vorspulen(3s);
            p.sprechen(1.0);
        }
        QVERIFY(p.ist(Fall::nimmtAuf));
        QCOMPARE(p.c->neuaufbauZaehler(), 0);
        QVERIFY(p.mikrofone.quellen.size() >= 4);
        QVERIFY(!OverlayFenster::shared().aktuellerHinweis());
        QVERIFY(p.imProtokoll(QStringLiteral("Aufnahmekette neu gebaut (Tonserver zurück)")));
        QVERIFY(p.stoppen());
        QVERIFY(!p.hinweise().contains(weggefallen));
        const QString gesagt = p.c->letzteMotorMeldung().value_or(QString());
        QVERIFY2(gesagt.contains(QStringLiteral("(Tonserver weggefallen)")), qPrintable(gesagt));
    }

    void echoDesEigenenAufbaus_data()
    {
        QTest::addColumn<int>("puffer");
        QTest::addColumn<int>("frist");
        QTest::addColumn<QString>("stand");
        QTest::addRow("liefernde Kette") << 1 << 600 << "liefernde Kette";
        QTest::addRow("Anlauf") << 0 << 1500 << "Anlauf";
    }

    void echoDesEigenenAufbaus()
    {
        QFETCH(int, puffer);
        QFETCH(int, frist);
        QFETCH(QString, stand);
        QVERIFY(p.starten());
        p.liefern(puffer);
        p.uhr.vorspulen(100ms);
        konfigWechsel();
        QCOMPARE(p.mikrofone.quellen.size(), 1);
        QVERIFY(p.imProtokoll(QStringLiteral("Audio-Konfigwechsel nach 0.10 s — im Echo-Fenster des eigenen Aufbaus "
                                             "(Pufferstand ") +
                              QString::number(puffer) + QStringLiteral(", ") + stand +
                              QStringLiteral(", Frist läuft)")));
        p.uhr.vorspulen(std::chrono::milliseconds(frist - 1));
        QCOMPARE(p.mikrofone.quellen.size(), 1);
        p.uhr.vorspulen(1ms);
        QCOMPARE(p.mikrofone.quellen.size(), 2);
        QVERIFY(p.imProtokoll(QStringLiteral("Puffer-Wache (Konfigwechsel): seit ")));
    }

    void wechselEinerAbgeloestenKette()
    {
        QVERIFY(p.starten());
        p.liefern();
        p.uhr.vorspulen(2s);
        // The report of the first chain is still on its way when a rebuild replaces the chain.
        p.mikrofone.letzte()->beobachter();
        p.c->mikrofonWaehlen(QStringLiteral("eingebaut"));
        p.abarbeiten();
        QVERIFY(p.imProtokoll(QStringLiteral("Audio-Konfigwechsel einer abgelösten Kette (Generation 1, aktuell 2) — "
                                             "verworfen")));
    }

    void wechselAusserhalbDerAufnahme()
    {
        QVERIFY(p.starten());
        p.liefern();
        p.uhr.vorspulen(2s);
        p.mikrofone.letzte()->beobachter();
        QVERIFY(p.stoppen());
        p.abarbeiten();
        QVERIFY(
            p.imProtokoll(QStringLiteral("Audio-Konfigwechsel außerhalb der Aufnahme (Phase fertig) — nichts zu tun")));
    }

    void stummesMikrofon_data()
    {
        QTest::addColumn<bool>("rueckfall");
        QTest::addRow("mit Rückfallmikrofon") << true;
        QTest::addRow("ohne") << false;
    }

    void stummesMikrofon()
    {
        QFETCH(bool, rueckfall);
        if (rueckfall)
            p.mikrofone.geraete.append(mikro(9, QStringLiteral("usb"), Transport::usb));
        QVERIFY(p.starten());
        for (int i = 0; i < 3; ++i)
            p.uhr.vorspulen(1500ms);
        QCOMPARE(p.c->neuaufbauZaehler(), 3);
        QVERIFY(p.imProtokoll(QStringLiteral("Puffer-Wache (Aufnahmestart): seit 1.5 s kein Puffer bei Stand 0 — "
                                             "Neuaufbau")));
        p.uhr.vorspulen(1500ms);
        if (rueckfall) {
            QVERIFY(p.imProtokoll(QStringLiteral("Mikrofon lieferte nie einen Puffer — Rückfall auf Gerät usb für "
                                                 "dieses Diktat")));
            QCOMPARE(anzahl(QStringLiteral("Das Mikrofon bleibt stumm — „Gerät usb“ übernimmt für dieses Diktat.")), 1);
            QCOMPARE(p.mikrofone.setzVersuche.last(), std::optional(QStringLiteral("usb")));
            QCOMPARE(p.c->neuaufbauZaehler(), 3);
            p.uhr.vorspulen(1500ms);
        }
        QVERIFY(p.imProtokoll(QStringLiteral("Neuaufbau (Puffer-Wache/nach Neuaufbau) unterlassen — Deckel von 3 "
                                             "erreicht")));
        QCOMPARE(anzahl(keinTon), 1);
        // The recording goes on until the user stops it; the hint is not repeated.
        p.uhr.vorspulen(10s);
        QVERIFY(p.ist(Fall::nimmtAuf));
        QCOMPARE(anzahl(keinTon), 1);
    }

    void verstummtNachDemDeckel()
    {
        QVERIFY(p.starten());
        p.liefern();
        for (int i = 0; i < 3; ++i) {
            p.uhr.vorspulen(2s);
            konfigWechsel();
            if (i < 2)
                p.liefern();
        }
        QCOMPARE(p.c->neuaufbauZaehler(), 3);
        p.uhr.vorspulen(1500ms);
        QVERIFY(p.imProtokoll(QStringLiteral("Kette nach dem Deckel verstummt — Diktat wird abgeschlossen")));
        QCOMPARE(anzahl(weggefallen), 1);
        QVERIFY(p.warten([this] { return !p.ist(Fall::verarbeitet); }));
        QVERIFY(p.ist(Fall::fertig));
        QCOMPARE(p.zustellungen.size(), 1);
    }

    void konfigwechselAmDeckelBewachtNur()
    {
        QVERIFY(p.starten());
        for (int i = 0; i < 4; ++i) {
            p.liefern();
            p.uhr.vorspulen(2s);
            konfigWechsel();
        }
        QCOMPARE(p.c->neuaufbauZaehler(), 3);
        QCOMPARE(p.mikrofone.quellen.size(), 4);
        QVERIFY(p.imProtokoll(QStringLiteral("Neuaufbau (Konfigwechsel) unterlassen — Deckel von 3 erreicht")));
        QVERIFY(p.ist(Fall::nimmtAuf));
        p.uhr.vorspulen(1500ms);
        QVERIFY(p.imProtokoll(QStringLiteral("Puffer-Wache (Deckel): seit 1.5 s kein Puffer bei Stand 1 — Neuaufbau")));
    }

    void neuaufbauScheitert()
    {
        QVERIFY(p.starten());
        p.liefern();
        p.uhr.vorspulen(2s);
        p.mikrofone.beimAnlegen = [](int, TestEingabeMotor::Zustand& z) {
            z.startFehler = EngineStartFehler{-5, QStringLiteral("weg")};
        };
        konfigWechsel();
        QVERIFY(p.imProtokoll(QStringLiteral("Neuaufbau (Konfigwechsel) gescheitert: Engine-Startfehler -5: weg — "
                                             "Diktat wird abgeschlossen")));
        QCOMPARE(anzahl(weggefallen), 1);
        QVERIFY(p.warten([this] { return p.ist(Fall::fertig); }));
        QCOMPARE(p.zustellungen.size(), 1);
    }

    // A recording that lacks a part, or that a failure ended: the text of what was captured is
    // delivered, the recording kept, and the hint says what is missing and why (the on-device
    // engine records no file: the chain's own hint is all there is to tell).
    void abgeschnitteneAufnahme_data()
    {
        QTest::addColumn<Stoerfall>("fall");
        QTest::addColumn<double>("gesprochen"); // seconds in the file
        QTest::addColumn<QString>("sofort");    // the chain's hint as it ends the recording
        // "%1": the recording's length, "%2": what it lacks, in whole seconds.
        QTest::addColumn<QString>("satz");
        const QString tonserver =
            QStringLiteral("Der Tonserver ist weggefallen — das Diktat wird mit dem bisher Erkannten abgeschlossen.");
        QTest::addRow("Mikrofon weggefallen")
            << Stoerfall::mikrofonWeg << 3.0 << weggefallen
            << "Mikrofon weggefallen — die Aufnahme endete nach %1 s, davon %2 s nicht aufgenommen.";
        // The chain waits for the server as long as a restart takes, then gives up.
        QTest::addRow("Tonserver weggefallen")
            << Stoerfall::tonserverWeg << 3.0 << tonserver
            << "Tonserver weggefallen — die Aufnahme endete nach %1 s, davon %2 s nicht aufgenommen.";
        QTest::addRow("Speicherplatz voll")
            << Stoerfall::speicherVoll << 0.0
            << "Speicherplatz voll — das Diktat wird mit dem bisher Erkannten abgeschlossen."
            << "Speicherplatz voll — die Aufnahme endete nach %1 s.";
        QTest::addRow("Deckel der Neuaufbauten")
            << Stoerfall::deckel << 6.0 << weggefallen << "Mikrofon weggefallen — die Aufnahme endete nach %1 s.";
        QTest::addRow("Bremse nach Ton")
            << Stoerfall::bremse << 2.0 << weggefallen
            << "Mikrofon weggefallen — die Aufnahme endete nach %1 s, davon %2 s nicht aufgenommen.";
        QTest::addRow("Mikrofon ersetzt, anderes Format")
            << Stoerfall::mikrofonErsetzt << 4.0 << QString()
            << "Aufnahme unvollständig — %2 s nicht aufgenommen (Mikrofon weggefallen).";
    }

    void abgeschnitteneAufnahme()
    {
        QFETCH(Stoerfall, fall);
        QFETCH(double, gesprochen);
        QFETCH(QString, sofort);
        QFETCH(QString, satz);
        std::optional<DatenAufEigenerPlatte> daten;
        if (fall == Stoerfall::speicherVoll) {
            daten.emplace();
            if (!daten->platte().bereit())
                QSKIP(qPrintable(daten->platte().grund()));
        }
        setzen(QStringLiteral("macMotor"), QStringLiteral("cloud"));
        p.tresor.eintraege.insert(QStringLiteral("cloud-asr-api-key"), "sk-test");
        p.motoren.cloudErgebnis = QStringLiteral("Wolkentext");
        QVERIFY(p.starten());
        const std::shared_ptr<DictationAudioFile> datei = p.c->fileBox().file();
        const auto startScheitert = [this](EngineStartFehler fehler) {
            p.mikrofone.beimAnlegen = [fehler](int, TestEingabeMotor::Zustand& z) { z.startFehler = fehler; };
        };
        switch (fall) {
        case Stoerfall::mikrofonWeg:
            p.sprechen(3.0);
            // The device goes for good, without a word, while its server answers: the chain falls
            // silent, and the watch of the running chain takes it for failed once the silence
            // outlasts a slow server's.
            p.mikrofone.geraete.clear();
            p.mikrofone.standardUID.reset();
            startScheitert(EngineStartFehler{-5, QStringLiteral("weg")});
            p.uhr.vorspulen(Aufnahmekette::stockFrist + 2s);
            break;
        case Stoerfall::tonserverWeg:
            p.sprechen(3.0);
            p.mikrofone.tonserver.zustand = TestMikrofonzugang::Tonserverlage::Zustand::weg;
            p.mikrofone.eingangsFehler = AudioSourceFehler::keinTonserver();
            p.mikrofone.beimAnlegen = [](int, TestEingabeMotor::Zustand& z) { z.format = AudioFormat{}; };
            konfigWechsel();
            for (int i = 0; i < 8 && p.ist(Fall::nimmtAuf); ++i)
                p.uhr.vorspulen(1500ms);
            QVERIFY(p.imProtokoll(QStringLiteral("Tonserver seit 7.5 s weg — Diktat wird abgeschlossen")));
            // While it was away nothing tried to record: no source waited on a server that is not there.
            QCOMPARE(p.mikrofone.quellen.size(), 1);
            break;
        case Stoerfall::speicherVoll:
            p.sprechen(3.0);
            QVERIFY(daten->platte().fuellen());
            // Nobody stops: the first lost buffer ends the recording.
            p.sprechen(3.0);
            QVERIFY(!p.ist(Fall::nimmtAuf));
            QVERIFY(p.c->letzteAufnahmeDauer() < 5.0);
            break;
        case Stoerfall::deckel:
            p.sprechen(2.0);
            for (int i = 0; i < 3; ++i) {
                konfigWechsel();
                if (i < 2)
                    p.sprechen(2.0);
            }
            p.uhr.vorspulen(1500ms);
            break;
        case Stoerfall::bremse:
            // Each microphone offered in turn stays silent: the brake stops the rebuilds.
            for (const QString& uid : {QStringLiteral("usb1"), QStringLiteral("usb2"), QStringLiteral("usb3")})
                p.mikrofone.geraete.append(mikro(20 + quint32(p.mikrofone.geraete.size()), uid, Transport::usb));
            p.sprechen(2.0);
            konfigWechsel();
            for (int i = 0; i < 8 && p.ist(Fall::nimmtAuf); ++i)
                p.uhr.vorspulen(1500ms);
            QVERIFY(p.imProtokoll(QStringLiteral("Neuaufbau (Rückfall) gebremst")));
            QVERIFY(p.imProtokoll(QStringLiteral("Kette nach der Bremse verstummt — Diktat wird abgeschlossen")));
            break;
        case Stoerfall::mikrofonErsetzt: {
            p.sprechen(2.0);
            p.mikrofone.geraete = {mikro(9, QStringLiteral("usb"), Transport::usb)};
            p.mikrofone.standardUID = QStringLiteral("usb");
            p.mikrofone.format = AudioFormat{44100, 2};
            p.uhr.vorspulen(3s);
            konfigWechsel();
            const int vorher = p.c->mitschnittStand();
            p.sprechen(2.0);
            // The rest is recorded, whatever the new device delivers.
            QVERIFY(p.c->mitschnittStand() >= vorher + 20);
            QVERIFY(p.ist(Fall::nimmtAuf));
            p.c->stoppen();
            break;
        }
        }
        QVERIFY(p.warten([this] { return !p.ist(Fall::nimmtAuf) && !p.ist(Fall::verarbeitet); }));
        if (!sofort.isEmpty())
            QCOMPARE(anzahl(sofort), 1);
        QVERIFY(!p.ist(Fall::fehler));
        QCOMPARE(p.zustellungen.size(), 1);
        QCOMPARE(p.zustellungen.first().roh, QStringLiteral("Wolkentext"));
        QCOMPARE(p.zustellungen.first().motorLabel, QStringLiteral("Cloud"));
        const DictationAudioFile::Bilanz bilanz = datei->bilanz();
        QCOMPARE(bilanz.formatAbweichungen, 0);
        if (gesprochen > 0)
            QVERIFY2(std::abs(bilanz.sekunden - gesprochen) < 0.2, qPrintable(QString::number(bilanz.sekunden)));
        const double dauer = p.c->letzteAufnahmeDauer();
        const QString erwartet =
            QString(satz)
                .replace(QStringLiteral("%1"), QString::number(std::llround(dauer)))
                .replace(QStringLiteral("%2"), QString::number(std::llround(dauer - bilanz.sekunden)));
        QCOMPARE(p.c->letzteMotorMeldung(), std::optional(erwartet));
        QCOMPARE(p.gerettete().size(), 1);
        const QString name = p.gerettete().first();
        QVERIFY(QFileInfo(QDir(MacDiktatController::rettungsOrdner()).filePath(name)).size() > 0);
        const auto hinweis = OverlayFenster::shared().aktuellerHinweis();
        QVERIFY(hinweis);
        QCOMPARE(hinweis->text,
                 erwartet + QStringLiteral(" Die Aufnahme ist als „") + name + QStringLiteral("“ gesichert."));
        QCOMPARE(hinweis->aktion->titel, QStringLiteral("Aufnahme zeigen"));
    }

    void bremse()
    {
        p.neu(DiktatPruefstand::standardSkript(QString(), QString()));
        for (const QString& uid : {QStringLiteral("usb1"), QStringLiteral("usb2"), QStringLiteral("usb3")})
            p.mikrofone.geraete.append(mikro(20 + quint32(p.mikrofone.geraete.size()), uid, Transport::usb));
        QVERIFY(p.starten());
        for (int i = 0; i < 6; ++i)
            p.uhr.vorspulen(1500ms);
        QVERIFY(p.imProtokoll(QStringLiteral("Neuaufbau (Rückfall) gebremst — 5 Aufbauten in 10 s, Ruhefrist 30 s "
                                             "(Diktat-Pufferstand 0)")));
        QCOMPARE(anzahl(QStringLiteral("Mikrofon liefert keine Daten — Aufnahme beendet.")), 1);
        QVERIFY(p.warten([this] { return !p.ist(Fall::verarbeitet) && !p.ist(Fall::nimmtAuf); }));
        QCOMPARE(p.phase(), MacDiktatPhase::fehler(keinTon));
    }

    void maximaldauer()
    {
        QVERIFY(p.starten());
        p.liefern();
        p.laufen(1199999ms);
        QVERIFY(p.ist(Fall::nimmtAuf));
        p.uhr.vorspulen(1ms);
        QVERIFY(p.hinweise().contains(QStringLiteral("Maximaldauer erreicht — Diktat wird verarbeitet")));
        QVERIFY(p.warten([this] { return p.ist(Fall::fertig); }));
        QCOMPARE(p.zustellungen.size(), 1);
    }
};

WORTFANG_TEST_GUI_MAIN(TestMacDiktatKette)
#include "tst_MacDiktatKette.moc"
