#include "overlay/ansicht/Zeitanzeige.h"

#include "grund/Uhr.h"
#include "overlay/OverlayTexte.h"
#include "overlay/OverlayZustand.h"
#include "overlay/ansicht/OverlayFarben.h"
#include "werkbank/WerkbankAussehen.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

Zeitanzeige::Zeitanzeige(OverlayZustand& zustand, QWidget* parent)
    : QWidget(parent)
    , m_zustand(zustand)
    , m_animation(new QVariantAnimation(this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(250);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& wert) {
        m_roll = wert.toDouble();
        update();
    });
    WerkbankAussehen::nachfuehren(this);
    aktualisieren();
}

Zeitanzeige::~Zeitanzeige() = default;

bool Zeitanzeige::zaehlt() const
{
    return m_zustand.aufnahmeSeit().has_value();
}

QFont Zeitanzeige::schrift() const
{
    QFont f = WerkbankAussehen::festbreite(10);
    f.setWeight(zaehlt() ? QFont::DemiBold : QFont::Normal);
    return f;
}

void Zeitanzeige::aktualisieren()
{
    // The clock ticks only while a recording is counted.
    if (zaehlt() && !m_takt) {
        m_takt = m_zustand.uhr().wecker();
        connect(m_takt.get(), &Wecker::abgelaufen, this, &Zeitanzeige::aktualisieren);
        m_takt->starten(std::chrono::seconds(1), true);
    } else if (!zaehlt() && m_takt) {
        m_takt->anhalten();
        m_takt.release()->deleteLater();
    }
    const QString neu = OverlayTexte::zeitUndWoerter(m_zustand.sekundenJetzt(), m_zustand.wortStand());
    if (neu == m_text) {
        update();
        return;
    }
    m_vorher = m_text;
    m_text = neu;
    m_animation->stop();
    if (m_zustand.ruhigeAnzeige() || m_vorher.isEmpty() || m_vorher.size() != m_text.size()) {
        m_roll = 1.0;
    } else {
        m_roll = 0.0;
        m_animation->start();
    }
    updateGeometry();
    update();
}

QSize Zeitanzeige::sizeHint() const
{
    const QFontMetricsF m(schrift());
    return QSize(int(std::ceil(m.horizontalAdvance(m_text))), int(std::ceil(m.height())));
}

void Zeitanzeige::paintEvent(QPaintEvent*)
{
    QPainter maler(this);
    maler.setClipRect(rect());
    const QFont f = schrift();
    maler.setFont(f);
    const QFontMetricsF m(f);
    QColor farbe =
        WerkbankAussehen::farbe(this, zaehlt() ? OverlayFarben::fensterText() : OverlayFarben::fensterTextLeise());
    const qreal grundlinie = (height() - m.height()) / 2 + m.ascent();
    if (m_roll >= 1.0) {
        maler.setPen(farbe);
        maler.drawText(QPointF(0, grundlinie), m_text);
        return;
    }
    // Counting up: a changed character leaves upwards while its successor comes from below.
    const qreal weg = m.height() * 0.8;
    qreal x = 0;
    for (qsizetype i = 0; i < m_text.size(); ++i) {
        const QString neu(m_text.at(i));
        const QString alt = i < m_vorher.size() ? QString(m_vorher.at(i)) : QString();
        if (neu == alt) {
            maler.setPen(farbe);
            maler.drawText(QPointF(x, grundlinie), neu);
        } else {
            QColor c = farbe;
            c.setAlphaF(farbe.alphaF() * float(1.0 - m_roll));
            maler.setPen(c);
            maler.drawText(QPointF(x, grundlinie - weg * m_roll), alt);
            c.setAlphaF(farbe.alphaF() * float(m_roll));
            maler.setPen(c);
            maler.drawText(QPointF(x, grundlinie + weg * (1.0 - m_roll)), neu);
        }
        x += m.horizontalAdvance(neu);
    }
}

#include "moc_Zeitanzeige.cpp"
