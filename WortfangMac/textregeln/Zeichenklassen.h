#pragma once

#include <QString>
#include <QStringView>

// Named character classes. The rules do not agree on what "whitespace", "letter" or "punctuation"
// mean, so every definition has its own name; pick the one the rule was written with. Predicates
// take one Unicode scalar; a rule that classifies a user-perceived character (a grapheme) looks at
// its first scalar: `Zeichenklassen::buchstabe(Zeichenklassen::ersterSkalar(zeichen))`.
namespace Zeichenklassen {

// The first / last scalar of a text; 0 for an empty text.
char32_t ersterSkalar(QStringView text);
char32_t letzterSkalar(QStringView text);

// Unicode White_Space, line breaks included (the polish's "whitespace character").
bool leerraum(char32_t c);
// U+000A..U+000D, U+0085, U+2028, U+2029 (the polish's "line-break character").
bool zeilenumbruch(char32_t c);
// Unicode Alphabetic (the polish's "letter").
bool buchstabe(char32_t c);
// Any Unicode numeric type: digits, also ½ and ² (the polish's "number character").
bool zahlzeichen(char32_t c);
// A letter, a number character or "_": where a word pattern puts its \b.
bool wortzeichen(char32_t c);
// General category P (Foundation's punctuation set).
bool satzzeichen(char32_t c);
// General category S (Foundation's symbol set).
bool symbol(char32_t c);
// Category Zs and TAB: blanks within a line (Foundation's whitespace set).
bool zeilenLeerraum(char32_t c);
// Space and TAB only: the blanks a rule trims next to a word it removes, leaving no-break spaces
// and line breaks where they are.
bool blank(char32_t c);
// Category Z, TAB, U+000A..U+000D, U+0085: what "trim whitespace and newlines" removes
// (Foundation's whitespacesAndNewlines).
bool leerraumOderUmbruch(char32_t c);
// Unicode Uppercase / Lowercase properties of one scalar.
bool grossbuchstabe(char32_t c);
bool kleinbuchstabe(char32_t c);
// ASCII letters only.
bool asciiBuchstabe(char32_t c);

// Upper / lower case of a whole user-perceived character: a single scalar by its property; a
// cluster when case mapping shows it.
bool istGross(QStringView zeichen);
bool istKlein(QStringView zeichen);

// Whether every / some scalar of the text belongs to the class.
bool alle(QStringView text, bool (*klasse)(char32_t));
bool einige(QStringView text, bool (*klasse)(char32_t));

// The text with every scalar of the class replaced by `ersatz` (removed when it is empty).
QString ersetzen(QStringView text, bool (*klasse)(char32_t), QStringView ersatz);

// Trimming removes scalars of the class from the ends (as Foundation's trimmingCharacters).
QStringView trimmen(QStringView text, bool (*klasse)(char32_t));
QStringView trimmenAnfang(QStringView text, bool (*klasse)(char32_t));
QStringView trimmenEnde(QStringView text, bool (*klasse)(char32_t));
// The common case: whitespace and line breaks at both ends.
inline QStringView ohneRand(QStringView text)
{
    return trimmen(text, leerraumOderUmbruch);
}

} // namespace Zeichenklassen
