#pragma once

#include <QObject>

#include <optional>

// The desktop's active top-level window as it changes, seen from this program: whether one of its
// own windows is in front, and which window of another program was active last before it came
// there. A window id is the X11 window of the window manager's _NET_ACTIVE_WINDOW. Main thread;
// the application makes one at start-up, so it has seen the window the user left.
class Fensterfolge : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Fensterfolge() override = default;

    // The active window now; none without one (the desktop, no window manager).
    virtual std::optional<quint32> aktives() = 0;
    // Whether the active window is one of this program's.
    virtual bool eigenesVorn() = 0;
    // The last window of another program that was active: the one the user left for one of ours.
    // None while none has been seen since the start.
    virtual std::optional<quint32> vorheriges() const = 0;
    // Whether `fenster` still stands on the screen: not closed, not minimised, of the same program.
    virtual bool steht(quint32 fenster) = 0;
    // Asks the window manager to bring `fenster` to the front and give it the keyboard, as a click
    // on it in a task bar does; `aktivGeaendert` follows once it has.
    virtual void aktivieren(quint32 fenster) = 0;

Q_SIGNALS:
    void aktivGeaendert();
};
