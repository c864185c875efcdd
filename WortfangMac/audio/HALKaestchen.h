#pragma once

#include "audio/AudioPuffer.h"

#include <functional>
#include <memory>
#include <optional>

class LieferSchlange;

// The render context of the own input path and its collecting box. The sound server's thread
// hands each block it reads to `eingeben`, which copies it into a new buffer and queues it; on the
// delivery queue small blocks are merged into buffers of at least `mindestFrames` frames (room
// for `kapazitaet`) before they go to `lieferung`. Every buffer leaves in arrival order.
//
// Made with std::make_shared: queued jobs keep the box alive, so a flush queued at stop is still
// delivered after the input path is gone.
class HALKaestchen : public std::enable_shared_from_this<HALKaestchen> {
public:
    using Lieferung = std::function<void(const PufferRef&)>;

    static constexpr quint32 mindestFrames = 2048;
    static constexpr quint32 kapazitaet = 4096;

    HALKaestchen(LieferSchlange& schlange, Lieferung lieferung);

    // The format blocks are rendered in. Set during start, before the stream is connected, and
    // only read on the input thread after that; it takes no lock.
    void setFormat(const AudioFormat& format) { m_format = format; }
    const std::optional<AudioFormat>& format() const { return m_format; }

    // Input thread: copies `frames` interleaved frames into a buffer of `format` and queues it.
    // Nothing happens without frames or format; a buffer that cannot be allocated is dropped.
    void eingeben(const float* verschraenkt, quint32 frames);
    // Queues an already rendered buffer for collecting.
    void einreichen(PufferRef puffer);

    // On the delivery queue: merges `puffer` into the collecting buffer or passes it on.
    void sammeln(const PufferRef& puffer);
    // Queues a job that hands a partly filled collecting buffer on.
    void leeren();

    LieferSchlange& schlange() const { return m_schlange; }

private:
    void ausliefern(std::shared_ptr<AudioPuffer> puffer);

    LieferSchlange& m_schlange;
    const Lieferung m_lieferung;
    std::optional<AudioFormat> m_format;
    std::shared_ptr<AudioPuffer> m_sammler; // only touched on the delivery queue
};
