/*
 * Turns phase changes into theme sounds: `gesehen` drops repeats, `spielen` looks up the sound and
 * checks the switch, and the player gets the name with the current volume.
 */
#include "diktat/MacToene.h"

#include "diktat/Klangspieler.h"
#include "diktat/linux/CanberraSpieler.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"

#include <algorithm>
#include <cmath>

MacToene& MacToene::shared()
{
    static MacToene* toene = new MacToene();
    return *toene;
}

bool MacToene::aktiv()
{
    return Einstellung::toeneAktiv.lesen();
}

double MacToene::lautstaerke()
{
    const double wert = Einstellung::toeneLautstaerke.lesen();
    // `std::clamp` would pass NaN through, since every comparison with it is false.
    if (std::isnan(wert))
        return 0;
    return std::clamp(wert, 0.0, 1.0);
}

std::optional<QString> MacToene::klang(Tonphase::Fall fall)
{
    switch (fall) {
    case Tonphase::Fall::nimmtAuf:
        return QStringLiteral("message");
    case Tonphase::Fall::fertig:
        return QStringLiteral("complete");
    case Tonphase::Fall::fehler:
        return QStringLiteral("dialog-error");
    case Tonphase::Fall::bereit:
    case Tonphase::Fall::laedt:
    case Tonphase::Fall::verarbeitet:
        return std::nullopt;
    }
    return std::nullopt;
}

void MacToene::spielen(Tonphase::Fall fall)
{
    const std::optional<QString> name = klang(fall);
    if (!name || !aktiv())
        return;
    // Made only at the first audible sound, so a player set earlier is kept.
    if (!m_spieler)
        m_spieler = new CanberraSpieler();
    m_spieler->spielen(*name, lautstaerke());
}

void MacToene::gesehen(const Tonphase& phase)
{
    if (m_letzte && *m_letzte == phase)
        return;
    // Remembered even when silent, so switching sounds on later does not replay the current phase.
    m_letzte = phase;
    spielen(phase.fall);
}

#include "moc_MacToene.cpp"
