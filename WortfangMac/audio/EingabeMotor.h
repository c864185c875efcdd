#pragma once

#include "audio/AudioFormat.h"
#include "audio/AudioPuffer.h"
#include "audio/EingabeEinheit.h"

#include <QString>

#include <functional>
#include <optional>

// How the fallback engine failed to start: its own error code and text.
struct EngineStartFehler {
    int code = 0;
    QString text;
    bool operator==(const EngineStartFehler&) const = default;
};

// The fallback capture path: an engine whose input delivers buffers to a tap on its own thread.
// Everything but the tap block is called on the main thread.
class EingabeMotor {
public:
    virtual ~EingabeMotor() = default;

    // The input's format as the device offers it (float samples, all its channels); the empty
    // format when there is no input device.
    virtual AudioFormat eingabeFormat() const = 0;
    // The format the input hands on; the same as the input format here.
    virtual AudioFormat ausgabeFormat() const = 0;
    // The device's own stream rate, when the device can be asked.
    virtual std::optional<double> streamAbtastrate() const = 0;
    // Where a chosen microphone is assigned; null when the engine has none.
    virtual EingabeEinheit* eingabeEinheit() = 0;

    // `block` gets buffers of `frames` frames in `format` on the tap thread.
    virtual void tapInstallieren(quint32 frames, const AudioFormat& format,
                                 std::function<void(const PufferRef&)> block) = 0;
    // No block call after this returns.
    virtual void tapEntfernen() = 0;
    virtual void vorbereiten() = 0;
    virtual std::optional<EngineStartFehler> starten() = 0;
    virtual void stoppen() = 0;

    // Called on the main thread when the input's configuration changes (its device goes away or
    // changes its format). Empty removes the observer.
    virtual void setKonfigurationsBeobachter(std::function<void()> beobachter) = 0;
};
