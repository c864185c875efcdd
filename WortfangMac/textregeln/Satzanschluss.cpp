#include "textregeln/Satzanschluss.h"

#include "textregeln/Hoeflichkeitsform.h"
#include "textregeln/Nominalgruppe.h"
#include "textregeln/Woerter.h"
#include "textregeln/Zeichenklassen.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace PoliturNachbereitung {

namespace {

// Conjunctions that open a clause of their own, and question words.
const QSet<QString>& satzteilAnfaenge()
{
    static const QSet<QString> menge{u"dass"_s,  u"daß"_s,    u"weil"_s,    u"ob"_s,     u"obwohl"_s,  u"obgleich"_s,
                                     u"falls"_s, u"sobald"_s, u"solange"_s, u"sodass"_s, u"nachdem"_s, u"bevor"_s,
                                     u"ehe"_s,   u"damit"_s,  u"wenn"_s,    u"denn"_s,   u"sondern"_s, u"jedoch"_s,
                                     u"was"_s,   u"wer"_s,    u"wo"_s,      u"warum"_s,  u"wieso"_s,   u"weshalb"_s};
    return menge;
}

// Whether the words after a spot (`woerter`: up to their first two, normalised) open a new
// sentence that cannot go on the one before: thanks or a farewell ("danke", "vielen Dank", "bis
// dann").
bool neuerSatzMitFormel(const QStringList& woerter)
{
    static const QSet<QString> abschied{u"dann"_s, u"bald"_s, u"später"_s, u"morgen"_s, u"gleich"_s, u"nachher"_s};
    static const QSet<QString> dankVorne{u"vielen"_s, u"herzlichen"_s, u"besten"_s};
    const QString erstes = woerter.value(0);
    return erstes == u"danke" || (dankVorne.contains(erstes) && woerter.value(1) == u"dank") ||
           (erstes == u"bis" && abschied.contains(woerter.value(1)));
}

// Adverbs of time and sequence, and the sentence adverbs a speaker opens with: after a spot they
// begin a sentence of their own ("… ein Punkt morgen geht es los", "… am zehnten Punkt dann sehen
// wir weiter").
const QSet<QString>& satzanfangsAdverbien()
{
    static const QSet<QString> menge{u"dann"_s,        u"danach"_s,  u"anschließend"_s, u"außerdem"_s, u"morgen"_s,
                                     u"übermorgen"_s,  u"heute"_s,   u"gestern"_s,      u"jetzt"_s,    u"nun"_s,
                                     u"gleich"_s,      u"bald"_s,    u"später"_s,       u"nachher"_s,  u"zuerst"_s,
                                     u"also"_s,        u"deshalb"_s, u"darum"_s,        u"trotzdem"_s, u"übrigens"_s,
                                     u"hoffentlich"_s, u"leider"_s,  u"vielleicht"_s};
    return menge;
}

// Articles and possessives of a nominative or accusative, which open a new sentence's subject or
// object after a spot ("… am neunzehnten Punkt die Vertretung macht Jana"). "der", "des", "dem",
// "den" go on with the noun before it as a genitive or dative ("am zweiten Punkt der Tagesordnung").
const QSet<QString>& satzanfangsBegleiter()
{
    static const QSet<QString> menge{u"die"_s,   u"das"_s,   u"ein"_s,  u"eine"_s,  u"mein"_s,   u"meine"_s, u"dein"_s,
                                     u"deine"_s, u"seine"_s, u"ihre"_s, u"unser"_s, u"unsere"_s, u"euer"_s,  u"eure"_s};
    return menge;
}

// Pronouns that stand alone as a new sentence's subject ("… am dreiundzwanzigsten Punkt jeder bringt
// etwas mit"). Before a word written as a noun they are its article, which may go on the sentence
// before as a genitive ("am dritten Punkt jeder Liste").
bool pronomenAlsSubjekt(const QStringList& roh, const QStringList& norm)
{
    static const QSet<QString> menge{u"jeder"_s,  u"jede"_s,   u"jedes"_s,  u"jemand"_s, u"niemand"_s,
                                     u"keiner"_s, u"keine"_s,  u"keines"_s, u"alle"_s,   u"beide"_s,
                                     u"viele"_s,  u"einige"_s, u"manche"_s};
    return !norm.isEmpty() && menge.contains(norm.first()) && (roh.size() < 2 || !wieNomenGeschrieben(roh[1]));
}

// Whether the words after a comma (`roh` as written, `norm` normalised) go on the sentence before
// it: a relative clause ("…, den wir besprochen haben", "…, zu dem du …"), "und", "oder". "die" and
// "das" begin a relative clause before a word in lower case ("…, das du kennst"), a new sentence
// before a noun ("…, die Vertretung macht Jana").
bool nachKommaWeiter(const QStringList& roh, const QStringList& norm)
{
    static const QSet<QString> relativ{u"der"_s,    u"den"_s,     u"dem"_s,     u"dessen"_s,  u"denen"_s,  u"deren"_s,
                                       u"welche"_s, u"welcher"_s, u"welches"_s, u"welchem"_s, u"welchen"_s};
    static const QSet<QString> verbindend{u"und"_s, u"oder"_s, u"sowie"_s, u"bzw"_s};
    const QString erstes = norm.value(0);
    if (relativ.contains(erstes) || verbindend.contains(erstes))
        return true;
    if (erstes == u"die" || erstes == u"das")
        return roh.size() > 1 && !wieNomenGeschrieben(roh[1]);
    return praepositionen().contains(erstes) && relativ.contains(norm.value(1));
}

// Words in lower case that go on a sentence after a noun rather than begin one: "am dritten Punkt
// noch nicht", "am dritten Punkt auch".
const QSet<QString>& fortsetzungsWoerter()
{
    static const QSet<QString> menge{u"und"_s,   u"oder"_s, u"sowie"_s, u"bzw"_s,  u"als"_s,   u"wie"_s,
                                     u"uhr"_s,   u"noch"_s, u"nicht"_s, u"auch"_s, u"schon"_s, u"nur"_s,
                                     u"immer"_s, u"sehr"_s, u"ganz"_s,  u"gar"_s,  u"so"_s,    u"mehr"_s};
    return menge;
}

// Whether an imperative or infinitive opens `danach` (see `neuerSatzNachTag`).
bool befehlFolgt(QStringView danach)
{
    const QStringList roh = ersteWoerter(Zeichenklassen::trimmenAnfang(danach, Zeichenklassen::blank), 2);
    if (roh.isEmpty() || !Zeichenklassen::kleinbuchstabe(Zeichenklassen::ersterSkalar(roh.first())))
        return false;
    const QString wort = normalform(roh.first());
    if (!Zeichenklassen::alle(wort, Zeichenklassen::buchstabe) || wort.endsWith(u't') || wort.endsWith(u"en") ||
        fortsetzungsWoerter().contains(wort) || satzteilAnfaenge().contains(wort) || istBegleiter(wort) ||
        praepositionen().contains(wort) || istZahlwortOderZahl(wort) || zeichenwortAmAnfang(danach))
        return false;
    return !istSubjektPronomen(normalform(roh.value(1)));
}

// Whether `danach` opens a clause whose finite verb stands before its subject pronoun: a question
// ("kannst du Getränke besorgen") or a clause with one word before its verb ("Frühstück gibt es
// unterwegs"). After a particle that ends the clause before, such a verb and subject begin a
// sentence of their own.
bool verbVorSubjekt(QStringView danach)
{
    const QStringList roh = ersteWoerter(Zeichenklassen::trimmenAnfang(danach, Zeichenklassen::blank), 3);
    const QStringList norm = normalformen(roh);
    // A word that can be a finite verb, or stand before one: none that goes on a noun or begins a
    // clause of another kind, no number, no mark.
    const auto frei = [&](qsizetype i) {
        const QString& w = norm[i];
        return !w.isEmpty() && endzeichen(roh[i]).isEmpty() && Zeichenklassen::alle(w, Zeichenklassen::buchstabe) &&
               !fortsetzungsWoerter().contains(w) && !satzteilAnfaenge().contains(w) && !istBegleiter(w) &&
               !praepositionen().contains(w) && !istZahlwortOderZahl(w) && !zeichenwortAmAnfang(roh[i]) &&
               !istSubjektPronomen(w);
    };
    if (norm.size() >= 2 && frei(0) && istSubjektPronomen(norm[1]))
        return true;
    return norm.size() == 3 && frei(0) && frei(1) && Zeichenklassen::istKlein(roh[1].left(1)) &&
           istSubjektPronomen(norm[2]);
}

// Words after which "ein" is the article of the noun that follows, not a verb's particle: verbs
// whose subject the noun is ("hier fehlt ein Punkt", "das ist ein Punkt") and words that stand
// before an article ("noch ein", "nur ein", "ob ein").
bool einAlsArtikelNach(const QString& wort)
{
    static const QSet<QString> menge{
        u"ist"_s,    u"war"_s,   u"wäre"_s,  u"sei"_s,   u"wird"_s, u"wurde"_s, u"bleibt"_s, u"blieb"_s,  u"fehlt"_s,
        u"fehlte"_s, u"steht"_s, u"stand"_s, u"kommt"_s, u"kam"_s,  u"folgt"_s, u"gilt"_s,   u"reicht"_s, u"genügt"_s,
        u"zählt"_s,  u"gibt"_s,  u"noch"_s,  u"nur"_s,   u"auch"_s, u"so"_s,    u"schon"_s,  u"mal"_s,    u"genau"_s,
        u"wieder"_s, u"je"_s,    u"pro"_s,   u"ob"_s,    u"dass"_s, u"weil"_s,  u"wenn"_s,   u"als"_s,    u"wie"_s};
    return menge.contains(wort) || wirktAufZeichen(wort) || wort.startsWith(u"mach");
}

} // namespace

