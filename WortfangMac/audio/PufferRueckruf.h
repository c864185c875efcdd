#pragma once

#include "audio/AudioPuffer.h"

#include <QMutex>

#include <functional>
#include <memory>

// The slot for the buffer callback of one audio source. The delivery thread takes a reference to
// the callback under the lock and calls it after the lock is dropped, so swapping the callback on
// the main thread never waits for a running call, and a call never runs under the lock. Taking
// the reference does not allocate.
class PufferRueckruf {
public:
    using Rueckruf = std::function<void(const PufferRef&)>;

    // Installs `rueckruf` (empty: none). The previous one is released after the lock is dropped.
    void setzen(Rueckruf rueckruf);
    // The installed callback, empty when none.
    Rueckruf gespeichert() const;
    // Calls the installed callback with `puffer`, if there is one. Any thread.
    void liefern(const PufferRef& puffer) const;

private:
    mutable QMutex m_sperre;
    std::shared_ptr<const Rueckruf> m_gespeichert;
};
