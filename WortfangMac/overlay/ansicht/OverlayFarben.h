/*
 * Forwards the overlay's colour names to colours of the application's palette; nothing is computed
 * here. What a caller gets is not yet bound to an appearance: it resolves the `Farbe` when
 * painting, as `OverlayTaste` does with `fuer`. Of the key colours and inks, `OverlayTaste` takes
 * the `Fest` names inside the display window and the plain ones outside it.
 */
#pragma once

#include "erscheinung/Farbpalette.h"

// The overlay's colour names on the application's palette: one place that says which palette
// colour each element of the overlay uses.
namespace OverlayFarben {

// Behind everything where no compositor lets the desktop show through.
inline const Farbe& grund()
{
    return Farbpalette::grund();
}
inline const Farbe& flaeche()
{
    return Farbpalette::flaeche();
}
inline const Farbe& rand()
{
    return Farbpalette::kante();
}
inline const Farbe& schatten()
{
    return Farbpalette::schatten();
}
inline const Farbe& tinte()
{
    return Farbpalette::tinte();
}
inline const Farbe& tinteFest()
{
    return Farbpalette::tinteFest();
}
inline const Farbe& bernstein()
{
    return Farbpalette::signal();
}
inline const Farbe& bernsteinTinte()
{
    return Farbpalette::signalText();
}
inline const Farbe& tuerkis()
{
    return Farbpalette::akzent();
}
inline const Farbe& tuerkisTief()
{
    return Farbpalette::akzentTief();
}

// The display window.
inline const Farbe& fensterGrund()
{
    return Farbpalette::blasenGrund();
}
inline const Farbe& fensterInnenschatten()
{
    return Farbpalette::blasenSchatten();
}
// The palette's `blasenKante` is not this colour but `fensterNiete`; the window's edge takes the
// palette's light.
inline const Farbe& fensterKante()
{
    return Farbpalette::blasenLicht();
}
inline const Farbe& fensterNiete()
{
    return Farbpalette::blasenKante();
}
inline const Farbe& fensterRahmen()
{
    return Farbpalette::mulde();
}
inline const Farbe& fensterText()
{
    return Farbpalette::blasenText();
}
inline const Farbe& fensterTextLeise()
{
    return Farbpalette::blasenTextLeise();
}

// The level meter.
inline const Farbe& segmentAn()
{
    return Farbpalette::pegelAktiv();
}
inline const Farbe& segmentAus()
{
    return Farbpalette::pegelRuhe();
}

// Keys and chips.
inline const Farbe& taste()
{
    return Farbpalette::tastenFlaeche();
}
inline const Farbe& tasteFest()
{
    return Farbpalette::tastenFlaecheFest();
}
inline const Farbe& tasteGedrueckt()
{
    return Farbpalette::tastenFlaecheGedrueckt();
}
inline const Farbe& tasteGedruecktFest()
{
    return Farbpalette::tastenFlaecheGedruecktFest();
}
// The border around a key's face. The same word means different things on the two sides: the
// palette's `tastenKante` is this border, while the overlay's own `tastenKante` below is the base
// the key stands on.
inline const Farbe& tastenRand()
{
    return Farbpalette::tastenKante();
}
inline const Farbe& tastenRandFest()
{
    return Farbpalette::tastenKanteFest();
}
// The edge under the face, which shows while the key is up; swapping it with `tastenRand` would
// still compile.
inline const Farbe& tastenKante()
{
    return Farbpalette::tastenSockel();
}
inline const Farbe& tastenKanteFest()
{
    return Farbpalette::tastenSockelFest();
}

} // namespace OverlayFarben
