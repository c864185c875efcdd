#pragma once

#include <QString>

#include <chrono>
#include <optional>

class UserDefaults;

// The values of "blaseFunkePreset" (no control in the settings): whether a delivery is confirmed by
// a glowing bar under the caret, for how long, and whether the overlay flies away. A missing key or
// any other text (the comparison is exact) is `aus`.
enum class FunkePreset { aus, sparsam, magie, nurGlimmen };

namespace FunkePresets {

FunkePreset aus(const std::optional<QString>& gespeichert);
// Read afresh from the standard settings.
FunkePreset lesen();
FunkePreset lesen(const UserDefaults& einstellungen);
// How long the bar shows; none when the preset shows none.
std::optional<std::chrono::milliseconds> leistenDauer(FunkePreset preset);
// Whether the overlay flies away (unless the display is calm).
bool fliegt(FunkePreset preset);

} // namespace FunkePresets
