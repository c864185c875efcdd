/*
 * Checks the rules behind the onboarding window without opening one. A test sets the doubles in
 * m_o, builds the state with zustand(), calls it as the window would and compares its texts with
 * what the doubles recorded: calls, dialogs, tested keys and keyring entries. init() renews the
 * doubles, the done counter and the log before each test and data row. Time passes for the state
 * only through vorspulen(), and answers that arrive later need the event loop, so the tests wait
 * with QTRY or QCoro::waitFor. Doubles read during construction must be set before zustand().
 */
#include "OnboardingPruefstand.h"
#include "TestMain.h"

#include "einstellungen/OnboardingZustand.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Keychain.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <memory>

using namespace std::chrono_literals;
using Seite = OnboardingZustand::Seite;
using Erlaubnis = Mikrofonzugang::Erlaubnis;
using Fall = MacDiktatPhase::Fall;

// Needed for the phase column of vorschau_data(), which Qt Test stores as a QVariant.
Q_DECLARE_METATYPE(MacDiktatPhase::Fall)

// The onboarding's rules on doubles and a clock that moves only when told: the page lists, the
// footer's done action, the 1-second rights refresh with the window height, the 20-second hint,
// the preview by engine, phase and last text, the engine row, the closing paragraph and the
// login item's file.
class TestOnboardingZustand : public QObject {
    Q_OBJECT

    OnboardingPruefstand m_o;
    // Counts how often the state reported that the user is done. It lives in the test and not in
    // the state, so it can still be read after the state is destroyed.
    int m_fertig = 0;
    UserDefaults& s = UserDefaults::standard();

    // Each call stands for a newly opened window: it starts from the current settings and doubles
    // and shares nothing else with a state built before.
    std::unique_ptr<OnboardingZustand> zustand()
    {
        return std::make_unique<OnboardingZustand>(m_o.dienste(), [this] { ++m_fertig; });
    }

private Q_SLOTS:
    void initTestCase() { m_o.p.plattformSetzen(); }
    void init()
    {
        m_o.neu();
        m_fertig = 0;
        // Log lines are searched by content, so one left by an earlier data row could otherwise
        // satisfy a later one.
        LogLeser::leeren();
    }

    void seiten_data()
    {
        QTest::addColumn<bool>("ausserhalb");
        QTest::addColumn<QList<Seite>>("seiten");
        QTest::addRow("installiert") << false << QList<Seite>{Seite::rechte, Seite::ersteAufnahme};
        // Outside the programs folder the page about moving there comes first, which makes three
        // pages and shifts the rights page from index 0 to 1.
        QTest::addRow("Build-Ordner") << true
                                      << QList<Seite>{Seite::programmeOrdner, Seite::rechte, Seite::ersteAufnahme};
    }
    void seiten()
    {
        QFETCH(bool, ausserhalb);
        QFETCH(QList<Seite>, seiten);
        m_o.ausserhalb = ausserhalb;
        const auto z = zustand();
        QCOMPARE(z->seiten(), seiten);
        QCOMPARE(z->seite(), seiten.first());
        // Walks forward with weiter() and stops on arrival at the last page, because one more call
        // there would finish the onboarding. With three pages that is two steps, each taken from a
        // page that must not yet count as the last.
        for (int i = 1; i < seiten.size(); ++i) {
            QVERIFY(!z->aufLetzterSeite());
            z->weiter();
            QCOMPARE(z->seite(), seiten.at(i));
        }
        QVERIFY(z->aufLetzterSeite());
        // Beyond the list the last page stays.
        z->setSchritt(7);
        QCOMPARE(z->seite(), seiten.last());
        // The back button goes to the rights page.
        z->zurueckZuRechten();
        // Holds for both lists, so the way back has to find the page by its kind: it is the first
        // of two pages but the second of three.
        QCOMPARE(z->seite(), Seite::rechte);
    }

    void fertig_data()
    {
        QTest::addColumn<bool>("ausserhalb");
        QTest::addColumn<QString>("autostartFehler");
        QTest::addColumn<QStringList>("aufrufe");
        QTest::addColumn<QString>("logzeile");
        // An empty log column means that no line is looked for, not that the log has to be empty.
        QTest::addRow("installiert") << false << QString() << QStringList{QStringLiteral("autostart")} << QString();
        QTest::addRow("abgelehnt") << false << QStringLiteral("Datei schreibgeschützt")
                                   << QStringList{QStringLiteral("autostart")}
                                   << QStringLiteral("Onboarding: Autostart abgelehnt — Datei schreibgeschützt");
        // Here the autostart must not even be attempted, so the list of calls stays empty and the
        // log gives the reason.
        QTest::addRow("Build-Ordner")
            << true << QString() << QStringList()
            << QStringLiteral("Onboarding: Autostart übersprungen — Wortfang läuft nicht aus dem Programme-Ordner");
    }
    void fertig()
    {
        QFETCH(bool, ausserhalb);
        QFETCH(QString, autostartFehler);
        QFETCH(QStringList, aufrufe);
        QFETCH(QString, logzeile);
        m_o.ausserhalb = ausserhalb;
        if (!autostartFehler.isEmpty())
            m_o.autostartFehler = autostartFehler;
        const auto z = zustand();
        // The last index is 1 with two pages and 2 with three. Only weiter() from there counts as
        // done; setSchritt() alone just turns the page.
        z->setSchritt(int(z->seiten().size()) - 1);
        z->weiter();
        // Exactly once in each row, the refused one included: a failed autostart entry is logged
        // but does not keep the user in the window.
        QCOMPARE(m_fertig, 1);
        QCOMPARE(m_o.aufrufe, aufrufe);
        if (!logzeile.isEmpty())
            QVERIFY(LogLeser::meldungen().contains(logzeile));
    }

