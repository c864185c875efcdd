#pragma once

#include "audio/AudioFormat.h"
#include "audio/AudioPuffer.h"

#include <QString>

#include <tl/expected.hpp>

#include <functional>
#include <memory>
#include <optional>

// One compressed audio file being written. Destroying the writer finishes the file on disk (the
// file stays) when `abschliessen` has not. Used by one thread at a time.
class AudioDateiSchreiber {
public:
    // Why frames did not reach the file.
    struct Fehler {
        QString text;              // the platform's description
        bool speicherVoll = false; // the file system, or the user's quota on it, is full
    };

    using Oeffnung = tl::expected<std::unique_ptr<AudioDateiSchreiber>, Fehler>;
    // Opens a new file at `pfad` (replacing one that is there) for buffers of `format`; with a bit
    // rate in bit/s when given. Why not when the file cannot be opened.
    using Fabrik = std::function<Oeffnung(const QString& pfad, const AudioFormat& format, std::optional<int> bitrate)>;

    virtual ~AudioDateiSchreiber() = default;

    // The format `schreiben` takes.
    virtual AudioFormat format() const = 0;
    // Appends the buffer's frames; why when that fails. After a failure the file holds what reached
    // the disk whole, and every later buffer fails the same way.
    virtual std::optional<Fehler> schreiben(const AudioPuffer& puffer) = 0;
    // Finishes the file on disk; why when its end could not be written (the file then holds what
    // reached the disk whole). Once; a second call answers as the first.
    virtual std::optional<Fehler> abschliessen() = 0;
    // Frames the file holds, in the rate of `format()`: what was taken while all goes well, what
    // reads back from the disk after a failure.
    virtual qint64 laenge() const = 0;
};
