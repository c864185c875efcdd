/*
 * Classifies characters by whole Unicode scalars instead of UTF-16 units. Two readers, one
 * forwards and one backwards, join surrogate pairs, and the functions over a text step through it
 * with them. Those take the class as a function pointer, so that a test for one scalar serves for
 * searching, replacing and trimming alike. Properties beyond ASCII come mostly from ICU, and case
 * mapping of longer characters from Schreibung. No state is kept between calls.
 */
#include "textregeln/Zeichenklassen.h"

#include "textregeln/Schreibung.h"

#include <QChar>

#include <unicode/uchar.h>

namespace {

// Reads the scalar at `i` and moves `i` past it; a lone surrogate reads as itself.
char32_t vorwaerts(QStringView text, qsizetype& i)
{
    // `i` must lie inside the text. For U+1F600, stored as D83D DE00, the result is 0x1F600 and
    // `i` moves by two.
    const char16_t c = text[i].unicode();
    ++i;
    if (QChar::isHighSurrogate(c) && i < text.size() && QChar::isLowSurrogate(text[i].unicode()))
        return QChar::surrogateToUcs4(c, text[i++].unicode());
    return c;
}

// Reads the scalar that ends at `i` and moves `i` before it.
char32_t rueckwaerts(QStringView text, qsizetype& i)
{
    // `i` must be above 0, as it is the position behind the scalar.
    --i;
    const char16_t c = text[i].unicode();
    if (QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(text[i - 1].unicode())) {
        --i;
        return QChar::surrogateToUcs4(text[i].unicode(), c);
    }
    return c;
}

} // namespace

char32_t Zeichenklassen::ersterSkalar(QStringView text)
{
    // 0 stands for "no character" and cannot be told from a text that begins with U+0000.
    if (text.isEmpty())
        return 0;
    qsizetype i = 0;
    return vorwaerts(text, i);
}

char32_t Zeichenklassen::letzterSkalar(QStringView text)
{
    if (text.isEmpty())
        return 0;
    qsizetype i = text.size();
    return rueckwaerts(text, i);
}

bool Zeichenklassen::leerraum(char32_t c)
{
    if (c < 0x80)
        return c == u' ' || (c >= 0x09 && c <= 0x0D);
    return u_isUWhiteSpace(UChar32(c));
}

