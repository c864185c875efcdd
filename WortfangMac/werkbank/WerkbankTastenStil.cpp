/*
 * Measures and paints a push button from its label, role and pressed position. `breite` and
 * `zeichnen` use the same font and side space, so a button of that width shows its whole label.
 */
#include "werkbank/WerkbankTastenStil.h"

#include "erscheinung/Farbpalette.h"
#include "werkbank/WerkbankAussehen.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

QFont WerkbankTastenStil::schrift()
{
    return WerkbankAussehen::schrift(12, QFont::Medium);
}

int WerkbankTastenStil::breite(const QString& beschriftung)
{
    // An advance of 50.3 gives 51 + 2 × 9 = 69.
    return int(std::ceil(QFontMetricsF(schrift()).horizontalAdvance(beschriftung))) + 2 * seitenRaum;
}

void WerkbankTastenStil::zeichnen(QPainter& maler, const QRect& rahmen, const Konfiguration& k, Erscheinung e) const
{
    const auto farbe = [e](const Farbe& f) { return f.fuer(e); };
    const qreal t = std::clamp<qreal>(k.gedrueckt, 0.0, 1.0);
    maler.setRenderHint(QPainter::Antialiasing);

    const QRectF flaeche(rahmen.left(), rahmen.top(), rahmen.width(), flaechenHoehe);
    // The ledge fades as the face sinks onto it: at 0.25 it keeps 75 % of its opacity, and at 1
    // the face covers its place, so it is left out.
    if (t < 1.0) {
        QColor sockelFarbe = farbe(Farbpalette::tastenSockel());
        sockelFarbe.setAlphaF(sockelFarbe.alphaF() * float(1.0 - t));
        maler.fillPath(WerkbankAussehen::abgerundet(flaeche.translated(0, sockel)), sockelFarbe);
    }
    const QRectF gesenkt = flaeche.translated(0, t * sockel);
    maler.fillPath(WerkbankAussehen::abgerundet(gesenkt),
                   WerkbankAussehen::mischen(farbe(Farbpalette::tastenFlaeche()),
                                             farbe(Farbpalette::tastenFlaecheGedrueckt()), t));
    WerkbankAussehen::randInnen(maler, gesenkt, WerkbankAussehen::eckRadius, farbe(Farbpalette::tastenKante()));

    maler.setFont(schrift());
    maler.setPen(farbe(k.rolle == Rolle::destruktiv ? Farbpalette::signalText() : Farbpalette::tinte()));
    // Taken from the lowered face, so the label moves down with it.
    const QRectF text = gesenkt.adjusted(seitenRaum, 0, -seitenRaum, 0);
    // The extra point keeps rounding from shortening a label that just fits.
    maler.drawText(text, Qt::AlignCenter,
                   QFontMetricsF(maler.font()).elidedText(k.beschriftung, Qt::ElideRight, text.width() + 1));
}
