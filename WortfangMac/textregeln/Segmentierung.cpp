/*
 * Splits text into sentences, letter runs, words and dictated segments. The range functions share
 * zerschneiden and differ only in what separates; satzstuecke keeps the separating whitespace as
 * well. segmente runs a pattern over the spoken end words, asks zeichenwortIstNomen whether each
 * is a mark or a noun, and collects pieces and marks through anfuegen. The last two functions look
 * at the end of the text written so far. The pattern and tables are built once and stay constant.
 */
#include "textregeln/Segmentierung.h"

#include "textregeln/Grapheme.h"
#include "textregeln/Graphemfolge.h"
#include "textregeln/Muster.h"
#include "textregeln/Nominalgruppe.h"
#include "textregeln/Schreibung.h"
#include "textregeln/Woerter.h"
#include "textregeln/Zeichenklassen.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace PoliturNachbereitung {

// A character is classed by its first scalar alone, so combining marks after it make no
// difference. An empty view belongs to no class; the three functions below follow the same rule.
bool istZeilenumbruchZeichen(QStringView zeichen)
{
    return !zeichen.isEmpty() && Zeichenklassen::zeilenumbruch(Zeichenklassen::ersterSkalar(zeichen));
}

bool istLeerraumZeichen(QStringView zeichen)
{
    return !zeichen.isEmpty() && Zeichenklassen::leerraum(Zeichenklassen::ersterSkalar(zeichen));
}

bool istBuchstabe(QStringView zeichen)
{
    return !zeichen.isEmpty() && Zeichenklassen::buchstabe(Zeichenklassen::ersterSkalar(zeichen));
}

bool istZahlzeichen(QStringView zeichen)
{
    return !zeichen.isEmpty() && Zeichenklassen::zahlzeichen(Zeichenklassen::ersterSkalar(zeichen));
}

namespace {

bool istSatzende(QStringView z)
{
    return z == u"." || z == u"!" || z == u"?" || z == u"\u2026";
}

bool istSchlusszeichen(QStringView z)
{
    static constexpr QStringView zeichen = u".!?\u2026\"\u201C\u201D\u00AB\u00BB)";
    return z.size() == 1 && zeichen.contains(z[0]);
}

bool istOeffnend(QStringView z)
{
    static constexpr QStringView zeichen = u"\"\u201E\u00AB\u201C\u201A(";
    return z.size() == 1 && zeichen.contains(z[0]);
}

// Whitespace (line breaks are whitespace too).
bool trennt(const Graphemfolge& z, qsizetype i)
{
    return Zeichenklassen::leerraum(z.ersterSkalar(i));
}

// Returns the stretches between separators as start and length in the text. The loop runs one step
// past the last character so that the final stretch is closed too, and the separator test is
// skipped there. Neighbouring separators give no empty range: "a  b" cut at spaces yields {0, 1}
// and {3, 1}.
template <typename Trenner>
QList<Bereich> zerschneiden(const QString& text, Trenner istTrenner)
{
    const Graphemfolge z(text);
    QList<Bereich> stuecke;
    qsizetype anfang = 0;
    for (qsizetype i = 0; i <= z.size(); ++i) {
        if (i < z.size() && !istTrenner(z, i))
            continue;
        if (i > anfang)
            stuecke.append(Bereich{z.position(anfang), z.position(i) - z.position(anfang)});
        anfang = i + 1;
    }
    return stuecke;
}

} // namespace

// Text and separator of all the pieces, joined in order, give back the input exactly. A piece ends
// at a line break, or at a sentence end with its closing marks when whitespace or the end of the
// text follows.
QList<Satzstueck> satzstuecke(const QString& text)
{
    const Graphemfolge z(text);
    QList<Satzstueck> stuecke;
    qsizetype stueckAnfang = 0; // the current piece is always a contiguous run of the text
    // Closes the piece at k, takes all whitespace from there as its separator and returns where
    // the next piece starts.
    auto abschliessen = [&](qsizetype k) {
        qsizetype j = k;
        while (j < z.size() && trennt(z, j))
            ++j;
        if (k > stueckAnfang || j > k)
            stuecke.append(Satzstueck{z.abschnitt(stueckAnfang, k).toString(), z.abschnitt(k, j).toString()});
        stueckAnfang = j;
        return j;
    };

    qsizetype i = 0;
    while (i < z.size()) {
        // This moves on only because a line break counts as whitespace; otherwise abschliessen
        // would return i again and the loop would never end.
        if (Zeichenklassen::zeilenumbruch(z.ersterSkalar(i))) {
            i = abschliessen(i);
            continue;
        }
        if (!istSatzende(z[i])) {
            ++i;
            continue;
        }
        // Closing marks stay with their sentence: in `"Ja!" Er geht` the first piece is `"Ja!"`
        // and its separator the space.
        qsizetype folge = i + 1;
        while (folge < z.size() && istSchlusszeichen(z[folge]))
            ++folge;
        // A single full stop after a digit is taken as an ordinal or date, so "am 3. Mai" stays in
        // one piece. With a further mark after it, as in "3.)", the piece can end.
        const bool nachZahl =
            z[i] == u"." && folge == i + 1 && i > 0 && Zeichenklassen::zahlzeichen(z.ersterSkalar(i - 1));
        if (nachZahl || (folge < z.size() && !trennt(z, folge))) {
            i = folge;
            continue;
        }
        i = abschliessen(folge);
    }
    if (z.size() > stueckAnfang)
        stuecke.append(Satzstueck{z.abschnitt(stueckAnfang, z.size()).toString(), QString()});
    return stuecke;
}

