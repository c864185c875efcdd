#include "textregeln/Nominalgruppe.h"

#include "textregeln/Anredeformeln.h"
#include "textregeln/Hoeflichkeitsform.h"
#include "textregeln/Satzanschluss.h"
#include "textregeln/Textnormalisierung.h"
#include "textregeln/Woerter.h"
#include "textregeln/Zeichenklassen.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace PoliturNachbereitung {

namespace {

enum Genus : quint8 { maskulin = 0x1, neutrum = 0x2, feminin = 0x4, plural = 0x8 };

struct Zeichenwort {
    quint8 genera = 0;
    // The ending of the adjective the phrase begins with ("neue zeile": "e"), which the article
    // before it must call for.
    QStringView eigeneEndung;
    bool englisch = false;
    // "Komma" also stands between adjectives ("ein schönes Komma herrliches Weib") and after a bare
    // article has rules of its own (`kommaIstNomen`).
    bool komma = false;
};

// Keyed by the normalised phrase.
const QHash<QString, Zeichenwort>& zeichenwoerter()
{
    static const QHash<QString, Zeichenwort> tabelle{
        {u"punkt"_s, {maskulin, {}, false}},
        {u"doppelpunkt"_s, {maskulin, {}, false}},
        {u"gedankenstrich"_s, {maskulin, {}, false}},
        {u"zeilenumbruch"_s, {maskulin, {}, false}},
        {u"neuer absatz"_s, {maskulin, u"er", false}},
        {u"neue zeile"_s, {feminin, u"e", false}},
        {u"klammer"_s, {feminin, {}, false}},
        {u"komma"_s, {neutrum, {}, false, true}},
        {u"semikolon"_s, {neutrum, {}, false}},
        {u"fragezeichen"_s, {neutrum | plural, {}, false}},
        {u"ausrufezeichen"_s, {neutrum | plural, {}, false}},
        {u"anführungszeichen"_s, {neutrum | plural, {}, false}},
        {u"question mark"_s, {0, {}, true}},
        {u"exclamation mark"_s, {0, {}, true}},
        {u"exclamation point"_s, {0, {}, true}},
        {u"new line"_s, {0, {}, true}},
        {u"new paragraph"_s, {0, {}, true}},
        {u"line break"_s, {0, {}, true}},
        {u"period"_s, {0, {}, true}},
        {u"full stop"_s, {0, {}, true}},
    };
    return tabelle;
}

constexpr QStringView adjektivEndungen[] = {u"e", u"er", u"en", u"es"};

// One reading of an article: the gender or number it goes with and the ending an adjective takes
// after it ("ein" + masculine: "ein guter"; "dem": "dem guten").
struct Form {
    quint8 genus;
    QStringView endung;
};

struct Begleiter {
    QList<Form> formen;
    // Bare before the noun it is an article and nothing else ("kein", "mein", "im"); "das", "ein",
    // "sein", "einen" stand as pronouns or particles too.
    bool alleinEindeutig = false;
    // A bare "ein", "kein", "mein": what follows it in lower case with the matching ending is an
    // adjective ("ein großes"). After every other form the word could be a verb or an adverb the
    // pronoun goes with ("als ich das merkte", "keinen herstellen"), so only known adjectives count.
    bool adjektivAnEndung = false;
};

QList<Form> derFormen(QStringView endung)
{
    if (endung == u"er")
        return {{maskulin, u"e"}, {feminin, u"en"}, {plural, u"en"}};
    if (endung == u"e" || endung == u"ie")
        return {{feminin, u"e"}, {plural, u"en"}};
    if (endung == u"as")
        return {{neutrum, u"e"}};
    if (endung == u"es")
        return {{neutrum, u"e"}, {maskulin, u"en"}, {neutrum, u"en"}};
    if (endung == u"en")
        return {{maskulin, u"en"}, {plural, u"en"}};
    return {{maskulin, u"en"}, {neutrum, u"en"}}; // "em"
}

QList<Form> einFormen(QStringView endung)
{
    if (endung.isEmpty())
        return {{maskulin, u"er"}, {neutrum, u"es"}};
    if (endung == u"e")
        return {{feminin, u"e"}, {plural, u"en"}};
    if (endung == u"en")
        return {{maskulin, u"en"}, {plural, u"en"}};
    if (endung == u"er")
        return {{feminin, u"en"}, {plural, u"en"}};
    return {{maskulin, u"en"}, {neutrum, u"en"}}; // "em", "es"
}

const QHash<QString, Begleiter>& begleiter()
{
    static const QHash<QString, Begleiter> tabelle = [] {
        QHash<QString, Begleiter> t;
        for (const QStringView e : {u"er", u"ie", u"as", u"en", u"em"})
            t.insert(u"d"_s + e, Begleiter{derFormen(e), false, false});
        t.insert(u"des"_s, Begleiter{{{maskulin, u"en"}, {neutrum, u"en"}}, true, false});
        for (const QStringView stamm : {u"dies", u"jen", u"jed", u"welch", u"manch", u"solch"}) {
            for (const QStringView e : {u"er", u"e", u"es", u"en", u"em"})
                t.insert(stamm + e, Begleiter{derFormen(e), false, false});
        }
        for (const QStringView stamm : {u"ein", u"kein", u"mein", u"dein", u"sein", u"ihr", u"unser", u"eur"}) {
            for (const QStringView e : {u"", u"e", u"en", u"em", u"es", u"er"}) {
                const bool nackt = e.isEmpty();
                const QString form = stamm == u"eur" && nackt ? u"euer"_s : stamm + e;
                const bool eindeutig = nackt && stamm != u"ein" && stamm != u"sein" && stamm != u"ihr";
                t.insert(form, Begleiter{einFormen(e), eindeutig, nackt});
            }
        }
        for (const QStringView p : {u"im", u"am", u"zum", u"vom", u"beim"})
            t.insert(p.toString(), Begleiter{{{maskulin, u"en"}, {neutrum, u"en"}}, true, false});
        t.insert(u"zur"_s, Begleiter{{{feminin, u"en"}}, true, false});
        for (const QStringView p : {u"ins", u"ans", u"aufs", u"fürs", u"ums", u"übers", u"durchs"})
            t.insert(p.toString(), Begleiter{{{neutrum, u"e"}}, true, false});
        return t;
    }();
    return tabelle;
}

// Words in "-e", "-er", "-en", "-es" that are no adjectives: adverbs, conjunctions, prepositions.
const QSet<QString>& keineAdjektive()
{
    static const QSet<QString> menge{
        u"gerade"_s,   u"gerne"_s,  u"heute"_s,    u"bitte"_s,   u"lange"_s,   u"alleine"_s, u"ohne"_s,   u"alle"_s,
        u"schade"_s,   u"beide"_s,  u"immer"_s,    u"wieder"_s,  u"später"_s,  u"früher"_s,  u"lieber"_s, u"leider"_s,
        u"daher"_s,    u"vorher"_s, u"nachher"_s,  u"bisher"_s,  u"seither"_s, u"außer"_s,   u"unter"_s,  u"hinter"_s,
        u"wider"_s,    u"morgen"_s, u"unten"_s,    u"hinten"_s,  u"innen"_s,   u"außen"_s,   u"neben"_s,  u"gegen"_s,
        u"zwischen"_s, u"wegen"_s,  u"zusammen"_s, u"alles"_s,   u"ihnen"_s,   u"denen"_s,   u"deren"_s,  u"dessen"_s,
        u"selber"_s,   u"nieder"_s, u"drüben"_s,   u"draußen"_s, u"drinnen"_s};
    return menge;
}

// English determiners and the few adjectives that can stand between them and a mark word; a
// word between them could as well be a noun ("a problem question mark").
const QSet<QString>& englischeBegleiter()
{
    static const QSet<QString> menge{u"a"_s,    u"an"_s, u"the"_s, u"another"_s, u"every"_s,
                                     u"each"_s, u"my"_s, u"our"_s, u"your"_s,    u"their"_s};
    return menge;
}

const QSet<QString>& englischeAdjektive()
{
    static const QSet<QString> menge{u"big"_s,   u"small"_s,   u"huge"_s,  u"large"_s,  u"little"_s, u"great"_s,
                                     u"new"_s,   u"old"_s,     u"last"_s,  u"first"_s,  u"second"_s, u"next"_s,
                                     u"final"_s, u"missing"_s, u"extra"_s, u"single"_s, u"whole"_s,  u"other"_s,
                                     u"same"_s,  u"main"_s,    u"long"_s,  u"short"_s,  u"only"_s,   u"important"_s,
                                     u"wrong"_s, u"right"_s};
    return menge;
}

bool bekannterStamm(const QString& stamm)
{
    // Every ordinal is an adjective: "der sechste Punkt", "zum zwölften Punkt".
    if (adjektivStaemme().contains(stamm) || Textnormalisierung::istOrdnungszahlStamm(stamm))
        return true;
    // Comparative and superlative: "wichtigere", "wichtigste".
    for (const QStringView steigerung : {u"er", u"st", u"est"}) {
        if (stamm.endsWith(steigerung) && adjektivStaemme().contains(stamm.chopped(steigerung.size())))
            return true;
    }
    return false;
}

// Whether `roh` (as written) is an adjective with the ending `endung`: a known one, or with
// `anEndung` any word in lower case (where the recogniser writes nouns with a capital, a lower-case
// word is no noun).
bool adjektiv(const QString& roh, QStringView endung, bool anEndung)
{
    const QString wort = normalform(roh);
    if (!wort.endsWith(endung) || keineAdjektive().contains(wort) ||
        !Zeichenklassen::alle(wort, Zeichenklassen::buchstabe))
        return false;
    const QString stamm = wort.chopped(endung.size());
    if (stamm.size() < 3)
        return false;
    return bekannterStamm(stamm) || (anEndung && Zeichenklassen::istKlein(roh.left(1)));
}

// Whether the sentence goes on after the mark word with a word of its own clause, so that a bare
// article before it cannot be a pronoun, particle or verb that ends the sentence.
bool satzGehtWeiter(QStringView danach)
{
    // Words that open a new sentence after a question or statement as well as they go on one.
    static const QSet<QString> neuerSatz{u"aber"_s,  u"doch"_s, u"also"_s, u"dann"_s,  u"sonst"_s,
                                         u"nicht"_s, u"nein"_s, u"ja"_s,   u"bitte"_s, u"danke"_s,
                                         u"und"_s,   u"oder"_s, u"um"_s,   u"okay"_s,  u"gut"_s};
    const QStringView rest = Zeichenklassen::trimmenAnfang(danach, Zeichenklassen::blank);
    if (rest.isEmpty() || !Zeichenklassen::buchstabe(Zeichenklassen::ersterSkalar(rest)))
        return false;
    const QStringList woerter = normalformen(ersteWoerter(rest, 3));
    if (woerter.isEmpty() || neuerSatz.contains(woerter.first()))
        return false;
    // Another spoken mark right after it: "wer macht das Fragezeichen neue Zeile".
    return !zeichenwortAmAnfang(rest) && !beginntSatzteil(woerter);
}

// Whether a spoken comma after adjectives separates them from the next one ("ein schönes Komma
// herrliches Weib", "das unabweichliche Komma täglich zu erneuernde …") or from a clause ("das
// meiste Komma was wir …", "das beste Komma um …").
bool kommaZwischen(QStringView danach, QStringView endung, bool anEndung)
{
    const QStringList woerter = ersteWoerter(danach, 3);
    const QStringList normal = normalformen(woerter);
    if (beginntSatzteil(normal) || normal.value(0) == u"um")
        return true;
    for (const QString& w : woerter) {
        if (adjektiv(w, endung, anEndung))
            return true;
        if (!endzeichen(w).isEmpty())
            break;
    }
    return false;
}

// Whether a bare article right before a mark word at the end of a sentence makes it the noun: a
// sentence rarely ends on "der", "den", "dem", "einen", "einem" ("das ist der Punkt", "mach einen
// Punkt"). Only where they name the mark word's case outside a genitive ("der Fragezeichen" is one,
// "was macht der"). "das" and "die" stand alone as pronouns ("wer macht das"), "das" not after a
// preposition ("ich achte auf das Fragezeichen": the pronoun there is "darauf"), and a bare "ein" is
// the particle of many verbs ("fällt dir was ein", "schlief am Lenkrad ein"). A dative one is the
// pronoun after a verb ("fehlt er einem", "wohl dem") and the article after a preposition ("mit
// einem Punkt"); after a comparison or "einmal" the others are pronouns too ("als einen", "nicht
// einmal den"). After a verb that acts on a mark every one is the article ("ich setze das
// Fragezeichen", "lösch bitte das Ausrufezeichen": `zeichenverb`).
bool artikelVorEnde(const Zeichenwort& wort, const QString& begleiterWort, const QString& wortDavor, bool zeichenverb)
{
    static const QHash<QString, quint8> nichtGenitiv{{u"der"_s, maskulin | feminin},
                                                     {u"den"_s, maskulin | plural},
                                                     {u"dem"_s, maskulin | neutrum},
                                                     {u"einen"_s, maskulin},
                                                     {u"einem"_s, maskulin | neutrum}};
    static const QSet<QString> vorPronomen{u"als"_s, u"wie"_s, u"einmal"_s};
    if ((begleiterWort == u"das" && praepositionen().contains(wortDavor)) || zeichenverb)
        return true;
    if (!(nichtGenitiv.value(begleiterWort) & wort.genera) || vorPronomen.contains(wortDavor))
        return false;
    return !begleiterWort.endsWith(u"em") || praepositionen().contains(wortDavor);
}

// Whether the article `begleiterWort` after `wortDavor` can begin a date: "am achten", "bis zum
// dreißigsten", "Dienstag, den elften". "zum", "den", "dem" alone begin the noun's group far more
// often ("kommen wir zum dritten Punkt", "wir besprechen den elften Punkt").
bool tagesangabe(const QString& begleiterWort, const QString& wortDavor)
{
    static const QSet<QString> wochentage{u"montag"_s,  u"dienstag"_s, u"mittwoch"_s,  u"donnerstag"_s,
                                          u"freitag"_s, u"samstag"_s,  u"sonnabend"_s, u"sonntag"_s};
    return begleiterWort == u"am" || (begleiterWort == u"zum" && wortDavor == u"bis") ||
           ((begleiterWort == u"den" || begleiterWort == u"dem") && wochentage.contains(wortDavor));
}

// Whether `ordnungszahl`, alone after the article `begleiterWort` (after `wortDavor`), is the day of
// a date, said in words or digits: "am achten", "am 8.", "bis zum dreißigsten", "Dienstag, den
// elften". It stands for the noun "Tag" left out.
bool tagImDatum(const QString& ordnungszahl, const QString& begleiterWort, const QString& wortDavor)
{
    if (!tagesangabe(begleiterWort, wortDavor))
        return false;
    const QString wort = normalform(ordnungszahl);
    return istZiffernOrdnungszahl(ordnungszahl) ||
           (wort.endsWith(u"en") && Textnormalisierung::istOrdnungszahlStamm(wort.chopped(2)));
}

// Groups that stand for a noun left out, so that the mark word after them is the mark: "ander-"
// for one the sentence named before ("ein anderer", "die anderen"), where the sentence ends
// (`satzEndet`), and a day in a date ("am achten", `tagImDatum`), where it ends or a new one begins
// (`neuerSatzNachTag`: "am zwölften Punkt ich bringe Kuchen mit", "am siebzehnten Punkt bring gute
// Laune mit"). Where the sentence goes on, the group is the noun's adjective ("am dritten Punkt
// müssen wir …", "am zweiten Punkt der Tagesordnung").
bool elliptisch(const QStringList& kette, QStringView endung, const QString& begleiterWort, const QString& wortDavor,
                QStringView danach)
{
    if (kette.size() == 1 && tagImDatum(kette.first(), begleiterWort, wortDavor))
        return neuerSatzNachTag(danach);
    return normalform(kette.last()) == u"ander" + endung && satzEndet(danach);
}

// `doppelt`: the same mark word follows right after it ("mach einen Punkt Punkt"); the speaker
// named the noun and then said the mark. `zeichenverb`: a verb that acts on a mark stands before the
// article (`artikelVorEnde`).
bool deutscheGruppe(const Zeichenwort& wort, const Begleiter& b, const QString& begleiterWort, const QStringList& kette,
                    bool grossschreibung, QStringView danach, bool doppelt, const QString& wortDavor, bool zeichenverb)
{
    const bool anEndung = b.adjektivAnEndung && grossschreibung;
    // Where the recogniser writes nouns with a capital, a known adjective's word written like a
    // noun is one: "meinem Gewissen Punkt", "dem Höchsten Punkt".
    const auto alsNomenGeschrieben = [&](const QString& w) { return grossschreibung && wieNomenGeschrieben(w); };
    // An ordinal in digits takes no ending: "der 4. Punkt", "dem 8ten Punkt".
    const auto gruppenAdjektiv = [&](const QString& w, QStringView endung) {
        return istZiffernOrdnungszahl(w) || (adjektiv(w, endung, anEndung) && !alsNomenGeschrieben(w));
    };
    for (const Form& f : b.formen) {
        if (!(f.genus & wort.genera) || (!wort.eigeneEndung.isEmpty() && f.endung != wort.eigeneEndung))
            continue;
        if (!std::all_of(kette.cbegin(), kette.cend(), [&](const QString& w) { return gruppenAdjektiv(w, f.endung); }))
            continue;
        // "am besten", "am nächsten": the superlative of an adverb; "am zwanzigsten" is an ordinal.
        if (begleiterWort == u"am" && !kette.isEmpty() && normalform(kette.first()).endsWith(u"sten") &&
            !Textnormalisierung::istOrdnungszahlStamm(normalform(kette.first()).chopped(2)))
            return false;
        if (!kette.isEmpty() && !doppelt && elliptisch(kette, f.endung, begleiterWort, wortDavor, danach))
            return false;
        if (!kette.isEmpty() || !wort.eigeneEndung.isEmpty())
            return !(wort.komma && kommaZwischen(danach, f.endung, anEndung));
        // A bare article: the comma has rules of its own.
        return !wort.komma && (b.alleinEindeutig || doppelt || satzGehtWeiter(danach) ||
                               (amSatzende(danach) && artikelVorEnde(wort, begleiterWort, wortDavor, zeichenverb)));
    }
    return false;
}

// Whether `roh` counts the marks it stands before: a cardinal number in words or digits ("drei",
// "3"; not "eins", not an ordinal) or a quantifier ("viele", "einige", "beide", "keine").
bool zaehlwort(const QString& roh)
{
    static const QSet<QString> mengen{u"viele"_s,     u"vielen"_s,   u"einige"_s,     u"einigen"_s,
                                      u"mehrere"_s,   u"mehreren"_s, u"wenige"_s,     u"wenigen"_s,
                                      u"beide"_s,     u"beiden"_s,   u"zahlreiche"_s, u"etliche"_s,
                                      u"sämtliche"_s, u"paar"_s,     u"alle"_s,       u"keine"_s};
    const QString norm = normalform(roh);
    if (mengen.contains(norm))
        return true;
    if (norm.isEmpty() || norm == u"eins" || norm == u"one" || istZiffernOrdnungszahl(roh) ||
        !istZahlwortOderZahl(norm))
        return false;
    return !std::any_of(std::begin(adjektivEndungen), std::end(adjektivEndungen), [&](QStringView e) {
        return norm.endsWith(e) && Textnormalisierung::istOrdnungszahlStamm(norm.chopped(e.size()));
    });
}

// Whether a mark word that can stand in the plural is the noun after the count word `zahl` (the
// word before it `wortDavor`) and the adjectives of `kette`: "drei große Fragezeichen", "Ich habe
// drei Fragezeichen im Kopf", "viele Fragezeichen bleiben offen". Without adjectives, where the
// sentence ends or a number follows, only a full stop after it shows the noun ("Da stehen zwei
// Ausrufezeichen.", `punktNach`): "hast du zwei Fragezeichen" asks. After "um", "bis" … a number is
// the time ("kommst du um drei Fragezeichen").
bool mengengruppe(const QString& zahl, const QString& wortDavor, const QStringList& kette, bool anEndung,
                  QStringView danach, bool punktNach)
{
    static const QSet<QString> zeitVorwoerter{u"um"_s, u"gegen"_s, u"bis"_s, u"ab"_s, u"nach"_s, u"vor"_s};
    if (istZahlwortOderZahl(zahl) && zeitVorwoerter.contains(wortDavor))
        return false;
    if (!kette.isEmpty())
        return std::all_of(kette.cbegin(), kette.cend(), [&](const QString& w) {
            return adjektiv(w, u"e", anEndung) || adjektiv(w, u"en", anEndung);
        });
    // Numbers said one after the other count aloud: "zwei Fragezeichen drei Fragezeichen".
    return punktNach || (satzGehtWeiter(danach) && !istZahlwortOderZahl(ersteWoerter(danach, 1).value(0)));
}

// Whether `danach` begins with the mark phrase `schluessel` (normalised) once more.
bool gleichesZeichenwortDanach(const QString& schluessel, QStringView danach)
{
    const qsizetype anzahl = schluessel.count(u' ') + 1;
    return normalformen(ersteWoerter(danach, anzahl)).join(u' ') == schluessel;
}

// Whether a spoken full stop follows the mark word, which the mark itself cannot stand before ("ein
// Fragezeichen Punkt", "ein Doppelpunkt Punkt"): as with the same word said twice, the speaker named
// the noun, then said the mark. A closing quotation mark or bracket does stand before one („ja“.).
bool punktDanach(const QString& schluessel, QStringView danach)
{
    static const QSet<QString> schliessend{u"anführungszeichen"_s, u"klammer"_s};
    return !schliessend.contains(schluessel) && normalform(ersteWoerter(danach, 1).value(0)) == u"punkt";
}

// Whether a full stop, written or said, ends the sentence after the counted mark word and a "bitte"
// the speaker adds: "keine Ausrufezeichen bitte Punkt".
bool punktNachBitte(QStringView danach)
{
    const QStringList woerter = ersteWoerter(danach, 2);
    if (woerter.isEmpty() || normalform(woerter.first()) != u"bitte")
        return false;
    return endzeichen(woerter.first()).startsWith(u'.') || normalform(woerter.value(1)) == u"punkt";
}

// Whether exclamation marks counted by a number or quantifier are named by a question mark after
// them, written or said ("warum so viele Ausrufezeichen Fragezeichen"), as by a full stop. After
// question marks an exclamation mark is more likely the second of "?!" ("hast du zwei Fragezeichen
// Ausrufezeichen").
bool frageNachAusrufezeichen(const QString& schluessel, QStringView zeichenwort, QStringView danach)
{
    if (schluessel != u"ausrufezeichen")
        return false;
    const QStringView mark = endzeichen(zeichenwort);
    const QStringView geschrieben =
        mark.isEmpty() ? Zeichenklassen::trimmenAnfang(danach, Zeichenklassen::blank) : mark;
    return geschrieben.startsWith(u'?') || normalform(ersteWoerter(danach, 1).value(0)) == u"fragezeichen";
}

// Whether the full stop said after the mark word (`punktDanach`) shows the noun of the group that
// `begleiterWort` begins, with adjectives (`mitAdjektiv`) or without. After a question or
// exclamation mark a full stop adds nothing, and a form of "der" alone stands as a pronoun too
// ("was ist das Fragezeichen Punkt" -> "Was ist das?"): that article is judged as at the end of
// the sentence.
bool punktZeigtNomen(const QString& schluessel, const QString& begleiterWort, bool mitAdjektiv)
{
    static const QSet<QString> demonstrativ{u"der"_s, u"die"_s, u"das"_s, u"den"_s, u"dem"_s};
    const bool frageOderAusruf = schluessel == u"fragezeichen" || schluessel == u"ausrufezeichen";
    return mitAdjektiv || !frageOderAusruf || !demonstrativ.contains(begleiterWort);
}

// "Punkt für Punkt": the mark word twice around "für" means one after the other. `wortDavor` is
// the last word of `davor`.
bool paarMitFuer(const QString& schluessel, QStringView wortDavor, QStringView davor, QStringView danach)
{
    if (schluessel.contains(u' '))
        return false;
    const QStringView rest = Zeichenklassen::trimmenAnfang(danach, Zeichenklassen::blank);
    if (rest.startsWith(u"für ", Qt::CaseInsensitive)) {
        const QStringList woerter = ersteWoerter(rest, 2);
        return woerter.size() == 2 && normalform(woerter[1]) == schluessel;
    }
    if (wortDavor.compare(u"für", Qt::CaseInsensitive) != 0)
        return false;
    const QStringList woerter = letzteWoerter(davor, 2);
    return woerter.size() == 2 && woerter[1].compare(u"für", Qt::CaseInsensitive) == 0 &&
           endzeichen(woerter[0]).isEmpty() && normalform(woerter[0]) == schluessel;
}

// The last word by a plain scan for blanks, for the pre-test below.
QStringView letztesWortGrob(QStringView text)
{
    qsizetype ende = text.size();
    while (ende > 0 && text[ende - 1].isSpace())
        --ende;
    qsizetype anfang = ende;
    while (anfang > 0 && !text[anfang - 1].isSpace())
        --anfang;
    return text.mid(anfang, ende - anfang);
}

// Whether the word right before a mark word can end a noun group: an article or an adjective. Most
// marks follow a noun or a verb; they are answered without splitting the text into words.
bool kannGruppeEnden(QStringView wort, bool englisch)
{
    if (!englisch && (istZiffernOrdnungszahl(wort) || zaehlwort(wort.toString())))
        return true;
    if (!endzeichen(wort).isEmpty())
        return false;
    const QString norm = normalform(wort);
    if (englisch)
        return englischeBegleiter().contains(norm) || englischeAdjektive().contains(norm);
    if (begleiter().contains(norm))
        return true;
    return Zeichenklassen::alle(norm, Zeichenklassen::buchstabe) &&
           std::any_of(std::begin(adjektivEndungen), std::end(adjektivEndungen),
                       [&](QStringView e) { return norm.endsWith(e); });
}

// Whether a verb that acts on a mark stands before the last `gruppe` words of `davor` (the
// article and its adjectives), past the particles a speaker puts between: "lösch bitte das
// Ausrufezeichen", "schreib doch mal ein Fragezeichen".
bool zeichenverbVor(QStringView davor, qsizetype gruppe)
{
    static const QSet<QString> partikeln{u"bitte"_s, u"mal"_s,    u"doch"_s, u"noch"_s,    u"einfach"_s,
                                         u"jetzt"_s, u"gleich"_s, u"auch"_s, u"schnell"_s, u"bloß"_s,
                                         u"halt"_s,  u"eben"_s,   u"dann"_s, u"hier"_s,    u"da"_s};
    constexpr qsizetype hoechstensPartikeln = 3;
    const QStringList woerter = letzteWoerter(davor, gruppe + hoechstensPartikeln + 1);
    for (qsizetype i = woerter.size() - gruppe - 1; i >= 0; --i) {
        if (!endzeichen(woerter[i]).isEmpty())
            return false;
        const QString norm = normalform(woerter[i]);
        if (!partikeln.contains(norm))
            return wirktAufZeichen(norm);
    }
    return false;
}

// Whether `davor` ends a statement with "nur" or "keine", so that "Fragezeichen" after it names the
// marks: a clause that opens with its subject asks nothing ("ich sehe nur Fragezeichen", "ich habe
// keine Fragezeichen"); one that opens with its verb may ("siehst du nur Fragezeichen").
bool zaehltInAussage(QStringView davor)
{
    const std::optional<QStringList> satzteil = satzteilVor(davor);
    if (!satzteil || satzteil->size() < 3 || !istSubjektPronomen(normalform(satzteil->first())))
        return false;
    const QString letztes = normalform(satzteil->last());
    return letztes == u"nur" || letztes == u"keine";
}

} // namespace

