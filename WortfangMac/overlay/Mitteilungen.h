#pragma once

#include <QString>

#include <functional>

// Desktop notifications: how the overlay's messages reach the user while no overlay panel can show
// them. Main thread; sending never blocks and never fails towards the caller.
class Mitteilungen {
public:
    struct Mitteilung {
        QString text;
        bool dringend = false;
        // A button, when the notification server shows buttons; its action runs on the main thread.
        QString knopf;
        std::function<void()> aktion;
    };

    virtual ~Mitteilungen() = default;
    // Shows `mitteilung` in place of the one this object showed last, if that is still shown.
    virtual void zeigen(const Mitteilung& mitteilung) = 0;
};
