#pragma once

#include "diktat/Vordergrund.h"
#include "diktat/linux/AppKennung.h"

#include <xcb/xcb.h>

// The active window from _NET_ACTIVE_WINDOW (else the X input focus when no window manager runs),
// its process from _NET_WM_PID (else, for a window that names none, its client's process by the
// X-Resource extension) and its app id by the Linux rules. Own X connection, main thread; a call waits
// twice for the X server (the active window, then its properties all at once), once more for a window
// that names no process, never for another client.
class XcbVordergrund final : public Vordergrund {
public:
    XcbVordergrund();
    ~XcbVordergrund() override;

    std::optional<Programm> aktuell() override;
    qint32 eigenePid() const override;
    bool laeuft(qint32 pid) const override;

    // The active top-level window, none without one.
    std::optional<xcb_window_t> aktivesFenster();

    // How often this connection has waited for an answer of the X server so far.
    quint64 rundreisen() const { return m_rundreisen; }

private:
    // The atoms, made on the first call.
    void atomeHolen();

    xcb_connection_t* m_verbindung = nullptr;
    std::optional<AppKennung::Atome> m_atome;
    xcb_atom_t m_aktivesFenster = XCB_ATOM_NONE;
    quint64 m_rundreisen = 0;
};
