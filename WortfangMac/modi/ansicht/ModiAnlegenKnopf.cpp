/*
 * Paints the button by hand: a dashed outline, the label in capitals and, with the focus, a
 * second, solid outline inside the first. Measuring and painting both take their font from
 * schrift() and upper-case the label, so the width that sizeHint() reports fits the text
 * paintEvent() draws.
 */
#include "modi/ansicht/ModiAnlegenKnopf.h"

#include "erscheinung/Farbpalette.h"
#include "werkbank/WerkbankAussehen.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

QFont schrift()
{
    QFont f = WerkbankAussehen::schrift(10, QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    return f;
}

} // namespace

ModiAnlegenKnopf::ModiAnlegenKnopf(QWidget* parent)
    : QAbstractButton(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    WerkbankAussehen::nachfuehren(this);
}

QSize ModiAnlegenKnopf::sizeHint() const
{
    // The 16 points are the two 8-point insets that paintEvent() takes off the label's rectangle.
    return QSize(QFontMetrics(schrift()).horizontalAdvance(text().toUpper()) + 16, hoehe);
}

QSize ModiAnlegenKnopf::minimumSizeHint() const
{
    // Only the insets count here: a layout may squeeze the label, which is then elided.
    return QSize(16, hoehe);
}

void ModiAnlegenKnopf::paintEvent(QPaintEvent*)
{
    QPainter maler(this);
    maler.setRenderHint(QPainter::Antialiasing);
    const QColor farbe = WerkbankAussehen::farbe(this, Farbpalette::etikett());
    QPen strich(farbe, 1);
    strich.setDashPattern({3, 3});
    maler.setPen(strich);
    maler.setBrush(Qt::NoBrush);
    // Half a point inwards keeps the whole 1-point stroke inside the widget; centred on the edge,
    // its outer half would be cut off.
    maler.drawPath(WerkbankAussehen::abgerundet(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
    maler.setFont(schrift());
    maler.setPen(farbe);
    const QRect feld = rect().adjusted(8, 0, -8, 0);
    maler.drawText(feld, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(schrift()).elidedText(text().toUpper(), Qt::ElideRight, feld.width()));
    if (hasFocus()) {
        maler.setPen(QPen(WerkbankAussehen::farbe(this, Farbpalette::akzent()), 1));
        maler.drawPath(WerkbankAussehen::abgerundet(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5)));
    }
}

#include "moc_ModiAnlegenKnopf.cpp"
