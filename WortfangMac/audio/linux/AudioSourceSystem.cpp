#include "audio/AudioSource.h"

#include "audio/linux/PulseHALEinheit.h"
#include "audio/linux/PulseVerbindung.h"
#include "audio/linux/QtEingabeMotor.h"

AudioSource::Bausteine AudioSource::Bausteine::system()
{
    Bausteine b;
    b.halEinheit = [] { return PulseHALEinheit::anlegen(); };
    b.motor = [] { return std::make_unique<QtEingabeMotor>(); };
    b.tonserverErreichbar = [] {
        PulseVerbindung& verbindung = PulseVerbindung::geteilt();
        PulseVerbindung::Sperre sperre(verbindung);
        return verbindung.bereit();
    };
    return b;
}
