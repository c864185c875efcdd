#include "audio/AudioSource.h"

#include "audio/linux/PulseGeraete.h"
#include "audio/linux/PulseHALEinheit.h"
#include "audio/linux/QtEingabeMotor.h"

AudioSource::Bausteine AudioSource::Bausteine::system()
{
    Bausteine b;
    b.halEinheit = [] { return PulseHALEinheit::anlegen(); };
    b.motor = [] { return std::make_unique<QtEingabeMotor>(); };
    b.eingangPruefen = []() -> std::optional<AudioSourceFehler> {
        // The engine records the chosen microphone or the default one; either needs a microphone.
        const auto mikrofon = PulseGeraete::standardMikrofon();
        if (mikrofon)
            return std::nullopt;
        const AudioSourceFehler fehler =
            AudioSourceFehler::schrittFehler(HALSchritt::standardEingangLesen(), qint32(mikrofon.error()));
        // A server that cannot be reached at all.
        if (fehler.fall == AudioSourceFehler::Fall::halSchritt)
            return AudioSourceFehler::keinTonserver();
        return fehler;
    };
    return b;
}
