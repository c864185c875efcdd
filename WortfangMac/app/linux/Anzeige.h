#pragma once

#include <QString>

#include <optional>

// Whether the program has the display it needs. Its hotkeys, keystrokes and clipboard speak X11
// (an X11 session, or XWayland under Wayland), so an X display must be reachable, whatever Qt's
// platform is, unless the platform was set to one that needs no display (offscreen, minimal).
// Called before the QApplication exists: Qt itself would abort without a word the user sees.
namespace Anzeige {

// None when the display is there; else why not, as a German sentence for the user.
std::optional<QString> fehlt();

} // namespace Anzeige
