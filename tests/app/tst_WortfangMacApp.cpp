/*
 * Drives the application's launch, its settings requests and its shutdown through a table of
 * injected steps. Aufzeichnung fills the table with lambdas that note their name in schritte. A
 * test builds a WortfangMacApp from it, lets queued work run with abarbeiten(), moves the TestUhr
 * forward by hand and compares what was noted. The lambdas hold the recorder's address, so it is
 * declared before the app and outlives it. The user defaults, the log, the InstanzDienst and the
 * top-level windows are shared by the process: init() empties the first two, cleanup() closes the
 * windows, and a test that writes to InstanzDienst resets it itself.
 */
#include "LogLeser.h"
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestUhr.h"

#include "app/ansicht/EigenesEinstellungsfenster.h"
#include "app/ansicht/WortfangAppDelegate.h"
#include "app/ansicht/WortfangMacApp.h"
#include "audio/AppleModellStatus.h"
#include "einstellungen/Fenstermenue.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Feierabend.h"
#include "grund/UserDefaults.h"
#include "grund/Warten.h"
#include "instanz/linux/InstanzDienst.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

using namespace std::chrono_literals;

namespace {

// Has finished by the time it returns, because a QCoro task starts running at once and nothing in
// here suspends.
QCoro::Task<> nichts()
{
    // This keyword is what makes the function a coroutine; without it there would be no task to
    // return.
    co_return;
}

// Finishes when the test clock has been moved on by dauer, not when real time has passed. The
// clock is taken by reference, so it has to live as long as the suspended task.
QCoro::Task<> spaeter(Uhr& uhr, std::chrono::milliseconds dauer)
{
    co_await schlafen(uhr, dauer, Abbruch::nie());
}

int zaehlen(const QString& meldung)
{
    // Narrowed to int so that both sides of the QCOMPAREs have the type of the literals they are
    // compared with.
    return int(LogLeser::meldungen().count(meldung));
}

const QString eigenesFensterZeile =
    QStringLiteral("Einstellungen: showSettingsWindow: ohne Fenster — eigenes Fenster geöffnet");
// Has to match the logged line character for character, the dash included. After a rewording the
// rows that expect one line fail, but the rows that expect none would go on passing.
const QString ohneMenueZeile = QStringLiteral("Menü-Symbol: kein Infobereich gefunden — Einstellungsfenster geöffnet");

// Launch steps that only write down that they ran; the decisions read the values set here.
struct Aufzeichnung {
    // Names in the order of the calls. Tests clear it after the start-up to see just what a later
    // request adds.
    QStringList schritte;
    // Stands before status, whose initializer takes it: members are constructed in the order of
    // their declaration.
    TestUhr uhr;
    AppleModellStatus status{uhr, UserDefaults::standard()};
    Fenstermenue fenstermenue;
    // Read by the lambda at the moment of the call, so a test may still change it after the app
    // was built.
    bool ausserhalb = false;
    // What menueZeigen answers. It is asked during the queued start-up, so it has to be set before
    // the event loop runs.
    bool tray = true;
    // Counted apart from schritte, so that fetches do not disturb the compared order.
    int abrufe = 0;
    // Zero makes the language choice a task that is finished at once; a larger value makes it wait
    // on uhr.
    std::chrono::milliseconds wahlDauer{0};
    // What the settings window's own action does.
    std::function<void()> aktion;
    // The own settings window: the real one when set.
    bool echtesEigenesFenster = false;

