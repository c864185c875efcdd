/*
 * Keeps one set of platform pieces for the process, which `aktuell` completes and `setzen`
 * overwrites. Neither takes a lock around the shared set, so both belong on one thread.
 */
#include "diktat/Zustellplattform.h"

#include "diktat/linux/AtspiBedienungshilfen.h"
#include "diktat/linux/XTestTastatur.h"
#include "diktat/linux/XcbAblage.h"
#include "diktat/linux/XcbVordergrund.h"
#include "grund/Uhr.h"

namespace {

Zustellplattform& teile()
{
    static Zustellplattform p;
    return p;
}

} // namespace

Zustellplattform& Zustellplattform::aktuell()
{
    Zustellplattform& p = teile();
    if (!p.ablage)
        p.ablage = new XcbAblage();
    if (!p.tastatur)
        p.tastatur = new XTestTastatur();
    if (!p.vordergrund)
        p.vordergrund = new XcbVordergrund();
    if (!p.bedienungshilfen)
        p.bedienungshilfen = new AtspiBedienungshilfen();
    if (!p.uhr)
        p.uhr = &Uhr::system();
    return p;
}

// A replaced piece is not deleted here, so a pointer taken earlier from `aktuell` is not
// invalidated by the swap.
void Zustellplattform::setzen(const Zustellplattform& neu)
{
    Zustellplattform& p = teile();
    if (neu.ablage)
        p.ablage = neu.ablage;
    if (neu.tastatur)
        p.tastatur = neu.tastatur;
    if (neu.vordergrund)
        p.vordergrund = neu.vordergrund;
    if (neu.bedienungshilfen)
        p.bedienungshilfen = neu.bedienungshilfen;
    if (neu.uhr)
        p.uhr = neu.uhr;
}
