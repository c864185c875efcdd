/*
 * Paints a framed screen around a content widget and shows its growth through two graphics
 * effects. One growth value feeds both: the effect on the content fades it, the effect on the
 * whole window scales it and sizes its shadow. Setting the growth updates the effects and asks for
 * a repaint, and painting sets the shadow once more so that its colour fits the current
 * appearance.
 */
#include "overlay/ansicht/BlasenFenster.h"

#include "overlay/ansicht/OverlayFarben.h"
#include "overlay/ansicht/OverlaySchatten.h"
#include "werkbank/WerkbankAussehen.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The content's margins inside the screen: top, leading, bottom, trailing.
constexpr int innenOben = 7;
constexpr int innenSeite = 9;
constexpr int innenUnten = 6;

} // namespace

BlasenFenster::BlasenFenster(QWidget* inhalt, QWidget* parent)
    : QWidget(parent)
    , m_inhalt(inhalt)
    , m_deckkraft(new QGraphicsOpacityEffect(this))
    , m_wuchs(new OverlaySchatten(this))
{
    // 370 for the screen plus 3 on each side make 376; only the height follows the content.
    setFixedWidth(schirmBreite + 2 * rahmenRand);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* stapel = new QVBoxLayout(this);
    stapel->setContentsMargins(rahmenRand + innenSeite, rahmenRand + innenOben, rahmenRand + innenSeite,
                               rahmenRand + innenUnten);
    stapel->setSpacing(0);
    stapel->addWidget(inhalt);
    // At full opacity the effect is switched off, so the content is painted directly and not
    // through an offscreen image.
    m_deckkraft->setEnabled(false);
    inhalt->setGraphicsEffect(m_deckkraft);
    setGraphicsEffect(m_wuchs);
    schattenStellen();
    WerkbankAussehen::nachfuehren(this);
}

double BlasenFenster::inhaltDeckkraft(double stand)
{
    // Clamping would let NaN through, so it is caught first.
    if (std::isnan(stand))
        return 0.0;
    // A growth of 0.6 gives 0, 0.8 gives 0.5 and 1 gives full opacity.
    return std::clamp((stand - 0.6) / 0.4, 0.0, 1.0);
}

QPointF BlasenFenster::skalierung(double stand)
{
    const double s = std::isnan(stand) ? 0.0 : std::clamp(stand, 0.0, 1.0);
    // Both factors end at 1 but start apart: at 0 the window keeps 1/47 of its width and 4/35 of
    // its height, at 0.5 about 0.51 and 0.56. Neither reaches 0, so the scaling never collapses
    // entirely.
    return QPointF(1.0 / 47.0 + 46.0 / 47.0 * s, 4.0 / 35.0 + 31.0 / 35.0 * s);
}

void BlasenFenster::setStand(double stand)
{
    if (stand == m_stand)
        return;
    m_stand = stand;
    const double deckkraft = inhaltDeckkraft(stand);
    m_deckkraft->setOpacity(deckkraft);
    m_deckkraft->setEnabled(deckkraft < 1.0);
    schattenStellen();
    update();
}

void BlasenFenster::setScharf(bool scharf)
{
    if (scharf == m_scharf)
        return;
    m_scharf = scharf;
    update();
}

void BlasenFenster::schattenStellen()
{
    // Limited here too, since the stored growth may lie outside 0 to 1 or be NaN; at 0.5 the
    // shadow gets 3.5 and an offset of 1.5.
    const double s = std::isnan(m_stand) ? 0.0 : std::clamp(m_stand, 0.0, 1.0);
    m_wuchs->setSchatten(WerkbankAussehen::farbe(this, OverlayFarben::schatten()), 7.0 * s, QPointF(0, 3.0 * s));
    const QPointF skala = skalierung(s);
    m_wuchs->setSkalierung(skala.x(), skala.y());
}

void BlasenFenster::paintEvent(QPaintEvent*)
{
    // The appearance may have been forced or flipped since the last paint: the shadow follows.
    schattenStellen();
    QPainter maler(this);
    maler.setRenderHint(QPainter::Antialiasing);
    const Erscheinung e = WerkbankAussehen::erscheinung(this);
    const auto farbe = [e](const Farbe& f) { return f.fuer(e); };

    // The bezel.
    const QRectF ganz(rect());
    maler.fillPath(WerkbankAussehen::abgerundet(ganz, 3), farbe(OverlayFarben::fensterRahmen()));
    WerkbankAussehen::randInnen(maler, ganz, 3, farbe(OverlayFarben::rand()));

    // The screen, clipped to its rounded shape.
    const QRectF schirm = ganz.adjusted(rahmenRand, rahmenRand, -rahmenRand, -rahmenRand);
    const QPainterPath form = WerkbankAussehen::abgerundet(schirm, 2);
    maler.save();
    // The fills up to the restore are plain rectangles; without the clip they would cover the
    // rounded corners.
    maler.setClipPath(form);
    maler.fillRect(schirm, farbe(OverlayFarben::fensterGrund()));
    // The inner shadow: light falls from above, the top edge casts it one point down.
    QColor innen = farbe(OverlayFarben::fensterInnenschatten());
    // Three rows of one point each, fading downwards as shares of the shadow colour's own alpha.
    const qreal stufen[] = {0.55, 0.3, 0.12};
    for (int i = 0; i < 3; ++i) {
        QColor c = innen;
        c.setAlphaF(innen.alphaF() * float(stufen[i]));
        maler.fillRect(QRectF(schirm.left(), schirm.top() + i, schirm.width(), 1), c);
    }
    QColor seite = innen;
    seite.setAlphaF(innen.alphaF() * 0.12f);
    maler.fillRect(QRectF(schirm.left(), schirm.top(), 1, schirm.height()), seite);
    maler.fillRect(QRectF(schirm.right() - 1, schirm.top(), 1, schirm.height()), seite);
    // Painted after the inner shadow, so the strip covers it at full strength, and inside the
    // clip, so it follows the corners.
    if (m_scharf)
        maler.fillRect(QRectF(schirm.left(), schirm.top(), 4, schirm.height()), farbe(OverlayFarben::bernstein()));
    // The edge and the corner dots are drawn without the clip.
    maler.restore();

    WerkbankAussehen::randInnen(maler, schirm, 2, farbe(OverlayFarben::fensterKante()));
    // The dots are 3 points wide, so 7 from the right or bottom leaves the same gap of 4 as on the
    // left and top.
    const QColor niete = farbe(OverlayFarben::fensterNiete());
    for (const QPointF ecke :
         {QPointF(schirm.left() + 4, schirm.top() + 4), QPointF(schirm.right() - 7, schirm.top() + 4),
          QPointF(schirm.left() + 4, schirm.bottom() - 7), QPointF(schirm.right() - 7, schirm.bottom() - 7)})
        maler.fillRect(QRectF(ecke, QSizeF(3, 3)), niete);
}

#include "moc_BlasenFenster.cpp"
