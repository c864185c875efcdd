/*
 * Shows a choice among titles and lets mouse and keyboard change it. Invisible child buttons
 * receive the input and carry the accessible checked state, while the control paints the segments,
 * highlight and focus. Clicks and calls from code meet in `setAuswahl`, which updates the buttons,
 * starts the slide and emits the signal. `segmentRahmen` is the common geometry for buttons,
 * painting and highlight.
 */
#include "werkbank/WerkbankSegment.h"

#include "erscheinung/Farbpalette.h"
#include "werkbank/WerkbankAussehen.h"
#include "werkbank/WerkbankFokus.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QPainter>
#include <QVariantAnimation>

namespace {

// An invisible, accessible click target; the segment control draws everything itself.
class Segmentknopf final : public QAbstractButton {
public:
    Segmentknopf(const QString& titel, QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(titel);
        setAccessibleName(titel);
        setCheckable(true);
        // Tab reaches the segment, but a mouse click does not move the focus to it.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {}
    // The control decides the choice; a click never unchecks the chosen segment.
    void nextCheckState() override {}
    // The control draws the focus of its segments.
    void focusInEvent(QFocusEvent* ereignis) override
    {
        QAbstractButton::focusInEvent(ereignis);
        // The ring is painted by the parent, so it is the parent that must repaint.
        parentWidget()->update();
    }
    void focusOutEvent(QFocusEvent* ereignis) override
    {
        QAbstractButton::focusOutEvent(ereignis);
        parentWidget()->update();
    }
};

} // namespace

WerkbankSegment::WerkbankSegment(const QStringList& titel, int auswahl, QWidget* parent)
    : QWidget(parent)
    , m_titel(titel)
    , m_auswahl(auswahl)
    , m_animation(new QVariantAnimation(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(zeilenHoehe + sockel);
    for (int i = 0; i < m_titel.size(); ++i) {
        auto* knopf = new Segmentknopf(m_titel.at(i), this);
        knopf->setChecked(i == m_auswahl);
        // `clicked` arrives even though `nextCheckState` does nothing; the checked state follows
        // in `setAuswahl`.
        connect(knopf, &QAbstractButton::clicked, this, [this, i] { angeklickt(i); });
        m_knoepfe.append(knopf);
    }
    m_animation->setEasingCurve(Farbpalette::bewegung().kurve);
    m_animation->setDuration(int(Farbpalette::bewegung().dauer.count()));
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& wert) {
        m_markierungX = wert.toReal();
        update();
    });
    WerkbankAussehen::nachfuehren(this);
}

QRect WerkbankSegment::segmentRahmen(int index) const
{
    // At least 1, so that an empty list of titles does not divide by zero.
    const int n = int(std::max<qsizetype>(1, m_titel.size()));
    // Both edges are computed from the full width, so rounding leaves neither gaps nor overlaps:
    // 100 points for three titles give 0–33, 33–66 and 66–100, the last one point wider.
    const int links = index * width() / n;
    const int rechts = (index + 1) * width() / n;
    return QRect(links, 0, rechts - links, zeilenHoehe);
}

std::optional<int> WerkbankSegment::fokussiert() const
{
    for (int i = 0; i < m_knoepfe.size(); ++i) {
        if (WerkbankFokus::zeigen(m_knoepfe.at(i)))
            return i;
    }
    return std::nullopt;
}

std::optional<qreal> WerkbankSegment::markierungX() const
{
    if (!gueltig(m_auswahl))
        return std::nullopt;
    // At rest the position is derived from the current width, so the highlight follows a resize;
    // `m_markierungX` counts only during a run.
    return m_animation->state() == QAbstractAnimation::Running ? m_markierungX : qreal(segmentRahmen(m_auswahl).x());
}

void WerkbankSegment::setAuswahl(int index)
{
    // Choosing the chosen segment again neither restarts the slide nor emits the signal.
    if (index == m_auswahl)
        return;
    // Must be read before `m_auswahl` changes and the animation stops, as the result depends on
    // both. If a slide from 0 to 200 is redirected at 120, the new one starts at 120.
    const std::optional<qreal> von = markierungX();
    m_auswahl = index;
    // An index outside the titles matches no button and so unchecks them all.
    for (int i = 0; i < m_knoepfe.size(); ++i)
        m_knoepfe.at(i)->setChecked(i == index);
    m_animation->stop();
    // The highlight slides only from a segment to a segment, and only where it can be seen.
    if (von && gueltig(index) && isVisible()) {
        // From `start()` on, `markierungX` returns this field, so it must not hold a value left
        // from an earlier run.
        m_markierungX = *von;
        m_animation->setStartValue(*von);
        m_animation->setEndValue(qreal(segmentRahmen(index).x()));
        m_animation->start();
    }
    update();
    // Emitted last, so a receiver finds the new index and button states in place; the highlight
    // may still be moving. Changes made in code are announced too.
    Q_EMIT auswahlGeaendert(index);
}

