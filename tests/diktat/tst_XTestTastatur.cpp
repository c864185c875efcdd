// Whether a key is still held, asked of the real X server: a key held through XTest counts, a
// released one does not, and neither does a modifier held alone (the Alt of Alt+Space).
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
        QTest::addColumn<bool>("erwartet");
        QTest::addRow("keine") << QList<quint32>{} << false;
        QTest::addRow("Buchstabe") << QList<quint32>{XK_a} << true;
        QTest::addRow("Alt und Leertaste") << QList<quint32>{XK_Alt_L, XK_space} << true;
        QTest::addRow("Alt allein") << QList<quint32>{XK_Alt_L} << false;
        QTest::addRow("Strg und Umschalt") << QList<quint32>{XK_Control_L, XK_Shift_L} << false;
    }
    void gehalten()
    {
        QFETCH(QList<quint32>, tasten);
        QFETCH(bool, erwartet);
        for (const quint32 taste : std::as_const(tasten))
            QVERIFY(halten(taste));
        XTestTastatur tastatur;
        QCOMPARE(tastatur.tasteGehalten(), erwartet);
    }

    void losgelassen()
    {
        XTestTastatur tastatur;
        QVERIFY(halten(XK_Alt_L));
        QVERIFY(halten(XK_space));
        QVERIFY(tastatur.tasteGehalten());
        QVERIFY(loslassen(XK_space));
        QVERIFY(!tastatur.tasteGehalten()); // Alt is still down
        QVERIFY(loslassen(XK_Alt_L));
        QVERIFY(!tastatur.tasteGehalten());
    }
};

WORTFANG_TEST_MAIN(TestXTestTastatur)
#include "tst_XTestTastatur.moc"
