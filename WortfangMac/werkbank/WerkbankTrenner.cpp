/*
 * The line's colour is looked up at each paint rather than stored, and y = 3 in the fixed height
 * of 7 leaves rows 4 to 6 free.
 */
#include "werkbank/WerkbankTrenner.h"

#include "erscheinung/Farbpalette.h"
#include "werkbank/WerkbankAussehen.h"

#include <QPainter>

WerkbankTrenner::WerkbankTrenner(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(hoehe);
    WerkbankAussehen::nachfuehren(this);
}

void WerkbankTrenner::paintEvent(QPaintEvent*)
{
    QPainter maler(this);
    maler.fillRect(0, abstand, width(), 1, WerkbankAussehen::farbe(this, Farbpalette::trennlinie()));
}

#include "moc_WerkbankTrenner.cpp"
