#pragma once

#include "erscheinung/Farbe.h"

#include <QRect>
#include <QString>

class QFont;
class QPainter;

// The look of every push button of the kit, for one configuration: the label (12, medium, one line;
// orange for a destructive role) 9 points from each side on a face 21 high with rounded corners
// (radius 2) and a 1-point border, standing on a 1-point ledge. `gedrueckt` runs from 0 (up) to 1
// (held: ledge gone, face darker and 1 point lower) while the pressed state changes. The ledge
// hangs 1 point below the face, so the control needs 22 points of height.
struct WerkbankTastenStil {
    static constexpr int seitenRaum = 9;
    static constexpr int flaechenHoehe = 21;
    static constexpr int sockel = 1;
    static constexpr int hoehe = flaechenHoehe + sockel;

    enum class Rolle { keine, destruktiv };

    struct Konfiguration {
        QString beschriftung;
        qreal gedrueckt = 0.0;
        Rolle rolle = Rolle::keine;
    };

    bool bedienbar = true;

    static QFont schrift();
    static int breite(const QString& beschriftung);

    void zeichnen(QPainter& maler, const QRect& rahmen, const Konfiguration& konfiguration,
                  Erscheinung erscheinung) const;
};
