#pragma once

#include "TestTastenGreifer.h"
#include "TestUhr.h"

#include "grund/UserDefaults.h"
#include "kurzbefehle/HotkeyManager.h"
#include "kurzbefehle/KuerzelKonflikt.h"
#include "kurzbefehle/Kurzbefehle.h"

// The shortcut manager over the standard settings, with doubles of the desktop and the clock
// around it; `Greifer` is the grab double or the real X11 grabber.
template <class Greifer>
struct HotkeyAufbau {
    Greifer greifer;
    TestArbeitsplatz arbeitsplatz;
    TestUhr uhr;
    Kurzbefehle kurzbefehle{UserDefaults::standard(), greifer};
    KuerzelKonflikt konflikt{kurzbefehle};
    HotkeyManager manager{kurzbefehle, arbeitsplatz, konflikt, uhr};
};
