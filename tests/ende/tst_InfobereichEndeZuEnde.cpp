#include "EndeZuEnde.h"
#include "LogLeser.h"
#include "TestMain.h"
#include "X11Hilfen.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"

#include <QDBusConnection>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;
using namespace EndeZuEnde;

namespace {

const QString einrichten = u"Wortfang einrichten"_s;
const QString einstellungen = u"Wortfang-Einstellungen"_s;
// The settings window the start opens by itself.
const QString eigenesFenster = u"Wortfang"_s;

std::optional<Bedienelement> knopf(qint64 pid, const QString& name)
{
    return element(pid, Rolle::knopf, name);
}

std::optional<Bedienelement> beschriftung(qint64 pid, const QString& teil)
{
    return element(pid, Rolle::beschriftung, [&](const QString& n) { return n.contains(teil); });
}

} // namespace

// The installed `wortfang` on a desktop without a tray host (stock GNOME without the AppIndicator
// extension: nothing on the session bus, no XEmbed tray) and on one whose panel has a tray host (the
// test plays its StatusNotifier watcher). Without one, the set-up's closing notes say where the
// program lives instead, the set-up window holds the tray menu's entries, "Fertig" leaves the
// settings window open in the menu's place, and the settings window of every later start holds the
// entries too: "Verlauf …" opens the history, "Beenden" ends the program. With a tray host the notes
// name the tray and no window shows the entries; the tray menu's "Beenden" ends the program.
class TestInfobereichEndeZuEnde : public QObject {
    Q_OBJECT

    QTemporaryDir m_ordner;
    Installation m_installation;
    Infobereich m_infobereich;
    std::unique_ptr<Fensterverwaltung> m_wm;
    std::unique_ptr<QProcess> m_wortfang;

    qint64 pid() const { return m_wortfang->processId(); }

    void starten(bool infobereich)
    {
        if (infobereich)
            QVERIFY(m_infobereich.anmelden());
        m_wortfang = m_installation.starten(programmUmgebung(m_ordner.path()));
        QVERIFY(m_wortfang->waitForStarted(10000));
        QTRY_COMPARE_WITH_TIMEOUT(busBesitzer(), pid(), 30000);
        if (infobereich)
            QTRY_COMPARE_WITH_TIMEOUT(m_infobereich.eintraege().size(), 1, 30000);
    }

    // Every entry of the tray menu that a window may offer: shown or not, as `gezeigt` says. False
    // (and the entry logged) at the first one that is not.
    bool eintraegeGezeigt(const QStringList& eintraege, bool gezeigt)
    {
        for (const QString& eintrag : eintraege) {
            if (knopf(pid(), eintrag).has_value() != gezeigt) {
                qWarning("%s: %s", qPrintable(eintrag), gezeigt ? "fehlt" : "gezeigt");
                return false;
            }
        }
        return true;
    }

