#pragma once

#include "erscheinung/Bewegung.h"
#include "erscheinung/Farbe.h"

#include <array>

// The application's one set of colours: 36 light/dark pairs, warm-neutral paper and ink tones with
// one teal accent and one orange signal, and the one motion curve of the kit. Each value is made on
// its first read (thread-safe) and kept for the process; callers resolve it for the appearance they
// draw in (Farbe::fuer, or WerkbankAussehen for widgets).
class Farbpalette {
public:
    static const Farbe& grund();
    static const Farbe& flaeche();
    static const Farbe& kante();
    static const Farbe& trennlinie();
    static const Farbe& schatten();
    static const Farbe& tinte();
    static const Farbe& tinteMittel();
    static const Farbe& etikett();
    static const Farbe& tastenFlaeche();
    static const Farbe& tastenFlaecheGedrueckt();
    static const Farbe& tastenKante();
    static const Farbe& tastenSockel();
    static const Farbe& tastenFlaecheFest();
    static const Farbe& tastenFlaecheGedruecktFest();
    static const Farbe& tastenKanteFest();
    static const Farbe& tastenSockelFest();
    static const Farbe& tinteFest();
    static const Farbe& blasenGrund();
    static const Farbe& blasenSchatten();
    static const Farbe& blasenLicht();
    static const Farbe& blasenTextLeise();
    static const Farbe& blasenKante();
    static const Farbe& blasenText();
    static const Farbe& pegelRuhe();
    static const Farbe& pegelAktiv();
    static const Farbe& akzent();
    static const Farbe& akzentTief();
    static const Farbe& akzentText();
    static const Farbe& signal();
    static const Farbe& signalText();
    static const Farbe& skala();
    static const Farbe& mulde();
    static const Farbe& muldenStrich();
    static const Farbe& knopf();
    static const Farbe& knopfSchatten();
    static const Farbe& knopfRille();

    // Cubic curve through (0.2, 0) and (0, 1), 0.12 s: a fast start and a gentle end.
    static const Bewegung& bewegung();

    // Whether an appearance takes the dark column.
    static bool istDunkel(Erscheinung erscheinung) { return erscheinung == Erscheinung::dunkel; }
    // A colour from its two sRGB values (components 0..255, alpha 0..1).
    static Farbe dynamisch(QColor hell, QColor dunkel);

    // Every colour by name, in the order above; for tools and tests.
    struct Eintrag {
        const char* name;
        const Farbe& (*farbe)();
    };
    static const std::array<Eintrag, 36>& alle();
};