bool istSubjektPronomen(const QString& wort)
{
    static const QSet<QString> menge{u"ich"_s, u"du"_s, u"er"_s, u"sie"_s, u"es"_s, u"wir"_s, u"ihr"_s, u"man"_s};
    return menge.contains(wort);
}

bool beginntSatzteil(const QStringList& woerter)
{
    static const QSet<QString> ort{u"oben"_s,   u"unten"_s, u"hinten"_s,  u"vorne"_s,   u"vorn"_s,
                                   u"drüben"_s, u"drin"_s,  u"drinnen"_s, u"draußen"_s, u"links"_s,
                                   u"rechts"_s, u"hin"_s,   u"her"_s};
    static const QSet<QString> relativ{u"der"_s,    u"die"_s,     u"den"_s,     u"denen"_s,   u"deren"_s,
                                       u"welche"_s, u"welcher"_s, u"welches"_s, u"welchem"_s, u"welchen"_s};
    static const QSet<QString> relativNachPraeposition{u"das"_s,   u"dem"_s,     u"der"_s,     u"den"_s,    u"die"_s,
                                                       u"denen"_s, u"welchem"_s, u"welchen"_s, u"welcher"_s};
    static const QSet<QString> pronomen{u"ich"_s,  u"du"_s,  u"er"_s,   u"sie"_s,   u"es"_s,    u"wir"_s,
                                        u"ihr"_s,  u"man"_s, u"sich"_s, u"mir"_s,   u"dir"_s,   u"uns"_s,
                                        u"euch"_s, u"ihm"_s, u"ihn"_s,  u"nicht"_s, u"nichts"_s};
    if (woerter.isEmpty())
        return false;
    const QString& erstes = woerter.first();
    const QString zweites = woerter.value(1);
    if (satzteilAnfaenge().contains(erstes) || istSubjektPronomen(erstes))
        return true;
    if (erstes == u"da")
        return !(ort.contains(zweites) || zweites.isEmpty());
    // A relative clause: "dem, der im Brett …", "das, zu dem du …".
    if (relativ.contains(erstes) && (praepositionen().contains(zweites) || pronomen.contains(zweites)))
        return true;
    return praepositionen().contains(erstes) && relativNachPraeposition.contains(zweites) &&
           istSubjektPronomen(woerter.value(2));
}