    // The rights as the system reports them, every second while shown; the height follows.
    void rechteJedeSekunde()
    {
        // Both rights are withdrawn before anzeigen(), since showing the window is what starts the
        // reading.
        m_o.p.mikrofone.recht = Erlaubnis::verweigert;
        m_o.p.hilfen.recht = false;
        const auto z = zustand();
        z->anzeigen();
        QTRY_VERIFY(!z->axVertraut());
        // The window is 550 high while rights are missing and shrinks to 490 once both are
        // granted.
        QCOMPARE(z->fensterHoehe(), 550);
        QCOMPARE(z->mikroZeile().stand, OnboardingZeile::Stand::offen);
        QCOMPARE(z->mikroZeile().titel, QStringLiteral("Mikrofon — ohne dieses Recht hört Wortfang nichts."));

        m_o.p.mikrofone.recht = Erlaubnis::erlaubt;
        m_o.p.hilfen.recht = true;
        // The doubles already grant both rights, but the clock has not moved, so the state still
        // holds what it read last.
        QCOMPARE(z->fensterHoehe(), 550);
        // Exactly one refresh interval. The result arrives through the event loop, hence the
        // waiting check that follows.
        m_o.p.uhr.vorspulen(1s);
        QTRY_VERIFY(z->axVertraut());
        QCOMPARE(z->fensterHoehe(), 490);
        QCOMPARE(z->mikroZeile(),
                 (OnboardingZeile{OnboardingZeile::Stand::gut, QStringLiteral("Mikrofon-Zugriff erteilt.")}));
        QCOMPARE(z->axZeile().titel, QStringLiteral("Bedienungshilfen-Recht erteilt."));

        // Hidden, nothing is read.
        z->verbergen();
        m_o.p.mikrofone.recht = Erlaubnis::verweigert;
        // Three intervals would pass here. The short real wait then gives any pending read its
        // chance, because a check that something does not happen cannot wait for a condition.
        m_o.p.uhr.vorspulen(3s);
        QTest::qWait(10);
        // Still the old grant although the double now refuses: proof that the hidden window did
        // not read again.
        QVERIFY(z->mikroErlaubt());
    }

    void mikrofonAnfragen()
    {
        m_o.p.mikrofone.recht = Erlaubnis::nichtBestimmt;
        // What the double reports once it has been asked; until then the right stays undecided.
        m_o.p.mikrofone.nachAnfrage = Erlaubnis::erlaubt;
        const auto z = zustand();
        QCOMPARE(z->mikroStatus(), Erlaubnis::nichtBestimmt);
        QSignalSpy geaendert(z.get(), &OnboardingZustand::geaendert);
        z->mikroAnfragen();
        QTRY_VERIFY(z->mikroErlaubt());
        QCOMPARE(m_o.p.mikrofone.anfragen, 1);
        // Only that a change is announced matters; how many signals one request causes is left
        // open.
        QVERIFY(geaendert.count() >= 1);
    }

    // Asking opens the privacy page and records in the settings that the prompt was shown, so the
    // answer outlives this state object.
    void bedienungshilfenAnfragen()
    {
        auto z = zustand();
        QVERIFY(!z->axPromptGezeigt());
        z->bedienungshilfenAnfragen();
        QVERIFY(z->axPromptGezeigt());
        QCOMPARE(m_o.aufrufe, QStringList{QStringLiteral("datenschutz:bedienungshilfen")});
        QVERIFY(s.boolean(Einstellung::axPromptGezeigt.name()));
        // A later window starts from the setting.
        z = zustand();
        QVERIFY(z->axPromptGezeigt());
    }

    // A restart that fails leaves the app running, so the state has to keep the error text for the
    // page to show. The attempt itself is still recorded as a call.
    void neustartFehlschlag()
    {
        m_o.neustartFehler = QStringLiteral("geht nicht");
        const auto z = zustand();
        z->neustarten();
        QCOMPARE(z->neustartFehler(), std::optional<QString>(QStringLiteral("geht nicht")));
        QCOMPARE(m_o.aufrufe, QStringList{QStringLiteral("neustart")});
    }

    void spracheUndBrowser()
    {
        // The setting is stored in the negative: true means that the automatic mode is off.
        s.set(Einstellung::modusAutomatikAus.name(), true);
        auto z = zustand();
        QVERIFY(!z->modusAutomatik());
        QCOMPARE(z->sprache(), QStringLiteral("de-DE"));
        z->spracheSetzen(QStringLiteral("en-US"));
        QCOMPARE(s.string(Einstellung::languageCode.name()), std::optional<QString>(QStringLiteral("en-US")));
        // Choosing a language does more than store it: the speech model is asked for again, seen
        // here as the one recorded call.
        QCOMPARE(m_o.aufrufe, QStringList{QStringLiteral("sprachmodell")});
        QVERIFY(z->sprachText().startsWith(QStringLiteral("Sprache: ")));
        // With nothing stored the two defaults differ: the automatic mode is on, while recognising
        // the browser page stays off until it is chosen.
        s.remove(Einstellung::modusAutomatikAus.name());
        z = zustand();
        QVERIFY(z->modusAutomatik());
        QVERIFY(!z->modusAutomatikBrowser());
        z->browserErkennungSetzen(true);
        QVERIFY(s.boolean(Einstellung::modusAutomatikBrowser.name()));
    }

