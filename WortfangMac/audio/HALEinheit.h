#pragma once

#include "audio/AudioFormat.h"
#include "audio/EingabeEinheit.h"

#include <pulse/def.h>
#include <tl/expected.hpp>

#include <functional>
#include <memory>
#include <vector>

class HALKaestchen;

// The calls the own input path makes on the sound server, one per step of its start, so the
// order of the steps and what each failure leaves behind live in HALEingang and can be tested
// without a server. Statuses are 0 or a PulseAudio error code. Main thread; the read callback
// runs on the server connection's thread and only feeds the box given to `eingabeRueckrufSetzen`.
class HALEinheit : public EingabeEinheit {
public:
    static constexpr qint32 statusKeinGeraet = PA_ERR_NOENTITY;
    // The server let its deadline pass: whatever the step, it does not answer.
    static constexpr qint32 statusKeineAntwort = PA_ERR_TIMEOUT;

    // The microphone that records when none is chosen (never the monitor of an output):
    // statusKeinGeraet when there is none, the server's status when it cannot be asked.
    virtual tl::expected<quint32, qint32> standardEingabe() = 0;
    // The chosen source's own format (its rate and all its channels).
    virtual tl::expected<AudioFormat, qint32> hardwareFormatLesen() = 0;
    // The format of the delivered blocks: float samples, the source's rate, 1 or 2 channels.
    virtual qint32 clientFormatSetzen(const AudioFormat& format) = 0;
    // Which source channels feed the client channels, in order (only for sources with more
    // channels than the client format).
    virtual qint32 kanalkarteSetzen(const std::vector<quint32>& karte) = 0;
    // Creates the stream whose read callback renders into `kaestchen`.
    virtual qint32 eingabeRueckrufSetzen(std::shared_ptr<HALKaestchen> kaestchen) = 0;
    // The largest block one read hands on.
    virtual qint32 maximumFramesSetzen(quint32 frames) = 0;
    virtual qint32 initialisieren() = 0;
    virtual void deinitialisieren() = 0;
    virtual qint32 starten() = 0;
    // Stops reading; blocks already read are handed to the box before this returns.
    virtual void stoppen() = 0;
    // Stops reading without waiting: `fertig` runs (on the server connection's thread, or at once)
    // once the blocks the source made up to this call are in the box (a source that is suspended
    // makes none: its last ones have come once the stream stayed quiet a moment), or the stream is
    // gone. A server that does not answer keeps it waiting; `deinitialisieren` drops it uncalled. A
    // later `stoppen` does nothing more. Without `fertig` nobody waits for the rest: reading stops
    // at once, also for a wind-down under way.
    virtual void ausklingen(std::function<void()> fertig) = 0;
    // Seconds of the stream's running time (from its start to the call of `ausklingen`, or to now)
    // for which no samples came: a source that was suspended or stalled and did not make up for it,
    // a server that kept the rest. What came late is not counted. About 0 for a stream that
    // delivered all along; its latency, a tenth of a second or so, at most.
    virtual double fehlzeit() const = 0;
    // Seconds since the stream began to record (its start was asked of the server); 0 before.
    virtual double seitStart() const = 0;
    // Calls `aenderung` on the main thread when the source goes away or changes its rate or
    // channels. One registration at a time.
    virtual void lauschen(quint32 geraet, std::function<void()> aenderung) = 0;
    virtual void lauschenBeenden() = 0;
};
