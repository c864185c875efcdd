/*
 * Draws a single line of text, choosing the font anew at each paint from the current width, so
 * nothing about the fit is stored. The size hint measures the text in the unshrunk font, and only
 * a changed text tells the layout to ask again. Other widgets can use the fitting step by itself,
 * as it is static and works on its arguments alone.
 */
#include "overlay/ansicht/EinzeilenText.h"

#include "erscheinung/Farbe.h"
#include "werkbank/WerkbankAussehen.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

EinzeilenText::EinzeilenText(const QFont& schrift, double mindestFaktor, QWidget* parent)
    : QWidget(parent)
    , m_schrift(schrift)
    , m_mindestFaktor(mindestFaktor)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    WerkbankAussehen::nachfuehren(this);
}

void EinzeilenText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void EinzeilenText::setFarbe(const Farbe& farbe)
{
    if (m_farbe == farbe)
        return;
    m_farbe = farbe;
    update();
}

void EinzeilenText::setAusrichtung(Qt::Alignment ausrichtung)
{
    m_ausrichtung = ausrichtung;
    update();
}

// Tries the full size first, then steps of 5 percent, rounded to whole pixels. Size 8 with factor
// 0.8 gives 8, 8, 7, 7, 6. If even the smallest is too wide it is returned all the same, so
// callers have to elide the text.
QFont EinzeilenText::passend(const QFont& schrift, const QString& text, qreal breite, double mindestFaktor)
{
    const qreal groesse = schrift.pixelSize() > 0 ? schrift.pixelSize() : schrift.pointSizeF();
    QFont f = schrift;
    // The 1e-9 keeps the last step from being lost to accumulated rounding of the repeated
    // subtraction.
    for (double faktor = 1.0; faktor >= mindestFaktor - 1e-9; faktor -= 0.05) {
        f.setPixelSize(std::max(1, int(std::round(groesse * faktor))));
        if (QFontMetricsF(f).horizontalAdvance(text) <= breite)
            return f;
    }
    f.setPixelSize(std::max(1, int(std::round(groesse * mindestFaktor))));
    return f;
}

QSize EinzeilenText::sizeHint() const
{
    const QFontMetricsF m(m_schrift);
    return QSize(int(std::ceil(m.horizontalAdvance(m_text))), int(std::ceil(m.height())));
}

// Width 0 lets a layout squeeze the line below its text.
QSize EinzeilenText::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

void EinzeilenText::paintEvent(QPaintEvent*)
{
    if (m_text.isEmpty())
        return;
    QPainter maler(this);
    const QFont f = passend(m_schrift, m_text, width(), m_mindestFaktor);
    maler.setFont(f);
    if (m_farbe)
        maler.setPen(WerkbankAussehen::farbe(this, *m_farbe));
    maler.drawText(rect(), int(m_ausrichtung), QFontMetricsF(f).elidedText(m_text, Qt::ElideRight, width()));
}

#include "moc_EinzeilenText.cpp"