    void texteMitKuerzel()
    {
        const auto z = zustand();
        // The expected words are built from the shortcut actually set, so the test does not depend
        // on which keys are the default.
        QVERIFY(z->willkommenText().contains(QStringLiteral(": ") +
                                             Kurzbefehle::beschreibung(*m_o.kurz->kuerzel(QStringLiteral("diktat"))) +
                                             QStringLiteral(" drücken")));
        // One this display cannot hold is not offered either: pressed, it would do nothing.
        m_o.greifer.ohneSymbol.append(Qt::Key_At);
        // The order matters: the key has to be marked as impossible before the shortcut is set and
        // registered, or the registration would succeed.
        m_o.kurz->setzen(QStringLiteral("diktat"), QKeyCombination(Qt::ControlModifier, Qt::Key_At));
        m_o.kurz->beiTasteGedrueckt(QStringLiteral("diktat"), this, [] {});
        m_o.greifer.ohneSymbol.clear();
        // The list of impossible keys is empty again by now, yet the shortcut is still not named:
        // the outcome of the registration counts, not what would be possible now.
        QCOMPARE(z->hotkeyText(), QStringLiteral("das Diktat-Tastenkürzel"));
        QVERIFY(
            z->willkommenText().startsWith(QStringLiteral("Diktieren in jeder App: das Diktat-Tastenkürzel drücken")));
        // No shortcut at all leads to the same neutral wording as one that could not be
        // registered.
        m_o.kurz->setzen(QStringLiteral("diktat"), std::nullopt);
        QCOMPARE(z->hotkeyText(), QStringLiteral("das Diktat-Tastenkürzel"));
        QCOMPARE(z->anleitungText(), QStringLiteral("Drück das Diktat-Tastenkürzel, sprich einen Satz, drück nochmal — "
                                                    "Wortfang zeigt hier mit, was es versteht."));
        QVERIFY(
            z->willkommenText().endsWith(QStringLiteral("Nichts zu halten, die Erkennung läuft auf diesem Rechner.")));
        s.set(Einstellung::macMotor.name(), QStringLiteral("cloud"));
        // The same state object gives a different sentence after the setting changes, so the
        // engine is looked up on each call and not remembered from construction.
        QVERIFY(z->erkennungsSatz().startsWith(QStringLiteral("Nichts zu halten. Deine Aufnahme geht")));
    }

    // Before the first recording the page says that the default engine's model comes from the
    // network, and how big it is, until it is there.
    void erkennungsSatzNenntDenDownload_data()
    {
        QTest::addColumn<QString>("motor");
        QTest::addColumn<bool>("bereit");
        QTest::addColumn<bool>("download");
        QTest::addRow("Gerät, Modell fehlt noch") << "apple" << false << true;
        QTest::addRow("Gerät, Modell da") << "apple" << true << false;
        // Not ready either, but the download is named only for the device engine, so this row
        // expects no mention of it.
        QTest::addRow("Whisper") << "whisper" << false << false;
    }
    void erkennungsSatzNenntDenDownload()
    {
        QFETCH(QString, motor);
        QFETCH(bool, bereit);
        QFETCH(bool, download);
        s.set(Einstellung::macMotor.name(), motor);
        // Only the rows with a missing model replace the readiness line; the others keep the
        // bench's default, which motorZeile() shows to be ready.
        if (!bereit)
            m_o.bereitschaft = OnboardingZeile{OnboardingZeile::Stand::laeuft,
                                               QStringLiteral("Sprachmodell wird geladen … 12 % von rund 142 MB")};
        const QString satz = zustand()->erkennungsSatz();
        // Compared without regard to case, because the phrase may stand at the start of a sentence
        // or in the middle of one.
        QVERIFY(satz.contains(QStringLiteral("die Erkennung läuft auf diesem Rechner"), Qt::CaseInsensitive));
        QCOMPARE(satz.contains(QStringLiteral("Sprachmodell (rund 142 MB)")), download);
    }

    // The ways on show while the default engine's model cannot be fetched, and stay with what one
    // of them did.
    void auswegNurWennDasModellFehlt_data()
    {
        QTest::addColumn<QString>("motor");
        QTest::addColumn<bool>("modellFehlt");
        QTest::addColumn<bool>("zeigen");
        // The one row that shows the ways on: the device engine is chosen and its model is
        // missing. Each of the other rows breaks one of these two conditions.
        QTest::addRow("Gerät, Modell fehlt") << "apple" << true << true;
        QTest::addRow("Gerät, Modell da oder unterwegs") << "apple" << false << false;
        QTest::addRow("Whisper gewählt") << "whisper" << true << false;
        QTest::addRow("Cloud gewählt") << "cloud" << true << false;
    }
    void auswegNurWennDasModellFehlt()
    {
        QFETCH(QString, motor);
        QFETCH(bool, modellFehlt);
        QFETCH(bool, zeigen);
        s.set(Einstellung::macMotor.name(), motor);
        m_o.modellFehlt = modellFehlt;
        // A fresh state on which nothing has been tried yet, so only engine and missing model
        // decide. The effect of an earlier attempt is covered by erneutVersuchenUndModelldatei().
        QCOMPARE(zustand()->auswegZeigen(), zeigen);
    }

