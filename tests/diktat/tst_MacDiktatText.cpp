/*
 * Runs dictations through the controller on a test clock and checks what is delivered, what is
 * logged and which phase the run ends in. A test prepares a recogniser script and the foreground
 * app, changes settings, lets the test bench record and stop, and then reads the last delivered
 * packet. Time moves only when a test advances the clock, so stage times and phase lengths can be
 * compared to the millisecond. Settings are made after the bench has been set up anew and before
 * the recording starts.
 */
#include "DiktatPruefstand.h"
#include "TestMain.h"

#include "politur/MacPolitur.h"
#include "textregeln/Ersetzungsregel.h"

#include <QGuiApplication>

using Fall = MacDiktatPhase::Fall;
using Quelle = ModusWahl::Quelle;

namespace {

// The leading space imitates a recogniser's output; the tests expect the delivered raw text
// without it.
SkriptErkenner::Skript sagt(const QString& text)
{
    return DiktatPruefstand::standardSkript(u' ' + text, u' ' + text);
}

} // namespace

// The second half of the finish: signal word, replacement rules around the polish, the one
// message, the e-mail piece, the delivery callback, the timing line and the end phase; and the
// edit road.
class TestMacDiktatText : public QObject {
    Q_OBJECT

    DiktatPruefstand p;

    void setzen(const QString& schluessel, const QVariant& wert) { UserDefaults::standard().set(schluessel, wert); }
    // Needs at least one delivery, since last() on an empty list is not allowed. Tests of a
    // refused or empty run look at p.zustellungen directly.
    const MacDiktatController::Zustellpaket& paket() const { return p.zustellungen.last(); }
    static QString tempo() { return DiktatPruefstand::protokollZeile(QStringLiteral("Tempo: ")); }

    // Prepares a run without starting it: p.neu() takes the script, then the foreground app is
    // set, on which the automatic mode choice depends. The dictation itself is p.diktieren().
    void diktieren(const QString& text, const QString& app = QStringLiteral("org.gnome.TextEditor"))
    {
        p.neu(sagt(text));
        p.vorne.programm->appID = app;
    }

private Q_SLOTS:
    void initTestCase() { p.plattformSetzen(); }
    // Gives tests that skip diktieren() a fresh bench with the default script; the others set it
    // up once more with their own text.
    void init() { p.neu(); }
    void cleanup() { p.c.reset(); }

    void rohModusLiefertUnveraendert()
    {
        diktieren(QStringLiteral("hallo welt"));
        setzen(QStringLiteral("dictation_mode"), QStringLiteral("raw"));
        QVERIFY(p.diktieren(2.0));
        QVERIFY(p.ist(Fall::fertig));
        QCOMPARE(paket().roh, QStringLiteral("hallo welt"));
        // In raw mode the polished field is filled too, with the same text, so a receiver finds
        // text there in either case.
        QCOMPARE(paket().poliert, QStringLiteral("hallo welt"));
        QCOMPARE(paket().politur, std::optional(MacVerlaufEintrag::Politur::roh));
        QCOMPARE(paket().modus, DictationMode::raw);
        QCOMPARE(paket().sprache, QStringLiteral("de-DE"));
        QCOMPARE(paket().motorLabel, QStringLiteral("Apple"));
        QVERIFY(!paket().rolle);
        QVERIFY(paket().ziel);
        QVERIFY(paket().kontext);
        QVERIFY(p.c->laufModusVerbraucht());
        QVERIFY(!p.imProtokoll(QStringLiteral("Politur")));
        // The length is that of the delivered text: "hallo welt" has 10 characters.
        QVERIFY(tempo().contains(QStringLiteral(" · Apple · eingefügt · 2.0 s Aufnahme · 10 Zeichen · modus=raw · "
                                                "weg=roh · auto=nein · app=sonst · bundle=org.gnome.TextEditor")));
        // The clock stands still between stop and delivery, hence exactly 0.00 s.
        QVERIFY(tempo().startsWith(QStringLiteral("Tempo: 0.00 s bis zum Text")));
        // Pins the length of the end phase to 800 ms: still there at 799, gone one millisecond
        // later.
        p.uhr.vorspulen(799ms);
        QVERIFY(p.ist(Fall::fertig));
        p.uhr.vorspulen(1ms);
        QVERIFY(p.ist(Fall::bereit));
    }

