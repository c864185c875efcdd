/*
 * Paints a row of ticks whose count follows from the current width, so resizing needs no stored
 * state.
 */
#include "overlay/ansicht/BlasenSkala.h"

#include "overlay/ansicht/OverlayFarben.h"
#include "werkbank/WerkbankAussehen.h"

#include <QPainter>

#include <algorithm>

BlasenSkala::BlasenSkala(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(2);
    WerkbankAussehen::nachfuehren(this);
}

void BlasenSkala::setHell(bool hell)
{
    if (hell == m_hell)
        return;
    m_hell = hell;
    update();
}

// Counts a tick at x = 0 plus one per full pitch: width 100 gives 100 / 27 + 1 = 4, at 0, 27, 54
// and 81. At width 81 the fourth lands just past the edge and is clipped.
int BlasenSkala::striche(int breite)
{
    return std::max(1, breite / teilung + 1);
}

void BlasenSkala::paintEvent(QPaintEvent*)
{
    QPainter maler(this);
    maler.setClipRect(rect());
    const QColor farbe =
        WerkbankAussehen::farbe(this, OverlayFarben::fensterTextLeise().mitDeckkraft(m_hell ? 0.55 : 0.30));
    for (int i = 0; i < striche(width()); ++i)
        maler.fillRect(QRect(i * teilung, 0, 1, 2), farbe);
}

#include "moc_BlasenSkala.cpp"
