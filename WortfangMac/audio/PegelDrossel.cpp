/*
 * Claims a time slot under the lock, then measures the samples outside it, so the lock is held
 * just for the time check.
 */
#include "audio/PegelDrossel.h"

#include "grund/Uhr.h"

#include <algorithm>
#include <cmath>

PegelDrossel::PegelDrossel(Uhr& uhr)
    : m_uhr(uhr)
{}

PegelDrossel::PegelDrossel()
    : PegelDrossel(Uhr::system())
{}

std::optional<float> PegelDrossel::pegel(const AudioPuffer& puffer)
{
    {
        QMutexLocker sperre(&m_lock);
        const auto jetzt = m_uhr.monoton();
        if (m_letzteMessung && jetzt - *m_letzteMessung < abstand)
            return std::nullopt;
        // Set before the buffer is looked at, so an empty buffer also uses up the slot.
        m_letzteMessung = jetzt;
    }
    if (puffer.laenge() == 0 || puffer.format().kanaele == 0)
        return std::nullopt;
    // Every channel counts, the loudest wins: some interfaces put the microphone on the second one
    // and leave the first silent.
    double lautester = 0;
    for (quint32 k = 0; k < puffer.format().kanaele; ++k) {
        const float* proben = puffer.kanal(k);
        double summe = 0;
        quint32 anzahl = 0;
        // Index 0 is read in a non-empty buffer, so anzahl is at least 1 for the division. 20
        // frames give samples 0, 8 and 16.
        for (quint32 i = 0; i < puffer.laenge(); i += 8, ++anzahl)
            summe += double(proben[i]) * double(proben[i]);
        lautester = std::max(lautester, summe / anzahl);
    }
    return std::min(float(std::sqrt(lautester)), 1.0f);
}
