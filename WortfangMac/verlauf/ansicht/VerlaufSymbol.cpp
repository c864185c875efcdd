/*
 * Draws small line symbols scaled to whatever rectangle they are given. The widget keeps only a
 * symbol and a palette colour, and resolves the colour at each paint, so the appearance of the
 * moment counts. The drawing itself is in the static malen(), which other painters can call
 * without a widget.
 */
#include "verlauf/ansicht/VerlaufSymbol.h"

#include "werkbank/WerkbankAussehen.h"

#include <QPainter>
#include <QPainterPath>

VerlaufSymbol::VerlaufSymbol(Art art, const Farbe& farbe, int groesse, QWidget* parent)
    : QWidget(parent)
    , m_art(art)
    , m_farbe(farbe)
{
    setFixedSize(groesse, groesse);
    // Clicks go through to the widget beneath the symbol.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    WerkbankAussehen::nachfuehren(this);
}

void VerlaufSymbol::setzen(Art art, const Farbe& farbe)
{
    m_art = art;
    m_farbe = farbe;
    update();
}

void VerlaufSymbol::paintEvent(QPaintEvent*)
{
    QPainter maler(this);
    malen(maler, QRectF(rect()), m_art, WerkbankAussehen::farbe(this, m_farbe));
}

void VerlaufSymbol::malen(QPainter& maler, const QRectF& rahmen, Art art, const QColor& farbe)
{
    maler.save();
    maler.setRenderHint(QPainter::Antialiasing);
    const qreal s = std::min(rahmen.width(), rahmen.height());
    const QPointF mitte = rahmen.center();
    // The stroke grows with the symbol but never below 1: size 28 gives 2, size 13 would give 0.93
    // and gets 1.
    const qreal strich = std::max<qreal>(1.0, s / 14.0);
    QPen stift(farbe, strich, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    maler.setPen(stift);
    maler.setBrush(Qt::NoBrush);
    // Pulled in by a whole stroke so that the rim is not cut off: at size 28 the radius is 12 and
    // the outer edge of the line lies at 13 of 14.
    const qreal r = s / 2.0 - strich;
    switch (art) {
    case Art::uhr: {
        // A clock whose rim is an arrow turning back.
        const QRectF kreis(mitte.x() - r, mitte.y() - r, 2 * r, 2 * r);
        // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. The arc
        // runs from 110° over 300° to 50°, which leaves a gap of 60° near the top.
        maler.drawArc(kreis, 110 * 16, 300 * 16);
        // The point at 110° where the arc starts, and where the arrow head goes. The sine is
        // subtracted because y grows downwards.
        const QPointF ende(mitte.x() + r * std::cos(qDegreesToRadians(110.0)),
                           mitte.y() - r * std::sin(qDegreesToRadians(110.0)));
        const qreal spitze = s / 7.0;
        maler.drawLine(ende, ende + QPointF(-spitze, -spitze * 0.2));
        maler.drawLine(ende, ende + QPointF(spitze * 0.2, -spitze));
        maler.drawLine(mitte, mitte + QPointF(0, -r * 0.55));
        maler.drawLine(mitte, mitte + QPointF(r * 0.4, r * 0.25));
        break;
    }
    case Art::haken:
    case Art::ausruf: {
        maler.drawEllipse(mitte, r, r);
        if (art == Art::haken) {
            QPainterPath haken;
            haken.moveTo(mitte + QPointF(-r * 0.45, 0));
            haken.lineTo(mitte + QPointF(-r * 0.1, r * 0.35));
            haken.lineTo(mitte + QPointF(r * 0.5, -r * 0.35));
            maler.drawPath(haken);
        } else {
            maler.drawLine(mitte + QPointF(0, -r * 0.5), mitte + QPointF(0, r * 0.15));
            maler.setBrush(farbe);
            maler.drawEllipse(mitte + QPointF(0, r * 0.5), strich * 0.6, strich * 0.6);
        }
        break;
    }
    case Art::punkte: {
        maler.setPen(Qt::NoPen);
        maler.setBrush(farbe);
        const qreal punkt = s / 10.0;
        for (int i = -1; i <= 1; ++i)
            maler.drawEllipse(mitte + QPointF(i * s / 3.5, 0), punkt, punkt);
        break;
    }
    }
    maler.restore();
}

#include "moc_VerlaufSymbol.cpp"
