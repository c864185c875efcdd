/*
 * Paints a ruler of fixed height whose number of ticks follows the width.
 */
#include "werkbank/WerkbankSkala.h"

#include "erscheinung/Farbpalette.h"
#include "werkbank/WerkbankAussehen.h"

#include <QPainter>

WerkbankSkala::WerkbankSkala(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(hoehe);
    WerkbankAussehen::nachfuehren(this);
}

void WerkbankSkala::paintEvent(QPaintEvent*)
{
    QPainter maler(this);
    const QColor farbe = WerkbankAussehen::farbe(this, Farbpalette::skala());
    maler.fillRect(0, 0, width(), 1, farbe);
    // A width of 95 gives 9 ticks, at 0 to 80. They start at y = 1, below the line, so no point is
    // painted twice.
    for (int i = 0; i < striche(width()); ++i)
        maler.fillRect(i * teilung, 1, 1, hoehe - 1, farbe);
}

#include "moc_WerkbankSkala.cpp"
