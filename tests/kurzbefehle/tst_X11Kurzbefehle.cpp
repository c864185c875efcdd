#include "FremderClient.h"
#include "HotkeyAufbau.h"
#include "StandardLeeren.h"
#include "Tastaturbelegung.h"
#include "TestMain.h"
#include "TestTastenGreifer.h"
#include "TestUhr.h"

#include "grund/UserDefaults.h"
#include "kurzbefehle/HotkeyManager.h"
#include "kurzbefehle/KuerzelKonflikt.h"
#include "kurzbefehle/Kurzbefehle.h"
#include "kurzbefehle/linux/XcbTastenGreifer.h"

#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

// Against the X server of the test environment: real grabs, real key presses through XTest
// (xdotool), another X client and a window manager holding keys.
namespace {

bool taste(const QString& folge)
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), folge}) == 0;
}

// The first key code of a key symbol in the server's keymap; 0 without one.
quint32 tastencode(xcb_keysym_t symbol)
{
    xcb_connection_t* verbindung = xcb_connect(nullptr, nullptr);
    xcb_key_symbols_t* symbole = xcb_key_symbols_alloc(verbindung);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbole, symbol);
    const quint32 code = codes ? codes[0] : 0;
    std::free(codes);
    xcb_key_symbols_free(symbole);
    xcb_disconnect(verbindung);
    return code;
}

} // namespace