    // The lambdas capture this recorder, not a copy of its values. It must stay where it is for as
    // long as the app may call a step.
    WortfangMacApp::Schritte schritteFuer()
    {
        WortfangMacApp::Schritte s;
        // Keeps the bare pointer to the name, which is enough because the callers pass string
        // literals, and those live as long as the program.
        const auto notiz = [this](const char* name) { return [this, name] { schritte.append(QLatin1String(name)); }; };
        s.absturzSchutz = notiz("absturzSchutz");
        s.vorgabenRegistrieren = notiz("vorgabenRegistrieren");
        s.einzelInstanz = notiz("einzelInstanz");
        s.mitteilungen = notiz("mitteilungen");
        s.herzschlag = notiz("herzschlag");
        s.wache = notiz("wache");
        s.werksvorgaben = notiz("werksvorgaben");
        // Written out because this step is called with the app as its argument, and the lambdas
        // that notiz makes take none.
        s.anfrageBeobachten = [this](WortfangMacApp&) { schritte.append(QStringLiteral("anfrageBeobachten")); };
        s.bedienungshilfenFrist = notiz("bedienungshilfenFrist");
        s.kurzbefehle = notiz("kurzbefehle");
        s.toene = notiz("toene");
        s.mikrofonWiederherstellen = notiz("mikrofonWiederherstellen");
        s.containerVorlauf = notiz("containerVorlauf");
        // Noted when the choice begins, not when it ends: with a wahlDauer of 2000 ms the name is
        // in the list while the choice is still pending.
        s.erstsprache = [this] {
            schritte.append(QStringLiteral("erstsprache"));
            return wahlDauer.count() > 0 ? spaeter(uhr, wahlDauer) : nichts();
        };
        s.modellStatus = &status;
        s.sprachenLaden = notiz("sprachenLaden");
        s.controllerEinrichten = [this] {
            // The model check the set-up asks for must find the status waiting for the language.
            schritte.append(status.wartetAufErstsprache() ? QStringLiteral("controllerEinrichten (Status wartet)")
                                                          : QStringLiteral("controllerEinrichten"));
        };
        s.starterWortschatz = notiz("starterWortschatz");
        s.onboardingZeigen = notiz("onboardingZeigen");
        s.wortschatzSync = notiz("wortschatzSync");
        s.updater = notiz("updater");
        s.menueZeigen = [this] {
            schritte.append(QStringLiteral("menueZeigen"));
            return tray;
        };
        s.fenstermenue = &fenstermenue;
        s.ausserhalbProgrammeOrdner = [this] { return ausserhalb; };
        s.programmPfad = [] { return QStringLiteral("~/bau/wortfang"); };
        s.einstellungen = &UserDefaults::standard();
        s.uhr = &uhr;
        s.flagsAbruf = [this] {
            ++abrufe;
            return nichts();
        };
        // Notes the request before it runs the action. An unset aktion is skipped, since calling
        // an empty std::function throws.
        s.einstellungsfensterAnfragen = [this] {
            schritte.append(QStringLiteral("einstellungsfensterAnfragen"));
            if (aktion)
                aktion();
        };
        // Notes the fallback even when no window is made, so most tests can count it without a
        // real window on the screen.
        s.eigenesEinstellungsfenster = [this] {
            schritte.append(QStringLiteral("eigenesEinstellungsfenster"));
            if (echtesEigenesFenster)
                WortfangMacApp::eigenesEinstellungsfenster();
        };
        s.abtreten = notiz("abtreten");
        return s;
    }

    // The steps after `ab` (the start-up's queue has run).
    QStringList nach(const QString& ab) const { return schritte.mid(schritte.indexOf(ab) + 1); }
};

// Several passes, because work done in one may queue more for the next. No time passes on the
// TestUhr here: a task that waits for it stays suspended until a test calls vorspulen().
void abarbeiten()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

void fensterSchliessen()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        w->close();
        w->deleteLater();
    }
    // Deferred deletes are sent by hand, because processEvents() outside a running event loop
    // leaves them in the queue. The windows would otherwise live on into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    abarbeiten();
}

// A window that comes up for the settings request.
QWidget* fensterOeffnen(const QString& name, Qt::WindowType art = Qt::Window)
{
    // Has no parent and so no owner; fensterSchliessen() finds it among the top-level widgets and
    // deletes it.
    auto* w = new QWidget(nullptr, art);
    w->setObjectName(name);
    w->show();
    return w;
}

} // namespace

