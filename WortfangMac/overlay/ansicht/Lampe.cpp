/*
 * Paints a status circle and a small text mark beside it. The fill follows the phase, while the
 * size follows a separate scale, which the caller computes with the static function and then sets.
 * The scale reaches the painting through a transition that reports intermediate values, each
 * repainting only the circle's surroundings. Phase and scale are independent: a change of phase
 * leaves the scale as it was.
 */
#include "overlay/ansicht/Lampe.h"

#include "overlay/OverlayZustand.h"
#include "overlay/Uebergang.h"
#include "overlay/ansicht/EinzeilenText.h"
#include "overlay/ansicht/OverlayFarben.h"
#include "werkbank/WerkbankAussehen.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

using Fall = MacDiktatPhase::Fall;

namespace {

QFont markenSchrift()
{
    return WerkbankAussehen::schrift(8);
}

} // namespace

Lampe::Lampe(Uhr& uhr, QWidget* parent)
    : QWidget(parent)
    , m_wachstum(new Uebergang(uhr, this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_wachstum->setDauer(std::chrono::milliseconds(100));
    connect(m_wachstum, &Uebergang::wertGeaendert, this, [this](double wert) {
        m_skala = wert;
        kreisNeuMalen();
    });
    WerkbankAussehen::nachfuehren(this);
}

// A level share of 0.5 gives 1 + 0.35 * 0.5 = 1.175. A negative share counts as no swelling, and
// one above 1 is capped at 1.35.
double Lampe::skalaFuer(const MacDiktatPhase& phase, float pegel, bool rueckfrage)
{
    if (rueckfrage || !phase.ist(Fall::nimmtAuf))
        return 1.0;
    const double x = OverlayZustand::pegelAnteil(pegel);
    return x < 0 ? 1.0 : 1.0 + 0.35 * std::min(x, 1.0);
}

void Lampe::setPhase(const MacDiktatPhase& phase)
{
    if (phase == m_phase)
        return;
    m_phase = phase;
    update();
}

void Lampe::kreisNeuMalen()
{
    // Only the circle's square: the source mark beside it stays as it is.
    const int kante = int(std::ceil(durchmesser * 1.35)) + 2;
    // The largest circle measures 7 * 1.35 = 9.45, rounded up to 10; with a margin of 2 the square
    // is 12 points, centred vertically like the circle.
    update(QRect(0, (height() - kante) / 2, kante, kante));
}

// Compares with the target, not the scale shown, so repeating a target during a growth lets it run
// on. At a device pixel ratio of 2 the step set below is 0.125 / 14, about 0.009.
void Lampe::setSkala(double skala, bool ruhig)
{
    if (skala == m_ziel)
        return;
    m_ziel = skala;
    m_wachstum->anhalten();
    if (ruhig) {
        m_skala = skala;
        kreisNeuMalen();
        return;
    }
    // The level changes about ten times a second, each time a growth of 0.1 s: woken only when
    // the circle's edge has moved by an eighth of a pixel, a small change costs a few paints
    // instead of one per display frame.
    m_wachstum->setSchritt(0.125 / (durchmesser * devicePixelRatioF()));
    // Starts from the scale shown now, not from the former target, so an interrupted growth
    // continues without a jump.
    m_wachstum->starten(m_skala, skala);
}

void Lampe::setMarke(const std::optional<QString>& marke)
{
    if (marke == m_marke)
        return;
    m_marke = marke;
    update();
}

// Room for the mark is included even without one (11 + 55 = 66 points), so a mark that comes or
// goes does not move the layout.
QSize Lampe::sizeHint() const
{
    return QSize(markenAbstand + markenBreite,
                 std::max<int>(durchmesser + 3, int(std::ceil(QFontMetricsF(markenSchrift()).height()))));
}

void Lampe::paintEvent(QPaintEvent*)
{
    QPainter maler(this);
    maler.setRenderHint(QPainter::Antialiasing);
    const Erscheinung e = WerkbankAussehen::erscheinung(this);

    QColor fuellung;
    switch (m_phase.fall) {
    case Fall::bereit:
        fuellung = OverlayFarben::fensterTextLeise().mitDeckkraft(0.2).fuer(e);
        break;
    case Fall::laedt:
    case Fall::verarbeitet:
        fuellung = OverlayFarben::fensterTextLeise().mitDeckkraft(0.35).fuer(e);
        break;
    case Fall::nimmtAuf:
    case Fall::fertig:
        fuellung = OverlayFarben::tuerkis().fuer(e);
        break;
    case Fall::fehler:
        fuellung = OverlayFarben::bernstein().fuer(e);
        break;
    }
    const QPointF mitte(durchmesser / 2.0, height() / 2.0);
    maler.save();
    // Moving the origin to the circle's centre before scaling makes it grow evenly on all sides.
    maler.translate(mitte);
    maler.scale(m_skala, m_skala);
    const QRectF kreis(-durchmesser / 2.0, -durchmesser / 2.0, durchmesser, durchmesser);
    maler.setPen(Qt::NoPen);
    maler.setBrush(fuellung);
    maler.drawEllipse(kreis);
    if (m_phase.ist(Fall::nimmtAuf)) {
        maler.setBrush(Qt::NoBrush);
        maler.setPen(QPen(OverlayFarben::tuerkisTief().mitDeckkraft(0.45).fuer(e), 1.0));
        // Half the pen's width inwards, so the ring's outer edge meets the edge of the disc. It is
        // drawn under the same scale and swells along.
        maler.drawEllipse(kreis.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    // Ends the scaling, so the mark keeps its size and place.
    maler.restore();

    if (m_marke && !m_marke->isEmpty()) {
        const QRectF platz(markenAbstand, 0, std::min(markenBreite, width() - markenAbstand), height());
        const QFont f = EinzeilenText::passend(markenSchrift(), *m_marke, platz.width(), 0.8);
        maler.setFont(f);
        maler.setPen(OverlayFarben::fensterTextLeise().fuer(e));
        maler.drawText(platz, Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetricsF(f).elidedText(*m_marke, Qt::ElideRight, platz.width()));
    }
}

#include "moc_Lampe.cpp"
