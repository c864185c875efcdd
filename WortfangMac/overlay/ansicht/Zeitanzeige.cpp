/*
 * Shows a line of text read from the overlay's state and animates the step from one text to the
 * next. aktualisieren() is the one place that reads a new text: the constructor, the view and the
 * one-second ticker all lead there. It keeps the old text in m_vorher and starts the transition,
 * which moves m_roll from 0 to 1 and asks for a repaint at each value. paintEvent() only draws
 * what these members say, and m_roll at 1 means at rest.
 */
#include "overlay/ansicht/Zeitanzeige.h"

#include "grund/Uhr.h"
#include "overlay/OverlayTexte.h"
#include "overlay/OverlayZustand.h"
#include "overlay/Uebergang.h"
#include "overlay/ansicht/OverlayFarben.h"
#include "werkbank/WerkbankAussehen.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

Zeitanzeige::Zeitanzeige(OverlayZustand& zustand, QWidget* parent)
    : QWidget(parent)
    , m_zustand(zustand)
    , m_rollen(new Uebergang(zustand.uhr(), this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_rollen->setDauer(std::chrono::milliseconds(250));
    m_rollen->setKurve(QEasingCurve::OutCubic);
    connect(m_rollen, &Uebergang::wertGeaendert, this, [this](double wert) {
        m_roll = wert;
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
    f.setWeight(m_fett ? QFont::DemiBold : QFont::Normal);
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
        // This may run inside the ticker's own signal, so it is handed to the event loop for
        // deletion instead of being destroyed while it is still emitting.
        m_takt.release()->deleteLater();
    }
    // The view asks on every change of its state; most of them leave this text as it is.
    const QString neu = OverlayTexte::zeitUndWoerter(m_zustand.sekundenJetzt(), m_zustand.wortStand());
    const bool fett = zaehlt();
    if (neu == m_text && fett == m_fett)
        return;
    // Measured before m_fett and m_text change, since sizeHint() reads both; the layout is told
    // only of a real difference.
    const QSize vorher = sizeHint();
    m_fett = fett;
    if (neu != m_text) {
        m_vorher = m_text;
        m_text = neu;
        m_rollen->anhalten();
        // Characters are paired by position, so only texts of equal length roll: "0:09" to "0:10"
        // does, "9:59" to "10:00" jumps. The first text has no predecessor and jumps too.
        if (m_zustand.ruhigeAnzeige() || m_vorher.isEmpty() || m_vorher.size() != m_text.size()) {
            m_roll = 1.0;
        } else {
            // Painted again when a rolling digit has moved by half a pixel, at most once a frame.
            const qreal weg = QFontMetricsF(schrift()).height() * 0.8 * devicePixelRatioF();
            // With a font height of 20 and a pixel ratio of 1 the way is 16 pixels, so the step is
            // 0.5 / 16 = 0.03125. The lower bound of 1 keeps the division valid.
            m_rollen->setSchritt(0.5 / std::max<qreal>(weg, 1.0));
            m_roll = 0.0;
            m_rollen->starten(0.0, 1.0);
        }
    }
    if (sizeHint() != vorher)
        updateGeometry();
    update();
}

QSize Zeitanzeige::sizeHint() const
{
    // Rounded up, so that a fractional width does not cut the last character.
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
        WerkbankAussehen::farbe(this, m_fett ? OverlayFarben::fensterText() : OverlayFarben::fensterTextLeise());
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
            // At m_roll 0.25 and a way of 16, the old character stands 4 above the baseline at 75
            // % opacity, the new one 12 below it at 25 %.
            QColor c = farbe;
            c.setAlphaF(farbe.alphaF() * float(1.0 - m_roll));
            maler.setPen(c);
            maler.drawText(QPointF(x, grundlinie - weg * m_roll), alt);
            c.setAlphaF(farbe.alphaF() * float(m_roll));
            maler.setPen(c);
            maler.drawText(QPointF(x, grundlinie + weg * (1.0 - m_roll)), neu);
        }
        // The new character's width moves both texts on, which fits the old one because the font
        // is monospaced.
        x += m.horizontalAdvance(neu);
    }
}

#include "moc_Zeitanzeige.cpp"
