/*
 * Paints a widget and its children as one picture with a blurred, coloured copy of its shape
 * behind it, optionally scaled. `draw` has three ways: the plain source when there is neither
 * shadow nor scaling, `ruhendMalen` when a shadow image of the right size is kept, and otherwise a
 * full group picture from which `schattenBild` makes and keeps the shadow. The setters only store
 * values and ask for a repaint; a changed shadow also drops the kept image.
 */
#include "overlay/ansicht/OverlaySchatten.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One box pass along rows (`zeilen` true) or columns of a premultiplied image.
void boxDurchgang(QImage& bild, int r, bool zeilen)
{
    const int b = bild.width();
    const int h = bild.height();
    const int laenge = zeilen ? b : h;
    const int anzahl = zeilen ? h : b;
    // The pass writes its result into the same image, so each line is copied first; otherwise the
    // sliding sum would take in pixels already blurred.
    std::vector<QRgb> puffer(static_cast<std::size_t>(laenge));
    const int fenster = 2 * r + 1;
    for (int k = 0; k < anzahl; ++k) {
        auto pixel = [&](int i) -> QRgb& {
            return reinterpret_cast<QRgb*>(bild.scanLine(zeilen ? k : i))[zeilen ? i : k];
        };
        for (int i = 0; i < laenge; ++i)
            puffer[std::size_t(i)] = pixel(i);
        int a = 0, rot = 0, gruen = 0, blau = 0;
        // Outside the image counts as transparent, so the shadow fades out towards the border
        // instead of smearing the last pixel.
        const auto lesen = [&](int i) { return (i < 0 || i >= laenge) ? QRgb(0) : puffer[std::size_t(i)]; };
        for (int i = -r; i <= r; ++i) {
            const QRgb p = lesen(i);
            a += qAlpha(p), rot += qRed(p), gruen += qGreen(p), blau += qBlue(p);
        }
        for (int i = 0; i < laenge; ++i) {
            // With r = 2 the window is 5 pixels wide: at the first pixel of an opaque line three
            // of them count, 3 * 255 / 5 = 153. The sums then slide by one pixel, which keeps the
            // cost per pixel independent of the radius.
            pixel(i) = qRgba(rot / fenster, gruen / fenster, blau / fenster, a / fenster);
            const QRgb weg = lesen(i - r);
            const QRgb dazu = lesen(i + r + 1);
            a += qAlpha(dazu) - qAlpha(weg);
            rot += qRed(dazu) - qRed(weg);
            gruen += qGreen(dazu) - qGreen(weg);
            blau += qBlue(dazu) - qBlue(weg);
        }
    }
}

} // namespace

void OverlaySchatten::setSchatten(const QColor& farbe, qreal radius, QPointF versatz)
{
    if (farbe == m_farbe && radius == m_radius && versatz == m_versatz)
        return;
    m_farbe = farbe;
    m_radius = std::max<qreal>(0, radius);
    m_versatz = versatz;
    // An invalid size matches no image, so the next drawing makes the shadow anew with the new
    // colour and radius.
    m_schattenFuer = QSize();
    updateBoundingRect();
    update();
}

void OverlaySchatten::setSkalierung(qreal breite, qreal hoehe)
{
    if (breite == m_sx && hoehe == m_sy)
        return;
    m_sx = breite;
    m_sy = hoehe;
    // No `updateBoundingRect` here: `boundingRectFor` does not depend on the scale.
    update();
}

void OverlaySchatten::weichzeichnen(QImage& bild, int radius)
{
    if (radius <= 0 || bild.isNull())
        return;
    // The pass reads pixels as 32-bit `QRgb`, and averaging is only right with premultiplied
    // colours, where a transparent pixel adds no colour of its own.
    if (bild.format() != QImage::Format_ARGB32_Premultiplied)
        bild = bild.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three boxes of a third of the radius each spread about as far as the radius.
    const int r = std::max(1, int(std::lround(radius / 2.0)));
    for (int durchgang = 0; durchgang < 3; ++durchgang) {
        boxDurchgang(bild, r, true);
        boxDurchgang(bild, r, false);
    }
}

