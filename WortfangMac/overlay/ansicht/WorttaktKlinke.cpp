/*
 * Paints four squares whose opacities depend only on the current beat number; a new beat stores
 * the number and repaints.
 */
#include "overlay/ansicht/WorttaktKlinke.h"

#include "overlay/ansicht/OverlayFarben.h"
#include "werkbank/WerkbankAussehen.h"

#include <QPainter>

#include <array>

WorttaktKlinke::WorttaktKlinke(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(sizeHint());
    WerkbankAussehen::nachfuehren(this);
}

void WorttaktKlinke::setTakt(int takt)
{
    if (takt == m_takt)
        return;
    m_takt = takt;
    update();
}

// Looks up how many steps the square lies behind the lit one, modulo 4; adding 4 keeps the index
// from going negative. Beat 6 lights square 2 fully, square 1 at 0.8, square 0 at 0.6 and square 3
// at 0.35. Before the first beat all are dim.
double WorttaktKlinke::deckkraft(int takt, int index)
{
    static constexpr std::array<double, 4> stufen{1.0, 0.8, 0.6, 0.35};
    if (takt < 1)
        return 0.35;
    return stufen[std::size_t(((takt % 4) - index + 4) % 4)];
}

void WorttaktKlinke::paintEvent(QPaintEvent*)
{
    QPainter maler(this);
    const int y = (height() - 4) / 2;
    for (int i = 0; i < 4; ++i)
        maler.fillRect(QRect(i * 6, y, 4, 4),
                       WerkbankAussehen::farbe(this, OverlayFarben::segmentAn().mitDeckkraft(deckkraft(m_takt, i))));
}

#include "moc_WorttaktKlinke.cpp"
