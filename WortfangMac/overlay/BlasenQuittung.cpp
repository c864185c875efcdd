/*
 * Shows a bar under a caret rectangle and takes it away again after a time. `zeigen` checks the
 * rectangle, draws the bar and starts a timer, which leads through `raeumen` to a fade and then to
 * `entfernen`. `m_gezeigt` holds the bar's frame until that last step, so the bar counts as shown
 * while it fades.
 */
#include "overlay/BlasenQuittung.h"

#include "grund/Uhr.h"
#include "overlay/OverlayPanel.h"

#include <QPointer>

#include <cmath>

BlasenQuittung::BlasenQuittung(Uhr& uhr, QObject* parent)
    : QObject(parent)
    , m_uhr(uhr)
{}

BlasenQuittung::~BlasenQuittung() = default;

QRectF BlasenQuittung::leisteFuer(const QRectF& ort)
{
    // A caret at (100, 50), 2 wide and 18 high, gives a bar at (96, 70), 10 wide and 4 high.
    return QRectF(ort.x() - 4, ort.y() + ort.height() + 2, ort.width() + 8, 4);
}

bool BlasenQuittung::gueltig(const QRectF& ort, const QList<QRectF>& bildschirme)
{
    const qreal b = ort.width();
    const qreal h = ort.height();
    if (!std::isfinite(b) || !std::isfinite(h) || b < 0 || b >= maxBreite)
        return false;
    if (!std::isfinite(ort.x()) || !std::isfinite(ort.y()))
        return false;
    // Closed intervals: a caret is often 0 wide, and an empty rectangle intersects nothing in
    // Qt's own test.
    const auto ueberlappt = [](qreal a0, qreal a1, qreal b0, qreal b1) { return a0 <= b1 && b0 <= a1; };
    for (const QRectF& s : bildschirme) {
        if (ueberlappt(ort.left(), ort.left() + b, s.left(), s.right()) &&
            ueberlappt(ort.top(), ort.top() + std::max<qreal>(h, 0), s.top(), s.bottom()))
            return true;
    }
    return false;
}

void BlasenQuittung::zeigen(const QRectF& ort, std::chrono::milliseconds dauer)
{
    // The earlier bar goes even when the new rectangle is then refused.
    entfernen();
    if (dauer.count() <= 0 || !m_flaeche || !gueltig(ort, m_flaeche->bildschirme()))
        return;
    m_gezeigt = leisteFuer(ort);
    m_flaeche->leisteZeigen(*m_gezeigt);
    m_raeumTask = m_uhr.wecker();
    connect(m_raeumTask.get(), &Wecker::abgelaufen, this, [this, dauer] { raeumen(dauer); });
    m_raeumTask->starten(dauer, false);
}

void BlasenQuittung::raeumen(std::chrono::milliseconds dauer)
{
    if (!m_gezeigt || !m_flaeche)
        return;
    // The fade may end after this object is gone, so the callback checks a guarded pointer.
    const QPointer<BlasenQuittung> selbst(this);
    m_flaeche->leisteAusblenden(dauer / 2, [selbst] {
        if (selbst)
            selbst->entfernen();
    });
}

void BlasenQuittung::entfernen()
{
    m_raeumTask.reset();
    if (m_gezeigt && m_flaeche)
        m_flaeche->leisteEntfernen();
    m_gezeigt.reset();
}

#include "moc_BlasenQuittung.cpp"
