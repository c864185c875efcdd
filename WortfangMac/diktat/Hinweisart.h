#pragma once

#include <QString>

#include <functional>

// How a hint line is drawn: a warning (every error hint) or an information.
enum class HinweisArt { warnung, info };

// A button of a hint: its title and what it does when pressed (main thread). Copied by value; the
// action is shared.
struct OverlayAktion {
    QString titel;
    std::function<void()> ausfuehren;
};
