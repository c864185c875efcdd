/*
 * Keeps the callback in a shared pointer that is swapped and copied under the lock. A delivery
 * already under way may still call the old callback after setzen returns, so what it captures must
 * live that long.
 */
#include "audio/PufferRueckruf.h"

void PufferRueckruf::setzen(Rueckruf rueckruf)
{
    std::shared_ptr<const Rueckruf> neu;
    // An empty function is stored as null, so liefern needs one test.
    if (rueckruf)
        neu = std::make_shared<const Rueckruf>(std::move(rueckruf));
    std::shared_ptr<const Rueckruf> alt;
    {
        QMutexLocker sperre(&m_sperre);
        alt = std::exchange(m_gespeichert, std::move(neu));
    }
    // `alt` goes here, outside the lock.
}

PufferRueckruf::Rueckruf PufferRueckruf::gespeichert() const
{
    QMutexLocker sperre(&m_sperre);
    return m_gespeichert ? *m_gespeichert : Rueckruf();
}

void PufferRueckruf::liefern(const PufferRef& puffer) const
{
    std::shared_ptr<const Rueckruf> kopie;
    {
        QMutexLocker sperre(&m_sperre);
        kopie = m_gespeichert;
    }
    if (kopie)
        (*kopie)(puffer);
}
