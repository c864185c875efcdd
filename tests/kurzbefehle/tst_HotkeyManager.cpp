#include "HotkeyAufbau.h"
#include "LogLeser.h"
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestTastenGreifer.h"
#include "TestUhr.h"

#include "grund/UserDefaults.h"
#include "kurzbefehle/HotkeyManager.h"
#include "kurzbefehle/KuerzelKonflikt.h"
#include "kurzbefehle/Kurzbefehle.h"

#include <QGuiApplication>
#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

const QKeyCombination altLeer(Qt::AltModifier, Qt::Key_Space);
const QKeyCombination escape(Qt::Key_Escape);

// The manager with doubles of the platform around it.
struct Aufbau : HotkeyAufbau<TestTastenGreifer> {
    QStringList gerufen;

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
        QVERIFY(!a.greifer.protokoll.contains(QStringLiteral("+Esc")));

        // A second set-up changes nothing: no second handler per name.
        a.manager.einrichten(a.aktionen());
        for (const QString& name : Kurzbefehle::namen())
            a.greifer.druecken(*a.kurzbefehle.kuerzel(name));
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
        QVERIFY(a.gerufen.isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(a.gerufen, QStringList{QStringLiteral("diktat")});
    }

    void escapeNurWaehrendEinLaufGeht()
    {
        Aufbau a;
        a.manager.einrichten(a.aktionen());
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
        QCOMPARE(HotkeyManager::beschaeftigtText(true), QStringLiteral("Wortfang startet noch — gleich geht’s los"));
        QCOMPARE(HotkeyManager::beschaeftigtText(false),
                 QStringLiteral("Wortfang verarbeitet noch — gleich wieder bereit"));
        QCOMPARE(HotkeyManager::beschaeftigtDauer, 2000ms);
    }

    void pruefungFindetBelegtUndNachbarn()
    {
        Aufbau a;
        a.arbeitsplatz.laufend = {QStringLiteral("com.raycast.macos")};
        a.manager.einrichten(a.aktionen());
        QCOMPARE(a.konflikt.nachbar(), std::optional(KuerzelNachbarn::Treffer{QStringLiteral("Raycast"), false}));
        QVERIFY(!a.konflikt.diktatBelegt());
        QCOMPARE(LogLeser::meldungen(),
                 QStringList{QStringLiteral("Kürzel Alt+Space: Raycast läuft und nutzt es ab Werk vermutlich auch")});

        // The same finding again is not logged again; the state is announced anyway.
        QSignalSpy nachbar(&a.konflikt, &KuerzelKonflikt::nachbarGeaendert);
        a.manager.nachbarnPruefen();
        QCOMPARE(nachbar.size(), 1);
        QCOMPARE(LogLeser::meldungen().size(), 1);

        // Another program takes the key: the probe finds it, with our own grab let go for the probe.
        a.greifer.fremd.append(altLeer);
        a.greifer.protokoll.clear();
        a.manager.nachbarnPruefen();
        QVERIFY(a.konflikt.diktatBelegt());
        QCOMPARE(a.greifer.protokoll.mid(0, 3), (QStringList{QStringLiteral("-Alt+Space"), QStringLiteral("+Alt+Space"),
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
        QVERIFY(!a.konflikt.nachbar());
        QVERIFY(!a.konflikt.hinweisText());
    }

    void chatgptLautEigenerEinstellung()
    {
        Aufbau a;
        UserDefaults* suite = UserDefaults::suite(QStringLiteral("com.openai.chat"));
        QVERIFY(suite);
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
        suite->remove(QStringLiteral("KeyboardShortcuts_toggleLauncher"));
    }

    void nachpruefungEinmalNachDerLetztenMeldung()
    {
        Aufbau a;
        a.manager.einrichten(a.aktionen());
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
        a.uhr.vorspulen(1999ms - 150ms);
        QCOMPARE(pruefungen.size(), 0);
        a.uhr.vorspulen(1ms + 150ms);
        QCOMPARE(pruefungen.size(), 1);
        a.uhr.vorspulen(10s);
        QCOMPARE(pruefungen.size(), 1);
    }
};

WORTFANG_TEST_GUI_MAIN(TestHotkeyManager)
#include "tst_HotkeyManager.moc"
