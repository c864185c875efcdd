#pragma once

#include <QString>

#include <optional>

#include <xcb/xcb.h>

// Which program a window belongs to, and its app id by the Linux rules: the GTK application id,
// else KDE's desktop-file name, else the Flatpak id, else the WM_CLASS class in lower case.
namespace AppKennung {

struct Programm {
    qint32 pid = 0;
    std::optional<QString> appID;
    std::optional<QString> name; // the WM_CLASS class as written, else the process name
};

// The atoms the reads below need, made once per connection (one round trip).
struct Atome {
    xcb_atom_t pid = XCB_ATOM_NONE;
    xcb_atom_t gtkKennung = XCB_ATOM_NONE;
    xcb_atom_t kdeDesktopDatei = XCB_ATOM_NONE;

    static Atome holen(xcb_connection_t* verbindung);
};

// The program of a top-level window; none without _NET_WM_PID. Its properties are asked together:
// one round trip.
std::optional<Programm> vonFenster(xcb_connection_t* verbindung, xcb_window_t fenster, const Atome& atome);
// The app id of a process: from its first top-level window, else its process name. Any thread; opens
// its own X connection.
std::optional<QString> fuerPid(qint32 pid);
// The Flatpak id of a sandboxed process; none outside a sandbox.
std::optional<QString> flatpakID(qint32 pid);
// The process name ("comm") of a process.
std::optional<QString> prozessName(qint32 pid);

} // namespace AppKennung
