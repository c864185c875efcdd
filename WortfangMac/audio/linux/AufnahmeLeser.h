#pragma once

#include "audio/AudioFormat.h"
#include "audio/AudioPuffer.h"

#include <QString>

#include <tl/expected.hpp>

#include <optional>

// Reads recordings back (AAC in .m4a, also files cut short by a crash): the encoder's lead-in is
// skipped, so what comes back is what was written. Any thread; no shared state.
namespace AufnahmeLeser {

// The whole recording as one planar buffer, in the file's own format or converted to `ziel`
// (AudioFormat::sprache() for the recognisers). The error text when the file cannot be decoded.
tl::expected<AudioPuffer, QString> lesen(const QString& pfad, std::optional<AudioFormat> ziel = std::nullopt);

// The file's own format; nullopt when it holds no readable audio.
std::optional<AudioFormat> format(const QString& pfad);

// The length in seconds from the packets, without decoding; nullopt when unreadable.
std::optional<double> dauer(const QString& pfad);

} // namespace AufnahmeLeser
