/*
 * Parses a style sentence into formatting rules, tones, a form of address and a rest of fragments,
 * and applies the rules to a text. The constructor cuts the sentence into phrases, has `erkennen`
 * turn each one into hits or fragments, and merges these in sentence order, so that the first
 * mention wins. `erkennen` relies on fixed phrase tables compared in normalised form, on patterns
 * for greetings and salutations, and on itself for phrases joined by a conjunction. From the
 * finished value, `anwenden` runs the rules over a text, while `appleVoreinstellung` picks a tone
 * preset and `beschreibung` names what that preset does not cover.
 */
#include "textregeln/StilVorgabe.h"

#include "grund/DictationMode.h"
#include "textregeln/Graphemfolge.h"
#include "textregeln/Grussformeln.h"
#include "textregeln/Muster.h"
#include "textregeln/Schreibung.h"
#include "textregeln/Sprachprofil.h"
#include "textregeln/Zeichenklassen.h"

#include <QCoreApplication>

#include <algorithm>

using namespace Qt::StringLiterals;

// One recognised meaning of a phrase: a formatting rule, a tone (with the address it implies), or
// an explicit form of address.
struct StilVorgabe::Treffer {
    // The factories below set exactly one of `regel`, `ton` and `anrede`; `anredeImpliziert`
    // accompanies a tone and may be empty even then. The constructor branches on which one is set,
    // so a hit with two of them would lose one.
    std::optional<FormRegel> regel;
    std::optional<Ton> ton;
    std::optional<Anrede> anredeImpliziert;
    std::optional<Anrede> anrede;

    static Treffer alsRegel(FormRegel r) { return Treffer{std::move(r), {}, {}, {}}; }
    static Treffer alsTon(Ton t, std::optional<Anrede> impliziert) { return Treffer{{}, t, impliziert, {}}; }
    static Treffer alsAnrede(Anrede a) { return Treffer{{}, {}, {}, a}; }
};

// What one phrase yields. A phrase with a conjunction can fill both lists: "locker und mit Humor"
// gives the tone as a hit and "mit Humor" as a fragment. Both lists are empty for a phrase without
// letters or numbers.
struct StilVorgabe::Erkennung {
    QList<Treffer> treffer;
    QStringList fragmente;
};

QStringView StilVorgabe::phrasenTrenner()
{
    // `phrasen` turns each of these into a comma, which is why the comma itself is not listed.
    // Colon, equals sign and dashes must stay out: the greeting and salutation patterns need them
    // inside the phrase. The caller walks the view by QChar, so a separator has to fit in one
    // UTF-16 unit.
    return u";/\u00B7\u2022|\n\r";
}

const QSet<QString>& StilVorgabe::verneinungen()
{
    // Entries are compared with single normalised words. An apostrophe becomes a blank there, so
    // "don't" arrives as "don" and "t"; that is why the stumps "don", "doesn" and "isn" are
    // listed.
    static const QSet<QString> menge{
        u"nicht"_s,  u"nie"_s,     u"niemals"_s,     u"kein"_s, u"keine"_s,   u"keinen"_s, u"keinem"_s,
        u"keiner"_s, u"keins"_s,   u"keinesfalls"_s, u"ohne"_s, u"weder"_s,   u"nix"_s,    u"weniger"_s,
        u"statt"_s,  u"anstatt"_s, u"anstelle"_s,    u"not"_s,  u"never"_s,   u"no"_s,     u"dont"_s,
        u"don"_s,    u"doesn"_s,   u"isn"_s,         u"less"_s, u"instead"_s, u"without"_s};
    return menge;
}

const QStringList& StilVorgabe::fragezeichenAusnahmen()
{
    // Written as `normalisierteWoerter` gives them. It does not turn ß into ss, so both spellings
    // of the German exception are needed.
    static const QStringList liste{u"ausser fragezeichen"_s,   u"außer fragezeichen"_s, u"fragezeichen bleiben"_s,
                                   u"fragezeichen bleibt"_s,   u"mit fragezeichen"_s,   u"fragezeichen schon"_s,
                                   u"except question marks"_s, u"but question marks"_s, u"keep question marks"_s};
    return liste;
}

