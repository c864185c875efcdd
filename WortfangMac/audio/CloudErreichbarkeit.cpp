/*
 * Keeps one shared flag for an unanswered cloud request and signals only when it flips.
 */
#include "audio/CloudErreichbarkeit.h"

CloudErreichbarkeit& CloudErreichbarkeit::shared()
{
    static CloudErreichbarkeit* instanz = new CloudErreichbarkeit();
    return *instanz;
}

CloudErreichbarkeit::CloudErreichbarkeit(QObject* parent)
    : QObject(parent)
{}

void CloudErreichbarkeit::melden(bool erreicht)
{
    // The flag starts false, so a first success is silent.
    if (m_unerreichbar == !erreicht)
        return;
    m_unerreichbar = !erreicht;
    Q_EMIT geaendert();
}

#include "moc_CloudErreichbarkeit.cpp"
