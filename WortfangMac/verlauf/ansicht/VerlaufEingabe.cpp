/*
 * Creates text fields and binds controls to the palette's field colours, so that fields and
 * pickers share one look.
 */
#include "verlauf/ansicht/VerlaufEingabe.h"

#include "erscheinung/Farbpalette.h"
#include "werkbank/WerkbankAussehen.h"
#include "werkbank/WerkbankFarbBindung.h"

#include <QLineEdit>

namespace VerlaufEingabe {

QLineEdit* feld(const QString& platzhalter, QWidget* eltern)
{
    auto* f = new QLineEdit(eltern);
    f->setPlaceholderText(platzhalter);
    f->setFont(WerkbankAussehen::schrift(12));
    faerben(f);
    return f;
}

// Sets the colours for several palette roles because controls read different ones: a line edit
// fills itself from Base and writes with Text, while a button-like picker may use Button and
// ButtonText. Both pairs get the same colours, so the caller need not know the kind of control.
void faerben(QWidget* bedienelement)
{
    WerkbankFarbBindung::binden(bedienelement, QPalette::Base, Farbpalette::tastenFlaeche());
    WerkbankFarbBindung::binden(bedienelement, QPalette::Button, Farbpalette::tastenFlaeche());
    WerkbankFarbBindung::binden(bedienelement, QPalette::Text, Farbpalette::tinte());
    WerkbankFarbBindung::binden(bedienelement, QPalette::ButtonText, Farbpalette::tinte());
    WerkbankFarbBindung::binden(bedienelement, QPalette::WindowText, Farbpalette::tinte());
    WerkbankFarbBindung::binden(bedienelement, QPalette::PlaceholderText, Farbpalette::tinteMittel());
    WerkbankFarbBindung::binden(bedienelement, QPalette::Window, Farbpalette::tastenKante());
    WerkbankFarbBindung::binden(bedienelement, QPalette::Highlight, Farbpalette::akzent());
}

} // namespace VerlaufEingabe
