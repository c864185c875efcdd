/*
 * Keeps one mark per thread; nested scopes restore the previous mark, so they must end in reverse
 * order.
 */
#include "grund/GeheimTresor.h"

namespace {

thread_local TresorAnlass anlass = TresorAnlass::nebenbei;

} // namespace

TresorAnlass tresorAnlass()
{
    return anlass;
}

TresorAnlassBereich::TresorAnlassBereich(TresorAnlass neu)
    : m_vorher(anlass)
{
    anlass = neu;
}

TresorAnlassBereich::~TresorAnlassBereich()
{
    anlass = m_vorher;
}
