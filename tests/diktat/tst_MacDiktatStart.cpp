/*
 * Starts dictations and edits on a MacDiktatController inside the shared test stand and checks the
 * resulting phase, hints, log lines, sound sources and recogniser sessions. A test first puts
 * settings, fake devices, keys and the recogniser's script in place, then starts, moves the test
 * clock on where waits are involved, and compares what the stand recorded. A test that needs
 * another recogniser script rebuilds the stand before it adds keys, settings or devices. The later
 * tests change the microphone during a running recording and follow what becomes of the words or
 * the audio so far. Settings, the overlay and the history are reached through shared objects, not
 * through the stand, so the order of set-up and start matters.
 */
#include "AblageInhalte.h"
#include "DiktatPruefstand.h"
#include "TestMain.h"

#include "audio/DictationAudioFile.h"
#include "diktat/Zwischenablage.h"
#include "verlauf/MacVerlaufStore.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>

using Fall = MacDiktatPhase::Fall;
using LaufModus = MacDiktatController::LaufModus;
using Quelle = ModusWahl::Quelle;

namespace {

// Expected when every attempt to start the microphone fails. The restart tests also use it as the
// beginning of a longer message, so the full stop at its end has to stay.
const QString mikrofonStumm = QStringLiteral(
    "Das Mikrofon ließ sich nicht starten — anderes Mikrofon wählen oder Bluetooth-Kopfhörer kurz trennen.");
// Expected when the right to record is missing, whether it was refused just now, refused earlier
// or withdrawn before a restart. It too is extended by a second sentence in
// mikrofonwechselMitFehlstart.
const QString keinZugriff =
    QStringLiteral("Kein Mikrofon-Zugriff — in den Systemeinstellungen erlauben und Wortfang danach neu starten.");

} // namespace

// The data tables below use these types as columns, and QTest keeps column values by way of Qt's
// meta-type system. The macro has to stand outside any namespace, hence its place after the
// anonymous one.
Q_DECLARE_METATYPE(Mikrofonzugang::Erlaubnis)
Q_DECLARE_METATYPE(ModusWahl::Quelle)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<AudioSourceFehler>)

class TestMacDiktatStart : public QObject {
    Q_OBJECT

    DiktatPruefstand p;

    // Writes to the shared settings object, not to a member of the stand. Tests call it before the
    // start that depends on the value.
    void setzen(const QString& schluessel, const QVariant& wert) { UserDefaults::standard().set(schluessel, wert); }

    // The edit start reads the selection with a copy keystroke; the test clock drives its polls.
    void auswahlSetzen(const std::optional<QString>& auswahl)
    {
        // The copy keystroke is answered by a write to the fake clipboard, as if another program
        // had done it. With no value the key press leaves the clipboard as it was, which plays a
        // program that does not respond. The text is captured by value because the hook runs long
        // after this function has returned.
        p.tastatur.beimDruck = [this, auswahl](Tastatur::Taste t) {
            if (t == Tastatur::Taste::kopieren && auswahl)
                p.ablage.fremdSchreiben(textInhalt(*auswahl));
        };
    }
    // Carries an edit start through the reading of the selection, which waits on the test clock
    // and not on real time.
    bool bearbeitungLaufenLassen()
    {
        // Each round lets the real event loop run for 2 ms and then moves the test clock by 10 ms,
        // so queued work and timed polls both get their turn. The limit of 400 rounds allows 4 s
        // of test time before the helper gives up.
        for (int i = 0; i < 400 && p.ist(Fall::laedt); ++i) {
            QTest::qWait(2);
            p.uhr.vorspulen(10ms);
        }
        // True means only that loading is over: an error phase counts as well as a recording.
        // Callers check the phase they expect themselves.
        return !p.ist(Fall::laedt);
    }
    // A route that passes the edit checks: the ChatGPT login.
    void chatgptVerbunden()
    {
        // The route and the stored login belong together: the row "ChatGPT ohne Anmeldung" below
        // has the route without the token and is refused.
        setzen(QStringLiteral("macPolitur"), QStringLiteral("chatgpt"));
        p.tresor.eintraege.insert(QStringLiteral("chatgpt-refresh-token"), "token");
    }

private Q_SLOTS:
    // Runs once before the first test, whereas init() and cleanup() run around each test and, in
    // the data-driven ones, around each row.
    void initTestCase() { p.plattformSetzen(); }
    void init()
    {
        // Gives every test and every data row a stand of its own, so counts of sessions, sources
        // and captures start afresh.
        p.neu();
        // Takes away the copy answer that auswahlSetzen() may have installed, so that no later
        // test finds a selection it did not set.
        p.tastatur.beimDruck = nullptr;
    }
    // Destroys the controller as soon as the test is over, before the next init() builds the stand
    // anew.
    void cleanup() { p.c.reset(); }

    // ---- Dictation start ----

    void startFuehrtZurAufnahme()
    {
        // starten() reports whether the recording was reached; mikrofonRecht() relies on the same
        // result being false after a refusal.
        QVERIFY(p.starten());
        QCOMPARE(p.erkenner->sitzungen(), 1);
        QCOMPARE(p.c->verfuegbareMikrofone().size(), 1);
        QCOMPARE(p.hilfen.erfassungen.size(), 1);
        // The second half of a capture entry is the purpose of the reading. An edit start records
        // a different one, which bearbeitenAuswahl() checks.
        QCOMPARE(p.hilfen.erfassungen.first().second, MacZielLesezweck::diktatStart);
        QVERIFY(p.c->audio());
        QVERIFY(p.c->run());
        // With the on-device engine no recording file exists.
        QVERIFY(!p.c->fileBox().file());
        // Audio has to be delivered before live text and level can be compared. The live text
        // keeps its leading space here, while the history entry in mikrofonwechselStartetNeu()
        // holds the same words without it.
        p.liefern();
        QCOMPARE(p.c->liveText(), QStringLiteral(" hallo welt"));
        QVERIFY(p.c->pegelSpitze());
        QVERIFY(OverlayFenster::shared().zustand.pegel() > 0.1f);
    }

    void zweiterStartWirdIgnoriert()
    {
        // The second call follows directly, with no event loop in between, and the third comes
        // when the recording already runs. Neither may open a second recogniser session or a
        // second sound source.
        p.c->diktatStarten();
        p.c->diktatStarten();
        QVERIFY(p.warten([this] { return p.ist(Fall::nimmtAuf); }));
        p.c->diktatStarten();
        QCOMPARE(p.erkenner->sitzungen(), 1);
        QCOMPARE(p.mikrofone.quellen.size(), 1);
    }

