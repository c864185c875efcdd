/*
 * Drops German fillers from a polished text by testing the words on either side of an occurrence.
 * fuellwoerterEntfernen checks the language and the raw transcript, passes "quasi" and "sozusagen"
 * to fuellwortStreichen, then "halt" to haltStreichen, and smooths the blanks if something
 * changed. fuellwortStreichen only finds the word; fuellwortStelleStreichen decides and rebuilds
 * the text. Both loops search again from the start after a removal, so the first occurrence that
 * stays ends them. The word sets are compared with normalised words, so a new entry must be in
 * that form.
 */
#include "textregeln/Fuellwoerter.h"

#include "textregeln/GesprocheneSatzzeichen.h"
#include "textregeln/Grapheme.h"
#include "textregeln/Muster.h"
#include "textregeln/Segmentierung.h"
#include "textregeln/Sprachprofil.h"
#include "textregeln/Woerter.h"
#include "textregeln/Zeichenklassen.h"

using namespace Qt::StringLiterals;

namespace PoliturNachbereitung {

// Tested against the word before a filler, ahead of any comma handling. Forms of "haben" count as
// well, so "Wir haben quasi das Ziel" keeps its filler although an article follows.
const QSet<QString>& kopulaFormen()
{
    static const QSet<QString> menge{u"ist"_s,   u"sind"_s,   u"war"_s,    u"waren"_s,  u"warst"_s,   u"bin"_s,
                                     u"bist"_s,  u"seid"_s,   u"sei"_s,    u"wäre"_s,   u"wär"_s,     u"wären"_s,
                                     u"hat"_s,   u"hab"_s,    u"habe"_s,   u"haben"_s,  u"hast"_s,    u"habt"_s,
                                     u"hatte"_s, u"hatten"_s, u"wird"_s,   u"werden"_s, u"wirst"_s,   u"werdet"_s,
                                     u"wurde"_s, u"wurden"_s, u"bleibt"_s, u"blieb"_s,  u"bleiben"_s, u"scheint"_s,
                                     u"wirkt"_s, u"klingt"_s, u"fühlt"_s,  u"heißt"_s};
    return menge;
}

// Matters only for a filler with no comma before it. Forms of "ein" are absent, so "dann quasi ein
// Haus" stays as it is.
const QSet<QString>& begleiterFormen()
{
    static const QSet<QString> menge{
        u"der"_s,     u"die"_s,    u"das"_s,    u"den"_s,    u"dem"_s,    u"des"_s,     u"dieser"_s,  u"diese"_s,
        u"dieses"_s,  u"diesen"_s, u"diesem"_s, u"mein"_s,   u"meine"_s,  u"meinen"_s,  u"meinem"_s,  u"meiner"_s,
        u"meines"_s,  u"dein"_s,   u"deine"_s,  u"deinen"_s, u"deinem"_s, u"deiner"_s,  u"deines"_s,  u"sein"_s,
        u"seine"_s,   u"seinen"_s, u"seinem"_s, u"seiner"_s, u"seines"_s, u"ihr"_s,     u"ihre"_s,    u"ihren"_s,
        u"ihrem"_s,   u"ihrer"_s,  u"ihres"_s,  u"unser"_s,  u"unsere"_s, u"unseren"_s, u"unserem"_s, u"unserer"_s,
        u"unseres"_s, u"euer"_s,   u"eure"_s,   u"euren"_s,  u"eurem"_s,  u"eurer"_s,   u"eures"_s};
    return menge;
}

// Works only together with begleiterFormen: a hit on one side alone removes nothing.
const QSet<QString>& fuellwortVorgaenger()
{
    static const QSet<QString> menge{u"ich"_s,   u"du"_s,     u"er"_s,      u"sie"_s,    u"es"_s,    u"wir"_s,
                                     u"ihr"_s,   u"man"_s,    u"dann"_s,    u"morgen"_s, u"heute"_s, u"gestern"_s,
                                     u"jetzt"_s, u"gleich"_s, u"nachher"_s, u"später"_s, u"auch"_s,  u"noch"_s,
                                     u"mal"_s,   u"da"_s,     u"hier"_s,    u"halt"_s,   u"eben"_s,  u"ja"_s,
                                     u"so"_s,    u"dass"_s,   u"daß"_s,     u"weil"_s,   u"wenn"_s,  u"ob"_s,
                                     u"und"_s,   u"aber"_s,   u"oder"_s,    u"damit"_s,  u"obwohl"_s};
    return menge;
}

// Consulted for a filler between two commas: before these words one comma survives, before other
// words that are no article both go.
const QSet<QString>& einleitewoerter()
{
    static const QSet<QString> menge{
        u"dass"_s,    u"daß"_s,     u"weil"_s,    u"ob"_s,      u"wenn"_s,   u"damit"_s,   u"obwohl"_s,   u"sondern"_s,
        u"aber"_s,    u"und"_s,     u"oder"_s,    u"denn"_s,    u"welche"_s, u"welcher"_s, u"welches"_s,  u"welchen"_s,
        u"welchem"_s, u"wo"_s,      u"wie"_s,     u"was"_s,     u"wer"_s,    u"wen"_s,     u"wem"_s,      u"wessen"_s,
        u"sobald"_s,  u"bevor"_s,   u"nachdem"_s, u"während"_s, u"falls"_s,  u"sodass"_s,  u"als"_s,      u"bis"_s,
        u"seit"_s,    u"seitdem"_s, u"solange"_s, u"sofern"_s,  u"soweit"_s, u"indem"_s,   u"obgleich"_s, u"wobei"_s,
        u"um"_s,      u"ohne"_s,    u"statt"_s,   u"anstatt"_s, u"wann"_s,   u"warum"_s,   u"wieso"_s,    u"weshalb"_s,
        u"woher"_s,   u"wohin"_s,   u"dessen"_s,  u"deren"_s,   u"denen"_s,  u"jedoch"_s,  u"doch"_s,     u"also"_s};
    return menge;
}

// Kept apart from einleitewoerter because these five can be an article or a relative pronoun; the
// word after them decides.
const QSet<QString>& artikelFormen()
{
    static const QSet<QString> menge{u"der"_s, u"die"_s, u"das"_s, u"den"_s, u"dem"_s};
    return menge;
}

// Pronouns such as "ich" also stand before the verb, so a hit here is not enough:
// haltVerbNachfolger still keeps "ich halt die Tür".
const QSet<QString>& haltVorgaenger()
{
    static const QSet<QString> menge{
        u"ist"_s,   u"sind"_s,   u"war"_s,     u"waren"_s,  u"wird"_s, u"werden"_s, u"hat"_s,    u"haben"_s,
        u"hatte"_s, u"hatten"_s, u"bin"_s,     u"bist"_s,   u"kann"_s, u"kannst"_s, u"können"_s, u"muss"_s,
        u"musst"_s, u"müssen"_s, u"soll"_s,    u"sollen"_s, u"will"_s, u"wollen"_s, u"darf"_s,   u"ich"_s,
        u"du"_s,    u"er"_s,     u"sie"_s,     u"es"_s,     u"wir"_s,  u"ihr"_s,    u"das"_s,    u"dann"_s,
        u"jetzt"_s, u"eben"_s,   u"einfach"_s, u"so"_s,     u"auch"_s};
    return menge;
}

const QSet<QString>& haltVerbNachfolger()
{
    static const QSet<QString> menge{u"an"_s,    u"mal"_s,  u"die"_s,   u"den"_s, u"das"_s, u"dich"_s,
                                     u"durch"_s, u"fest"_s, u"still"_s, u"ein"_s, u"aus"_s, u"dagegen"_s};
    return menge;
}

namespace {

// Returns a copy, not a view, so the result outlives a change to the string it was cut from.
QString ohneBlanksEnde(QStringView text)
{
    return Zeichenklassen::trimmenEnde(text, Zeichenklassen::blank).toString();
}

QString ohneBlanksAnfang(QStringView text)
{
    return Zeichenklassen::trimmenAnfang(text, Zeichenklassen::blank).toString();
}

QString letztesNormalwort(QStringView text)
{
    return normalform(letztesWort(text));
}

QString erstesNormalwort(QStringView text)
{
    // No word follows at the end of the text; the empty result then matches none of the sets.
    const QStringList w = ersteWoerter(text, 1);
    return w.isEmpty() ? QString() : normalform(w.first());
}

// Whether the text holds at least two words that are more than punctuation. Usually the words
// beside the filler settle it; only otherwise is the whole text counted.
bool mindestensZweiWoerter(const QString& vorher, const QString& nachher)
{
    if (!letztesNormalwort(vorher).isEmpty() && !erstesNormalwort(nachher).isEmpty())
        return true;
    // Reached when one side has no word next to the filler. "Gut so" with nothing after it still
    // counts two, "Gut" alone only one. The blank in the joined text keeps the words on both sides
    // apart.
    qsizetype gezaehlt = 0;
    for (const QString& w : woerterZerlegen(vorher + u' ' + nachher)) {
        if (!normalform(w).isEmpty() && ++gezaehlt >= 2)
            return true;
    }
    return false;
}

// A line break of any kind counts as one: a filler at the start of a line stays like one at the
// start of a sentence, whether the line ends in LF, CR or CR LF.
bool endetMit(QStringView text, QStringView zeichen)
{
    // CR LF comes back as one character of two units, so it has to be recognised before the check
    // for a single unit.
    const QStringView letztes = Grapheme::letztes(text);
    return istZeilenumbruchZeichen(letztes) || (letztes.size() == 1 && zeichen.contains(letztes[0]));
}

// The lookarounds consume nothing, so a match covers exactly the word and its range can be cut out
// directly. The hyphen in them protects compounds such as "quasi-offiziell".
std::shared_ptr<const Muster> ganzesWortMuster(const QString& wort)
{
    return Muster::gespeichert(u"(?<![\\p{L}\\p{N}_-])"_s + Muster::maskieren(wort) + u"(?![\\p{L}\\p{N}_-])"_s);
}

} // namespace

std::optional<QString> fuellwortStelleStreichen(const QString& text, Bereich bereich)
{
    // The range must belong to exactly this text; one that reaches past its end removes nothing.
    if (!bereich.gueltig() || bereich.ende() > text.size())
        return std::nullopt;
    const QString vorher = ohneBlanksEnde(QStringView(text).left(bereich.anfang));
    const QString nachher = ohneBlanksAnfang(QStringView(text).mid(bereich.ende()));
    if (vorher.isEmpty() || endetMit(vorher, u".!?\u2026:;"))
        return std::nullopt;

    if (!mindestensZweiWoerter(vorher, nachher))
        return std::nullopt;
    const QString vorWort = letztesNormalwort(vorher);
    if (kopulaFormen().contains(vorWort))
        return std::nullopt;

    // With a comma before it, the filler goes only if another follows. `rest` begins after that
    // second comma and brings its own blank along, so no space is added in this branch.
    if (vorher.endsWith(u',')) {
        if (!nachher.startsWith(u','))
            return std::nullopt;
        const QString rest = nachher.mid(1);
        const QStringList restWoerter = ersteWoerter(rest, 2);
        const QString erstes = restWoerter.isEmpty() ? QString() : normalform(restWoerter.first());
        if (artikelFormen().contains(erstes)) {
            // Before a noun phrase the article needs no comma; as a relative pronoun it opens a clause.
            const bool nominal = restWoerter.size() > 1 && Zeichenklassen::istGross(Grapheme::erstes(restWoerter[1]));
            // A capital marks the noun: "Ich sehe, quasi, das Haus" becomes "Ich sehe das Haus",
            // while "der Mann, quasi, der kommt" becomes "der Mann, der kommt".
            return nominal ? QString(vorher.chopped(1) + rest) : QString(vorher + rest);
        }
        if (einleitewoerter().contains(erstes))
            return QString(vorher + rest);
        // The commas only enclosed the filler, so both go: "Das Haus, quasi, steht" becomes "Das
        // Haus steht".
        return QString(vorher.chopped(1) + rest);
    }

    // Without commas both neighbours must agree: in "Wir haben dann quasi den Plan" the filler
    // stands between "dann" and "den" and goes.
    if (!begleiterFormen().contains(erstesNormalwort(nachher)) || !fuellwortVorgaenger().contains(vorWort))
        return std::nullopt;
    const bool ohneTrenner = nachher.isEmpty() || nachher.startsWith(u'\n');
    return QString(vorher + (ohneTrenner ? QString() : u" "_s) + nachher);
}

QString fuellwortStreichen(const QString& text, const QString& wort)
{
    const auto muster = ganzesWortMuster(wort);
    QString ergebnis = text;
    for (int entfernt = 0; entfernt < 8; ++entfernt) {
        // Each removal shifts the positions behind it, so the range is looked up anew in the
        // current text.
        const std::optional<Treffer> t = muster->suchen(ergebnis);
        if (!t)
            break;
        const std::optional<QString> neu = fuellwortStelleStreichen(ergebnis, t->bereich());
        // Skipping ahead is not possible here: the next search would find the same kept occurrence
        // again.
        if (!neu)
            break;
        ergebnis = *neu;
    }
    return ergebnis;
}

QString haltStreichen(const QString& text)
{
    static const Muster halt(u"(?<![\\p{L}\\p{N}_-])halt(?![\\p{L}\\p{N}_-])"_s);
    QString ergebnis = text;
    for (int entfernt = 0; entfernt < 8; ++entfernt) {
        const std::optional<Treffer> t = halt.suchen(ergebnis);
        if (!t)
            break;
        const QStringView vorherRoh = QStringView(ergebnis).left(t->anfang());
        const QStringView nachherRoh = QStringView(ergebnis).mid(t->ende());
        const QStringView geprueft = Zeichenklassen::trimmen(vorherRoh, Zeichenklassen::zeilenLeerraum);
        // Stricter than for the other fillers: a comma before "halt" keeps it too.
        if (geprueft.isEmpty() || endetMit(geprueft, u".!?\u2026:;,"))
            break;
        // "Das ist halt so" passes both tests and becomes "Das ist so"; in "ich halt das fest" the
        // "das" shows the verb.
        if (!haltVorgaenger().contains(letztesNormalwort(vorherRoh)) ||
            haltVerbNachfolger().contains(erstesNormalwort(nachherRoh)))
            break;
        const QString vorher = ohneBlanksEnde(vorherRoh);
        const QString nachher = ohneBlanksAnfang(nachherRoh);
        // Other marks still get a space here, so "Das ist halt?" becomes "Das ist ?" until
        // abstaendeGlaetten closes the gap.
        const bool ohneTrenner = nachher.isEmpty() || nachher.startsWith(u',') || nachher.startsWith(u'.');
        ergebnis = vorher + (ohneTrenner ? QString() : u" "_s) + nachher;
    }
    return ergebnis;
}

QString abstaendeGlaetten(const QString& text)
{
    // Works on the whole text, not just where a word went. Line breaks inside it survive because
    // the patterns name only space and tab, and a single tab between words stays.
    static const Muster mehrfach(u"[ \\t]{2,}"_s);
    static const Muster vorZeichen(u"[ \\t]+([,.;:!?])"_s);
    const QString ergebnis = vorZeichen.ersetzen(mehrfach.ersetzenWoertlich(text, u" "_s), u"$1"_s);
    return Zeichenklassen::ohneRand(ergebnis).toString();
}

QString fuellwoerterEntfernen(const QString& text, const QString& roh, const QString& sprache)
{
    if (Sprachprofil::basisSprache(sprache) != u"de")
        return text;
    QString ergebnis = text;
    // These run before "halt", and the order shows: "Das ist halt quasi das Ziel" loses "quasi"
    // because "halt" precedes it. With "halt" removed first, "quasi" would follow "ist" and stay.
    for (const QString& wort : {u"quasi"_s, u"sozusagen"_s}) {
        // A filler missing from the raw transcript was not spoken, so it is left in the text.
        if (enthaeltWort(wort, roh))
            ergebnis = fuellwortStreichen(ergebnis, wort);
    }
    if (enthaeltWort(u"halt"_s, roh))
        ergebnis = haltStreichen(ergebnis);
    if (ergebnis == text)
        return text;
    return abstaendeGlaetten(ergebnis);
}

} // namespace PoliturNachbereitung
