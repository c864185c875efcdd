#pragma once

#include "grund/UserDefaults.h"

// Each test process has its own settings folder; this empties the standard domain between cases.
inline void standardLeeren()
{
    UserDefaults& s = UserDefaults::standard();
    for (const QString& k : s.storedKeys())
        s.remove(k);
}
