/*
 * Cuts a text into tokens in one pass from left to right and holds the constant tables by which
 * the reader interprets them. At each position zerlegen tries digits first, then letters, then a
 * single character. A token keeps its place in the original text, so that the reader can cut a
 * number's own wording back out of it. Blanks and hyphens leave no token, which makes the words
 * around them neighbours in the list. The word tables are looked up exactly and expect lower-cased
 * words, as word tokens hold them.
 */
#include "textregeln/ZahlenleserZerlegung.h"

#include "textregeln/Schreibung.h"

using namespace Qt::StringLiterals;

namespace Zahlenleser::Zerlegung {

namespace {

bool wortzeichen(QChar c)
{
    // Marks count too, so that an umlaut written as a base letter and a combining mark does not
    // split its word.
    return c.isLetter() || c.isMark();
}

// What may stand between the digit groups of one written number: "1.250", "3,50", "14:30",
// "1’250", "1 250" with a no-break space.
bool gruppenTrenner(QChar c)
{
    // The ordinary blank is not among them: "1 250" typed with one gives two digit tokens.
    return c == u'.' || c == u',' || c == u':' || c == u'\'' || c == u'’' || c == u'\u00A0' || c == u'\u202F';
}

bool bindestrich(QChar c)
{
    // A dash such as U+2013 is no hyphen here; it becomes a separator token and so ends a number.
    return c == u'-' || c == u'\u2010';
}

// The end of the digits from `i`, no further than `grenze`.
qsizetype ziffernEnde(const QString& text, qsizetype i, qsizetype grenze)
{
    while (i < grenze && text[i].isDigit())
        ++i;
    return i;
}

} // namespace

QList<Token> zerlegen(const QString& text)
{
    QList<Token> liste;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c.isDigit()) {
            Token t{Token::Art::ziffern, QString(), i, i};
            // The limit counts from the start of this token and includes separators. A run of 100
            // digits gives tokens of 40, 40 and 20.
            const qsizetype grenze = std::min(n, i + hoechsteZahlLaenge);
            qsizetype j = ziffernEnde(text, i, grenze);
            // A group is taken whole or not at all: the next number begins at its separator.
            while (j + 1 < grenze && gruppenTrenner(text[j]) && text[j + 1].isDigit()) {
                // With 38 digits, a point and "250", this group would be cut at the limit after
                // "2". The token then ends after the 38 digits, the point becomes a separator and
                // "250" a token of its own.
                const qsizetype gruppenEnde = ziffernEnde(text, j + 1, grenze);
                if (gruppenEnde == grenze && gruppenEnde < n && text[gruppenEnde].isDigit())
                    break;
                j = gruppenEnde;
            }
            t.text = text.mid(i, j - i);
            t.ende = j;
            if (j < n && wortzeichen(text[j])) {
                // For "20ste" the text stays "20" while the end moves behind the letters. They get
                // no word token, and `einfach` refuses such a token as a plain number.
                t.endung = true;
                while (j < n && wortzeichen(text[j]))
                    ++j;
                t.ende = j;
            }
            liste.append(t);
            i = j;
            continue;
        }
        if (wortzeichen(c)) {
            qsizetype j = i;
            while (j < n && wortzeichen(text[j]))
                ++j;
            // Lower-casing can change a word's length, so start and end are taken from the
            // original text and not from the token's. The hyphen of a shortened word lies outside
            // the token and is dropped in the next round; in "zwei-tausend" a letter follows it,
            // so nothing is marked.
            Token t{Token::Art::wort, Schreibung::klein(QStringView(text).mid(i, j - i)), i, j};
            // "drei- oder viertausend", "zwei-, drei- oder viermal": the hyphen stands for an
            // ending the last word says.
            t.strich = j + 1 < n && bindestrich(text[j]) && (text[j + 1].isSpace() || text[j + 1] == u',');
            liste.append(t);
            i = j;
            continue;
        }
        if (einheitSymbole().contains(QString(c)))
            liste.append(Token{Token::Art::zeichen, QString(c), i, i + 1});
        else if (bruchZeichen(c))
            liste.append(Token{Token::Art::bruch, QString(c), i, i + 1});
        // Blanks and a hyphen join ("zwei-tausend"); everything else ends a number.
        else if (!(c.isSpace() && c != u'\n' && c != u'\r' && c != u'\u2028' && c != u'\u2029') && !bindestrich(c))
            liste.append(Token{Token::Art::trenner, QString(c), i, i + 1});
        // A line break has left a separator token by now, so "zwei" and "hundert" on two lines
        // stay two numbers, while on one line they are read as 200.
        ++i;
    }
    return liste;
}