QRectF OverlaySchatten::boundingRectFor(const QRectF& rahmen) const
{
    if (m_radius <= 0 && m_versatz.isNull())
        return rahmen;
    // Three passes of half the radius reach one and a half radii, and the extra point covers
    // rounding: a radius of 10 gives boxes reaching 5, together 15, and a margin of 16.
    const qreal rand = std::ceil(m_radius * 1.5) + 1;
    return rahmen.united(rahmen.translated(m_versatz).adjusted(-rand, -rand, rand, rand));
}

QImage OverlaySchatten::schattenBild(const QImage& quelle, qreal dpr)
{
    if (m_schattenFuer == quelle.size() && !m_schatten.isNull())
        return m_schatten;
    QImage bild(quelle.size(), QImage::Format_ARGB32_Premultiplied);
    bild.fill(Qt::transparent);
    {
        QPainter p(&bild);
        p.drawImage(0, 0, quelle);
        // Keeps the alpha of the picture and replaces its colours by the shadow's; the shadow's
        // own alpha multiplies in.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(bild.rect(), m_farbe);
    }
    weichzeichnen(bild, int(std::lround(m_radius * dpr)));
    m_schatten = bild;
    m_schattenFuer = quelle.size();
    return m_schatten;
}

bool OverlaySchatten::ungestreckt() const
{
    // The display's full size comes out of a sum of fractions, a hair off 1.
    return std::abs(m_sx - 1.0) < 1e-9 && std::abs(m_sy - 1.0) < 1e-9;
}

bool OverlaySchatten::ruhendMalen(QPainter* maler)
{
    if (m_schatten.isNull() || !maler->device())
        return false;
    const qreal dpr = maler->device()->devicePixelRatio();
    const QRectF quelle = maler->worldTransform().mapRect(sourceBoundingRect(Qt::LogicalCoordinates));
    const QRect gebiet = boundingRectFor(quelle).toAlignedRect();
    // Another size means the widget has grown or shrunk since the shadow was made; `draw` then
    // goes the long way and renews it.
    if (m_schattenFuer != (QSizeF(gebiet.size()) * dpr).toSize())
        return false;
    maler->save();
    maler->setWorldTransform(QTransform());
    maler->drawImage(QPointF(gebiet.topLeft()) + m_versatz * dpr, m_schatten);
    maler->restore();
    drawSource(maler);
    return true;
}

void OverlaySchatten::draw(QPainter* maler)
{
    const bool ohneSchatten = m_farbe.alpha() == 0 || (m_radius <= 0 && m_versatz.isNull());
    if (ohneSchatten && ungestreckt()) {
        drawSource(maler);
        return;
    }
    // At rest the shadow lies still: drawn from the kept image, with the content painted straight
    // into the window, only where something changed. The group picture below renders the whole
    // display with every child anew, which a level meter or the lamp inside it asks for ten to
    // sixty times a second while recording.
    if (ungestreckt() && ruhendMalen(maler))
        return;
    QPoint lage;
    const QPixmap quelle = sourcePixmap(Qt::DeviceCoordinates, &lage, QGraphicsEffect::PadToEffectiveBoundingRect);
    if (quelle.isNull())
        return;
    const qreal dpr = quelle.devicePixelRatio();
    const QTransform welt = maler->worldTransform();
    const QRectF gebiet = welt.mapRect(sourceBoundingRect(Qt::LogicalCoordinates));
    // The scaling is anchored at the middle of the content's bottom edge, without the shadow's
    // margin.
    const QPointF anker(gebiet.center().x(), gebiet.bottom());

    maler->save();
    QTransform t;
    // Read from the last call up: move the anchor to the origin, scale, move back. With the anchor
    // at x = 200 and a width of 0.5, a point at x = 100 lands at 150, and the anchor itself stays
    // put.
    t.translate(anker.x(), anker.y());
    t.scale(m_sx, m_sy);
    t.translate(-anker.x(), -anker.y());
    maler->setWorldTransform(t);
    maler->setRenderHint(QPainter::SmoothPixmapTransform);
    if (!ohneSchatten)
        maler->drawImage(QPointF(lage) + m_versatz * dpr, schattenBild(quelle.toImage(), dpr));
    maler->drawPixmap(lage, quelle);
    maler->restore();
}

#include "moc_OverlaySchatten.cpp"