const QSet<QString>& adjektivStaemme()
{
    static const QSet<QString> menge{
        u"wichtig"_s,  u"nächst"_s,      u"letzt"_s,        u"gut"_s,       u"wund"_s,    u"springend"_s,
        u"kritisch"_s, u"strittig"_s,    u"entscheidend"_s, u"gemeinsam"_s, u"einzig"_s,  u"heikl"_s,
        u"tot"_s,      u"schwach"_s,     u"stark"_s,        u"neu"_s,       u"weiter"_s,  u"ander"_s,
        u"bestimmt"_s, u"zentral"_s,     u"offen"_s,        u"schwarz"_s,   u"rot"_s,     u"grün"_s,
        u"blau"_s,     u"klein"_s,       u"groß"_s,         u"größt"_s,     u"fehlend"_s, u"falsch"_s,
        u"richtig"_s,  u"überflüssig"_s, u"zusätzlich"_s,   u"doppelt"_s,   u"einfach"_s, u"rund"_s,
        u"eckig"_s,    u"geschweift"_s,  u"elegant"_s,      u"lang"_s,      u"kurz"_s,    u"alt"_s,
        u"gleich"_s,   u"folgend"_s,     u"vorig"_s,        u"halb"_s,      u"eigen"_s,   u"schließend"_s,
        u"öffnend"_s,  u"höchst"_s,      u"gewiss"_s};
    return menge;
}

