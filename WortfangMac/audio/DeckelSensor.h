#pragma once

#include <memory>

// Whether the lid of a notebook is closed (its built-in microphone is then no choice). The
// process asks one shared sensor: the system's (logind) unless a test put in its own.
class DeckelSensor {
public:
    virtual ~DeckelSensor() = default;
    // False when the machine has no lid or nobody can tell.
    virtual bool geschlossen() = 0;

    static std::shared_ptr<DeckelSensor> aktiv();
    // Replaces the shared sensor; null restores the system's. For tests.
    static void setzen(std::shared_ptr<DeckelSensor> sensor);
};
