/*
 * Makes the onboarding labels and dividers in one look. The label makers all end in `gestalten`,
 * which sets format, font, alignment, least size and a bound colour; they differ in size, weight
 * and ink, and `zeile` then takes the wrapping back. New widgets belong to the parent passed in.
 */
#include "einstellungen/ansicht/OnboardingBausteine.h"

#include "erscheinung/Farbpalette.h"
#include "werkbank/WerkbankAussehen.h"
#include "werkbank/WerkbankFarbBindung.h"

#include <QFrame>
#include <QLabel>

namespace OnboardingBausteine {

namespace {

QLabel* gestalten(QLabel* l, qreal groesse, QFont::Weight gewicht, const Farbe& farbe)
{
    // Plain text keeps Qt from guessing at rich text, so a "<" in a message shows as written.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setFont(WerkbankAussehen::schrift(groesse, gewicht));
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A wrapping label's own least size is that of a narrow column; its height comes from its
    // width instead, so the page neither scrolls nor widens for nothing.
    l->setMinimumSize(1, 1);
    WerkbankFarbBindung::binden(l, QPalette::WindowText, farbe);
    return l;
}

QLabel* etikett(const QString& inhalt, qreal groesse, QFont::Weight gewicht, const Farbe& farbe, QWidget* eltern)
{
    return gestalten(new QLabel(inhalt, eltern), groesse, gewicht, farbe);
}

} // namespace

const Farbe& orange()
{
    return Farbpalette::signalText();
}

const Farbe& leise()
{
    return Farbpalette::tinteMittel();
}

QLabel* titel(const QString& inhalt, QWidget* eltern)
{
    QLabel* l = etikett(inhalt, 17, QFont::Bold, Farbpalette::tinte(), eltern);
    l->setAccessibleName(inhalt);
    return l;
}

QLabel* text(const QString& inhalt, QWidget* eltern)
{
    return etikett(inhalt, 13, QFont::Normal, Farbpalette::tinte(), eltern);
}

QLabel* zeile(const QString& inhalt, QWidget* eltern)
{
    // Must follow `text`, which turns wrapping on and sets the least size to 1 × 1. A minimum of 0
    // counts as unset, so the layout uses the label's own size hint again and does not squeeze the
    // line.
    QLabel* l = text(inhalt, eltern);
    l->setWordWrap(false);
    l->setMinimumSize(0, 0);
    return l;
}

QLabel* fusstext(const QString& inhalt, const Farbe& farbe, QWidget* eltern)
{
    return etikett(inhalt, 11, QFont::Normal, farbe, eltern);
}

QLabel* fusstext(QLabel* etikett, const Farbe& farbe)
{
    return gestalten(etikett, 11, QFont::Normal, farbe);
}

QFrame* trenner(QWidget* eltern)
{
    auto* linie = new QFrame(eltern);
    linie->setFrameShape(QFrame::HLine);
    linie->setFrameShadow(QFrame::Plain);
    linie->setFixedHeight(1);
    // A plain `QFrame` line is drawn in the `WindowText` colour, hence that role and not a
    // background.
    WerkbankFarbBindung::binden(linie, QPalette::WindowText, Farbpalette::trennlinie());
    return linie;
}

// Having a value decides, not its length: an empty string still shows the label, as an empty line.
void zeigen(QLabel* etikett, const std::optional<QString>& inhalt)
{
    etikett->setText(inhalt.value_or(QString()));
    etikett->setVisible(inhalt.has_value());
}

} // namespace OnboardingBausteine
