/*
 * Styles a QLabel as a kit label: font and text are set once, while the colour goes to a binding
 * that keeps it current.
 */
#include "werkbank/Text.h"

#include "werkbank/WerkbankAussehen.h"
#include "werkbank/WerkbankFarbBindung.h"

#include <QLabel>

QFont Text::werkbankEtikettSchrift(qreal groesse)
{
    QFont f = WerkbankAussehen::schrift(groesse, QFont::DemiBold);
    // Absolute spacing is in pixels, so it is derived from the size: 11 gives 1.1.
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.1 * groesse);
    return f;
}

void Text::werkbankEtikett(QLabel* etikett, const QString& text, qreal groesse, const Farbe& farbe)
{
    etikett->setFont(werkbankEtikettSchrift(groesse));
    etikett->setWordWrap(false);
    etikett->setTextFormat(Qt::PlainText);
    etikett->setText(text.toUpper());
    WerkbankFarbBindung::binden(etikett, QPalette::WindowText, farbe);
}