bool amSatzende(QStringView danach)
{
    const QStringView rest = Zeichenklassen::trimmenAnfang(danach, Zeichenklassen::blank);
    if (rest.isEmpty() || !Zeichenklassen::buchstabe(Zeichenklassen::ersterSkalar(rest)))
        return true;
    return zeichenwortAmAnfang(rest);
}

bool satzEndet(QStringView danach)
{
    static const QSet<QString> imSatz{u"komma"_s,          u"semikolon"_s, u"doppelpunkt"_s,
                                      u"gedankenstrich"_s, u"klammer"_s,   u"anführungszeichen"_s};
    const QStringView rest = Zeichenklassen::trimmenAnfang(danach, Zeichenklassen::blank);
    if (neuerSatzMitFormel(normalformen(ersteWoerter(rest, 2))))
        return true;
    if (!amSatzende(danach))
        return false;
    if (rest.isEmpty())
        return true;
    const char32_t erstes = Zeichenklassen::ersterSkalar(rest);
    if (!Zeichenklassen::buchstabe(erstes))
        return erstes == U'.' || erstes == U'!' || erstes == U'?' || erstes == U'\u2026' ||
               Zeichenklassen::zeilenumbruch(erstes);
    return !imSatz.contains(normalform(ersteWoerter(rest, 1).value(0)));
}