    void ohneLokalesModellNurRegeln()
    {
        diktieren(QStringLiteral("hallo welt"));
        QVERIFY(p.diktieren(2.0));
        // The raw text stays as heard; the capital and the full stop belong to the polished text.
        QCOMPARE(paket().roh, QStringLiteral("hallo welt"));
        // No language model is set up: the text rules polish it, and that needs no message.
        QCOMPARE(paket().poliert, QStringLiteral("Hallo welt."));
        // The history names it for what it is: the rules' text.
        QCOMPARE(paket().politur, std::optional(MacVerlaufEintrag::Politur::regeln));
        QVERIFY(p.imProtokoll(QStringLiteral("Politur-Rückfall: fm → roh nach 0.00 s")));
        // The timing line says "roh" although the packet says "regeln": it names the language
        // model route, which was not used.
        QVERIFY(tempo().contains(QStringLiteral("weg=roh")));
        QVERIFY(p.hinweise().isEmpty());
        QCOMPARE(p.c->letzteMotorMeldung(), std::nullopt);
    }

    void motorMeldungGehtVor()
    {
        diktieren(QStringLiteral("hallo welt"));
        setzen(QStringLiteral("macMotor"), QStringLiteral("whisper"));
        // Whisper reports ready but no text is set for it, so the engine fails and the device
        // recogniser's text is used.
        p.motoren.whisperIstBereit = true;
        QVERIFY(p.diktieren(2.0));
        const QString whisper = QStringLiteral("Whisper fehlgeschlagen — Geräte-Erkennung verwendet.");
        QCOMPARE(p.c->letzteMotorMeldung(), std::optional(whisper));
        // The hint names the recording kept from the failed engine, after the same message.
        QVERIFY(p.letzterHinweis().startsWith(whisper + QStringLiteral(" Die Aufnahme ist als „gerettet-")));
        // Two messages would be due, one about the engine and one about the missing language
        // model; the engine's wins.
        QVERIFY(!p.hinweise().contains(QStringLiteral("Lokales Sprachmodell nicht eingerichtet")));
    }

    void regelnVorUndNachDerPolitur()
    {
        diktieren(QStringLiteral("hallo welt"));
        // Traced: the first pass turns "hallo welt" into "Hallo hallo Erde". The second doubles
        // both greetings, giving four, and the polish adds the full stop. Within one pass a
        // replacement is not replaced again, or the growing rule would never end. The capitalised
        // "Hallo" matches the lower-case rule as well.
        Ersetzungsregel::speichern(
            {Ersetzungsregel{QStringLiteral("welt"), QStringLiteral("Erde"), std::nullopt},
             Ersetzungsregel{QStringLiteral("hallo"), QStringLiteral("hallo hallo"), std::nullopt}},
            UserDefaults::standard());
        QVERIFY(p.diktieren(2.0));
        // The first pass makes the raw text; the second runs over what the polish returned (here the
        // rule polish, as no language model is set up), so a growing rule shows both passes.
        QCOMPARE(paket().roh, QStringLiteral("Hallo hallo Erde"));
        QCOMPARE(paket().poliert, QStringLiteral("Hallo hallo hallo hallo Erde."));
    }

