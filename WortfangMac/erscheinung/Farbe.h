#pragma once

#include <QColor>

// The two appearances a colour can be drawn in. Anything that is not plainly dark counts as light.
enum class Erscheinung { hell, dunkel };

// A palette colour: one fixed sRGB value for the light and one for the dark appearance. Resolved
// each time it is drawn, so a change of appearance needs no bookkeeping by the colour's users.
struct Farbe {
    QColor hell;
    QColor dunkel;

    QColor fuer(Erscheinung erscheinung) const { return erscheinung == Erscheinung::dunkel ? dunkel : hell; }
    // The value for the application's current appearance (Erscheinungsbild::shared()).
    QColor aktuell() const;
    // The same colour with its alpha multiplied, in both appearances.
    Farbe mitDeckkraft(qreal faktor) const;

    bool operator==(const Farbe&) const = default;
};
