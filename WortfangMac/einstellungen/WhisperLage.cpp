/*
 * Copies the engine's answers into one value, reducing its two optional failures to flags.
 */
#include "einstellungen/WhisperLage.h"

#include "audio/WhisperMac.h"

WhisperLage WhisperLage::von(const WhisperMac& w)
{
    // Positional: the order must match the member declarations in WhisperLage.
    return {w.downloadFortschritt(),          w.gewaehlteVariante(), w.ladendeVariante(),
            w.vorhandeneVarianten(),          w.istBereit(),         w.lastLoadError().has_value(),
            w.letzterFehlschlag().has_value()};
}