    void signalwort_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("modus");
        QTest::addColumn<QString>("rest"); // empty: nothing delivered
        // The signal word wins over what the messenger app would suggest. It is cut from the text,
        // and the rest gets a capital: "einkaufen gehen" becomes "Einkaufen gehen".
        QTest::addRow("Notiz im Messenger") << "als notiz einkaufen gehen"
                                            << "org.telegram.desktop"
                                            << "note"
                                            << "Einkaufen gehen";
        QTest::addRow("nur das Signalwort") << "als Mail"
                                            << "org.gnome.TextEditor"
                                            << "email" << QString();
    }

    void signalwort()
    {
        QFETCH(QString, text);
        QFETCH(QString, app);
        QFETCH(QString, modus);
        QFETCH(QString, rest);
        diktieren(text, app);
        QVERIFY(p.diktieren(2.0));
        QVERIFY(p.imProtokoll(QStringLiteral("Signalwort: modus=") + modus));
        // laufModus() has to hold a value here; the signal word sets it even when no text follows.
        QCOMPARE(p.c->laufModus()->kennung, modus);
        QCOMPARE(p.c->laufModus()->quelle, Quelle::signalwort);
        QVERIFY(p.c->laufModus()->autoSendErlaubt);
        if (rest.isEmpty()) {
            QVERIFY(p.zustellungen.isEmpty());
            // A signal word without content ends in the error phase and delivers nothing, so an
            // empty text never reaches the target.
            QCOMPARE(p.phase(),
                     MacDiktatPhase::fehler(QStringLiteral("Nur das Signalwort gehört — nichts eingefügt.")));
            QCOMPARE(p.c->liveText(), QString());
            // The error phase lasts longer than the 800 ms of a success, and the mode of the run
            // is still readable afterwards.
            p.uhr.vorspulen(4s);
            QVERIFY(p.ist(Fall::bereit));
            QCOMPARE(p.c->laufModus()->kennung, modus);
            return;
        }
        QCOMPARE(paket().roh, rest);
        // aus() yields an optional, so the column must name a known mode.
        QCOMPARE(paket().modus, DictationMode(*DictationMode::aus(modus)));
        // These two values are fixed to the messenger row, the one row that gets this far. Another
        // row with a rest needs columns for them.
        QVERIFY(tempo().contains(QStringLiteral("modus=note")));
        QVERIFY(tempo().contains(QStringLiteral("auto=signal · app=messenger · bundle=org.telegram.desktop")));
    }

    void signalwortImKiProgrammStreng()
    {
        // "als Prompt" followed directly by more words is content in an AI program.
        diktieren(QStringLiteral("als prompt schreibe ein gedicht"), QStringLiteral("com.openai.chat"));
        // Raw mode leaves the text untouched, so the comparison shows that the words "als prompt"
        // were kept.
        setzen(QStringLiteral("dictation_mode"), QStringLiteral("raw"));
        QVERIFY(p.diktieren(2.0));
        QVERIFY(!p.imProtokoll(QStringLiteral("Signalwort: ")));
        QCOMPARE(paket().roh, QStringLiteral("als prompt schreibe ein gedicht"));
    }

    void mailRollen_data()
    {
        // Mode and text together decide the role: the same greeting gets a role in "email" and
        // none in "note".
        QTest::addColumn<QString>("modus");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("poliert"); // what the rule polish made of it
        // An int, so that -1 can stand for no role next to the values of the enum.
        QTest::addColumn<int>("rolle");       // -1: none
        QTest::addRow("Gruß") << "email"
                              << "Viele Grüße Tom"
                              << "Viele Grüße Tom." << int(MailStuecke::Rolle::gruss);
        QTest::addRow("Anrede") << "email"
                                << "Hallo Anna"
                                << "Hallo Anna." << int(MailStuecke::Rolle::anrede);
        QTest::addRow("Rumpf") << "email"
                               << "ich komme morgen"
                               << "Ich komme morgen." << int(MailStuecke::Rolle::rumpf);
        QTest::addRow("Notiz ohne Rolle") << "note"
                                          << "Viele Grüße Tom" << QString() << -1;
    }

    void mailRollen()
    {
        QFETCH(QString, modus);
        QFETCH(QString, text);
        QFETCH(QString, poliert);
        QFETCH(int, rolle);
        diktieren(text);
        setzen(QStringLiteral("dictation_mode"), modus);
        QVERIFY(p.diktieren(2.0));
        if (rolle < 0) {
            QVERIFY(!paket().rolle);
            return;
        }
        QCOMPARE(paket().rolle, std::optional(MailStuecke::Rolle(rolle)));
        // The piece is laid out for its role after the polish (here: the rule polish, as no
        // language model is set up).
        QCOMPARE(paket().poliert, MailStuecke::formatieren(poliert, MailStuecke::Rolle(rolle)));
    }

    void zustellungErfolglos_data()
    {
        // The first flag is what the delivery reports, the second is the clipboard-only setting.
        // With both set, the run is a success with different wording.
        QTest::addColumn<bool>("ergebnis");
        QTest::addColumn<bool>("nurAblage");
        QTest::addColumn<QString>("teil");
        QTest::addRow("eingefügt") << true << false << " · eingefügt · ";
        QTest::addRow("nur Zwischenablage") << true << true << " · nur Zwischenablage · ";
        QTest::addRow("nicht eingefügt") << false << false << " · nicht eingefügt · ";
    }

    // Only the engine takes time on the test clock (the delivery here is the test's own); of the
    // cloud engine's time, what the request reports as its network wait is its own stage.
    void stufenzeileNebenDemTempo_data()
    {
        QTest::addColumn<QString>("motor");
        QTest::addColumn<QString>("zeile");
        QTest::addColumn<QString>("bezeichnung");
        // The engine takes 1500 ms in both rows. Whisper has no network share; for the cloud 1500
        // - 1200 = 300 ms are left for the engine.
        QTest::addRow("Whisper") << QStringLiteral("whisper") << QStringLiteral("Motor 1500 ms · Netz 0 ms · ")
                                 << QStringLiteral("Whisper");
        QTest::addRow("Cloud") << QStringLiteral("cloud") << QStringLiteral("Motor 300 ms · Netz 1200 ms · ")
                               << QStringLiteral("Cloud");
    }
    void stufenzeileNebenDemTempo()
    {
        QFETCH(QString, motor);
        QFETCH(QString, zeile);
        QFETCH(QString, bezeichnung);
        diktieren(QStringLiteral("hallo welt"));
        setzen(QStringLiteral("macMotor"), motor);
        // Both engines are set up in either row; the macMotor setting alone decides which one
        // runs.
        p.motoren.whisperIstBereit = true;
        p.motoren.whisperText = QStringLiteral("hallo welt");
        p.motoren.whisperDauer = 1500ms;
        p.motoren.cloudErgebnis = QStringLiteral("hallo welt");
        p.motoren.cloudDauer = 1500ms;
        p.motoren.cloudNetz = 1200ms;
        p.tresor.eintraege.insert(Keychain::cloudKonto(), "sk-test-1234567890");
        QVERIFY(p.starten());
        p.liefern(3);
        p.uhr.vorspulen(2s);
        p.c->stoppen();
        // The clock may move only after the engine has been called. Advanced earlier, the 1500 ms
        // would pass before the engine's delay begins, and the run would stay in the processing
        // phase.
        QVERIFY(DiktatPruefstand::warten(
            [&] { return p.motoren.whisperDateien.size() + p.motoren.cloudDateien.size() == 1; }));
        // Exactly the engine's time, so the total in the log is 1500 ms and the other stages show
        // 0.
        p.uhr.vorspulen(1500ms);
        QVERIFY(DiktatPruefstand::warten([&] { return !p.ist(Fall::verarbeitet); }));
        QVERIFY(p.ist(Fall::fertig));
        QCOMPARE(DiktatPruefstand::protokollZeile(QStringLiteral("Stufen: ")),
                 QStringLiteral("Stufen: Datei 0 ms · ") + zeile +
                     QStringLiteral("Regeln 0 ms · Politur 0 ms · Verlauf 0 ms · Ziel 0 ms · Zwischenablage 0 ms · "
                                    "Pause 0 ms · Tasten 0 ms · gesamt 1500 ms"));
        QVERIFY2(tempo().startsWith(QStringLiteral("Tempo: 1.50 s bis zum Text · ") + bezeichnung),
                 qPrintable(tempo()));
        QVERIFY(paket().stufen);
    }

    void zustellungErfolglos()
    {
        QFETCH(bool, ergebnis);
        QFETCH(bool, nurAblage);
        QFETCH(QString, teil);
        setzen(QStringLiteral("dictation_mode"), QStringLiteral("raw"));
        setzen(QStringLiteral("nurZwischenablage"), nurAblage);
        p.zustellErgebnis = ergebnis;
        QVERIFY(p.diktieren(2.0));
        QVERIFY(tempo().contains(teil));
        // A failed delivery ends in an error phase with an empty message, which is held for 4 s
        // instead of 800 ms.
        QCOMPARE(p.phase(), ergebnis ? MacDiktatPhase::fertig() : MacDiktatPhase::fehler(QString()));
        p.uhr.vorspulen(ergebnis ? 800ms : 4000ms);
        QVERIFY(p.ist(Fall::bereit));
    }

    void automatikImProtokoll()
    {
        diktieren(QStringLiteral("hallo anna"), QStringLiteral("org.mozilla.thunderbird"));
        QVERIFY(p.diktieren(2.0));
        QVERIFY(tempo().contains(QStringLiteral("modus=email")));
        QVERIFY(tempo().contains(QStringLiteral("auto=ja · app=mail · bundle=org.mozilla.thunderbird")));
        setzen(QStringLiteral("modusAutomatikAus"), true);
        // Clears the first run's lines, so tempo() can find only the line of the second run.
        LogLeser::leeren();
        // Longer than the 800 ms end phase, so the controller is ready again before the next
        // start.
        p.uhr.vorspulen(1s);
        QVERIFY(p.diktieren(2.0));
        // With the automatic choice switched off, the app and its identifier are replaced by
        // dashes in the log.
        QVERIFY(tempo().contains(QStringLiteral("auto=nein · app=– · bundle=–")));
    }

    void verwerfenWaehrendDerZustellung()
    {
        // The delivery waits; a discard meanwhile leaves no end phase behind.
        diktieren(QStringLiteral("hallo"));
        LangsamerWeg weg(p.uhr);
        p.c->zustellwegSetzen(&weg);
        QVERIFY(p.starten());
        p.liefern();
        p.uhr.vorspulen(2s);
        p.c->stoppen();
        // The delivery sleeps on the test clock, which has not moved since the stop, so the run is
        // certain to be inside it.
        QVERIFY(p.ist(Fall::verarbeitet));
        p.c->verwerfen(false);
        // Passes the 3 s of the delivery, so its coroutine ends after the discard and before weg
        // goes out of scope. Its late success must not bring back an end phase or a log line.
        p.uhr.vorspulen(5s);
        QVERIFY(p.ist(Fall::bereit));
        QVERIFY(!p.imProtokoll(QStringLiteral("Tempo: ")));
        QVERIFY(!p.imProtokoll(QStringLiteral("Stufen: ")));
    }

    // ---- Edit road ----

    void bearbeitungOhneRoute()
    {
        // The chosen route is not signed in: the edit is refused before anything is recorded, and
        // the hint says why.
        p.neu(sagt(QStringLiteral("mach es förmlich")));
        setzen(QStringLiteral("macPolitur"), QStringLiteral("chatgpt"));
        p.c->bearbeitungStarten();
        // The refusal does not come back from the call itself, so the test waits for the hint.
        QVERIFY(p.warten([this] {
            return p.letzterHinweis() ==
                   QStringLiteral("ChatGPT ist nicht verbunden — Bearbeiten braucht eine funktionierende KI-Politur.");
        }));
        QVERIFY(p.ist(Fall::bereit));
        // No key press means that not even the selection was copied. The following checks show
        // that the one-time mode is unspent and the job is back to a plain dictation.
        QVERIFY(p.tastatur.drucke.isEmpty());
        QVERIFY(p.bearbeitungen.isEmpty());
        QVERIFY(p.zustellungen.isEmpty());
        QVERIFY(!p.c->laufModusVerbraucht());
        QCOMPARE(p.c->auftrag(), DiktatAuftrag::diktat());
    }

private:
    // A delivery that takes 3 s.
    class LangsamerWeg : public Zustellweg {
    public:
        explicit LangsamerWeg(TestUhr& uhr)
            : m_uhr(uhr)
        {}
        // The packet is dropped unread; the duration and the reported success are what the test
        // uses.
        QCoro::Task<bool> zustellen(Zustellpaket) override { return langsam(); }
        QCoro::Task<bool> bearbeitungZustellen(Bearbeitungspaket) override { return langsam(); }

    private:
        QCoro::Task<bool> langsam()
        {
            // Sleeps on the test clock, so it ends when a test advances it. Abbruch::nie() keeps a
            // discard from cutting it short, which makes the delivery outlast the run.
            co_await schlafen(m_uhr, 3s, Abbruch::nie());
            co_return true;
        }
        // Held by reference, so the clock must outlive this object; it belongs to the test bench.
        TestUhr& m_uhr;
    };
};

WORTFANG_TEST_GUI_MAIN(TestMacDiktatText)
#include "tst_MacDiktatText.moc"
