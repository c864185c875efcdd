/*
 * Hands out the desktop's implementation unless an Ersatz is alive; each one restores its
 * predecessor, so nested ones must end in reverse order.
 */
#include "erscheinung/Arbeitsflaeche.h"

#include "erscheinung/linux/DesktopArbeitsflaeche.h"

namespace {

Arbeitsflaeche* ersatz = nullptr;

} // namespace

Arbeitsflaeche& Arbeitsflaeche::aktuell()
{
    if (ersatz)
        return *ersatz;
    static DesktopArbeitsflaeche desktop;
    return desktop;
}

Arbeitsflaeche::Ersatz::Ersatz(Arbeitsflaeche& neu)
    : m_vorher(ersatz)
{
    ersatz = &neu;
}

Arbeitsflaeche::Ersatz::~Ersatz()
{
    ersatz = m_vorher;
}
