#pragma once

#include <QKeyCombination>
#include <QObject>

// Global key combinations held for the application: while a combination is held, pressing it
// anywhere on the desktop reaches only us. A combination is taken with `greifen` and kept until
// `loslassen`, also while it cannot be held: a new keyboard map (or another of its layouts) may make
// it holdable, or no longer, and `standGeaendert` says so. Main thread.
class TastenGreifer : public QObject {
    Q_OBJECT
public:
    enum class Ergebnis {
        gegriffen,     // held from now on
        belegt,        // another program holds it exclusively
        nichtMoeglich, // this display cannot hold it: no key symbol known for the key, or no key that makes it
                       // with the combination's modifiers alone (a grab would take other keys)
        ohneAnzeige    // no display connection: nothing can be held at all
    };

    // A key press as the display reported it, in the display's own terms (on X11 the key code and
    // the state of the modifiers and the keyboard group: QKeyEvent's native scan code and native
    // modifiers).
    struct Tastendruck {
        quint32 code = 0;
        quint32 modifikatoren = 0;
    };
    // How a grab of a combination would differ from the press it was read from. The stored text
    // names a key symbol, and the grab takes the keys and modifiers that make it without any others:
    // a symbol typed with AltGr is grabbed on its key without AltGr (Ctrl+AltGr+Q, "Ctrl+@" with the
    // German layout, would take Ctrl+Q), and a keypad key is grabbed as the main key of its symbol.
    enum class Abweichung {
        keine,      // the grab takes exactly the keys pressed, or it cannot be told here
        mitAltGr,   // pressed with AltGr (or another key that picks a further level of the key)
        andereTaste // the grab takes another key, or the same key with other modifiers
    };

    using QObject::QObject;
    ~TastenGreifer() override = default;

    // Modifiers other than Shift, Ctrl, Alt and Meta (Super) are ignored. Every `greifen` is
    // answered by one `loslassen`, whatever it returned.
    virtual Ergebnis greifen(QKeyCombination kombination) = 0;
    virtual void loslassen(QKeyCombination kombination) = 0;
    // Whether a grab of `kombination`, read from `druck`, would take the keys pressed. Nothing is
    // grabbed to tell. Without a display there is nothing to compare with: `keine`.
    virtual Abweichung abweichung(QKeyCombination kombination, Tastendruck druck) const = 0;

    // The trial grab: held for a moment and let go at once.
    Ergebnis probieren(QKeyCombination kombination)
    {
        const Ergebnis e = greifen(kombination);
        loslassen(kombination);
        return e;
    }

Q_SIGNALS:
    // A held combination went down (once per press, not for the key's auto-repeat).
    void gedrueckt(QKeyCombination kombination);
    // After a change of the keyboard map or of its active layout, a combination taken and not let
    // go is held now (`gegriffen`) or no longer (`belegt`, `nichtMoeglich`). Said once the grabs
    // are all in their new place.
    void standGeaendert(QKeyCombination kombination, TastenGreifer::Ergebnis stand);
};