bool istBegleiter(const QString& wort)
{
    return begleiter().contains(wort);
}

bool tagVorNeuemSatz(QStringView davor, QStringView danach)
{
    const QStringList woerter = letzteWoerter(davor, 3);
    if (woerter.size() < 2 || !endzeichen(woerter[woerter.size() - 2]).isEmpty())
        return false;
    const QString wortDavor = woerter.size() > 2 ? normalform(woerter.first()) : QString();
    return tagImDatum(woerter.last(), normalform(woerter[woerter.size() - 2]), wortDavor) && neuerSatzNachTag(danach);
}

bool zeichenwortAmAnfang(QStringView text)
{
    const QStringList woerter = normalformen(ersteWoerter(text, 2));
    return zeichenwoerter().contains(woerter.value(0)) ||
           (woerter.size() > 1 && zeichenwoerter().contains(woerter[0] + u' ' + woerter[1]));
}

bool wirktAufZeichen(const QString& wort)
{
    static const QStringList staemme{u"setz"_s,    u"schreib"_s, u"lösch"_s, u"entfern"_s,
                                     u"streich"_s, u"tipp"_s,    u"ergänz"_s};
    return std::any_of(staemme.cbegin(), staemme.cend(), [&](const QString& stamm) { return wort.startsWith(stamm); });
}

