#pragma once

#include "diktat/AblageElement.h"

#include <QList>

// What a backup of the clipboard found: whether the content is another program's marked content
// (then it is neither copied nor restored), whether the clipboard was empty (then the restore
// empties it again), and the copied items (empty otherwise: nothing to restore).
struct AblageSicherung {
    bool fremd = false;
    bool leer = false;
    QList<AblageElement> elemente;

    friend bool operator==(const AblageSicherung&, const AblageSicherung&) = default;
};