class TestWortfangMacApp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        standardLeeren();
        LogLeser::leeren();
        // Set after the defaults were emptied, which would remove it again. Tests thus begin as a
        // finished installation, and those about the onboarding overwrite the value.
        UserDefaults::standard().set(Einstellung::onboardingErledigt.name(), true);
    }
    // Also runs when a check has left the test early. A window that stayed open could pass for the
    // settings window of the next test.
    void cleanup() { fensterSchliessen(); }

    void startReihenfolge()
    {
        Aufzeichnung a;
        // Put there for the start-up to remove; its absence is checked at the end.
        UserDefaults::standard().set(Einstellung::mitschriftModi.name(), QStringLiteral("note"));
        WortfangMacApp app(a.schritteFuer());
        const QStringList initialisierer{QStringLiteral("absturzSchutz"), QStringLiteral("vorgabenRegistrieren"),
                                         QStringLiteral("einzelInstanz"), QStringLiteral("mitteilungen"),
                                         QStringLiteral("herzschlag"),    QStringLiteral("wache"),
                                         QStringLiteral("werksvorgaben"), QStringLiteral("anfrageBeobachten")};
        // The start-up task waits for the main thread to be free.
        QCOMPARE(a.schritte, initialisierer);
        // Building the app fetches nothing; the first fetch belongs to the queued start-up.
        QCOMPARE(a.abrufe, 0);

        abarbeiten();
        // The dictation key first, the tray right after it.
        QCOMPARE(a.schritte,
                 (initialisierer + QStringList{QStringLiteral("kurzbefehle"), QStringLiteral("menueZeigen"),
                                               QStringLiteral("bedienungshilfenFrist"), QStringLiteral("toene"),
                                               QStringLiteral("mikrofonWiederherstellen"),
                                               QStringLiteral("containerVorlauf"), QStringLiteral("sprachenLaden"),
                                               QStringLiteral("controllerEinrichten (Status wartet)"),
                                               QStringLiteral("starterWortschatz"), QStringLiteral("wortschatzSync"),
                                               QStringLiteral("updater"),
                                               // The first-language choice runs after the start-up task.
                                               QStringLiteral("erstsprache")}));
        // The remote-flag fetch ran first (switch missing = on).
        QCOMPARE(a.abrufe, 1);
        QVERIFY(!UserDefaults::standard().contains(Einstellung::mitschriftModi.name()));
        // The controller was set up while the status still waited. Here the choice finishes at
        // once, so the wait is over after the same run of the queue.
        QVERIFY(!a.status.wartetAufErstsprache());
    }

    // Three inputs, then three expected results. An invalid QVariant stands for a start without a
    // stored answer and leads to the onboarding just as false does. The own settings window is
    // expected when there is neither a tray nor an onboarding: of the three rows without a tray,
    // that is the one with the onboarding done and the program in its place.
    void onboardingUndMenue_data()
    {
        QTest::addColumn<QVariant>("erledigt");
        QTest::addColumn<bool>("ausserhalb");
        QTest::addColumn<bool>("tray");
        QTest::addColumn<bool>("onboarding");
        QTest::addColumn<bool>("ausserhalbZeile");
        QTest::addColumn<bool>("eigenesFenster");

        QTest::addRow("erledigt, installiert") << QVariant(true) << false << true << false << false << false;
        QTest::addRow("nie gesetzt") << QVariant() << false << true << true << false << false;
        QTest::addRow("abgebrochen") << QVariant(false) << false << true << true << false << false;
        QTest::addRow("erledigt, außerhalb") << QVariant(true) << true << true << true << true << false;
        QTest::addRow("ohne Tray") << QVariant(true) << false << false << false << false << true;
        // The onboarding shows the user that the program runs; the settings do not open beside it.
        QTest::addRow("außerhalb, ohne Tray") << QVariant(true) << true << false << true << true << false;
        QTest::addRow("erster Start ohne Tray") << QVariant() << false << false << true << false << false;
    }
    void onboardingUndMenue()
    {
        QFETCH(QVariant, erledigt);
        QFETCH(bool, ausserhalb);
        QFETCH(bool, tray);
        QFETCH(bool, onboarding);
        QFETCH(bool, ausserhalbZeile);
        QFETCH(bool, eigenesFenster);

        // Replaces the true that init() stored, and has to happen before the app is built and
        // reads it.
        UserDefaults::standard().set(Einstellung::onboardingErledigt.name(), erledigt);
        Aufzeichnung a;
        a.ausserhalb = ausserhalb;
        a.tray = tray;
        WortfangMacApp app(a.schritteFuer());
        abarbeiten();

        QCOMPARE(a.schritte.contains(QStringLiteral("onboardingZeigen")), onboarding);
        if (onboarding) // after the starter vocabulary, before the sync
            QCOMPARE(a.nach(QStringLiteral("starterWortschatz")).first(), QStringLiteral("onboardingZeigen"));
        QCOMPARE(zaehlen(QStringLiteral("Start außerhalb des Programme-Ordners: ~/bau/wortfang")),
                 ausserhalbZeile ? 1 : 0);
        // The two log lines exclude each other: a row expects one of the first and none of the
        // second, or the reverse.
        QCOMPARE(zaehlen(QStringLiteral("Start: installierte Kopie ~/bau/wortfang")), ausserhalbZeile ? 0 : 1);
        QCOMPARE(a.schritte.count(QStringLiteral("eigenesEinstellungsfenster")), eigenesFenster ? 1 : 0);
        QCOMPARE(zaehlen(ohneMenueZeile), eigenesFenster ? 1 : 0);
        // Without a tray host, whichever window shows holds the tray menu's entries.
        QCOMPARE(a.fenstermenue.ohneInfobereich(), !tray);
    }

    // The end is the shorter of the choice and five seconds: a choice of 2000 ms ends the wait at
    // 2000, one of 60000 ms is cut off at 5000.
    void erstspracheWirdHoechstensFuenfSekundenAbgewartet_data()
    {
        QTest::addColumn<int>("wahlMs");
        QTest::addColumn<int>("endeMs");
        QTest::addRow("bestehende Installation: sofort") << 0 << 0;
        QTest::addRow("Wahl nach 2 s") << 2000 << 2000;
        QTest::addRow("Wahl hängt") << 60000 << 5000;
    }
    void erstspracheWirdHoechstensFuenfSekundenAbgewartet()
    {
        QFETCH(int, wahlMs);
        QFETCH(int, endeMs);
        Aufzeichnung a;
        a.wahlDauer = std::chrono::milliseconds(wahlMs);
        WortfangMacApp app(a.schritteFuer());
        abarbeiten();
        QVERIFY(a.schritte.contains(QStringLiteral("erstsprache")));
        // With an end of 0 the clock is not moved at all: the wait must already be over once the
        // queue has run.
        if (endeMs > 0) {
            // Pins the moment from both sides. For the choice after 2 s the clock goes to 1999 ms,
            // where the status still waits, and then to 2000.
            a.uhr.vorspulen(std::chrono::milliseconds(endeMs - 1));
            abarbeiten();
            QVERIFY(a.status.wartetAufErstsprache());
            a.uhr.vorspulen(1ms);
            abarbeiten();
        }
        QVERIFY(!a.status.wartetAufErstsprache());
    }

    void flagsAbrufLiestDenSchalterBeiJedemAnlass()
    {
        UserDefaults::standard().set(Einstellung::labsAbrufAktiv.name(), false);
        Aufzeichnung a;
        WortfangMacApp app(a.schritteFuer());
        abarbeiten();
        QCOMPARE(a.abrufe, 0);

        UserDefaults::standard().set(Einstellung::labsAbrufAktiv.name(), true);
        // The signal is emitted by hand, so no real window has to gain the focus. The count is
        // right directly afterwards, without a run of the event loop.
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(a.abrufe, 1);
        // The second trigger is time: half an hour on the test clock brings one more fetch.
        a.uhr.vorspulen(1800s);
        QCOMPARE(a.abrufe, 2);

        UserDefaults::standard().set(Einstellung::labsAbrufAktiv.name(), false);
        // With the switch off, both triggers still come, but the count stays at 2.
        a.uhr.vorspulen(1800s);
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(a.abrufe, 2);

        // Installed once: a second call adds no triggers.
        UserDefaults::standard().set(Einstellung::labsAbrufAktiv.name(), true);
        // If this call connected a second time, the single activation below would raise the count
        // from 2 to 4 instead of 3.
        app.startBeobachter();
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(a.abrufe, 3);
    }

    // schonOffen is the object name of a window opened before the request: "-" stands for one
    // without a name, empty for none. In aktion, "panel" opens a tool window and "fenster" a
    // nameless normal one; other text becomes the name of the window it opens, and empty opens
    // nothing.
    void einstellungenZeigen_data()
    {
        QTest::addColumn<bool>("erledigt");
        QTest::addColumn<bool>("ausserhalb");
        QTest::addColumn<QString>("schonOffen");
        QTest::addColumn<QString>("aktion");
        QTest::addColumn<QStringList>("erwartet");

        const QString anfrage = QStringLiteral("einstellungsfensterAnfragen");
        const QString eigenes = QStringLiteral("eigenesEinstellungsfenster");
        QTest::addRow("Onboarding nicht erledigt")
            << false << false << QString() << QString() << QStringList{QStringLiteral("onboardingZeigen")};
        QTest::addRow("außerhalb des Programme-Ordners")
            << true << true << QString() << QString() << QStringList{QStringLiteral("onboardingZeigen")};
        // The name is in capitals, so a match that minded the case would fail this row.
        QTest::addRow("Einstellungsfenster schon sichtbar")
            << true << false << QStringLiteral("Wortfang_SETTINGS") << QString() << QStringList{};
        QTest::addRow("Aktion öffnet das Einstellungsfenster")
            << true << false << QString() << QStringLiteral("com_settings_fenster") << QStringList{anfrage};
        // A new normal window is enough to hold the fallback back, even without a name. The tool
        // window of the next row is not.
        QTest::addRow("Aktion öffnet ein anderes Fenster")
            << true << false << QString() << QStringLiteral("fenster") << QStringList{anfrage};
        QTest::addRow("Aktion öffnet nur ein Panel")
            << true << false << QString() << QStringLiteral("panel") << QStringList{anfrage, eigenes};
        QTest::addRow("Aktion öffnet nichts")
            << true << false << QString() << QString() << QStringList{anfrage, eigenes};
        // A window without a name is no settings window, and was visible before the request.
        QTest::addRow("namenloses Fenster war schon offen")
            << true << false << QStringLiteral("-") << QString() << QStringList{anfrage, eigenes};
    }
    void einstellungenZeigen()
    {
        QFETCH(bool, erledigt);
        QFETCH(bool, ausserhalb);
        QFETCH(QString, schonOffen);
        QFETCH(QString, aktion);
        QFETCH(QStringList, erwartet);

        UserDefaults::standard().set(Einstellung::onboardingErledigt.name(), erledigt);
        Aufzeichnung a;
        WortfangMacApp app(a.schritteFuer());
        abarbeiten();
        // Changed after the start-up, so the request itself has to ask again where the program
        // lies. The list is cleared because the start-up may have noted an onboarding too.
        a.ausserhalb = ausserhalb;
        a.schritte.clear();
        QWidget* vorher = nullptr;
        if (!schonOffen.isEmpty())
            vorher = fensterOeffnen(schonOffen == u"-" ? QString() : schonOffen);
        if (aktion == u"panel")
            a.aktion = [] { fensterOeffnen(QStringLiteral("werkzeug"), Qt::Tool); };
        else if (aktion == u"fenster")
            a.aktion = [] { fensterOeffnen(QString()); };
        else if (!aktion.isEmpty())
            a.aktion = [aktion] { fensterOeffnen(aktion); };

        // What the running copy tells the start command it shows, as it shows it.
        const bool einrichtung = erwartet.contains(QStringLiteral("onboardingZeigen"));
        QCOMPARE(app.zeigtEinrichtung(), einrichtung);
        app.delegate().beobachten(InstanzDienst::shared());
        QCOMPARE(InstanzDienst::shared().anzeige(),
                 einrichtung ? QStringLiteral("einrichtung") : QStringLiteral("einstellungen"));
        // The service is shared by the process, so its value is emptied again and does not reach
        // the next row.
        InstanzDienst::shared().setAnzeige({});

        app.einstellungenZeigen();
        if (vorher && !vorher->objectName().isEmpty())
            QCOMPARE(WortfangMacApp::sichtbaresFenster(), vorher);
        // The own window waits 0.4 s for the settings window to come up.
        a.uhr.vorspulen(399ms);
        QVERIFY(!a.schritte.contains(QStringLiteral("eigenesEinstellungsfenster")));
        // The last millisecond of the 400. Rows that found a window by then must not gain the
        // fallback here.
        a.uhr.vorspulen(1ms);
        QCOMPARE(a.schritte, erwartet);
    }

    void eigenesFensterEinmalUndVergessenNachDemSchliessen()
    {
        Aufzeichnung a;
        a.echtesEigenesFenster = true;
        WortfangMacApp app(a.schritteFuer());
        abarbeiten();

        app.einstellungenZeigen();
        a.uhr.vorspulen(400ms);
        EigenesEinstellungsfenster* fenster = EigenesEinstellungsfenster::offenes();
        QVERIFY(fenster);
        QVERIFY(fenster->isVisible());
        QCOMPARE(fenster->objectName(), QStringLiteral("wortfang_Settings_rueckweg"));
        QCOMPARE(fenster->windowTitle(), QStringLiteral("Wortfang"));
        // The tabs' size at least; larger when the user makes it so.
        QCOMPARE(fenster->size(), QSize(560, 620));
        QCOMPARE(fenster->minimumSize(), QSize(560, 620));
        QVERIFY(fenster->maximumSize().height() > 620);
        QVERIFY(fenster->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(fenster->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!fenster->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        // The frame's centre may be off by a pixel in each direction, since the centre of an even
        // width or height falls between two pixels.
        const QPoint mitte = QGuiApplication::primaryScreen()->availableGeometry().center();
        QVERIFY((fenster->frameGeometry().center() - mitte).manhattanLength() <= 2);
        QCOMPARE(zaehlen(eigenesFensterZeile), 1);

        // The own window counts as a settings window: a second request only brings it forward.
        QCOMPARE(WortfangMacApp::sichtbaresFenster(), fenster);
        // Emptied so that the empty list below shows that a request with the window open neither
        // asks again nor falls back.
        a.schritte.clear();
        app.einstellungenZeigen();
        a.uhr.vorspulen(400ms);
        QCOMPARE(a.schritte, QStringList{});
        WortfangMacApp::eigenesEinstellungsfenster();
        QCOMPARE(EigenesEinstellungsfenster::offenes(), fenster);
        QCOMPARE(zaehlen(eigenesFensterZeile), 1);

        // Closing forgets it; the next request makes a new one and says so again.
        fenster->close();
        // Polled, because the closed window may be gone only after the event loop has run.
        QTRY_VERIFY(!EigenesEinstellungsfenster::offenes());
        app.einstellungenZeigen();
        a.uhr.vorspulen(400ms);
        QVERIFY(EigenesEinstellungsfenster::offenes());
        // The log is emptied before a test and not within it, so 2 counts both openings.
        QCOMPARE(zaehlen(eigenesFensterZeile), 2);
    }

    void wiederOeffnenZeigtDieEinstellungenUndAntwortetNein()
    {
        Aufzeichnung a;
        WortfangMacApp app(a.schritteFuer());
        abarbeiten();
        a.schritte.clear();
        QCOMPARE(app.delegate().wiederOeffnen(true), false);
        // The fallback is not in the list because the clock has not been moved through its 400 ms.
        QCOMPARE(a.schritte, QStringList{QStringLiteral("einstellungsfensterAnfragen")});
    }

    // Last: the program's end comes once per process. The end may wait up to 30 s for a downloaded
    // model to reach the disk (as everything that waits for the end, on its token); by then this
    // copy has stepped down, so a start meanwhile, a restart too, runs instead of handing over to it.
    void endeTrittZurueckBevorEsWartet()
    {
        Aufzeichnung a;
        WortfangMacApp app(a.schritteFuer());
        abarbeiten();
        a.schritte.clear();
        QObject wartet;
        // Stands in for whatever waits on the token. Its entry comes at the moment the token
        // fires, so its place behind "abtreten" shows the order of the two.
        Feierabend::abbruch().beiAbbruch(&wartet, [&a] { a.schritte.append(QStringLiteral("wartet")); });
        app.feierabend();
        QCOMPARE(a.schritte, (QStringList{QStringLiteral("abtreten"), QStringLiteral("wartet")}));
    }
};

WORTFANG_TEST_WIDGET_MAIN(TestWortfangMacApp)
#include "tst_WortfangMacApp.moc"
