#pragma once

#include "politur/SprachBestimmung.h"

// The language recogniser on CLD2: its first guess, with the share of the text it covers as the
// probability; no guess when CLD2 is unsure of it (unreliable or unknown).
class Cld2SprachBestimmung : public SprachBestimmung {
public:
    std::optional<Vermutung> dominant(const QString& text) const override;
};