namespace {

using Art = FormRegel::Art;
using T = StilVorgabe::Ton;
using A = StilVorgabe::Anrede;

// Rows and phrases in the order the contains search tries them.
const QList<std::pair<QStringList, int>>& ausloeserPhrasen()
{
    // The number of a row selects the case in `ausloeserTreffer`, so the two must change together.
    // Phrases have to be in normalised form (lower case, single blanks, no punctuation), or they
    // can't match. Longer phrases must come before shorter ones they contain: "ohne punkt und
    // komma" (row 0) before "ohne punkt" (row 2), "formal you" (row 9) before "formal" (row 11),
    // "informal you" (row 10) before "informal" (row 12).
    static const QList<std::pair<QStringList, int>> tabelle{
        {{u"ohne punkt und komma"_s, u"ohne punkte und kommas"_s, u"kein punkt und komma"_s,
          u"keine punkte und kommas"_s, u"ohne punkt und kommas"_s, u"ohne punkte und komma"_s, u"keine satzzeichen"_s,
          u"ohne satzzeichen"_s, u"satzzeichen weg"_s, u"kein satzzeichen"_s, u"no punctuation"_s,
          u"without punctuation"_s, u"no punctuation at all"_s, u"no periods and commas"_s,
          u"no full stops or commas"_s, u"no commas or periods"_s},
         0},
        {{u"keine ausrufezeichen"_s, u"ohne ausrufezeichen"_s, u"kein ausrufezeichen"_s, u"ausrufezeichen weg"_s,
          u"keine ausrufungszeichen"_s, u"nie ausrufezeichen"_s, u"no exclamation marks"_s, u"no exclamation points"_s,
          u"without exclamation marks"_s, u"no exclamations"_s, u"no exclamation mark"_s},
         1},
        {{u"keine punkte"_s, u"ohne punkte"_s, u"kein punkt"_s, u"ohne punkt"_s, u"punkte weg"_s, u"no periods"_s,
          u"no full stops"_s, u"without periods"_s},
         2},
        {{u"alles klein"_s, u"alles kleinschreiben"_s, u"alles kleingeschrieben"_s, u"kleinschreibung"_s,
          u"klein schreiben"_s, u"nur kleinbuchstaben"_s, u"keine grossbuchstaben"_s, u"keine großbuchstaben"_s,
          u"durchgehend klein"_s, u"all lowercase"_s, u"lowercase"_s, u"all lower case"_s, u"no capitals"_s,
          u"no capital letters"_s, u"no uppercase"_s},
         3},
        {{u"emojis weg"_s, u"keine emojis"_s, u"ohne emojis"_s, u"kein emoji"_s, u"emoji weg"_s, u"keine smileys"_s,
          u"ohne smileys"_s, u"keine emoticons"_s, u"no emojis"_s, u"no emoji"_s, u"without emojis"_s, u"no smileys"_s},
         4},
        {{u"kurze satze"_s, u"kurze sätze"_s, u"kürzere sätze"_s, u"kurzere satze"_s, u"keine schachtelsatze"_s,
          u"keine schachtelsätze"_s, u"keine langen satze"_s, u"keine langen sätze"_s, u"short sentences"_s,
          u"shorter sentences"_s, u"keep sentences short"_s},
         5},
        {{u"keine floskeln"_s, u"ohne floskeln"_s, u"floskeln weg"_s, u"keine phrasen"_s,
          u"ohne hoflichkeitsfloskeln"_s, u"ohne höflichkeitsfloskeln"_s, u"keine leerformeln"_s,
          u"no filler phrases"_s, u"no pleasantries"_s, u"no fluff"_s, u"no boilerplate"_s, u"no filler"_s},
         6},
        {{u"zahlen als ziffern"_s, u"zahlen in ziffern"_s, u"ziffern statt zahlworter"_s, u"ziffern statt zahlwörter"_s,
          u"zahlen als zahlen"_s, u"immer ziffern"_s, u"numbers as digits"_s, u"use digits"_s, u"numerals"_s,
          u"digits for numbers"_s},
         7},
        {{u"zahlen ausschreiben"_s, u"zahlen ausgeschrieben"_s, u"zahlen als worter"_s, u"zahlen als wörter"_s,
          u"zahlwörter statt ziffern"_s, u"zahlworter statt ziffern"_s, u"spell out numbers"_s, u"numbers as words"_s,
          u"write out numbers"_s},
         8},
        {{u"per sie"_s, u"siezen"_s, u"immer sie"_s, u"immer per sie"_s, u"bitte siezen"_s, u"sie form"_s,
          u"hoflichkeitsform"_s, u"höflichkeitsform"_s, u"formal you"_s, u"use formal you"_s},
         9},
        {{u"per du"_s, u"duzen"_s, u"immer du"_s, u"immer per du"_s, u"bitte duzen"_s, u"du form"_s, u"informal you"_s,
          u"use informal you"_s},
         10},
        {{u"formlich"_s, u"förmlich"_s, u"formell"_s, u"hoflich"_s, u"höflich"_s, u"serios"_s, u"seriös"_s,
          u"geschaftlich"_s, u"geschäftlich"_s, u"formal"_s, u"polite"_s, u"professional"_s, u"businesslike"_s},
         11},
        {{u"locker"_s, u"lassig"_s, u"lässig"_s, u"wie im chat"_s, u"freundlich"_s, u"ungezwungen"_s, u"salopp"_s,
          u"casual"_s, u"friendly"_s, u"relaxed"_s, u"chatty"_s, u"informal"_s},
         12},
        {{u"kurz und knapp"_s, u"knapp"_s, u"kurzer"_s, u"kürzer"_s, u"kurz halten"_s, u"kurz fassen"_s,
          u"auf den punkt"_s, u"moglichst kurz"_s, u"möglichst kurz"_s, u"kurz"_s, u"brief"_s, u"concise"_s,
          u"keep it short"_s, u"to the point"_s, u"shorter"_s},
         13},
        {{u"sachlich"_s, u"neutral"_s, u"nuchtern"_s, u"nüchtern"_s, u"trocken"_s, u"factual"_s, u"matter of fact"_s,
          u"objective"_s},
         14}};
    return tabelle;
}

// The first row and phrase (in table order) that the text contains as whole words.
std::optional<std::pair<int, QString>> ersterEnthaltenerTreffer(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    // The blanks on both sides turn a plain substring search into a whole-word search, also at the
    // start and end of the text: " kurz " is not found in " kurze sätze ". The text must already
    // be normalised.
    const QString gepolstert = u' ' + text + u' ';
    for (const auto& [phrasen, zeile] : ausloeserPhrasen()) {
        for (const QString& p : phrasen) {
            if (gepolstert.contains(u' ' + p + u' '))
                return std::pair{zeile, p};
        }
    }
    return std::nullopt;
}

// Three ways to name a closing: a label with a separator ("Grußformel: LG"), "mit LG enden", and
// "end with Best". Group 1 is the greeting in all of them, as `ersteErfassung` reads that group.
// The patterns are anchored at the start, so a greeting later in a phrase is found only after the
// phrase has been cut at its conjunction.
const QList<Muster>& grussMuster()
{
    static const QList<Muster> liste{
        Muster(u"^\\s*(?:gru(?:ß|ss)formel|gru(?:ß|ss)|schlussformel|abschluss|closing|sign[ -]?off|signature)"
               u"\\s*[:=–-]\\s*(.+)$"_s,
               Muster::Option::grossKleinEgal),
        Muster(u"^\\s*(?:immer\\s+)?mit\\s+(.+?)\\s+(?:enden|abschlie(?:ß|ss)en|verabschieden|schlie(?:ß|ss)en)\\s*$"_s,
               Muster::Option::grossKleinEgal),
        Muster(u"^\\s*(?:always\\s+)?(?:end|close|sign\\s*off|finish)\\s+with\\s+(.+)$"_s,
               Muster::Option::grossKleinEgal)};
    return liste;
}

// Same contract as `grussMuster`: group 1 holds the salutation. The form with a separator stands
// before the one without; for "mit Anrede - Hallo" the first captures "Hallo", while the second
// would capture "- Hallo".
const QList<Muster>& anredeMuster()
{
    static const QList<Muster> liste{
        Muster(u"^\\s*(?:mit\\s+)?anrede\\s*[:=–-]\\s*(.+)$"_s, Muster::Option::grossKleinEgal),
        Muster(u"^\\s*mit\\s+anrede\\s+(.+)$"_s, Muster::Option::grossKleinEgal),
        Muster(u"^\\s*(?:immer\\s+)?(?:beginne|beginnen|starte|starten|anfangen)\\s+mit\\s+(.+)$"_s,
               Muster::Option::grossKleinEgal),
        Muster(u"^\\s*(?:greeting|salutation)\\s*[:=–-]\\s*(.+)$"_s, Muster::Option::grossKleinEgal),
        Muster(u"^\\s*(?:always\\s+)?(?:open|start|begin)\\s+with\\s+(.+)$"_s, Muster::Option::grossKleinEgal)};
    return liste;
}

// The cleaned capture of the first pattern that gives a non-empty one.
std::optional<QString> ersteErfassung(const QList<Muster>& muster, const QString& phrase)
{
    for (const Muster& m : muster) {
        // The leading `::` picks the global match type that a `Muster` returns, not the struct of
        // the same name nested in `StilVorgabe`.
        const std::optional<::Treffer> t = m.suchen(phrase);
        if (!t)
            continue;
        const QString r = StilVorgabe::zitatBereinigt(t->in(phrase, 1).toString());
        // A capture made up of quotes and punctuation alone is empty after cleaning. It counts as
        // no match, and the next pattern is tried.
        if (!r.isEmpty())
            return r;
    }
    return std::nullopt;
}

// Compares whole words, so "note" does not count as "not". The input must be normalised; extra
// blanks at its ends do no harm, which lets `erkennen` pass its padded remainder.
bool hatVerneinung(const QString& normalisiert)
{
    const QStringList woerter = normalisiert.split(u' ', Qt::SkipEmptyParts);
    return std::any_of(woerter.cbegin(), woerter.cend(),
                       [](const QString& w) { return StilVorgabe::verneinungen().contains(w); });
}

} // namespace

