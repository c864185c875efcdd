/*
 * Draws a bar whose width follows m_anteil, which falls from 1 to 0 once the widget shows. Either
 * the Qt animation or, in calm mode, a repeating one-second alarm drives it; both only set the
 * fraction and request a repaint. Each show event starts again from full, and hiding stops
 * whichever driver is running.
 */
#include "overlay/ansicht/Restfrist.h"

#include "grund/Uhr.h"
#include "overlay/ansicht/OverlayFarben.h"
#include "werkbank/WerkbankAussehen.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

Restfrist::Restfrist(Uhr& uhr, bool ruhig, QWidget* parent)
    : QWidget(parent)
    , m_uhr(uhr)
    , m_ruhig(ruhig)
    , m_lauf(new QVariantAnimation(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(2);
    m_lauf->setStartValue(1.0);
    m_lauf->setEndValue(0.0);
    m_lauf->setDuration(int(frist.count()));
    m_lauf->setEasingCurve(QEasingCurve::Linear);
    connect(m_lauf, &QVariantAnimation::valueChanged, this, [this](const QVariant& wert) {
        m_anteil = wert.toDouble();
        update();
    });
    WerkbankAussehen::nachfuehren(this);
}

// Defined here because the unique_ptr needs the complete Wecker type to destroy it, and the header
// only declares that type.
Restfrist::~Restfrist() = default;

void Restfrist::showEvent(QShowEvent* ereignis)
{
    QWidget::showEvent(ereignis);
    // Calm mode measures every step from this moment.
    m_beginn = m_uhr.monoton();
    m_anteil = 1.0;
    if (!m_ruhig) {
        m_lauf->start();
        return;
    }
    m_takt = m_uhr.wecker();
    connect(m_takt.get(), &Wecker::abgelaufen, this, &Restfrist::schrittZeigen);
    m_takt->starten(std::chrono::seconds(1), true);
}

void Restfrist::hideEvent(QHideEvent* ereignis)
{
    QWidget::hideEvent(ereignis);
    m_lauf->stop();
    if (m_takt)
        m_takt->anhalten();
}

// Derives the fraction from elapsed time instead of counting alarms, so a late alarm does not make
// the bar lag. For example, 3.9 s counts as 3 whole seconds and gives 0.7; from 10 s on the result
// is 0 and the alarm stops.
void Restfrist::schrittZeigen()
{
    if (!m_beginn)
        return;
    // Whole seconds since the start: the bar loses a tenth each second and then stays empty.
    const auto sekunden = std::chrono::duration_cast<std::chrono::seconds>(m_uhr.monoton() - *m_beginn).count();
    m_anteil = std::max(0.0, 1.0 - double(sekunden) / 10.0);
    if (m_anteil <= 0.0 && m_takt)
        m_takt->anhalten();
    update();
}

void Restfrist::paintEvent(QPaintEvent*)
{
    QPainter maler(this);
    const qreal b = std::max(0.0, width() * m_anteil);
    maler.fillRect(QRectF(0, 0, b, 2), WerkbankAussehen::farbe(this, OverlayFarben::bernstein()));
}

#include "moc_Restfrist.cpp"
