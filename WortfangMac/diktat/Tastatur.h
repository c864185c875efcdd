#pragma once

#include <QList>
#include <QtGlobal>

// Synthetic keystrokes into the focused window. Main thread. They need no accessibility right: on
// X11 (and XWayland) the XTest extension sends them; reading the target is another matter
// (Bedienungshilfen).
class Tastatur {
public:
    enum class Taste {
        einfuegen, // Ctrl+V, in a terminal Ctrl+Shift+V
        kopieren,  // Ctrl+C, in a terminal Ctrl+Shift+C
        eingabe,   // Return
    };

    virtual ~Tastatur() = default;
    // Whether keystrokes can be sent at all (the display has XTest).
    virtual bool verfuegbar() const = 0;
    // Releases the modifiers the user still holds, then presses and releases the combination, each
    // key the one that makes its symbol in the keyboard's active layout. True when every event could
    // be made and sent; false, with nothing sent, where no key makes the symbol.
    virtual bool druecken(Taste taste, bool terminal) = 0;
    // Whether one of `codes` (keys by the display's key codes) is still down. While a key of one of
    // this program's shortcuts is held, its grab takes every keystroke, the synthetic ones too, away
    // from the focused window.
    virtual bool tasteGehalten(const QList<quint32>& codes) = 0;
};