    void laufSprache_data()
    {
        // The column is a QVariant so that an invalid value can stand for a setting without a
        // language, which has to end in de-DE. The last row shows the separator being normalised:
        // de_AT is stored, de-AT is used.
        QTest::addColumn<QVariant>("code");
        QTest::addColumn<QString>("sprache");
        QTest::addRow("fehlt") << QVariant() << "de-DE";
        QTest::addRow("englisch") << QVariant(QStringLiteral("en-US")) << "en-US";
        QTest::addRow("Unterstrich") << QVariant(QStringLiteral("de_AT")) << "de-AT";
    }

    void laufSprache()
    {
        QFETCH(QVariant, code);
        QFETCH(QString, sprache);
        setzen(QStringLiteral("languageCode"), code);
        QVERIFY(p.starten());
        QCOMPARE(p.c->laufSprache(), sprache);
        // The controller's own value is not enough: the recogniser's log proves that the session
        // was opened with the same language.
        QVERIFY(p.erkenner->protokoll().contains(QStringLiteral("sitzung ") + sprache));
    }

    void modusWahl_data()
    {
        // The global setting is the starting point, and the program in front may override it. The
        // columns after the first three hold the expected mode, where it came from and whether
        // automatic sending is allowed.
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("global");
        QTest::addColumn<bool>("automatikAus");
        QTest::addColumn<QString>("kennung");
        QTest::addColumn<Quelle>("quelle");
        QTest::addColumn<bool>("autoSend");
        // The mail program turns the global "message" into "email" and forbids automatic sending.
        // The next row differs only in the switch: with the automatic choice off, "message" stays,
        // its source is the global setting and sending is allowed.
        QTest::addRow("Mailprogramm") << "org.mozilla.thunderbird"
                                      << "message" << false << "email" << Quelle::automatik << false;
        QTest::addRow("Automatik aus") << "org.mozilla.thunderbird"
                                       << "message" << true << "message" << Quelle::global << true;
        // A global "raw" is not replaced by the mode for AI programs, so the source stays global.
        QTest::addRow("KI-Programm, global roh") << "com.openai.chat"
                                                 << "raw" << false << "raw" << Quelle::global << true;
        // Same program as in the row above, but the global mode is already "ai_prompt". The mode
        // does not change, yet its source is reported as the automatic choice.
        QTest::addRow("KI-Programm, global KI") << "com.openai.chat"
                                                << "ai_prompt" << false << "ai_prompt" << Quelle::automatik << true;
        QTest::addRow("sonstiges Programm") << "org.gnome.TextEditor"
                                            << "note" << false << "note" << Quelle::global << true;
    }

    void modusWahl()
    {
        QFETCH(QString, app);
        QFETCH(QString, global);
        QFETCH(bool, automatikAus);
        QFETCH(QString, kennung);
        QFETCH(Quelle, quelle);
        QFETCH(bool, autoSend);
        // The program in front has to be set before the start, because the start derives the mode
        // from it.
        p.vorne.programm->appID = app;
        setzen(QStringLiteral("dictation_mode"), global);
        setzen(QStringLiteral("modusAutomatikAus"), automatikAus);
        QVERIFY(p.starten());
        QVERIFY(p.c->laufModus());
        QCOMPARE(p.c->laufModus()->kennung, kennung);
        QCOMPARE(p.c->laufModus()->quelle, quelle);
        QCOMPARE(p.c->laufModus()->autoSendErlaubt, autoSend);
        QVERIFY(p.c->laufKontext());
        // The context records whether the automatic choice was on, even where the mode itself came
        // from the global setting.
        QCOMPARE(p.c->laufKontext()->automatikAn, !automatikAus);
    }

    void vonHandGewaehlterModusBleibt()
    {
        // The capture now takes 500 ms on the test clock, which holds the controller in the
        // loading phase. The automatic mode "email" is already there at that point and can be
        // changed by hand.
        p.hilfen.uhr = &p.uhr;
        p.hilfen.erfassungsDauer = 500ms;
        p.vorne.programm->appID = QStringLiteral("org.mozilla.thunderbird");
        p.c->diktatStarten();
        QVERIFY(p.ist(Fall::laedt));
        QCOMPARE(p.c->laufModus()->kennung, QStringLiteral("email"));
        QVERIFY(p.c->wirksamerLaufModus());
        // Set while the capture is still under way. When the capture ends after 500 ms, the
        // automatic choice must not write "email" over the mode chosen by hand.
        p.c->setLaufModus(LaufModus(DictationMode::note, Quelle::manuell, true));
        p.uhr.vorspulen(500ms);
        QVERIFY(p.warten([this] { return p.ist(Fall::nimmtAuf); }));
        QCOMPARE(p.c->laufModus()->kennung, QStringLiteral("note"));
        QCOMPARE(p.c->laufModus()->quelle, Quelle::manuell);
    }

    void verwerfenWaehrendDerErfassung()
    {
        // The capture is made to last 500 ms so that the discard falls in the middle of it.
        p.hilfen.uhr = &p.uhr;
        p.hilfen.erfassungsDauer = 500ms;
        p.c->diktatStarten();
        p.c->verwerfen(false);
        QVERIFY(p.ist(Fall::bereit));
        // The capture's time runs out only now, after the discard. A late result must not revive
        // the start: no target, no context, no session and no sound source may appear, and no hint
        // either.
        p.uhr.vorspulen(500ms);
        QVERIFY(p.ist(Fall::bereit));
        QVERIFY(!p.c->laufZiel());
        QVERIFY(!p.c->laufKontext());
        QCOMPARE(p.erkenner->sitzungen(), 0);
        QVERIFY(p.mikrofone.quellen.isEmpty());
        QVERIFY(p.hinweise().isEmpty());
    }

    void neustartMitVorgabeErfasstNichts()
    {
        // A start with given values takes context, mode, target and language from them and
        // captures nothing. The values are chosen so that they can be told from ordinary ones,
        // such as en-GB where a start without a stored language uses de-DE.
        MacDiktatController::Vorgabe vorgabe;
        vorgabe.kontext = DiktatKontext{QStringLiteral("org.mozilla.thunderbird"), ModusAutomatik::Kategorie::mail,
                                        std::nullopt, std::nullopt, true};
        vorgabe.modus = LaufModus(DictationMode::email, Quelle::automatik, false);
        vorgabe.ziel = MacDiktatController::Ziel{};
        vorgabe.ziel->pid = 55;
        vorgabe.sprache = QStringLiteral("en-GB");
        p.c->diktatStarten(vorgabe);
        QVERIFY(p.warten([this] { return p.ist(Fall::nimmtAuf); }));
        // An empty capture list is the point of the test: reading the front program again could
        // replace the target that was handed in.
        QVERIFY(p.hilfen.erfassungen.isEmpty());
        QCOMPARE(p.c->laufModus(), vorgabe.modus);
        QCOMPARE(p.c->laufKontext(), vorgabe.kontext);
        QCOMPARE(p.c->laufZiel()->pid, 55);
        QCOMPARE(p.c->laufSprache(), QStringLiteral("en-GB"));
    }

