/*
 * Drives HotkeyManager, Kurzbefehle and KuerzelKonflikt together against doubles for the grabs,
 * the running programs, the clock and the notifications. A press on the grab double travels as a
 * signal through the manager to a queued handler, which notes its name in gerufen, so tests let
 * the event loop turn before they compare. For conflicts a test first changes what the doubles
 * report, then has the manager check, and reads the conflict state and the log. Settings and log
 * are shared by the whole process and are reset before each test.
 */
#include "HotkeyAufbau.h"
#include "LogLeser.h"
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestMitteilungen.h"
#include "TestTastenGreifer.h"
#include "TestUhr.h"

#include "grund/UserDefaults.h"
#include "kurzbefehle/HotkeyManager.h"
#include "kurzbefehle/KuerzelKonflikt.h"
#include "kurzbefehle/KuerzelMeldung.h"
#include "kurzbefehle/Kurzbefehle.h"

#include <QGuiApplication>
#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

// The factory shortcut for diktat. The tests rely on it after a reset, and the expected texts
// spell it out as "Alt+Space".
const QKeyCombination altLeer(Qt::AltModifier, Qt::Key_Space);
const QKeyCombination escape(Qt::Key_Escape);

// The manager with doubles of the platform around it.
struct Aufbau : HotkeyAufbau<TestTastenGreifer> {
    // Names of the handlers in the order they ran; a handler that runs twice stands here twice.
    QStringList gerufen;

    // The names are matched to the fields of Aktionen by position alone, so their order must
    // follow that declaration. The lambdas keep a pointer to this object, which must therefore
    // stay in place while the manager can still call them.
    HotkeyManager::Aktionen aktionen()
    {
        const auto rufen = [this](const char* name) { return [this, name] { gerufen.append(QLatin1String(name)); }; };
        return {rufen("diktat"),      rufen("bearbeiten"),       rufen("abbrechen"),
                rufen("modusWeiter"), rufen("letztesEinfuegen"), rufen("letztesKopieren")};
    }
};

} // namespace

