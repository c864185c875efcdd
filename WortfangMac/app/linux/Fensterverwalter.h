#pragma once

#include <QString>

#include <optional>

// The X11 window manager of the session, as it names itself (_NET_SUPPORTING_WM_CHECK and the
// _NET_WM_NAME of its check window): "Openbox", "GNOME Shell", "KWin", "Xfwm4". Window managers
// hold keys such as Alt+Space for their own window menu. One round trip on an own connection; none
// without a display or an EWMH window manager.
namespace Fensterverwalter {

std::optional<QString> name();

} // namespace Fensterverwalter
