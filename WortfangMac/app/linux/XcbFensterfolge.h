#pragma once

#include "app/Fensterfolge.h"

#include <xcb/xcb.h>

class QSocketNotifier;

// The active window from the window manager's _NET_ACTIVE_WINDOW on the root window, followed
// through its property changes on a connection of its own (Qt's connection and its event mask stay
// untouched); a window is this program's when its _NET_WM_PID is this process. Without a window
// manager there is no active window to follow, and none before ours. Main thread.
class XcbFensterfolge final : public Fensterfolge {
    Q_OBJECT
public:
    explicit XcbFensterfolge(QObject* parent = nullptr);
    ~XcbFensterfolge() override;

    std::optional<quint32> aktives() override;
    bool eigenesVorn() override;
    std::optional<quint32> vorheriges() const override;
    bool steht(quint32 fenster) override;
    void aktivieren(quint32 fenster) override;

private:
    struct Fenster {
        xcb_window_t id = XCB_WINDOW_NONE;
        std::optional<qint32> pid; // none: the window names no process
    };

    // The events that came in, also those a reply brought along.
    void ereignisseLesen();
    void aktivGewechselt();
    std::optional<qint32> pidVon(xcb_window_t fenster);

    xcb_connection_t* m_verbindung = nullptr;
    xcb_window_t m_wurzel = XCB_WINDOW_NONE;
    xcb_atom_t m_aktivAtom = XCB_ATOM_NONE;
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
    QSocketNotifier* m_melder = nullptr;
    // The foreign window the user left last; none while none was seen.
    std::optional<Fenster> m_vorheriges;
};
