/*
 * Rewrites a capitalised street name and the number after it as "name, blank, digits". A regular
 * expression finds the candidates; each one must then also occur in the raw transcript, and its
 * number must yield a value, either from ASCII digits or from the number-word tables. Only a
 * number given as a word is also judged by the text after it. Matches are handled from last to
 * first on a copy of the text, and one that fails a check stays as it was.
 */
#include "textregeln/Adressen.h"

#include "textregeln/Grapheme.h"
#include "textregeln/Muster.h"
#include "textregeln/Schreibung.h"
#include "textregeln/Zeichenklassen.h"

using namespace Qt::StringLiterals;

namespace PoliturNachbereitung {

const QHash<QString, int>& einerWoerter()
{
    // "ein" is here for compounds such as "einundzwanzig"; standing alone, `hausnummer` turns it
    // down as an article.
    static const QHash<QString, int> tabelle{{u"ein"_s, 1},    {u"eins"_s, 1}, {u"eine"_s, 1}, {u"zwei"_s, 2},
                                             {u"drei"_s, 3},   {u"vier"_s, 4}, {u"fünf"_s, 5}, {u"sechs"_s, 6},
                                             {u"sieben"_s, 7}, {u"acht"_s, 8}, {u"neun"_s, 9}};
    return tabelle;
}

const QHash<QString, int>& zehnerWoerter()
{
    static const QHash<QString, int> tabelle{
        {u"zehn"_s, 10},     {u"elf"_s, 11},      {u"zwölf"_s, 12},    {u"dreizehn"_s, 13}, {u"vierzehn"_s, 14},
        {u"fünfzehn"_s, 15}, {u"sechzehn"_s, 16}, {u"siebzehn"_s, 17}, {u"achtzehn"_s, 18}, {u"neunzehn"_s, 19},
        {u"zwanzig"_s, 20},  {u"dreißig"_s, 30},  {u"vierzig"_s, 40},  {u"fünfzig"_s, 50},  {u"sechzig"_s, 60},
        {u"siebzig"_s, 70},  {u"achtzig"_s, 80},  {u"neunzig"_s, 90}};
    return tabelle;
}

std::optional<int> zahlAusWort(const QString& wort)
{
    if (const auto it = einerWoerter().constFind(wort); it != einerWoerter().constEnd())
        return it.value();
    if (const auto it = zehnerWoerter().constFind(wort); it != zehnerWoerter().constEnd())
        return it.value();
    // Units come before tens: "dreiundzwanzig" splits at index 4 into "drei" and "zwanzig", 3 + 20
    // = 23.
    const qsizetype und = wort.indexOf(u"und"_s);
    if (und < 0)
        return std::nullopt;
    const auto einer = einerWoerter().constFind(wort.left(und));
    const auto zehner = zehnerWoerter().constFind(wort.mid(und + 3));
    // The tens table also holds 10 to 19, which form no compound, so "dreiundzehn" gives none.
    if (einer == einerWoerter().constEnd() || zehner == zehnerWoerter().constEnd() || zehner.value() <= 19)
        return std::nullopt;
    return einer.value() + zehner.value();
}

namespace {

// What may follow a house number given as a word: the end of the clause (end of the text, a line
// break, punctuation) or a one-letter suffix such as "b". Anything else makes the word an ordinary
// word of the sentence ("gering, zwei Tage").
bool schliesstHausnummer(QStringView danach)
{
    const QStringView rest = Zeichenklassen::trimmenAnfang(danach, Zeichenklassen::blank);
    if (rest.isEmpty())
        return true;
    const char32_t erstes = Zeichenklassen::ersterSkalar(rest);
    if (Zeichenklassen::zeilenumbruch(erstes) || Zeichenklassen::satzzeichen(erstes))
        return true;
    // A suffix letter counts only after a blank; without one the sizes are equal.
    if (rest.size() == danach.size() || !Zeichenklassen::buchstabe(erstes))
        return false;
    const QStringView buchstabe = Grapheme::erstes(rest);
    // In "zwölf b" nothing follows the "b", so it is a suffix; in "zwei Tage" the "a" after the
    // "T" shows a longer word.
    const QStringView folge = Grapheme::erstes(rest.mid(buchstabe.size()));
    return folge.isEmpty() || !Zeichenklassen::wortzeichen(Zeichenklassen::ersterSkalar(folge));
}

// The value of `nummer`, or none. Digits are taken whatever follows them and lose leading zeros
// ("007" -> 7); digits too large for 64 bits give none, so the text keeps them.
std::optional<qint64> hausnummer(QStringView nummer, QStringView danach)
{
    bool ascii = !nummer.isEmpty();
    for (const QChar c : nummer)
        ascii = ascii && c >= u'0' && c <= u'9';
    if (ascii) {
        bool ok = false;
        const qint64 wert = nummer.toLongLong(&ok);
        if (ok)
            return wert;
        return std::nullopt;
    }
    const QString wort = Schreibung::klein(nummer);
    if (wort == u"ein" || wort == u"eine" || !schliesstHausnummer(danach))
        return std::nullopt;
    if (const std::optional<int> wert = zahlAusWort(wort))
        return *wert;
    return std::nullopt;
}

} // namespace

QString adressenFormatieren(const QString& text, const QString& roh)
{
    // A match always begins where a word begins (the letters can reach back to it), so the pattern
    // says so and is not retried at every letter inside a word.
    static const Muster strasse(
        u"(?i)(?<!\\p{L})(\\p{L}+(?:straße|strasse|str\\.|weg|platz|allee|gasse|ring|damm|ufer|chaussee))\\s*,?\\s+(\\p{L}+|\\d+)"_s);
    if (!strasse.gueltig())
        return text;
    const QString rohKlein = Schreibung::klein(roh);
    const QList<Treffer> treffer = strasse.alle(text);
    QString ergebnis = text;
    // Backwards, because the places come from `text`: a replacement may change the length, but
    // only behind the matches still to come.
    for (auto it = treffer.crbegin(); it != treffer.crend(); ++it) {
        const QStringView name = it->in(ergebnis, 1);
        const QStringView nummer = it->in(ergebnis, 2);
        // The pattern ignores case, so the capital has to be checked here.
        if (name.isEmpty() || nummer.isEmpty() || !Zeichenklassen::istGross(Grapheme::erstes(name)))
            continue;
        if (!rohKlein.contains(Schreibung::klein(name)))
            continue;
        const std::optional<qint64> wert = hausnummer(nummer, QStringView(ergebnis).mid(it->bereich(2).ende()));
        if (!wert)
            continue;
        // The whole match is replaced, so a comma between name and number goes too.
        ergebnis.replace(it->anfang(), it->bereich().laenge, name.toString() + u' ' + QString::number(*wert));
    }
    return ergebnis;
}

} // namespace PoliturNachbereitung
