// The floating panel on a real X server with a window manager and the accessibility bus: it comes up
// while a target program keeps the keyboard focus, sits on every workspace, lets clicks through while
// it shows no button and takes them when it does, and a paste after a click on its button still lands
// in the target.
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestOverlaySteuerung.h"
#include "TestUhr.h"
#include "X11Hilfen.h"

#include "diktat/TextEinfueger.h"
#include "diktat/Zustellplattform.h"
#include "diktat/linux/XcbWerkzeug.h"
#include "overlay/OverlayFenster.h"
#include "overlay/ansicht/FensterTextknopf.h"
#include "overlay/ansicht/Hinweiszeile.h"
#include "overlay/ansicht/OverlayPanelFenster.h"
#include "overlay/ansicht/OverlayTaste.h"
#include "overlay/ansicht/OverlayView.h"
#include "overlay/ansicht/Rueckfragezeile.h"
#include "overlay/ansicht/X11Fensterzustand.h"

#include <QApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QWindow>

#include <cstring>
#include <memory>

using namespace std::chrono_literals;
using Ziel = TextEinfueger::Ziel;

namespace {

xcb_connection_t* verbindung()
{
    return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// One round trip on the application's connection: the server has handled everything asked before,
// and every event it sent before has been read.
void abgleichen()
{
    free(xcb_get_input_focus_reply(verbindung(), xcb_get_input_focus(verbindung()), nullptr));
    QCoreApplication::processEvents();
}

bool abgebildet(QWidget* fenster)
{
    auto* antwort = xcb_get_window_attributes_reply(
        verbindung(), xcb_get_window_attributes(verbindung(), xcb_window_t(fenster->winId())), nullptr);
    const bool sichtbar = antwort && antwort->map_state == XCB_MAP_STATE_VIEWABLE;
    free(antwort);
    return sichtbar;
}

// The window that has the keyboard focus.
xcb_window_t fokusFenster()
{
    auto* antwort = xcb_get_input_focus_reply(verbindung(), xcb_get_input_focus(verbindung()), nullptr);
    const xcb_window_t f = antwort ? antwort->focus : xcb_window_t(XCB_WINDOW_NONE);
    free(antwort);
    return f;
}

QList<QByteArray> zustaende(xcb_window_t fenster)
{
    xcb_connection_t* v = verbindung();
    QList<QByteArray> namen;
    const auto wert = XcbWerkzeug::eigenschaft(v, fenster, XcbWerkzeug::atom(v, "_NET_WM_STATE"));
    for (int i = 0; wert && i < int(wert->daten.size() / 4); ++i) {
        xcb_atom_t a = 0;
        std::memcpy(&a, wert->daten.constData() + i * 4, 4);
        namen.append(XcbWerkzeug::atomName(v, a).toLatin1());
    }
    return namen;
}

// The window of `pid` that the window manager lists.
xcb_window_t clientVon(qint32 pid)
{
    xcb_connection_t* v = verbindung();
    const auto liste = XcbWerkzeug::eigenschaft(v, XcbWerkzeug::wurzel(v), XcbWerkzeug::atom(v, "_NET_CLIENT_LIST"));
    for (int i = 0; liste && i < int(liste->daten.size() / 4); ++i) {
        xcb_window_t f = 0;
        std::memcpy(&f, liste->daten.constData() + i * 4, 4);
        if (XcbWerkzeug::zahl(v, f, "_NET_WM_PID") == std::optional<quint32>(quint32(pid)))
            return f;
    }
    return XCB_WINDOW_NONE;
}

// Where the window stands among the root's children, bottom first: the place of its frame when the
// window manager put it in one; -1 when it is gone.
int stapelplatz(xcb_window_t fenster)
{
    xcb_connection_t* v = verbindung();
    const xcb_window_t wurzel = XcbWerkzeug::wurzel(v);
    xcb_window_t oben = fenster;
    for (;;) {
        auto* baum = xcb_query_tree_reply(v, xcb_query_tree(v, oben), nullptr);
        if (!baum)
            return -1;
        const xcb_window_t eltern = baum->parent;
        free(baum);
        if (eltern == wurzel || eltern == XCB_WINDOW_NONE)
            break;
        oben = eltern;
    }
    auto* baum = xcb_query_tree_reply(v, xcb_query_tree(v, wurzel), nullptr);
    if (!baum)
        return -1;
    const xcb_window_t* kinder = xcb_query_tree_children(baum);
    int platz = -1;
    for (int i = 0; i < xcb_query_tree_children_length(baum); ++i) {
        if (kinder[i] == oben)
            platz = i;
    }
    free(baum);
    return platz;
}

// The target's window in full screen for the life of this object, asked of the window manager as a
// pager asks.
class Vollbild {
public:
    explicit Vollbild(xcb_window_t fenster)
        : m_fenster(fenster)
    {
        bitten(true);
    }
    ~Vollbild()
    {
        bitten(false);
        (void)QTest::qWaitFor([this] { return !an(); }, 5000);
    }
    bool an() const { return zustaende(m_fenster).contains("_NET_WM_STATE_FULLSCREEN"); }

private:
    void bitten(bool an)
    {
        xcb_connection_t* v = verbindung();
        xcb_client_message_event_t nachricht{};
        nachricht.response_type = XCB_CLIENT_MESSAGE;
        nachricht.format = 32;
        nachricht.window = m_fenster;
        nachricht.type = XcbWerkzeug::atom(v, "_NET_WM_STATE");
        nachricht.data.data32[0] = an ? 1 : 0;
        nachricht.data.data32[1] = XcbWerkzeug::atom(v, "_NET_WM_STATE_FULLSCREEN");
        nachricht.data.data32[3] = 2;
        xcb_send_event(v, false, XcbWerkzeug::wurzel(v),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&nachricht));
        xcb_flush(v);
    }

    xcb_window_t m_fenster;
};

// A real click of the pointer at a point of the screen.
bool klicken(QPoint global)
{
    abgleichen();
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                              QStringLiteral("click"), QStringLiteral("1")}) == 0;
}

