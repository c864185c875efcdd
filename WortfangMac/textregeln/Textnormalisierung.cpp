/*
 * Reduces a text to lower-case words joined by single blanks and answers, from constant word
 * tables, whether such a text opens like a question and whether a word is a number word. A text
 * goes through woerter() first: the checks compare strings exactly and neither lower-case nor
 * strip punctuation themselves. Openers and leading fillers pass through the same function before
 * use, so table and text agree in form. The tables are function-local statics, built on the first
 * call and handed out by const reference. istOrdnungszahlStamm() builds on istZahlwort(),
 * istFrage() on the merged fillers and the normalised openers.
 */
#include "textregeln/Textnormalisierung.h"

#include "textregeln/Grapheme.h"
#include "textregeln/Schreibung.h"
#include "textregeln/Sprachprofil.h"
#include "textregeln/Zeichenklassen.h"

using namespace Qt::StringLiterals;

namespace Textnormalisierung {

// Keyed by base language because the lists clash: "um" is a hesitation in English but an ordinary
// preposition in German.
const QHash<QString, QSet<QString>>& fuellwoerter()
{
    static const QHash<QString, QSet<QString>> tabelle{
        {u"de"_s, {u"äh"_s, u"ähm"_s, u"ähh"_s, u"öhm"_s, u"öh"_s, u"hm"_s, u"hmm"_s, u"mhm"_s}},
        {u"en"_s, {u"uh"_s, u"um"_s, u"erm"_s, u"hmm"_s, u"hm"_s}}};
    return tabelle;
}

// Wider than the hesitation sounds: "und", "so" or "like" carry meaning inside a sentence, so
// these words may be dropped at an opening but not elsewhere.
const QHash<QString, QStringList>& einleitungsWoerter()
{
    static const QHash<QString, QStringList> tabelle{
        {u"de"_s,
         {u"äh"_s, u"ähm"_s, u"ähh"_s, u"öhm"_s, u"öh"_s, u"hm"_s, u"hmm"_s, u"also"_s, u"ja"_s, u"okay"_s, u"ok"_s,
          u"so"_s, u"und"_s, u"hey"_s}},
        {u"en"_s,
         {u"uh"_s, u"um"_s, u"erm"_s, u"like"_s, u"well"_s, u"okay"_s, u"ok"_s, u"so"_s, u"and"_s, u"hey"_s,
          u"yeah"_s}}};
    return tabelle;
}

// Matched as whole-word prefixes. A one-word entry such as "warum" accepts any continuation, while
// "was ist" leaves "was ich meine" no question. Spellings with "ß" and "ss" are both listed
// because woerter() keeps the "ß".
const QHash<QString, QStringList>& frageAnfaenge()
{
    static const QHash<QString, QStringList> tabelle{
        {u"de"_s,
         {u"was bedeutet"_s, u"was heißt"_s, u"was heisst"_s, u"was ist"_s, u"was sind"_s, u"was war"_s, u"was waren"_s,
          u"was kostet"_s, u"was kosten"_s, u"was macht"_s, u"was passiert"_s, u"was gibt es"_s, u"wie viel"_s,
          u"wie viele"_s, u"wie spät"_s, u"wie lange"_s, u"wie weit"_s, u"wie oft"_s, u"wie alt"_s, u"wie hoch"_s,
          u"wie groß"_s, u"wie gross"_s, u"wie schwer"_s, u"wie funktioniert"_s, u"wie schreibt man"_s, u"wie heißt"_s,
          u"wie heisst"_s, u"wie geht"_s, u"wie wird"_s, u"wie kann ich"_s, u"wie kann man"_s, u"wie komme ich"_s,
          u"wie mache ich"_s, u"wie macht man"_s, u"wer ist"_s, u"wer war"_s, u"wer hat"_s, u"wo ist"_s, u"wo liegt"_s,
          u"wo finde ich"_s, u"wo gibt es"_s, u"wo kann ich"_s, u"wann ist"_s, u"wann war"_s, u"wann kommt"_s,
          u"wann beginnt"_s, u"wann öffnet"_s, u"wann hat"_s, u"warum"_s, u"wieso"_s, u"weshalb"_s, u"woher"_s,
          u"wohin"_s, u"wozu"_s, u"womit"_s, u"wodurch"_s, u"welche"_s, u"welcher"_s, u"welches"_s, u"gibt es"_s,
          u"weißt du"_s, u"weisst du"_s,
          // The question words that open a question by themselves, whatever follows.
          u"wann"_s, u"wieviel"_s, u"wieviele"_s, u"weswegen"_s, u"welchen"_s, u"welchem"_s, u"woran"_s, u"worauf"_s,
          u"woraus"_s, u"worüber"_s, u"worum"_s, u"wovon"_s, u"wovor"_s, u"wofür"_s, u"wogegen"_s, u"wonach"_s}},
        {u"en"_s, {u"what is"_s,         u"what's"_s,   u"what are"_s,  u"what was"_s,        u"what does"_s,
                   u"what do"_s,         u"what did"_s, u"what time"_s, u"what day"_s,        u"what kind"_s,
                   u"how much"_s,        u"how many"_s, u"how long"_s,  u"how far"_s,         u"how old"_s,
                   u"how often"_s,       u"how do"_s,   u"how does"_s,  u"how did"_s,         u"how can"_s,
                   u"how is"_s,          u"how are"_s,  u"who is"_s,    u"who was"_s,         u"who's"_s,
                   u"who has"_s,         u"where is"_s, u"where's"_s,   u"where can"_s,       u"where do"_s,
                   u"when is"_s,         u"when was"_s, u"when does"_s, u"when did"_s,        u"why"_s,
                   u"which"_s,           u"is there"_s, u"are there"_s, u"can you tell me"_s, u"do you know"_s,
                   u"does anyone know"_s}}};
    return tabelle;
}

// One set for both languages, looked up a word at a time, so a phrase such as "kind of" can be
// covered by its single words alone. woerterErhalten() turns "ß" into "ss" before it looks here;
// an entry spelled with "ß" would not match there.
const QSet<QString>& heckenWoerter()
{
    static const QSet<QString> menge{u"halt"_s,    u"quasi"_s,     u"sozusagen"_s, u"eigentlich"_s, u"irgendwie"_s,
                                     u"sowieso"_s, u"basically"_s, u"actually"_s,  u"literally"_s,  u"like"_s,
                                     u"kind"_s,    u"sort"_s,      u"know"_s};
    return menge;
}

// Spoken marks of two words are stored in parts: "question" and "mark", "full" and "stop". Each
// part counts by itself, wherever it stands in the text.
const QSet<QString>& satzzeichenWoerter()
{
    static const QSet<QString> menge{u"komma"_s,
                                     u"punkt"_s,
                                     u"fragezeichen"_s,
                                     u"ausrufezeichen"_s,
                                     u"doppelpunkt"_s,
                                     u"zeile"_s,
                                     u"absatz"_s,
                                     u"zeilenumbruch"_s,
                                     u"semikolon"_s,
                                     u"strichpunkt"_s,
                                     u"anführungszeichen"_s,
                                     u"bindestrich"_s,
                                     u"gedankenstrich"_s,
                                     u"klammer"_s,
                                     u"klammern"_s,
                                     u"schrägstrich"_s,
                                     u"comma"_s,
                                     u"period"_s,
                                     u"question"_s,
                                     u"mark"_s,
                                     u"exclamation"_s,
                                     u"point"_s,
                                     u"line"_s,
                                     u"paragraph"_s,
                                     u"break"_s,
                                     u"full"_s,
                                     u"stop"_s,
                                     u"colon"_s,
                                     u"semicolon"_s,
                                     u"dash"_s,
                                     u"hyphen"_s,
                                     u"quote"_s,
                                     u"quotes"_s};
    return menge;
}

// Whole words that the ending rules of istZahlwort() cannot derive, such as "elf" or "twenty", and
// the bare "zehn", which is no longer than its own ending. The article "ein" is left out.
const QSet<QString>& zahlwoerter()
{
    static const QSet<QString> menge{
        u"null"_s,      u"eins"_s,     u"zwei"_s,     u"drei"_s,     u"vier"_s,     u"fünf"_s,     u"sechs"_s,
        u"sieben"_s,    u"acht"_s,     u"neun"_s,     u"zehn"_s,     u"elf"_s,      u"zwölf"_s,    u"hundert"_s,
        u"tausend"_s,   u"erste"_s,    u"ersten"_s,   u"zweite"_s,   u"zweiten"_s,  u"dritte"_s,   u"dritten"_s,
        u"vierte"_s,    u"vierten"_s,  u"fünfte"_s,   u"fünften"_s,  u"sechste"_s,  u"sechsten"_s, u"siebte"_s,
        u"siebten"_s,   u"achte"_s,    u"achten"_s,   u"neunte"_s,   u"neunten"_s,  u"zehnte"_s,   u"zehnten"_s,
        u"elfte"_s,     u"elften"_s,   u"zwölfte"_s,  u"zwölften"_s, u"zero"_s,     u"one"_s,      u"two"_s,
        u"three"_s,     u"four"_s,     u"five"_s,     u"six"_s,      u"seven"_s,    u"eight"_s,    u"nine"_s,
        u"ten"_s,       u"eleven"_s,   u"twelve"_s,   u"thirteen"_s, u"fourteen"_s, u"fifteen"_s,  u"sixteen"_s,
        u"seventeen"_s, u"eighteen"_s, u"nineteen"_s, u"twenty"_s,   u"thirty"_s,   u"forty"_s,    u"fifty"_s,
        u"sixty"_s,     u"seventy"_s,  u"eighty"_s,   u"ninety"_s,   u"hundred"_s,  u"thousand"_s, u"first"_s,
        u"second"_s,    u"third"_s,    u"fourth"_s,   u"fifth"_s,    u"sixth"_s,    u"seventh"_s,  u"eighth"_s,
        u"ninth"_s,     u"tenth"_s,    u"twelfth"_s};
    return menge;
}

// "einzig" ends in "zig" and begins with the stem "ein", so the tens rule would take it for a
// number.
const QSet<QString>& zahlwortAusnahmen()
{
    static const QSet<QString> menge{u"einzig"_s, u"einzige"_s, u"einzigen"_s, u"einziger"_s, u"einziges"_s};
    return menge;
}

// An ending starting with "zig" or "ßig" also needs a stem from zehnerAnfaenge(); the others
// decide alone. The order of the entries does not change the result.
const QStringList& zahlwortEndungen()
{
    static const QStringList liste{u"zehn"_s,    u"zig"_s,     u"ßig"_s,     u"hundert"_s, u"tausend"_s,
                                   u"zehnten"_s, u"zigsten"_s, u"ßigsten"_s, u"zehnte"_s,  u"zigste"_s,
                                   u"ßigste"_s,  u"teen"_s,    u"tieth"_s};
    return liste;
}

// Beginnings, not full numbers: "sech" serves "sechzig" and "sechsundzwanzig", "sieb" serves
// "siebzig" and "siebenundzwanzig", "zwan" serves "zwanzig".
const QStringList& zehnerAnfaenge()
{
    static const QStringList liste{u"ein"_s,  u"zwei"_s, u"drei"_s, u"vier"_s, u"fünf"_s,
                                   u"sech"_s, u"sieb"_s, u"acht"_s, u"neun"_s, u"zwan"_s};
    return liste;
}

QString woerter(const QString& text)
{
    // Whitespace is replaced as well, so that tabs and line breaks separate words for the split at
    // blanks below. A decimal comma separates too: "3,50" becomes "3 50".
    const QString getrennt = Zeichenklassen::ersetzen(
        Schreibung::klein(text),
        [](char32_t c) { return Zeichenklassen::satzzeichen(c) || Zeichenklassen::leerraum(c); }, u" ");
    // Skipping empty parts collapses runs of blanks and leaves none at either end; a text of
    // punctuation alone becomes empty.
    return getrennt.split(u' ', Qt::SkipEmptyParts).join(u' ');
}

QSet<QString> wortMenge(const QString& text)
{
    QSet<QString> menge;
    for (const QStringView wort : QStringView(text).tokenize(u' ', Qt::SkipEmptyParts)) {
        // Counted in graphemes, so "für" has three characters and stays out even when its umlaut
        // is stored as two code points.
        if (Grapheme::anzahl(wort) > 3)
            menge.insert(wort.toString());
    }
    return menge;
}

// The keys must be those of the tables: a key without an entry yields an empty list in the lookups
// below and raises no error.
QStringList sprachSchluessel(const QString&)
{
    return {u"de"_s, u"en"_s};
}

const QSet<QString>& fuellwortMenge(const QString& sprache)
{
    // The function returns a reference, so the empty result needs an object that outlives the
    // call.
    static const QSet<QString> leer;
    const auto it = fuellwoerter().constFind(Sprachprofil::basisSprache(sprache));
    return it == fuellwoerter().constEnd() ? leer : it.value();
}

namespace {

// The stored lists in normalised form ("what's" -> "what s"), made once.
QHash<QString, QStringList> normalisieren(const QHash<QString, QStringList>& tabelle)
{
    QHash<QString, QStringList> ergebnis;
    for (auto it = tabelle.cbegin(); it != tabelle.cend(); ++it) {
        QStringList liste;
        for (const QString& eintrag : it.value())
            liste.append(woerter(eintrag));
        ergebnis.insert(it.key(), liste);
    }
    return ergebnis;
}

// Normalised once on the first call; initialisation of a local static is thread-safe, so
// concurrent first calls are allowed.
const QHash<QString, QStringList>& normalisierteEinleitungen()
{
    static const QHash<QString, QStringList> tabelle = normalisieren(einleitungsWoerter());
    return tabelle;
}

const QHash<QString, QStringList>& normalisierteFrageAnfaenge()
{
    static const QHash<QString, QStringList> tabelle = normalisieren(frageAnfaenge());
    return tabelle;
}

} // namespace

const QSet<QString>& einleitungsFuellwoerter(const QString& sprache)
{
    // Every language has the same keys, so one set serves all.
    Q_UNUSED(sprache);
    static const QSet<QString> menge = [] {
        QSet<QString> m;
        for (const QString& schluessel : sprachSchluessel(QString())) {
            // Entries go in whole while istFrage() looks up single words, so an entry that
            // normalises to two words would have no effect there.
            for (const QString& wort : normalisierteEinleitungen().value(schluessel))
                m.insert(wort);
        }
        return m;
    }();
    return menge;
}

// Expects one lower-case word. The steps run from certain to loose: listed words, then "hundert"
// and "tausend", then the exceptions, and last the endings.
bool istZahlwort(const QString& wort)
{
    if (zahlwoerter().contains(wort))
        return true;
    // Tested anywhere in the word, because in "zweihundertfünf" the part that shows the number is
    // neither the start nor the end.
    if (wort.contains(u"tausend") || wort.contains(u"hundert"))
        return true;
    // Has to stand before the ending loop, which would accept "einzig".
    if (zahlwortAusnahmen().contains(wort))
        return false;
    const qsizetype laenge = Grapheme::anzahl(wort);
    for (const QString& endung : zahlwortEndungen()) {
        // The word must be longer than the ending, so a bare "zig" is no number.
        if (!wort.endsWith(endung) || laenge <= Grapheme::anzahl(endung))
            continue;
        if (!endung.startsWith(u"zig") && !endung.startsWith(u"ßig"))
            return true;
        // "einundzwanzig" ends in "zig" and starts with "ein": a number. "winzig" has the ending
        // but none of the stems, so the loop moves on and the word is rejected at the end.
        for (const QString& stamm : zehnerAnfaenge()) {
            if (wort.startsWith(stamm))
                return true;
        }
    }
    return false;
}

bool istOrdnungszahlStamm(const QString& stamm)
{
    // Up to nineteen the ordinal adds "t" to the number or is irregular; "zehnt" and its teens are
    // listed whole, so that no noun ending in "zehnt" counts.
    static const QSet<QString> bisNeunzehn = [] {
        QSet<QString> m{u"erst"_s,    u"zweit"_s, u"dritt"_s, u"viert"_s, u"fünft"_s, u"sechst"_s, u"siebt"_s,
                        u"siebent"_s, u"acht"_s,  u"neunt"_s, u"zehnt"_s, u"elft"_s,  u"zwölft"_s};
        // The shortened stems "sech" and "sieb" give "sechzehnt" and "siebzehnt"; the full numbers
        // would build forms that do not exist.
        for (const QStringView einer : {u"drei", u"vier", u"fünf", u"sech", u"sieb", u"acht", u"neun"})
            m.insert(einer + u"zehnt"_s);
        return m;
    }();
    if (bisNeunzehn.contains(stamm))
        return true;
    // From twenty on it adds "st": "zwanzigst", "einundzwanzigst", "dreißigst", "hundertst".
    if (!stamm.endsWith(u"st"))
        return false;
    const QString zahl = stamm.chopped(2);
    // Keeps out numbers below twenty, which do not take "st": "zehnst" leaves "zehn", a number
    // word but with none of these four endings.
    const bool zehnerOderMehr =
        zahl.endsWith(u"zig") || zahl.endsWith(u"ßig") || zahl.endsWith(u"hundert") || zahl.endsWith(u"tausend");
    // The ending alone is not enough, since superlatives share it: "winzigst" leaves "winzig" and
    // "einzigst" leaves "einzig", and istZahlwort() rejects both.
    return zehnerOderMehr && istZahlwort(zahl);
}

bool istFrage(const QString& text, const QString& sprache)
{
    QStringList w = text.split(u' ', Qt::SkipEmptyParts);
    const QSet<QString>& fueller = einleitungsFuellwoerter(sprache);
    // The last word is never removed, so the rest is empty only for a text without words. Fillers
    // of both languages count: "um wie viel uhr" loses "um" and then opens with "wie viel". After
    // four fillers, as in "äh also ja und was ist", "und" stays in front and the answer is no.
    for (int i = 0; i < 3 && w.size() >= 2 && fueller.contains(w.first()); ++i)
        w.removeFirst();
    const QString rest = w.join(u' ');
    if (rest.isEmpty())
        return false;
    // "wann immer du willst" opens no question.
    static const QStringList keineFrage{u"wann immer"_s, u"wann auch immer"_s};
    // Must run before the openers, where the single word "wann" would already accept "wann immer".
    // The added blank keeps the match to whole words.
    for (const QString& anfang : keineFrage) {
        if (rest == anfang || rest.startsWith(anfang + u' '))
            return false;
    }
    for (const QString& schluessel : sprachSchluessel(sprache)) {
        for (const QString& anfang : normalisierteFrageAnfaenge().value(schluessel)) {
            // The opener must end at a word boundary: "whichever you take" starts with "which",
            // but an "e" follows instead of a blank. The size test comes before the index so that
            // the access stays in range.
            if (rest == anfang ||
                (rest.startsWith(anfang) && rest.size() > anfang.size() && rest[anfang.size()] == u' '))
                return true;
        }
    }
    return false;
}

} // namespace Textnormalisierung
