/*
 * Keeps one replaceable key source for the process and asks it afresh on each call.
 */
#include "diktat/Kuerzeltasten.h"

namespace Kuerzeltasten {

namespace {

std::function<QList<quint32>()>& eingesetzt()
{
    static std::function<QList<quint32>()> quelle;
    return quelle;
}

} // namespace

void installieren(std::function<QList<quint32>()> quelle)
{
    eingesetzt() = std::move(quelle);
}

QList<quint32> aktuell()
{
    const std::function<QList<quint32>()>& quelle = eingesetzt();
    // Calling an empty `std::function` would throw.
    return quelle ? quelle() : QList<quint32>();
}

} // namespace Kuerzeltasten
