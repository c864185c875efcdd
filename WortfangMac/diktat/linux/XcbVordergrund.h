#pragma once

#include "diktat/Vordergrund.h"

#include <xcb/xcb.h>

// The active window from _NET_ACTIVE_WINDOW (else the X input focus when no window manager runs),
// its process from _NET_WM_PID and its app id by the Linux rules. Own X connection, main thread;
// every call is a few round trips to the X server only.
class XcbVordergrund final : public Vordergrund {
public:
    XcbVordergrund();
    ~XcbVordergrund() override;

    std::optional<Programm> aktuell() override;
    qint32 eigenePid() const override;
    bool laeuft(qint32 pid) const override;

    // The active top-level window, none without one.
    std::optional<xcb_window_t> aktivesFenster();

private:
    xcb_connection_t* m_verbindung = nullptr;
};