// A word not listed gives an empty string from `value`, which `folge` takes as "no unit". The
// values are the keys that the rest of the reader compares, so a new spelling must map to an
// existing key to count as the same unit.
const QHash<QString, QString>& einheitWoerter()
{
    static const QHash<QString, QString> tabelle{{u"euro"_s, u"euro"_s},
                                                 {u"euros"_s, u"euro"_s},
                                                 {u"cent"_s, u"cent"_s},
                                                 {u"prozent"_s, u"prozent"_s},
                                                 // A change of a percentage, never the percentage.
                                                 {u"prozentpunkt"_s, u"prozentpunkt"_s},
                                                 {u"prozentpunkte"_s, u"prozentpunkt"_s},
                                                 {u"prozentpunkten"_s, u"prozentpunkt"_s},
                                                 {u"grad"_s, u"grad"_s},
                                                 {u"dollar"_s, u"dollar"_s},
                                                 {u"dollars"_s, u"dollar"_s},
                                                 {u"pfund"_s, u"pfund"_s},
                                                 {u"franken"_s, u"franken"_s},
                                                 // Measures, said or written short: "zwei Kilo" is "2 kg".
                                                 {u"kilo"_s, u"kilogramm"_s},
                                                 {u"kilogramm"_s, u"kilogramm"_s},
                                                 {u"kg"_s, u"kilogramm"_s},
                                                 {u"gramm"_s, u"gramm"_s},
                                                 {u"g"_s, u"gramm"_s},
                                                 {u"liter"_s, u"liter"_s},
                                                 {u"l"_s, u"liter"_s},
                                                 {u"milliliter"_s, u"milliliter"_s},
                                                 {u"ml"_s, u"milliliter"_s},
                                                 {u"meter"_s, u"meter"_s},
                                                 {u"m"_s, u"meter"_s},
                                                 {u"kilometer"_s, u"kilometer"_s},
                                                 {u"km"_s, u"kilometer"_s},
                                                 {u"zentimeter"_s, u"zentimeter"_s},
                                                 {u"cm"_s, u"zentimeter"_s},
                                                 {u"millimeter"_s, u"millimeter"_s},
                                                 {u"mm"_s, u"millimeter"_s}};
    return tabelle;
}

// Also decides in `zerlegen` which characters become unit tokens. A symbol must be a single UTF-16
// unit, as the lookup there is made with one QChar.
const QHash<QString, QString>& einheitSymbole()
{
    static const QHash<QString, QString> tabelle{
        {u"€"_s, u"euro"_s}, {u"%"_s, u"prozent"_s}, {u"°"_s, u"grad"_s}, {u"$"_s, u"dollar"_s}, {u"£"_s, u"pfund"_s}};
    return tabelle;
}

// Takes a unit key, not a word as written: "euros" gives false. `folge` reads a number from 1 to
// 99 after such a unit as hundredths, "drei Euro fünfzig" as 3 + 50 / 100 = 3.5; "cent" must stay
// out, having no smaller part.
bool waehrung(const QString& einheit)
{
    return einheit == u"euro" || einheit == u"dollar" || einheit == u"pfund" || einheit == u"franken";
}

// Singular and genitive forms, "woche" and "tages" but not "wochen", since "ein" does not count a
// plural.
const QSet<QString>& massNomen()
{
    static const QSet<QString> menge{
        u"sekunde"_s,   u"minute"_s,      u"stunde"_s,     u"viertelstunde"_s, u"tag"_s,   u"tages"_s,
        u"nacht"_s,     u"woche"_s,       u"monat"_s,      u"monats"_s,        u"jahr"_s,  u"jahres"_s,
        u"jahrzehnt"_s, u"jahrhundert"_s, u"kilo"_s,       u"kilogramm"_s,     u"gramm"_s, u"liter"_s,
        u"meter"_s,     u"kilometer"_s,   u"zentimeter"_s, u"millimeter"_s,    u"euro"_s,  u"dollar"_s,
        u"franken"_s,   u"pfund"_s,       u"cent"_s,       u"prozent"_s,       u"stück"_s, u"dutzend"_s,
        u"million"_s,   u"milliarde"_s};
    return menge;
}

