/*
 * Rounds the share to a whole percent, drops what is out of range or a repeat, and calls back
 * after releasing the lock.
 */
#include "audio/ProzentTakt.h"

#include "grund/Format.h"

#include <cmath>

void ProzentTakt::takt(double anteil, const std::function<void(const QString&)>& melde)
{
    if (!std::isfinite(anteil))
        return;
    // 0.125 becomes 13; 0.004 becomes 0 and 0.996 becomes 100, and both are dropped.
    const double prozent = std::round(anteil * 100.0); // halves away from zero
    if (prozent < 1 || prozent > 99)
        return;
    const int wert = int(prozent);
    {
        QMutexLocker sperre(&m_schloss);
        if (wert == m_zuletzt)
            return;
        m_zuletzt = wert;
    }
    melde(formatiert(QStringLiteral("Sprachmodell wird geladen … %1$lld %% von rund 142 MB"), {qint64(wert)}));
}