    void sprachpaketLaedtMitHinweisen()
    {
        SkriptErkenner::Skript s = DiktatPruefstand::standardSkript();
        // The script reports the language as not installed, so the start has to load the model and
        // announce the download once.
        s.alleInstalliert = false;
        p.neu(s);
        QVERIFY(p.starten());
        p.abarbeiten();
        QVERIFY(p.hinweise().contains(
            QStringLiteral("Das Sprachmodell (rund 142 MB) wird einmalig geladen — am besten im WLAN.")));
        // After the download the controller holds a measurement for de-DE and counts the language
        // as installed, without einrichten() having been called by this test.
        QCOMPARE(p.c->spracheGemessenFuer(), std::optional(QStringLiteral("de-DE")));
        QVERIFY(p.c->spracheInstalliert());
    }

    void bekannteSpracheBleibtStill()
    {
        SkriptErkenner::Skript s = DiktatPruefstand::standardSkript();
        s.alleInstalliert = false;
        // Not everything is installed, but the language in use is. That alone has to be enough to
        // keep the download hint away.
        s.installiert = {QStringLiteral("de-DE")};
        p.neu(s);
        p.c->einrichten();
        // The measurement arrives some time after einrichten() returns, so the test waits for it.
        // The start then begins with the language already known.
        QVERIFY(p.warten([this] { return p.c->spracheGemessenFuer().has_value(); }));
        QVERIFY(p.c->spracheInstalliert());
        QVERIFY(p.starten());
        p.abarbeiten();
        QVERIFY(p.hinweise().isEmpty());
    }

    void erkennerFehltBeendetDenStart()
    {
        SkriptErkenner::Skript s = DiktatPruefstand::standardSkript();
        // The recogniser is unavailable from the outset, so the start ends in the error phase with
        // no run left behind.
        s.verfuegbar = false;
        p.neu(s);
        p.c->diktatStarten();
        QVERIFY(p.warten([this] { return p.ist(Fall::fehler); }));
        QCOMPARE(p.meldung(), beschreibung(TranscriberError::notAvailableOnDevice));
        QVERIFY(p.imProtokoll(QStringLiteral("Mac-Diktat-Start fehlgeschlagen: ")));
        QVERIFY(!p.c->run());
        // The error phase ends by itself: 4 s later on the test clock the controller is ready
        // again.
        p.uhr.vorspulen(4s);
        QVERIFY(p.ist(Fall::bereit));
    }

    // The speech model could not be fetched: the refusal names the ways on, and the cloud engine as
    // one of them only in the form that fits what is stored: a key to enter, or, with a key for it
    // stored while the on-device engine is chosen, the engine to choose.
    void modellNichtGeladenNenntDenWeg_data()
    {
        // An empty account name means that no key is stored. The last column is only the end of
        // the message, since its beginning is the same in all rows.
        QTest::addColumn<QString>("konto");
        QTest::addColumn<QString>("schluessel");
        QTest::addColumn<QString>("weg");
        const QString eintragen = QStringLiteral("oder die Cloud-Erkennung mit eigenem Schlüssel.");
        const QString waehlen = QStringLiteral("oder für den hinterlegten Schlüssel die Cloud-Erkennung wählen.");
        QTest::addRow("kein Schlüssel") << QString() << QString() << eintragen;
        QTest::addRow("Schlüssel der Cloud-Erkennung")
            << QStringLiteral("cloud-asr-api-key") << QStringLiteral("sk-test") << waehlen;
        QTest::addRow("ElevenLabs-Schlüssel")
            << QStringLiteral("cloud-asr-api-key") << QStringLiteral("sk_test") << waehlen;
        // An OpenAI key stored for the polish serves the recognition as well.
        QTest::addRow("OpenAI-Schlüssel der Politur")
            << QStringLiteral("cleanup-api-key") << QStringLiteral("sk-politur") << waehlen;
        // Same account as in the row above, yet the other ending: what the key looks like decides
        // whether it can serve the recognition, not merely that the account is filled.
        QTest::addRow("nur ein Schlüssel für die Politur")
            << QStringLiteral("cleanup-api-key") << QStringLiteral("AIzaTest") << eintragen;
    }
    void modellNichtGeladenNenntDenWeg()
    {
        QFETCH(QString, konto);
        QFETCH(QString, schluessel);
        QFETCH(QString, weg);
        SkriptErkenner::Skript s = DiktatPruefstand::standardSkript();
        s.alleInstalliert = false;
        // This text turns up word for word in the middle of the expected message, between the
        // fixed beginning and the ways on.
        s.downloadFehler = ErkennerFehler::modellNichtGeladen(QStringLiteral("keine Verbindung zum Download-Server"));
        p.neu(s);
        // The key goes in after the stand has been rebuilt with the new script and before the
        // start, which consults the key store to word the refusal.
        if (!konto.isEmpty())
            p.tresor.eintraege.insert(konto, schluessel.toUtf8());
        p.c->diktatStarten();
        QVERIFY(p.warten([this] { return p.ist(Fall::fehler); }));
        QCOMPARE(p.meldung(),
                 QStringLiteral("Sprachmodell nicht geladen — keine Verbindung zum Download-Server. Weiter "
                                "unter Einstellungen → Erkennung: erneut versuchen, eine Modelldatei "
                                "wählen ") +
                     weg);
        QVERIFY(!p.c->run());
    }

    // ---- Recording start ----

    void mikrofonRecht_data()
    {
        // The first column is the right before the start, the second the answer the system would
        // give if asked, the third how often it may be asked.
        QTest::addColumn<Mikrofonzugang::Erlaubnis>("vorher");
        QTest::addColumn<Mikrofonzugang::Erlaubnis>("antwort");
        QTest::addColumn<int>("anfragen");
        QTest::addColumn<bool>("nimmtAuf");
        QTest::addRow("erstmals erlaubt")
            << Mikrofonzugang::Erlaubnis::nichtBestimmt << Mikrofonzugang::Erlaubnis::erlaubt << 1 << true;
        QTest::addRow("erstmals verweigert")
            << Mikrofonzugang::Erlaubnis::nichtBestimmt << Mikrofonzugang::Erlaubnis::verweigert << 1 << false;
        // The system would say yes here, but it must not be asked: an earlier refusal stands, so
        // the count stays at 0 and the start fails.
        QTest::addRow("früher verweigert")
            << Mikrofonzugang::Erlaubnis::verweigert << Mikrofonzugang::Erlaubnis::erlaubt << 0 << false;
    }