QString StilVorgabe::normalisierteWoerter(const QString& text)
{
    const QString klein = Schreibung::klein(text);
    // The walk goes by grapheme, not by QChar, so that a letter and its combining marks stay
    // together: the first code point decides, and the whole grapheme is copied.
    const Graphemfolge z(klein);
    QString ergebnis;
    ergebnis.reserve(klein.size());
    bool imWort = false;
    for (qsizetype i = 0; i < z.size(); ++i) {
        const char32_t c = z.ersterSkalar(i);
        if (Zeichenklassen::buchstabe(c) || Zeichenklassen::zahlzeichen(c)) {
            // The blank is written when the next word begins, not when one ends. So a run of
            // separators gives a single blank, and the result has none at its start or end, which
            // the exact comparisons with the tables depend on.
            if (!imWort && !ergebnis.isEmpty())
                ergebnis += u' ';
            ergebnis += z[i];
            imWort = true;
        } else {
            imWort = false;
        }
    }
    return ergebnis;
}

QStringList StilVorgabe::phrasen(const QString& text)
{
    // All separators become commas first, so one split is enough. The pieces are views into this
    // local copy and are turned into strings of their own before it goes away.
    QString vereinheitlicht = text;
    for (const QChar c : phrasenTrenner())
        vereinheitlicht.replace(c, u',');
    QStringList liste;
    for (const QStringView teil : QStringView(vereinheitlicht).tokenize(u',', Qt::SkipEmptyParts)) {
        const QStringView t = Zeichenklassen::trimmen(teil, [](char32_t c) { return c == u' ' || c == u'\t'; });
        if (!t.isEmpty())
            liste.append(t.toString());
    }
    return liste;
}

