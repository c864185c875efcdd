/*
 * Stacks row widgets in a vertical layout and paints the surface and border beneath them.
 */
#include "werkbank/WerkbankPlatte.h"

#include "erscheinung/Farbpalette.h"
#include "werkbank/WerkbankAussehen.h"

#include <QPainter>
#include <QVBoxLayout>

WerkbankPlatte::WerkbankPlatte(qreal polsterung, QWidget* parent)
    : QWidget(parent)
    , m_polsterung(polsterung)
    , m_inhalt(new QVBoxLayout(this))
{
    // Layout margins are whole numbers: a padding of 7.5 becomes 8 here, while `polsterung()`
    // still returns 7.5.
    const int p = qRound(polsterung);
    m_inhalt->setContentsMargins(seitenEinzug, p, seitenEinzug, p);
    m_inhalt->setSpacing(0);
    WerkbankAussehen::nachfuehren(this);
}

void WerkbankPlatte::hinzufuegen(QWidget* zeile)
{
    // The layout makes the row a child of this panel, which then owns it.
    m_inhalt->addWidget(zeile);
}

void WerkbankPlatte::paintEvent(QPaintEvent*)
{
    QPainter maler(this);
    maler.setRenderHint(QPainter::Antialiasing);
    const QRectF rahmen(rect());
    maler.fillPath(WerkbankAussehen::abgerundet(rahmen), WerkbankAussehen::farbe(this, Farbpalette::flaeche()));
    // Drawn after the surface, which covers the same rectangle and would otherwise paint over the
    // border.
    WerkbankAussehen::randInnen(maler, rahmen, WerkbankAussehen::eckRadius,
                                WerkbankAussehen::farbe(this, Farbpalette::kante()));
}

#include "moc_WerkbankPlatte.cpp"
