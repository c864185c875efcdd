#include "textregeln/Hoeflichkeitsform.h"

#include "textregeln/Anredeformeln.h"
#include "textregeln/Grapheme.h"
#include "textregeln/Muster.h"
#include "textregeln/Segmentierung.h"
#include "textregeln/Woerter.h"
#include "textregeln/Zeichenklassen.h"

using namespace Qt::StringLiterals;

namespace PoliturNachbereitung {

const QSet<QString>& sieEinleiter()
{
    static const QSet<QString> menge{u"ob"_s, u"dass"_s, u"wenn"_s, u"falls"_s};
    return menge;
}

const QSet<QString>& sieVerben()
{
    static const QSet<QString> menge{
        u"haben"_s,   u"hatten"_s, u"hätten"_s,  u"sind"_s,    u"waren"_s,   u"wären"_s,    u"werden"_s,
        u"würden"_s,  u"können"_s, u"könnten"_s, u"möchten"_s, u"wollen"_s,  u"wollten"_s,  u"sollen"_s,
        u"sollten"_s, u"müssen"_s, u"müssten"_s, u"dürfen"_s,  u"dürften"_s, u"brauchen"_s, u"bräuchten"_s};
    return menge;
}

const QSet<QString>& praepositionen()
{
    static const QSet<QString> menge{
        u"von"_s,    u"an"_s,  u"für"_s,   u"mit"_s,  u"bei"_s,   u"zu"_s,    u"zur"_s,   u"zum"_s,   u"in"_s,
        u"im"_s,     u"auf"_s, u"über"_s,  u"nach"_s, u"aus"_s,   u"um"_s,    u"durch"_s, u"gegen"_s, u"ohne"_s,
        u"seit"_s,   u"vor"_s, u"wegen"_s, u"laut"_s, u"trotz"_s, u"gemäß"_s, u"unter"_s, u"neben"_s, u"zwischen"_s,
        u"hinter"_s, u"ans"_s, u"aufs"_s,  u"fürs"_s, u"beim"_s,  u"vom"_s,   u"ins"_s};
    return menge;
}

namespace {

QString wortDavor(QStringView text)
{
    return normalform(letztesWort(text));
}

QString wortDanach(QStringView text)
{
    const QStringList w = ersteWoerter(text, 1);
    return w.isEmpty() ? QString() : w.first();
}

// Only the neighbourhood of a match matters; a bounded window keeps long letters linear.
QStringView davor(const QString& text, qsizetype position)
{
    const qsizetype anfang = std::max<qsizetype>(0, position - 200);
    return QStringView(text).mid(anfang, position - anfang);
}

QStringView danach(const QString& text, qsizetype position)
{
    return QStringView(text).mid(position, 200);
}

// Finite verb forms of "sie" as "she" or "it", which the polite "Sie" never takes (it goes with
// "kommen", "haben", "sind"): "kommt", "hat", "kann", "sagte", "wäre".
bool dritteEinzahl(const QString& wort)
{
    static const QSet<QString> unregelmaessig{
        u"kann"_s, u"muss"_s,  u"will"_s, u"soll"_s,   u"darf"_s, u"mag"_s,   u"weiß"_s,    u"war"_s,  u"sei"_s,
        u"tut"_s,  u"kam"_s,   u"ging"_s, u"gab"_s,    u"nahm"_s, u"sah"_s,   u"lag"_s,     u"saß"_s,  u"stand"_s,
        u"fand"_s, u"blieb"_s, u"hieß"_s, u"ließ"_s,   u"rief"_s, u"lief"_s,  u"schrieb"_s, u"trug"_s, u"fuhr"_s,
        u"bat"_s,  u"las"_s,   u"tat"_s,  u"sprach"_s, u"fiel"_s, u"hielt"_s, u"schlief"_s};
    // Words ending like such a verb that are none.
    static const QSet<QString> keinVerb{
        u"nicht"_s,  u"jetzt"_s,   u"erst"_s,      u"selbst"_s,  u"sonst"_s,  u"oft"_s,     u"bereits"_s,
        u"direkt"_s, u"sofort"_s,  u"zuerst"_s,    u"zuletzt"_s, u"fast"_s,   u"längst"_s,  u"zunächst"_s,
        u"mit"_s,    u"seit"_s,    u"dort"_s,      u"fort"_s,    u"gut"_s,    u"recht"_s,   u"leicht"_s,
        u"halt"_s,   u"umsonst"_s, u"zumindest"_s, u"bitte"_s,   u"gerade"_s, u"heute"_s,   u"gerne"_s,
        u"alte"_s,   u"erste"_s,   u"letzte"_s,    u"beste"_s,   u"meiste"_s, u"nächste"_s, u"bist"_s};
    if (wort.size() < 3 || keinVerb.contains(wort))
        return false;
    return unregelmaessig.contains(wort) || wort.endsWith(u't') || wort.endsWith(u"te");
}

// How many words after "sie" a clause's verb is looked for.
constexpr qsizetype satzteilWoerter = 8;

// The end of the clause that begins at `position`: the next mark that closes a clause, or a line
// break.
qsizetype satzteilEnde(const QString& text, qsizetype position)
{
    const QStringView rest = danach(text, position);
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (QStringView(u",.;:!?\n").contains(rest[i]))
            return position + i;
    }
    return position + rest.size();
}

// Whether `wort` (as written) can be the finite verb that ends a clause in the third person singular:
// a noun, written with its capital, cannot.
bool verbDerDritten(const QString& wort)
{
    return !Zeichenklassen::istGross(Grapheme::erstes(wort)) && dritteEinzahl(normalform(wort));
}

// Where a clause without a comma runs on into the main clause after it: the main clause opens with
// its verb and a subject right behind it ("wenn sie sich meldet rufe ich an"), so the clause's own
// verb is the word before that verb. Its index in `woerter` (the words after "sie"), or -1. "sie",
// "es" and "ihr" are left out: they are objects just as often ("wenn sie es weiß").
qsizetype verbVorHauptsatz(const QStringList& woerter)
{
    static const QSet<QString> subjekt{u"ich"_s, u"du"_s, u"er"_s, u"wir"_s, u"man"_s};
    for (qsizetype k = 2; k < woerter.size(); ++k) {
        if (subjekt.contains(normalform(woerter[k])))
            return k - 2;
    }
    return -1;
}

// Whether the "sie" at `treffer` is "she": its clause's finite verb is a third-person singular form.
// After "ob", "dass", "wenn", "falls" the finite verb ends the clause ("ob sie morgen kommt"), at
// the next mark or where the main clause begins; in a main clause it comes right before "sie"
// ("Dann meldet sie sich").
bool sieIstDritte(const QString& text, const Treffer& treffer, bool nebensatz)
{
    if (!nebensatz)
        return dritteEinzahl(wortDavor(davor(text, treffer.anfang())));
    QStringView teil = QStringView(text).mid(treffer.ende(), satzteilEnde(text, treffer.ende()) - treffer.ende());
    // "ob sie kommt oder nicht": the verb stands before the alternative.
    const QStringView alternative = u" oder nicht";
    if (teil.trimmed().endsWith(alternative))
        teil = teil.trimmed().chopped(alternative.size());
    const QStringList woerter = ersteWoerter(teil, satzteilWoerter + 1);
    if (const qsizetype verb = verbVorHauptsatz(woerter); verb >= 0)
        return verbDerDritten(woerter[verb]);
    // Without a mark in reach the clause's end is unknown (a dictation without punctuation).
    if (woerter.isEmpty() || woerter.size() > satzteilWoerter)
        return false;
    return verbDerDritten(woerter.last());
}

// Whether the next word of `text` is written as a noun: with a capital after any opening mark
// ("Team", "„Team").
bool nomenFolgt(QStringView text)
{
    const QString folgewort = wortDanach(text);
    const QStringView buchstaben =
        Zeichenklassen::trimmenAnfang(folgewort, [](char32_t c) { return !Zeichenklassen::buchstabe(c); });
    return Zeichenklassen::istGross(Grapheme::erstes(buchstaben));
}

// Whether a bare "ihr" after the preposition `praeposition` (normalised) is the possessive: then a
// noun follows, which only the accusative allows. After "mit", "bei", "von" … it is "her" ("mit ihr
// gesprochen"): the possessive there takes an ending ("mit ihrem Team"). After "für", "durch",
// "gegen", "ohne", "um" "her" would be "sie", so a noun follows. After "an", "auf", "in" … it is the
// possessive only where a noun plainly follows: a word with a capital, after adjectives in "-es"
// ("auf ihr freundliches Angebot").
bool ihrVorNomen(const QString& praeposition, QStringView text)
{
    static const QSet<QString> nurAkkusativ{u"für"_s, u"durch"_s, u"gegen"_s, u"ohne"_s, u"um"_s};
    static const QSet<QString> wechsel{u"an"_s,  u"auf"_s,    u"in"_s,    u"über"_s,    u"unter"_s,
                                       u"vor"_s, u"hinter"_s, u"neben"_s, u"zwischen"_s};
    if (nurAkkusativ.contains(praeposition))
        return true;
    if (!wechsel.contains(praeposition))
        return false;
    const QStringList woerter = ersteWoerter(text, 4);
    for (const QString& wort : woerter) {
        if (nomenFolgt(wort))
            return true;
        if (!normalform(wort).endsWith(u"es") || !endzeichen(wort).isEmpty())
            return false;
    }
    return false;
}

struct SieErgebnis {
    QString text;
    QList<Bereich> dritte; // the clauses whose "sie" is "she"
};

SieErgebnis sieGrossMitDritten(const QString& text)
{
    static const Muster sie(u"(?<![\\p{L}])sie(?![\\p{L}])"_s);
    const QList<Treffer> treffer = sie.alle(text);
    SieErgebnis ergebnis{text, {}};
    for (auto it = treffer.crbegin(); it != treffer.crend(); ++it) {
        const QString vorher = wortDavor(davor(ergebnis.text, it->anfang()));
        const bool sich = normalform(wortDanach(danach(ergebnis.text, it->ende()))) == u"sich";
        const bool einleiter = sieEinleiter().contains(vorher);
        const bool verb =
            sieVerben().contains(vorher) && letztesWortAmSatzanfang(QStringView(ergebnis.text).left(it->anfang()));
        if (!sich && !einleiter && !verb)
            continue;
        if ((sich || einleiter) && sieIstDritte(ergebnis.text, *it, einleiter)) {
            const qsizetype ende = satzteilEnde(ergebnis.text, it->ende());
            ergebnis.dritte.append(Bereich{it->anfang(), ende - it->anfang()});
            continue;
        }
        ergebnis.text.replace(it->anfang(), 3, u"Sie"_s);
    }
    return ergebnis;
}

} // namespace

