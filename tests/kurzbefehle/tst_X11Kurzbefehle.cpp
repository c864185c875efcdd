#include "FremderClient.h"
#include "HotkeyAufbau.h"
#include "LogLeser.h"
#include "StandardLeeren.h"
#include "Tastaturbelegung.h"
#include "TestMain.h"
#include "TestMitteilungen.h"
#include "TestTastenGreifer.h"
#include "TestUhr.h"

#include "grund/UserDefaults.h"
#include "kurzbefehle/HotkeyManager.h"
#include "kurzbefehle/KuerzelKonflikt.h"
#include "kurzbefehle/KuerzelMeldung.h"
#include "kurzbefehle/Kurzbefehle.h"
#include "kurzbefehle/linux/XcbTastenGreifer.h"

#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>

// Against the X server of the test environment: real grabs, real key presses through XTest
// (xdotool), another X client and a window manager holding keys.
namespace {

bool taste(const QString& folge)
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), folge}) == 0;
}

// Keys by their place on the keyboard (the key codes of Xvfb's evdev map), whatever a layout makes
// of them.
namespace Ort {
constexpr xcb_keycode_t q = 24;
constexpr xcb_keycode_t ad06 = 29; // Y with "us", Z with "de"
constexpr xcb_keycode_t ad11 = 34; // [ with "us", Ü with "de"
constexpr xcb_keycode_t d = 40;
constexpr xcb_keycode_t ab01 = 52; // Z with "us", Y with "de"
constexpr xcb_keycode_t c = 54;
constexpr xcb_keycode_t v = 55;
constexpr xcb_keycode_t m = 58;
constexpr xcb_keycode_t komma = 59;
constexpr xcb_keycode_t ab10 = 61; // / with "us", - with "de"
constexpr xcb_keycode_t ae11 = 20; // - with "us", ß with "de"
constexpr xcb_keycode_t leertaste = 65;
constexpr xcb_keycode_t lsgt = 94; // left of Y or Z on a 105-key keyboard
} // namespace Ort

