/*
 * Drives one animated number for a widget: each animation step stores the value in `m_wert` and
 * passes it to the callback.
 */
#include "modi/ansicht/ModiUeberblendung.h"

#include "erscheinung/Farbpalette.h"

#include <QVariantAnimation>
#include <QWidget>

ModiUeberblendung::ModiUeberblendung(QWidget* widget, qreal anfang, std::function<void(qreal)> anwenden)
    : QObject(widget)
    , m_widget(widget)
    , m_wert(anfang)
    , m_anwenden(std::move(anwenden))
    , m_animation(new QVariantAnimation(this))
{
    m_animation->setEasingCurve(Farbpalette::bewegung().kurve);
    m_animation->setDuration(int(Farbpalette::bewegung().dauer.count()));
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_wert = v.toReal();
        m_anwenden(m_wert);
    });
}

void ModiUeberblendung::ziel(qreal ziel)
{
    // Stopped first, so that a running animation cannot overwrite the value a hidden widget jumps
    // to.
    m_animation->stop();
    if (!m_widget->isVisible()) {
        m_wert = ziel;
        m_anwenden(m_wert);
        return;
    }
    // Starts from the current value, so turning back at 0.4 runs from 0.4 to 0 without a jump.
    m_animation->setStartValue(m_wert);
    m_animation->setEndValue(ziel);
    m_animation->start();
}

#include "moc_ModiUeberblendung.cpp"
