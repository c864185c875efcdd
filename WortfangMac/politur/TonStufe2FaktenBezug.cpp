/*
 * Finds what a number in a text counts and which hours of the day a spoken time can mean, so that
 * two texts can be compared. bezugNach gathers the unit and the next telling words into a Bezug,
 * and bezugPasst holds two of them against each other by unit or word stem. kleinereEinheit
 * returns a Bezug of the same form, so a converted value goes through that same comparison. For
 * times, the result of tageshaelfte is what stundenDesTages takes to narrow an hour to one or two
 * hours of the day.
 */
#include "politur/TonStufe2FaktenBezug.h"

#include "politur/TonStufe2.h"
#include "textregeln/FormRegel.h"
#include "textregeln/Schreibung.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace TonStufe2 {

namespace {

// Words that say nothing of what a number counts.
const QSet<QString>& fuellWoerter()
{
    // Looked up with words that went through grundform, so an entry must be lower case and have
    // "ss" for "ß", or it never matches. The same holds for satzanfaenge.
    static const QSet<QString> menge{
        u"und"_s,  u"oder"_s,  u"bis"_s,   u"je"_s,        u"pro"_s,  u"zu"_s,    u"zum"_s,  u"zur"_s,   u"für"_s,
        u"mit"_s,  u"im"_s,    u"in"_s,    u"am"_s,        u"an"_s,   u"um"_s,    u"von"_s,  u"vom"_s,   u"vor"_s,
        u"nach"_s, u"auf"_s,   u"aus"_s,   u"bei"_s,       u"über"_s, u"unter"_s, u"der"_s,  u"die"_s,   u"das"_s,
        u"den"_s,  u"dem"_s,   u"des"_s,   u"es"_s,        u"ist"_s,  u"sind"_s,  u"war"_s,  u"waren"_s, u"wird"_s,
        u"hat"_s,  u"noch"_s,  u"schon"_s, u"auch"_s,      u"nur"_s,  u"etwa"_s,  u"ca"_s,   u"rund"_s,  u"circa"_s,
        u"ganz"_s, u"genau"_s, u"bitte"_s, u"insgesamt"_s, u"so"_s,   u"da"_s,    u"dann"_s, u"wir"_s,   u"ich"_s,
        u"du"_s,   u"sie"_s,   u"er"_s,    u"ihr"_s};
    return menge;
}

// Words that open a clause of their own: what a number counts stands before them ("zwanzig, wenn
// alle kommen").
const QSet<QString>& satzanfaenge()
{
    static const QSet<QString> menge{u"wenn"_s,  u"weil"_s,    u"dass"_s,    u"ob"_s,      u"falls"_s,  u"als"_s,
                                     u"wie"_s,   u"aber"_s,    u"denn"_s,    u"sondern"_s, u"damit"_s,  u"sobald"_s,
                                     u"bevor"_s, u"nachdem"_s, u"während"_s, u"obwohl"_s,  u"sodass"_s, u"solange"_s};
    return menge;
}

// A unit written short is its word: "Std." is "stunde".
QString grundform(QString w)
{
    // Comes before the lookups, so "daß" is found as "dass" and both spellings of a noun share a
    // stem.
    w.replace(u"ß"_s, u"ss"_s);
    static const QHash<QString, QString> kurz{{u"std"_s, u"stunde"_s}, {u"h"_s, u"stunde"_s},
                                              {u"min"_s, u"minute"_s}, {u"sek"_s, u"sekunde"_s},
                                              {u"s"_s, u"sekunde"_s},  {u"mio"_s, u"millionen"_s}};
    return kurz.value(w, w);
}

// Two words of one stem: one begins with the other ("Tag", "Tage", "Tagen"; "Kinder", "Kindern").
bool gleicherStamm(const QString& a, const QString& b)
{
    const QString& kurz = a.size() <= b.size() ? a : b;
    const QString& lang = a.size() <= b.size() ? b : a;
    // Below three letters only equality counts, or "an" would match "anfang". A plural that
    // changes its vowel, "satz" and "sätze", is not one stem here.
    return kurz.size() >= 3 ? lang.startsWith(kurz) : kurz == lang;
}

} // namespace

