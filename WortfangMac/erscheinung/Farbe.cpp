/*
 * Picks a colour's value for the current appearance and scales alpha: 0.5 with factor 0.5 becomes
 * 0.25.
 */
#include "erscheinung/Farbe.h"

#include "erscheinung/Erscheinungsbild.h"

QColor Farbe::aktuell() const
{
    return fuer(Erscheinungsbild::shared().aktuell());
}

Farbe Farbe::mitDeckkraft(qreal faktor) const
{
    Farbe ergebnis = *this;
    ergebnis.hell.setAlphaF(hell.alphaF() * faktor);
    ergebnis.dunkel.setAlphaF(dunkel.alphaF() * faktor);
    return ergebnis;
}
