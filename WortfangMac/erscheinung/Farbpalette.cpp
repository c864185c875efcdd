/*
 * Defines the palette's colours and its motion. Each colour getter keeps one function-local
 * static, built through srgb and dynamisch, and returns a reference to that same object on every
 * call. The pairs hold no appearance themselves; the caller picks the column when drawing. alle
 * lists the getters as function pointers, so a colour is built only when its pointer is called.
 */
#include "erscheinung/Farbpalette.h"

#include <QPointF>

namespace {

// Components must lie in 0..255, otherwise QColor::fromRgb gives an invalid colour. Without an
// alpha argument the colour is opaque.
QColor srgb(int r, int g, int b, qreal alpha = 1.0)
{
    QColor farbe = QColor::fromRgb(r, g, b);
    farbe.setAlphaF(float(alpha));
    return farbe;
}

} // namespace

// Light comes first. Both parameters have the same type, so the compiler would not notice a swap.
Farbe Farbpalette::dynamisch(QColor hell, QColor dunkel)
{
    return Farbe{hell, dunkel};
}

const Farbe& Farbpalette::grund()
{
    static const Farbe farbe = dynamisch(srgb(239, 237, 230), srgb(20, 24, 26));
    return farbe;
}

const Farbe& Farbpalette::flaeche()
{
    // Set off from grund in opposite directions: a little darker in light (232 against 239 red), a
    // little lighter in dark (35 against 20).
    static const Farbe farbe = dynamisch(srgb(232, 229, 220), srgb(35, 40, 43));
    return farbe;
}

const Farbe& Farbpalette::kante()
{
    static const Farbe farbe = dynamisch(srgb(199, 195, 182), srgb(46, 52, 56));
    return farbe;
}

const Farbe& Farbpalette::trennlinie()
{
    // Shares its dark value with kante; only the light one is fainter.
    static const Farbe farbe = dynamisch(srgb(214, 210, 198), srgb(46, 52, 56));
    return farbe;
}

const Farbe& Farbpalette::schatten()
{
    static const Farbe farbe = dynamisch(srgb(20, 24, 26, 0.16), srgb(0, 0, 0, 0.44));
    return farbe;
}

const Farbe& Farbpalette::tinte()
{
    // The pair of flaeche with its columns swapped.
    static const Farbe farbe = dynamisch(srgb(35, 40, 43), srgb(232, 229, 220));
    return farbe;
}

const Farbe& Farbpalette::tinteMittel()
{
    // The dark value is tinte's at 66 %, so the result depends on what lies beneath: over the dark
    // grund, red comes to about 232 × 0.66 + 20 × 0.34 = 160.
    static const Farbe farbe = dynamisch(srgb(92, 99, 103), srgb(232, 229, 220, 0.66));
    return farbe;
}

const Farbe& Farbpalette::etikett()
{
    static const Farbe farbe = dynamisch(srgb(92, 99, 103), srgb(239, 237, 230, 0.62));
    return farbe;
}

const Farbe& Farbpalette::tastenFlaeche()
{
    static const Farbe farbe = dynamisch(srgb(245, 243, 237), srgb(46, 52, 56));
    return farbe;
}

const Farbe& Farbpalette::tastenFlaecheGedrueckt()
{
    // Darker than tastenFlaeche in both appearances: red falls from 245 to 228 and from 46 to 35.
    static const Farbe farbe = dynamisch(srgb(228, 225, 216), srgb(35, 40, 43));
    return farbe;
}

const Farbe& Farbpalette::tastenKante()
{
    static const Farbe farbe = dynamisch(srgb(213, 209, 196), srgb(232, 229, 220, 0.1));
    return farbe;
}

const Farbe& Farbpalette::tastenSockel()
{
    // In dark this equals grund, so it does not stand out on that background.
    static const Farbe farbe = dynamisch(srgb(194, 190, 177), srgb(20, 24, 26));
    return farbe;
}

const Farbe& Farbpalette::tastenFlaecheFest()
{
    // From here to tinteFest both columns repeat the light value of the getter without "Fest", so
    // a change of appearance alters nothing. Whoever changes one of those light values must change
    // it here too to keep them equal.
    static const Farbe farbe = dynamisch(srgb(245, 243, 237), srgb(245, 243, 237));
    return farbe;
}

