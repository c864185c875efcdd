/*
 * Draws a single line of text and reports how much room it would like; the same font serves
 * measuring and painting.
 */
#include "werkbank/WerkbankSchriftzug.h"

#include "werkbank/WerkbankAussehen.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

WerkbankSchriftzug::WerkbankSchriftzug(const QString& text, const QFont& schrift, const Farbe& farbe,
                                       Qt::Alignment ausrichtung, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_farbe(farbe)
    , m_ausrichtung(ausrichtung)
{
    setFont(schrift);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    WerkbankAussehen::nachfuehren(this);
}

void WerkbankSchriftzug::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    // A new text can change the preferred width, so the layout has to ask again; the repaint is
    // requested separately because the size may stay the same.
    updateGeometry();
    update();
}

QSize WerkbankSchriftzug::sizeHint() const
{
    const QFontMetricsF m(font());
    // Rounded up, so that the text fits at its own preferred size: an advance of 41.2 asks for 42.
    return QSize(int(std::ceil(m.horizontalAdvance(m_text))), int(std::ceil(m.height())));
}

QSize WerkbankSchriftzug::minimumSizeHint() const
{
    // Width 0 lets a layout squeeze the line, which `paintEvent` then shortens; the height is not
    // given up.
    return QSize(0, sizeHint().height());
}

void WerkbankSchriftzug::paintEvent(QPaintEvent*)
{
    QPainter maler(this);
    maler.setPen(WerkbankAussehen::farbe(this, m_farbe));
    const QFontMetricsF m(font());
    maler.drawText(QRectF(rect()), int(m_ausrichtung), m.elidedText(m_text, Qt::ElideRight, width()));
}

#include "moc_WerkbankSchriftzug.cpp"
