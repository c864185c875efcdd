/*
 * Measures and paints the rows of the history list. sizeHint() and paint() each break the text
 * anew through zweiZeilen() with the same font choice and insets, and nothing is cached between
 * them. The two must therefore change together: a step added to one alone makes rows too low or
 * leaves gaps. The contents and the selection come solely from the model's roles.
 */
#include "verlauf/ansicht/VerlaufZeilenMaler.h"

#include "erscheinung/Farbpalette.h"
#include "verlauf/ansicht/VerlaufListenModell.h"
#include "werkbank/WerkbankAussehen.h"
#include "werkbank/WerkbankQuittung.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

namespace {

int zeilenHoehe()
{
    // Date and info share a line but use different fonts, so the taller one sets its height.
    return std::max(QFontMetrics(WerkbankAussehen::festbreite(10)).height(),
                    QFontMetrics(WerkbankAussehen::schrift(10)).height());
}

// The text laid out in at most two lines, the second one elided.
QList<QString> zweiZeilen(const QString& text, const QFont& schrift, int breite)
{
    // Each line break becomes one space, so a break in the entry does not use up one of the two
    // lines. The layout's positions refer to this flattened text and must be applied to it, as
    // below.
    const QString flach = QString(text).replace(u'\n', u' ');
    QTextLayout satz(flach, schrift);
    satz.beginLayout();
    QList<QString> zeilen;
    while (zeilen.size() < 2) {
        QTextLine zeile = satz.createLine();
        // The text is used up: a short entry ends with a single line.
        if (!zeile.isValid())
            break;
        // The width has to be set before the line knows how much text it holds.
        zeile.setLineWidth(breite);
        // The second line takes everything left over, not just what the layout would put there, so
        // that the ellipsis appears whenever more text follows.
        if (zeilen.size() == 1) {
            const QString rest = flach.mid(zeile.textStart());
            zeilen.append(QFontMetrics(schrift).elidedText(rest, Qt::ElideRight, breite));
            break;
        }
        zeilen.append(flach.mid(zeile.textStart(), zeile.textLength()).trimmed());
    }
    satz.endLayout();
    return zeilen;
}

} // namespace

QFont VerlaufZeilenMaler::textSchrift(bool ausgewaehlt)
{
    return WerkbankAussehen::schrift(12, ausgewaehlt ? QFont::DemiBold : QFont::Normal);
}

int VerlaufZeilenMaler::textHoehe(const QString& text, bool ausgewaehlt, int breite)
{
    // The semibold font runs wider, so the same text may need two lines when selected and one when
    // not.
    const QFont schrift = textSchrift(ausgewaehlt);
    return int(zweiZeilen(text, schrift, breite).size()) * QFontMetrics(schrift).lineSpacing();
}

QSize VerlaufZeilenMaler::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The view's own width: the option's rectangle is not laid out yet when the view asks.
    const auto* ansicht = qobject_cast<const QAbstractItemView*>(option.widget);
    const int gesamt = ansicht ? ansicht->viewport()->width() : option.rect.width();
    // A viewport 300 wide leaves 300 - 11 - 9 = 280 for the text. The floor of 40 keeps the layout
    // from a zero or negative width while the view is still tiny.
    const int breite = std::max(40, gesamt - vorn - hinten);
    const bool ausgewaehlt = index.data(VerlaufListenModell::AusgewaehltRolle).toBool();
    // From top to bottom: inset, text, gap, date line, inset, and 1 for the separating line. Two
    // text lines of 15 and a date line of 12 make 8 + 30 + 3 + 12 + 8 + 1 = 62.
    const int hoehe =
        oben + textHoehe(index.data().toString(), ausgewaehlt, breite) + abstand + zeilenHoehe() + oben + 1;
    return {gesamt, hoehe};
}

void VerlaufZeilenMaler::paint(QPainter* maler, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QWidget* ansicht = option.widget;
    const bool ausgewaehlt = index.data(VerlaufListenModell::AusgewaehltRolle).toBool();
    // The lowest pixel row is left out here and belongs to the separating line drawn at the end.
    const QRect zeile = option.rect.adjusted(0, 0, 0, -1);
    maler->save();

    if (ausgewaehlt) {
        // The kit's acknowledgement marks (WerkbankQuittung) in the accent colour.
        const Farbe& akzent = Farbpalette::akzent();
        maler->fillRect(zeile, WerkbankAussehen::farbe(ansicht, akzent.mitDeckkraft(0.10)));
        maler->fillRect(QRect(zeile.left(), zeile.top(), WerkbankQuittung::balkenBreite, zeile.height()),
                        WerkbankAussehen::farbe(ansicht, akzent));
        maler->setPen(QPen(WerkbankAussehen::farbe(ansicht, akzent.mitDeckkraft(0.34)), 1.0));
        maler->setBrush(Qt::NoBrush);
        // A pen 1 wide is centred on its path, so half a pixel inwards puts the border exactly on
        // the row's outermost pixels.
        maler->drawRect(QRectF(zeile).adjusted(0.5, 0.5, -0.5, -0.5));
    }

    const int breite = zeile.width() - vorn - hinten;
    const QFont schrift = textSchrift(ausgewaehlt);
    maler->setFont(schrift);
    maler->setPen(WerkbankAussehen::farbe(ansicht, ausgewaehlt ? Farbpalette::akzentText() : Farbpalette::tinte()));
    // The same line spacing as in textHoehe(), which keeps the painted lines within the measured
    // height.
    const int zeilenAbstand = QFontMetrics(schrift).lineSpacing();
    int y = zeile.top() + oben;
    for (const QString& text : zweiZeilen(index.data().toString(), schrift, breite)) {
        maler->drawText(QRect(zeile.left() + vorn, y, breite, zeilenAbstand), Qt::AlignLeft | Qt::AlignVCenter, text);
        y += zeilenAbstand;
    }
    y += abstand;

    maler->setPen(WerkbankAussehen::farbe(ansicht, Farbpalette::tinteMittel()));
    const QFont datumSchrift = WerkbankAussehen::festbreite(10);
    const QString datum = index.data(VerlaufListenModell::DatumRolle).toString();
    const int datumBreite = QFontMetrics(datumSchrift).horizontalAdvance(datum);
    maler->setFont(datumSchrift);
    maler->drawText(QRect(zeile.left() + vorn, y, datumBreite, zeilenHoehe()), Qt::AlignLeft | Qt::AlignVCenter, datum);
    const QFont infoSchrift = WerkbankAussehen::schrift(10);
    // The info starts 6 after the date's measured width: a date 90 wide puts it at 11 + 90 + 6 =
    // 107.
    const int infoLinks = vorn + datumBreite + 6;
    maler->setFont(infoSchrift);
    const QString info = QFontMetrics(infoSchrift)
                             .elidedText(index.data(VerlaufListenModell::InfoRolle).toString(), Qt::ElideRight,
                                         std::max(0, zeile.width() - infoLinks - hinten));
    maler->drawText(QRect(zeile.left() + infoLinks, y, zeile.width() - infoLinks - hinten, zeilenHoehe()),
                    Qt::AlignLeft | Qt::AlignVCenter, info);

    maler->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1),
                    WerkbankAussehen::farbe(ansicht, Farbpalette::trennlinie()));
    maler->restore();
}

#include "moc_VerlaufZeilenMaler.cpp"
