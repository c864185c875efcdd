#pragma once

#include "audio/AudioPuffer.h"

#include <QMutex>

#include <chrono>
#include <optional>

class Uhr;

// The level meter of one audio chain: at most every 0.1 s a level from 0 to 1 (RMS of every
// eighth sample of the loudest channel, capped at 1), measured on the delivery thread; the
// controller hands it to the overlay. Time on the monotonic clock; the first buffer is measured.
// Allocates nothing.
class PegelDrossel {
public:
    static constexpr std::chrono::milliseconds abstand{100};

    explicit PegelDrossel(Uhr& uhr);
    PegelDrossel();

    std::optional<float> pegel(const AudioPuffer& puffer);

private:
    Uhr& m_uhr;
    QMutex m_lock;
    std::optional<std::chrono::nanoseconds> m_letzteMessung; // none: long ago
};
