/*
 * Draws a key cap in layers, from back to front: the edge one point down, the face, its border,
 * the title. The pressed position from `OverlayKnopf` moves the face and blends its colour at the
 * same time. The size follows from the title and the given height, and the fixed size policy keeps
 * layouts from stretching it.
 */
#include "overlay/ansicht/OverlayTaste.h"

#include "overlay/ansicht/OverlayFarben.h"
#include "werkbank/WerkbankAussehen.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr int seitenRaum = 8;

} // namespace

OverlayTaste::OverlayTaste(const QString& titel, int hoehe, qreal schriftgroesse, bool imFenster, QWidget* parent)
    : OverlayKnopf(parent)
    , m_hoehe(hoehe)
    , m_imFenster(imFenster)
{
    setText(titel);
    setFont(WerkbankAussehen::schrift(schriftgroesse, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize OverlayTaste::sizeHint() const
{
    // The edge hangs one point below the face.
    const int b = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + 2 * seitenRaum;
    return QSize(b, m_hoehe + 1);
}

void OverlayTaste::paintEvent(QPaintEvent*)
{
    QPainter maler(this);
    maler.setRenderHint(QPainter::Antialiasing);
    const Erscheinung e = WerkbankAussehen::erscheinung(this);
    // Picks the inner or outer colour by the key's place and resolves it for the present
    // appearance.
    const auto farbe = [&](const Farbe& innen, const Farbe& aussen) { return (m_imFenster ? innen : aussen).fuer(e); };
    // An easing curve may run past its end values; the face must not leave the edge nor the blend
    // its two colours.
    const qreal t = std::clamp<qreal>(gedruecktStellung(), 0.0, 1.0);

    const QRectF flaeche(0, 0, width(), m_hoehe);
    maler.fillPath(WerkbankAussehen::abgerundet(flaeche.translated(0, 1)),
                   farbe(OverlayFarben::tastenKanteFest(), OverlayFarben::tastenKante()));
    // At 0.5 the face sits half a point down; at 1 it covers the edge.
    const QRectF gesenkt = flaeche.translated(0, t);
    maler.fillPath(
        WerkbankAussehen::abgerundet(gesenkt),
        WerkbankAussehen::mischen(farbe(OverlayFarben::tasteFest(), OverlayFarben::taste()),
                                  farbe(OverlayFarben::tasteGedruecktFest(), OverlayFarben::tasteGedrueckt()), t));
    WerkbankAussehen::randInnen(maler, gesenkt, WerkbankAussehen::eckRadius,
                                farbe(OverlayFarben::tastenRandFest(), OverlayFarben::tastenRand()));

    maler.setFont(font());
    maler.setPen(farbe(OverlayFarben::tinteFest(), OverlayFarben::tinte()));
    const QRectF textRahmen = gesenkt.adjusted(seitenRaum, 0, -seitenRaum, 0);
    // At its hinted size the title has just its own width rounded up, 42 for an advance of 41.3.
    // The extra point keeps rounding from cutting a title that fits.
    maler.drawText(textRahmen, Qt::AlignCenter,
                   QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, textRahmen.width() + 1));
}

#include "moc_OverlayTaste.cpp"
