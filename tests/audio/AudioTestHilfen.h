#pragma once

#include "audio/AudioPuffer.h"

#include <cmath>
#include <numbers>

// Test signals.
namespace AudioTestHilfen {

// A sine of `frequenz` Hz and amplitude `pegel` on every channel, starting at frame `ab`.
inline AudioPuffer sinus(const AudioFormat& format, quint32 frames, double frequenz = 440, float pegel = 0.5f,
                         quint64 ab = 0)
{
    AudioPuffer puffer = *AudioPuffer::anlegen(format, frames);
    for (quint32 k = 0; k < format.kanaele; ++k) {
        float* p = puffer.kanal(k);
        for (quint32 i = 0; i < frames; ++i)
            p[i] = pegel * float(std::sin(2 * std::numbers::pi * frequenz * double(ab + i) / format.abtastrate));
    }
    puffer.setLaenge(frames);
    return puffer;
}

inline PufferRef geteilt(AudioPuffer puffer)
{
    return std::make_shared<const AudioPuffer>(std::move(puffer));
}

// Root mean square of channel `kanal` over [von, bis).
inline double rms(const AudioPuffer& puffer, quint32 von, quint32 bis, quint32 kanal = 0)
{
    bis = std::min(bis, puffer.laenge());
    if (bis <= von)
        return 0;
    double summe = 0;
    for (quint32 i = von; i < bis; ++i)
        summe += double(puffer.kanal(kanal)[i]) * puffer.kanal(kanal)[i];
    return std::sqrt(summe / (bis - von));
}

} // namespace AudioTestHilfen