// Counts the presses that reach the panel's window.
class Druckzaehler : public QObject {
public:
    int drucke = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress)
            ++drucke;
        return QObject::eventFilter(o, e);
    }
};

// Whether the server holds the window's pixels all opaque (a 32-bit window: the alpha byte of each).
bool ganzDeckend(QWidget* fenster)
{
    xcb_connection_t* v = verbindung();
    auto* bild = xcb_get_image_reply(v,
                                     xcb_get_image(v, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_window_t(fenster->winId()), 0, 0,
                                                   quint16(fenster->width()), quint16(fenster->height()), ~0u),
                                     nullptr);
    if (!bild)
        return false;
    // A window without an alpha channel is opaque by nature.
    bool deckend = true;
    const int schritt = bild->depth == 32 ? 4 : 0;
    const uint8_t* daten = xcb_get_image_data(bild);
    const int laenge = xcb_get_image_data_length(bild);
    for (int i = 3; schritt && deckend && i < laenge; i += schritt)
        deckend = daten[i] == 0xff;
    free(bild);
    return deckend;
}

} // namespace

class TestX11Overlay : public QObject {
    Q_OBJECT

    TestUhr m_uhr;
    TestOverlaySteuerung m_steuerung;
    std::unique_ptr<OverlayFenster> m_overlay;
    OverlayPanelFenster* m_panel = nullptr;
    std::unique_ptr<Fensterverwalter> m_wm;
    std::unique_ptr<Zielprozess> m_ziel;
    std::optional<bool> m_ergebnis;
    std::optional<std::optional<Ziel>> m_erfasst;