QStringList StilVorgabe::konjunktionsTeile(const QString& phrase)
{
    // The pattern includes the blanks, so "und" inside a word such as "Kunde" does not cut. U+0001
    // stands in as a cut mark that typed text is not expected to hold. "Locker UND per du" becomes
    // "Locker" and "per du"; a phrase without a conjunction comes back as one piece.
    static const Muster konjunktion(u" (?:und|sowie|and|plus) "_s, Muster::Option::grossKleinEgal);
    const QString getrennt = konjunktion.ersetzenWoertlich(phrase, QString(QChar(0x0001)));
    QStringList teile;
    for (const QStringView teil : QStringView(getrennt).tokenize(QChar(0x0001))) {
        const QStringView t = Zeichenklassen::trimmen(teil, [](char32_t c) { return c == u' '; });
        if (!t.isEmpty())
            teile.append(t.toString());
    }
    return teile;
}

QString StilVorgabe::zitatBereinigt(const QString& text)
{
    QStringView t = Zeichenklassen::ohneRand(text);
    // U+201C is in both sets because it opens an English quotation and closes a German one.
    static constexpr QStringView auf = u"\"\u201E\u00AB\u201A'\u201C";
    static constexpr QStringView zu = u"\"\u201C\u00BB\u2018'.,;:";
    while (!t.isEmpty() && auf.contains(t.front()))
        t = t.mid(1);
    // Closing quotes and punctuation are taken off in one loop, so their order does not matter:
    // both „LG“. and „LG.“ end as LG. The result may be empty, which `ersteErfassung` checks for.
    while (!t.isEmpty() && zu.contains(t.back()))
        t.chop(1);
    // Trimmed a second time, since blanks may have stood inside the quotes.
    return Zeichenklassen::ohneRand(t).toString();
}