    void erneutVersuchenUndModelldatei()
    {
        m_o.modellFehlt = true;
        const auto z = zustand();
        // Once more: it says that it runs, then how it ended and when.
        QSignalSpy geaendert(z.get(), &OnboardingZustand::geaendert);
        // Holds the check open until m_o.freigabe fires; otherwise it could end before the running
        // state is looked at.
        m_o.pruefungHalten = true;
        m_o.pruefFehler = QStringLiteral("Sprachmodell nicht geladen — der Server antwortet nicht (503)");
        z->ausweg().erneutVersuchen();
        QCOMPARE(m_o.aufrufe, QStringList{QStringLiteral("sprachmodell")});
        QVERIFY(z->ausweg().laeuft());
        QCOMPARE(z->ausweg().meldung(),
                 std::optional<QString>(QStringLiteral("Das Sprachmodell wird erneut geholt …")));
        QVERIFY(z->auswegZeigen());
        QVERIFY(geaendert.size() >= 1);
        // A second press while it runs starts nothing.
        z->ausweg().erneutVersuchen();
        // Still the single call from the first press.
        QCOMPARE(m_o.aufrufe.size(), 1);
        // Time passes while the attempt is running, so the message must carry the time at which it
        // ended. A time taken at the start would be 75 seconds too early and fail the comparison.
        m_o.p.uhr.vorspulen(std::chrono::seconds(75));
        // Fires on the next turn of the event loop, which the waiting check below keeps running.
        m_o.freigabe.start(0);
        QTRY_VERIFY(!z->ausweg().laeuft());
        QCOMPARE(
            z->ausweg().meldung(),
            std::optional<QString>(QStringLiteral("Erneut versucht um %1 Uhr — wieder ohne Erfolg: Sprachmodell "
                                                  "nicht geladen — der Server antwortet nicht (503)")
                                       .arg(m_o.p.uhr.jetzt().toLocalTime().toString(QStringLiteral("HH:mm:ss")))));
        QVERIFY(z->ausweg().meldungIstFehler());
        // From here on the check runs straight through and succeeds, and the success has to
        // replace the earlier failure text as well as its error mark.
        m_o.pruefungHalten = false;
        m_o.pruefFehler.reset();
        z->ausweg().erneutVersuchen();
        QTRY_COMPARE(z->ausweg().meldung(),
                     std::optional<QString>(QStringLiteral("Sprachmodell geladen — die Geräte-Erkennung ist bereit.")));
        QVERIFY(!z->ausweg().meldungIstFehler());

        // Cancelled: nothing is taken, nothing more is said.
        const std::optional<QString> vorher = z->ausweg().meldung();
        // The dialog double has no file set, which stands for a cancelled dialog. waitFor() runs
        // the event loop until the coroutine has ended, so the checks below see the final state.
        QCoro::waitFor(z->ausweg().dateiWaehlen());
        QCOMPARE(m_o.dialoge.fragen.size(), 1);
        QVERIFY(m_o.dialoge.fragen.first().startsWith(QStringLiteral("datei /")));
        QVERIFY(m_o.uebernommen.isEmpty());
        // Cancelling keeps the earlier success message instead of clearing it.
        QCOMPARE(z->ausweg().meldung(), vorher);

        m_o.dialoge.datei = QStringLiteral("/media/stick/ggml-small.bin");
        // The file is handed over and only then turned down, so it shows up in the list of files
        // while the message reports an error.
        m_o.uebernahme = tl::unexpected(ModellUebernahme::Fehler{ModellUebernahme::Fehler::Art::unbekannt, {}});
        QCoro::waitFor(z->ausweg().dateiWaehlen());
        QCOMPARE(m_o.uebernommen, QStringList{QStringLiteral("/media/stick/ggml-small.bin")});
        QCOMPARE(z->ausweg().meldung(),
                 std::optional<QString>(
                     QStringLiteral("Diese Datei ist keines der Modelle, die Wortfang kennt — nichts übernommen.")));
        QVERIFY(z->ausweg().meldungIstFehler());

        // An accepted model: the message must name both the model and the engine that now
        // recognises with it, and the error mark of the previous attempt must go.
        m_o.uebernahme = SprachmodellAusweg::Uebernahme{false, QStringLiteral("Whisper small")};
        QCoro::waitFor(z->ausweg().dateiWaehlen());
        QCOMPARE(z->ausweg().meldung(),
                 std::optional<QString>(
                     QStringLiteral("„Whisper small“ übernommen — Wortfang erkennt jetzt mit „Whisper lokal“.")));
        QVERIFY(!z->ausweg().meldungIstFehler());
        // The engine that now dictates no longer needs the ways; what was done stays in view.
        s.set(Einstellung::macMotor.name(), QStringLiteral("whisper"));
        QVERIFY(!z->sprachmodellFehlt());
        // A fresh state with Whisper chosen would show nothing here, as
        // auswegNurWennDasModellFehlt() checks. The message from the file just taken keeps the
        // area open.
        QVERIFY(z->auswegZeigen());
    }

