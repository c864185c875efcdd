/*
 * Draws a borderless text button whose colour slides between two tones with the press position
 * supplied by its base class. Its size comes from its title and font and is fixed in both
 * directions. Hiding goes through one setter, which keeps visibility and enabled state in step.
 */
#include "overlay/ansicht/FensterTextknopf.h"

#include "overlay/ansicht/OverlayFarben.h"
#include "werkbank/WerkbankAussehen.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

FensterTextknopf::FensterTextknopf(const QString& titel, const Farbe& ton, QWidget* parent)
    : OverlayKnopf(parent)
    , m_ton(ton)
{
    setText(titel);
    setFont(WerkbankAussehen::schrift(10, QFont::Medium));
    QSizePolicy politik(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Without this the layout would close the gap when the button is hidden, and its neighbours
    // would move.
    politik.setRetainSizeWhenHidden(true);
    setSizePolicy(politik);
}

void FensterTextknopf::setTon(const Farbe& ton)
{
    if (ton == m_ton)
        return;
    m_ton = ton;
    update();
}

void FensterTextknopf::setVerborgen(bool verborgen)
{
    if (verborgen == m_verborgen)
        return;
    m_verborgen = verborgen;
    // Hidden for real, so neither a click nor a screen reader finds it, and disabled, so no
    // assistive action presses it either; the layout keeps its room.
    setEnabled(!verborgen);
    setVisible(!verborgen);
}

// The extra 4 is the 2 points above and below that painting takes off again.
QSize FensterTextknopf::sizeHint() const
{
    const QFontMetricsF m(font());
    return QSize(int(std::ceil(m.horizontalAdvance(text()))), int(std::ceil(m.height())) + 4);
}

void FensterTextknopf::paintEvent(QPaintEvent*)
{
    QPainter maler(this);
    maler.setFont(font());
    const Erscheinung e = WerkbankAussehen::erscheinung(this);
    // Position 0 gives the button's own tone, 1 the window's text colour; clamping keeps the mix
    // between the two.
    maler.setPen(WerkbankAussehen::mischen(m_ton.fuer(e), OverlayFarben::fensterText().fuer(e),
                                           std::clamp<qreal>(gedruecktStellung(), 0.0, 1.0)));
    maler.drawText(rect().adjusted(0, 2, 0, -2), Qt::AlignRight | Qt::AlignVCenter, text());
}

#include "moc_FensterTextknopf.cpp"
