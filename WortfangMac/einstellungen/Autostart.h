#pragma once

#include <QString>

#include <optional>

// The start at login. Linux: an XDG autostart entry; the application uses `system()`, tests their
// own instance on a temporary folder. Main thread.
class Autostart {
public:
    enum class Fehler {
        nichtInstalliert, // only an installed copy may start at login, never a build folder
        nichtSchreibbar,  // the autostart folder cannot be written
    };

    virtual ~Autostart() = default;

    // Whether the application starts at login now.
    virtual bool aktiv() = 0;
    // Switches the start at login on or off; the reason when that failed (nothing changed then).
    virtual std::optional<Fehler> setzen(bool an) = 0;

    // What the user reads when switching failed.
    static QString fehlerText(Fehler fehler);

    static Autostart& system();
};