const Farbe& Farbpalette::tastenFlaecheGedruecktFest()
{
    static const Farbe farbe = dynamisch(srgb(228, 225, 216), srgb(228, 225, 216));
    return farbe;
}

const Farbe& Farbpalette::tastenKanteFest()
{
    static const Farbe farbe = dynamisch(srgb(213, 209, 196), srgb(213, 209, 196));
    return farbe;
}

const Farbe& Farbpalette::tastenSockelFest()
{
    static const Farbe farbe = dynamisch(srgb(194, 190, 177), srgb(194, 190, 177));
    return farbe;
}

const Farbe& Farbpalette::tinteFest()
{
    static const Farbe farbe = dynamisch(srgb(35, 40, 43), srgb(35, 40, 43));
    return farbe;
}

const Farbe& Farbpalette::blasenGrund()
{
    // Dark in both appearances, which is why blasenText is the same light tone in both columns.
    static const Farbe farbe = dynamisch(srgb(35, 40, 43), srgb(20, 24, 26));
    return farbe;
}

const Farbe& Farbpalette::blasenSchatten()
{
    static const Farbe farbe = dynamisch(srgb(0, 0, 0, 0.55), srgb(0, 0, 0, 0.55));
    return farbe;
}

const Farbe& Farbpalette::blasenLicht()
{
    // Alpha 0 makes it invisible in light; only dark shows it, at 13 %.
    static const Farbe farbe = dynamisch(srgb(232, 229, 220, 0), srgb(232, 229, 220, 0.13));
    return farbe;
}

const Farbe& Farbpalette::blasenTextLeise()
{
    // The tone of blasenText at 62 %, so the ground shows through.
    static const Farbe farbe = dynamisch(srgb(239, 237, 230, 0.62), srgb(239, 237, 230, 0.62));
    return farbe;
}

const Farbe& Farbpalette::blasenKante()
{
    static const Farbe farbe = dynamisch(srgb(239, 237, 230, 0.24), srgb(232, 229, 220, 0.26));
    return farbe;
}

const Farbe& Farbpalette::blasenText()
{
    static const Farbe farbe = dynamisch(srgb(239, 237, 230), srgb(239, 237, 230));
    return farbe;
}

const Farbe& Farbpalette::pegelRuhe()
{
    static const Farbe farbe = dynamisch(srgb(54, 61, 65), srgb(46, 52, 56));
    return farbe;
}

const Farbe& Farbpalette::pegelAktiv()
{
    // The same in both columns, and equal to the dark value of akzent.
    static const Farbe farbe = dynamisch(srgb(26, 153, 161), srgb(26, 153, 161));
    return farbe;
}

const Farbe& Farbpalette::akzent()
{
    static const Farbe farbe = dynamisch(srgb(15, 117, 125), srgb(26, 153, 161));
    return farbe;
}

const Farbe& Farbpalette::akzentTief()
{
    // Its dark value is the light value of akzent, so it stays one step deeper in each appearance.
    static const Farbe farbe = dynamisch(srgb(11, 93, 90), srgb(15, 117, 125));
    return farbe;
}

const Farbe& Farbpalette::akzentText()
{
    // Matches akzentTief in light, but in dark goes brighter than akzent itself.
    static const Farbe farbe = dynamisch(srgb(11, 93, 90), srgb(36, 172, 180));
    return farbe;
}

const Farbe& Farbpalette::signal()
{
    static const Farbe farbe = dynamisch(srgb(217, 123, 41), srgb(232, 150, 63));
    return farbe;
}

const Farbe& Farbpalette::signalText()
{
    // Much darker than signal in light (154 against 217 red); in dark the two are equal.
    static const Farbe farbe = dynamisch(srgb(154, 78, 18), srgb(232, 150, 63));
    return farbe;
}

const Farbe& Farbpalette::skala()
{
    static const Farbe farbe = dynamisch(srgb(199, 195, 182), srgb(232, 229, 220, 0.28));
    return farbe;
}

const Farbe& Farbpalette::mulde()
{
    // In light darker than both grund and flaeche; in dark it lies between them (28 between 20 and
    // 35 red).
    static const Farbe farbe = dynamisch(srgb(220, 217, 207), srgb(28, 33, 36));
    return farbe;
}