    QCoro::Task<> erfassen()
    {
        m_erfasst = co_await Ziel::erfassenAsync(MacZielApp::vordergrund(), MacZielLesezweck::diktatStart);
    }
    QCoro::Task<> einfuegen(QString text, std::optional<Ziel> ziel)
    {
        m_ergebnis =
            co_await TextEinfueger::einfuegen(std::make_shared<Zustellstand>(), text, ziel, std::nullopt, false, false);
    }
    bool zielHatFokus()
    {
        return X11Hilfen::aktiverProzess() == std::optional<qint32>(m_ziel->pid()) &&
               fokusFenster() != xcb_window_t(m_panel->winId()) && !QGuiApplication::focusWindow();
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs scripts/testumgebung.sh");
        QVERIFY(X11Hilfen::bedienungshilfenSchalten(true));
        Zustellplattform::setzen({nullptr, nullptr, nullptr, nullptr, &m_uhr});
        m_wm = std::make_unique<Fensterverwalter>();
        QVERIFY(m_wm->laeuft());
        m_ziel = std::make_unique<Zielprozess>(QStringList{QStringLiteral("--titel"), QStringLiteral("Notizen")});
        QVERIFY(m_ziel->bereit());
        QVERIFY(X11Hilfen::aktivieren(m_ziel->pid()));
        QVERIFY(QTest::qWaitFor([&] { return X11Hilfen::fokusText(m_ziel->pid()).has_value(); }, 15000));

        m_overlay = std::make_unique<OverlayFenster>(m_uhr);
        OverlayFenster::Anbindung a;
        a.steuerung = &m_steuerung;
        a.panelFabrik = [this](OverlayFenster& f) -> std::unique_ptr<OverlayPanel> {
            auto p = std::make_unique<OverlayPanelFenster>(f, m_steuerung);
            m_panel = p.get();
            return p;
        };
        m_overlay->anbinden(std::move(a));
    }

    void cleanupTestCase()
    {
        m_overlay.reset();
        m_ziel.reset();
        m_wm.reset();
        X11Hilfen::bedienungshilfenSchalten(false);
    }

    void panelOhneFokusAufAllenArbeitsflaechen()
    {
        standardLeeren();
        m_steuerung.phaseWert = MacDiktatPhase::laedt();
        m_overlay->phase(MacDiktatPhase::laedt());
        QVERIFY(m_panel);
        QTRY_VERIFY_WITH_TIMEOUT(abgebildet(m_panel), 10000);
        QTRY_COMPARE(m_panel->windowOpacity(), 1.0);
        abgleichen();
        QVERIFY(zielHatFokus());

        // Centred at the bottom of the screen's free area, 13 points above it.
        const QRect frei = QGuiApplication::primaryScreen()->availableGeometry();
        QTRY_COMPARE(m_panel->geometry().x(), frei.x() + (frei.width() - OverlayFenster::breite) / 2);
        QCOMPARE(m_panel->geometry().bottom() + 1, frei.bottom() + 1 - 13);

        // On every workspace (the window manager says so by the desktop "all"; some add the sticky
        // state), above other windows, out of task bars.
        const QList<QByteArray> z = zustaende(xcb_window_t(m_panel->winId()));
        QCOMPARE(XcbWerkzeug::zahl(verbindung(), xcb_window_t(m_panel->winId()), "_NET_WM_DESKTOP"),
                 std::optional<quint32>(0xFFFFFFFF));
        QVERIFY2(z.contains("_NET_WM_STATE_ABOVE"), z.join(' ').constData());
        QVERIFY(z.contains("_NET_WM_STATE_SKIP_TASKBAR"));

        // The run ends: the panel fades out and is gone.
        m_steuerung.phaseWert = MacDiktatPhase::bereit();
        m_overlay->phase(MacDiktatPhase::bereit());
        m_uhr.vorspulen(1s);
        QTRY_VERIFY_WITH_TIMEOUT(!abgebildet(m_panel), 5000);
        QVERIFY(zielHatFokus());
    }