// "eins" is left out; `einlesen` treats it by itself.
bool einWort(const QString& w)
{
    return w == u"ein" || w == u"eine" || w == u"einen" || w == u"einem" || w == u"einer" || w == u"eines";
}

// In such a case `einlesen` can step over "eins" and report success without adding a number to the
// list.
bool pronomenDanach(const QString& w)
{
    return w == u"der" || w == u"die" || w == u"das" || w == u"den" || w == u"dem" || w == u"des" || w == u"von" ||
           w == u"davon";
}

double multiplikator(const QString& w, bool nachZiffern)
{
    // The factor also steers `folge`: only from 1e6 on does it add a smaller number that follows,
    // as in "zwei Millionen dreihunderttausend", 2000000 + 300000.
    if (w == u"million" || w == u"millionen" || w == u"mio")
        return 1e6;
    if (w == u"milliarde" || w == u"milliarden" || w == u"mrd")
        return 1e9;
    // "2 Tausend"; in words "zwei tausend" is one number already.
    if (nachZiffern && w == u"tausend")
        return 1e3;
    if (w == u"dutzend")
        return 12;
    // Callers test for a value above 0 before they consume the word, so "no multiplier" must not
    // be 1.
    return 0;
}

int nenner(const QString& w)
{
    // The keys all end in "l", so taking one final "n" off a word cannot damage a key: "dritteln"
    // becomes "drittel" and gives 3.
    static const QHash<QString, int> tabelle{{u"drittel"_s, 3},       {u"viertel"_s, 4},      {u"fünftel"_s, 5},
                                             {u"fuenftel"_s, 5},      {u"sechstel"_s, 6},     {u"siebtel"_s, 7},
                                             {u"achtel"_s, 8},        {u"neuntel"_s, 9},      {u"zehntel"_s, 10},
                                             {u"zwölftel"_s, 12},     {u"zwanzigstel"_s, 20}, {u"hundertstel"_s, 100},
                                             {u"tausendstel"_s, 1000}};
    // "zu zwei Dritteln"
    return tabelle.value(w.endsWith(u'n') ? w.chopped(1) : w, 0);
}

// Inflected forms only; the bare "halb" belongs to clock times, where `uhrzeit` reads "halb drei".
bool halb(const QString& w)
{
    return w == u"halbe" || w == u"halben" || w == u"halbes" || w == u"halber" || w == u"halbem";
}

std::optional<std::pair<int, int>> bruchZeichen(QChar c)
{
    switch (c.unicode()) {
    case 0x00BD:
        return std::pair{1, 2};
    case 0x2153:
        return std::pair{1, 3};
    case 0x2154:
        return std::pair{2, 3};
    case 0x00BC:
        return std::pair{1, 4};
    case 0x00BE:
        return std::pair{3, 4};
    case 0x2155:
        return std::pair{1, 5};
    case 0x2156:
        return std::pair{2, 5};
    case 0x2157:
        return std::pair{3, 5};
    case 0x2158:
        return std::pair{4, 5};
    case 0x2159:
        return std::pair{1, 6};
    case 0x215A:
        return std::pair{5, 6};
    case 0x215B:
        return std::pair{1, 8};
    case 0x215C:
        return std::pair{3, 8};
    case 0x215D:
        return std::pair{5, 8};
    case 0x215E:
        return std::pair{7, 8};
    default:
        // Doubles as the test in `zerlegen`: a fraction character without an entry, such as "⅐",
        // becomes a separator there.
        return std::nullopt;
    }
}

bool genau(QStringView ziffern)
{
    // A double holds whole numbers exactly up to 2^53, about 9.007 · 10^15. All of 15 digits lie
    // below that, but 9007199254740993, with 16, would round to its neighbour. The size counts
    // characters, so separators must be gone before the call.
    return ziffern.size() <= 15;
}

} // namespace Zahlenleser::Zerlegung
