/*
 * Answers from the controller's getters at each call, so nothing is cached.
 */
#include "overlay/OverlaySteuerung.h"

bool OverlaySteuerung::laufModusAenderbar() const
{
    return laufModus().has_value() && !auftrag().istBearbeitung() && !laufModusVerbraucht() && phase().laeuft();
}

#include "moc_OverlaySteuerung.cpp"
