#pragma once

#include "DiktatPruefstand.h"

// One dictation on the controller's doubles through the real delivery, whose pauses run on the
// test clock: start, a buffer, 2 s, stop, then the clock moved on until the finish is over. True
// when the run left the processing phase.
inline bool mitZustellungDiktieren(DiktatPruefstand& p)
{
    using namespace std::chrono_literals;
    if (!p.starten())
        return false;
    p.liefern();
    p.uhr.vorspulen(2s);
    p.c->stoppen();
    for (int i = 0; i < 2000 && p.ist(DiktatPruefstand::Fall::verarbeitet); ++i) {
        QTest::qWait(1);
        p.uhr.vorspulen(10ms);
    }
    return !p.ist(DiktatPruefstand::Fall::verarbeitet);
}