bool istFoermlicheAnrede(const QString& text)
{
    const qsizetype umbruch = text.indexOf(u'\n');
    const QStringList woerter = normalformen(woerterZerlegen(umbruch < 0 ? text : text.left(umbruch)).mid(0, 6));
    if (woerter.isEmpty())
        return false;
    if (woerter[0].startsWith(u"geehrt") ||
        (woerter.size() > 1 && woerter[0] == u"sehr" && woerter[1].startsWith(u"geehrt")))
        return true;
    // A title right after the greeting ("Guten Tag Herr Schmidt", "Liebe Frau Meier"); a "Frau"
    // elsewhere in the line ("Eine Frau, die …") is no salutation.
    for (const Anredeformel& formel : anredeFormeln()) {
        const qsizetype n = formel.woerter.size();
        if (n < woerter.size() && std::equal(formel.woerter.cbegin(), formel.woerter.cend(), woerter.cbegin()))
            return anredeTitel().contains(woerter[n]);
    }
    return false;
}

bool letztesWortAmSatzanfang(QStringView text)
{
    QStringView t = Zeichenklassen::trimmenEnde(text, Zeichenklassen::blank);
    t = Zeichenklassen::trimmenEnde(t, [](char32_t c) { return !Zeichenklassen::leerraum(c); });
    t = Zeichenklassen::trimmenEnde(t, Zeichenklassen::blank);
    if (t.isEmpty())
        return true;
    const QStringView letztes = Grapheme::letztes(t);
    return letztes == u"." || letztes == u"!" || letztes == u"?" || letztes == u"\u2026" ||
           istZeilenumbruchZeichen(letztes);
}

