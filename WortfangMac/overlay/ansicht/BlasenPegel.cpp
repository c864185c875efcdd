/*
 * Draws a level as a row of segments with a marker for the recent peak. Each new level updates the
 * peak, which holds for a while and then falls, and the picture before and after is compared to
 * repaint only what differs. When the meter goes dark, an animation shrinks a share that
 * multiplies the height, starting from the last deflection. Painting and comparing derive the
 * segments from the same height, so the two must stay in step.
 */
#include "overlay/ansicht/BlasenPegel.h"

#include "grund/Uhr.h"
#include "overlay/OverlayZustand.h"
#include "overlay/ansicht/OverlayFarben.h"
#include "werkbank/WerkbankAussehen.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

BlasenPegel::BlasenPegel(Uhr& uhr, QWidget* parent)
    : QWidget(parent)
    , m_uhr(uhr)
    , m_erloeschen(new QVariantAnimation(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(m_hoehe);
    m_erloeschen->setDuration(int(erloschenDauer.count()));
    m_erloeschen->setEasingCurve(QEasingCurve::Linear);
    connect(m_erloeschen, &QVariantAnimation::valueChanged, this, [this](const QVariant& wert) {
        m_erloschenAnteil = wert.toDouble();
        update();
    });
    WerkbankAussehen::nachfuehren(this);
}

void BlasenPegel::setHoehe(int hoehe)
{
    m_hoehe = hoehe;
    setFixedHeight(hoehe);
}

void BlasenPegel::setSpitze(std::chrono::milliseconds halten, double fallProSekunde)
{
    m_halten = halten;
    m_fall = fallProSekunde;
}

std::chrono::nanoseconds BlasenPegel::jetzt() const
{
    return m_uhr.monoton();
}

double BlasenPegel::pegelHoehe(float pegel, float gehalten, bool erlischt, double erloschenAnteil)
{
    // Going dark, the meter starts from its last deflection instead of collapsing with the level.
    const float x = erlischt ? std::max(pegel, gehalten) : pegel;
    // The level's share is not limited by itself, so it is clamped before the fade applies. An
    // amplitude of 0.1 is -20 dB and gives 30 / 45, about 0.67.
    return std::clamp(OverlayZustand::pegelAnteil(x), 0.0, 1.0) * erloschenAnteil;
}

double BlasenPegel::pegelHoehe() const
{
    return pegelHoehe(m_pegel, m_gehalten, m_erlischt, m_erloschenAnteil);
}

int BlasenPegel::segmente(int breite)
{
    // A last segment still counts when up to two points of its pitch are missing. At least one
    // segment remains even at width 0, which keeps the index ranges below valid.
    return std::max(1, (breite + 2) / teilung);
}

bool BlasenPegel::istBernstein(int index, int anzahl)
{
    // Of 20 segments, index 14 lies at 0.737 and stays normal, so 15 to 19 are amber. A single
    // segment lies at 0 and is never amber.
    return double(index) / double(std::max(anzahl - 1, 1)) >= 0.74;
}

std::optional<int> BlasenPegel::spitzenIndex(double spitze, double hoehe, int anzahl)
{
    // No marker unless the peak stands above the bar; written negated, the test also turns away
    // NaN.
    if (!(spitze > hoehe) || !(spitze > 0.0))
        return std::nullopt;
    // With 20 segments a peak of 0.5 marks index 9, the tenth. A tiny peak would give -1 and is
    // lifted to 0.
    return std::clamp(int(std::floor(spitze * anzahl)) - 1, 0, anzahl - 1);
}

std::optional<int> BlasenPegel::spitzenIndex() const
{
    return spitzenIndex(m_spitze, pegelHoehe(), segmente(width()));
}

BlasenPegel::Bild BlasenPegel::bild() const
{
    const int n = segmente(width());
    const double h = pegelHoehe();
    int an = 0;
    // Counts a segment as soon as the height enters it: with 20 segments 0.5 lights 10 and 0.51
    // lights 11.
    while (an < n && h * n > an)
        ++an;
    return Bild{an, spitzenIndex(m_spitze, h, n)};
}

QRegion BlasenPegel::unterschied(const Bild& a, const Bild& b) const
{
    const int y = (height() - m_hoehe) / 2;
    const auto segmente = [&](int von, int bis) {
        return von < bis ? QRect(von * teilung, y, (bis - von) * teilung, m_hoehe) : QRect();
    };
    // Only segments whose lit state changed: going from 8 to 11 covers indices 8 to 10.
    QRegion r = segmente(std::min(a.an, b.an), std::max(a.an, b.an));
    if (a.spitze != b.spitze) {
        // Both places need paint, the old one to erase the marker and the new one to draw it.
        for (const std::optional<int>& k : {a.spitze, b.spitze}) {
            if (k)
                r += segmente(*k, *k + 1);
        }
    }
    return r;
}

void BlasenPegel::setPegel(float pegel, float gehalten)
{
    // Drawn anew only where a segment or the peak marker changes: a steady level (silence above
    // all) costs no paint, a small swing only its few segments.
    const Bild vorher = bild();
    m_pegel = pegel;
    m_gehalten = gehalten;
    const double h = pegelHoehe();
    const std::chrono::nanoseconds t = jetzt();
    // A level at or above the peak lifts it at once and restarts the hold. The fall leaves the
    // hold time alone, so once begun it goes on with each update until the level catches up.
    if (m_spitze <= h) {
        m_spitze = h;
        m_spitzeSeit = t;
    } else if (!m_spitzeSeit || t - *m_spitzeSeit > m_halten) {
        // The peak falls only while updates arrive, and by at most a quarter second's worth each.
        const double dt =
            m_letzterTakt ? std::min(std::chrono::duration<double>(t - *m_letzterTakt).count(), 0.25) : 0.25;
        // At a fall of 0.5 per second, an update after 0.1 s lowers the peak by 0.05, but not
        // below the bar.
        m_spitze = std::max(m_spitze - dt * m_fall, h);
    }
    m_letzterTakt = t;
    if (const Bild nachher = bild(); nachher != vorher)
        update(unterschied(vorher, nachher));
}

void BlasenPegel::setErlischt(bool erlischt)
{
    if (erlischt == m_erlischt)
        return;
    m_erlischt = erlischt;
    // Stopped before the share is set, or a running fade would overwrite it with its next step.
    m_erloeschen->stop();
    if (erlischt) {
        m_spitze = 0;
        m_erloeschen->setStartValue(m_erloschenAnteil);
        m_erloeschen->setEndValue(0.0);
        m_erloeschen->start();
    } else {
        // Lighting up again is immediate; only going dark is animated.
        m_erloschenAnteil = 1.0;
    }
    update();
}

bool BlasenPegel::inRuhe() const
{
    return m_erloeschen->state() != QAbstractAnimation::Running;
}

QSize BlasenPegel::sizeHint() const
{
    return QSize(100, m_hoehe);
}

void BlasenPegel::showEvent(QShowEvent* ereignis)
{
    QWidget::showEvent(ereignis);
    // The peak starts at the current height with fresh times, so neither an old peak nor the time
    // spent hidden shows after reappearing.
    m_spitze = pegelHoehe();
    m_spitzeSeit = m_letzterTakt = jetzt();
}

void BlasenPegel::paintEvent(QPaintEvent*)
{
    QPainter maler(this);
    const int n = segmente(width());
    const double h = pegelHoehe();
    const int y = (height() - m_hoehe) / 2;
    for (int i = 0; i < n; ++i) {
        // The same test as in the picture used for comparing; if they differed, a changed segment
        // could miss its repaint.
        const bool an = h * n > i;
        const Farbe& f = !an ? OverlayFarben::segmentAus()
                             : (istBernstein(i, n) ? OverlayFarben::bernstein() : OverlayFarben::segmentAn());
        maler.fillRect(QRect(i * teilung, y, segmentBreite, m_hoehe), WerkbankAussehen::farbe(this, f));
    }
    if (const auto k = spitzenIndex(m_spitze, h, n)) {
        QColor marke = WerkbankAussehen::farbe(this, OverlayFarben::fensterText());
        marke.setAlphaF(marke.alphaF() * 0.85f);
        maler.fillRect(QRect(teilung * *k + 1, y, 2, m_hoehe), marke);
    }
}

#include "moc_BlasenPegel.cpp"
