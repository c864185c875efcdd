#pragma once

#include "politur/MacPolitur.h"
#include "textregeln/Ersetzungsregel.h"

#include <QList>

// The settings a dictation's text road works with, read once when its finish begins and carried
// from there: the replacement rules (for the dictation and for an edit's instruction) and the
// polish route. Read at the finish rather than at the start: a rule or route changed while the
// user speaks applies to this dictation already.
struct Laufeinstellungen {
    QList<Ersetzungsregel> regeln;
    MacPolitur politurWeg = MacPolitur::fmLokal;

    // From the standard settings store, after the once-per-process migration of stored mode ids.
    static Laufeinstellungen lesen();
};
