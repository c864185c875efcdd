#include "EndeZuEnde.h"
#include "LogLeser.h"
#include "PulseTestHilfen.h"
#include "TestMain.h"
#include "TestTranskriptionsServer.h"
#include "X11Hilfen.h"

#include "diktat/linux/XcbWerkzeug.h"
#include "grund/Keychain.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cstring>
#include <memory>

using namespace EndeZuEnde;

namespace {

const QString gesagt = QStringLiteral("Hallo, das ist ein Test des Overlays.");
const QByteArray verstanden = "hallo das ist ein test des overlays";
// What the default route's text rules make of it.
const QString eingefuegt = QStringLiteral("Hallo das ist ein test des overlays.");

// The overlay panel of `pid` (outside the window manager's list); none while it was never shown.
xcb_window_t panelVon(qint64 pid)
{
    return freiesFenster(pid, QStringLiteral("Wortfang Overlay"));
}

// The active window's title and process, for a failure message.
QByteArray aktivesFenster(xcb_connection_t* v)
{
    const auto aktiv = XcbWerkzeug::eigenschaft(v, XcbWerkzeug::wurzel(v), XcbWerkzeug::atom(v, "_NET_ACTIVE_WINDOW"));
    if (!aktiv || aktiv->daten.size() < 4)
        return "keins";
    xcb_window_t f = 0;
    std::memcpy(&f, aktiv->daten.constData(), 4);
    return (XcbWerkzeug::text(v, f, "_NET_WM_NAME").value_or(QStringLiteral("?")) + QStringLiteral(" pid ") +
            QString::number(XcbWerkzeug::zahl(v, f, "_NET_WM_PID").value_or(0)))
        .toUtf8();
}

bool abgebildet(xcb_connection_t* v, xcb_window_t f)
{
    auto* a = xcb_get_window_attributes_reply(v, xcb_get_window_attributes(v, f), nullptr);
    const bool ja = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    free(a);
    return ja;
}

// What the X screen shows where the window is: a screenshot of the root window over its frame.
QImage bildschirmBild(xcb_connection_t* v, xcb_window_t f)
{
    auto* g = xcb_get_geometry_reply(v, xcb_get_geometry(v, f), nullptr);
    if (!g)
        return {};
    const int breite = g->width;
    const int hoehe = g->height;
    free(g);
    const xcb_window_t wurzel = XcbWerkzeug::wurzel(v);
    auto* lage = xcb_translate_coordinates_reply(v, xcb_translate_coordinates(v, f, wurzel, 0, 0), nullptr);
    if (!lage)
        return {};
    const int x = lage->dst_x;
    const int y = lage->dst_y;
    free(lage);
    auto* bild = xcb_get_image_reply(
        v,
        xcb_get_image(v, XCB_IMAGE_FORMAT_Z_PIXMAP, wurzel, qint16(x), qint16(y), quint16(breite), quint16(hoehe), ~0u),
        nullptr);
    if (!bild)
        return {};
    QImage ergebnis;
    if (bild->depth == 24 && xcb_get_image_data_length(bild) == breite * hoehe * 4)
        ergebnis = QImage(xcb_get_image_data(bild), breite, hoehe, QImage::Format_RGB32).copy();
    free(bild);
    return ergebnis;
}

// How many pixels have exactly this colour.
int pixelVon(const QImage& bild, QRgb farbe)
{
    int n = 0;
    for (int y = 0; y < bild.height(); ++y) {
        const auto* zeile = reinterpret_cast<const QRgb*>(bild.constScanLine(y));
        for (int x = 0; x < bild.width(); ++x)
            n += (zeile[x] & 0xFFFFFF) == (farbe & 0xFFFFFF);
    }
    return n;
}

} // namespace

// The real `wortfang`, installed as a user has it: during a dictation started by the hotkey its
// overlay panel is mapped on the X screen (a screenshot shows the display window) while the target
// keeps the focus, and after the paste the panel is gone.
class TestOverlayEndeZuEnde : public QObject {
    Q_OBJECT

