#pragma once

#include "erscheinung/Farbe.h"

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class WerkbankFusstext;
class WerkbankPlatte;
class WerkbankZonenkopf;

// The pieces every settings tab is built from, so all tabs share one look: a scrolling page of
// sections, each a header, a card of rows and a footnote; label-and-control rows; message lines.
namespace TabBausteine {

inline constexpr int seitenRand = 16;
inline constexpr int seitenRandOben = 14;
inline constexpr int abschnittsAbstand = 18;
inline constexpr int zeilenHoehe = 26;

// A tab's page: a vertical scroll area (indicators visible) over the window's ground, holding a
// column with 16 points at the sides and 14 at top and bottom. Add sections to `spalte`.
struct Seite {
    QScrollArea* flaeche = nullptr;
    QWidget* inhalt = nullptr;
    QVBoxLayout* spalte = nullptr;
};
Seite seite(QWidget* tab);
// Ends the page: the sections keep their height, the rest stays empty.
void seiteAbschliessen(const Seite& seite);

// One section: the header, the card (inset 10) and, when `fusstext` is given, the footnote.
struct Abschnitt {
    QWidget* widget = nullptr;
    WerkbankZonenkopf* kopf = nullptr;
    WerkbankPlatte* platte = nullptr;
    WerkbankFusstext* fuss = nullptr;
};
Abschnitt abschnitt(const Seite& seite, const QString& titel, const QString& fusstext = QString());
// The same with a header of its own in place of the kit's (an engine card's choice row).
Abschnitt abschnitt(const Seite& seite, QWidget* kopf, const QString& fusstext = QString());
// Changes a footnote's text and emphasis.
void fussSetzen(WerkbankFusstext* fuss, const QString& text, bool scharf);

// A label at the left in the primary ink, a flexible space of at least 8, the control at the right;
// centred vertically, 9 apart, at least 26 high.
QWidget* zeile(const QString& titel, QWidget* bedienung, QWidget* eltern = nullptr);
// Sets a field's placeholder and widens the field, where it is narrower, to show all of it.
void platzhalterSetzen(QLineEdit* feld, const QString& text);
// The ink of a field's example text: well lighter than what is typed, so an example never reads
// as a value.
const Farbe& platzhalter();

// A text in a palette colour, wrapping, plain; `groesse` 0 keeps the surrounding size.
QLabel* text(const QString& inhalt, const Farbe& farbe, int groesse = 0, QWidget* eltern = nullptr);

// A message under a control: 11-point text over the full width, selectable; as a warning in the
// warning ink, inset 9 and 5 and marked by the warning colour, otherwise plain in the secondary ink.
class Meldung : public QWidget {
    Q_OBJECT
public:
    explicit Meldung(QWidget* eltern = nullptr);
    void setzen(const QString& text, bool warnung);
    QString text() const;
    bool warnung() const { return m_warnung; }

private:
    QLabel* m_leise;
    QLabel* m_warnText;
    QWidget* m_warnKasten;
    bool m_warnung = false;
};

} // namespace TabBausteine