    // The target in full screen with the keyboard focus, where the window manager stacks it above
    // every window it manages: the panel comes up above it all the same, the whole run, and the
    // target keeps the focus.
    void ueberEinemVollbild()
    {
        standardLeeren();
        const xcb_window_t ziel = clientVon(m_ziel->pid());
        QVERIFY(ziel != XCB_WINDOW_NONE);
        const Vollbild vollbild(ziel);
        QTRY_VERIFY_WITH_TIMEOUT(vollbild.an(), 5000);
        QVERIFY(X11Hilfen::aktivieren(m_ziel->pid()));

        m_steuerung.phaseWert = MacDiktatPhase::laedt();
        m_overlay->phase(MacDiktatPhase::laedt());
        QVERIFY(m_panel);
        QTRY_VERIFY_WITH_TIMEOUT(abgebildet(m_panel), 10000);
        const xcb_window_t panel = xcb_window_t(m_panel->winId());
        QTRY_VERIFY2_WITH_TIMEOUT(
            stapelplatz(panel) > stapelplatz(ziel),
            qPrintable(QStringLiteral("Panel an %1, Ziel an %2").arg(stapelplatz(panel)).arg(stapelplatz(ziel))), 5000);
        // The target raised again (a click into it, a new window of its own) stays below the panel.
        QVERIFY(X11Hilfen::aktivieren(m_ziel->pid()));
        m_steuerung.phaseWert = MacDiktatPhase::nimmtAuf();
        m_overlay->phase(MacDiktatPhase::nimmtAuf());
        abgleichen();
        QVERIFY(stapelplatz(panel) > stapelplatz(ziel));
        QVERIFY(zielHatFokus());

        m_steuerung.phaseWert = MacDiktatPhase::bereit();
        m_overlay->phase(MacDiktatPhase::bereit());
        m_uhr.vorspulen(1s);
        QTRY_VERIFY_WITH_TIMEOUT(!abgebildet(m_panel), 5000);
    }

