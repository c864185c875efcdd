/*
 * Turns the stored text into a preset and derives from it how long the bar shows and whether the
 * overlay flies.
 */
#include "overlay/FunkePreset.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"

namespace FunkePresets {

FunkePreset aus(const std::optional<QString>& gespeichert)
{
    // An optional without a value equals none of these texts, so a missing key falls through to
    // `aus`.
    if (gespeichert == QStringLiteral("sparsam"))
        return FunkePreset::sparsam;
    if (gespeichert == QStringLiteral("magie"))
        return FunkePreset::magie;
    if (gespeichert == QStringLiteral("nurGlimmen"))
        return FunkePreset::nurGlimmen;
    return FunkePreset::aus;
}

FunkePreset lesen()
{
    return lesen(Einstellung::speicher());
}

FunkePreset lesen(const UserDefaults& einstellungen)
{
    return aus(Einstellung::blaseFunkePreset.gespeichert(einstellungen));
}

std::optional<std::chrono::milliseconds> leistenDauer(FunkePreset preset)
{
    switch (preset) {
    case FunkePreset::aus:
        return std::nullopt;
    case FunkePreset::sparsam:
        return std::chrono::milliseconds(200);
    case FunkePreset::magie:
    case FunkePreset::nurGlimmen:
        return std::chrono::milliseconds(300);
    }
    return std::nullopt;
}

bool fliegt(FunkePreset preset)
{
    // `nurGlimmen` is left out: it shows the bar for 300 ms like `magie`, but without the flight.
    return preset == FunkePreset::sparsam || preset == FunkePreset::magie;
}

} // namespace FunkePresets
