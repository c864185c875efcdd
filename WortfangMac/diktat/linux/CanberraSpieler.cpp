/*
 * Plays a named event sound at a linear volume through one libcanberra context, held from
 * construction to destruction; if creating it failed, calls to play do nothing.
 */
#include "diktat/linux/CanberraSpieler.h"

#include <canberra.h>

#include <cmath>

CanberraSpieler::CanberraSpieler()
{
    if (ca_context_create(&m_kontext) != CA_SUCCESS) {
        m_kontext = nullptr;
        return;
    }
    ca_context_change_props(m_kontext, CA_PROP_APPLICATION_NAME, "Wortfang", CA_PROP_APPLICATION_ID, "wortfang",
                            nullptr);
}

CanberraSpieler::~CanberraSpieler()
{
    if (m_kontext)
        ca_context_destroy(m_kontext);
}

void CanberraSpieler::spielen(const QString& name, double lautstaerke)
{
    // Zero has no logarithm, so silence ends here. A volume of 0.5 becomes "-6.02", and values
    // above 1 are capped at 0 dB.
    if (!m_kontext || lautstaerke <= 0)
        return;
    // libcanberra takes the volume in decibels.
    const QByteArray dezibel = QByteArray::number(20.0 * std::log10(std::min(lautstaerke, 1.0)), 'f', 2);
    const QByteArray ereignis = name.toUtf8();
    ca_context_play(m_kontext, 0, CA_PROP_EVENT_ID, ereignis.constData(), CA_PROP_CANBERRA_VOLUME, dezibel.constData(),
                    CA_PROP_CANBERRA_CACHE_CONTROL, "volatile", nullptr);
}
