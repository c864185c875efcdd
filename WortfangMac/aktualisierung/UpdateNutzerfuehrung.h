#pragma once

#include "aktualisierung/UpdateFund.h"

// What the update controller tells the application about the updates it is about to show.
class UpdateNutzerfuehrung {
public:
    virtual ~UpdateNutzerfuehrung() = default;

    // Whether the application reminds gently of updates found by a scheduled check (instead of
    // the controller showing its window at once).
    virtual bool sanfteErinnerungenUnterstuetzt() const = 0;
    // An update is about to be shown; `vomNutzerGestartet` tells a check the user asked for.
    virtual void updateWirdGezeigt(const UpdateFund& fund, bool vomNutzerGestartet) = 0;
    // The update's window is in front of the user.
    virtual void updateBeachtet() = 0;
    // The controller is done with this update.
    virtual void updateLaufEndet() = 0;
};
