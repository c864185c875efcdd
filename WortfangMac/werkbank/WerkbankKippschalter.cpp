/*
 * Couples a checkable button's state to an animated knob position. Both check-state hooks end in
 * `wertGeaendert`, which starts the animation or jumps; the animation writes `m_stellung` and asks
 * for a repaint, and `paintEvent` hands position and value to the style.
 */
#include "werkbank/WerkbankKippschalter.h"

#include "erscheinung/Farbpalette.h"
#include "werkbank/WerkbankAussehen.h"
#include "werkbank/WerkbankFokus.h"

#include <QFontMetrics>
#include <QPainter>
#include <QVariantAnimation>

WerkbankKippschalter::WerkbankKippschalter(const QString& beschriftung, QWidget* parent)
    : QAbstractButton(parent)
    , m_animation(new QVariantAnimation(this))
{
    setText(beschriftung);
    setCheckable(true);
    setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::CheckBox));
    m_animation->setEasingCurve(Farbpalette::bewegung().kurve);
    m_animation->setDuration(int(Farbpalette::bewegung().dauer.count()));
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& wert) {
        m_stellung = wert.toReal();
        update();
    });
    // Needed here because `wertGeaendert` returns early for a switch that is off and stays off.
    setAccessibleDescription(WerkbankKippStil::zustandsWort(false));
    WerkbankAussehen::nachfuehren(this);
}

void WerkbankKippschalter::checkStateSet()
{
    QAbstractButton::checkStateSet();
    wertGeaendert(isChecked());
}

void WerkbankKippschalter::nextCheckState()
{
    QAbstractButton::nextCheckState();
    wertGeaendert(isChecked());
}

void WerkbankKippschalter::wertGeaendert(bool wert)
{
    const qreal ziel = wert ? 1.0 : 0.0;
    // A repeated value changes nothing. The test for a running animation matters when the switch
    // is flipped back before the knob has left its end: the position already equals the target,
    // but the old run would still carry it to the other side.
    if (m_stellung == ziel && m_animation->state() != QAbstractAnimation::Running)
        return;
    setAccessibleDescription(WerkbankKippStil::zustandsWort(wert));
    m_animation->stop();
    // Unseen, the knob goes straight to its end, so it does not slide when the widget is shown
    // later.
    if (!isVisible()) {
        m_stellung = ziel;
        update();
        return;
    }
    // Starting from the current position keeps a reversal smooth: switched off at 0.6, the knob
    // runs from 0.6 to 0.
    m_animation->setStartValue(m_stellung);
    m_animation->setEndValue(ziel);
    m_animation->start();
}

QSize WerkbankKippschalter::sizeHint() const
{
    const QFontMetrics m(font());
    // The label's area is the width less `festerTeil`, so the + 1 gives the text one point more
    // than its rounded advance.
    return QSize(m.horizontalAdvance(text()) + 1 + WerkbankKippStil::festerTeil,
                 std::max(WerkbankKippStil::mindestHoehe, m.height()));
}

QSize WerkbankKippschalter::minimumSizeHint() const
{
    // Room for about four average characters; a longer label wraps, and `heightForWidth` asks for
    // the extra height.
    return QSize(WerkbankKippStil::festerTeil + QFontMetrics(font()).averageCharWidth() * 4,
                 WerkbankKippStil::mindestHoehe);
}

int WerkbankKippschalter::heightForWidth(int breite) const
{
    return WerkbankKippStil::hoeheFuerBreite(font(), text(), breite);
}

void WerkbankKippschalter::paintEvent(QPaintEvent*)
{
    QPainter maler(this);
    maler.setFont(font());
    WerkbankKippStil stil;
    stil.bedienbar = isEnabled();
    const WerkbankKippStil::Konfiguration k{text(), isChecked(), m_stellung};
    const Erscheinung e = WerkbankAussehen::erscheinung(this);
    // The whole row, behind its label and track: a ring hugging the track merged with the track's
    // own accent border while the switch is on, and the row has no room for a gap around it.
    if (WerkbankFokus::zeigen(this))
        WerkbankFokus::zeile(maler, QRectF(rect()), e);
    WerkbankAussehen::alsEbene(maler, this, stil.bedienbar ? 1.0 : WerkbankAussehen::gesperrtDeckkraft,
                               [&](QPainter& p) { stil.zeichnen(p, rect(), k, e); });
}

#include "moc_WerkbankKippschalter.cpp"