bool Zeichenklassen::zeilenumbruch(char32_t c)
{
    // Judges single scalars, so CR followed by LF counts as two breaks.
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool Zeichenklassen::buchstabe(char32_t c)
{
    if (c < 0x80)
        return asciiBuchstabe(c);
    // The Alphabetic property is wider than the letters: Roman numeral characters such as "Ⅳ" have
    // it too.
    return u_isUAlphabetic(UChar32(c));
}

bool Zeichenklassen::zahlzeichen(char32_t c)
{
    if (c < 0x80)
        return c >= u'0' && c <= u'9';
    // Any numeric type counts, so "½", "²" and "三" pass as well; do not take a match for a decimal
    // digit.
    return u_getIntPropertyValue(UChar32(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool Zeichenklassen::wortzeichen(char32_t c)
{
    return c == u'_' || buchstabe(c) || zahlzeichen(c);
}

bool Zeichenklassen::satzzeichen(char32_t c)
{
    // Follows the Unicode category: "%" is punctuation, while "€" and "+" are symbols.
    return (U_GET_GC_MASK(UChar32(c)) & U_GC_P_MASK) != 0;
}

bool Zeichenklassen::symbol(char32_t c)
{
    return (U_GET_GC_MASK(UChar32(c)) & U_GC_S_MASK) != 0;
}

bool Zeichenklassen::zeilenLeerraum(char32_t c)
{
    return c == u'\t' || u_charType(UChar32(c)) == U_SPACE_SEPARATOR;
}

bool Zeichenklassen::blank(char32_t c)
{
    return c == u' ' || c == u'\t';
}

bool Zeichenklassen::leerraumOderUmbruch(char32_t c)
{
    // Tab, line feed and their like are control characters by category, so the separator mask
    // below would miss them.
    if (c == u'\t' || (c >= 0x0A && c <= 0x0D) || c == 0x85)
        return true;
    return (U_GET_GC_MASK(UChar32(c)) & U_GC_Z_MASK) != 0;
}

bool Zeichenklassen::grossbuchstabe(char32_t c)
{
    // A titlecase character such as "ǅ" is neither upper nor lower case.
    return u_isUUppercase(UChar32(c));
}

bool Zeichenklassen::kleinbuchstabe(char32_t c)
{
    return u_isULowercase(UChar32(c));
}

bool Zeichenklassen::asciiBuchstabe(char32_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

namespace {

bool einSkalar(QStringView zeichen)
{
    // A lone surrogate counts as one scalar, just as `vorwaerts` reads it.
    return zeichen.size() == 1 || (zeichen.size() == 2 && zeichen[0].isHighSurrogate() && zeichen[1].isLowSurrogate());
}

} // namespace

bool Zeichenklassen::istGross(QStringView zeichen)
{
    if (zeichen.isEmpty())
        return false;
    if (einSkalar(zeichen))
        return grossbuchstabe(ersterSkalar(zeichen));
    // For several scalars, such as "A" with a combining diaeresis. The second condition rejects
    // text without case, which upper-casing leaves unchanged too.
    return Schreibung::gross(zeichen) == zeichen && Schreibung::klein(zeichen) != zeichen;
}

bool Zeichenklassen::istKlein(QStringView zeichen)
{
    if (zeichen.isEmpty())
        return false;
    if (einSkalar(zeichen))
        return kleinbuchstabe(ersterSkalar(zeichen));
    return Schreibung::klein(zeichen) == zeichen && Schreibung::gross(zeichen) != zeichen;
}

bool Zeichenklassen::alle(QStringView text, bool (*klasse)(char32_t))
{
    // `vorwaerts` advances `i`, hence no step in the loop head. An empty text gives true here, but
    // false in `einige`.
    for (qsizetype i = 0; i < text.size();) {
        if (!klasse(vorwaerts(text, i)))
            return false;
    }
    return true;
}

bool Zeichenklassen::einige(QStringView text, bool (*klasse)(char32_t))
{
    for (qsizetype i = 0; i < text.size();) {
        if (klasse(vorwaerts(text, i)))
            return true;
    }
    return false;
}

QString Zeichenklassen::ersetzen(QStringView text, bool (*klasse)(char32_t), QStringView ersatz)
{
    QString ergebnis;
    ergebnis.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        // The start is kept because a scalar may take two units, which must be copied together.
        // Each match is replaced by itself: two blanks become two replacements.
        const qsizetype anfang = i;
        if (klasse(vorwaerts(text, i)))
            ergebnis += ersatz;
        else
            ergebnis += text.mid(anfang, i - anfang);
    }
    return ergebnis;
}

QStringView Zeichenklassen::trimmenAnfang(QStringView text, bool (*klasse)(char32_t))
{
    qsizetype i = 0;
    while (i < text.size()) {
        // Works on a copy, so that the first scalar outside the class stays in the result. That is
        // a view into `text` and lives no longer than its characters.
        qsizetype naechster = i;
        if (!klasse(vorwaerts(text, naechster)))
            break;
        i = naechster;
    }
    return text.mid(i);
}

QStringView Zeichenklassen::trimmenEnde(QStringView text, bool (*klasse)(char32_t))
{
    qsizetype i = text.size();
    while (i > 0) {
        qsizetype vorher = i;
        if (!klasse(rueckwaerts(text, vorher)))
            break;
        i = vorher;
    }
    return text.left(i);
}

QStringView Zeichenklassen::trimmen(QStringView text, bool (*klasse)(char32_t))
{
    // If everything matches, the first call leaves an empty view and the second has nothing to
    // read.
    return trimmenEnde(trimmenAnfang(text, klasse), klasse);
}
