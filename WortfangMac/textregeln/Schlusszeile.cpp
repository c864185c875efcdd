/*
 * Moves a closing at the end of a dictated text to its own line, and cuts a long text in two near
 * its middle. zeichenDurchgang searches a lower-cased copy for the phrases, carries the hit back
 * to the original spelling and rebuilds the text around it. kommaVorKonjunktion picks an index in
 * a word list instead. The two functions don't depend on each other; the word tables are constant
 * and built on first use.
 */
#include "textregeln/Schlusszeile.h"

#include "textregeln/Grapheme.h"
#include "textregeln/Schreibung.h"
#include "textregeln/Segmentierung.h"
#include "textregeln/Woerter.h"
#include "textregeln/Zeichenklassen.h"

using namespace Qt::StringLiterals;

namespace PoliturNachbereitung {

// Entries must be lower case, because they are searched for in lower-cased text. The first phrase
// found with at most two words after it decides the result.
const QStringList& grussZeilenFormeln()
{
    static const QStringList liste{u"mit freundlichen grüßen"_s,
                                   u"mit freundlichem gruß"_s,
                                   u"mit besten grüßen"_s,
                                   u"viele grüße"_s,
                                   u"liebe grüße"_s,
                                   u"beste grüße"_s,
                                   u"schöne grüße"_s,
                                   u"herzliche grüße"_s,
                                   u"freundliche grüße"_s};
    return liste;
}

const QSet<QString>& bindeWoerter()
{
    static const QSet<QString> menge{u"und"_s, u"sowie"_s, u"and"_s};
    return menge;
}

const QSet<QString>& teilungsWoerter()
{
    static const QSet<QString> menge{u"und"_s,  u"also"_s, u"aber"_s,    u"dann"_s,    u"sondern"_s,
                                     u"oder"_s, u"denn"_s, u"deshalb"_s, u"außerdem"_s};
    return menge;
}

const QSet<QString>& nebensatzWoerter()
{
    static const QSet<QString> menge{u"weil"_s, u"dass"_s};
    return menge;
}

namespace {

bool wortzeichenVor(QStringView text, qsizetype position)
{
    return position > 0 && Zeichenklassen::wortzeichen(Zeichenklassen::letzterSkalar(text.left(position)));
}

bool wortzeichenNach(QStringView text, qsizetype position)
{
    return position < text.size() && Zeichenklassen::wortzeichen(Zeichenklassen::ersterSkalar(text.mid(position)));
}

// The last occurrence of the phrase that stands as whole words.
qsizetype letztesGanzesVorkommen(const QString& klein, const QString& phrase)
{
    // Each rejected hit moves the search one position further back. A hit at 0 makes ab -1, which
    // must end the loop: lastIndexOf would read -1 as the last character and start over.
    for (qsizetype ab = klein.size(); ab >= 0;) {
        const qsizetype pos = klein.lastIndexOf(phrase, ab);
        if (pos < 0)
            return -1;
        if (!wortzeichenVor(klein, pos) && !wortzeichenNach(klein, pos + phrase.size()))
            return pos;
        ab = pos - 1;
    }
    return -1;
}

// The same character position in the original text. Lower-casing keeps the characters but may
// change the number of UTF-16 units ("İ" -> "i̇"), so positions are carried over by character.
qsizetype imOriginal(const QString& text, const QString& klein, qsizetype position)
{
    if (text.size() == klein.size())
        return position;
    // The characters before the position are counted in the lower-cased text, and that count picks
    // the boundary in the original.
    const qsizetype zeichen = Grapheme::anzahl(QStringView(klein).left(position));
    const QList<qsizetype> grenzen = Grapheme::grenzen(text);
    return grenzen[std::min<qsizetype>(zeichen, grenzen.size() - 1)];
}

qsizetype nichtLeereWoerter(QStringView text)
{
    qsizetype n = 0;
    for (const QString& w : woerterZerlegen(text.toString())) {
        if (!normalform(w).isEmpty())
            ++n;
    }
    return n;
}

} // namespace

QString zeichenDurchgang(const QString& text)
{
    const QString klein = Schreibung::klein(text);
    for (const QString& phrase : grussZeilenFormeln()) {
        const qsizetype imKlein = letztesGanzesVorkommen(klein, phrase);
        if (imKlein < 0 || nichtLeereWoerter(QStringView(klein).mid(imKlein + phrase.size())) > 2)
            continue;

        const qsizetype position = imOriginal(text, klein, imKlein);
        const QStringView kopf = QStringView(text).left(position);
        const QStringView luecke = kopf.mid(Zeichenklassen::trimmenEnde(kopf, Zeichenklassen::leerraum).size());
        if (Zeichenklassen::einige(luecke, Zeichenklassen::zeilenumbruch))
            return text;
        // From here on a return gives up the whole pass, with no later phrase tried. The empty
        // test must come first, since kopfWoerter.last() needs a word.
        QString h = Zeichenklassen::ohneRand(kopf).toString();
        const QStringView letztes = Grapheme::letztes(h);
        if (h.isEmpty() || letztes == u"." || letztes == u"!" || letztes == u"?" || letztes == u"\u2026" ||
            letztes == u":")
            return text;
        const QStringList kopfWoerter = woerterZerlegen(h);
        if (bindeWoerter().contains(normalform(kopfWoerter.last())))
            return text;
        // The full stop added below replaces a comma or semicolon: "Bis morgen, viele grüße Tom"
        // becomes "Bis morgen." and "Viele grüße Tom".
        if (h.endsWith(u',') || h.endsWith(u';'))
            h.chop(1);
        const QString rest = Zeichenklassen::ohneRand(QStringView(text).mid(position)).toString();
        const QStringView erstes = Grapheme::erstes(rest);
        return h + u".\n"_s + Schreibung::gross(erstes) + QStringView(rest).mid(erstes.size());
    }
    return text;
}

std::optional<std::pair<QString, QString>> kommaVorKonjunktion(const QString& text)
{
    const QStringList woerter = stueckeVon(text, leerstellenStuecke(text));
    const qsizetype n = woerter.size();
    if (n < 16)
        return std::nullopt;
    // The fractions are cut off: 16 words give the indexes 4 to 11 with the middle at 8.
    const auto lo = static_cast<qsizetype>(double(n) * 0.3);
    const auto hi = static_cast<qsizetype>(double(n) * 0.7);
    const qsizetype mitte = n / 2;

    // The second group is tried only when the window holds no word of the first, even if its word
    // is nearer the middle.
    for (const QSet<QString>* gruppe : {&teilungsWoerter(), &nebensatzWoerter()}) {
        qsizetype sieger = -1;
        for (qsizetype i = lo; i <= hi && i < n; ++i) {
            if (!gruppe->contains(normalform(woerter[i])))
                continue;
            // Only a strictly nearer word replaces the winner, so of 6 and 10 around a middle of 8
            // the earlier one stays.
            if (sieger < 0 || std::abs(i - mitte) < std::abs(sieger - mitte))
                sieger = i;
        }
        // Joining with single spaces shrinks runs of spaces and tabs to one.
        if (sieger > 0)
            return std::pair{woerter.mid(0, sieger).join(u' '), woerter.mid(sieger).join(u' ')};
    }
    return std::nullopt;
}

} // namespace PoliturNachbereitung