    // The program ended by its own "Beenden": in time, by itself, with exit code 0.
    void regulaerZuEnde()
    {
        QVERIFY(m_wortfang->waitForFinished(20000));
        QCOMPARE(m_wortfang->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_wortfang->exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(busBesitzer(), qint64(-1), 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!umgebungDa(Ton::entbehrlich))
            QSKIP("needs scripts/testumgebung.sh");
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QVERIFY(m_ordner.isValid());
        QVERIFY(m_installation.ok());
        // The windows' controls are read on the accessibility bus.
        QVERIFY(X11Hilfen::bedienungshilfenSchalten(true));
        m_wm = std::make_unique<Fensterverwaltung>(m_ordner.path());
        QVERIFY(m_wm->laeuft());
        QVERIFY(erkennerSkriptSchreiben(m_ordner.path(), u" hallo"_s, u" hallo welt"_s));
    }

    void init() { LogLeser::leeren(); }

    void cleanup()
    {
        if (m_wortfang)
            hilfsprogrammBeenden(*m_wortfang, 20000);
        m_wortfang.reset();
        m_infobereich.abmelden();
        QTRY_COMPARE_WITH_TIMEOUT(busBesitzer(), qint64(-1), 10000);
    }

    void cleanupTestCase()
    {
        X11Hilfen::bedienungshilfenSchalten(false);
        m_wm.reset();
    }

    void einrichtung_data()
    {
        QTest::addColumn<bool>("infobereich");
        QTest::addColumn<QString>("satz");
        QTest::addRow("ohne Infobereich")
            << false
            << u"Dieser Desktop hat keinen Infobereich für das Wortfang-Symbol: Nach „Fertig“ geht an seiner Stelle "
               "das Einstellungsfenster auf"_s;
        QTest::addRow("mit Infobereich") << true
                                         << u"Nach „Fertig“ wohnt Wortfang im Infobereich der Leiste — kein eigenes "
                                            "Fenster."_s;
    }
    void einrichtung()
    {
        QFETCH(bool, infobereich);
        QFETCH(QString, satz);
        // A new user: nothing stored but the dictation language.
        UserDefaults& s = UserDefaults::standard();
        for (const QString& k : s.storedKeys())
            s.remove(k);
        Einstellung::languageCode.schreiben(u"de-DE"_s);

        const QStringList alleEintraege{u"Verlauf …"_s, u"Letztes einfügen"_s, u"Einstellungen …"_s, u"Beenden"_s};
        starten(infobereich);
        QTRY_VERIFY_WITH_TIMEOUT(fensterDa(pid(), einrichten), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(fensterAktivGemeldet(pid(), einrichten), std::optional<bool>(true), 30000);
        // Once the window's controls are on the accessibility bus.
        QTRY_VERIFY_WITH_TIMEOUT(knopf(pid(), u"Weiter"_s).has_value(), 20000);
        QVERIFY(eintraegeGezeigt(alleEintraege, !infobereich));

        // "Weiter" to the last page, whose closing notes say where the program lives now.
        QVERIFY(taste(u"Return"_s));
        QTRY_COMPARE_WITH_TIMEOUT(zaehlen(u"Onboarding: Seite 2 von 2"_s), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(beschriftung(pid(), satz).has_value(), 10000);
        QCOMPARE(beschriftung(pid(), u"Infobereich der Leiste"_s).has_value(), infobereich);
        QVERIFY(eintraegeGezeigt(alleEintraege, !infobereich));

        // "Fertig": without a tray the settings window takes the menu's place, with its entries.
        QVERIFY(taste(u"Return"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!fensterDa(pid(), einrichten), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(UserDefaults::standard().boolean(Einstellung::onboardingErledigt.name()), 10000);
        if (infobereich) {
            QTest::qWait(1500); // nothing to wait on but the absence of a window
            QVERIFY(!fensterDa(pid(), einstellungen));
            QCOMPARE(fensterZahl(pid(), eigenesFenster), 0);
            QVERIFY(m_infobereich.waehlen(u"Beenden"_s));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(fensterDa(pid(), einstellungen), 10000);
            std::optional<Bedienelement> beenden;
            QTRY_VERIFY_WITH_TIMEOUT((beenden = knopf(pid(), u"Beenden"_s)).has_value(), 20000);
            QVERIFY(klicken(*beenden));
        }
        regulaerZuEnde();
    }

    void einstellungsfenster_data()
    {
        QTest::addColumn<bool>("infobereich");
        QTest::addRow("ohne Infobereich") << false;
        QTest::addRow("mit Infobereich") << true;
    }
    void einstellungsfenster()
    {
        QFETCH(bool, infobereich);
        eingerichtet();
        starten(infobereich);
        const QStringList eintraege{u"Verlauf …"_s, u"Letztes einfügen"_s, u"Einrichtung …"_s, u"Beenden"_s};
        if (infobereich) {
            // The start opens no window; the tray menu's "Einstellungen …" does, without the entries.
            QVERIFY(QTest::qWaitFor([&] { return m_infobereich.waehlen(u"Einstellungen …"_s); }, 20000));
            QTRY_VERIFY_WITH_TIMEOUT(fensterDa(pid(), einstellungen), 15000);
            QCOMPARE(fensterZahl(pid(), eigenesFenster), 0);
            QTRY_VERIFY_WITH_TIMEOUT(element(pid(), Rolle::seitenreiter, u"Erkennung"_s).has_value(), 20000);
            QVERIFY(eintraegeGezeigt(eintraege, false));
            QVERIFY(m_infobereich.waehlen(u"Beenden"_s));
            regulaerZuEnde();
            return;
        }

        // The start opens the settings window in the menu's place; the window itself needs no
        // "Einstellungen …".
        QTRY_VERIFY_WITH_TIMEOUT(fensterDa(pid(), eigenesFenster), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(knopf(pid(), u"Beenden"_s).has_value(), 20000);
        QVERIFY(eintraegeGezeigt(eintraege, true));
        QVERIFY(!knopf(pid(), u"Einstellungen …"_s));
        // The same entries on every tab.
        const std::optional<Bedienelement> reiter = element(pid(), Rolle::seitenreiter, u"Erkennung"_s);
        QVERIFY(reiter && klicken(*reiter));
        QTRY_VERIFY_WITH_TIMEOUT(element(pid(), Rolle::passwortfeld, u"API-Schlüssel"_s).has_value(), 10000);
        QVERIFY(eintraegeGezeigt(eintraege, true));

        // "Verlauf …" opens the history as the menu's item does.
        const std::optional<Bedienelement> verlauf = knopf(pid(), u"Verlauf …"_s);
        QVERIFY(verlauf && klicken(*verlauf));
        QTRY_VERIFY_WITH_TIMEOUT(fensterDa(pid(), u"Verlauf"_s), 15000);
        QCOMPARE(zaehlen(u"Menü: Verlauf nicht verbunden"_s), 0);
        // Closed again with its Escape, so it covers nothing of the settings window.
        QTRY_COMPARE_WITH_TIMEOUT(fensterAktivGemeldet(pid(), u"Verlauf"_s), std::optional<bool>(true), 15000);
        QVERIFY(taste(u"Escape"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!fensterDa(pid(), u"Verlauf"_s), 10000);

        // "Einrichtung …" opens the set-up window again: without a tray the only way back to it.
        QVERIFY(!fensterDa(pid(), einrichten));
        const std::optional<Bedienelement> einrichtung = knopf(pid(), u"Einrichtung …"_s);
        QVERIFY(einrichtung && klicken(*einrichtung));
        QTRY_VERIFY_WITH_TIMEOUT(fensterDa(pid(), einrichten), 15000);
        QCOMPARE(zaehlen(u"Menü: Einrichtung nicht verbunden"_s), 0);

        // "Beenden" ends the program.
        std::optional<Bedienelement> beenden;
        QTRY_VERIFY_WITH_TIMEOUT((beenden = knopf(pid(), u"Beenden"_s)).has_value(), 10000);
        QVERIFY(klicken(*beenden));
        regulaerZuEnde();
    }

    // "Letztes einfügen" clicked in the settings window, which stands in front of the window the user
    // works in: the last dictation lands in the window that was active before ours, as the tray
    // menu's item pastes into the window that is active. When that window is closed meanwhile,
    // nothing is pasted, least of all into the program's own window.
    void letztesEinfuegenAusDemFenster()
    {
        if (!umgebungDa())
            QSKIP("needs the sound server of scripts/testumgebung.sh");
        eingerichtet();
        starten(false);
        QTRY_VERIFY_WITH_TIMEOUT(fensterDa(pid(), eigenesFenster), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(knopf(pid(), u"Letztes einfügen"_s).has_value(), 20000);
        const QString text = u"Hallo welt."_s;
        QVERIFY(diktieren(pid(), u"Hallo Welt"_s, text));

        // The user works in a window, then goes to the settings window and clicks the entry there.
        const auto insFenster = [this] {
            return X11Hilfen::aktivieren(qint32(pid()), 10000, eigenesFenster) &&
                   QTest::qWaitFor(
                       [this] { return fensterAktivGemeldet(pid(), eigenesFenster) == std::optional<bool>(true); },
                       10000);
        };
        Zielprozess ziel;
        QVERIFY(ziel.bereit());
        QVERIFY(X11Hilfen::aktivieren(ziel.pid()));
        QVERIFY(insFenster());
        std::optional<Bedienelement> einfuegen = knopf(pid(), u"Letztes einfügen"_s);
        QVERIFY(einfuegen && klicken(*einfuegen));
        const bool angekommen = ziel.warteAufText(u"zeile"_s, text, 20000);
        if (!angekommen) {
            for (const QString& m : LogLeser::meldungen())
                qDebug().noquote() << "Protokoll:" << m;
        }
        QVERIFY(angekommen);
        QCOMPARE(X11Hilfen::aktiverProzess(), std::optional<qint32>(ziel.pid()));

        // The window the user came from is closed while the settings window is in front.
        auto zweites = std::make_unique<Zielprozess>();
        QVERIFY(zweites->bereit());
        QVERIFY(X11Hilfen::aktivieren(zweites->pid()));
        QVERIFY(insFenster());
        zweites.reset();
        QTest::qWait(500); // the window manager has taken the window off the screen
        const int eingefuegt = zaehlen(u"Letztes einfügen: das Fenster davor ist nicht mehr da"_s);
        QVERIFY((einfuegen = knopf(pid(), u"Letztes einfügen"_s)) && klicken(*einfuegen));
        QTRY_COMPARE_WITH_TIMEOUT(zaehlen(u"Letztes einfügen: das Fenster davor ist nicht mehr da"_s), eingefuegt + 1,
                                  10000);
        QTest::qWait(1000); // nothing follows
        QCOMPARE(X11Hilfen::aktiverProzess(), std::optional<qint32>(qint32(pid())));
        QCOMPARE(ziel.zustand().value(u"zeile"_s).toString(), text);

        std::optional<Bedienelement> beenden;
        QTRY_VERIFY_WITH_TIMEOUT((beenden = knopf(pid(), u"Beenden"_s)).has_value(), 10000);
        QVERIFY(klicken(*beenden));
        regulaerZuEnde();
    }
};

WORTFANG_TEST_GUI_MAIN(TestInfobereichEndeZuEnde)
#include "tst_InfobereichEndeZuEnde.moc"
