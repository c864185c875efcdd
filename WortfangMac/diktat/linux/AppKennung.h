#pragma once

#include <QString>

#include <optional>

#include <xcb/xcb.h>

// Which program a window belongs to, and its app id by the Linux rules: the GTK application id,
// else KDE's desktop-file name, else the Flatpak id, else the WM_CLASS class in lower case, else the
// name of the process's executable.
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
    // Whether the server names a client's process (the X-Resource extension).
    bool prozesseLesbar = false;

    static Atome holen(xcb_connection_t* verbindung);
};

// The program of a top-level window. Its properties are asked together: one round trip. A window that
// names no process (no _NET_WM_PID, as Tk's) is its client's process by the X-Resource extension: one
// more. None when neither names one (a client over TCP without the property).
// `rundreisen` (when given) grows by each wait for the server.
std::optional<Programm> vonFenster(xcb_connection_t* verbindung, xcb_window_t fenster, const Atome& atome,
                                   quint64* rundreisen = nullptr);
// The app id of a process: from its first top-level window, else its process name. Any thread; opens
// its own X connection.
std::optional<QString> fuerPid(qint32 pid);
// The Flatpak id of a sandboxed process; none outside a sandbox.
std::optional<QString> flatpakID(qint32 pid);
// The process name ("comm") of a process.
std::optional<QString> prozessName(qint32 pid);
// The name of a process's executable in lower case, else its process name: the app id of a window
// that names none.
std::optional<QString> programmKennung(qint32 pid);

} // namespace AppKennung
