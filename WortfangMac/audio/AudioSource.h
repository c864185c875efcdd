#pragma once

#include "audio/AudioFormat.h"
#include "audio/AudioSourceFehler.h"
#include "audio/EingabeEinheit.h"
#include "audio/EingabeMotor.h"
#include "audio/PufferRueckruf.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class HALEingang;
class HALEinheit;
class LieferSchlange;
class UserDefaults;

// Why `AudioSource::start` failed: the source's own error, or the fallback engine's.
using AudioStartFehler = std::variant<AudioSourceFehler, EngineStartFehler>;

// The microphone front of one audio chain. The controller makes one per chain, installs the
// buffer callback and the change handler, lets MacAudio assign the chosen microphone to
// `eingabeEinheit()`, starts it and retires it with `abbauen()` followed by `stop()`.
//
// Two paths: the own input path (a PulseAudio record stream, buffers of at least 2048 frames from
// the delivery queue "de.lorvanke.wortfang.hal-eingang") and the fallback engine (Qt Multimedia,
// buffers of 4096 frames from its tap thread), taken when the setting "macAufnahmeUeberEngine"
// is on or the own path cannot be made. Buffers are planar float in `pufferFormat()`.
//
// Every member function runs on the main thread. The buffer callback runs on the delivery thread,
// the change handler on the main thread. On the own path `stop()` queues the frames still being
// collected, so the callback may run once more after `stop()` returns: retire a source with
// `abbauen()` first, or let LieferSchlange::halEingang().abwarten() pass before dropping what the
// callback touches.
class AudioSource {
public:
    // The parts the source is built from; tests put doubles in.
    struct Bausteine {
        std::function<std::unique_ptr<HALEinheit>()> halEinheit; // null result: cannot be made
        std::function<std::unique_ptr<EingabeMotor>()> motor;
        // Why nothing can record: no sound server, one that does not answer, no microphone on it;
        // asked only when the fallback engine reports no valid format. Null: nothing of that.
        std::function<std::optional<AudioSourceFehler>()> eingangPruefen;
        LieferSchlange* schlange = nullptr;    // the shared delivery queue when null
        UserDefaults* einstellungen = nullptr; // the standard domain when null

        // PulseAudio and Qt Multimedia.
        static Bausteine system();
    };

    struct Formate {
        AudioFormat hardware; // the device side
        AudioFormat puffer;   // the delivered buffers
    };

    static constexpr quint32 tapFrames = 4096;

    static QString wegHAL() { return QStringLiteral("HAL"); }
    static QString wegNotschalter() { return QStringLiteral("Engine, Notschalter"); }
    static QString wegOhneHAL() { return QStringLiteral("Engine, AUHAL nicht anlegbar"); }

    AudioSource();
    explicit AudioSource(Bausteine bausteine);
    ~AudioSource();

    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    void setOnBuffer(PufferRueckruf::Rueckruf rueckruf);
    PufferRueckruf::Rueckruf onBuffer() const;
    void setOnConfigurationChange(std::function<void()> handler);
    std::function<void()> onConfigurationChange() const;

    // Starts capture; nothing when already running.
    std::optional<AudioStartFehler> start();
    void stop();
    // Stops capture without waiting for the sound server: `fertig` runs on the main thread once
    // every buffer the server still had for this source has passed the buffer callback (within this
    // call on the engine path and when nothing runs; later when the stream is gone), or never while
    // the server does not answer: the caller bounds the wait. The source counts as stopped at once;
    // retire it as usual afterwards. Without `fertig` it is a stop that waits for nothing.
    void ausklingen(std::function<void()> fertig);
    // Clears both callbacks and removes every listener; no callback comes after this.
    void abbauen();
    // Seconds of its running time for which no samples came (HALEinheit::fehlzeit); 0 on the engine
    // path.
    double fehlzeit() const;
    // Seconds since its stream began to record (HALEinheit::seitStart): the file's first samples are
    // that old. 0 on the engine path.
    double seitStromstart() const;

    Formate formate() const;
    std::optional<double> hardwareAbtastrate() const;
    // The format of the delivered buffers, only while running.
    std::optional<AudioFormat> pufferFormat() const;
    // Where MacAudio assigns the chosen device; null when the engine has no input unit.
    EingabeEinheit* eingabeEinheit();

    const QString& aufnahmeweg() const { return m_aufnahmeweg; }
    bool isRunning() const { return m_isRunning; }
    PufferRueckruf& pufferFach() const { return *m_pufferFach; }
    // The own input path; null on the engine path. For tests and diagnosis.
    HALEingang* hal() const { return m_hal.get(); }

    // An error unless the rate is finite and above 0 and there is at least one channel.
    static std::optional<AudioSourceFehler> formatPruefen(const AudioFormat& format);

private:
    EingabeMotor& audioEngine();
    std::function<void()> aenderungWeiterleiten() const;

    Bausteine m_bausteine;
    std::unique_ptr<EingabeMotor> m_audioEngine;
    bool m_isRunning = false;
    bool m_configChangeObserver = false;
    std::shared_ptr<PufferRueckruf> m_pufferFach;
    std::unique_ptr<HALEingang> m_hal;
    QString m_aufnahmeweg;
    // On the heap so listeners can hold it weakly.
    std::shared_ptr<std::function<void()>> m_onConfigurationChange;
};