// A press of the key at `code` with the modifier keys named by their symbols, through XTest: the
// key as the user's finger finds it, in whatever group is active.
bool amOrtDruecken(const QList<xcb_keysym_t>& modifikatoren, xcb_keycode_t code)
{
    xcb_connection_t* verbindung = xcb_connect(nullptr, nullptr);
    xcb_key_symbols_t* symbole = xcb_key_symbols_alloc(verbindung);
    QList<xcb_keycode_t> tasten;
    for (xcb_keysym_t m : modifikatoren) {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbole, m);
        tasten.append(codes ? codes[0] : 0);
        std::free(codes);
    }
    xcb_key_symbols_free(symbole);
    tasten.append(code);
    bool ok = !tasten.contains(0);
    for (xcb_keycode_t t : std::as_const(tasten))
        xcb_test_fake_input(verbindung, XCB_KEY_PRESS, t, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    for (auto t = tasten.crbegin(); t != tasten.crend(); ++t)
        xcb_test_fake_input(verbindung, XCB_KEY_RELEASE, *t, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    std::free(xcb_get_input_focus_reply(verbindung, xcb_get_input_focus(verbindung), nullptr));
    ok = ok && !xcb_connection_has_error(verbindung);
    xcb_disconnect(verbindung);
    // A release and a press of one key within the server's millisecond read as its auto-repeat.
    QTest::qWait(20);
    return ok;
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
        QTest::addRow("Strg+Umschalt+@ auf der Taste Q")
            << QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_At) << quint32(XK_q)
            << (strg | XCB_MOD_MASK_SHIFT) << TastenGreifer::Abweichung::andereTaste;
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

    // A combination is held on the key that makes it as pressed, in whichever group (layout) of the
    // keyboard map is active: a letter of a Latin layout also while a Cyrillic or Greek one is
    // active (on the key that makes it in the Latin one), a key whose symbol another layout of the
    // map puts elsewhere on the key that makes it here, a key that only some keyboards have (left of
    // Y or Z). The press fires it, the recorder takes it as pressed, and a key that makes it only in
    // another group (`frei`) stays free here.
    void gehaltenWieGedruecktInJederGruppe_data()
    {
        QTest::addColumn<QString>("belegung");
        QTest::addColumn<int>("gruppe");
        QTest::addColumn<QKeyCombination>("kombination");
        QTest::addColumn<quint32>("ort");  // the key that makes it there
        QTest::addColumn<quint32>("frei"); // a key it must leave to others there; 0: none
        const Qt::KeyboardModifiers strgAlt = Qt::ControlModifier | Qt::AltModifier;
        const QKeyCombination strgAltD(strgAlt, Qt::Key_D);
        const auto zeile = [](const char* name, const char* belegung, int gruppe, QKeyCombination k, quint32 ort,
                              quint32 frei) {
            QTest::addRow("%s", name) << QString::fromLatin1(belegung) << gruppe << k << ort << frei;
        };
        zeile("ru,us russisch: Strg+Alt+D", "ru,us", 0, strgAltD, Ort::d, 0);
        zeile("ru,us englisch: Strg+Alt+D", "ru,us", 1, strgAltD, Ort::d, 0);
        // Without Ctrl Qt names the Cyrillic letter.
        const QKeyCombination altWe(Qt::AltModifier, Qt::Key(0x412));
        zeile("ru,us russisch: Alt+В", "ru,us", 0, altWe, Ort::d, 0);
        zeile("ru,us englisch: Alt+В", "ru,us", 1, altWe, Ort::d, 0);
        zeile("ua,de ukrainisch: Strg+Alt+D", "ua,de", 0, strgAltD, Ort::d, 0);
        zeile("gr,de griechisch: Strg+Alt+D", "gr,de", 0, strgAltD, Ort::d, 0);
        const QKeyCombination strgAltY(strgAlt, Qt::Key_Y);
        zeile("de,us deutsch: Strg+Alt+Y", "de,us", 0, strgAltY, Ort::ab01, Ort::ad06);
        zeile("de,us englisch: Strg+Alt+Y", "de,us", 1, strgAltY, Ort::ad06, Ort::ab01);
        const QKeyCombination strgAltMinus(strgAlt, Qt::Key_Minus);
        zeile("de,us deutsch: Strg+Alt+-", "de,us", 0, strgAltMinus, Ort::ab10, Ort::ae11);
        zeile("de,us englisch: Strg+Alt+-", "de,us", 1, strgAltMinus, Ort::ae11, Ort::ab10);
        zeile("de,us deutsch: Strg+<", "de,us", 0, QKeyCombination(Qt::ControlModifier, Qt::Key_Less), Ort::lsgt, 0);
        // Not to be made in the English layout: on the key of the German one.
        zeile("de,us englisch: Strg+Alt+Ü", "de,us", 1, QKeyCombination(strgAlt, Qt::Key_Udiaeresis), Ort::ad11, 0);
        const QKeyCombination strgAltKleiner(strgAlt, Qt::Key_Less);
        zeile("ch: Strg+Alt+<", "ch", 0, strgAltKleiner, Ort::lsgt, 0);
        zeile("fr: Strg+Alt+<", "fr", 0, strgAltKleiner, Ort::lsgt, 0);
        // The comma key makes < with Shift only.
        zeile("us: Strg+Alt+<", "us", 0, strgAltKleiner, Ort::lsgt, Ort::komma);
        zeile("de: Strg+Q", "de", 0, QKeyCombination(Qt::ControlModifier, Qt::Key_Q), Ort::q, 0);
    }
    void gehaltenWieGedruecktInJederGruppe()
    {
        QFETCH(QString, belegung);
        QFETCH(int, gruppe);
        QFETCH(QKeyCombination, kombination);
        QFETCH(quint32, ort);
        QFETCH(quint32, frei);
        Tastaturbelegung karte(belegung);
        QVERIFY(karte.gesetzt());
        QVERIFY(Tastaturbelegung::gruppeSperren(gruppe));
        XcbTastenGreifer greifer;
        QSignalSpy gedrueckt(&greifer, &TastenGreifer::gedrueckt);
        QCOMPARE(greifer.greifen(kombination), TastenGreifer::Ergebnis::gegriffen);

        quint32 zustand = quint32(gruppe) << 13;
        QList<xcb_keysym_t> modifikatoren{XK_Control_L, XK_Alt_L};
        if (kombination.keyboardModifiers() == Qt::ControlModifier) {
            modifikatoren = {XK_Control_L};
            zustand |= XCB_MOD_MASK_CONTROL;
        } else if (kombination.keyboardModifiers() == Qt::AltModifier) {
            modifikatoren = {XK_Alt_L};
            zustand |= XCB_MOD_MASK_1;
        } else {
            zustand |= XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
        }
        // As pressed: the recorder takes it.
        QCOMPARE(greifer.abweichung(kombination, {ort, zustand}), TastenGreifer::Abweichung::keine);
        if (frei != 0)
            QCOMPARE(greifer.abweichung(kombination, {frei, zustand}), TastenGreifer::Abweichung::andereTaste);

        QVERIFY(amOrtDruecken(modifikatoren, xcb_keycode_t(ort)));
        QTRY_COMPARE(gedrueckt.size(), 1);
        QCOMPARE(gedrueckt.at(0).at(0).value<QKeyCombination>(), kombination);
        if (frei != 0) {
            QVERIFY(amOrtDruecken(modifikatoren, xcb_keycode_t(frei)));
            QTest::qWait(300);
            QCOMPARE(gedrueckt.size(), 1);
            const quint16 maske = quint16(zustand & 0xff);
            QVERIFY2(FremderClient(FremderClient::Tastencode{xcb_keycode_t(frei)}, maske).haelt(),
                     "a key that makes another symbol here is held");
        }
        greifer.loslassen(kombination);
    }

    // A desktop switching the layout by the group of one map: each switch moves the grab to the
    // key that makes the combination there, and lets the other go. Where another program holds that
    // key the combination is taken and said so; switched back it is held again and said too.
    // Ctrl+@ stays not to be held: AltGr+Q in the German layout, Shift+2 in the English one. The
    // keys the delivery waits for before a keystroke are the ones held now.
    void gruppenwechselVerlegtDenGriff()
    {
        Tastaturbelegung karte(QStringLiteral("de,us"));
        QVERIFY(karte.gesetzt());
        XcbTastenGreifer greifer;
        QSignalSpy gedrueckt(&greifer, &TastenGreifer::gedrueckt);
        QSignalSpy stand(&greifer, &TastenGreifer::standGeaendert);
        const QKeyCombination strgAltY(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Y);
        const quint16 strgAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
        QCOMPARE(greifer.greifen(strgAltY), TastenGreifer::Ergebnis::gegriffen);
        const QKeyCombination strgAt(Qt::ControlModifier, Qt::Key_At);
        QCOMPARE(greifer.greifen(strgAt), TastenGreifer::Ergebnis::nichtMoeglich);
        QCOMPARE(greifer.tastencodes(), QList<quint32>{Ort::ab01});
        greifer.loslassen(strgAt);

        QVERIFY(Tastaturbelegung::gruppeSperren(1));
        QTRY_VERIFY(FremderClient(FremderClient::Tastencode{Ort::ab01}, strgAlt).haelt());
        QCOMPARE(greifer.tastencodes(), QList<quint32>{Ort::ad06});
        QVERIFY(amOrtDruecken({XK_Control_L, XK_Alt_L}, Ort::ad06));
        QTRY_COMPARE(gedrueckt.size(), 1);
        QVERIFY(Tastaturbelegung::gruppeSperren(0));
        QTRY_VERIFY(FremderClient(FremderClient::Tastencode{Ort::ad06}, strgAlt).haelt());
        QCOMPARE(greifer.tastencodes(), QList<quint32>{Ort::ab01});
        QVERIFY(amOrtDruecken({XK_Control_L, XK_Alt_L}, Ort::ab01));
        QTRY_COMPARE(gedrueckt.size(), 2);
        QVERIFY(stand.isEmpty());

        {
            FremderClient launcher(FremderClient::Tastencode{Ort::ad06}, strgAlt);
            QVERIFY(launcher.haelt());
            QVERIFY(Tastaturbelegung::gruppeSperren(1));
            QTRY_COMPARE(stand.size(), 1);
            QCOMPARE(stand.at(0).at(1).value<TastenGreifer::Ergebnis>(), TastenGreifer::Ergebnis::belegt);
            QVERIFY(greifer.tastencodes().isEmpty());
            QVERIFY(Tastaturbelegung::gruppeSperren(0));
            QTRY_COMPARE(stand.size(), 2);
            QCOMPARE(stand.at(1).at(1).value<TastenGreifer::Ergebnis>(), TastenGreifer::Ergebnis::gegriffen);
        }
        QVERIFY(amOrtDruecken({XK_Control_L, XK_Alt_L}, Ort::ab01));
        QTRY_COMPARE(gedrueckt.size(), 3);
        QCOMPARE(gedrueckt.at(2).at(0).value<QKeyCombination>(), strgAltY);
        greifer.loslassen(strgAltY);
        QVERIFY(greifer.tastencodes().isEmpty());
    }

    // The six defaults with a non-Latin layout first, as many users have it: every one but the
    // cancel key (held only while a dictation runs) is held and fires on its keys.
    void vorgabenHaltenMitNichtLateinischerBelegung_data()
    {
        QTest::addColumn<QString>("belegung");
        QTest::addRow("ru,us") << "ru,us";
        QTest::addRow("ua,de") << "ua,de";
        QTest::addRow("gr,de") << "gr,de";
    }
    void vorgabenHaltenMitNichtLateinischerBelegung()
    {
        QFETCH(QString, belegung);
        Tastaturbelegung karte(belegung);
        QVERIFY(karte.gesetzt());
        HotkeyAufbau<XcbTastenGreifer> a;
        QStringList gerufen;
        const auto rufen = [&](const char* n) { return [&gerufen, n] { gerufen.append(QLatin1String(n)); }; };
        a.manager.einrichten({rufen("diktat"), rufen("bearbeiten"), rufen("abbrechen"), rufen("modusWeiter"),
                              rufen("letztesEinfuegen"), rufen("letztesKopieren")});
        QVERIFY(!a.konflikt.diktatNichtHaltbar());
        QVERIFY(amOrtDruecken({XK_Alt_L}, Ort::leertaste));
        QVERIFY(amOrtDruecken({XK_Control_L, XK_Alt_L}, Ort::leertaste));
        QVERIFY(amOrtDruecken({XK_Control_L, XK_Alt_L}, Ort::m));
        QVERIFY(amOrtDruecken({XK_Super_L, XK_Control_L}, Ort::v));
        QVERIFY(amOrtDruecken({XK_Super_L, XK_Control_L}, Ort::c));
        QTRY_COMPARE(gerufen,
                     (QStringList{QStringLiteral("diktat"), QStringLiteral("bearbeiten"), QStringLiteral("modusWeiter"),
                                  QStringLiteral("letztesEinfuegen"), QStringLiteral("letztesKopieren")}));
    }

    // A new keyboard map while running (setxkbmap, a desktop loading another layout): a shortcut the
    // new map cannot make stops with a word (log, notification, the conflict state behind the
    // settings' hint and the tray's first line, no key beside the tray item) and leaves its key to
    // others; once a map makes it again, it is held again and the words go. Also when the program
    // started on the map that cannot make it.
    void belegungswechselWirdGesagt_data()
    {
        QTest::addColumn<QStringList>("belegungen");
        QTest::addRow("de, us, de") << QStringList{QStringLiteral("de"), QStringLiteral("us"), QStringLiteral("de")};
        QTest::addRow("us, de") << QStringList{QStringLiteral("us"), QStringLiteral("de")};
    }
    void belegungswechselWirdGesagt()
    {
        QFETCH(QStringList, belegungen);
        LogLeser::leeren();
        std::optional<Tastaturbelegung> karte(std::in_place, belegungen.first());
        QVERIFY(karte->gesetzt());
        const QString diktat = QStringLiteral("diktat");
        const QKeyCombination strgAltUe(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Udiaeresis);
        UserDefaults::standard().set(Kurzbefehle::speicherSchluessel(diktat), QStringLiteral("Ctrl+Alt+Ü"));
        HotkeyAufbau<XcbTastenGreifer> a;
        TestMitteilungen mitteilungen;
        a.manager.meldenUeber(&mitteilungen);
        int diktate = 0;
        a.manager.einrichten({[&diktate] { ++diktate; }, [] {}, [] {}, [] {}, [] {}, [] {}});
        const auto status = [&a] {
            KuerzelMeldung::Lage lage;
            lage.kuerzel = a.kurzbefehle.kuerzel(QStringLiteral("diktat"));
            lage.belegt = a.konflikt.diktatBelegt();
            lage.nichtHaltbar = a.konflikt.diktatNichtHaltbar();
            return KuerzelMeldung::statusText(lage);
        };
        int erwarteteDiktate = 0;
        for (qsizetype i = 0; i < belegungen.size(); ++i) {
            if (i > 0) {
                karte.reset();
                karte.emplace(belegungen.at(i));
                QVERIFY(karte->gesetzt());
            }
            if (belegungen.at(i) == QLatin1String("de")) {
                QTRY_COMPARE(a.kurzbefehle.gegriffen(diktat), std::optional(strgAltUe));
                QVERIFY(!a.konflikt.diktatNichtHaltbar());
                QCOMPARE(status(), std::nullopt);
                QCOMPARE(a.kurzbefehle.menueKuerzel(diktat), std::optional(QKeySequence(strgAltUe)));
                QVERIFY(amOrtDruecken({XK_Control_L, XK_Alt_L}, Ort::ad11));
                ++erwarteteDiktate;
                QTRY_COMPARE(diktate, erwarteteDiktate);
                if (i > 0)
                    QVERIFY(LogLeser::meldungen().contains(QStringLiteral(
                        "Kurzbefehle: diktat (Ctrl+Alt+Ü) nach Wechsel der Tastaturbelegung wieder gegriffen")));
                continue;
            }
            QTRY_VERIFY(a.konflikt.diktatNichtHaltbar());
            QVERIFY(!a.kurzbefehle.gegriffen(diktat));
            QCOMPARE(status(), std::optional(QStringLiteral("Ctrl+Alt+Ü nicht belegbar — anderes Kürzel wählen")));
            QCOMPARE(a.konflikt.hinweisText(),
                     QStringLiteral("Ctrl+Alt+Ü lässt sich nicht als Kürzel belegen — wähle ein anderes Kürzel."));
            QCOMPARE(a.kurzbefehle.menueKuerzel(diktat), std::nullopt);
            QVERIFY2(FremderClient(FremderClient::Tastencode{Ort::ad11}, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1).haelt(),
                     "the key of a shortcut that cannot be held is held");
            // The start says it itself; a change says it with a notification.
            if (i > 0) {
                QTRY_COMPARE(mitteilungen.texte(),
                             QStringList{QStringLiteral("Mit dieser Tastaturbelegung wirkungslos: Ctrl+Alt+Ü („Diktat "
                                                        "starten/stoppen“). Wähle dafür in den Einstellungen unter "
                                                        "„Diktat“ ein anderes Kürzel.")});
                QVERIFY(LogLeser::meldungen().contains(QStringLiteral(
                    "Kurzbefehle: diktat (Ctrl+Alt+Ü) lässt sich nach Wechsel der Tastaturbelegung nicht greifen")));
            }
        }
        // Only the change to the map that cannot make it was worth a notification.
        QCOMPARE(mitteilungen.gezeigt.size(), belegungen.first() == QLatin1String("de") ? 1 : 0);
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
