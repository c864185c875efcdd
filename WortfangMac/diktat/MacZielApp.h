#pragma once

#include <QString>

#include <optional>

// The frontmost program as the delivery sees it, fixed when it is made.
struct MacZielApp {
    qint32 pid = 0;
    std::optional<QString> bundleID; // the app id (GTK application id, desktop file, Flatpak id or WM_CLASS)
    std::optional<QString> name;     // a name to show
    bool browser = false;            // the app id is on the browser list of the automatic mode choice
    std::optional<quint32> fenster;  // the active top-level window (on X11 its window id)

    friend bool operator==(const MacZielApp&, const MacZielApp&) = default;

    // Built from an app id: `browser` follows the browser list.
    static MacZielApp aus(qint32 pid, std::optional<QString> bundleID, std::optional<QString> name,
                          std::optional<quint32> fenster = std::nullopt);
    // The program whose window is active now, none without one. Main thread.
    static std::optional<MacZielApp> vordergrund();
};
