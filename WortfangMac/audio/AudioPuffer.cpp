/*
 * Allocates planar sample buffers and converts between the planar and the interleaved layout.
 */
#include "audio/AudioPuffer.h"

#include <new>

std::optional<AudioPuffer> AudioPuffer::anlegen(const AudioFormat& format, quint32 kapazitaet)
{
    AudioPuffer puffer;
    puffer.m_format = format;
    puffer.m_kapazitaet = kapazitaet;
    try {
        // Widened before multiplying, so that channels times frames is not computed in 32 bits,
        // where it could wrap to a buffer that is too small.
        puffer.m_daten.assign(std::size_t(format.kanaele) * kapazitaet, 0.0f);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    } catch (const std::length_error&) {
        return std::nullopt;
    }
    return puffer;
}

std::optional<AudioPuffer> AudioPuffer::ausVerschraenkt(const AudioFormat& format, const float* daten, quint32 frames)
{
    auto puffer = anlegen(format, frames);
    if (!puffer)
        return std::nullopt;
    const quint32 kanaele = format.kanaele;
    for (quint32 k = 0; k < kanaele; ++k) {
        float* ziel = puffer->kanal(k);
        // In stereo, frame 3 of channel 1 comes from daten[3 * 2 + 1], that is daten[7].
        for (quint32 i = 0; i < frames; ++i)
            ziel[i] = daten[std::size_t(i) * kanaele + k];
    }
    // anlegen leaves the length at 0, so the copied frames become valid only here.
    puffer->m_laenge = frames;
    return puffer;
}

void AudioPuffer::inVerschraenkt(float* ziel) const
{
    const quint32 kanaele = m_format.kanaele;
    for (quint32 k = 0; k < kanaele; ++k) {
        const float* quelle = kanal(k);
        for (quint32 i = 0; i < m_laenge; ++i)
            ziel[std::size_t(i) * kanaele + k] = quelle[i];
    }
}
