#pragma once

#include "audio/AudioFormat.h"
#include "audio/AudioPuffer.h"

#include <tl/expected.hpp>

#include <memory>
#include <optional>

struct SwrContext;

// Turns microphone buffers into the format a recogniser wants (usually 16 kHz mono), one
// libswresample context per pair of formats. The context is kept and reused while the formats
// stay, and it is never flushed between buffers, so the resampler's history carries over and the
// stream stays continuous. Several channels become mono as their mean. Used from one thread at a time (the delivery
// thread through the recogniser's feed); no lock of its own.
class BufferConverter {
public:
    struct ConvError {
        enum class Fall { failed, cannotCreateConverter, cannotAllocateBuffer };
        Fall fall;
        std::optional<int> fehlercode; // failed: the resampler's AVERROR
        bool operator==(const ConvError&) const = default;
    };

    BufferConverter();
    ~BufferConverter();
    BufferConverter(const BufferConverter&) = delete;
    BufferConverter& operator=(const BufferConverter&) = delete;

    // The source itself when it already has the target format; otherwise a new buffer with room
    // for ceil(target rate / source rate * frames) frames, holding what the resampler gave.
    tl::expected<PufferRef, ConvError> convert(const PufferRef& quelle, const AudioFormat& ziel);

    // How often a context was made (the first, and one per change of formats).
    int angelegteKontexte() const { return m_angelegteKontexte; }

    // The output room for `frames` source frames.
    static quint32 ausgabeKapazitaet(double quellRate, double zielRate, quint32 frames);

private:
    struct Kontext;
    std::unique_ptr<Kontext> m_converter;
    int m_angelegteKontexte = 0;
};
