#pragma once

#include "audio/AudioSourceFehler.h"
#include "audio/HALEinheit.h"
#include "audio/HALKaestchen.h"

#include <functional>
#include <memory>
#include <optional>

class LieferSchlange;

// The own input path of one audio source: a record stream on the chosen (or default) source at
// its own rate, float samples, at most two channels, collected into buffers of at least 2048
// frames on the delivery queue. Owned by AudioSource; main thread.
class HALEingang {
public:
    using Kaestchen = HALKaestchen;

    // Nothing when `einheit` is null (the sound server cannot be reached).
    static std::unique_ptr<HALEingang> anlegen(std::unique_ptr<HALEinheit> einheit, Kaestchen::Lieferung lieferung,
                                               LieferSchlange& schlange);
    // Stops as `stoppen` does; the unit goes with the object.
    ~HALEingang();

    // Starts capture; does nothing when already running. `aenderung` is called on the main thread
    // when the source goes away or changes its format.
    std::optional<AudioSourceFehler> starten(std::function<void()> aenderung);
    // Stops, flushes the collected frames (delivered later on the queue), uninitialises and
    // removes the listeners.
    void stoppen();
    // Stops capture without waiting: `fertig` runs on the delivery queue once every frame the
    // server still had for the stream has been delivered there (the collected ones included), or
    // never when the server does not answer. Without `fertig` reading stops at once. A later
    // `stoppen` only uninitialises.
    void ausklingen(std::function<void()> fertig);
    void lauschen(quint32 geraet, std::function<void()> aenderung);
    void lauschenBeenden();

    HALEinheit& einheit() const { return *m_einheit; }
    const std::shared_ptr<Kaestchen>& kaestchen() const { return m_kaestchen; }
    quint32 geraetBeimAnlegen() const { return m_geraetBeimAnlegen; }
    // Both keep their values after a stop.
    const std::optional<AudioFormat>& hardwareFormat() const { return m_hardwareFormat; }
    const std::optional<AudioFormat>& clientFormat() const { return m_clientFormat; }
    bool initialisiert() const { return m_initialisiert; }
    bool laeuft() const { return m_laeuft; }
    quint32 listenerGeraet() const { return m_listenerGeraet; }

private:
    HALEingang(std::unique_ptr<HALEinheit> einheit, std::shared_ptr<Kaestchen> kaestchen);

    std::unique_ptr<HALEinheit> m_einheit;
    std::shared_ptr<Kaestchen> m_kaestchen;
    quint32 m_geraetBeimAnlegen = EingabeEinheit::keinGeraet;
    std::optional<AudioFormat> m_hardwareFormat;
    std::optional<AudioFormat> m_clientFormat;
    bool m_initialisiert = false;
    bool m_laeuft = false;
    bool m_lauscht = false;
    std::function<void()> m_listenerBlock;
    quint32 m_listenerGeraet = EingabeEinheit::keinGeraet;
};