// Walks from the end of the number to `grenze`, which must not exceed the text's length, as the
// characters are read up to it unchecked. "20 von den großen Kisten" gives the words "grossen" and
// "kisten" and the noun "kisten"; gezaehlt stays false, because "von" comes first.
Bezug bezugNach(const Faktenlage& lage, const Zahlenleser::Zahl& z, qsizetype grenze)
{
    Bezug b;
    b.einheit = z.einheit;
    b.gezaehlt = !z.einheit.isEmpty();
    const QString& t = lage.text;
    qsizetype i = z.ende;
    // The point of an ordinal written in digits: "im 3. Stock".
    if (z.ordnung && i < t.size() && t[i] == u'.')
        ++i;
    // "dreimal" carries its counted word inside the number, so it is added here to match "drei
    // Mal". It takes one of the three places.
    if (z.text.endsWith(u"mal"_s, Qt::CaseInsensitive))
        b.woerter.append(u"mal"_s);
    int gesehen = 0;
    // Filler words use up the six looked at but not the three kept, so a long run of them ends the
    // search too.
    while (i < grenze && b.woerter.size() < 3 && gesehen < 6) {
        const QChar c = t[i];
        // Skipping the hyphen lets "3-Zimmer-Wohnung" yield "zimmer" and "wohnung".
        if (c.isSpace() || c == u'-') {
            ++i;
            continue;
        }
        if (!c.isLetter())
            break;
        qsizetype j = i;
        while (j < grenze && (t[j].isLetter() || t[j].isMark()))
            ++j;
        const QString wort = t.mid(i, j - i);
        const QString klein = grundform(Schreibung::klein(wort));
        if (satzanfaenge().contains(klein))
            break;
        ++gesehen;
        // The length is taken after grundform: "h" has become "stunde" and stays, while other
        // single letters drop out.
        if (!fuellWoerter().contains(klein) && klein.size() >= 2) {
            b.woerter.append(klein);
            if (wort.front().isUpper())
                b.nomen.append(klein);
            // A filler word has already raised `gesehen`, so in "acht im Büro" the noun is second
            // and does not mark the number as counting.
            if (gesehen == 1 && (wort.front().isUpper() || FormRegel::zahlEinheiten().contains(klein)))
                b.gezaehlt = true;
        }
        i = j;
    }
    return b;
}

bool enthaeltStamm(const QStringList& woerter, const QString& wort)
{
    return std::any_of(woerter.cbegin(), woerter.cend(), [&wort](const QString& w) { return gleicherStamm(w, wort); });
}

// A number with nothing after it, in either text, says nothing of what it counts (a polish may put
// a comma right after it); one with a unit keeps it; otherwise a noun of the target (a word with a
// capital), or where it has none any word, must be one of the source's.
bool bezugPasst(const Bezug& quelle, const Bezug& ziel)
{
    if (!quelle.einheit.isEmpty() || !ziel.einheit.isEmpty()) {
        if (!quelle.einheit.isEmpty() && !ziel.einheit.isEmpty())
            return quelle.einheit == ziel.einheit;
        const Bezug& mit = quelle.einheit.isEmpty() ? ziel : quelle;
        const Bezug& ohne = quelle.einheit.isEmpty() ? quelle : ziel;
        // With a unit on one side only, the other side's words must name it: "20 Euro" fits a bare
        // "20" but not "20 Stühle".
        return ohne.woerter.isEmpty() || enthaeltStamm(ohne.woerter, mit.einheit);
    }
    if (quelle.woerter.isEmpty() || ziel.woerter.isEmpty())
        return true;
    // Nouns go first because adjectives would match too easily: "drei große Teller" and "drei
    // große Kisten" share "grosse", yet count different things.
    const QStringList& vergleich = ziel.nomen.isEmpty() ? ziel.woerter : ziel.nomen;
    return std::any_of(vergleich.cbegin(), vergleich.cend(),
                       [&quelle](const QString& w) { return enthaeltStamm(quelle.woerter, w); });
}

