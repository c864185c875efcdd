/*
 * Delivers microphone buffers in one of two ways, settled in the constructor: through a HAL unit,
 * or through an engine with a tap when a setting asks for it or no HAL unit could be made. Buffers
 * pass through the shared m_pufferFach and change notices through the shared
 * m_onConfigurationChange, so both handlers can be replaced while the source runs. m_isRunning
 * guards start, stop and ausklingen; abbauen cuts both handlers off.
 */
#include "audio/AudioSource.h"

#include "audio/HALEingang.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/LieferSchlange.h"
#include "grund/UserDefaults.h"

#include <QCoreApplication>

AudioSource::AudioSource()
    : AudioSource(Bausteine::system())
{}

AudioSource::AudioSource(Bausteine bausteine)
    : m_bausteine(std::move(bausteine))
    , m_pufferFach(std::make_shared<PufferRueckruf>())
    , m_onConfigurationChange(std::make_shared<std::function<void()>>())
{
    UserDefaults& einstellungen = m_bausteine.einstellungen ? *m_bausteine.einstellungen : Einstellung::speicher();
    LieferSchlange& schlange = m_bausteine.schlange ? *m_bausteine.schlange : LieferSchlange::halEingang();

    // Read leniently, like the platform's defaults: a hand-written "YES" or 1 counts as well.
    if (Einstellung::macAufnahmeUeberEngine.lesen(einstellungen)) {
        m_aufnahmeweg = wegNotschalter();
    } else {
        auto einheit = m_bausteine.halEinheit ? m_bausteine.halEinheit() : nullptr;
        // The callback holds the shared slot and not this object, so a buffer that arrives late
        // still finds a valid slot.
        m_hal = HALEingang::anlegen(
            std::move(einheit), [fach = m_pufferFach](const PufferRef& puffer) { fach->liefern(puffer); }, schlange);
        if (m_hal) {
            m_aufnahmeweg = wegHAL();
            // No engine is created on this way. Its observer is not needed either, since starten
            // is given the change handler.
            return;
        }
        m_aufnahmeweg = wegOhneHAL();
    }
    audioEngine().setKonfigurationsBeobachter(aenderungWeiterleiten());
    m_configChangeObserver = true;
}

AudioSource::~AudioSource()
{
    // Taken off before stop, so that the engine has no handler left to call while it is being
    // stopped.
    if (m_configChangeObserver && m_audioEngine)
        m_audioEngine->setKonfigurationsBeobachter({});
    stop();
}

void AudioSource::setOnBuffer(PufferRueckruf::Rueckruf rueckruf)
{
    m_pufferFach->setzen(std::move(rueckruf));
}

PufferRueckruf::Rueckruf AudioSource::onBuffer() const
{
    return m_pufferFach->gespeichert();
}

void AudioSource::setOnConfigurationChange(std::function<void()> handler)
{
    *m_onConfigurationChange = std::move(handler);
}

std::function<void()> AudioSource::onConfigurationChange() const
{
    return *m_onConfigurationChange;
}

std::function<void()> AudioSource::aenderungWeiterleiten() const
{
    // The handler is looked up at each call, so one set later takes effect without registering
    // again. Once the source is gone the weak pointer is empty and the call does nothing.
    return [schwach = std::weak_ptr(m_onConfigurationChange)] {
        const auto handler = schwach.lock();
        if (handler && *handler) {
            const auto kopie = *handler; // the handler may replace itself
            kopie();
        }
    };
}

std::optional<AudioStartFehler> AudioSource::start()
{
    // Starting a running source counts as success and leaves the stream as it is.
    if (m_isRunning)
        return std::nullopt;
    if (m_hal) {
        if (auto fehler = m_hal->starten(aenderungWeiterleiten()))
            return AudioStartFehler(*fehler);
        m_isRunning = true;
        return std::nullopt;
    }

    EingabeMotor& motor = audioEngine();
    const AudioFormat format = motor.eingabeFormat();
    if (auto fehler = formatPruefen(format)) {
        // Without a sound server, with one that does not answer or without a microphone the engine
        // sees no device and reports 0 Hz and no channels: that is no fault of the microphone, and
        // the user must hear what to do.
        if (m_bausteine.eingangPruefen) {
            if (auto eingang = m_bausteine.eingangPruefen())
                return AudioStartFehler(*eingang);
        }
        return AudioStartFehler(*fehler);
    }
    // The tap goes in before the engine starts and uses the format just checked. It holds the slot
    // weakly, so an engine that outlives the source delivers nothing.
    motor.tapInstallieren(tapFrames, format, [fach = std::weak_ptr(m_pufferFach)](const PufferRef& puffer) {
        if (const auto stark = fach.lock())
            stark->liefern(puffer);
    });
    motor.vorbereiten();
    if (auto fehler = motor.starten()) {
        // Removed again, so that the next attempt does not meet a tap left over from this one.
        motor.tapEntfernen();
        return AudioStartFehler(*fehler);
    }
    m_isRunning = true;
    return std::nullopt;
}

