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
        m_letzteMessung = jetzt;
    }
    if (puffer.laenge() == 0 || puffer.format().kanaele == 0)
        return std::nullopt;
    const float* proben = puffer.kanal(0);
    double summe = 0;
    quint32 anzahl = 0;
    for (quint32 i = 0; i < puffer.laenge(); i += 8, ++anzahl)
        summe += double(proben[i]) * double(proben[i]);
    return std::min(float(std::sqrt(summe / anzahl)), 1.0f);
}
