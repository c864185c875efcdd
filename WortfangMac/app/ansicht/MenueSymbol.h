#pragma once

#include "diktat/MacDiktatPhase.h"

#include <QIcon>
#include <QString>

// The tray icon for the dictation's state: a microphone outline at rest, filled while recording or
// processing, and the outline in the palette's orange signal colour after an error. Each image is
// drawn once per state and kept for the process. Main thread.
namespace MenueSymbol {

enum class Zustand { ruhe, aktiv, achtung };

// Idle, loading and done rest; recording and processing are active; an error asks for attention.
Zustand zustand(const MacDiktatPhase& phase);

struct Bild {
    QIcon icon;
    // What assistive technology and the tray's tooltip call the icon.
    QString beschreibung;
    // A single-colour shape a tray may tint (rest and active); the attention icon keeps its colour.
    bool maske = true;
};

// The image for a state, drawn on first need. When the drawing cannot be made, an empty 18 by 18
// image stands in.
const Bild& bild(Zustand zustand);

} // namespace MenueSymbol
