/*
 * Turns one switch configuration into a painted row and supplies the measurements behind it. The
 * track and the state word are placed from the row's right edge, and the label takes what is left.
 * `hoeheFuerBreite` wraps the label into that same remaining width, so its height fits what
 * `zeichnen` draws as long as both work with the same font.
 */
#include "werkbank/WerkbankKippStil.h"

#include "erscheinung/Farbpalette.h"
#include "werkbank/Text.h"
#include "werkbank/WerkbankAussehen.h"

#include <QFontMetrics>
#include <QPainter>

#include <climits>

using WerkbankAussehen::mischen;

QString WerkbankKippStil::zustandsWort(bool wert)
{
    return wert ? QStringLiteral("AN") : QStringLiteral("AUS");
}

int WerkbankKippStil::hoeheFuerBreite(const QFont& schrift, const QString& beschriftung, int breite)
{
    // A row narrower than `festerTeil` (102) would leave a negative width, so the measurement gets
    // at least 1.
    const int textBreite = std::max(1, breite - festerTeil);
    const QRect noetig =
        QFontMetrics(schrift).boundingRect(QRect(0, 0, textBreite, INT_MAX), Qt::TextWordWrap, beschriftung);
    return std::max(mindestHoehe, noetig.height());
}

QRect WerkbankKippStil::spurRahmen(const QRect& zeile)
{
    // `right()` of a QRect is left + width − 1, hence the + 1. A row at 0, 200 wide and 26 high,
    // puts the track at x = 200 − 26 − 10 − 38 = 126 and y = 2.
    const int x = zeile.right() + 1 - wortBreite - luecke - spurBreite;
    return QRect(x, zeile.top() + (zeile.height() - spurHoehe) / 2, spurBreite, spurHoehe);
}

QRect WerkbankKippStil::beschriftungsRahmen(const QRect& zeile)
{
    return QRect(zeile.left(), zeile.top(), std::max(0, zeile.width() - festerTeil), zeile.height());
}

void WerkbankKippStil::zeichnen(QPainter& maler, const QRect& zeile, const Konfiguration& k, Erscheinung e) const
{
    const auto farbe = [e](const Farbe& f) { return f.fuer(e); };
    const qreal t = std::clamp<qreal>(k.stellung, 0.0, 1.0);
    const QColor akzent = farbe(Farbpalette::akzent());

    maler.setRenderHint(QPainter::Antialiasing);

    // Label.
    maler.setPen(farbe(Farbpalette::tinte()));
    maler.drawText(beschriftungsRahmen(zeile), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, k.beschriftung);

    // Track: fill, border inside the edge, centre line.
    const QRectF spur(spurRahmen(zeile));
    QColor fuellungAn = akzent;
    fuellungAn.setAlphaF(fuellungAn.alphaF() * 0.18f);
    maler.fillPath(WerkbankAussehen::abgerundet(spur), mischen(farbe(Farbpalette::mulde()), fuellungAn, t));
    WerkbankAussehen::randInnen(maler, spur, WerkbankAussehen::eckRadius,
                                mischen(farbe(Farbpalette::kante()), akzent, t));
    QColor strichAn = akzent;
    strichAn.setAlphaF(strichAn.alphaF() * 0.45f);
    maler.fillRect(QRectF(spur.left() + spurBreite / 2 - 1, spur.top() + 5, 1, spurHoehe - 10),
                   mischen(farbe(Farbpalette::muldenStrich()), strichAn, t));

    // Knob, sliding between the two ends; its shadow shows 1 point below it.
    const qreal weg = spurBreite - 2 * knopfEinzug - knopfGroesse;
    // The travel is 38 − 2 × 2 − 16 = 18: the knob's left edge goes from 2 to 20 inside the track,
    // leaving 2 free at either end.
    const QRectF knopf(spur.left() + knopfEinzug + weg * t, spur.top() + knopfEinzug, knopfGroesse, knopfGroesse);
    maler.fillPath(WerkbankAussehen::abgerundet(knopf.translated(0, 1)), farbe(Farbpalette::knopfSchatten()));
    maler.fillPath(WerkbankAussehen::abgerundet(knopf), farbe(Farbpalette::knopf()));
    maler.fillRect(QRectF(knopf.center().x() - 4, knopf.center().y() - 0.75, 8, 1.5), farbe(Farbpalette::knopfRille()));

    // State word.
    maler.setFont(Text::werkbankEtikettSchrift(10));
    maler.setPen(farbe(Farbpalette::etikett()));
    const QRect wort(zeile.right() + 1 - wortBreite, zeile.top(), wortBreite, zeile.height());
    maler.drawText(wort, Qt::AlignRight | Qt::AlignVCenter, zustandsWort(k.wert));
}