class TestX11Kurzbefehle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { standardLeeren(); }

    void jedeVorgabeLoestIhrenHandlerAus_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tasten");
        QTest::addRow("diktat") << "diktat"
                                << "alt+space";
        QTest::addRow("bearbeiten") << "bearbeiten"
                                    << "ctrl+alt+space";
        QTest::addRow("abbrechen") << "abbrechen"
                                   << "Escape";
        QTest::addRow("modusWeiter") << "modusWeiter"
                                     << "ctrl+alt+m";
        QTest::addRow("letztesEinfuegen") << "letztesEinfuegen"
                                          << "super+ctrl+v";
        QTest::addRow("letztesKopieren") << "letztesKopieren"
                                         << "super+ctrl+c";
    }
    void jedeVorgabeLoestIhrenHandlerAus()
    {
        QFETCH(QString, name);
        QFETCH(QString, tasten);
        HotkeyAufbau<XcbTastenGreifer> a;
        QStringList gerufen;
        const auto rufen = [&](const char* n) { return [&gerufen, n] { gerufen.append(QLatin1String(n)); }; };
        a.manager.einrichten({rufen("diktat"), rufen("bearbeiten"), rufen("abbrechen"), rufen("modusWeiter"),
                              rufen("letztesEinfuegen"), rufen("letztesKopieren")});
        QVERIFY2(!a.konflikt.diktatBelegt(), "Alt+Space is held by another client of this X server");
        if (name == QLatin1String("abbrechen")) {
            // Released while no dictation runs: the press goes elsewhere.
            QVERIFY(taste(tasten));
            QTest::qWait(300);
            QVERIFY(gerufen.isEmpty());
            a.manager.abbrechenFreigeben(true);
        }
        QVERIFY(taste(tasten));
        QTRY_COMPARE(gerufen, QStringList{name});
    }

    // A combination against the press it was read from, in the server's keymap (Alt on Mod1, Num
    // Lock on Mod2, AltGr on Mod5): the grab must take that key with exactly those modifiers, the
    // lock keys aside.
    void abweichungVomTastendruck_data()
    {
        QTest::addColumn<QKeyCombination>("kombination");
        QTest::addColumn<quint32>("symbol"); // of the key pressed
        QTest::addColumn<quint32>("zustand");
        QTest::addColumn<TastenGreifer::Abweichung>("abweichung");
        const quint32 strg = XCB_MOD_MASK_CONTROL;
        const quint32 alt = XCB_MOD_MASK_1;
        const QKeyCombination strgAltJ(Qt::ControlModifier | Qt::AltModifier, Qt::Key_J);
        const QKeyCombination strgAt(Qt::ControlModifier, Qt::Key_At);
        QTest::addRow("Strg+Alt+J") << strgAltJ << quint32(XK_j) << (strg | alt) << TastenGreifer::Abweichung::keine;
        QTest::addRow("Strg+Alt+J mit Feststell- und Num-Taste")
            << strgAltJ << quint32(XK_j) << (strg | alt | XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2)
            << TastenGreifer::Abweichung::keine;
        QTest::addRow("Strg+AltGr+Q") << strgAt << quint32(XK_q) << (strg | XCB_MOD_MASK_5)
                                      << TastenGreifer::Abweichung::mitAltGr;
        QTest::addRow("Strg+@ auf der Taste Q")
            << strgAt << quint32(XK_q) << strg << TastenGreifer::Abweichung::andereTaste;
        QTest::addRow("Strg+Nummernblock 1")
            << QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_1) << quint32(XK_KP_1)
            << (strg | XCB_MOD_MASK_2) << TastenGreifer::Abweichung::andereTaste;
        QTest::addRow("Strg+J mit Alt gedrückt") << QKeyCombination(Qt::ControlModifier, Qt::Key_J) << quint32(XK_j)
                                                 << (strg | alt) << TastenGreifer::Abweichung::andereTaste;
        QTest::addRow("Strg+Alt+J mit Mod3")
            << strgAltJ << quint32(XK_j) << (strg | alt | XCB_MOD_MASK_3) << TastenGreifer::Abweichung::andereTaste;
    }
    void abweichungVomTastendruck()
    {
        QFETCH(QKeyCombination, kombination);
        QFETCH(quint32, symbol);
        QFETCH(quint32, zustand);
        QFETCH(TastenGreifer::Abweichung, abweichung);
        XcbTastenGreifer greifer;
        const quint32 code = tastencode(symbol);
        QVERIFY(code != 0);
        QCOMPARE(greifer.abweichung(kombination, {code, zustand}), abweichung);
    }

    // A combination is grabbed only where its key makes its key symbol with the grabbed modifiers,
    // with the German layout: what AltGr types, and a character on the other level than Shift
    // picks, would be taken as other keys and is not grabbed; a letter with Shift, and the keys
    // whose second level another modifier picks (Print's Sys_Req with Alt), are.
    void greiftNurWasDerTextNennt_data()
    {
        QTest::addColumn<QKeyCombination>("kombination");
        QTest::addColumn<TastenGreifer::Ergebnis>("ergebnis");
        const auto gegriffen = TastenGreifer::Ergebnis::gegriffen;
        const auto nicht = TastenGreifer::Ergebnis::nichtMoeglich;
        const Qt::KeyboardModifiers strg = Qt::ControlModifier;
        const Qt::KeyboardModifiers strgUmschalt = Qt::ControlModifier | Qt::ShiftModifier;
        QTest::addRow("Strg+@ (AltGr+Q)") << QKeyCombination(strg, Qt::Key_At) << nicht;
        QTest::addRow("Strg+{ (AltGr+7)") << QKeyCombination(strg, Qt::Key_BraceLeft) << nicht;
        QTest::addRow("Strg+µ (AltGr+M)") << QKeyCombination(strg, Qt::Key_mu) << nicht;
        QTest::addRow("Strg+Umschalt+@") << QKeyCombination(strgUmschalt, Qt::Key_At) << nicht;
        QTest::addRow("Strg+! ohne Umschalt") << QKeyCombination(strg, Qt::Key_Exclam) << nicht;
        QTest::addRow("Strg+Umschalt+1") << QKeyCombination(strgUmschalt, Qt::Key_1) << nicht;
        QTest::addRow("Strg+Umschalt+!") << QKeyCombination(strgUmschalt, Qt::Key_Exclam) << gegriffen;
        QTest::addRow("Strg+1") << QKeyCombination(strg, Qt::Key_1) << gegriffen;
        QTest::addRow("Strg+Q") << QKeyCombination(strg, Qt::Key_Q) << gegriffen;
        QTest::addRow("Strg+Umschalt+Q") << QKeyCombination(strgUmschalt, Qt::Key_Q) << gegriffen;
        QTest::addRow("Strg+Umschalt+Ä") << QKeyCombination(strgUmschalt, Qt::Key_Adiaeresis) << gegriffen;
        QTest::addRow("Strg+<") << QKeyCombination(strg, Qt::Key_Less) << gegriffen;
        QTest::addRow("Strg+Umschalt+>") << QKeyCombination(strgUmschalt, Qt::Key_Greater) << gegriffen;
        QTest::addRow("Strg+Umschalt+Leertaste") << QKeyCombination(strgUmschalt, Qt::Key_Space) << gegriffen;
        QTest::addRow("Strg+Umschalt+Esc") << QKeyCombination(strgUmschalt, Qt::Key_Escape) << gegriffen;
        QTest::addRow("Strg+Umschalt+Tab") << QKeyCombination(strgUmschalt, Qt::Key_Tab) << gegriffen;
        QTest::addRow("Umschalt+F5") << QKeyCombination(Qt::ShiftModifier, Qt::Key_F5) << gegriffen;
        QTest::addRow("Umschalt+Druck") << QKeyCombination(Qt::ShiftModifier, Qt::Key_Print) << gegriffen;
        QTest::addRow("Alt+S-Abf") << QKeyCombination(Qt::AltModifier, Qt::Key_SysReq) << gegriffen;
    }
    void greiftNurWasDerTextNennt()
    {
        QFETCH(QKeyCombination, kombination);
        QFETCH(TastenGreifer::Ergebnis, ergebnis);
        Tastaturbelegung deutsch(QStringLiteral("de"));
        QVERIFY(deutsch.gesetzt());
        XcbTastenGreifer greifer;
        QCOMPARE(greifer.greifen(kombination), ergebnis);
        greifer.loslassen(kombination);
    }

    // A live switch of the keyboard layout, as setxkbmap or a desktop makes it: each grab moves to
    // the key that makes its combination with the new layout, and one the new layout makes only
    // with AltGr, or not at all, lets its key go and takes no other. Back at the first layout it is
    // held again.
    void nachDemWechselDerBelegungNurWasDerTextNennt_data()
    {
        QTest::addColumn<QString>("von");
        QTest::addColumn<QString>("nach");
        QTest::addColumn<QKeyCombination>("verloren"); // made by `von` without AltGr, not by `nach`
        QTest::addColumn<quint32>("alteTaste");        // the symbol of its key with `nach`
        QTest::addColumn<quint32>("neueTaste");        // the key that makes its symbol with `nach`; 0: none
        const Qt::KeyboardModifiers strgUmschalt = Qt::ControlModifier | Qt::ShiftModifier;
        // @ is Shift+2 with the US layout, AltGr+Q with the German one.
        QTest::addRow("us nach de") << "us"
                                    << "de" << QKeyCombination(strgUmschalt, Qt::Key_At) << quint32(XK_2)
                                    << quint32(XK_q);
        // The US layout has no Ä; its key is the US apostrophe.
        QTest::addRow("de nach us") << "de"
                                    << "us" << QKeyCombination(strgUmschalt, Qt::Key_Adiaeresis)
                                    << quint32(XK_apostrophe) << quint32(0);
    }
    void nachDemWechselDerBelegungNurWasDerTextNennt()
    {
        QFETCH(QString, von);
        QFETCH(QString, nach);
        QFETCH(QKeyCombination, verloren);
        QFETCH(quint32, alteTaste);
        QFETCH(quint32, neueTaste);
        const quint16 strg = XCB_MOD_MASK_CONTROL;
        const quint16 strgUmschalt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;
        Tastaturbelegung erste(von);
        QVERIFY(erste.gesetzt());
        XcbTastenGreifer greifer;
        QSignalSpy gedrueckt(&greifer, &TastenGreifer::gedrueckt);
        // Z and Y trade keys between the two layouts.
        const QKeyCombination strgZ(Qt::ControlModifier, Qt::Key_Z);
        QCOMPARE(greifer.greifen(strgZ), TastenGreifer::Ergebnis::gegriffen);
        QCOMPARE(greifer.greifen(verloren), TastenGreifer::Ergebnis::gegriffen);
        {
            Tastaturbelegung zweite(nach);
            QVERIFY(zweite.gesetzt());
            // Ctrl+Z's old key, which makes Y now, and the lost combination's key are let go.
            QTRY_VERIFY(FremderClient(XK_y, strg).haelt());
            QTRY_VERIFY(FremderClient(alteTaste, strgUmschalt).haelt());
            if (neueTaste != 0)
                QVERIFY(FremderClient(neueTaste, strgUmschalt).haelt());
            QVERIFY(taste(QStringLiteral("ctrl+z")));
            QTRY_COMPARE(gedrueckt.size(), 1);
            QCOMPARE(gedrueckt.at(0).at(0).value<QKeyCombination>(), strgZ);
        }
        // Qt names a Latin-1 key by its X key symbol.
        QTRY_VERIFY(!FremderClient(quint32(verloren.key()), strgUmschalt).haelt());
        QVERIFY(FremderClient(XK_y, strg).haelt());
        QVERIFY(taste(QStringLiteral("ctrl+z")));
        QTRY_COMPARE(gedrueckt.size(), 2);
        greifer.loslassen(strgZ);
        greifer.loslassen(verloren);
    }

    // Stored by an older version, "Ctrl+@" with the German layout (AltGr+Q) would be grabbed as
    // Ctrl+Q and take that from every program. It is not grabbed: Ctrl+Q starts nothing here and
    // another program can take it; the conflict check says the shortcut cannot be held; the stored
    // text stays as it is.
    void gespeichertesAltGrKuerzelWirdNichtGegriffen()
    {
        Tastaturbelegung deutsch(QStringLiteral("de"));
        QVERIFY(deutsch.gesetzt());
        const QString schluessel = Kurzbefehle::speicherSchluessel(QStringLiteral("diktat"));
        UserDefaults::standard().set(schluessel, QStringLiteral("Ctrl+@"));
        HotkeyAufbau<XcbTastenGreifer> a;
        int diktate = 0;
        a.manager.einrichten({[&diktate] { ++diktate; }, [] {}, [] {}, [] {}, [] {}, [] {}});
        QVERIFY(!a.kurzbefehle.gegriffen(QStringLiteral("diktat")));
        QVERIFY(a.konflikt.diktatNichtHaltbar());
        QVERIFY(!a.konflikt.diktatBelegt());
        QCOMPARE(a.konflikt.hinweisText(),
                 QStringLiteral("Ctrl+@ lässt sich nicht als Kürzel belegen — wähle ein anderes Kürzel."));
        // The other shortcuts are held as before.
        QVERIFY(a.kurzbefehle.gegriffen(QStringLiteral("modusWeiter")));

        QVERIFY(taste(QStringLiteral("ctrl+q")));
        QVERIFY(taste(QStringLiteral("ctrl+ISO_Level3_Shift+q")));
        QTest::qWait(300);
        QCOMPARE(diktate, 0);
        FremderClient launcher(XK_q, XCB_MOD_MASK_CONTROL);
        QVERIFY2(launcher.haelt(), "Ctrl+Q is held by this program");
        QCOMPARE(UserDefaults::standard().string(schluessel), std::optional<QString>(QStringLiteral("Ctrl+@")));
    }

    void sperrtastenSpielenKeineRolle()
    {
        XcbTastenGreifer greifer;
        const QKeyCombination kombi(Qt::ControlModifier | Qt::AltModifier, Qt::Key_J);
        QCOMPARE(greifer.greifen(kombi), TastenGreifer::Ergebnis::gegriffen);
        QSignalSpy gedrueckt(&greifer, &TastenGreifer::gedrueckt);
        for (const char* sperre : {"Num_Lock", "Caps_Lock"}) {
            QVERIFY(taste(QLatin1String(sperre)));
            QVERIFY(taste(QStringLiteral("ctrl+alt+j")));
            QVERIFY(taste(QLatin1String(sperre)));
        }
        QTRY_COMPARE(gedrueckt.size(), 2);
        QCOMPARE(gedrueckt.at(0).at(0).value<QKeyCombination>(), kombi);

        // Let go: the key reaches others again and nothing fires here.
        greifer.loslassen(kombi);
        QVERIFY(taste(QStringLiteral("ctrl+alt+j")));
        QTest::qWait(300);
        QCOMPARE(gedrueckt.size(), 2);
    }

    void vonAnderemClientGehaltenIstBelegt()
    {
        FremderClient fremd(XK_k, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
        QVERIFY(fremd.haelt());
        HotkeyAufbau<XcbTastenGreifer> a;
        const QKeyCombination kombi(Qt::ControlModifier | Qt::AltModifier, Qt::Key_K);
        QVERIFY(a.konflikt.belegt(kombi));
        a.kurzbefehle.setzen(QStringLiteral("diktat"), kombi);
        a.manager.nachbarnPruefen();
        QVERIFY(a.konflikt.diktatBelegt());
        QCOMPARE(a.konflikt.hinweisText(),
                 QStringLiteral("Ctrl+Alt+K ist schon belegt, z. B. vom Fensterverwalter oder "
                                "von KRunner — wähle ein anderes Kürzel."));
        // A free combination is not.
        QVERIFY(!a.konflikt.belegt(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_L)));
    }

    void fensterverwalterHaeltAltLeertaste()
    {
        QProcess openbox;
        openbox.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        openbox.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        QVERIFY(openbox.waitForStarted());
        HotkeyAufbau<XcbTastenGreifer> a;
        // Openbox takes its keys once it has started up.
        QTRY_VERIFY_WITH_TIMEOUT(a.konflikt.belegt(QKeyCombination(Qt::AltModifier, Qt::Key_Space)), 10000);
        a.manager.einrichten({[] {}, [] {}, [] {}, [] {}, [] {}, [] {}});
        QVERIFY(a.konflikt.diktatBelegt());
        QCOMPARE(
            a.konflikt.hinweisText(),
            QStringLiteral(
                "Alt+Space ist schon belegt, z. B. vom Fensterverwalter oder von KRunner — wähle ein anderes Kürzel."));
        QVERIFY(!a.kurzbefehle.gegriffen(QStringLiteral("diktat")));
        // The other shortcuts are not the window manager's and still work.
        QVERIFY(a.kurzbefehle.gegriffen(QStringLiteral("modusWeiter")));
        openbox.terminate();
        QVERIFY(openbox.waitForFinished(5000));
    }
};

int main(int argc, char** argv)
{
    TestOrdner ordner;
    // Global grabs need the X11 platform, not the offscreen one of the other tests.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    TestX11Kurzbefehle test;
    QTEST_SET_MAIN_SOURCE_PATH
    return testLaufen(test, argc, argv);
}

#include "tst_X11Kurzbefehle.moc"