bool neuerSatzFolgt(QStringView danach)
{
    static const QSet<QString> antworten{u"okay"_s, u"ok"_s, u"ja"_s, u"nein"_s};
    QStringView rest = Zeichenklassen::trimmenAnfang(danach, Zeichenklassen::blank);
    if (rest.startsWith(u',')) {
        rest = Zeichenklassen::trimmenAnfang(rest.mid(1), Zeichenklassen::blank);
        const QStringList roh = ersteWoerter(rest, 2);
        return roh.isEmpty() || !nachKommaWeiter(roh, normalformen(roh));
    }
    if (satzEndet(rest))
        return true;
    const QString erstes = normalform(ersteWoerter(rest, 1).value(0));
    const QStringList roh = ersteWoerter(rest, 2);
    return istSubjektPronomen(erstes) || antworten.contains(erstes) || satzanfangsAdverbien().contains(erstes) ||
           satzanfangsBegleiter().contains(erstes) || pronomenAlsSubjekt(roh, normalformen(roh));
}

bool neuerSatzNachTag(QStringView danach)
{
    return neuerSatzFolgt(danach) || befehlFolgt(danach);
}

bool partikelVorNeuemSatz(QStringView davor, QStringView danach)
{
    static const QSet<QString> zeitPartikeln{u"ab"_s, u"vor"_s, u"nach"_s, u"um"_s};
    static const QSet<QString> partikeln{u"auf"_s, u"ein"_s, u"mit"_s, u"über"_s};
    const QStringView vorne = Zeichenklassen::trimmenEnde(davor, Zeichenklassen::blank);
    const QString wort = letztesWort(vorne);
    // A particle ends a clause that began before it.
    if (wort.isEmpty() || satzanfangNach(vorne.chopped(wort.size())))
        return false;
    const QString partikel = normalform(wort);
    if (zeitPartikeln.contains(partikel)) {
        const QString naechstes = normalform(ersteWoerter(danach, 1).value(0));
        return naechstes != u"und" && naechstes != u"oder";
    }
    if (!partikeln.contains(partikel) || !(neuerSatzFolgt(danach) || verbVorSubjekt(danach)))
        return false;
    return partikel != u"ein" || !einAlsArtikelNach(normalform(letztesWort(vorne.chopped(wort.size()))));
}

std::optional<QStringList> satzteilVor(QStringView davor)
{
    constexpr qsizetype hoechstens = 12;
    const qsizetype umbruch = davor.lastIndexOf(u'\n');
    const QStringList woerter = letzteWoerter(umbruch < 0 ? davor : davor.mid(umbruch + 1), hoechstens + 1);
    for (qsizetype i = woerter.size() - 1; i >= 0; --i) {
        if (!endzeichen(woerter[i]).isEmpty())
            return woerter.mid(i + 1);
    }
    if (woerter.size() > hoechstens)
        return std::nullopt;
    return woerter;
}

bool ohneVerb(const QStringList& satzteil)
{
    static const QSet<QString> bindewoerter{u"und"_s, u"oder"_s, u"aber"_s};
    for (qsizetype i = 0; i < satzteil.size(); ++i) {
        const QString norm = normalform(satzteil[i]);
        const bool keinVerb = praepositionen().contains(norm) || istBegleiter(norm) || bindewoerter.contains(norm) ||
                              istZahlwortOderZahl(satzteil[i]) || (i > 0 && wieNomenGeschrieben(satzteil[i]));
        if (!keinVerb)
            return false;
    }
    return !satzteil.isEmpty();
}

bool satzanfangNach(QStringView davor)
{
    const QStringView rest = Zeichenklassen::trimmenEnde(davor, Zeichenklassen::blank);
    const char32_t letztes = Zeichenklassen::letzterSkalar(rest);
    return rest.isEmpty() || Zeichenklassen::zeilenumbruch(letztes) || letztes == U'.' || letztes == U'!' ||
           letztes == U'?' || letztes == U'\u2026';
}

} // namespace PoliturNachbereitung
