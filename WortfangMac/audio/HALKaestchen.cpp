/*
 * Copies captured blocks on the input thread and merges small ones on the delivery queue before
 * handing them on. `eingeben` and `einreichen` only queue work; `sammeln` and the job from
 * `leeren` touch the collecting buffer, which needs no lock because both run on that queue.
 */
#include "audio/HALKaestchen.h"

#include "grund/LieferSchlange.h"

#include <algorithm>

HALKaestchen::HALKaestchen(LieferSchlange& schlange, Lieferung lieferung)
    : m_schlange(schlange)
    , m_lieferung(std::move(lieferung))
{}

void HALKaestchen::eingeben(const float* verschraenkt, quint32 frames)
{
    if (frames == 0 || !m_format)
        return;
    auto puffer = AudioPuffer::ausVerschraenkt(*m_format, verschraenkt, frames);
    if (!puffer)
        return;
    einreichen(std::make_shared<const AudioPuffer>(std::move(*puffer)));
}

void HALKaestchen::einreichen(PufferRef puffer)
{
    m_schlange.einreihen([selbst = shared_from_this(), puffer = std::move(puffer)] { selbst->sammeln(puffer); });
}

void HALKaestchen::sammeln(const PufferRef& puffer)
{
    if (m_sammler) {
        const bool passt = m_sammler->format() == puffer->format() &&
                           m_sammler->kapazitaet() >= quint64(m_sammler->laenge()) + puffer->laenge();
        // Sending the collected part first keeps the order. With 1500 frames collected and 3000
        // arriving, 4500 exceeds 4096, so the 1500 leave and the 3000 follow uncopied.
        if (!passt)
            ausliefern(std::exchange(m_sammler, nullptr));
    }
    if (!m_sammler) {
        if (puffer->laenge() >= mindestFrames) {
            m_lieferung(puffer);
            return;
        }
        // Without memory for collecting, the small block is passed on as it is, not lost.
        auto neu = AudioPuffer::anlegen(puffer->format(), kapazitaet);
        if (!neu) {
            m_lieferung(puffer);
            return;
        }
        m_sammler = std::make_shared<AudioPuffer>(std::move(*neu));
    }
    const quint32 bisher = m_sammler->laenge();
    for (quint32 k = 0; k < puffer->format().kanaele; ++k)
        std::copy_n(puffer->kanal(k), puffer->laenge(), m_sammler->kanal(k) + bisher);
    m_sammler->setLaenge(bisher + puffer->laenge());
    // Two blocks of 1024 frames reach 2048 and leave as one buffer; the next block starts a new
    // one.
    if (m_sammler->laenge() >= mindestFrames)
        ausliefern(std::exchange(m_sammler, nullptr));
}

void HALKaestchen::leeren()
{
    m_schlange.einreihen([selbst = shared_from_this()] {
        if (selbst->m_sammler)
            selbst->ausliefern(std::exchange(selbst->m_sammler, nullptr));
    });
}

void HALKaestchen::ausliefern(std::shared_ptr<AudioPuffer> puffer)
{
    m_lieferung(std::move(puffer));
}
