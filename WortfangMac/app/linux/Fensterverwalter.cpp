/*
 * Asks the root window for the window manager's check window and reads the name from there.
 */
#include "app/linux/Fensterverwalter.h"

#include "diktat/linux/XcbWerkzeug.h"

namespace Fensterverwalter {

std::optional<QString> name()
{
    xcb_connection_t* v = xcb_connect(nullptr, nullptr);
    std::optional<QString> ergebnis;
    if (!xcb_connection_has_error(v)) {
        const xcb_window_t wurzel = XcbWerkzeug::wurzel(v);
        if (const std::optional<quint32> pruef = XcbWerkzeug::zahl(v, wurzel, "_NET_SUPPORTING_WM_CHECK"))
            ergebnis = XcbWerkzeug::text(v, xcb_window_t(*pruef), "_NET_WM_NAME");
    }
    // Also needed after a failed connect, since xcb hands back an object either way.
    xcb_disconnect(v);
    return ergebnis;
}

} // namespace Fensterverwalter