    // The cloud with the user's key: stored and tested like in the settings; only a key that works
    // for recognition makes the cloud the engine, and a key of no provider is not stored at all.
    // "Fertig" while the test still runs closes the window: the choice is carried out all the same.
    void cloudNutzen_data()
    {
        QTest::addColumn<QString>("eingabe");
        QTest::addColumn<int>("art");
        QTest::addColumn<bool>("gespeichert");
        QTest::addColumn<QString>("motor");
        QTest::addColumn<bool>("fertigWaehrendDesTests");
        // The blanks around the key are part of the case: what is stored and tested must be the
        // trimmed text.
        QTest::addRow("OpenAI, funktioniert") << " sk-proj-erster1234 " << 0 << true << "cloud" << false;
        QTest::addRow("ElevenLabs, funktioniert") << "sk_eleven5678" << 0 << true << "cloud" << false;
        // The key works and is stored, but it serves only for polishing, so the engine stays as it
        // was.
        QTest::addRow("Gemini: nur Politur") << "AIzaSyErsterStart" << 0 << true << "apple" << false;
        // A refused key is kept all the same; what the refusal prevents is the switch to the
        // cloud.
        QTest::addRow("abgelehnt") << "sk-falsch0000" << 1 << true << "apple" << false;
        // Turned down by its form alone, before anything is stored or tested.
        QTest::addRow("kein Anbieter") << "ungueltig123" << 0 << false << "apple" << false;
        QTest::addRow("OpenAI, Fertig während des Tests") << "sk-proj-erster1234" << 0 << true << "cloud" << true;
        QTest::addRow("abgelehnt, Fertig während des Tests") << "sk-falsch0000" << 1 << true << "apple" << true;
    }
    void cloudNutzen()
    {
        QFETCH(QString, eingabe);
        QFETCH(int, art);
        QFETCH(bool, gespeichert);
        QFETCH(QString, motor);
        QFETCH(bool, fertigWaehrendDesTests);
        m_o.modellFehlt = true;
        // 0 lets the key test pass and 1 makes it refuse, as the rows above use it.
        m_o.pruefung.art = art;
        auto z = zustand();
        z->schluessel().eingabeGeaendert(eingabe);
        const QString schluessel = eingabe.trimmed();
        if (fertigWaehrendDesTests) {
            // Keeps the key test waiting until m_o.freigabe fires, so that the window can be
            // closed in the middle of it.
            m_o.schluesselTestHalten = true;
            bool fertig = false;
            // Starts the coroutine without waiting for it. The lambda captures nothing and takes
            // parameters instead: captures would vanish with the temporary lambda at the end of
            // this statement, while parameters live in the coroutine frame. After the co_await it
            // touches only the flag, because the state is gone by then.
            [](OnboardingZustand& oz, bool* f) -> QCoro::Task<> {
                co_await oz.cloudNutzen();
                *f = true;
            }(*z, &fertig);
            // The test must really have started before the window closes, or the case would not be
            // the one described.
            QTRY_COMPARE(m_o.geprueft, QStringList{schluessel});
            // "Fertig" on the last page; the window closes and its state goes with it.
            z->setSchritt(int(z->seiten().size()) - 1);
            z->weiter();
            QCOMPARE(m_fertig, 1);
            // Destroys the state while cloudNutzen() is still suspended. What remains to be done
            // must therefore not rely on this object.
            z.reset();
            m_o.freigabe.start(0);
            // The flag is set only after cloudNutzen() has returned, so keyring and engine are
            // final when they are compared. It also has to stay in scope until then.
            QTRY_VERIFY(fertig);
            QCOMPARE(m_o.p.tresor.eintraege.value(Keychain::cloudKonto()), schluessel.toUtf8());
            // With a passing key the cloud is now the engine although no window is left; with the
            // refused key the device engine stays.
            QCOMPARE(MacMotor::aktuell().kennung(), motor);
            return;
        }
        QCoro::waitFor(z->cloudNutzen());
        // value() gives an empty array for an absent entry, so the last part of this comparison
        // means that nothing was stored.
        QCOMPARE(m_o.p.tresor.eintraege.value(Keychain::cloudKonto()),
                 gespeichert ? schluessel.toUtf8() : QByteArray());
        // Tested exactly once, and with the trimmed key; a key of unknown form is not tested at
        // all.
        QCOMPARE(m_o.geprueft, gespeichert ? QStringList{schluessel} : QStringList());
        QCOMPARE(MacMotor::aktuell().kennung(), motor);
        QCOMPARE(z->cloudGewaehlt(), motor == u"cloud");
        QVERIFY(z->schluessel().ergebnis().has_value());
        if (!gespeichert)
            QVERIFY(z->schluessel().ergebnis()->startsWith(QStringLiteral("Unbekanntes Format")));
        // Holds in each row, also after the switch to the cloud, where the model of the device
        // engine is no longer needed: the outcome of the attempt stays in view.
        QVERIFY(z->auswegZeigen());
    }