QList<Bereich> buchstabenLaeufe(const QString& text)
{
    return zerschneiden(
        text, [](const Graphemfolge& z, qsizetype i) { return !Zeichenklassen::buchstabe(z.ersterSkalar(i)); });
}

// Unlike satzstuecke this cuts at every end mark, also after a number: "am 3. Mai" gives "am 3"
// and " Mai". The marks are dropped and surrounding spaces kept.
QList<Bereich> saetze(const QString& text)
{
    return zerschneiden(text, [](const Graphemfolge& z, qsizetype i) { return istSatzende(z[i]) || z[i] == u"\n"; });
}

// Line breaks don't separate here, so "a\nb" is one piece.
QList<Bereich> leerstellenStuecke(const QString& text)
{
    return zerschneiden(text, [](const Graphemfolge& z, qsizetype i) { return z[i] == u" " || z[i] == u"\t"; });
}

// The ranges must come from this same text, as they are only positions in it.
QStringList stueckeVon(const QString& text, const QList<Bereich>& bereiche)
{
    QStringList liste;
    liste.reserve(bereiche.size());
    for (const Bereich& b : bereiche)
        liste.append(b.text(text));
    return liste;
}

// The words must be in lower case, since endwortZeichen is asked with the lower-cased match.
const QList<std::pair<QString, QString>>& segmentEndwoerter()
{
    static const QList<std::pair<QString, QString>> tabelle{
        {u"neuer absatz"_s, u"\n\n"_s},  {u"neue zeile"_s, u"\n"_s},      {u"zeilenumbruch"_s, u"\n"_s},
        {u"fragezeichen"_s, u"?"_s},     {u"ausrufezeichen"_s, u"!"_s},   {u"new paragraph"_s, u"\n\n"_s},
        {u"new line"_s, u"\n"_s},        {u"line break"_s, u"\n"_s},      {u"question mark"_s, u"?"_s},
        {u"exclamation mark"_s, u"!"_s}, {u"exclamation point"_s, u"!"_s}};
    return tabelle;
}

namespace {

// The whitespace before the word belongs to the match, the whitespace after it is only looked at.
// That leaves it for the next match, so two end words in a row are both found. Group 1 is the word
// alone.
const Muster& endwortMuster()
{
    static const Muster muster = [] {
        QStringList woerter;
        for (const auto& [wort, zeichen] : segmentEndwoerter())
            woerter.append(Muster::maskieren(wort));
        // A mark the recogniser wrote directly after the end word belongs to the match, so it does
        // not survive next to the spoken one ("Fragezeichen." is "?", not "?.").
        return Muster(u"(?i)(?:^|\\s)("_s + woerter.join(u'|') + u")(?:[.,;](?=$|\\s))?(?=$|\\s|[.,!?;:])"_s);
    }();
    return muster;
}

const QHash<QString, QString>& endwortZeichen()
{
    static const QHash<QString, QString> tabelle = [] {
        QHash<QString, QString> t;
        for (const auto& [wort, zeichen] : segmentEndwoerter())
            t.insert(wort, zeichen);
        return t;
    }();
    return tabelle;
}

bool nurSatzzeichen(QStringView text)
{
    return !text.isEmpty() && Zeichenklassen::alle(text, [](char32_t c) {
        return Zeichenklassen::satzzeichen(c) || Zeichenklassen::leerraum(c);
    });
}

// Adds a piece and the mark that followed it. A piece of punctuation alone joins the segment before
// it; when that one already carries a spoken mark, the written one gives way.
void anfuegen(QList<Segment>& liste, const QString& stueck, const QString& zeichen)
{
    // After "Kommst du Fragezeichen!" the leftover "!" is dropped, because the segment already
    // ends in "?".
    if (!stueck.isEmpty() && nurSatzzeichen(stueck) && !liste.isEmpty()) {
        if (liste.last().abschluss.isEmpty())
            liste.last().text += stueck;
        liste.last().abschluss += zeichen;
        return;
    }
    // An empty piece means two end words in a row, and the marks add up: "Fragezeichen neue Zeile"
    // ends the segment with "?" and a line break. Before the first segment there is nothing to
    // carry the mark, and it is dropped.
    if (!stueck.isEmpty())
        liste.append(Segment{stueck, zeichen});
    else if (!liste.isEmpty())
        liste.last().abschluss += zeichen;
}

// "Fragezeichen Punkt": a full stop said right after a spoken question or exclamation mark adds
// nothing and goes, unless it gives the time or a number's place ("Fragezeichen Punkt zwölf").
QString ohneNachgesprochenenPunkt(const QList<Segment>& liste, const QString& stueck)
{
    if (liste.isEmpty() || !(liste.last().abschluss.endsWith(u'?') || liste.last().abschluss.endsWith(u'!')))
        return stueck;
    const QStringList woerter = ersteWoerter(stueck, 2);
    if (woerter.isEmpty() || normalform(woerter.first()) != u"punkt")
        return stueck;
    if (woerter.size() > 1 && (istZahlwortOderZahl(woerter[1]) || normalform(woerter[1]) == u"uhr"))
        return stueck;
    // The word is looked up as written, not normalised, so that its end in the piece is exact.
    // From "Punkt ich komme" this leaves "ich komme", from "Punkt" alone an empty piece.
    const qsizetype wortEnde = stueck.indexOf(woerter.first()) + woerter.first().size();
    return Zeichenklassen::ohneRand(QStringView(stueck).mid(wortEnde)).toString();
}

} // namespace

