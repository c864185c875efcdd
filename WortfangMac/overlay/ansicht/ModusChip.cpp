/*
 * Draws a small selectable button whose font weight, ground, border and text colour are derived at
 * paint time from two flags, so changing a flag needs only a repaint. Being selected or dimmed is
 * set from outside; a click changes neither here. The press position from the base class blends
 * the ground towards its pressed colour, and the text shrinks and is then cut to fit.
 */
#include "overlay/ansicht/ModusChip.h"

#include "overlay/ansicht/EinzeilenText.h"
#include "overlay/ansicht/OverlayFarben.h"
#include "werkbank/WerkbankAussehen.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

// Taken off on both sides when painting and added twice in the size hints; the two have to agree.
constexpr int seitenRaum = 4;
constexpr int mindestHoehe = 15;

} // namespace

ModusChip::ModusChip(const QString& kennung, const QString& name, QWidget* parent)
    : OverlayKnopf(parent)
    , m_kennung(kennung)
{
    setText(name);
    setToolTip(QString());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(mindestHoehe);
}

void ModusChip::setGewaehlt(bool gewaehlt)
{
    if (gewaehlt == m_gewaehlt)
        return;
    m_gewaehlt = gewaehlt;
    update();
}

void ModusChip::setGedimmt(bool gedimmt)
{
    if (gedimmt == m_gedimmt)
        return;
    m_gedimmt = gedimmt;
    update();
}

// The selected chip is semibold and so wider for the same name; measuring and painting both ask
// here, so they use the same weight.
QFont ModusChip::schrift() const
{
    return WerkbankAussehen::schrift(9, m_gewaehlt ? QFont::DemiBold : QFont::Normal);
}

QSize ModusChip::sizeHint() const
{
    return QSize(int(std::ceil(QFontMetricsF(schrift()).horizontalAdvance(text()))) + 2 * seitenRaum, mindestHoehe);
}

// Only the side padding is required, so a row of chips can be squeezed below the width of its
// names.
QSize ModusChip::minimumSizeHint() const
{
    return QSize(2 * seitenRaum, mindestHoehe);
}

void ModusChip::paintEvent(QPaintEvent*)
{
    QPainter maler(this);
    // The opacity goes to the chip as a whole, so ground, border and text dim together. The
    // drawing has to use `p`, the painter handed in, not `maler`.
    WerkbankAussehen::alsEbene(maler, this, m_gedimmt ? 0.55 : 1.0, [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        const Erscheinung e = WerkbankAussehen::erscheinung(this);
        const Farbe& ruhe = m_gewaehlt ? OverlayFarben::tasteFest() : OverlayFarben::segmentAus();
        const QColor grund = WerkbankAussehen::mischen(ruhe.fuer(e), OverlayFarben::tasteGedruecktFest().fuer(e),
                                                       std::clamp<qreal>(gedruecktStellung(), 0.0, 1.0));
        const QRectF r(rect());
        p.fillPath(WerkbankAussehen::abgerundet(r), grund);
        WerkbankAussehen::randInnen(
            p, r, WerkbankAussehen::eckRadius,
            (m_gewaehlt ? OverlayFarben::tastenRandFest() : OverlayFarben::fensterKante()).fuer(e));
        const QRectF textRahmen = r.adjusted(seitenRaum, 0, -seitenRaum, 0);
        // For a font of size 9 the smallest try is 9 * 0.7 = 6.3, rounded to 6; a name still too
        // wide is elided below.
        const QFont f = EinzeilenText::passend(schrift(), text(), textRahmen.width(), 0.7);
        p.setFont(f);
        p.setPen((m_gewaehlt ? OverlayFarben::tinteFest() : OverlayFarben::fensterTextLeise()).fuer(e));
        // The extra point keeps a name that just fits from being cut through rounding in the text
        // measurement.
        p.drawText(textRahmen, Qt::AlignCenter,
                   QFontMetricsF(f).elidedText(text(), Qt::ElideRight, textRahmen.width() + 1));
    });
}

#include "moc_ModusChip.cpp"