    void mikrofonRecht()
    {
        QFETCH(Mikrofonzugang::Erlaubnis, vorher);
        QFETCH(Mikrofonzugang::Erlaubnis, antwort);
        QFETCH(int, anfragen);
        QFETCH(bool, nimmtAuf);
        p.mikrofone.recht = vorher;
        p.mikrofone.nachAnfrage = antwort;
        // The right and the answer are in place before the start, whose result must match the row.
        // A recording needs no further checks, so the allowed case returns early below.
        QCOMPARE(p.starten(), nimmtAuf);
        QCOMPARE(p.mikrofone.anfragen, anfragen);
        if (nimmtAuf)
            return;
        QCOMPARE(p.phase(), MacDiktatPhase::fehler(keinZugriff));
        // The button is staged in the overlay for the error message. Running its action by hand
        // below has to open the microphone settings exactly once.
        QVERIFY(OverlayFenster::shared().naechsterFehlerKnopf);
        QCOMPARE(OverlayFenster::shared().naechsterFehlerKnopf->titel, QStringLiteral("Rechte öffnen"));
        OverlayFenster::shared().naechsterFehlerKnopf->ausfuehren();
        QCOMPARE(p.mikrofonEinstellungen, 1);
        // The right is checked before a sound source is made, so a refusal leaves none behind.
        QVERIFY(p.mikrofone.quellen.isEmpty());
        QVERIFY(!p.c->run());
    }

    void anlaeufe_data()
    {
        // The first column says how many sources fail, counted from the first one made. The first
        // two attempts use the same device and a third needs a fallback microphone.
        QTest::addColumn<int>("fehlschlaege");
        QTest::addColumn<bool>("rueckfall");
        QTest::addColumn<bool>("nimmtAuf");
        QTest::addColumn<bool>("rueckfallHinweis");
        QTest::addRow("zweiter Anlauf gelingt") << 1 << true << true << false;
        QTest::addRow("dritter Anlauf auf dem Rückfallmikrofon") << 2 << true << true << true;
        // The hint about the fallback is expected although that attempt fails too, because it
        // announces the switch and not its success.
        QTest::addRow("alle drei scheitern") << 3 << true << false << true;
        QTest::addRow("kein Rückfallmikrofon") << 2 << false << false << false;
    }

    void anlaeufe()
    {
        QFETCH(int, fehlschlaege);
        QFETCH(bool, rueckfall);
        QFETCH(bool, nimmtAuf);
        QFETCH(bool, rueckfallHinweis);
        // The stand begins with one microphone, so the fallback exists only if a second device is
        // added here.
        if (rueckfall)
            p.mikrofone.geraete.append(TestMikrofonzugang::mikrofon(9, QStringLiteral("usb"), Transport::usb));
        // Sources are numbered from 0 and those below the limit fail to start. With 2 failures,
        // numbers 0 and 1 fail and number 2, on the fallback microphone, records.
        p.mikrofone.beimAnlegen = [fehlschlaege](int nummer, TestEingabeMotor::Zustand& z) {
            if (nummer < fehlschlaege)
                z.startFehler = EngineStartFehler{-1, QStringLiteral("Gerät belegt")};
        };
        p.c->diktatStarten();
        QVERIFY(p.ist(Fall::laedt) || fehlschlaege == 0);
        // Later attempts wait on the test clock. Three steps of 150 ms at most carry the start
        // through them, and the loop stops as soon as the loading phase is left.
        for (int i = 0; i < 3 && p.ist(Fall::laedt); ++i)
            p.uhr.vorspulen(150ms);
        QCOMPARE(p.ist(Fall::nimmtAuf), nimmtAuf);
        if (!nimmtAuf)
            QCOMPARE(p.phase(), MacDiktatPhase::fehler(mikrofonStumm));
        // One source is made per attempt, up to 3 with a fallback and 2 without. One failure gives
        // min(2, 3) = 2 sources, three failures give min(4, 3) = 3, and two failures without a
        // fallback give min(3, 2) = 2.
        QCOMPARE(p.mikrofone.quellen.size(), std::min(fehlschlaege + 1, rueckfall ? 3 : 2));
        const QString hinweis = QStringLiteral("Das Mikrofon bleibt stumm — „Gerät usb“ übernimmt für dieses Diktat.");
        QCOMPARE(p.hinweise().contains(hinweis), rueckfallHinweis);
        // Every row has at least one failure, so the line about the second attempt is expected in
        // all of them.
        QVERIFY(p.imProtokoll(QStringLiteral("Aufnahmekette scheiterte beim Start (Engine-Startfehler -1: Gerät "
                                             "belegt) — zweiter Anlauf mit demselben Gerät")));
        if (rueckfallHinweis) {
            QVERIFY(p.imProtokoll(QStringLiteral("Aufnahmekette scheiterte auch im zweiten Anlauf")));
            QCOMPARE(p.mikrofone.setzVersuche.last(), std::optional(QStringLiteral("usb")));
        }
        // While recording, the controller must know that it is not using the chosen device, but
        // only if the fallback has really taken over.
        if (nimmtAuf)
            QCOMPARE(p.c->geraetewahlUebergangen(), rueckfallHinweis);
    }