    // The set-up window never removes a key it did not show: the stored key stands in the field as
    // in the "Erkennung" tab, and "Sichern & Cloud nutzen" uses it, left as shown or emptied; with
    // the keyring locked the field says so, and nothing is removed either.
    void gespeicherterSchluessel_data()
    {
        QTest::addColumn<bool>("gespeichert");
        QTest::addColumn<bool>("gesperrt");
        QTest::addColumn<bool>("leeren"); // the user empties the field first
        QTest::addColumn<QString>("motor");
        QTest::addColumn<QString>("meldung"); // the start of the field's message
        QTest::addRow("beide Schlüssel, Feld wie gezeigt") << true << false << false << "cloud"
                                                           << "ok";
        QTest::addRow("beide Schlüssel, Feld geleert") << true << false << true << "cloud"
                                                       << "ok";
        QTest::addRow("kein Schlüssel, Feld leer") << false << false << false << "apple"
                                                   << "Kein Schlüssel eingetragen.";
        // Both keys are in the keyring but cannot be read, which must be told apart from having
        // none: the message differs from that of the row before.
        QTest::addRow("Schlüsselbund gesperrt, Feld leer") << true << true << false << "apple"
                                                           << "Schlüsselbund nicht erreichbar oder gesperrt";
    }
    void gespeicherterSchluessel()
    {
        QFETCH(bool, gespeichert);
        QFETCH(bool, gesperrt);
        QFETCH(bool, leeren);
        QFETCH(QString, motor);
        QFETCH(QString, meldung);
        // Two different keys, so that confusing the recognition entry with the polishing entry
        // would show up in the comparisons below.
        const QByteArray erkennung = "sk-proj-gespeichert1";
        const QByteArray politur = "sk-politur-alt2";
        if (gespeichert) {
            m_o.p.tresor.eintraege.insert(Keychain::cloudKonto(), erkennung);
            m_o.p.tresor.eintraege.insert(Keychain::cleanupKonto(), politur);
        }
        m_o.modellFehlt = true;
        // Has to be set before the state is built, since the field is already compared right after
        // construction.
        m_o.p.tresor.status = gesperrt ? TresorStatus::gesperrt : TresorStatus::ok;
        const auto z = zustand();
        // The stored key shows only when it exists and can be read. An empty field therefore has
        // two meanings, and gespeichertUnbekannt() tells them apart.
        QCOMPARE(z->schluessel().text(), gespeichert && !gesperrt ? QString::fromUtf8(erkennung) : QString());
        QCOMPARE(z->schluessel().gespeichertUnbekannt(), gesperrt);
        // Emptying the field counts as a change made by the user, yet it must not be carried out
        // as a removal.
        if (leeren)
            z->schluessel().eingabeGeaendert(QString());
        QCoro::waitFor(z->cloudNutzen());

        m_o.p.tresor.status = TresorStatus::ok;
        // Both entries are compared with their starting values, whatever the field held: neither
        // the emptied field nor the locked keyring may have changed them.
        QCOMPARE(m_o.p.tresor.eintraege.value(Keychain::cloudKonto()), gespeichert ? erkennung : QByteArray());
        QCOMPARE(m_o.p.tresor.eintraege.value(Keychain::cleanupKonto()), gespeichert ? politur : QByteArray());
        QCOMPARE(MacMotor::aktuell().kennung(), motor);
        QCOMPARE(z->cloudGewaehlt(), motor == u"cloud");
        if (motor == u"cloud") {
            // The stored key was tested once, even when the field had been emptied, and afterwards
            // it stands in the field again.
            QCOMPARE(m_o.geprueft, QStringList{QString::fromUtf8(erkennung)});
            QCOMPARE(z->schluessel().text(), QString::fromUtf8(erkennung));
        } else {
            QVERIFY(m_o.geprueft.isEmpty());
            // A missing message is turned into an empty text, so the check fails and prints it
            // instead of reading an optional that holds nothing.
            QVERIFY2(z->schluessel().ergebnis().value_or(QString()).startsWith(meldung),
                     qPrintable(z->schluessel().ergebnis().value_or(QString())));
        }
    }

    void zeitNetz()
    {
        const auto z = zustand();
        z->anzeigen();
        // On the rights page the clock waits.
        m_o.p.uhr.vorspulen(30s);
        QTRY_VERIFY(!z->zeitNetz());
        z->weiter();
        // 49 seconds have passed in all, but only the 19 since leaving the rights page count, one
        // short of the limit.
        m_o.p.uhr.vorspulen(19s);
        QTest::qWait(10);
        QVERIFY(!z->zeitNetz());
        QVERIFY(!z->kuerzelHinweis());
        // It keeps counting while the user looks at another page.
        z->setSchritt(0);
        // The 20th second: 19 on the recording page and 1 back on the rights page.
        m_o.p.uhr.vorspulen(1s);
        QTRY_VERIFY(z->zeitNetz());
        QCOMPARE(z->kuerzelHinweis(), std::optional<QString>(QStringLiteral(
                                          "Passiert beim Drücken nichts? Dann nutzt vermutlich eine andere App das "
                                          "Kürzel — wähl oben ein anderes.")));
        // A known conflict is more precise than the general guess about another app, so its text
        // is shown unchanged in place of the hint.
        m_o.konflikt = QStringLiteral("Alt+Space ist schon belegt");
        QCOMPARE(z->kuerzelHinweis(), m_o.konflikt);
        m_o.konflikt.reset();
        // A dictation start ends it for good.
        z->phaseGewechselt(Fall::bereit, Fall::laedt);
        QVERIFY(!z->zeitNetz());
        z->phaseGewechselt(Fall::laedt, Fall::bereit);
        // Three times the limit after the phase is back to ready, and the hint still stays away:
        // the dictation start has shown that the shortcut works.
        m_o.p.uhr.vorspulen(60s);
        QTest::qWait(10);
        QVERIFY(!z->zeitNetz());
    }

    void zeitNetzOhneMikrofon()
    {
        m_o.p.mikrofone.recht = Erlaubnis::verweigert;
        const auto z = zustand();
        z->anzeigen();
        z->weiter();
        // Five seconds past the limit. Without the microphone the hint about the shortcut would
        // mislead, so the page shows the text about the missing right instead.
        m_o.p.uhr.vorspulen(25s);
        QTest::qWait(10);
        QVERIFY(!z->zeitNetz());
        QCOMPARE(
            z->ohneMikrofonText(),
            QStringLiteral("Ohne Mikrofon-Zugriff kann Wortfang nichts aufnehmen — den holst du dir auf Seite 1."));
        QCOMPARE(z->zurueckText(), QStringLiteral("Zurück zu Seite 1"));
    }