const Farbe& Farbpalette::muldenStrich()
{
    static const Farbe farbe = dynamisch(srgb(192, 188, 175), srgb(46, 52, 56));
    return farbe;
}

const Farbe& Farbpalette::knopf()
{
    static const Farbe farbe = dynamisch(srgb(35, 40, 43), srgb(232, 229, 220));
    return farbe;
}

const Farbe& Farbpalette::knopfSchatten()
{
    static const Farbe farbe = dynamisch(srgb(20, 24, 26), srgb(16, 20, 22));
    return farbe;
}

const Farbe& Farbpalette::knopfRille()
{
    // The pair of grund at 75 %, which contrasts with knopf in both appearances: light on a dark
    // knob, dark on a light one.
    static const Farbe farbe = dynamisch(srgb(239, 237, 230, 0.75), srgb(20, 24, 26, 0.75));
    return farbe;
}

const Bewegung& Farbpalette::bewegung()
{
    static const Bewegung b = [] {
        QEasingCurve kurve(QEasingCurve::BezierSpline);
        // Two control points and the end point; the start (0, 0) is implied, and the curve must
        // end at (1, 1). Half the way is done after 20 % of the time, 24 of 120 ms. The lambda
        // allows this call while the finished value stays const.
        kurve.addCubicBezierSegment(QPointF(0.2, 0.0), QPointF(0.0, 1.0), QPointF(1.0, 1.0));
        return Bewegung{kurve, std::chrono::milliseconds(120)};
    }();
    return b;
}

const std::array<Farbpalette::Eintrag, 36>& Farbpalette::alle()
{
    // A new colour needs a line here and a larger size here and in the header. Too many lines do
    // not compile, but too few do, leaving entries with a null name and a null function pointer.
    static const std::array<Eintrag, 36> eintraege{{
        {"grund", &Farbpalette::grund},
        {"flaeche", &Farbpalette::flaeche},
        {"kante", &Farbpalette::kante},
        {"trennlinie", &Farbpalette::trennlinie},
        {"schatten", &Farbpalette::schatten},
        {"tinte", &Farbpalette::tinte},
        {"tinteMittel", &Farbpalette::tinteMittel},
        {"etikett", &Farbpalette::etikett},
        {"tastenFlaeche", &Farbpalette::tastenFlaeche},
        {"tastenFlaecheGedrueckt", &Farbpalette::tastenFlaecheGedrueckt},
        {"tastenKante", &Farbpalette::tastenKante},
        {"tastenSockel", &Farbpalette::tastenSockel},
        {"tastenFlaecheFest", &Farbpalette::tastenFlaecheFest},
        {"tastenFlaecheGedruecktFest", &Farbpalette::tastenFlaecheGedruecktFest},
        {"tastenKanteFest", &Farbpalette::tastenKanteFest},
        {"tastenSockelFest", &Farbpalette::tastenSockelFest},
        {"tinteFest", &Farbpalette::tinteFest},
        {"blasenGrund", &Farbpalette::blasenGrund},
        {"blasenSchatten", &Farbpalette::blasenSchatten},
        {"blasenLicht", &Farbpalette::blasenLicht},
        {"blasenTextLeise", &Farbpalette::blasenTextLeise},
        {"blasenKante", &Farbpalette::blasenKante},
        {"blasenText", &Farbpalette::blasenText},
        {"pegelRuhe", &Farbpalette::pegelRuhe},
        {"pegelAktiv", &Farbpalette::pegelAktiv},
        {"akzent", &Farbpalette::akzent},
        {"akzentTief", &Farbpalette::akzentTief},
        {"akzentText", &Farbpalette::akzentText},
        {"signal", &Farbpalette::signal},
        {"signalText", &Farbpalette::signalText},
        {"skala", &Farbpalette::skala},
        {"mulde", &Farbpalette::mulde},
        {"muldenStrich", &Farbpalette::muldenStrich},
        {"knopf", &Farbpalette::knopf},
        {"knopfSchatten", &Farbpalette::knopfSchatten},
        {"knopfRille", &Farbpalette::knopfRille},
    }};
    return eintraege;
}
