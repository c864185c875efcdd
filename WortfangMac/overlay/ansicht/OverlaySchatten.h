#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QImage>
#include <QPointF>

// The overlay's drop shadow, and the scaling of the display window into its slot: the widget with
// its children is composited as one group, shadowed, and scaled about the middle of its bottom
// edge. Main thread.
class OverlaySchatten : public QGraphicsEffect {
    Q_OBJECT
public:
    using QGraphicsEffect::QGraphicsEffect;

    void setSchatten(const QColor& farbe, qreal radius, QPointF versatz);
    void setSkalierung(qreal breite, qreal hoehe);

    qreal radius() const { return m_radius; }
    QPointF versatz() const { return m_versatz; }
    QPointF skalierung() const { return QPointF(m_sx, m_sy); }

    // A blur of the image's colours and alpha (three box passes, close to a Gaussian).
    static void weichzeichnen(QImage& bild, int radius);

protected:
    QRectF boundingRectFor(const QRectF& rahmen) const override;
    void draw(QPainter* maler) override;

private:
    QImage schattenBild(const QImage& quelle, qreal dpr);
    bool ungestreckt() const;
    // The unscaled picture with the shadow already made; false when it must be made first.
    bool ruhendMalen(QPainter* maler);

    QColor m_farbe;
    qreal m_radius = 0;
    QPointF m_versatz;
    qreal m_sx = 1.0;
    qreal m_sy = 1.0;
    // The shadow depends only on the shape's alpha, which the content does not change.
    QImage m_schatten;
    QSize m_schattenFuer;
};
