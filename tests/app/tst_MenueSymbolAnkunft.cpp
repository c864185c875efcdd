// When the tray icon counts as shown: only once a real XEmbed tray (trayer) has taken its window,
// never when a tray only owns the selection and leaves the icon lying; then the wait runs out.
#include "EndeZuEnde.h"
#include "TestMain.h"

#include "app/ansicht/MenueSymbolAnkunft.h"
#include "diktat/linux/XcbWerkzeug.h"

#include <QApplication>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <memory>

#include <xcb/xcb.h>

namespace {

// Owns the tray selection like a tray host and takes no icon in.
class TaubeAblage {
public:
    TaubeAblage()
        : m_verbindung(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_verbindung))
            return;
        const xcb_window_t wurzel = XcbWerkzeug::wurzel(m_verbindung);
        m_fenster = xcb_generate_id(m_verbindung);
        xcb_create_window(m_verbindung, XCB_COPY_FROM_PARENT, m_fenster, wurzel, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t auswahl = XcbWerkzeug::atom(m_verbindung, "_NET_SYSTEM_TRAY_S0");
        xcb_set_selection_owner(m_verbindung, m_fenster, auswahl, XCB_CURRENT_TIME);
        xcb_get_selection_owner_reply_t* besitzer =
            xcb_get_selection_owner_reply(m_verbindung, xcb_get_selection_owner(m_verbindung, auswahl), nullptr);
        m_ok = besitzer && besitzer->owner == m_fenster;
        std::free(besitzer);
    }
    ~TaubeAblage()
    {
        if (m_fenster)
            xcb_destroy_window(m_verbindung, m_fenster);
        xcb_flush(m_verbindung);
        xcb_disconnect(m_verbindung);
    }
    bool ok() const { return m_ok; }

private:
    xcb_connection_t* m_verbindung;
    xcb_window_t m_fenster = 0;
    bool m_ok = false;
};

std::unique_ptr<QSystemTrayIcon> symbol()
{
    auto icon = std::make_unique<QSystemTrayIcon>();
    QPixmap bild(22, 22);
    bild.fill(Qt::darkGreen);
    icon->setIcon(QIcon(bild));
    return icon;
}

} // namespace

class TestMenueSymbolAnkunft : public QObject {
    Q_OBJECT

    int m_angekommen = 0;
    int m_ausgeblieben = 0;

    std::unique_ptr<MenueSymbolAnkunft> ankunft(int fristMs)
    {
        m_angekommen = m_ausgeblieben = 0;
        return std::make_unique<MenueSymbolAnkunft>([this] { ++m_angekommen; }, [this] { ++m_ausgeblieben; }, fristMs);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs scripts/testumgebung.sh");
    }

    // First: the process has not seen a real tray yet.
    void ohneAufnahmeLaeuftDieFristAus()
    {
        TaubeAblage ablage;
        QVERIFY(ablage.ok());
        QVERIFY(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 5000));
        const auto wache = ankunft(1500);
        const auto icon = symbol();
        icon->show();
        QTRY_COMPARE_WITH_TIMEOUT(m_ausgeblieben, 1, 10000);
        QCOMPARE(m_angekommen, 0);
    }

    void eingebettetIstAngekommen()
    {
        EndeZuEnde::XembedInfobereich tray;
        QVERIFY(tray.laeuft());
        QVERIFY(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 5000));
        const auto wache = ankunft(60000);
        const auto icon = symbol();
        icon->show();
        QTRY_COMPARE_WITH_TIMEOUT(m_angekommen, 1, 20000);
        // The icon is in the tray as another program sees it.
        QTRY_VERIFY_WITH_TIMEOUT(EndeZuEnde::traySymbol(QCoreApplication::applicationPid()).has_value(), 10000);
        QCOMPARE(m_ausgeblieben, 0);
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    TestOrdner ordner;
    QApplication app(argc, argv);
    TestMenueSymbolAnkunft test;
    QTEST_SET_MAIN_SOURCE_PATH
    return testLaufen(test, argc, argv);
}

#include "tst_MenueSymbolAnkunft.moc"