    void ungueltigesFormatNenntDasMikrofon_data()
    {
        // All rows share the same empty format; the error that the input reports decides message
        // and log line. The log column holds only the part after the fixed beginning.
        QTest::addColumn<std::optional<AudioSourceFehler>>("eingang");
        QTest::addColumn<QString>("meldung");
        QTest::addColumn<QString>("protokoll");
        // A server that answers: the microphone's format is at fault.
        QTest::addRow("Tonserver da") << std::optional<AudioSourceFehler>() << mikrofonStumm
                                      << QStringLiteral("AudioSourceFehler.ungueltigesEingabeformat(Mikrofon meldet "
                                                        "kein gültiges Format (0 Hz, 0 Kanäle))");
        // None: the same empty format says only that nothing is there to record from.
        QTest::addRow("kein Tonserver")
            << std::optional(AudioSourceFehler::keinTonserver())
            << QStringLiteral("Kein Tonserver erreichbar — PulseAudio oder PipeWire starten, dann erneut diktieren.")
            << QStringLiteral("AudioSourceFehler.keinTonserver");
        QTest::addRow("Tonserver antwortet nicht")
            << std::optional(AudioSourceFehler::tonserverStumm(QStringLiteral("Standard-Eingang lesen"), 8))
            << QStringLiteral(
                   "Der Tonserver antwortet nicht — PulseAudio oder PipeWire neu starten, dann erneut diktieren.")
            << QStringLiteral("AudioSourceFehler.tonserverStumm(Standard-Eingang lesen, Status 8)");
        QTest::addRow("nur der Monitor eines Ausgangs")
            << std::optional(AudioSourceFehler::keinMikrofon())
            << QStringLiteral("Kein Mikrofon gefunden — ein Mikrofon anschließen oder in den Toneinstellungen "
                              "einschalten, dann erneut diktieren.")
            << QStringLiteral("AudioSourceFehler.keinMikrofon");
    }
    void ungueltigesFormatNenntDasMikrofon()
    {
        QFETCH(std::optional<AudioSourceFehler>, eingang);
        QFETCH(QString, meldung);
        QFETCH(QString, protokoll);
        // 0 Hz and 0 channels is what the log line of the first row spells out. The input error
        // set next is the only thing that differs between the rows.
        p.mikrofone.format = AudioFormat{0, 0};
        p.mikrofone.eingangsFehler = eingang;
        p.c->diktatStarten();
        // An unusable format may be retried like a failed start, so the clock is moved for as long
        // as the controller is still loading.
        for (int i = 0; i < 3 && p.ist(Fall::laedt); ++i)
            p.uhr.vorspulen(150ms);
        QCOMPARE(p.phase(), MacDiktatPhase::fehler(meldung));
        // The message has to be kept apart from the phase as well, so that it can still be read
        // from the controller.
        QCOMPARE(p.c->letzteMotorMeldung(), std::optional(meldung));
        QVERIFY(p.imProtokoll(QStringLiteral("Mac-Diktat-Start fehlgeschlagen: ") + protokoll));
        // Nothing was recorded.
        QVERIFY(!p.c->audio());
        QVERIFY(!p.c->fileBox().file());
    }

    void liegengebliebeneAufnahmeWirdGeloescht()
    {
        // Plays a recording left over from before: a real file with sound in it, placed in the
        // file box by hand.
        auto alt = std::make_shared<DictationAudioFile>(AudioFormat{48000, 1});
        const QString pfad = alt->url();
        alt->schreiben(AudioTestHilfen::sinus(AudioFormat{48000, 1}, 4096));
        p.c->fileBox().setFile(alt);
        // The test still holds its own reference to the old recording, so the file can only be
        // gone because the start deleted it, not because the last owner let go.
        QVERIFY(p.starten());
        QVERIFY(!QFile::exists(pfad));
        QVERIFY(!p.c->fileBox().file());
    }

    void anlaufklangZaehltNichtZurSpitze_data()
    {
        // The second column says whether a peak level may exist after the first buffers. With
        // sounds on, the start sound could reach the microphone and pass for speech.
        QTest::addColumn<bool>("toene");
        QTest::addColumn<bool>("spitze");
        QTest::addRow("Töne an") << true << false;
        QTest::addRow("Töne aus") << false << true;
    }

    void anlaufklangZaehltNichtZurSpitze()
    {
        QFETCH(bool, toene);
        QFETCH(bool, spitze);
        setzen(QStringLiteral("toeneAktiv"), toene);
        QVERIFY(p.starten());
        p.liefern();
        QCOMPARE(p.c->pegelSpitze().has_value(), spitze);
        // Only the peak leaves out the first buffers. The level shown in the overlay has to move
        // in both rows, so the display does not look dead at the start.
        QVERIFY(OverlayFenster::shared().zustand.pegel() > 0.1f);
    }

    // ---- Edit start ----

    void bearbeitenAbgelehnt_data()
    {
        // Each row lets one check fail, and the hint has to name exactly that reason. The token
        // and flag columns concern the ChatGPT route: with either of them missing, the route
        // counts as not connected and the text is the same.
        QTest::addColumn<bool>("tasten");
        QTest::addColumn<bool>("passwortfeld");
        QTest::addColumn<QString>("weg");
        QTest::addColumn<bool>("token");
        QTest::addColumn<bool>("flagge");
        QTest::addColumn<QString>("hinweis");
        QTest::addRow("keine Tasten (XTest fehlt)")
            << false << false << "chatgpt" << true << true
            << "Bearbeiten kann die Auswahl nicht ersetzen — Wortfang kann hier keine Tasten senden (XTest fehlt).";
        QTest::addRow("sichere Eingabe")
            << true << true << "chatgpt" << true << true
            << "Ein anderes Programm blockiert gerade die Tastatureingabe (sichere Eingabe) — Bearbeiten ist so nicht "
               "möglich.";
        QTest::addRow("lokales Modell fehlt")
            << true << false << "fm" << false << true
            << "Kein lokales Sprachmodell eingerichtet — Bearbeiten braucht ein Sprachmodell: im Tab „Politur“ einen "
               "erreichbaren lokalen Sprachmodell-Server eintragen oder „ChatGPT-Abo“ bzw. „Eigener Schlüssel“ als "
               "Politur-Weg wählen.";
        QTest::addRow("ChatGPT ohne Anmeldung")
            << true << false << "chatgpt" << false << true
            << "ChatGPT ist nicht verbunden — Bearbeiten braucht eine funktionierende KI-Politur.";
        QTest::addRow("ChatGPT abgeschaltet")
            << true << false << "chatgpt" << true << false
            << "ChatGPT ist nicht verbunden — Bearbeiten braucht eine funktionierende KI-Politur.";
        QTest::addRow("kein Schlüssel") << true << false << "key" << false << true
                                        << "Kein API-Schlüssel hinterlegt — Bearbeiten braucht eine funktionierende "
                                           "KI-Politur.";
        // A locked keyring is not a missing key.
        QTest::addRow("Schlüssel im gesperrten Schlüsselbund")
            << true << false << "key" << false << true
            << "Schlüsselbund gesperrt (API-Schlüssel nicht lesbar) — Bearbeiten braucht eine funktionierende "
               "KI-Politur.";
    }

