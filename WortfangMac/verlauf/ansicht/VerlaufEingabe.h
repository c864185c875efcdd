#pragma once

#include <QString>

class QLineEdit;
class QWidget;

// The text fields of the history window (search, word correction) in the palette's colours, so they
// follow a forced appearance like the rest of the window.
namespace VerlaufEingabe {

QLineEdit* feld(const QString& platzhalter, QWidget* eltern);
// Puts a field, picker or other control on the palette's field colours.
void faerben(QWidget* bedienelement);

} // namespace VerlaufEingabe