QString StilVorgabe::grussSchreibweise(const QString& text)
{
    // The comparison is on normalised words, so case, punctuation and spacing of the input play no
    // part. A text without a letter or number has nothing to compare and is returned as it is.
    const QStringList v = normalisierteWoerter(text).split(u' ', Qt::SkipEmptyParts);
    if (v.isEmpty())
        return text;
    // Lets a greeting named without its leading "mit" still find the table row that begins with
    // it.
    const QStringList mitV = QStringList{u"mit"_s} + v;
    for (const PoliturNachbereitung::Grussformel& zeile : PoliturNachbereitung::grussFormeln()) {
        if (zeile.woerter == v || zeile.woerter == mitV)
            return zeile.schreibweise;
    }
    return text;
}

std::optional<QString> StilVorgabe::grussAusPhrase(const QString& phrase)
{
    // The table lookup changes the spelling alone; a greeting that is not in the table is still a
    // valid result.
    if (const std::optional<QString> r = ersteErfassung(grussMuster(), phrase))
        return grussSchreibweise(*r);
    return std::nullopt;
}

bool StilVorgabe::fragezeichenErlaubt(const QString& text)
{
    // Normalising removes commas, so the exception is found whether it stands in the same phrase
    // as the rule or in one of its own. The constructor uses this for the whole sentence and again
    // for single fragments.
    const QString gepolstert = u' ' + normalisierteWoerter(text) + u' ';
    return std::any_of(fragezeichenAusnahmen().cbegin(), fragezeichenAusnahmen().cend(),
                       [&](const QString& p) { return gepolstert.contains(u' ' + p + u' '); });
}

StilVorgabe::Treffer StilVorgabe::ausloeserTreffer(int zeile)
{
    using TR = Treffer;
    // The numbers are those of the rows in `ausloeserPhrasen`.
    switch (zeile) {
    case 0:
        // `false` drops question marks as well; the constructor replaces the rule when the
        // sentence makes an exception for them.
        return TR::alsRegel(FormRegel::keineSatzzeichen(false));
    case 1:
        return TR::alsRegel(FormRegel(Art::keineAusrufezeichen));
    case 2:
        return TR::alsRegel(FormRegel(Art::keinePunkte));
    case 3:
        return TR::alsRegel(FormRegel(Art::allesKlein));
    case 4:
        return TR::alsRegel(FormRegel(Art::emojisWeg));
    case 5:
        return TR::alsRegel(FormRegel(Art::kurzeSaetze));
    case 6:
        return TR::alsRegel(FormRegel(Art::keineFloskeln));
    case 7:
        return TR::alsRegel(FormRegel(Art::zahlenAlsZiffern));
    case 8:
        return TR::alsRegel(FormRegel(Art::zahlenAusschreiben));
    case 9:
        return TR::alsAnrede(A::sie);
    case 10:
        return TR::alsAnrede(A::du);
    case 11:
        // These two tones bring an address along, which gives way to one that is named; the two
        // tones after them imply none.
        return TR::alsTon(T::foermlich, A::sie);
    case 12:
        return TR::alsTon(T::locker, A::du);
    case 13:
        return TR::alsTon(T::knapp, std::nullopt);
    // Row 14 ends up here, and so would a new row without a case of its own.
    default:
        return TR::alsTon(T::sachlich, std::nullopt);
    }
}