    void vorschau_data()
    {
        QTest::addColumn<Fall>("fall");
        QTest::addColumn<QString>("meldung");
        QTest::addColumn<bool>("geraet");
        QTest::addColumn<QString>("live");
        QTest::addColumn<QString>("letzter"); // "-": none
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("platzhalter");
        // A marker of its own is needed because an empty last text is a separate case below, and a
        // plain string column cannot hold the absence of a text.
        const QString kein = QStringLiteral("-");
        QTest::addRow("Livetext des Geräts") << Fall::nimmtAuf << QString() << true << QStringLiteral("hallo") << kein
                                             << QStringLiteral("hallo") << false;
        // The live text is present but ignored: only the device engine shows words while
        // recording, so with Whisper the status text takes their place.
        QTest::addRow("Whisper zeigt den Status") << Fall::nimmtAuf << QString() << false << QStringLiteral("hallo")
                                                  << kein << QStringLiteral("status:2") << true;
        QTest::addRow("lädt") << Fall::laedt << QString() << true << QString() << kein << QStringLiteral("status:1")
                              << true;
        // The text of the previous dictation must not show while a new one is being processed.
        QTest::addRow("verarbeitet") << Fall::verarbeitet << QString() << true << QString() << QStringLiteral("alt")
                                     << QStringLiteral("status:3") << true;
        QTest::addRow("bereit ohne Text") << Fall::bereit << QString() << true << QString() << kein
                                          << QStringLiteral("Hier erscheint dein Diktat …") << true;
        // An empty last text counts like none, so the box does not stand there blank.
        QTest::addRow("bereit, leerer Text") << Fall::bereit << QString() << true << QString() << QString()
                                             << QStringLiteral("Hier erscheint dein Diktat …") << true;
        QTest::addRow("bereit mit Text") << Fall::bereit << QString() << true << QString() << QStringLiteral("Hallo.")
                                         << QStringLiteral("Hallo.") << false;
        QTest::addRow("fertig mit Text") << Fall::fertig << QString() << false << QString() << QStringLiteral("Hallo.")
                                         << QStringLiteral("Hallo.") << false;
        // The one status text that is not marked as a placeholder: the dictation is over, and this
        // is its result.
        QTest::addRow("fertig ohne Text")
            << Fall::fertig << QString() << false << QString() << kein << QStringLiteral("status:4") << false;
        QTest::addRow("Fehler mit Meldung") << Fall::fehler << QStringLiteral("Kein Mikrofon") << true << QString()
                                            << kein << QStringLiteral("Kein Mikrofon") << true;
        // An error without a message of its own still gets a sentence, so the box is not left
        // empty.
        QTest::addRow("Fehler ohne Meldung")
            << Fall::fehler << QString() << true << QString() << kein
            << QStringLiteral("Das hat nicht geklappt — der Hinweis steht unten am Bildschirm.") << true;
    }
    void vorschau()
    {
        QFETCH(Fall, fall);
        QFETCH(QString, meldung);
        QFETCH(bool, geraet);
        QFETCH(QString, live);
        QFETCH(QString, letzter);
        QFETCH(QString, text);
        QFETCH(bool, platzhalter);
        const OnboardingDienste d = m_o.dienste();
        // A static function that gets everything as arguments, so the table can cover phases and
        // texts without running a dictation. Only the status texts come from the bench.
        const auto ergebnis = OnboardingZustand::vorschau(
            MacDiktatPhase{fall, meldung}, geraet ? MacMotor::appleLokal : MacMotor::whisperLokal, live,
            letzter == u"-" ? std::nullopt : std::optional<QString>(letzter), d.statusText);
        QCOMPARE(ergebnis.first, text);
        QCOMPARE(ergebnis.second, platzhalter);
    }

    // The box follows a real dictation: live text while recording, the delivered text afterwards.
    void vorschauImDiktat()
    {
        m_o.p.c->zustellwegSetzen(nullptr);
        const auto z = zustand();
        QCOMPARE(z->vorschauText().first, QStringLiteral("Hier erscheint dein Diktat …"));
        QVERIFY(m_o.p.starten());
        m_o.p.liefern();
        // The second value marks a placeholder, so this waits for the first real words to replace
        // the invitation text.
        QTRY_VERIFY(!z->vorschauText().second);
        QCOMPARE(z->vorschauText().first, m_o.p.c->liveText());
        QVERIFY(z->aufnahmeGesehen());
        m_o.p.uhr.vorspulen(2s);
        m_o.p.c->stoppen();
        // Processing needs both real turns of the event loop and time on the test clock, so the
        // loop gives a little of each in turn. It ends when the phase changes, or after 2,000
        // rounds, which is 20 seconds of test time.
        for (int i = 0; i < 2000 && m_o.p.ist(Fall::verarbeitet); ++i) {
            QTest::qWait(1);
            m_o.p.uhr.vorspulen(10ms);
        }
        // Checked before the next line reads the optional: a dictation that delivered nothing
        // fails here.
        QVERIFY(m_o.p.c->zustellung().stand().letztesPoliert);
        QCOMPARE(z->vorschauText(), std::make_pair(*m_o.p.c->zustellung().stand().letztesPoliert, false));
    }

    void motorZeile()
    {
        const auto z = zustand();
        QCOMPARE(z->motorZeile(),
                 (OnboardingZeile{OnboardingZeile::Stand::gut, QStringLiteral("Geräte-Erkennung: bereit.")}));
        // Changed after the state was built and still seen below: the readiness is asked for on
        // each call. The line only puts the engine's name in front and passes the stand on
        // unchanged.
        m_o.bereitschaft =
            OnboardingZeile{OnboardingZeile::Stand::laeuft, QStringLiteral("Modellstatus wird geprüft …")};
        QCOMPARE(z->motorZeile(), (OnboardingZeile{OnboardingZeile::Stand::laeuft,
                                                   QStringLiteral("Geräte-Erkennung: Modellstatus wird geprüft …")}));
    }