    void bearbeitenAbgelehnt()
    {
        QFETCH(bool, tasten);
        QFETCH(bool, passwortfeld);
        QFETCH(QString, weg);
        QFETCH(bool, token);
        QFETCH(bool, flagge);
        QFETCH(QString, hinweis);
        p.tastatur.vorhanden = tasten;
        p.hilfen.passwortfeld = passwortfeld;
        setzen(QStringLiteral("macPolitur"), weg);
        setzen(QStringLiteral("labs.chatgptConnect"), flagge);
        if (token)
            p.tresor.eintraege.insert(QStringLiteral("chatgpt-refresh-token"), "token");
        // The row is recognised by a word in its name, so renaming the row without "gesperrt"
        // would silently leave the keyring open.
        if (QString::fromUtf8(QTest::currentDataTag()).contains(QStringLiteral("gesperrt")))
            p.tresor.status = TresorStatus::gesperrt;
        // A failed comparison leaves the test function at once, so a reset at its end could be
        // skipped. The guard opens the keyring again on every way out.
        const auto entsperren = qScopeGuard([this] { p.tresor.status = TresorStatus::ok; });
        p.c->bearbeitungStarten();
        p.abarbeiten();
        QVERIFY(p.ist(Fall::bereit));
        // A refused edit must not leave its task behind, or the next dictation would be treated as
        // an edit.
        QCOMPARE(p.c->auftrag(), DiktatAuftrag::diktat());
        // The whole list is compared, so a second hint would fail the test as well. The one shown
        // has to be a warning and carry no button.
        QCOMPARE(p.hinweise(), QStringList{hinweis});
        const auto h = OverlayFenster::shared().aktuellerHinweis();
        QCOMPARE(h->art, HinweisArt::warnung);
        QVERIFY(!h->aktion.has_value());
    }

    void bearbeitenAuswahl_data()
    {
        // No value means that the copy keystroke goes unanswered, which is not the same as an
        // answer that holds only white space. The two lead to different messages.
        QTest::addColumn<std::optional<QString>>("auswahl");
        QTest::addColumn<QString>("fehler"); // empty: recording
        QTest::addRow("Text") << std::optional<QString>(QStringLiteral("Sehr geehrte Frau Meier")) << QString();
        // Ctrl+C changed nothing: nothing selected and a program too busy to copy look the same.
        QTest::addRow("keine Antwort auf das Kopieren")
            << std::optional<QString>()
            << "Keine Auswahl erhalten — das Programm hat auf das Kopieren nicht geantwortet. Markiere Text und "
               "drücke dann das Bearbeiten-Tastenkürzel.";
        QTest::addRow("nur Leerraum markiert")
            << std::optional<QString>(QStringLiteral(" \n"))
            << "Kein Text markiert — markiere Text und drücke dann das Bearbeiten-Tastenkürzel.";
        // One character more than the 8000 named in the message, so this row sits just beyond the
        // limit.
        QTest::addRow("8001 Zeichen") << std::optional<QString>(QString(8001, u'a'))
                                      << "Auswahl zu lang für den Bearbeiten-Modus (mehr als 8000 Zeichen).";
    }

    void bearbeitenAuswahl()
    {
        QFETCH(std::optional<QString>, auswahl);
        QFETCH(QString, fehler);
        // The login lets the start pass the earlier checks, so the selection alone decides the
        // outcome. The answer to the copy keystroke must be installed before the start sends it.
        chatgptVerbunden();
        auswahlSetzen(auswahl);
        p.c->bearbeitungStarten();
        QVERIFY(p.ist(Fall::laedt));
        // The task is already an edit while the selection is being read, but its text is still
        // empty. The text is filled in only when the reading succeeds.
        QCOMPARE(p.c->auftrag(), DiktatAuftrag::bearbeitung(QString()));
        QVERIFY(bearbeitungLaufenLassen());
        QVERIFY(p.warten([this] { return !p.ist(Fall::laedt); }));
        QCOMPARE(p.hilfen.erfassungen.last().second, MacZielLesezweck::bearbeitung);
        if (!fehler.isEmpty()) {
            QCOMPARE(p.phase(), MacDiktatPhase::fehler(fehler));
            // The error phase runs out after 4 s, and with it the edit task: the controller falls
            // back to an ordinary dictation.
            p.uhr.vorspulen(4s);
            QVERIFY(p.ist(Fall::bereit));
            QCOMPARE(p.c->auftrag(), DiktatAuftrag::diktat());
            return;
        }
        QVERIFY(p.ist(Fall::nimmtAuf));
        QCOMPARE(p.c->auftrag(), DiktatAuftrag::bearbeitung(*auswahl));
        // An edit works on the selected text and has no dictation mode, neither a chosen one nor
        // an effective one.
        QVERIFY(!p.c->laufModus());
        QVERIFY(!p.c->wirksamerLaufModus());
    }

    void abbrechenWaehrendDieAuswahlGelesenWird()
    {
        chatgptVerbunden();
        // Without an answer the reading of the selection goes on, which keeps the controller
        // loading until the cancel.
        auswahlSetzen(std::nullopt);
        p.c->bearbeitungStarten();
        QVERIFY(p.ist(Fall::laedt));
        p.c->abbrechen(false);
        QVERIFY(p.ist(Fall::bereit));
        bearbeitungLaufenLassen();
        // Moves the clock on after the cancel, so that a poll still waiting would fire now. It
        // must not turn the ready phase into an error or add a hint to "Verworfen".
        p.uhr.vorspulen(2s);
        QVERIFY(p.ist(Fall::bereit));
        QCOMPARE(p.hinweise(), QStringList{QStringLiteral("Verworfen")});
    }

    // ---- Launch set-up and microphones ----

    void einrichten()
    {
        setzen(QStringLiteral("macMikrofonUID"), QStringLiteral("eingebaut"));
        setzen(QStringLiteral("macMotor"), QStringLiteral("whisper"));
        // The set-up is called twice on purpose. The device watcher may be installed only once,
        // while the model check and the loading of Whisper happen with both calls and are counted
        // as 2.
        p.c->einrichten();
        p.c->einrichten();
        QCOMPARE(p.mikrofone.beobachterInstalliert, 1);
        QCOMPARE(p.c->gewaehltesMikrofonID(), std::optional(QStringLiteral("eingebaut")));
        QCOMPARE(p.c->verfuegbareMikrofone(), (QList<MacDiktatController::MikrofonInfo>{
                                                  {QStringLiteral("eingebaut"), QStringLiteral("Gerät eingebaut")}}));
        QCOMPARE(p.motoren.modellPruefungen, 2);
        QCOMPARE(p.motoren.whisperLadungen, 2);
        QVERIFY(p.warten([this] { return p.c->spracheInstalliert(); }));
        QCOMPARE(p.c->spracheGemessenFuer(), std::optional(QStringLiteral("de-DE")));

        // A device that comes reaches the list through the watcher.
        p.mikrofone.geraete.append(TestMikrofonzugang::mikrofon(9, QStringLiteral("usb"), Transport::usb));
        // The test calls the watcher itself, as the system would when a device appears. The list
        // changes a little later, so its size is waited for.
        p.mikrofone.beobachter();
        QVERIFY(p.warten([this] { return p.c->verfuegbareMikrofone().size() == 2; }));
    }