// The order of the attempts matters. Greeting and salutation come first, so that "Grußformel:
// Danke und viele Grüße" is not cut at its "und". Exact phrases come before the cut because some
// hold a conjunction themselves, such as "kurz und knapp". The search for contained phrases is
// last, being the loosest.
StilVorgabe::Erkennung StilVorgabe::erkennen(const QString& phrase)
{
    if (const std::optional<QString> gruss = grussAusPhrase(phrase))
        return Erkennung{{Treffer::alsRegel(FormRegel::gruss(*gruss))}, {}};

    if (const std::optional<QString> anrede = ersteErfassung(anredeMuster(), phrase)) {
        const QString n = normalisierteWoerter(*anrede);
        // "Anrede: keine" is not a salutation reading "keine"; it falls through to the later steps
        // and ends as a fragment.
        if (!hatVerneinung(n)) {
            // The label may introduce either a form of address or a literal salutation: "Anrede:
            // Sie" sets the address, while "Anrede: Hallo zusammen" becomes a rule with that text.
            if (n == u"sie" || n == u"ihnen" || n == u"sie form" || n == u"formal you")
                return Erkennung{{Treffer::alsAnrede(Anrede::sie)}, {}};
            if (n == u"du" || n == u"dir" || n == u"du form" || n == u"informal you")
                return Erkennung{{Treffer::alsAnrede(Anrede::du)}, {}};
            return Erkennung{{Treffer::alsRegel(FormRegel::anrede(*anrede))}, {}};
        }
    }

    const QString n = normalisierteWoerter(phrase);
    // A phrase of punctuation or symbols alone is dropped, without being reported as a fragment.
    if (n.isEmpty())
        return {};
    for (const auto& [phrasenDerZeile, zeile] : ausloeserPhrasen()) {
        // The whole phrase must equal an entry. No check for negation here: entries like "keine
        // emojis" carry their negation word as part of their meaning.
        if (phrasenDerZeile.contains(n))
            return Erkennung{{ausloeserTreffer(zeile)}, {}};
    }

    const QStringList teile = konjunktionsTeile(phrase);
    // Every piece is shorter than the phrase, so the recursion ends; a single piece means that
    // there was nothing to cut.
    if (teile.size() >= 2) {
        Erkennung gesamt;
        for (const QString& teil : teile) {
            const Erkennung e = erkennen(teil);
            gesamt.treffer += e.treffer;
            gesamt.fragmente += e.fragmente;
        }
        // When no piece was understood, the phrase is kept whole, as the user wrote it, rather
        // than in pieces.
        if (gesamt.treffer.isEmpty())
            return Erkennung{{}, {phrase}};
        return gesamt;
    }

    // Takes known phrases out of the text one by one. "bitte sehr locker ohne Emojis" first loses
    // "ohne emojis" (row 4), then "locker" (row 12); "bitte sehr" remains, holds no negation, and
    // both hits count.
    QString w = u' ' + n + u' ';
    QList<Treffer> treffer;
    while (const auto gefunden =
               ersterEnthaltenerTreffer(Zeichenklassen::trimmen(w, [](char32_t c) { return c == u' '; }).toString())) {
        const qsizetype stelle = w.indexOf(u' ' + gefunden->second + u' ');
        if (stelle < 0)
            break;
        treffer.append(ausloeserTreffer(gefunden->first));
        // The phrase and the blanks around it (hence + 2) shrink to one blank, so the neighbours
        // stay separate words. The text gets shorter each round, which ends the loop.
        w.replace(stelle, gefunden->second.size() + 2, u" "_s);
    }
    // Negation is looked for in what remains, so the "ohne" of a recognised "ohne emojis" no
    // longer counts. In "nicht förmlich" the "nicht" is left over, and the phrase is rejected with
    // all its hits.
    if (treffer.isEmpty() || hatVerneinung(w))
        return Erkennung{{}, {phrase}};
    return Erkennung{treffer, {}};
}

QList<FormRegel> StilVorgabe::formBereinigen(const QList<FormRegel>& regeln)
{
    QList<FormRegel> ergebnis;
    QSet<int> gesehen;
    for (const FormRegel& r : regeln) {
        // Rules are compared by kind, not by content: of two greetings the first stays.
        if (!gesehen.contains(int(r.art()))) {
            gesehen.insert(int(r.art()));
            ergebnis.append(r);
        }
    }
    auto hat = [&](Art art) {
        return std::any_of(ergebnis.cbegin(), ergebnis.cend(), [art](const FormRegel& r) { return r.art() == art; });
    };
    if (hat(Art::keineSatzzeichen)) {
        ergebnis.removeIf(
            [](const FormRegel& r) { return r.art() == Art::keineAusrufezeichen || r.art() == Art::keinePunkte; });
    }
    if (hat(Art::zahlenAlsZiffern) && hat(Art::zahlenAusschreiben)) {
        // Has to happen before the sort, while the list is still in the order of the sentence. The
        // search can't fail, as both kinds are present.
        const auto erste = std::find_if(ergebnis.cbegin(), ergebnis.cend(), [](const FormRegel& r) {
            return r.art() == Art::zahlenAlsZiffern || r.art() == Art::zahlenAusschreiben;
        });
        // Read out before `removeIf`, which changes the list that the iterator points into.
        const Art spaeter = erste->art() == Art::zahlenAlsZiffern ? Art::zahlenAusschreiben : Art::zahlenAlsZiffern;
        ergebnis.removeIf([spaeter](const FormRegel& r) { return r.art() == spaeter; });
    }
    std::stable_sort(ergebnis.begin(), ergebnis.end(),
                     [](const FormRegel& a, const FormRegel& b) { return a.rang() < b.rang(); });
    return ergebnis;
}

