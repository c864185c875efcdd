// The settings window's shortcut fields on a real X server under a window manager: keys typed through
// XTest (xdotool) as a user types them, clicks with the pointer, and the global shortcuts really
// grabbed on the root window. The focus alone records nothing and takes no hotkey away; a click
// records, and while it does even a combination this program or another one holds reaches the field;
// only what this display can hold is taken.
#include "../kurzbefehle/FremderClient.h"
#include "EinstellungsPruefstand.h"
#include "Tastaturbelegung.h"
#include "TestMain.h"
#include "X11Hilfen.h"

#include "einstellungen/ansicht/DiktatTabAnsicht.h"
#include "einstellungen/ansicht/MacEinstellungenFenster.h"
#include "einstellungen/ansicht/TabBausteine.h"
#include "grund/Einstellungsschluessel.h"
#include "kurzbefehle/Kurzbefehle.h"
#include "kurzbefehle/ansicht/KurzbefehlRekorder.h"
#include "kurzbefehle/linux/XcbTastenGreifer.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QTabBar>
#include <QTabWidget>

#include <memory>
#include <optional>

#include <X11/keysym.h>

namespace {

// Keys as xdotool names them ("ctrl+alt+d", "Escape"), one after the other, as typed.
bool tippen(const QStringList& folge)
{
    const bool ok =
        QProcess::execute(QStringLiteral("xdotool"),
                          QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")} +
                              folge) == 0;
    // Until the server has handed them to us.
    QTest::qWait(150);
    return ok;
}

bool xdotool(const QStringList& argumente)
{
    const bool ok = QProcess::execute(QStringLiteral("xdotool"), argumente) == 0;
    QTest::qWait(150);
    return ok;
}

// A click with the pointer into a recorder's field, left of its buttons.
bool insFeldKlicken(KurzbefehlRekorder* rekorder)
{
    const QPoint ort = rekorder->feld()->mapToGlobal(QPoint(8, rekorder->feld()->height() / 2));
    // "--sync" waits for the pointer to move, which it never does when it is there already.
    if (QCursor::pos() == ort)
        return xdotool({QStringLiteral("click"), QStringLiteral("1")});
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(ort.x()),
                    QString::number(ort.y()), QStringLiteral("click"), QStringLiteral("1")});
}

const QKeyCombination diktatKuerzel(Qt::ControlModifier | Qt::AltModifier, Qt::Key_J);

// The settings window on the real grabs, with the dictation's shortcut Ctrl+Alt+J (the window
// manager holds Alt+Space, its window menu) held and its presses counted.
struct Fenster {
    XcbTastenGreifer greifer;
    Kurzbefehle kurz;
    int diktate = 0;
    QWidget aussen;
    MacEinstellungenFenster* inhalt = nullptr;
    DiktatTabAnsicht* tab = nullptr;

    Fenster(UserDefaults& s, EinstellungsUmgebung umgebung)
        : kurz(s, greifer)
    {
        kurz.setzen(QStringLiteral("diktat"), diktatKuerzel);
        kurz.beiTasteGedrueckt(QStringLiteral("diktat"), &aussen, [this] { ++diktate; });
        umgebung.kurzbefehle = &kurz;
        inhalt = MacEinstellungenFenster::einbetten(&aussen, umgebung);
        tab = inhalt->findChild<DiktatTabAnsicht*>();
    }
    // Shown and active, the dictation's shortcut held.
    bool zeigen()
    {
        aussen.show();
        if (!QTest::qWaitForWindowExposed(&aussen))
            return false;
        aussen.activateWindow();
        return QTest::qWaitForWindowActive(&aussen) && tab && kurz.gegriffen(QStringLiteral("diktat")) == diktatKuerzel;
    }
    KurzbefehlRekorder* rekorder(const QString& name) const { return tab->rekorder(name); }
};

} // namespace

class TestX11Kurzbefehlfelder : public QObject {
    Q_OBJECT

