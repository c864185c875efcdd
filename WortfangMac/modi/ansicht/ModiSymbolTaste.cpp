/*
 * Lets the base class paint an unlabelled button and then draws the symbol over it with lines and
 * paths. Symbol and colour can be swapped at run time through setSymbol(), and the next paint
 * picks both up; the size is the same for each symbol, so a swap moves nothing in the layout.
 */
#include "modi/ansicht/ModiSymbolTaste.h"

#include "werkbank/WerkbankAussehen.h"

#include <QPainter>
#include <QPainterPath>

ModiSymbolTaste::ModiSymbolTaste(Symbol symbol, const Farbe& farbe, QWidget* parent)
    : WerkbankTaste(QString(), parent)
    , m_symbol(symbol)
    , m_farbe(farbe)
{}

void ModiSymbolTaste::setSymbol(Symbol symbol, const Farbe& farbe)
{
    m_symbol = symbol;
    m_farbe = farbe;
    update();
}

QSize ModiSymbolTaste::sizeHint() const
{
    // The symbol gets 10 points between the side insets; the widest stroke, the bin's lid, runs
    // from -4.5 to 4.5.
    return QSize(2 * WerkbankTastenStil::seitenRaum + 10, WerkbankTastenStil::hoehe);
}

void ModiSymbolTaste::paintEvent(QPaintEvent* ereignis)
{
    // The base goes first, since its face would otherwise cover the symbol.
    WerkbankTaste::paintEvent(ereignis);
    QPainter maler(this);
    maler.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        maler.setOpacity(WerkbankAussehen::gesperrtDeckkraft);
    const QColor farbe = WerkbankAussehen::farbe(this, m_farbe);
    // The symbol sits on the face, which sinks by one point while held.
    const qreal flaeche = WerkbankTastenStil::flaechenHoehe;
    const QPointF mitte(width() / 2.0, flaeche / 2.0 + gedruecktStellung() * WerkbankTastenStil::sockel);
    QPen stift(farbe, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    maler.setPen(stift);
    switch (m_symbol) {
    case Symbol::kreuz: {
        // The arms reach 3.5 points each way, which makes the cross 7 points wide and high.
        const qreal a = 3.5;
        maler.drawLine(mitte + QPointF(-a, -a), mitte + QPointF(a, a));
        maler.drawLine(mitte + QPointF(-a, a), mitte + QPointF(a, -a));
        break;
    }
    case Symbol::eimer:
    case Symbol::eimerVoll: {
        // Lid with handle, then the tapering bin.
        maler.drawLine(mitte + QPointF(-4.5, -3.5), mitte + QPointF(4.5, -3.5));
        maler.drawLine(mitte + QPointF(-1.5, -5), mitte + QPointF(1.5, -5));
        QPainterPath eimer;
        eimer.moveTo(mitte + QPointF(-3.5, -2));
        eimer.lineTo(mitte + QPointF(-2.8, 5));
        eimer.lineTo(mitte + QPointF(2.8, 5));
        eimer.lineTo(mitte + QPointF(3.5, -2));
        eimer.closeSubpath();
        // Both bins share one outline; only the filled one sets a brush, as a new painter starts
        // without one.
        if (m_symbol == Symbol::eimerVoll)
            maler.setBrush(farbe);
        maler.drawPath(eimer);
        break;
    }
    }
}

#include "moc_ModiSymbolTaste.cpp"
