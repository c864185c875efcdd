#pragma once

#include "audio/AudioFormat.h"
#include "audio/AudioPuffer.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// One compressed audio file being written. Destroying the writer finishes the file on disk (the
// file stays). Used by one thread at a time.
class AudioDateiSchreiber {
public:
    // Why frames did not reach the file.
    struct Fehler {
        QString text;              // the platform's description
        bool speicherVoll = false; // the file system, or the user's quota on it, is full
    };

    // Opens a new file at `pfad` (replacing one that is there) for buffers of `format`; with a bit
    // rate in bit/s when given. Null when the file cannot be opened.
    using Fabrik = std::function<std::unique_ptr<AudioDateiSchreiber>(const QString& pfad, const AudioFormat& format,
                                                                      std::optional<int> bitrate)>;

    virtual ~AudioDateiSchreiber() = default;

    // The format `schreiben` takes.
    virtual AudioFormat format() const = 0;
    // Appends the buffer's frames; why when that fails.
    virtual std::optional<Fehler> schreiben(const AudioPuffer& puffer) = 0;
    // Frames taken so far.
    virtual qint64 laenge() const = 0;
};
