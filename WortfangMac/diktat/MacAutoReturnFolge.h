#pragma once

#include "grund/Warten.h"

#include <QCoroTask>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

// The automatic Return after a paste runs as its own task; a later paste waits for it, so a new
// text never overtakes the Return key of the one before. One shared instance, main thread.
class MacAutoReturnFolge {
public:
    // Settled (`Zielsignal::entschieden`) when the running sequence has ended; none when none runs.
    std::shared_ptr<Zielsignal> aufgabe;
    std::optional<QUuid> id;

    // Starts `schritt` at once. A sequence started before keeps running to its end; only the latest
    // one clears `aufgabe` and `id` when it ends.
    void starten(std::function<QCoro::Task<>()> schritt);

    // Waits until `aufgabe`, as it is now, has ended; returns at once when none runs.
    QCoro::Task<> abwarten();
};
