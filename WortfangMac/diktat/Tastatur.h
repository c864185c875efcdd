#pragma once

// Synthetic keystrokes into the focused window. Main thread.
class Tastatur {
public:
    enum class Taste {
        einfuegen, // Ctrl+V, in a terminal Ctrl+Shift+V
        kopieren,  // Ctrl+C, in a terminal Ctrl+Shift+C
        eingabe,   // Return
    };

    virtual ~Tastatur() = default;
    // Releases the modifiers the user still holds, then presses and releases the combination.
    // True when every event could be made and sent.
    virtual bool druecken(Taste taste, bool terminal) = 0;
};
