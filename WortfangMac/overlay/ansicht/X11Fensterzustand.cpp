/*
 * Talks to the X server directly over the application's own xcb connection to write window
 * properties, drop an input shape and look up a selection's owner. The public functions share no
 * state and need no order among themselves. Each first asks Qt for its X11 interface, which is
 * null on another platform, and then returns before any X request. Those that change a window end
 * with a flush, since xcb only queues requests; the query waits for its reply instead.
 */
#include "overlay/ansicht/X11Fensterzustand.h"

#include "diktat/linux/XcbWerkzeug.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The screen of the display the application opened, as X names it: ":0.1" is screen 1.
int bildschirmNummer()
{
    // The dot is searched only after the last colon, so one in a host name does not count. ":0.1"
    // gives 1; ":0", an unset variable or an unreadable number gives 0.
    const QByteArray anzeige = qgetenv("DISPLAY");
    const qsizetype doppelpunkt = anzeige.lastIndexOf(':');
    const qsizetype punkt = anzeige.indexOf('.', doppelpunkt + 1);
    if (doppelpunkt < 0 || punkt < 0)
        return 0;
    bool ok = false;
    const int nummer = anzeige.mid(punkt + 1).toInt(&ok);
    return ok && nummer >= 0 ? nummer : 0;
}

} // namespace

namespace X11Fensterzustand {

void aufAllenArbeitsflaechen(QWidget* fenster)
{
    auto* anwendung = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = anwendung ? anwendung->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || !fenster)
        return;
    xcb_connection_t* v = x11->connection();
    // winId() creates the native window if there is none yet, so the properties can be set before
    // the first show.
    const auto w = xcb_window_t(fenster->winId());

    const quint32 alle = 0xFFFFFFFF;
    xcb_change_property(v, XCB_PROP_MODE_REPLACE, w, XcbWerkzeug::atom(v, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1,
                        &alle);

    const xcb_atom_t zustand = XcbWerkzeug::atom(v, "_NET_WM_STATE");
    std::vector<xcb_atom_t> atome;
    // The list is written back whole below, so the states already on the window are read first;
    // replacing would otherwise drop them. Twelve bytes of format 32 make three atoms.
    if (const auto alt = XcbWerkzeug::eigenschaft(v, w, zustand); alt && alt->format == 32) {
        atome.resize(std::size_t(alt->daten.size()) / sizeof(xcb_atom_t));
        std::memcpy(atome.data(), alt->daten.constData(), atome.size() * sizeof(xcb_atom_t));
    }
    for (const QByteArray& name :
         {QByteArrayLiteral("_NET_WM_STATE_STICKY"), QByteArrayLiteral("_NET_WM_STATE_SKIP_TASKBAR"),
          QByteArrayLiteral("_NET_WM_STATE_SKIP_PAGER")}) {
        const xcb_atom_t a = XcbWerkzeug::atom(v, name);
        if (a != XCB_ATOM_NONE && std::find(atome.begin(), atome.end(), a) == atome.end())
            atome.push_back(a);
    }
    xcb_change_property(v, XCB_PROP_MODE_REPLACE, w, zustand, XCB_ATOM_ATOM, 32, quint32(atome.size()), atome.data());
    xcb_flush(v);
}

void ganzKlickbar(QWidget* fenster)
{
    auto* anwendung = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = anwendung ? anwendung->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // A window without a platform window is left alone, so winId() below does not create one.
    if (!x11 || !x11->connection() || !fenster || !fenster->windowHandle() || !fenster->windowHandle()->handle())
        return;
    xcb_connection_t* v = x11->connection();
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(v, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present)
        return; // then Qt set no shape either
    // Without a region the input shape is the window's own, which follows it when it is resized.
    xcb_xfixes_set_window_shape_region(v, xcb_window_t(fenster->winId()), XCB_SHAPE_SK_INPUT, 0, 0, XCB_NONE);
    xcb_flush(v);
}

bool compositorLaeuft()
{
    auto* anwendung = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = anwendung ? anwendung->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return true;
    xcb_connection_t* v = x11->connection();
    const xcb_atom_t auswahl = XcbWerkzeug::atom(v, "_NET_WM_CM_S" + QByteArray::number(bildschirmNummer()));
    if (auswahl == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* antwort =
        xcb_get_selection_owner_reply(v, xcb_get_selection_owner(v, auswahl), nullptr);
    const bool besetzt = antwort && antwort->owner != XCB_NONE;
    // The reply belongs to the caller, unlike the extension data in ganzKlickbar, which xcb keeps.
    // A failed request gives null, which counts as no owner.
    std::free(antwort);
    return besetzt;
}

} // namespace X11Fensterzustand