StilVorgabe::StilVorgabe(const QString& text)
{
    QList<FormRegel> roh;
    // Named and implied addresses are collected apart, so that a named one wins wherever it
    // stands: "locker, per Sie" gives Sie.
    std::optional<Anrede> ausdruecklich;
    std::optional<Anrede> impliziert;
    bool implizitGesetzt = false;
    for (const QString& phrase : phrasen(text)) {
        const Erkennung e = erkennen(phrase);
        for (const QString& fragment : e.fragmente) {
            const QString f = Zeichenklassen::ohneRand(fragment).toString();
            if (!f.isEmpty())
                unerkannt.append(f);
        }
        for (const Treffer& t : e.treffer) {
            if (t.regel) {
                roh.append(*t.regel);
            } else if (t.anrede) {
                if (!ausdruecklich)
                    ausdruecklich = t.anrede;
            } else if (t.ton) {
                // "knapp, locker, knapp" makes knapp the tone and locker the one further tone. The
                // address is then du, from locker, because knapp implies none.
                if (!ton)
                    ton = t.ton;
                else if (*t.ton != *ton && !weitereToene.contains(*t.ton))
                    weitereToene.append(*t.ton);
                // The first tone that implies an address decides; tones that imply none do not.
                if (!implizitGesetzt && t.anredeImpliziert) {
                    impliziert = t.anredeImpliziert;
                    implizitGesetzt = true;
                }
            }
        }
    }

    const auto ersteOhnePunktuation =
        std::find_if(roh.begin(), roh.end(), [](const FormRegel& r) { return r.art() == Art::keineSatzzeichen; });
    // The exception may stand in another phrase than the rule, so the whole sentence is asked.
    // Changing the first such rule is enough, since `formBereinigen` keeps the first of a kind; it
    // must therefore run afterwards.
    if (ersteOhnePunktuation != roh.end() && fragezeichenErlaubt(text)) {
        *ersteOhnePunktuation = FormRegel::keineSatzzeichen(true);
        // The exception has been carried out, so its fragment is no longer unrecognised. Without a
        // rule against punctuation it stays in the list.
        unerkannt.removeIf([](const QString& f) { return fragezeichenErlaubt(f); });
    }

    anrede = ausdruecklich ? ausdruecklich : impliziert;
    anredeAusdruecklich = ausdruecklich.has_value();
    form = formBereinigen(roh);
    // Taken from the cleaned list, so that `gruss` agrees with the rule that will be applied.
    for (const FormRegel& r : form) {
        if (r.art() == Art::gruss)
            gruss = r.text();
    }
}

QString StilVorgabe::anwenden(const QString& text, const QString& sprache) const
{
    if (form.isEmpty() || text.isEmpty())
        return text;
    QList<FormRegel> geordnet = form;
    // The constructor already sorts `form`, but the field is public and may have been filled in
    // another order.
    std::stable_sort(geordnet.begin(), geordnet.end(),
                     [](const FormRegel& a, const FormRegel& b) { return a.rang() < b.rang(); });
    QString ergebnis = text;
    for (const FormRegel& r : geordnet)
        ergebnis = r.anwenden(ergebnis, sprache);
    return ergebnis;
}

const QSet<QString>& StilVorgabe::appleModi()
{
    // Taken from `DictationMode` rather than written out, so that they match the ids it gives.
    static const QSet<QString> menge{DictationMode(DictationMode::message).kennung(),
                                     DictationMode(DictationMode::aiPrompt).kennung()};
    return menge;
}

