/*
 * Moves a short bar along a line with an endless animation tied to visibility: showing starts it
 * from the leading edge, hiding stops it, so a hidden marker causes no timer work. The animation
 * delivers only a position from 0 to 1; painting turns it into a place using the current width.
 */
#include "overlay/ansicht/Laufmarke.h"

#include "overlay/ansicht/OverlayFarben.h"
#include "werkbank/WerkbankAussehen.h"

#include <QPainter>
#include <QVariantAnimation>

Laufmarke::Laufmarke(QWidget* parent)
    : QWidget(parent)
    , m_lauf(new QVariantAnimation(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(2);
    // Start and end have to be doubles, as whole numbers would be interpolated as whole numbers.
    m_lauf->setStartValue(0.0);
    m_lauf->setEndValue(1.0);
    m_lauf->setDuration(int(laufDauer.count()));
    m_lauf->setEasingCurve(QEasingCurve::Linear);
    m_lauf->setLoopCount(-1);
    connect(m_lauf, &QVariantAnimation::valueChanged, this, [this](const QVariant& wert) {
        m_stellung = wert.toDouble();
        update();
    });
    WerkbankAussehen::nachfuehren(this);
}

bool Laufmarke::laeuft() const
{
    return m_lauf->state() == QAbstractAnimation::Running;
}

void Laufmarke::showEvent(QShowEvent* ereignis)
{
    QWidget::showEvent(ereignis);
    m_stellung = 0;
    m_lauf->start();
}

void Laufmarke::hideEvent(QHideEvent* ereignis)
{
    QWidget::hideEvent(ereignis);
    m_lauf->stop();
}

void Laufmarke::paintEvent(QPaintEvent*)
{
    QPainter maler(this);
    maler.setClipRect(rect());
    // The bar's own width is taken off the path: at width 100, position 0.5 gives x = 0.5 * 84 =
    // 42. A widget narrower than the bar keeps it at 0.
    const qreal x = m_stellung * std::max(0, width() - markenBreite);
    maler.fillRect(QRectF(x, 0, markenBreite, 2),
                   WerkbankAussehen::farbe(this, OverlayFarben::fensterText().mitDeckkraft(0.9)));
}

#include "moc_Laufmarke.cpp"
