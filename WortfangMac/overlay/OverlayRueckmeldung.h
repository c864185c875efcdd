#pragma once

#include "diktat/Rueckmeldung.h"

class OverlayFenster;

// The overlay's part of the dictation's feedback: hints, level, delivery place, the next error's
// button and the confirmation bar, all on `fenster`, which must outlive what is installed. The
// settings' pieces (the microphone settings, the onboarding in front) stay empty for the caller.
Rueckmeldung overlayRueckmeldung(OverlayFenster& fenster);

// The warnings about the program's own data (`Speicherwarnung`) go to `fenster`, beside what the
// dictation shows there: one that comes while a hint offers its button joins it.
void speicherwarnungenZeigen(OverlayFenster& fenster);