// Goes down one step only. The caller multiplies its value by the factor: half an hour is 0.5 ×
// 60, looked for as 30 with the word "minute".
std::optional<std::pair<Bezug, double>> kleinereEinheit(const Bezug& b)
{
    struct Kleiner {
        QString wort;
        QString kleiner;
        double faktor;
    };
    // By the reader's unit key, or by the counted word's stem.
    static const QList<Kleiner> einheiten{{u"kilogramm"_s, u"gramm"_s, 1000},
                                          {u"liter"_s, u"milliliter"_s, 1000},
                                          {u"kilometer"_s, u"meter"_s, 1000},
                                          {u"meter"_s, u"zentimeter"_s, 100}};
    static const QList<Kleiner> woerter{{u"stunde"_s, u"minute"_s, 60},
                                        {u"minute"_s, u"sekunde"_s, 60},
                                        {u"tag"_s, u"stunde"_s, 24},
                                        {u"woche"_s, u"tag"_s, 7},
                                        {u"jahr"_s, u"monat"_s, 12}};
    if (!b.einheit.isEmpty()) {
        for (const Kleiner& k : einheiten) {
            if (k.wort == b.einheit) {
                Bezug kleiner;
                kleiner.einheit = k.kleiner;
                return std::pair{kleiner, k.faktor};
            }
        }
        // A unit key missing from the table ends the search; the words after it are not tried.
        return std::nullopt;
    }
    if (b.woerter.isEmpty())
        return std::nullopt;
    for (const Kleiner& k : woerter) {
        // Only the first kept word is tested, by stem, so "stunden" finds "stunde".
        if (gleicherStamm(b.woerter.front(), k.wort)) {
            Bezug kleiner;
            kleiner.woerter = {k.kleiner};
            return std::pair{kleiner, k.faktor};
        }
    }
    return std::nullopt;
}

QString wortDavor(const QString& text, qsizetype anfang)
{
    // Keeps a position past the end of the text within it. A mark right before the number gives an
    // empty word.
    qsizetype ende = std::min(anfang, text.size());
    while (ende > 0 && text[ende - 1].isSpace())
        --ende;
    qsizetype von = ende;
    while (von > 0 && (text[von - 1].isLetter() || text[von - 1].isMark()))
        --von;
    return Schreibung::klein(QStringView(text).mid(von, ende - von));
}

Tageshaelfte tageshaelfte(const QString& t, qsizetype anfang, qsizetype ende)
{
    const auto satzende = [](QChar c) { return c == u'.' || c == u'!' || c == u'?' || c == u';' || c == u'\n'; };
    qsizetype von = anfang;
    // Stops at a sentence end or after 40 characters, whichever comes first, so a neighbouring
    // sentence does not lend its time of day.
    while (von > 0 && anfang - von < 40 && !satzende(t[von - 1]))
        --von;
    qsizetype bis = ende;
    while (bis < t.size() && bis - ende < 40 && !satzende(t[bis]))
        ++bis;
    QStringList umgebung = woerter(t.mid(von, anfang - von));
    // Keeps the three words nearest the time; those after it are then appended, so the list stays
    // in text order.
    umgebung = umgebung.mid(std::max<qsizetype>(0, umgebung.size() - 3));
    umgebung.append(woerter(t.mid(ende, bis - ende)).mid(0, 3));
    static const QSet<QString> vormittags{u"früh"_s,       u"frühmorgens"_s, u"morgens"_s,
                                          u"vormittags"_s, u"vormittag"_s,   u"morgen"_s};
    static const QSet<QString> nachmittags{u"nachmittags"_s, u"nachmittag"_s, u"abends"_s, u"abend"_s, u"spätabends"_s};
    // The first hit in text order decides. In "morgen früh um sechs" the "morgen" is passed over
    // and "früh" gives the morning.
    for (qsizetype k = 0; k < umgebung.size(); ++k) {
        const QString w = Schreibung::klein(umgebung[k]);
        // "morgen" alone is tomorrow; "heute morgen", "am Morgen" is the morning.
        if (w == u"morgen") {
            const QString vor = k > 0 ? Schreibung::klein(umgebung[k - 1]) : QString();
            if (vor != u"heute" && vor != u"am" && vor != u"jeden")
                continue;
        }
        if (vormittags.contains(w))
            return Tageshaelfte::vormittag;
        if (nachmittags.contains(w))
            return Tageshaelfte::nachmittag;
    }
    return Tageshaelfte::offen;
}

QSet<int> stundenDesTages(int gesagt, Tageshaelfte haelfte)
{
    // Hours outside 1 to 12 have one meaning whatever the half of the day: 15 stays 15, and 24
    // becomes 0.
    if (gesagt < 1 || gesagt > 12)
        return {gesagt % 24};
    // Turns 12 into 0, so 12 gives 0 for the morning, 12 for the afternoon, and both when the half
    // is open.
    const int morgens = gesagt % 12;
    switch (haelfte) {
    case Tageshaelfte::vormittag:
        return {morgens};
    case Tageshaelfte::nachmittag:
        return {morgens + 12};
    case Tageshaelfte::offen:
        break;
    }
    return {morgens, morgens + 12};
}

} // namespace TonStufe2
