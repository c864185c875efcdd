#pragma once

#include <QPointer>

#include <deque>
#include <functional>

class QObject;

// Brings what is told to the overlay to it in the order it was told. A phase the controller
// published waits for the next turn of the event loop, so the overlay never acts inside the
// controller's own call; a hint made while such a phase still waits, waits behind it, and one made
// with nothing waiting is shown at once. Without that, a hint made right after a restart's phases
// would be shown first and then cleared by them as a hint of the last run.
//
// Owned by the overlay window; the steps run on the thread of `kontext`, and none runs once it is
// gone. Main thread.
class Meldungsfolge {
public:
    explicit Meldungsfolge(QObject* kontext);

    // Runs `schritt` on a later turn, after everything that waits.
    void spaeter(std::function<void()> schritt);
    // Runs `schritt` now when nothing waits, else after what waits.
    void inFolge(std::function<void()> schritt);
    bool wartet() const { return !m_wartend.empty(); }

private:
    void planen();
    void abarbeiten();

    QPointer<QObject> m_kontext;
    std::deque<std::function<void()>> m_wartend;
    bool m_geplant = false;
};