    void mikrofonTitel_data()
    {
        // The menu title and the hint are separate texts: for a missing device the menu stays
        // short, while the hint adds that the system default is used instead.
        QTest::addColumn<std::optional<QString>>("wahl");
        QTest::addColumn<QString>("menue");
        QTest::addColumn<QString>("hinweis");
        QTest::addColumn<QString>("gespeichert");
        QTest::addRow("Systemstandard") << std::optional<QString>() << "Systemstandard"
                                        << "Systemstandard"
                                        << "";
        QTest::addRow("verbunden") << std::optional<QString>(QStringLiteral("eingebaut")) << "Gerät eingebaut"
                                   << "Gerät eingebaut"
                                   << "eingebaut";
        // The identifier of a device that is not connected stays stored, so the choice is not lost
        // while the device is away.
        QTest::addRow("nicht verbunden") << std::optional<QString>(QStringLiteral("weg")) << "nicht verbunden"
                                         << "gewähltes Mikrofon nicht verbunden — es greift der Systemstandard"
                                         << "weg";
    }

    void mikrofonTitel()
    {
        QFETCH(std::optional<QString>, wahl);
        QFETCH(QString, menue);
        QFETCH(QString, hinweis);
        QFETCH(QString, gespeichert);
        // The device list is refreshed before the choice, since the titles depend on whether the
        // chosen device is in it.
        p.c->mikrofoneAktualisieren();
        p.c->mikrofonWaehlen(wahl);
        QCOMPARE(p.c->mikrofonMenueTitel(), menue);
        QCOMPARE(p.c->mikrofonHinweis(), hinweis);
        // The system default is stored as an empty text and not as a missing value, so the
        // comparison expects a filled optional in all rows.
        QCOMPARE(UserDefaults::standard().string(QStringLiteral("macMikrofonUID")), std::optional(gespeichert));
    }

    void mikrofonwechselStartetNeu()
    {
        // The history is shared, and the test later expects exactly one entry in it.
        MacVerlaufStore::shared().setEintraege({});
        p.mikrofone.geraete.append(TestMikrofonzugang::mikrofon(9, QStringLiteral("usb"), Transport::usb));
        p.vorne.programm->appID = QStringLiteral("org.mozilla.thunderbird");
        QVERIFY(p.starten());
        p.liefern(2);
        // Mode, context and the number of captures are remembered before the change. The restart
        // has to take over the first two and must not capture again, or it might pick up whatever
        // program is in front by then.
        const auto modus = p.c->laufModus();
        const auto kontext = p.c->laufKontext();
        const int erfassungen = int(p.hilfen.erfassungen.size());
        p.c->mikrofonWaehlen(QStringLiteral("usb"));
        QVERIFY(p.warten([this] { return p.ist(Fall::nimmtAuf); }));
        QCOMPARE(p.erkenner->sitzungen(), 2);
        QCOMPARE(p.mikrofone.setzVersuche.last(), std::optional(QStringLiteral("usb")));
        // The restart counts its buffers from 0; the two delivered before the change belong to the
        // old recording.
        QCOMPARE(p.c->diktatPufferStand(), 0);
        QCOMPARE(p.c->laufModus(), modus);
        QCOMPARE(p.c->laufKontext(), kontext);
        QCOMPARE(int(p.hilfen.erfassungen.size()), erfassungen);
        // The on-device engine keeps no recording file: its words so far go into the history, as at
        // the end of the program, and the hint says where they are.
        QCOMPARE(MacVerlaufStore::shared().eintraege().size(), 1);
        QCOMPARE(MacVerlaufStore::shared().eintraege().first().roh, QStringLiteral("hallo welt"));
        QCOMPARE(MacVerlaufStore::shared().eintraege().first().motorLabel, QStringLiteral("Apple"));
        QCOMPARE(MacVerlaufStore::shared().eintraege().first().modus, modus->kennung);
        // The 10 characters are those of "hallo welt" without the leading space that the live text
        // carries.
        QVERIFY(p.imProtokoll(
            QStringLiteral("Mikrofonwechsel während der Aufnahme: Live-Text (10 Zeichen) im Verlauf gesichert")));
        QCOMPARE(p.hinweise(),
                 QStringList{QStringLiteral(
                     "Mikrofon gewechselt — die Aufnahme beginnt neu; das bisher Gesagte steht im Verlauf.")});
        QCOMPARE(OverlayFenster::shared().aktuellerHinweis()->art, HinweisArt::info);
    }

    // What was recorded before a change of microphone is kept as a discarded recording is, for
    // 24 hours in the discarded folder, and the hint offers it; silence or nothing is not kept.
    void mikrofonwechselBehaeltDieAufnahme_data()
    {
        // Level and number of buffers decide together whether the old recording is worth keeping.
        // The hint may promise 24 hours only where a file is really kept.
        QTest::addColumn<QString>("motor");
        QTest::addColumn<int>("puffer");
        QTest::addColumn<float>("pegel");
        QTest::addColumn<bool>("behalten");
        QTest::addColumn<QString>("hinweis");
        const QString gesichert =
            QStringLiteral("Mikrofon gewechselt — die Aufnahme beginnt neu; die bisherige ist 24 Stunden gesichert.");
        const QString neu = QStringLiteral("Mikrofon gewechselt — die Aufnahme beginnt neu.");
        QTest::addRow("Cloud mit Sprache") << "cloud" << 3 << 0.4f << true << gesichert;
        QTest::addRow("Whisper mit Sprache") << "whisper" << 3 << 0.4f << true << gesichert;
        QTest::addRow("Cloud, nur Stille") << "cloud" << 3 << 0.001f << false << neu;
        // The level would be loud enough, but with 0 buffers nothing was heard, so there is
        // nothing to keep.
        QTest::addRow("Cloud, noch kein Puffer") << "cloud" << 0 << 0.4f << false << neu;
    }

    void mikrofonwechselBehaeltDieAufnahme()
    {
        QFETCH(QString, motor);
        QFETCH(int, puffer);
        QFETCH(float, pegel);
        QFETCH(bool, behalten);
        QFETCH(QString, hinweis);
        p.neu(DiktatPruefstand::standardSkript(QString(), QString()));
        setzen(QStringLiteral("macMotor"), motor);
        p.mikrofone.geraete.append(TestMikrofonzugang::mikrofon(9, QStringLiteral("usb"), Transport::usb));
        // Empties the folder first, because the number of files in it is compared below and a file
        // from an earlier row would count too.
        QDir(MacDiktatController::verworfenOrdner()).removeRecursively();
        QVERIFY(p.starten());
        p.liefern(puffer, pegel);
        p.uhr.vorspulen(2s);
        p.c->mikrofonWaehlen(QStringLiteral("usb"));
        QVERIFY(p.warten([this] { return p.ist(Fall::nimmtAuf); }));
        const QStringList verworfen =
            QDir(MacDiktatController::verworfenOrdner()).entryList({QStringLiteral("*.m4a")}, QDir::Files);
        QCOMPARE(verworfen.size(), behalten ? 1 : 0);
        QCOMPARE(p.hinweise(), QStringList{hinweis});
        const auto gezeigt = OverlayFenster::shared().aktuellerHinweis();
        QVERIFY(gezeigt);
        // The hint has a button only if there is a kept recording for it to lead to.
        QCOMPARE(gezeigt->aktion.has_value(), behalten);
        if (!behalten)
            return;
        const QString datei = QDir(MacDiktatController::verworfenOrdner()).filePath(verworfen.first());
        // The kept file must hold data; a name in the folder alone would not help the user.
        QVERIFY(QFileInfo(datei).size() > 0);
        QVERIFY(
            p.imProtokoll(QStringLiteral("Mikrofonwechsel während der Aufnahme: bisherige Aufnahme gesichert als ") +
                          verworfen.first()));
        // The new recording is a file of its own: stopping it leaves the kept one alone.
        QVERIFY(p.stoppen());
        QVERIFY(QFile::exists(datei));
    }