class TestHotkeyManager : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function and each data row. Stored shortcuts and log
    // lines outlive an Aufbau, and several tests compare the whole log or count the grabs.
    void init()
    {
        standardLeeren();
        LogLeser::leeren();
    }

    void einrichtenHaeltFuenfTastenUndEscapeNie()
    {
        Aufbau a;
        a.manager.einrichten(a.aktionen());
        QVERIFY(a.manager.istEingerichtet());
        QCOMPARE(a.greifer.gehalten.size(), 5);
        // The log of requests also shows a grab that was taken and let go again, which a look at
        // gehalten would miss.
        QVERIFY(!a.greifer.protokoll.contains(QStringLiteral("+Esc")));

        // A second set-up changes nothing: no second handler per name.
        a.manager.einrichten(a.aktionen());
        for (const QString& name : Kurzbefehle::namen())
            a.greifer.druecken(*a.kurzbefehle.kuerzel(name));
        // Runs the queued handlers. Had the second set-up connected them again, each name would
        // now appear twice.
        QCoreApplication::processEvents();
        QCOMPARE(a.gerufen,
                 (QStringList{QStringLiteral("diktat"), QStringLiteral("bearbeiten"), QStringLiteral("modusWeiter"),
                              QStringLiteral("letztesEinfuegen"), QStringLiteral("letztesKopieren")}));
    }

    void handlerLaufenErstNachDemTastenereignis()
    {
        Aufbau a;
        a.manager.einrichten(a.aktionen());
        a.greifer.druecken(altLeer);
        // The press has already been signalled here, yet the handler must not have run inside it;
        // it waits for the event loop.
        QVERIFY(a.gerufen.isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(a.gerufen, QStringList{QStringLiteral("diktat")});
    }

    void escapeNurWaehrendEinLaufGeht()
    {
        Aufbau a;
        a.manager.einrichten(a.aktionen());
        // Escape is not held yet, so the double drops this press. Were it let through, the
        // comparison below would find "abbrechen" twice.
        a.greifer.druecken(escape);
        a.manager.abbrechenFreigeben(true);
        QVERIFY(a.greifer.gehalten.contains(escape));
        a.greifer.druecken(escape);
        QCoreApplication::processEvents();
        QCOMPARE(a.gerufen, QStringList{QStringLiteral("abbrechen")});
        a.manager.abbrechenFreigeben(false);
        QVERIFY(!a.greifer.gehalten.contains(escape));
    }

    void ohneDiktatKuerzelArbeitenDieAnderen()
    {
        Aufbau a;
        // Removed before the set-up, so the first round of grabs already has to cope with a name
        // without a shortcut.
        a.kurzbefehle.setzen(QStringLiteral("diktat"), std::nullopt);
        a.manager.einrichten(a.aktionen());
        QCOMPARE(a.greifer.gehalten.size(), 4);
        QVERIFY(!a.greifer.gehalten.contains(altLeer));
        a.greifer.druecken(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_M));
        QCoreApplication::processEvents();
        QCOMPARE(a.gerufen, QStringList{QStringLiteral("modusWeiter")});
        // No shortcut, no conflict, no log line.
        QVERIFY(!a.konflikt.diktatBelegt());
        QVERIFY(!a.konflikt.nachbar());
        QVERIFY(LogLeser::meldungen().isEmpty());
    }

    void beschaeftigtTexte()
    {
        // The flag picks the reason: true while the program still starts, false while it still
        // processes. The texts are compared to the letter, including the curved apostrophe and the
        // long dash.
        QCOMPARE(HotkeyManager::beschaeftigtText(true), QStringLiteral("Wortfang startet noch — gleich geht’s los"));
        QCOMPARE(HotkeyManager::beschaeftigtText(false),
                 QStringLiteral("Wortfang verarbeitet noch — gleich wieder bereit"));
        QCOMPARE(HotkeyManager::beschaeftigtDauer, 2000ms);
    }

    void pruefungFindetBelegtUndNachbarn()
    {
        Aufbau a;
        // Set directly instead of through starten(), so no start signal is sent and the finding
        // below comes from the check that einrichten makes itself.
        a.arbeitsplatz.laufend = {QStringLiteral("com.raycast.macos")};
        a.manager.einrichten(a.aktionen());
        // The second field tells where the finding comes from: false for a program's factory
        // shortcut, true for one read from its own settings, as in the ChatGPT test below.
        QCOMPARE(a.konflikt.nachbar(), std::optional(KuerzelNachbarn::Treffer{QStringLiteral("Raycast"), false}));
        QVERIFY(!a.konflikt.diktatBelegt());
        QCOMPARE(LogLeser::meldungen(),
                 QStringList{QStringLiteral("Kürzel Alt+Space: Raycast läuft und nutzt es ab Werk vermutlich auch")});

        // The same finding again is not logged again; the state is announced anyway.
        QSignalSpy nachbar(&a.konflikt, &KuerzelKonflikt::nachbarGeaendert);
        a.manager.nachbarnPruefen();
        QCOMPARE(nachbar.size(), 1);
        QCOMPARE(LogLeser::meldungen().size(), 1);

        // Another program takes the key: the probe finds it, with our own grab let go for the probe
        // and the probe's let go after it.
        a.greifer.fremd.append(altLeer);
        // Adding to fremd leaves existing grabs alone, since the double judges a combination only
        // when it is asked for or the layout changes. The conflict therefore shows only because
        // the probe asks anew. Clearing the log of requests makes the probe's four steps its first
        // entries.
        a.greifer.protokoll.clear();
        a.manager.nachbarnPruefen();
        QVERIFY(a.konflikt.diktatBelegt());
        // In order: our grab let go, the probe's request, the probe's release, our request again.
        // The double logs requests and releases whatever their outcome, so the refused ones appear
        // too.
        QCOMPARE(a.greifer.protokoll.mid(0, 4),
                 (QStringList{QStringLiteral("-Alt+Space"), QStringLiteral("+Alt+Space"), QStringLiteral("-Alt+Space"),
                              QStringLiteral("+Alt+Space")}));
        QCOMPARE(LogLeser::meldungen().last(),
                 QStringLiteral("Kürzel Alt+Space ist von einer anderen App belegt (-9878)"));
        QVERIFY(a.konflikt.hinweisText()->startsWith(QStringLiteral("Alt+Space ist schon belegt")));
        // The shortcut stays enabled after the probe.
        QVERIFY(a.kurzbefehle.istAktiviert(QStringLiteral("diktat")));

        // A changed shortcut: only the factory shortcut counts for Raycast.
        a.greifer.fremd.clear();
        a.kurzbefehle.setzen(QStringLiteral("diktat"),
                             QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_D));
        a.manager.nachbarnPruefen();
        QVERIFY(!a.konflikt.diktatBelegt());
        // Raycast is still listed as running, so the finding goes because the shortcut changed,
        // not because the program ended.
        QVERIFY(!a.konflikt.nachbar());
        QVERIFY(!a.konflikt.hinweisText());
    }

    // A stored shortcut this display cannot hold (with the German layout "Ctrl+@", which the grab
    // would take as Ctrl+Q) is held by nobody: the check says so, not that another program holds
    // it, and forgets it once the shortcut can be held.
    void pruefungFindetNichtHaltbar()
    {
        Aufbau a;
        const QKeyCombination strgAt(Qt::ControlModifier, Qt::Key_At);
        // Must come before setzen and einrichten, so that the very first grab is judged
        // nichtMoeglich. The double tests for a missing symbol before it looks at fremd.
        a.greifer.ohneSymbol.append(Qt::Key_At);
        a.kurzbefehle.setzen(QStringLiteral("diktat"), strgAt);
        a.manager.einrichten(a.aktionen());
        QVERIFY(a.konflikt.diktatNichtHaltbar());
        QVERIFY(!a.konflikt.diktatBelegt());
        QVERIFY(!a.kurzbefehle.gegriffen(QStringLiteral("diktat")));
        QVERIFY(LogLeser::meldungen().contains(
            QStringLiteral("Kürzel Ctrl+@ lässt sich auf dieser Anzeige nicht greifen")));
        QCOMPARE(a.konflikt.hinweisText(),
                 QStringLiteral("Ctrl+@ lässt sich nicht als Kürzel belegen — wähle ein anderes Kürzel."));
        // The stored shortcut stays as it is.
        QCOMPARE(a.kurzbefehle.kuerzel(QStringLiteral("diktat")), std::optional(strgAt));

        // Created only after the set-up, so it counts just the way back: setzen and the check
        // together may announce the change once.
        QSignalSpy nichtHaltbar(&a.konflikt, &KuerzelKonflikt::diktatNichtHaltbarGeaendert);
        a.kurzbefehle.setzen(QStringLiteral("diktat"),
                             QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_D));
        a.manager.nachbarnPruefen();
        QCOMPARE(nichtHaltbar.size(), 1);
        QVERIFY(!a.konflikt.diktatNichtHaltbar());
        QVERIFY(!a.konflikt.hinweisText());
        QVERIFY(a.kurzbefehle.gegriffen(QStringLiteral("diktat")));
    }

    // What the start says about the dictation shortcut: the log line, the desktop notification
    // and, while it lasts, the tray's first status line.
    void startmeldung_data()
    {
        QTest::addColumn<QString>("kuerzel"); // empty: removed
        QTest::addColumn<bool>("gegriffen");
        QTest::addColumn<bool>("belegt");
        QTest::addColumn<bool>("nichtHaltbar");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("mitteilung"); // empty: none
        QTest::addColumn<QString>("status");     // empty: none
        QTest::addRow("bereit") << "Alt+Space" << true << false << false
                                << "Start: Diktat-Kürzel Alt+Space bereit (7 ms nach Start)" << QString() << QString();
        QTest::addRow("belegt") << "Alt+Space" << false << true << false
                                << "Start: Diktat-Kürzel Alt+Space belegt (7 ms nach Start)"
                                << "Alt+Space ist schon belegt — vermutlich vom Fensterverwalter (Openbox). Wähle in "
                                   "den Einstellungen unter „Diktat“ ein anderes Kürzel."
                                << "Alt+Space belegt — anderes Kürzel wählen";
        QTest::addRow("nicht haltbar")
            << "Ctrl+@" << false << false << true << "Start: Diktat-Kürzel Ctrl+@ nicht gegriffen (7 ms nach Start)"
            << "Ctrl+@ lässt sich nicht als Kürzel belegen. Wähle in den Einstellungen unter „Diktat“ ein anderes "
               "Kürzel."
            << "Ctrl+@ nicht belegbar — anderes Kürzel wählen";
        // Not held, yet neither flag gives a reason. The log still records it, but the user is not
        // told to choose another shortcut.
        QTest::addRow("ohne Anzeige") << "Alt+Space" << false << false << false
                                      << "Start: Diktat-Kürzel Alt+Space nicht gegriffen (7 ms nach Start)" << QString()
                                      << QString();
        QTest::addRow("entfernt") << QString() << false << false << false
                                  << "Start: kein Diktat-Kürzel gesetzt (7 ms nach Start)" << QString() << QString();
    }
    // Builds the state by hand and calls KuerzelMeldung directly, without a manager, so each row
    // fixes one combination of flags and its three outputs.
    void startmeldung()
    {
        QFETCH(QString, kuerzel);
        QFETCH(bool, gegriffen);
        QFETCH(bool, belegt);
        QFETCH(bool, nichtHaltbar);
        QFETCH(QString, log);
        QFETCH(QString, mitteilung);
        QFETCH(QString, status);
        KuerzelMeldung::Lage lage;
        // An empty row leaves lage.kuerzel unset, which is the "entfernt" case. PortableText keeps
        // the parsing independent of the system's language, and [0] takes the first combination of
        // the sequence.
        if (!kuerzel.isEmpty())
            lage.kuerzel = QKeySequence::fromString(kuerzel, QKeySequence::PortableText)[0];
        lage.gegriffen = gegriffen;
        lage.belegt = belegt;
        lage.nichtHaltbar = nichtHaltbar;
        // The expected notification of the "belegt" row names this window manager; the other rows
        // go without one.
        if (belegt)
            lage.fensterverwalter = QStringLiteral("Openbox");
        lage.msSeitStart = 7;
        TestMitteilungen mitteilungen;
        KuerzelMeldung::melden(lage, &mitteilungen);
        QCOMPARE(LogLeser::meldungen(), QStringList{log});
        QCOMPARE(mitteilungen.texte(), mitteilung.isEmpty() ? QStringList() : QStringList{mitteilung});
        // Without a status the result must be nullopt, not an empty string, so the empty table
        // cell is translated first.
        QCOMPARE(KuerzelMeldung::statusText(lage), status.isEmpty() ? std::nullopt : std::optional(status));
    }

    // A new keyboard layout that takes shortcuts away: the dictation's conflict state follows at once
    // (the settings' hint, the tray's first line), and one notification names every shortcut
    // without effect; when the layout gives them back, the state follows again, without a word.
    void belegungswechselWirdGesagt()
    {
        Aufbau a;
        TestMitteilungen mitteilungen;
        a.manager.meldenUeber(&mitteilungen);
        a.manager.einrichten(a.aktionen());
        QSignalSpy nichtHaltbar(&a.konflikt, &KuerzelKonflikt::diktatNichtHaltbarGeaendert);
        // The double looks up the key without its modifiers, so this one entry takes away both
        // Alt+Space and Ctrl+Alt+Space, while the other three grabs stay.
        a.greifer.ohneSymbol.append(Qt::Key_Space);
        a.greifer.belegungWechseln();
        // Read without letting the event loop turn: the conflict state has to follow within the
        // layout change itself.
        QVERIFY(a.konflikt.diktatNichtHaltbar());
        QCOMPARE(a.konflikt.hinweisText(),
                 QStringLiteral("Alt+Space lässt sich nicht als Kürzel belegen — wähle ein anderes Kürzel."));
        // The double reports the two lost shortcuts in two separate signals, yet one text must
        // name both. It may arrive later, hence the waiting comparison.
        QTRY_COMPARE(mitteilungen.texte(), QStringList{QStringLiteral(
                                               "Mit dieser Tastaturbelegung wirkungslos: Alt+Space („Diktat "
                                               "starten/stoppen“), Ctrl+Alt+Space („Markierten Text bearbeiten“). "
                                               "Wähle dafür in den Einstellungen unter „Diktat“ ein anderes Kürzel.")});
        QVERIFY(mitteilungen.gezeigt.first().dringend);

        a.greifer.ohneSymbol.clear();
        a.greifer.belegungWechseln();
        QVERIFY(!a.konflikt.diktatNichtHaltbar());
        QVERIFY(!a.konflikt.hinweisText());
        QCOMPARE(a.kurzbefehle.gegriffen(QStringLiteral("diktat")), std::optional(altLeer));
        // At least one change to "not holdable" and one back; further announcements of an
        // unchanged state are allowed.
        QVERIFY(nichtHaltbar.size() >= 2);
        // Gives a wrongly sent second notification time to arrive; without the wait the count
        // could be read too early.
        QTest::qWait(50);
        QCOMPARE(mitteilungen.gezeigt.size(), 1);
    }

    void chatgptLautEigenerEinstellung()
    {
        Aufbau a;
        UserDefaults* suite = UserDefaults::suite(QStringLiteral("com.openai.chat"));
        QVERIFY(suite);
        // The check has to read this stored pair as Ctrl+Alt+D, the shortcut given to diktat next,
        // or it finds no match.
        suite->set(QStringLiteral("KeyboardShortcuts_toggleLauncher"),
                   QStringLiteral(R"({"carbonKeyCode": 2, "carbonModifiers": 6144})"));
        a.kurzbefehle.setzen(QStringLiteral("diktat"),
                             QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_D));
        a.arbeitsplatz.laufend = {QStringLiteral("com.openai.chat")};
        a.manager.nachbarnPruefen();
        QCOMPARE(a.konflikt.nachbar(), std::optional(KuerzelNachbarn::Treffer{QStringLiteral("ChatGPT"), true}));
        QCOMPARE(LogLeser::meldungen(),
                 QStringList{QStringLiteral(
                     "Kürzel Ctrl+Alt+D: ChatGPT läuft und nutzt es laut eigener Einstellung ebenfalls")});
        // Not running: its stored setting is not read.
        a.arbeitsplatz.laufend.clear();
        a.manager.nachbarnPruefen();
        QVERIFY(!a.konflikt.nachbar());
        // The entry lies in the other program's suite, not in the standard settings, so the test
        // takes it out itself.
        suite->remove(QStringLiteral("KeyboardShortcuts_toggleLauncher"));
    }

    void nachpruefungEinmalNachDerLetztenMeldung()
    {
        Aufbau a;
        a.manager.einrichten(a.aktionen());
        // Stands in for a counter of checks: a check announces the state even when it has not
        // changed, and here it stays "not taken" throughout. The check made by einrichten is
        // already over and does not count.
        QSignalSpy pruefungen(&a.konflikt, &KuerzelKonflikt::diktatBelegtGeaendert);
        const QString krunner = QStringLiteral("org.kde.krunner");
        for (int i = 0; i < 3; ++i) {
            a.arbeitsplatz.starten(krunner);
            a.uhr.vorspulen(150ms);
            a.arbeitsplatz.beenden(krunner);
            a.uhr.vorspulen(150ms);
        }
        // Programs outside the table do not count.
        a.arbeitsplatz.starten(QStringLiteral("org.example.Editor"));
        // The last krunner message came 150 ms before the loop ended, so this stops 1999 ms after
        // it. Since the first message 900 + 1849 = 2749 ms have passed; the count of 0 thus shows
        // that later messages restart the wait.
        a.uhr.vorspulen(1999ms - 150ms);
        QCOMPARE(pruefungen.size(), 0);
        // Now 1999 + 151 = 2150 ms after the last message, and the check must have run.
        a.uhr.vorspulen(1ms + 150ms);
        QCOMPARE(pruefungen.size(), 1);
        // The check is made once, not repeated at an interval, so ten more seconds add nothing.
        a.uhr.vorspulen(10s);
        QCOMPARE(pruefungen.size(), 1);
    }
};

// The moc file included after this is needed because the Q_OBJECT class is defined in a source
// file, not in a header.
WORTFANG_TEST_GUI_MAIN(TestHotkeyManager)
#include "tst_HotkeyManager.moc"
