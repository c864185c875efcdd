#pragma once

#include "erscheinung/Farbe.h"

#include <QRectF>

class QPainter;
class QWidget;

// The keyboard focus of the kit's own controls, which draw themselves and so get no focus frame
// from the style. Shown as Qt's own styles decide: while the control has the focus and its window
// has been worked by keyboard (Tab, a shortcut), so a mouse user sees no rings. Main thread.
namespace WerkbankFokus {

inline constexpr qreal ringBreite = 2.0;

bool zeigen(const QWidget* widget);
// A ring in the accent colour along the inside of `rahmen`, with the kit's rounded corners.
void ring(QPainter& maler, const QRectF& rahmen, Erscheinung erscheinung);
// For a row whose text reaches its edges: the row tinted in the accent colour, with a hairline
// border in it, drawn behind the row's texts.
void zeile(QPainter& maler, const QRectF& rahmen, Erscheinung erscheinung);

} // namespace WerkbankFokus
