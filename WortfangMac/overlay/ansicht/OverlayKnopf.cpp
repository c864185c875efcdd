/*
 * Turns a button's press and release into one animated value: `pressed` and `released` start
 * `bewegen`, each animation step stores the value and asks for a repaint, and subclasses read it
 * through `gedruecktStellung` when they paint.
 */
#include "overlay/ansicht/OverlayKnopf.h"

#include "erscheinung/Farbpalette.h"
#include "werkbank/WerkbankAussehen.h"

#include <QVariantAnimation>

OverlayKnopf::OverlayKnopf(QWidget* parent)
    : QAbstractButton(parent)
    , m_animation(new QVariantAnimation(this))
{
    // The overlay never takes the keyboard focus, not even for its own buttons.
    setFocusPolicy(Qt::NoFocus);
    m_animation->setEasingCurve(Farbpalette::bewegung().kurve);
    m_animation->setDuration(int(Farbpalette::bewegung().dauer.count()));
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& wert) {
        m_gedrueckt = wert.toReal();
        update();
    });
    connect(this, &QAbstractButton::pressed, this, [this] { bewegen(true); });
    connect(this, &QAbstractButton::released, this, [this] { bewegen(false); });
    WerkbankAussehen::nachfuehren(this);
}

void OverlayKnopf::bewegen(bool unten)
{
    m_animation->stop();
    // Starting from the present value keeps a quick tap smooth: released at 0.4, the key runs back
    // from 0.4.
    m_animation->setStartValue(m_gedrueckt);
    m_animation->setEndValue(unten ? 1.0 : 0.0);
    m_animation->start();
}

#include "moc_OverlayKnopf.cpp"