    // Without a compositing manager the X server shows translucent pixels black: the panel then
    // draws on an opaque ground. A compositor that owns _NET_WM_CM_S0 at the next showing lets the
    // desktop show through again.
    void ohneCompositorDeckend()
    {
        standardLeeren();
        QVERIFY(!X11Fensterzustand::compositorLaeuft());
        const auto zeigen = [this] {
            m_steuerung.phaseWert = MacDiktatPhase::laedt();
            m_overlay->phase(MacDiktatPhase::laedt());
        };
        const auto wegnehmen = [this] {
            m_steuerung.phaseWert = MacDiktatPhase::bereit();
            m_overlay->phase(MacDiktatPhase::bereit());
            m_uhr.vorspulen(1s);
            QTRY_VERIFY_WITH_TIMEOUT(!abgebildet(m_panel), 5000);
        };
        zeigen();
        QVERIFY(m_panel);
        QTRY_VERIFY_WITH_TIMEOUT(abgebildet(m_panel), 10000);
        QVERIFY(m_panel->deckend());
        // Every pixel of the window on the server is opaque, none black for want of a compositor.
        QTRY_VERIFY_WITH_TIMEOUT(ganzDeckend(m_panel), 5000);
        wegnehmen();

        xcb_connection_t* v = verbindung();
        const xcb_window_t besitzer = xcb_generate_id(v);
        xcb_create_window(v, XCB_COPY_FROM_PARENT, besitzer, XcbWerkzeug::wurzel(v), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(v, besitzer, XcbWerkzeug::atom(v, "_NET_WM_CM_S0"), XCB_CURRENT_TIME);
        abgleichen();
        QVERIFY(X11Fensterzustand::compositorLaeuft());
        zeigen();
        QTRY_VERIFY_WITH_TIMEOUT(abgebildet(m_panel), 10000);
        QVERIFY(!m_panel->deckend());
        wegnehmen();
        xcb_destroy_window(v, besitzer);
        abgleichen();
        QVERIFY(!X11Fensterzustand::compositorLaeuft());
    }

    // The discard question's buttons take the click on all of their face, also after the panel grew
    // since it began to take clicks: a dictation started while a plain hint still showed, and a hint
    // line that comes during the question.
    void rueckfrageKnoepfeGanzKlickbar_data()
    {
        QTest::addColumn<bool>("hinweisDarueber");
        QTest::addColumn<bool>("weiter");
        QTest::addColumn<double>("anteil"); // where across the button
        QTest::addColumn<QString>("gerufen");
        QTest::addRow("Verwerfen, Mitte") << false << false << 0.5 << "verwerfen(true)";
        QTest::addRow("Verwerfen, rechts") << false << false << 0.9 << "verwerfen(true)";
        QTest::addRow("Weiter") << false << true << 0.5 << "rueckfrageBeenden";
        QTest::addRow("Hinweis darüber, Verwerfen, Mitte") << true << false << 0.5 << "verwerfen(true)";
        QTest::addRow("Hinweis darüber, Verwerfen, rechts") << true << false << 0.9 << "verwerfen(true)";
        QTest::addRow("Hinweis darüber, Weiter") << true << true << 0.5 << "rueckfrageBeenden";
    }
    void rueckfrageKnoepfeGanzKlickbar()
    {
        QFETCH(bool, hinweisDarueber);
        QFETCH(bool, weiter);
        QFETCH(double, anteil);
        QFETCH(QString, gerufen);
        standardLeeren();
        m_steuerung.gerufen.clear();
        const auto ende = qScopeGuard([this] {
            m_steuerung.rueckfrage.reset();
            m_steuerung.phaseWert = MacDiktatPhase::bereit();
            m_steuerung.melden();
            m_overlay->phase(MacDiktatPhase::bereit());
            m_uhr.vorspulen(10s);
            (void)QTest::qWaitFor([this] { return !abgebildet(m_panel); }, 5000);
        });
        m_overlay->hinweis(QStringLiteral("In Zwischenablage kopiert"), HinweisArt::info);
        QTRY_VERIFY_WITH_TIMEOUT(abgebildet(m_panel), 10000);
        QTRY_COMPARE(m_panel->windowOpacity(), 1.0);
        QVERIFY(m_panel->mausWirdDurchgelassen());

        m_steuerung.phaseWert = MacDiktatPhase::laedt();
        m_overlay->phase(MacDiktatPhase::laedt());
        m_steuerung.phaseWert = MacDiktatPhase::nimmtAuf();
        m_overlay->phase(MacDiktatPhase::nimmtAuf());
        m_steuerung.rueckfrage = 42;
        m_steuerung.melden();
        if (hinweisDarueber)
            m_overlay->info(QStringLiteral("Modus: E-Mail"), false);
        Rueckfragezeile* frage = m_panel->ansicht()->rueckfragezeile();
        QTRY_VERIFY(frage->isVisible());
        QTRY_COMPARE(m_panel->ansicht()->hinweiszeile()->isVisible(), hinweisDarueber);
        QTest::qWait(300); // the panel follows the view's height
        QWidget* knopf = weiter ? static_cast<QWidget*>(frage->weiter()) : static_cast<QWidget*>(frage->verwerfen());
        const QPoint ort(int(knopf->width() * anteil), knopf->height() / 2);
        QVERIFY(klicken(knopf->mapToGlobal(ort)));
        QTRY_COMPARE_WITH_TIMEOUT(m_steuerung.gerufen, QStringList{gerufen}, 3000);
    }

    void klickDurchUndAufDenKnopf()
    {
        // The target under the whole screen, as a window usually lies below the overlay: a click
        // through the panel lands in it, and it keeps the focus.
        const xcb_window_t ziel = clientVon(m_ziel->pid());
        QVERIFY(ziel != XCB_WINDOW_NONE);
        const Vollbild vollbild(ziel);
        QTRY_VERIFY_WITH_TIMEOUT(vollbild.an(), 5000);
        QVERIFY(X11Hilfen::aktivieren(m_ziel->pid()));

        // Idle with a plain hint: the panel lets clicks through.
        m_overlay->hinweis(QStringLiteral("In Zwischenablage kopiert"), HinweisArt::info);
        QTRY_VERIFY_WITH_TIMEOUT(abgebildet(m_panel), 10000);
        QTRY_COMPARE(m_panel->windowOpacity(), 1.0);
        QVERIFY(m_panel->mausWirdDurchgelassen());
        Druckzaehler zaehler;
        m_panel->windowHandle()->installEventFilter(&zaehler);
        const QRect rahmen = m_panel->geometry();
        QVERIFY(klicken(rahmen.center()));
        abgleichen();
        QVERIFY(zielHatFokus());

        // A hint with a button: the panel takes clicks, the button works.
        int gedrueckt = 0;
        m_overlay->hinweis(QStringLiteral("Ziel nicht sicher — der Text bleibt im Verlauf."), HinweisArt::warnung,
                           OverlayAktion{QStringLiteral("Text kopieren"), [&] { ++gedrueckt; }});
        QVERIFY(!m_panel->mausWirdDurchgelassen());
        OverlayTaste* knopf = m_panel->ansicht()->hinweiszeile()->knopf();
        QVERIFY(knopf);
        QTRY_VERIFY(knopf->isVisible());
        QCoreApplication::processEvents();
        QVERIFY(klicken(knopf->mapToGlobal(knopf->rect().center())));
        QTRY_COMPARE_WITH_TIMEOUT(gedrueckt, 1, 5000);
        // Events arrive in order: the first click, had it reached the panel, would have come first.
        QCOMPARE(zaehler.drucke, 1);
        abgleichen();
        QVERIFY(zielHatFokus());

        // The paste after it lands in the target, read back over the accessibility bus; its line
        // has the focus again (the click through the panel went to the field below it).
        m_ziel->befehl(
            {{QStringLiteral("befehl"), QStringLiteral("fokus")}, {QStringLiteral("feld"), QStringLiteral("zeile")}});
        m_ziel->befehl({{QStringLiteral("befehl"), QStringLiteral("text")},
                        {QStringLiteral("feld"), QStringLiteral("zeile")},
                        {QStringLiteral("text"), QStringLiteral("Hallo ")}});
        m_ziel->befehl({{QStringLiteral("befehl"), QStringLiteral("cursor")},
                        {QStringLiteral("feld"), QStringLiteral("zeile")},
                        {QStringLiteral("pos"), 6}});
        QVERIFY(
            QTest::qWaitFor([&] { return X11Hilfen::fokusText(m_ziel->pid()) == QStringLiteral("Hallo "); }, 10000));
        m_erfasst.reset();
        erfassen();
        QVERIFY(QTest::qWaitFor([&] { return m_erfasst.has_value(); }, 10000));
        QVERIFY(m_erfasst->has_value());
        m_ergebnis.reset();
        einfuegen(QStringLiteral("Welt"), *m_erfasst);
        QVERIFY(QTest::qWaitFor(
            [&] {
                m_uhr.vorspulen(20ms);
                return m_ergebnis.has_value();
            },
            15000));
        QCOMPARE(m_ergebnis, std::optional<bool>(true));
        QVERIFY(m_ziel->warteAufText(QStringLiteral("zeile"), QStringLiteral("Hallo Welt")));
        QCOMPARE(X11Hilfen::fokusText(m_ziel->pid()), std::optional<QString>(QStringLiteral("Hallo Welt")));
        m_uhr.vorspulen(5s);
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    TestOrdner ordner;
    QApplication app(argc, argv);
    TestX11Overlay test;
    QTEST_SET_MAIN_SOURCE_PATH
    return testLaufen(test, argc, argv);
}

#include "tst_X11Overlay.moc"
