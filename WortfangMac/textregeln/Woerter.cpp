/*
 * Splits text into words at whitespace and classifies single words by their spelling. Words from
 * the splitter keep their punctuation, and the comparison form drops it afterwards, so the marks
 * at a word's end can still be read in between. The lookups at either end of a text run the same
 * splitter over a growing window. Nothing here keeps state between calls apart from one constant
 * table.
 */
#include "textregeln/Woerter.h"

#include "textregeln/Grapheme.h"
#include "textregeln/Graphemfolge.h"
#include "textregeln/Schreibung.h"
#include "textregeln/Textnormalisierung.h"
#include "textregeln/Zeichenklassen.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace PoliturNachbereitung {

QStringList woerterZerlegen(const QString& text)
{
    const Graphemfolge z(text);
    QStringList woerter;
    qsizetype anfang = 0;
    // Runs one step past the last character, so the end of the text closes the last word like a
    // space. In "a  b" the second space finds i equal to anfang and adds nothing.
    for (qsizetype i = 0; i <= z.size(); ++i) {
        if (i < z.size() && !Zeichenklassen::leerraum(z.ersterSkalar(i)))
            continue;
        if (i > anfang)
            woerter.append(z.abschnitt(anfang, i).toString());
        anfang = i + 1;
    }
    return woerter;
}

QStringList letzteWoerter(QStringView text, qsizetype anzahl)
{
    // A growing window at the end: its last words are whole once another word precedes them.
    for (qsizetype fenster = 64;; fenster *= 4) {
        const bool ganz = fenster >= text.size();
        QStringView teil = ganz ? text : text.right(fenster);
        // A window that starts inside a surrogate pair would begin with half a character.
        if (!ganz && teil.front().isLowSurrogate())
            teil = teil.mid(1);
        const QStringList woerter = woerterZerlegen(teil.toString());
        // One word more than asked for is required, since the window may have cut the first one.
        if (ganz || woerter.size() > anzahl)
            return woerter.mid(std::max<qsizetype>(0, woerter.size() - anzahl));
    }
}

QString letztesWort(QStringView text)
{
    return letzteWoerter(text, 1).value(0);
}

QStringList ersteWoerter(QStringView text, qsizetype anzahl)
{
    for (qsizetype fenster = 64;; fenster *= 4) {
        const bool ganz = fenster >= text.size();
        QStringView teil = ganz ? text : text.left(fenster);
        if (!ganz && teil.back().isHighSurrogate())
            teil.chop(1);
        const QStringList woerter = woerterZerlegen(teil.toString());
        // Here the last word may be cut, so it must be a surplus one.
        if (ganz || woerter.size() > anzahl)
            return woerter.mid(0, anzahl);
    }
}

QString normalform(QStringView wort)
{
    return Zeichenklassen::trimmen(Schreibung::klein(wort), Zeichenklassen::satzzeichen).toString();
}

QStringView endzeichen(QStringView wort)
{
    return wort.mid(Zeichenklassen::trimmenEnde(wort, Zeichenklassen::satzzeichen).size());
}

bool istZahlwortOderZahl(QStringView wort)
{
    const QString n = normalform(wort);
    return (!n.isEmpty() && Zeichenklassen::zahlzeichen(Zeichenklassen::ersterSkalar(n))) ||
           Textnormalisierung::istZahlwort(n);
}

bool istZiffernOrdnungszahl(QStringView wort)
{
    static const QSet<QString> endungen{u"te"_s,  u"ten"_s,  u"ter"_s,  u"tes"_s,  u"tem"_s,
                                        u"ste"_s, u"sten"_s, u"ster"_s, u"stes"_s, u"stem"_s};
    qsizetype ziffern = 0;
    while (ziffern < wort.size() && Zeichenklassen::zahlzeichen(wort[ziffern].unicode()))
        ++ziffern;
    if (ziffern == 0)
        return false;
    const QStringView rest = wort.mid(ziffern);
    // "20ste" leaves "ste" and matches; a bare "20" leaves nothing and does not.
    return rest == u"." || endungen.contains(Schreibung::klein(rest));
}

bool wieNomenGeschrieben(QStringView wort)
{
    const QStringView erstes = Grapheme::erstes(wort);
    return Zeichenklassen::istGross(erstes) &&
           Zeichenklassen::einige(wort.mid(erstes.size()), Zeichenklassen::kleinbuchstabe);
}

QStringList normalformen(const QStringList& woerter)
{
    QStringList formen;
    formen.reserve(woerter.size());
    // Punctuation-only words stay as empty entries, so indexes match those of the input.
    for (const QString& w : woerter)
        formen.append(normalform(w));
    return formen;
}

} // namespace PoliturNachbereitung