void WerkbankSegment::angeklickt(int index)
{
    setAuswahl(index);
}

QSize WerkbankSegment::sizeHint() const
{
    // Measured in the semibold face, since any title may become the chosen one. The segments share
    // the width equally, so the widest title counts for all: 40 points and three titles give 3 ×
    // (40 + 16) = 168.
    const QFontMetrics m(WerkbankAussehen::schrift(11, QFont::DemiBold));
    int breitester = 0;
    for (const QString& t : m_titel)
        breitester = std::max(breitester, m.horizontalAdvance(t));
    return QSize(int(m_titel.size()) * (breitester + 16), zeilenHoehe + sockel);
}

QSize WerkbankSegment::minimumSizeHint() const
{
    return QSize(int(m_titel.size()) * 8, zeilenHoehe + sockel);
}

void WerkbankSegment::resizeEvent(QResizeEvent* ereignis)
{
    QWidget::resizeEvent(ereignis);
    // The buttons are in no layout and get their place only here; the ledge below the row is not
    // part of the click area.
    for (int i = 0; i < m_knoepfe.size(); ++i)
        m_knoepfe.at(i)->setGeometry(segmentRahmen(i));
}

void WerkbankSegment::paintEvent(QPaintEvent*)
{
    QPainter maler(this);
    const auto farbe = [this](const Farbe& f) { return WerkbankAussehen::farbe(this, f); };
    WerkbankAussehen::alsEbene(maler, this, isEnabled() ? 1.0 : WerkbankAussehen::gesperrtDeckkraft, [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF reihe(0, 0, width(), zeilenHoehe);
        const QPainterPath form = WerkbankAussehen::abgerundet(reihe);
        // The same shape 1 point lower; the face painted next leaves only its lower edge visible.
        p.fillPath(form.translated(0, sockel), farbe(Farbpalette::tastenSockel()));

        p.save();
        // The highlight is a plain rectangle; the clip gives it the row's rounded corners in the
        // first and last segment.
        p.setClipPath(form);
        p.fillRect(reihe, farbe(Farbpalette::tastenFlaeche()));
        const std::optional<qreal> x = markierungX();
        QRectF markierung;
        if (x) {
            markierung = QRectF(*x, 0, segmentRahmen(m_auswahl).width(), zeilenHoehe);
            p.fillRect(markierung, farbe(Farbpalette::knopf()));
        }
        // With segments 100 wide, a highlight sliding from the first to the second swaps their
        // title styles at about x = 49.5. Without a choice `x` is empty and no title is chosen.
        for (int i = 0; i < m_titel.size(); ++i) {
            const QRect r = segmentRahmen(i);
            // A title reads as chosen while the highlight covers its middle.
            const bool gewaehlt = x && markierung.contains(QPointF(r.center().x() + 0.5, r.center().y()));
            p.setFont(WerkbankAussehen::schrift(11, gewaehlt ? QFont::DemiBold : QFont::Normal));
            p.setPen(farbe(gewaehlt ? Farbpalette::grund() : Farbpalette::tinte()));
            // Measured with the painter's font just set, because the semibold title is cut at a
            // different place than the normal one.
            p.drawText(r, Qt::AlignCenter, QFontMetrics(p.font()).elidedText(m_titel.at(i), Qt::ElideRight, r.width()));
        }
        // Ends the clip before the border and the focus ring are drawn.
        p.restore();
        WerkbankAussehen::randInnen(p, reihe, WerkbankAussehen::eckRadius, farbe(Farbpalette::tastenKante()));
        if (const std::optional<int> i = fokussiert())
            WerkbankFokus::ring(p, QRectF(segmentRahmen(*i)), WerkbankAussehen::erscheinung(this));
    });
}

#include "moc_WerkbankSegment.cpp"
