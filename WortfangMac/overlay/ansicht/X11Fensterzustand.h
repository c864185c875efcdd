#pragma once

class QWidget;

// What Qt does not say, or not keep, about the overlay's windows on X11. Off X11 (offscreen,
// Wayland) nothing happens. Main thread, on the application's own X connection.
namespace X11Fensterzustand {

// Puts a top-level window that is about to be shown on every workspace (_NET_WM_DESKTOP = all,
// _NET_WM_STATE_STICKY) and keeps it out of task bars and pagers. Qt keeps these states when it
// maps the window.
void aufAllenArbeitsflaechen(QWidget* fenster);

// Lets the pointer reach the whole window, whatever size it takes later: removes its input shape.
// Qt, taking back Qt::WindowTransparentForInput, fixes that shape at the window's size of the moment.
void ganzKlickbar(QWidget* fenster);

// Whether a compositing manager runs for the application's X screen: it owns the selection
// _NET_WM_CM_S<screen>. Without one the X server shows the translucent pixels of a window black.
// Off X11 true: Wayland always composites, and offscreen draws into images.
bool compositorLaeuft();

} // namespace X11Fensterzustand
