#pragma once

#include "erscheinung/Farbe.h"

#include <QString>

class QFrame;
class QLabel;
class QWidget;

// The small pieces the onboarding pages are built from: texts in the window's fonts and palette
// colours (following the appearance), wrapping at their width, and dividers.
namespace OnboardingBausteine {

// The page title (title font, bold).
QLabel* titel(const QString& text, QWidget* eltern);
// Body text in the primary ink, wrapping.
QLabel* text(const QString& text, QWidget* eltern);
// Body text on one line, for rows beside other controls.
QLabel* zeile(const QString& text, QWidget* eltern);
// Footnote text (smaller) in a colour, wrapping.
QLabel* fusstext(const QString& text, const Farbe& farbe, QWidget* eltern);
// The same look for a label of a kind of its own.
QLabel* fusstext(QLabel* etikett, const Farbe& farbe);
QFrame* trenner(QWidget* eltern);
// Sets a label's text and shows it, or hides it for none.
void zeigen(QLabel* etikett, const std::optional<QString>& text);
// The orange of warnings and the secondary ink.
const Farbe& orange();
const Farbe& leise();

} // namespace OnboardingBausteine
