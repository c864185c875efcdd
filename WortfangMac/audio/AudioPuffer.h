#pragma once

#include "audio/AudioFormat.h"

#include <QtGlobal>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

// A block of audio: 32-bit float samples in the buffer's format, planar. Channel c starts at
// `kanal(c)` and holds `laenge()` valid samples out of `kapazitaet()`. Copies are deep; to pass a
// buffer on without copying, hand out a `PufferRef`.
class AudioPuffer {
public:
    AudioPuffer() = default;

    // A zeroed buffer with room for `kapazitaet` frames and length 0; nullopt when the memory
    // cannot be had. Any format is accepted, also an invalid one (the recording file counts such
    // buffers as errors rather than never seeing them).
    static std::optional<AudioPuffer> anlegen(const AudioFormat& format, quint32 kapazitaet);
    // A buffer holding `frames` interleaved samples of `format`, de-interleaved.
    static std::optional<AudioPuffer> ausVerschraenkt(const AudioFormat& format, const float* daten, quint32 frames);

    const AudioFormat& format() const { return m_format; }
    quint32 kapazitaet() const { return m_kapazitaet; }
    quint32 laenge() const { return m_laenge; }
    // Clamped to the capacity.
    void setLaenge(quint32 laenge) { m_laenge = std::min(laenge, m_kapazitaet); }

    float* kanal(quint32 index) { return m_daten.data() + std::size_t(index) * m_kapazitaet; }
    const float* kanal(quint32 index) const { return m_daten.data() + std::size_t(index) * m_kapazitaet; }

    // Writes the valid frames interleaved into `ziel` (room for laenge() * kanaele samples).
    void inVerschraenkt(float* ziel) const;

private:
    AudioFormat m_format;
    quint32 m_kapazitaet = 0;
    quint32 m_laenge = 0;
    std::vector<float> m_daten;
};

// How buffers travel between threads: shared and read-only once handed on.
using PufferRef = std::shared_ptr<const AudioPuffer>;