    // The restart on the new microphone fails, at once or after its retries: its message still says
    // where the words so far are. The button reveals a kept recording, unless the missing right
    // to record needs it.
    void mikrofonwechselMitFehlstart_data()
    {
        // The third column is the failure message followed by a sentence about where the words
        // are, the fourth the title of the staged button. An empty title means that no button is
        // expected.
        QTest::addColumn<QString>("motor");
        QTest::addColumn<bool>("rechtWeg");
        QTest::addColumn<QString>("meldung");
        QTest::addColumn<QString>("knopf");
        // Both additions begin with a space because they are appended directly to a finished
        // sentence.
        const QString datei = QStringLiteral(" Die bisherige Aufnahme ist 24 Stunden gesichert.");
        const QString verlauf = QStringLiteral(" Das bisher Gesagte steht im Verlauf.");
        QTest::addRow("Cloud, Mikrofon startet nicht")
            << "cloud" << false << mikrofonStumm + datei << "Aufnahme zeigen";
        // The recording is kept here too, but there is room for one button only, and the missing
        // right comes first.
        QTest::addRow("Cloud, Recht entzogen") << "cloud" << true << keinZugriff + datei << "Rechte öffnen";
        QTest::addRow("Geräte-Erkennung, Mikrofon startet nicht") << "apple" << false << mikrofonStumm + verlauf << "";
        QTest::addRow("Geräte-Erkennung, Recht entzogen")
            << "apple" << true << keinZugriff + verlauf << "Rechte öffnen";
    }

    void mikrofonwechselMitFehlstart()
    {
        QFETCH(QString, motor);
        QFETCH(bool, rechtWeg);
        QFETCH(QString, meldung);
        QFETCH(QString, knopf);
        MacVerlaufStore::shared().setEintraege({});
        setzen(QStringLiteral("macMotor"), motor);
        p.mikrofone.geraete.append(TestMikrofonzugang::mikrofon(9, QStringLiteral("usb"), Transport::usb));
        QVERIFY(p.starten());
        p.liefern(3);
        p.uhr.vorspulen(2s);
        // Every source after the first fails to start, or the right to record is gone.
        p.mikrofone.beimAnlegen = [](int nummer, TestEingabeMotor::Zustand& z) {
            if (nummer > 0)
                z.startFehler = EngineStartFehler{-1, QStringLiteral("Gerät belegt")};
        };
        if (rechtWeg)
            p.mikrofone.recht = Mikrofonzugang::Erlaubnis::verweigert;
        p.c->mikrofonWaehlen(QStringLiteral("usb"));
        // Up to 1.5 s of test time in steps of 150 ms for the retries. With the right withdrawn
        // the error may be there at once, and then the loop does not turn.
        for (int i = 0; i < 10 && p.ist(Fall::laedt); ++i)
            p.uhr.vorspulen(150ms);
        // The error phase's message is the overlay's hint, with the button staged for it.
        QCOMPARE(p.phase(), MacDiktatPhase::fehler(meldung));
        const auto& gestellt = OverlayFenster::shared().naechsterFehlerKnopf;
        // A missing button is compared as an empty text, which matches the empty column of the row
        // without one.
        QCOMPARE(gestellt ? gestellt->titel : QString(), knopf);
        if (motor == QStringLiteral("cloud")) {
            const QStringList verworfen =
                QDir(MacDiktatController::verworfenOrdner()).entryList({QStringLiteral("*.m4a")}, QDir::Files);
            QCOMPARE(verworfen.size(), 1);
        } else {
            QCOMPARE(MacVerlaufStore::shared().eintraege().size(), 1);
        }
        // The next start is an ordinary one: its failure adds nothing.
        p.uhr.vorspulen(5s);
        p.c->diktatStarten();
        for (int i = 0; i < 10 && p.ist(Fall::laedt); ++i)
            p.uhr.vorspulen(150ms);
        QVERIFY(p.ist(Fall::fehler));
        // Both additions contain "bisher", so this one word shows that neither is carried over
        // into the message of a later failure.
        QVERIFY(!p.meldung().contains(QStringLiteral("bisher")));
    }

    void mikrofonwechselImBearbeitenBleibtBearbeiten()
    {
        p.mikrofone.geraete.append(TestMikrofonzugang::mikrofon(9, QStringLiteral("usb"), Transport::usb));
        chatgptVerbunden();
        auswahlSetzen(QStringLiteral("Hallo"));
        p.c->bearbeitungStarten();
        QVERIFY(bearbeitungLaufenLassen());
        QVERIFY(p.warten([this] { return p.ist(Fall::nimmtAuf); }));
        // The restart on the new microphone has to keep the task together with the text already
        // read. Falling back to a dictation would lose the selection that is to be edited.
        p.c->mikrofonWaehlen(QStringLiteral("usb"));
        QVERIFY(p.warten([this] { return p.ist(Fall::nimmtAuf); }));
        QCOMPARE(p.c->auftrag(), DiktatAuftrag::bearbeitung(QStringLiteral("Hallo")));
    }

    void mikrofonwechselAusserhalbDerAufnahmeSpeichertNur()
    {
        // Outside a recording the choice must not start one: the phase stays ready and no sound
        // source is made.
        p.c->mikrofonWaehlen(QStringLiteral("eingebaut"));
        QVERIFY(p.ist(Fall::bereit));
        QVERIFY(p.mikrofone.quellen.isEmpty());
    }
};

// The test class with its Q_OBJECT macro is defined in this source file, so the output of moc is
// included at the very end, after the class it refers to.
WORTFANG_TEST_GUI_MAIN(TestMacDiktatStart)
#include "tst_MacDiktatStart.moc"