std::optional<TonStufe2::Variante> StilVorgabe::appleVoreinstellung(const StilVorgabe& vorgabe,
                                                                    const QString& sprachCode, const QString& modusId)
{
    using TonStufe2::Variante;
    if (Sprachprofil::basisSprache(sprachCode) != u"de" || !appleModi().contains(modusId))
        return std::nullopt;
    // Only a named address can contradict the tone: when the first tone is förmlich or locker, the
    // implied address comes from that same tone.
    if (vorgabe.anredeAusdruecklich && vorgabe.ton && vorgabe.anrede &&
        ((*vorgabe.ton == Ton::foermlich && *vorgabe.anrede == Anrede::du) ||
         (*vorgabe.ton == Ton::locker && *vorgabe.anrede == Anrede::sie)))
        return std::nullopt;
    // The tone goes before the address. "sachlich, per du" gives the matter-of-fact preset, and
    // `beschreibung` then reports the address as left open.
    if (vorgabe.ton) {
        switch (*vorgabe.ton) {
        case Ton::foermlich:
            return Variante::foermlich;
        case Ton::locker:
            return Variante::perDu;
        case Ton::knapp:
            return Variante::kurz;
        case Ton::sachlich:
            return Variante::sachlich;
        }
    }
    if (vorgabe.anrede)
        return *vorgabe.anrede == Anrede::sie ? Variante::perSie : Variante::perDu;
    return std::nullopt;
}

QStringList StilVorgabe::beschreibung(const QString& sprachCode, const QString& modusId) const
{
    // Further tones exist only after a first one, so without tone and address the fragments are
    // all there is to report.
    if (!ton && !anrede)
        return unerkannt;
    const std::optional<TonStufe2::Variante> preset = appleVoreinstellung(*this, sprachCode, modusId);
    QStringList labels;
    if (!preset && ton)
        labels.append(bezeichnung(*ton));
    // Listed with or without a preset, because a preset reflects the first tone at most.
    for (const Ton t : weitereToene)
        labels.append(bezeichnung(t));
    if (anrede) {
        // Without a preset an address counts when it was named or stands alone; with one only where
        // the preset keeps the text's own address (short and matter-of-fact).
        const bool offen = !preset ? (!ton || anredeAusdruecklich)
                                   : (anredeAusdruecklich && ton && (*ton == Ton::knapp || *ton == Ton::sachlich));
        if (offen)
            labels.append(bezeichnung(*anrede));
    }
    QStringList ergebnis = unerkannt;
    for (const QString& l : labels) {
        // A label is skipped when the same text is already listed, be it a fragment or an earlier
        // label.
        if (!ergebnis.contains(l))
            ergebnis.append(l);
    }
    return ergebnis;
}

// For display only; the wording depends on the translation, so stored values go through `kennung`.
// The strings stay literals inside the `translate` calls, where Qt's extraction tool can find
// them.
QString StilVorgabe::bezeichnung(Ton ton)
{
    switch (ton) {
    case Ton::foermlich:
        return QCoreApplication::translate("StilVorgabe", "förmlich");
    case Ton::locker:
        return QCoreApplication::translate("StilVorgabe", "locker");
    case Ton::knapp:
        return QCoreApplication::translate("StilVorgabe", "kurz und knapp");
    case Ton::sachlich:
        return QCoreApplication::translate("StilVorgabe", "sachlich");
    }
    return QString();
}

QString StilVorgabe::bezeichnung(Anrede anrede)
{
    return anrede == Anrede::sie ? QCoreApplication::translate("StilVorgabe", "per Sie")
                                 : QCoreApplication::translate("StilVorgabe", "per du");
}

// Independent of the interface language. `tonAus` compares with these strings, so changing one
// makes values stored earlier unreadable.
QString StilVorgabe::kennung(Ton ton)
{
    switch (ton) {
    case Ton::foermlich:
        return u"foermlich"_s;
    case Ton::locker:
        return u"locker"_s;
    case Ton::knapp:
        return u"knapp"_s;
    case Ton::sachlich:
        return u"sachlich"_s;
    }
    return QString();
}

QString StilVorgabe::kennung(Anrede anrede)
{
    return anrede == Anrede::sie ? u"sie"_s : u"du"_s;
}

std::optional<StilVorgabe::Ton> StilVorgabe::tonAus(const QString& kennung)
{
    // Reads back through `kennung`, so the strings exist in one place; a new tone must be added to
    // this list too. The parameter hides the function of the same name, hence the qualified call.
    for (const Ton t : {Ton::foermlich, Ton::locker, Ton::knapp, Ton::sachlich}) {
        if (StilVorgabe::kennung(t) == kennung)
            return t;
    }
    return std::nullopt;
}

std::optional<StilVorgabe::Anrede> StilVorgabe::anredeAus(const QString& kennung)
{
    // Exact and case-sensitive. The strings repeat those of `kennung(Anrede)` and must change with
    // them.
    if (kennung == u"sie")
        return Anrede::sie;
    if (kennung == u"du")
        return Anrede::du;
    return std::nullopt;
}
