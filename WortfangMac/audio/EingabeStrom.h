#pragma once

#include "audio/AudioPuffer.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The input stream of one recogniser session: the run's feed puts converted buffers in, the
// session's worker takes them out. Unbounded, so the audio thread never waits for the recogniser.
// `beenden` marks the end of the input; buffers offered afterwards are lost. Thread-safe.
class EingabeStrom {
public:
    // False when the stream has already ended (the buffer is dropped).
    bool liefern(PufferRef puffer);
    void beenden();
    bool beendet() const;

    struct Entnahme {
        std::vector<PufferRef> puffer;
        bool ende = false; // the input has ended and nothing more is queued
    };
    // Everything queued, waiting up to `hoechstens` for something to arrive or the end.
    Entnahme entnehmen(std::chrono::milliseconds hoechstens);
    // Wakes a waiting `entnehmen` early (the session is being cancelled).
    void wecken();

    // Called after every accepted buffer and after the end, on the thread that caused it, outside
    // the lock; for a session that works on the feeding thread instead of its own.
    void setLauscher(std::function<void()> lauscher);

private:
    mutable std::mutex m_sperre;
    std::condition_variable m_signal;
    std::deque<PufferRef> m_puffer;
    bool m_beendet = false;
    bool m_geweckt = false;
    std::shared_ptr<const std::function<void()>> m_lauscher;
};
