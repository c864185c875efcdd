#pragma once

#include "grund/Speicherwarnung.h"

#include <optional>

// The text the user was told for a kind of stored-data failure in this run, if any.
inline std::optional<QString> speicherwarnung(Speicherwarnung::Art art)
{
    for (const auto& [gemeldet, text] : Speicherwarnung::shared().gemeldet()) {
        if (gemeldet == art)
            return text;
    }
    return std::nullopt;
}