// Text from cursor up to a mark word becomes a segment, and the word itself turns into its closing
// mark. The whole text comes back as one segment without a mark when the pattern is invalid, when
// nothing but end words was said, or when there would be seven or more segments.
QList<Segment> segmente(const QString& text)
{
    const QList<Segment> ganz{Segment{text, QString()}};
    const Muster& muster = endwortMuster();
    if (!muster.gueltig())
        return ganz;

    QList<Segment> liste;
    qsizetype cursor = 0;
    // Where the last mark word that stayed a noun ends.
    qsizetype nomenEnde = -1;
    muster.durchlaufen(text, [&](const Treffer& t) {
        // "ein großes Fragezeichen steht …": the noun ends no segment.
        const QStringView ganzerText(text);
        if (zeichenwortIstNomen(ganzerText.left(t.bereich(1).anfang), t.in(text, 1),
                                ganzerText.mid(t.bereich(1).ende()))) {
            // The cursor stays where it is, so the noun remains in the text of the piece being
            // collected.
            nomenEnde = t.bereich(1).ende();
            return true;
        }
        // "siehst du das Fragezeichen Fragezeichen", "warum so viele Ausrufezeichen Fragezeichen":
        // the noun needs the mark said after it to stay a noun when the segment is polished alone,
        // so a question or exclamation mark said right after a noun stays in the segment's text.
        const QString zeichen = endwortZeichen().value(Schreibung::klein(t.in(text, 1)));
        // A match starts at the whitespace before its word, so equality means that the word
        // directly follows the noun. In "siehst du das Fragezeichen Fragezeichen" the noun ends at
        // 26, where the second match starts; the piece then runs to 39, keeps both words and still
        // gets "?". Line break words are left out of this.
        const bool nachNomen = t.anfang() == nomenEnde && !zeichen.startsWith(u'\n');
        const qsizetype stueckEnde = nachNomen ? t.bereich(1).ende() : t.anfang();
        const QString stueck = ohneNachgesprochenenPunkt(
            liste, Zeichenklassen::ohneRand(QStringView(text).mid(cursor, stueckEnde - cursor)).toString());
        anfuegen(liste, stueck, zeichen);
        cursor = t.ende();
        return true;
    });
    // The text after the last end word is added with no mark; if it is empty, nothing changes.
    anfuegen(liste,
             ohneNachgesprochenenPunkt(liste, Zeichenklassen::ohneRand(QStringView(text).mid(cursor)).toString()),
             QString());

    if (liste.isEmpty() || liste.size() >= 7)
        return ganz;
    return liste;
}

// bisher must end with zeichen, because the list marks are judged by what stands before it. A
// hyphen after a line break or at the very start counts, the one in "Haus-" doesn't. No character
// at all counts as well.
bool istZitatOderListenStueck(std::optional<QStringView> zeichen, const QString& bisher)
{
    if (!zeichen)
        return true;
    const QStringView z = *zeichen;
    if (istSatzende(z) || z == u"\n" || z == u"\r" || istOeffnend(z))
        return true;
    if (z == u"-" || z == u"*" || z == u"\u2022") {
        const QStringView davor = Grapheme::ohneLetzte(bisher, 1);
        return davor.isEmpty() || istZeilenumbruchZeichen(Grapheme::letztes(davor));
    }
    return false;
}

// The result is a separator and not a yes or no: empty at the start, after a line break or after
// an opening mark, otherwise one space.
QString endetMitOeffnendemZeichen(const QString& bisher)
{
    if (bisher.isEmpty())
        return QString();
    const QStringView letztes = Grapheme::letztes(bisher);
    if (istZeilenumbruchZeichen(letztes) || istOeffnend(letztes))
        return QString();
    return u" "_s;
}

} // namespace PoliturNachbereitung
