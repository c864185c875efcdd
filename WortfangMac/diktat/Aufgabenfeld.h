#pragma once

#include "grund/Abbruch.h"

#include <QCoroTask>

#include <functional>
#include <optional>

// A task field: the token that cancels the task stored there.
using Aufgabenfeld = std::optional<Abbruch>;

// Cancels the task in `feld` and empties it.
inline void aufgabeAbbrechen(Aufgabenfeld& feld)
{
    if (feld)
        feld->abbrechen();
    feld.reset();
}

// Cancels the task in `feld` and starts `koerper` there with a new token.
inline void aufgabeStarten(Aufgabenfeld& feld, const std::function<QCoro::Task<>(Abbruch)>& koerper)
{
    aufgabeAbbrechen(feld);
    const Abbruch abbruch;
    feld = abbruch;
    // Every body begins with a sleep, so storing the token first is enough.
    koerper(abbruch);
}
