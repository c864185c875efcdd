#pragma once

#include <QKeyCombination>
#include <QObject>

// Global key combinations held for the application: while a combination is held, pressing it
// anywhere on the desktop reaches only us. Main thread.
class TastenGreifer : public QObject {
    Q_OBJECT
public:
    enum class Ergebnis {
        gegriffen,     // held from now on
        belegt,        // another program holds it exclusively
        nichtMoeglich, // this display cannot hold it: no key symbol for the key, or no key that makes it
        ohneAnzeige    // no display connection: nothing can be held at all
    };

    using QObject::QObject;
    ~TastenGreifer() override = default;

    // Modifiers other than Shift, Ctrl, Alt and Meta (Super) are ignored.
    virtual Ergebnis greifen(QKeyCombination kombination) = 0;
    virtual void loslassen(QKeyCombination kombination) = 0;

Q_SIGNALS:
    // A held combination went down (once per press, not for the key's auto-repeat).
    void gedrueckt(QKeyCombination kombination);
};
