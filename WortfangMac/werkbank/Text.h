#pragma once

#include "erscheinung/Farbe.h"

#include <QFont>
#include <QString>

class QLabel;

// The label style of the Werkbank kit: the system font at S pixels, semibold, letters spaced by
// 0.1 × S, upper case, one line, in the given palette colour.
class Text {
public:
    static QFont werkbankEtikettSchrift(qreal groesse);
    // Shows `text` on the label in that style; the colour follows the appearance.
    static void werkbankEtikett(QLabel* etikett, const QString& text, qreal groesse, const Farbe& farbe);
};
