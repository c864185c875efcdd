#pragma once

#include "textregeln/Zahlenleser.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <optional>

// The pieces the number reader (Zahlenleser.h) cuts a text into, and the word tables it reads them
// by. Its own; pure functions over constant tables, any thread.
namespace Zahlenleser::Zerlegung {

struct Token {
    enum class Art : quint8 {
        wort,    // lower-cased
        ziffern, // digits with the separators between them
        zeichen, // a unit symbol: "€", "%"
        bruch,   // a fraction character: "½", "¾"
        trenner, // anything else that ends a number
    };
    Art art = Art::trenner;
    QString text;
    qsizetype anfang = 0;
    qsizetype ende = 0;
    bool endung = false; // digits with letters right after them: "3ten", "20ste", "3mal"
    bool strich = false; // a word a hyphen shortened: the "drei" of "drei- oder viertausend"
};

// The most characters one written number takes, digits and separators: "1.250.000,50",
// "0171 234567", "12.03.2024" fit many times over. A longer run of digits and separators is no
// one number; it is read in pieces, so that no reading grows with the length of such a run.
constexpr qsizetype hoechsteZahlLaenge = 40;

QList<Token> zerlegen(const QString& text);

// `Zahlenleser::wort` of a word already lower-cased, as a token holds it.
std::optional<Zahlwort> wortKlein(const QString& klein);

// Unit words by their key: "kilo" and "kg" are "kilogramm", "Prozentpunkte" is "prozentpunkt".
const QHash<QString, QString>& einheitWoerter();
// Unit symbols by their key: "€" is "euro".
const QHash<QString, QString>& einheitSymbole();
bool waehrung(const QString& einheit);
// Nouns of time and measure that "ein" or "eine" before them counts: "noch eine Woche".
const QSet<QString>& massNomen();
// "ein", "eine", "einen" …
bool einWort(const QString& w);
// What "eins" before it makes a pronoun: "eins der besten", "eins von drei".
bool pronomenDanach(const QString& w);
// What a word after a number multiplies it by: "Millionen" 10⁶, "Dutzend" 12; 0 for none.
double multiplikator(const QString& w, bool nachZiffern);
// The denominator a fraction word names ("drittel" 3, "vierteln" 4, "hundertstel" 100); 0 for none.
int nenner(const QString& w);
// "halbe", "halbes", "halben" …: the half that "ein" or "eine" before it counts.
bool halb(const QString& w);
// A fraction character as numerator and denominator: "¾" is 3 and 4.
std::optional<std::pair<int, int>> bruchZeichen(QChar c);
// Whether a run of digits is a value a double holds exactly: up to 15 digits. A longer one (a
// grouped number of 19 digits, an account number) is compared digit by digit, never as a value
// that an overflow or rounding would make equal to another.
bool genau(QStringView ziffern);

} // namespace Zahlenleser::Zerlegung