bool zeichenwortIstNomen(QStringView davor, QStringView zeichenwort, QStringView danach, bool nochmalGesagt)
{
    // The callers pass the phrase with one blank between its words.
    const QList<QStringView> teile = zeichenwort.split(u' ', Qt::SkipEmptyParts);
    if (teile.isEmpty())
        return false;
    QString schluessel;
    for (const QStringView teil : teile)
        schluessel += (schluessel.isEmpty() ? QString() : u" "_s) + normalform(teil);
    const auto it = zeichenwoerter().constFind(schluessel);
    if (it == zeichenwoerter().constEnd())
        return false;
    const Zeichenwort& wort = *it;
    const QStringView nomen = Zeichenklassen::trimmenAnfang(teile.last(), Zeichenklassen::satzzeichen);
    const bool grossschreibung = Zeichenklassen::istGross(nomen.left(1));
    const QStringView wortDavor = letztesWortGrob(davor);
    if (!wort.englisch && paarMitFuer(schluessel, wortDavor, davor, danach))
        return true;
    // A surname, where the sentence goes on: "Herr Punkt hat angerufen", "Frau Komma hat abgesagt".
    // "Komma" is the comma of an address: after a salutation's opener ("Sehr geehrte Frau Komma
    // anbei …" leaves the name out) and before a clause ("Herr Komma du hast mir …").
    if (!wort.englisch && grossschreibung && !amSatzende(danach) && anredeVorNachname(davor) &&
        !(wort.komma && (anredeformelVorTitel(davor) || beginntSatzteil(normalformen(ersteWoerter(danach, 3))))))
        return true;
    // The object of "ohne", where the sentence goes on ("ohne Ausrufezeichen wirkt es freundlicher")
    // or the mark is said after it ("ein Satz ohne Fragezeichen Punkt"). Unlike "mit" ("kommst du mit
    // Fragezeichen") it is no verb's particle; where the sentence ends after the mark word or a
    // clause follows, the speaker said the mark ("mit oder ohne Fragezeichen").
    if (!wort.englisch && normalform(wortDavor) == u"ohne" && endzeichen(wortDavor).isEmpty() &&
        (nochmalGesagt || gleichesZeichenwortDanach(schluessel, danach) || punktDanach(schluessel, danach) ||
         (!amSatzende(danach) && !beginntSatzteil(normalformen(ersteWoerter(danach, 3))))))
        return true;
    if (schluessel == u"fragezeichen" && zaehltInAussage(davor))
        return true;
    if (!kannGruppeEnden(wortDavor, wort.englisch))
        return false;

    // At most three adjectives and the article: "ein großes rotes Fragezeichen".
    constexpr qsizetype hoechstens = 4;
    const QStringList vorher = letzteWoerter(davor, hoechstens);
    QStringList kette;
    for (qsizetype i = vorher.size() - 1; i >= 0; --i) {
        const QString& roh = vorher[i];
        // A mark before the spoken word ends what stands before it: "Ja. Punkt", "gut, Punkt"; an
        // ordinal's full stop does not ("der 4. Punkt").
        if (!endzeichen(roh).isEmpty() && !istZiffernOrdnungszahl(roh))
            return false;
        const QString norm = normalform(roh);
        const QString vorDemWort = i > 0 ? normalform(vorher[i - 1]) : QString();
        if (wort.englisch) {
            if (englischeBegleiter().contains(norm))
                return true;
            if (!englischeAdjektive().contains(norm))
                return false;
        } else if ((wort.genera & plural) && zaehlwort(roh)) {
            // A full stop written or said after it (also after a "bitte"), a question mark after
            // exclamation marks, or the same word again.
            const bool punktNach = nochmalGesagt || endzeichen(zeichenwort).startsWith(u'.') ||
                                   Zeichenklassen::trimmenAnfang(danach, Zeichenklassen::blank).startsWith(u'.') ||
                                   gleichesZeichenwortDanach(schluessel, danach) || punktDanach(schluessel, danach) ||
                                   frageNachAusrufezeichen(schluessel, zeichenwort, danach) || punktNachBitte(danach);
            return mengengruppe(roh, vorDemWort, kette, grossschreibung, danach, punktNach);
        } else if (const auto b = begleiter().constFind(norm); b != begleiter().constEnd()) {
            const bool doppelt =
                nochmalGesagt || gleichesZeichenwortDanach(schluessel, danach) ||
                (punktDanach(schluessel, danach) && punktZeigtNomen(schluessel, norm, !kette.isEmpty()));
            // A bare "ein" is a verb's particle only where its clause has a verb: "hinter jedem Satz
            // ein Fragezeichen" names the mark. Before a new sentence it is one: "ich packe heute
            // Abend ein Punkt morgen geht es los" (at the sentence's end the bare article is judged
            // below).
            if (norm == u"ein" && kette.isEmpty() && wort.eigeneEndung.isEmpty()) {
                const std::optional<QStringList> satzteil = satzteilVor(davor);
                if (satzteil && ohneVerb(satzteil->mid(0, satzteil->size() - 1)))
                    return true;
                if (!doppelt && !amSatzende(danach) && partikelVorNeuemSatz(davor, danach))
                    return false;
            }
            return deutscheGruppe(wort, *b, norm, kette, grossschreibung, danach, doppelt, vorDemWort,
                                  zeichenverbVor(davor, vorher.size() - i));
        }
        kette.prepend(roh);
    }
    return false;
}

} // namespace PoliturNachbereitung