void AudioSource::stop()
{
    if (!m_isRunning)
        return;
    // m_isRunning is set only after a successful start, so on the engine way m_audioEngine exists
    // here.
    if (m_hal) {
        m_hal->stoppen();
    } else {
        m_audioEngine->tapEntfernen();
        m_audioEngine->stoppen();
    }
    m_isRunning = false;
}

void AudioSource::ausklingen(std::function<void()> fertig)
{
    // May be called from whichever thread the unit finishes on: the queued call runs fertig on the
    // application object's thread. Without an application object fertig is dropped.
    const auto imHauptfaden = [fertig] {
        QCoreApplication* app = QCoreApplication::instance();
        if (fertig && app)
            QMetaObject::invokeMethod(app, fertig, Qt::QueuedConnection);
    };
    if (m_hal && m_isRunning) {
        // Cleared right away, so a stop that follows returns early and does not cut the unit's
        // run-out short.
        m_isRunning = false;
        // Nobody waiting: the unit stops reading at once.
        m_hal->ausklingen(fertig ? std::function<void()>(imHauptfaden) : nullptr);
        return;
    }
    // Nothing is on its way: the engine's tap gives no buffer after its stop.
    stop();
    // On this path fertig runs before ausklingen returns; on the HAL path it comes later, through
    // the event loop. Callers have to cope with both.
    if (fertig)
        fertig();
}

void AudioSource::abbauen()
{
    *m_onConfigurationChange = nullptr;
    m_pufferFach->setzen(nullptr);
    if (m_hal)
        m_hal->lauschenBeenden();
    if (m_configChangeObserver) {
        m_audioEngine->setKonfigurationsBeobachter({});
        // Keeps the destructor from removing the observer a second time.
        m_configChangeObserver = false;
    }
}

double AudioSource::fehlzeit() const
{
    return m_hal ? m_hal->einheit().fehlzeit() : 0.0;
}

double AudioSource::seitStromstart() const
{
    return m_hal ? m_hal->einheit().seitStart() : 0.0;
}

AudioSource::Formate AudioSource::formate() const
{
    if (m_hal)
        return {m_hal->hardwareFormat().value_or(AudioFormat{}), m_hal->clientFormat().value_or(AudioFormat{})};
    // Without m_hal the constructor has already created the engine, so the pointer is set here.
    return {m_audioEngine->eingabeFormat(), m_audioEngine->ausgabeFormat()};
}

std::optional<double> AudioSource::hardwareAbtastrate() const
{
    if (m_hal) {
        if (m_hal->hardwareFormat())
            return m_hal->hardwareFormat()->abtastrate;
        return std::nullopt;
    }
    const auto rate = m_audioEngine->streamAbtastrate();
    // A rate of 0 is treated like an unknown one, so callers get either a positive rate or none.
    if (rate && *rate > 0)
        return rate;
    return std::nullopt;
}

std::optional<AudioFormat> AudioSource::pufferFormat() const
{
    if (!m_isRunning)
        return std::nullopt;
    if (m_hal)
        return m_hal->clientFormat();
    return m_audioEngine->eingabeFormat();
}

EingabeEinheit* AudioSource::eingabeEinheit()
{
    if (m_hal)
        return &m_hal->einheit();
    return audioEngine().eingabeEinheit();
}

std::optional<AudioSourceFehler> AudioSource::formatPruefen(const AudioFormat& format)
{
    // An engine without a device reports 0 Hz and 0 channels, which fails here and makes start
    // return an error before a tap is installed.
    if (format.gueltig())
        return std::nullopt;
    return AudioSourceFehler::ungueltigesEingabeformat(format.abtastrate, format.kanaele);
}

EingabeMotor& AudioSource::audioEngine()
{
    // Created on first use and kept, so the observer, the tap and the start all reach the same
    // engine.
    if (!m_audioEngine)
        m_audioEngine = m_bausteine.motor();
    return *m_audioEngine;
}