QString sieGross(const QString& text)
{
    return sieGrossMitDritten(text).text;
}

QString hoeflichkeitsformGross(const QString& text, bool sieVorgegeben)
{
    if (!sieVorgegeben && !istFoermlicheAnrede(text))
        return text;
    static const Muster ihnen(u"(?<![\\p{L}])ihnen(?![\\p{L}])"_s);
    static const Muster besitz(u"(?<![\\p{L}])(ihr|ihre|ihren|ihrem|ihrer|ihres)(?![\\p{L}])"_s);
    const SieErgebnis sie = sieGrossMitDritten(ihnen.ersetzenWoertlich(text, u"Ihnen"_s));
    QString ergebnis = sie.text;

    const QList<Treffer> treffer = besitz.alle(ergebnis);
    for (auto it = treffer.crbegin(); it != treffer.crend(); ++it) {
        // "ob sie ihre Unterlagen schickt": her documents, not the reader's.
        if (std::any_of(sie.dritte.cbegin(), sie.dritte.cend(),
                        [&](const Bereich& b) { return it->anfang() >= b.anfang && it->anfang() < b.ende(); }))
            continue;
        const QString vorher = wortDavor(davor(ergebnis, it->anfang()));
        const QStringView folgetext = danach(ergebnis, it->ende());
        const bool nachPraeposition = praepositionen().contains(vorher);
        const bool gross = nachPraeposition && it->bereich().laenge == 3 ? ihrVorNomen(vorher, folgetext)
                                                                         : nachPraeposition || nomenFolgt(folgetext);
        if (gross)
            ergebnis.replace(it->anfang(), 1, u"I"_s);
    }
    return ergebnis;
}

} // namespace PoliturNachbereitung
