// Whether a key of this program's shortcuts is still held, asked of the real X server: such a key held
// through XTest counts, a released one does not, and neither does another key (a stuck one, another
// program's) or a modifier held alone (the Alt of Alt+Space).
#include "TestMain.h"

#include "diktat/linux/XTestTastatur.h"

#include <QList>

#include <X11/keysym.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>

class TestXTestTastatur : public QObject {
    Q_OBJECT

    xcb_connection_t* m_x = nullptr;
    xcb_key_symbols_t* m_symbole = nullptr;
    QList<xcb_keycode_t> m_gehalten;

    xcb_keycode_t code(quint32 keysym)
    {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbole, keysym);
        const xcb_keycode_t erster = codes ? codes[0] : xcb_keycode_t(0);
        std::free(codes);
        return erster;
    }

    // Sends one key event and waits until the server has taken it.
    bool senden(quint8 art, xcb_keycode_t c)
    {
        const xcb_void_cookie_t cookie =
            xcb_test_fake_input_checked(m_x, art, c, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        xcb_generic_error_t* fehler = xcb_request_check(m_x, cookie);
        std::free(fehler);
        return !fehler;
    }

    bool halten(quint32 keysym)
    {
        const xcb_keycode_t c = code(keysym);
        if (c == 0 || !senden(XCB_KEY_PRESS, c))
            return false;
        m_gehalten.append(c);
        return true;
    }

    bool loslassen(quint32 keysym)
    {
        const xcb_keycode_t c = code(keysym);
        m_gehalten.removeAll(c);
        return c != 0 && senden(XCB_KEY_RELEASE, c);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_x = xcb_connect(nullptr, nullptr);
        QVERIFY2(!xcb_connection_has_error(m_x), "kein X-Server in der Testumgebung");
        m_symbole = xcb_key_symbols_alloc(m_x);
        QVERIFY(m_symbole);
        QVERIFY(XTestTastatur().verfuegbar());
    }

    // No key may stay down for the tests that run after this one on the same display.
    void cleanup()
    {
        for (const xcb_keycode_t c : std::as_const(m_gehalten))
            senden(XCB_KEY_RELEASE, c);
        m_gehalten.clear();
    }

    void cleanupTestCase()
    {
        if (m_symbole)
            xcb_key_symbols_free(m_symbole);
        xcb_disconnect(m_x);
    }

    void gehalten_data()
    {
        QTest::addColumn<QList<quint32>>("tasten");
        QTest::addColumn<QList<quint32>>("kuerzel"); // the keys of the shortcuts, as symbols
        QTest::addColumn<bool>("erwartet");
        const QList<quint32> leertaste{XK_space};
        QTest::addRow("keine") << QList<quint32>{} << leertaste << false;
        QTest::addRow("Alt und Leertaste") << QList<quint32>{XK_Alt_L, XK_space} << leertaste << true;
        QTest::addRow("Buchstabe eines Kürzels") << QList<quint32>{XK_a} << QList<quint32>{XK_space, XK_a} << true;
        QTest::addRow("klemmende fremde Taste") << QList<quint32>{XK_a} << leertaste << false;
        QTest::addRow("Alt allein") << QList<quint32>{XK_Alt_L} << leertaste << false;
        QTest::addRow("Strg und Umschalt") << QList<quint32>{XK_Control_L, XK_Shift_L} << leertaste << false;
        QTest::addRow("kein Kürzel gegriffen") << QList<quint32>{XK_space} << QList<quint32>{} << false;
    }
    void gehalten()
    {
        QFETCH(QList<quint32>, tasten);
        QFETCH(QList<quint32>, kuerzel);
        QFETCH(bool, erwartet);
        for (const quint32 taste : std::as_const(tasten))
            QVERIFY(halten(taste));
        QList<quint32> codes;
        for (const quint32 symbol : std::as_const(kuerzel))
            codes.append(code(symbol));
        XTestTastatur tastatur;
        QCOMPARE(tastatur.tasteGehalten(codes), erwartet);
    }

    void losgelassen()
    {
        XTestTastatur tastatur;
        const QList<quint32> kuerzel{code(XK_space)};
        QVERIFY(halten(XK_Alt_L));
        QVERIFY(halten(XK_space));
        QVERIFY(tastatur.tasteGehalten(kuerzel));
        QVERIFY(loslassen(XK_space));
        QVERIFY(!tastatur.tasteGehalten(kuerzel)); // Alt is still down
        QVERIFY(loslassen(XK_Alt_L));
        QVERIFY(!tastatur.tasteGehalten(kuerzel));
    }
};

WORTFANG_TEST_MAIN(TestXTestTastatur)
#include "tst_XTestTastatur.moc"
