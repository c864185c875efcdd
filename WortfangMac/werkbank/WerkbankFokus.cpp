/*
 * Decides whether keyboard focus is shown and paints its two forms; callers pass in the
 * appearance, as no widget is known while painting.
 */
#include "werkbank/WerkbankFokus.h"

#include "erscheinung/Farbpalette.h"
#include "werkbank/WerkbankAussehen.h"

#include <QPainter>
#include <QWidget>

namespace WerkbankFokus {

bool zeigen(const QWidget* widget)
{
    return widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void ring(QPainter& maler, const QRectF& rahmen, Erscheinung erscheinung)
{
    maler.save();
    maler.setRenderHint(QPainter::Antialiasing);
    maler.setPen(QPen(Farbpalette::akzent().fuer(erscheinung), ringBreite));
    maler.setBrush(Qt::NoBrush);
    // Half the pen's width, 1, keeps the whole stroke inside: an edge at 0 puts the path at 1 and
    // the ring covers 0 to 2.
    const qreal halb = ringBreite / 2;
    maler.drawPath(
        WerkbankAussehen::abgerundet(rahmen.adjusted(halb, halb, -halb, -halb), WerkbankAussehen::eckRadius));
    maler.restore();
}

void zeile(QPainter& maler, const QRectF& rahmen, Erscheinung erscheinung)
{
    const Farbe& akzent = Farbpalette::akzent();
    maler.save();
    maler.setRenderHint(QPainter::Antialiasing);
    // The tint comes first so that it doesn't cover the border.
    maler.fillPath(WerkbankAussehen::abgerundet(rahmen), akzent.mitDeckkraft(0.14).fuer(erscheinung));
    WerkbankAussehen::randInnen(maler, rahmen, WerkbankAussehen::eckRadius, akzent.fuer(erscheinung));
    maler.restore();
}

} // namespace WerkbankFokus
