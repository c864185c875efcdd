#pragma once

class QWidget;

// What Qt does not say to an X11 window manager about the overlay's windows. Off X11 (offscreen,
// Wayland) nothing happens. Main thread, on the application's own X connection.
namespace X11Fensterzustand {

// Puts a top-level window that is about to be shown on every workspace (_NET_WM_DESKTOP = all,
// _NET_WM_STATE_STICKY) and keeps it out of task bars and pagers. Qt keeps these states when it
// maps the window.
void aufAllenArbeitsflaechen(QWidget* fenster);

} // namespace X11Fensterzustand
