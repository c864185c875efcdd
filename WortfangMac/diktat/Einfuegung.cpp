/*
 * Moves one paste from open to ended and then to released, each step at most once.
 */
#include "diktat/Einfuegung.h"

Einfuegung::Einfuegung(QString kopierText)
    : m_kopierText(std::move(kopierText))
{}

void Einfuegung::wartet(std::chrono::nanoseconds gedrueckt)
{
    if (m_stand != Stand::geschrieben)
        return;
    m_stand = Stand::wartet;
    m_gedrueckt = gedrueckt;
}

void Einfuegung::beenden(Stand ende, bool freigabe)
{
    if (!offen() || ende == Stand::geschrieben || ende == Stand::wartet)
        return;
    m_stand = ende;
    if (freigabe)
        freigeben();
}

void Einfuegung::freigeben()
{
    if (offen() || m_frei)
        return;
    // Set before the signal, so a slot that calls back in emits nothing twice.
    m_frei = true;
    Q_EMIT freigegeben();
}

#include "moc_Einfuegung.cpp"