    EinstellungsPruefstand p;
    UserDefaults& s = UserDefaults::standard();
    std::unique_ptr<Fensterverwalter> m_wm;

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs scripts/testumgebung.sh");
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        m_wm = std::make_unique<Fensterverwalter>();
        QVERIFY(m_wm->laeuft());
    }
    void init()
    {
        p.neu(QStringLiteral("/gibt-es-nicht/wortfang/Modelle"));
        s.set(Einstellung::mitschriftOrdner.name(), QStringLiteral("/srv/wortfang/Mitschrift"));
    }
    void cleanupTestCase() { m_wm.reset(); }

    void nurAufAusdruecklicheAufnahme()
    {
        // The real grabs. The window manager holds Alt+Space (its window menu), so the dictation key
        // here is Ctrl+Alt+J.
        Fenster f(s, p.umgebung());
        Kurzbefehle& kurz = f.kurz;
        const int& diktate = f.diktate;
        int bearbeitungen = 0;
        kurz.beiTasteGedrueckt(QStringLiteral("bearbeiten"), this, [&bearbeitungen] { ++bearbeitungen; });
        const QString diktatSchluessel = Kurzbefehle::speicherSchluessel(QStringLiteral("diktat"));
        const QString bearbeitenSchluessel = Kurzbefehle::speicherSchluessel(QStringLiteral("bearbeiten"));
        QVERIFY(f.zeigen());
        QWidget& aussen = f.aussen;
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.inhalt->tabs()->tabBar()));
        DiktatTabAnsicht* d = f.tab;
        KurzbefehlRekorder* diktat = f.rekorder(QStringLiteral("diktat"));
        KurzbefehlRekorder* bearbeiten = f.rekorder(QStringLiteral("bearbeiten"));
        QVERIFY(diktat && bearbeiten);

        // One Tab: the dictation field has the focus. Letters go nowhere, and the hotkey still works.
        QVERIFY(tippen({QStringLiteral("Tab")}));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(diktat));
        QVERIFY(tippen({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("shift+b")}));
        QVERIFY(!diktat->nimmtAuf());
        QCOMPARE(s.string(diktatSchluessel), std::optional<QString>(QStringLiteral("Ctrl+Alt+J")));
        QVERIFY(tippen({QStringLiteral("ctrl+alt+j")}));
        QTRY_COMPARE(diktate, 1);
        QVERIFY(!diktat->nimmtAuf());

        // Return starts a recording: the grabs are let go, the held modifiers show; Escape ends it.
        QVERIFY(tippen({QStringLiteral("Return")}));
        QTRY_VERIFY(diktat->nimmtAuf());
        QVERIFY(!kurz.gegriffen(QStringLiteral("diktat")));
        QCOMPARE(diktat->platzhalter(), QStringLiteral("Neues Tastenkürzel drücken …"));
        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl")}));
        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("alt")}));
        QTRY_COMPARE(diktat->feldText(), QStringLiteral("Ctrl+Alt+…"));
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("alt")}));
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")}));
        QTRY_VERIFY(diktat->feldText().isEmpty());
        QVERIFY(tippen({QStringLiteral("Escape")}));
        QTRY_VERIFY(!diktat->nimmtAuf());
        QVERIFY(aussen.isVisible());
        QCOMPARE(kurz.gegriffen(QStringLiteral("diktat")), std::optional(diktatKuerzel));
        QCOMPARE(diktat->feldText(), QStringLiteral("Ctrl+Alt+J"));

        // A click into the edit field: "b" is refused; the dictation's Ctrl+Alt+J now reaches the
        // field (nothing is held while it records) and is refused with that action's name;
        // Ctrl+Alt+D is stored and held at once.
        QVERIFY(insFeldKlicken(bearbeiten));
        QTRY_VERIFY(bearbeiten->nimmtAuf());
        QVERIFY(tippen({QStringLiteral("b")}));
        QTRY_COMPARE(bearbeiten->meldung(), QStringLiteral("Bitte mit Strg, Alt oder Super kombinieren."));
        QVERIFY(d->kuerzelMeldung(QStringLiteral("bearbeiten"))->isVisible());
        QVERIFY(tippen({QStringLiteral("ctrl+alt+j")}));
        QTRY_COMPARE(bearbeiten->meldung(), QStringLiteral("Schon vergeben für „Diktat starten/stoppen“."));
        QCOMPARE(diktate, 1);
        QVERIFY(!s.isStored(bearbeitenSchluessel));
        QVERIFY(tippen({QStringLiteral("ctrl+alt+d")}));
        QTRY_COMPARE(s.string(bearbeitenSchluessel), std::optional<QString>(QStringLiteral("Ctrl+Alt+D")));
        QVERIFY(!bearbeiten->nimmtAuf());
        QVERIFY(d->kuerzelMeldung(QStringLiteral("bearbeiten"))->isHidden());
        QCOMPARE(kurz.gegriffen(QStringLiteral("bearbeiten")),
                 std::optional(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_D)));
        QVERIFY(tippen({QStringLiteral("ctrl+alt+d")}));
        QTRY_COMPARE(bearbeitungen, 1);
        QCOMPARE(kurz.gegriffen(QStringLiteral("diktat")), std::optional(diktatKuerzel));

        // A click, then Escape: the old shortcut stays, and so does the window.
        QVERIFY(insFeldKlicken(diktat));
        QTRY_VERIFY(diktat->nimmtAuf());
        QVERIFY(tippen({QStringLiteral("Escape")}));
        QTRY_VERIFY(!diktat->nimmtAuf());
        QVERIFY(aussen.isVisible());
        QCOMPARE(s.string(diktatSchluessel), std::optional<QString>(QStringLiteral("Ctrl+Alt+J")));

        // Escape while the field merely has the focus closes the window, and is no shortcut.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(diktat));
        QVERIFY(tippen({QStringLiteral("Escape")}));
        QTRY_VERIFY(!aussen.isVisible());
        QCOMPARE(s.string(diktatSchluessel), std::optional<QString>(QStringLiteral("Ctrl+Alt+J")));
        for (const QString& name : {QStringLiteral("abbrechen"), QStringLiteral("modusWeiter"),
                                    QStringLiteral("letztesEinfuegen"), QStringLiteral("letztesKopieren")})
            QVERIFY2(!s.isStored(Kurzbefehle::speicherSchluessel(name)), qPrintable(name));
    }

    // Only what this display can hold, as it was pressed, becomes a shortcut. With the German layout,
    // as a new user has it: the dead ^ key, the volume key (not in the program's table of keys it
    // can grab), a combination another X client holds, the window manager's Alt+Space, a keypad key
    // and a combination with AltGr (Ctrl+AltGr+Q reads Ctrl+@, which a grab would take as Ctrl+Q) are
    // refused at once with a message, while the recording goes on; nothing is stored and nothing
    // else taken, and after Escape the old shortcut starts a dictation.
    void nurHaltbareKuerzel_data()
    {
        QTest::addColumn<QString>("tasten");
        QTest::addColumn<QString>("meldung");
        QTest::addColumn<bool>("fremd"); // another X client holds Ctrl+Alt+K
        // Keys that must still reach the focused window afterwards, as xdotool names them, and as
        // another X client grabs them (key symbol, modifier mask); empty: none to check.
        QTest::addColumn<QString>("frei");
        QTest::addColumn<quint32>("freiSymbol");
        QTest::addColumn<quint32>("freiMaske");
        const QString nicht = QStringLiteral("Diese Taste lässt sich nicht als Kürzel belegen.");
        const QString belegt = QStringLiteral("Schon von einem anderen Programm belegt.");
        // The ^ key left of 1, by its key code: by its symbol xdotool would type AltGr+Ä, which makes
        // it as well.
        QTest::newRow("tote Taste ^") << QStringLiteral("49") << nicht << false << QString() << 0u << 0u;
        QTest::newRow("Strg+Alt+tote Taste ^")
            << QStringLiteral("ctrl+alt+49") << nicht << false << QString() << 0u << 0u;
        QTest::newRow("Lauter ohne Tastensymbol")
            << QStringLiteral("XF86AudioRaiseVolume") << nicht << false << QString() << 0u << 0u;
        QTest::newRow("Strg+Alt+K eines anderen Programms")
            << QStringLiteral("ctrl+alt+k") << belegt << true << QString() << 0u << 0u;
        QTest::newRow("Alt+Leertaste des Fensterverwalters")
            << QStringLiteral("alt+space") << belegt << false << QString() << 0u << 0u;
        QTest::newRow("Strg+AltGr+Q") << QStringLiteral("ctrl+ISO_Level3_Shift+q")
                                      << QStringLiteral("AltGr lässt sich nicht als Teil eines Kürzels belegen.")
                                      << false << QStringLiteral("ctrl+q") << quint32(XK_q)
                                      << quint32(XCB_MOD_MASK_CONTROL);
        // µ, whose text Qt cannot read back: AltGr is what to leave out.
        QTest::newRow("AltGr+M") << QStringLiteral("ISO_Level3_Shift+m")
                                 << QStringLiteral("AltGr lässt sich nicht als Teil eines Kürzels belegen.") << false
                                 << QString() << 0u << 0u;
        // A keypad key is grabbed as the main key of its symbol: said at once, with or without Ctrl.
        const QString ziffernblock =
            QStringLiteral("Der Ziffernblock lässt sich außer Enter nicht als Kürzel belegen.");
        QTest::newRow("Nummernblock 1") << QStringLiteral("KP_1") << ziffernblock << false << QString() << 0u << 0u;
        QTest::newRow("Strg+Nummernblock 1")
            << QStringLiteral("ctrl+KP_1") << ziffernblock << false << QString() << 0u << 0u;
    }
    void nurHaltbareKuerzel()
    {
        QFETCH(QString, tasten);
        QFETCH(QString, meldung);
        QFETCH(bool, fremd);
        QFETCH(QString, frei);
        QFETCH(quint32, freiSymbol);
        QFETCH(quint32, freiMaske);
        Tastaturbelegung deutsch(QStringLiteral("de"));
        QVERIFY(deutsch.gesetzt());
        std::optional<FremderClient> anderer;
        if (fremd) {
            anderer.emplace(XK_k, quint16(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
            QVERIFY(anderer->haelt());
        }
        Fenster f(s, p.umgebung());
        const QString diktatSchluessel = Kurzbefehle::speicherSchluessel(QStringLiteral("diktat"));
        QVERIFY(f.zeigen());
        KurzbefehlRekorder* diktat = f.rekorder(QStringLiteral("diktat"));
        QVERIFY(diktat);

        QVERIFY(insFeldKlicken(diktat));
        QTRY_VERIFY(diktat->nimmtAuf());
        QVERIFY(tippen({tasten}));
        QTRY_COMPARE(diktat->meldung(), meldung);
        QVERIFY(f.tab->kuerzelMeldung(QStringLiteral("diktat"))->isVisible());
        QVERIFY(diktat->nimmtAuf());
        QCOMPARE(s.string(diktatSchluessel), std::optional<QString>(QStringLiteral("Ctrl+Alt+J")));

        QVERIFY(tippen({QStringLiteral("Escape")}));
        QTRY_VERIFY(!diktat->nimmtAuf());
        QCOMPARE(diktat->feldText(), QStringLiteral("Ctrl+Alt+J"));
        QCOMPARE(f.kurz.gegriffen(QStringLiteral("diktat")), std::optional(diktatKuerzel));
        if (!frei.isEmpty()) {
            // Pressed, the keys start nothing here, and another program can take them.
            QVERIFY(tippen({frei}));
            QCOMPARE(f.diktate, 0);
            FremderClient launcher(freiSymbol, quint16(freiMaske));
            QVERIFY2(launcher.haelt(), qPrintable(frei + QStringLiteral(" is held by this program")));
        }
        QVERIFY(tippen({QStringLiteral("ctrl+alt+j")}));
        QTRY_COMPARE(f.diktate, 1);
        QCOMPARE(s.string(diktatSchluessel), std::optional<QString>(QStringLiteral("Ctrl+Alt+J")));
    }
};

int main(int argc, char** argv)
{
    // Real key events need the X11 platform, not the offscreen one of the other tests.
    qputenv("QT_QPA_PLATFORM", "xcb");
    TestOrdner ordner;
    QApplication app(argc, argv);
    TestX11Kurzbefehlfelder test;
    QTEST_SET_MAIN_SOURCE_PATH
    return testLaufen(test, argc, argv);
}

#include "tst_X11Kurzbefehlfelder.moc"