    void abschluss_data()
    {
        QTest::addColumn<bool>("ausserhalb");
        QTest::addColumn<bool>("ohneInfobereich");
        // A QVariant and not a bool, because an empty one stands for a setting that was never
        // written, which is a different case from false.
        QTest::addColumn<QVariant>("mitschriftAus");
        QTest::addColumn<QVariant>("herkunftAus");
        QTest::addColumn<bool>("automatikAus");
        QTest::addColumn<QStringList>("teile");
        // Used only to decide whether the sentence about the mode following the app is expected: 4
        // means yes, 3 means no.
        QTest::addColumn<int>("saetze");
        const QString ordner = QStringLiteral("~/Notizen/Diktate");
        const QString imInfobereich =
            QStringLiteral("Nach „Fertig“ wohnt Wortfang im Infobereich der Leiste — kein eigenes Fenster. ");
        const QString ohneInfobereich = QStringLiteral(
            "Dieser Desktop hat keinen Infobereich für das Wortfang-Symbol: Nach „Fertig“ geht an seiner Stelle das "
            "Einstellungsfenster auf, bei jedem Start, mit „Verlauf …“, „Letztes einfügen“, „Einrichtung …“ und "
            "„Beenden“ am unteren Rand. ");
        // The transcript setting is absent here and the text still says off, so a missing value
        // counts as off and only a stored false turns the transcript on.
        QTest::addRow("alles aus")
            << false << false << QVariant() << QVariant() << true
            << QStringList{imInfobereich + QStringLiteral("Es trägt sich für den Start bei der Anmeldung ein"),
                           QStringLiteral("Die Mitschrift in ") + ordner + QStringLiteral(" ist aus")}
            << 3;
        // Stored false for both settings: the transcript is on and names the app each text came
        // from.
        QTest::addRow("Mitschrift mit Herkunft")
            << false << false << QVariant(false) << QVariant(false) << false
            << QStringList{QStringLiteral("sammelt es zusätzlich in ") + ordner + QStringLiteral(" — mit App-Name"),
                           QStringLiteral("Der Modus folgt der App")}
            << 4;
        // The origin setting is absent, so the sentence ends after the folder without mentioning
        // the app name. The same row covers the build folder, where the login entry is only
        // announced for later.
        QTest::addRow("Mitschrift ohne Herkunft, Build-Ordner")
            << true << false << QVariant(false) << QVariant() << true
            << QStringList{imInfobereich +
                               QStringLiteral("Für den Start bei der Anmeldung trägt es sich erst ein, wenn es "
                                              "installiert läuft."),
                           QStringLiteral("sammelt es zusätzlich in ") + ordner + QStringLiteral(". Abschaltbar")}
            << 3;
        // A desktop without a tray host: the notes promise no tray, but the window in its place.
        QTest::addRow("ohne Infobereich, installiert")
            << false << true << QVariant() << QVariant() << true
            << QStringList{ohneInfobereich + QStringLiteral("Es trägt sich für den Start bei der Anmeldung ein")} << 3;
        // Covers both exceptions at once: the window in place of the tray icon and the login entry
        // that has to wait for an installed copy.
        QTest::addRow("ohne Infobereich, Build-Ordner")
            << true << true << QVariant() << QVariant() << false
            << QStringList{ohneInfobereich + QStringLiteral("Für den Start bei der Anmeldung trägt es sich erst ein"),
                           QStringLiteral("Der Modus folgt der App")}
            << 4;
    }
    void abschluss()
    {
        QFETCH(bool, ausserhalb);
        QFETCH(bool, ohneInfobereich);
        QFETCH(QVariant, mitschriftAus);
        QFETCH(QVariant, herkunftAus);
        QFETCH(bool, automatikAus);
        QFETCH(QStringList, teile);
        QFETCH(int, saetze);
        m_o.ausserhalb = ausserhalb;
        m_o.fenstermenue.setOhneInfobereich(ohneInfobereich);
        // Stored as a full path below the home folder, whereas the text has to show it shortened
        // with a tilde, as the expected parts do.
        s.set(Einstellung::mitschriftOrdner.name(), QString(QDir::homePath() + QStringLiteral("/Notizen/Diktate")));
        s.set(Einstellung::mitschriftAus.name(), mitschriftAus);
        s.set(Einstellung::mitschriftHerkunftAus.name(), herkunftAus);
        s.set(Einstellung::modusAutomatikAus.name(), automatikAus);
        const QString text = zustand()->abschlussText();
        // Prints the whole paragraph on failure, since a missing part alone would not show which
        // wording came out instead.
        for (const QString& teil : teile)
            QVERIFY2(text.contains(teil), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("iCloud")));
        // The two openings exclude each other: a desktop without a tray must not be promised an
        // icon there.
        QCOMPARE(text.contains(QStringLiteral("Infobereich der Leiste")), !ohneInfobereich);
        // The way back into the app closes the paragraph in each row, whatever came before it.
        QVERIFY(text.endsWith(
            QStringLiteral("Wortfang wieder öffnen: die App noch einmal starten — dann gehen die Einstellungen auf.")));
        // Checked in both directions, so the sentence must also be absent when the automatic mode
        // is off.
        QCOMPARE(text.contains(QStringLiteral("Der Modus folgt der App")), saetze == 4);
    }
};

WORTFANG_TEST_GUI_MAIN(TestOnboardingZustand)
#include "tst_OnboardingZustand.moc"