    QTemporaryDir m_ordner;
    Installation m_installation;
    TestTranskriptionsServer m_server;
    std::unique_ptr<Fensterverwaltung> m_wm;
    std::unique_ptr<QProcess> m_wortfang;

private Q_SLOTS:
    void initTestCase()
    {
        if (!umgebungDa())
            QSKIP("needs scripts/testumgebung.sh");
        QVERIFY(m_ordner.isValid());
        QVERIFY(m_installation.ok());
        m_server.antwortText = verstanden;
        QVERIFY(m_server.starten());
        QVERIFY(X11Hilfen::bedienungshilfenSchalten(true));
        m_wm = std::make_unique<Fensterverwaltung>(m_ordner.path());
        QVERIFY(m_wm->laeuft());

        eingerichtet(QStringLiteral("cloud"));
        Keychain::speichern(QStringLiteral("sk-test-overlay"), QStringLiteral("cloud-asr-api-key"));
        QVERIFY(erkennerSkriptSchreiben(m_ordner.path(), QStringLiteral(" hallo das ist"),
                                        QStringLiteral(" hallo das ist ein test")));
        LogLeser::leeren();

        m_wortfang = m_installation.starten(programmUmgebung(m_ordner.path(), m_server.basis()));
        QVERIFY(m_wortfang->waitForStarted(10000));
        QTRY_COMPARE_WITH_TIMEOUT(busBesitzer(), m_wortfang->processId(), 30000);
        // Without a tray host the start-up opens the settings window, which takes the focus: let it
        // come before the target is focused, so only the overlay could take it afterwards.
        QTRY_VERIFY_WITH_TIMEOUT(fensterDa(m_wortfang->processId(), QStringLiteral("Wortfang")), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(fensterAktivGemeldet(m_wortfang->processId(), QStringLiteral("Wortfang")),
                                  std::optional<bool>(true), 30000);
    }

    void cleanupTestCase()
    {
        if (m_wortfang)
            hilfsprogrammBeenden(*m_wortfang, 20000);
        Keychain::loeschen(QStringLiteral("cloud-asr-api-key"));
        X11Hilfen::bedienungshilfenSchalten(false);
        m_wm.reset();
    }

    void panelWaehrendDesDiktatsUndWegNachDemEinfuegen()
    {
        const qint64 pid = m_wortfang->processId();
        Zielprozess ziel;
        QVERIFY(ziel.bereit());
        QVERIFY(X11Hilfen::aktivieren(ziel.pid()));
        // The key goes once the program has seen its window lose the focus.
        QTRY_COMPARE_WITH_TIMEOUT(fensterAktivGemeldet(pid, QStringLiteral("Wortfang")), std::optional<bool>(false),
                                  30000);
        xcb_connection_t* v = xcb_connect(nullptr, nullptr);
        const auto trennen = qScopeGuard([v] { xcb_disconnect(v); });
        QVERIFY(!xcb_connection_has_error(v));
        // No dictation yet: no panel on the screen.
        const xcb_window_t vorher = panelVon(pid);
        QVERIFY(vorher == XCB_WINDOW_NONE || !abgebildet(v, vorher));

        QVERIFY(taste(QStringLiteral("alt+space")));
        QTRY_VERIFY_WITH_TIMEOUT(aufnahmestroeme(pid) > 0, 20000);
        xcb_window_t panel = XCB_WINDOW_NONE;
        QTRY_VERIFY_WITH_TIMEOUT((panel = panelVon(pid)) != XCB_WINDOW_NONE && abgebildet(v, panel), 10000);
        // The target keeps the focus while the panel shows.
        QVERIFY2(X11Hilfen::aktiverProzess() == std::optional<qint32>(ziel.pid()), aktivesFenster(v).constData());

        // The screen shows the display window: its dark inset screen and its light bezel.
        const QRgb schirm = qRgb(35, 40, 43);
        const QRgb rahmen = qRgb(220, 217, 207);
        QImage bild;
        QTRY_VERIFY_WITH_TIMEOUT((bild = bildschirmBild(v, panel), pixelVon(bild, schirm) > 5000), 10000);
        QVERIFY2(pixelVon(bild, rahmen) > 500, qPrintable(QString::number(pixelVon(bild, rahmen))));

        QTest::qWait(500); // the first buffers are in
        QVERIFY(PulseTestHilfen::sprechen(gesagt));
        QTest::qWait(300);
        QVERIFY(taste(QStringLiteral("alt+space")));
        QVERIFY(ziel.warteAufText(QStringLiteral("zeile"), eingefuegt, 60000));

        // Done: held 0.8 s, faded out, ordered out.
        QTRY_VERIFY_WITH_TIMEOUT(!abgebildet(v, panel), 10000);
        QVERIFY2(X11Hilfen::aktiverProzess() == std::optional<qint32>(ziel.pid()), aktivesFenster(v).constData());
        QTest::qWait(2000); // the user's clipboard comes back before the target goes
    }
};

WORTFANG_TEST_GUI_MAIN(TestOverlayEndeZuEnde)
#include "tst_OverlayEndeZuEnde.moc"
