#pragma once

#include "diktat/Rueckmeldung.h"

class OverlayFenster;

// The overlay's part of the dictation's feedback: hints, level, delivery place, the next error's
// button and the confirmation bar, all on `fenster`, which must outlive what is installed. The
// settings' pieces (the microphone settings, the onboarding in front) stay empty for the caller.
Rueckmeldung overlayRueckmeldung(OverlayFenster& fenster);
