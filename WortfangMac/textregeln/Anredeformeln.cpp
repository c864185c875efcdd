/*
 * Supplies the word lists that salutation recognition runs on and answers small questions about
 * the words around a title or name. Lookups use words in their normalised form, so entries must be
 * written in that form too. Each list is built on the first call and then shared by reference. The
 * recogniser matches an opener from the table, then asks the sets whether the next word is a
 * title, particle, group or start of the body; the two `davor` checks instead read backwards from
 * a title that ends the text.
 */
#include "textregeln/Anredeformeln.h"

#include "textregeln/Nominalgruppe.h"
#include "textregeln/Woerter.h"
#include "textregeln/Zeichenklassen.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace PoliturNachbereitung {

// `formelAb` takes the first row that matches, so a longer opener must stand before its own
// prefix: behind "sehr geehrte", the five-word row would never be reached.
const QList<Anredeformel>& anredeFormeln()
{
    static const QList<Anredeformel> tabelle{
        {{u"sehr"_s, u"geehrte"_s, u"damen"_s, u"und"_s, u"herren"_s}, u"Sehr geehrte Damen und Herren"_s},
        {{u"sehr"_s, u"geehrte"_s}, u"Sehr geehrte"_s},
        {{u"sehr"_s, u"geehrter"_s}, u"Sehr geehrter"_s},
        {{u"guten"_s, u"tag"_s}, u"Guten Tag"_s},
        {{u"guten"_s, u"morgen"_s}, u"Guten Morgen"_s},
        {{u"guten"_s, u"abend"_s}, u"Guten Abend"_s},
        {{u"grüß"_s, u"gott"_s}, u"Grüß Gott"_s},
        {{u"hallo"_s}, u"Hallo"_s},
        {{u"hi"_s}, u"Hi"_s},
        {{u"hey"_s}, u"Hey"_s},
        {{u"liebe"_s}, u"Liebe"_s},
        {{u"lieber"_s}, u"Lieber"_s},
        {{u"liebes"_s}, u"Liebes"_s},
        {{u"moin"_s}, u"Moin"_s},
        {{u"servus"_s}, u"Servus"_s}};
    return tabelle;
}

const QSet<QString>& anredeTitel()
{
    static const QSet<QString> menge{u"herr"_s, u"herrn"_s,     u"frau"_s,  u"dr"_s,    u"doktor"_s,
                                     u"prof"_s, u"professor"_s, u"damen"_s, u"herren"_s};
    return menge;
}

// Without "damen" and "herren": after those, `nameNachKette` lets a word such as "kurz" begin the
// body, while after "herr" it is the surname.
const QSet<QString>& personenTitel()
{
    static const QSet<QString> menge{u"herr"_s, u"herrn"_s, u"frau"_s, u"dr"_s, u"doktor"_s, u"prof"_s, u"professor"_s};
    return menge;
}

bool anredeVorNachname(QStringView davor)
{
    static const QSet<QString> anreden{u"herr"_s, u"herrn"_s, u"frau"_s};
    // The title, and up to two adjectives and an article before it: "einer blinden Frau".
    constexpr qsizetype hoechstens = 4;
    const QStringList woerter = letzteWoerter(davor, hoechstens);
    if (woerter.isEmpty() || !endzeichen(woerter.last()).isEmpty() || !anreden.contains(normalform(woerter.last())))
        return false;
    for (qsizetype i = woerter.size() - 2; i >= 0; --i) {
        const QString& wort = woerter[i];
        if (!endzeichen(wort).isEmpty())
            return true;
        // Tested before the letter case, so a capitalised article or possessive that opens a
        // sentence still makes the title a noun.
        if (istBegleiter(normalform(wort)))
            return false;
        // Only lower-case words can be adjectives of the title's noun group; anything else ends
        // the group, and an article further left no longer counts.
        if (!Zeichenklassen::istKlein(wort.left(1)))
            return true;
    }
    return true;
}

bool anredeformelVorTitel(QStringView davor)
{
    // The longest opener has five words; the title comes after it.
    constexpr qsizetype hoechstens = 6;
    const QStringList woerter = normalformen(letzteWoerter(davor, hoechstens));
    if (woerter.size() < 2)
        return false;
    const QStringList vorTitel = woerter.mid(0, woerter.size() - 1);
    // The opener must end directly before the title: "Sehr geehrte Frau" leaves "sehr geehrte",
    // which matches the two-word row. The size test comes first because a longer row would step
    // back past the list's start.
    return std::any_of(anredeFormeln().cbegin(), anredeFormeln().cend(), [&](const Anredeformel& formel) {
        return formel.woerter.size() <= vorTitel.size() &&
               std::equal(formel.woerter.cbegin(), formel.woerter.cend(), vorTitel.cend() - formel.woerter.size());
    });
}

const QSet<QString>& namensPartikel()
{
    static const QSet<QString> menge{u"van"_s, u"von"_s, u"de"_s, u"del"_s, u"della"_s, u"di"_s,  u"da"_s,
                                     u"dos"_s, u"du"_s,  u"la"_s, u"le"_s,  u"ten"_s,   u"ter"_s, u"zu"_s};
    return menge;
}

// Counts only after a particle: in "von der Heide", "der" continues the chain, but directly after
// a title it does not.
const QSet<QString>& partikelArtikel()
{
    static const QSet<QString> menge{u"der"_s, u"den"_s, u"dem"_s, u"des"_s, u"la"_s, u"le"_s};
    return menge;
}

const QSet<QString>& gruppenAnreden()
{
    static const QSet<QString> menge{u"zusammen"_s, u"alle"_s, u"leute"_s, u"miteinander"_s};
    return menge;
}

const QSet<QString>& satzanfangWoerter()
{
    static const QSet<QString> menge{
        u"ich"_s,    u"du"_s,    u"wir"_s,    u"sie"_s,     u"er"_s,       u"es"_s,      u"man"_s,   u"das"_s,
        u"die"_s,    u"der"_s,   u"den"_s,    u"dem"_s,     u"ein"_s,      u"eine"_s,    u"einen"_s, u"einem"_s,
        u"bitte"_s,  u"danke"_s, u"kurz"_s,   u"hier"_s,    u"und"_s,      u"aber"_s,    u"also"_s,  u"ja"_s,
        u"nein"_s,   u"wie"_s,   u"was"_s,    u"wann"_s,    u"warum"_s,    u"wer"_s,     u"wo"_s,    u"hast"_s,
        u"habt"_s,   u"hat"_s,   u"habe"_s,   u"hab"_s,     u"ist"_s,      u"sind"_s,    u"war"_s,   u"waren"_s,
        u"kannst"_s, u"kann"_s,  u"könnt"_s,  u"könnten"_s, u"könntest"_s, u"würdest"_s, u"wird"_s,  u"werden"_s,
        u"muss"_s,   u"musst"_s, u"müssen"_s, u"soll"_s,    u"sollen"_s,   u"leider"_s,  u"anbei"_s, u"vielen"_s,
        u"noch"_s,   u"mal"_s,   u"nur"_s,    u"gerne"_s,   u"gern"_s,     u"für"_s,     u"bis"_s,   u"wegen"_s,
        u"am"_s,     u"im"_s};
    return menge;
}

// Narrower than `satzanfangWoerter` for a reason: a word here turns the one before it into a name,
// even in lower case. With "mal" in this set, "hey warte mal" would greet "Warte".
const QSet<QString>& rumpfAnfaenge()
{
    static const QSet<QString> menge{
        u"ich"_s,     u"du"_s,    u"wir"_s,    u"ihr"_s,  u"es"_s,   u"danke"_s,  u"vielen"_s,      u"bitte"_s,
        u"hier"_s,    u"anbei"_s, u"leider"_s, u"wie"_s,  u"was"_s,  u"wann"_s,   u"warum"_s,       u"wieso"_s,
        u"weshalb"_s, u"wer"_s,   u"wo"_s,     u"hast"_s, u"habt"_s, u"kannst"_s, u"könnt"_s,       u"könntest"_s,
        u"würdest"_s, u"bist"_s,  u"seid"_s,   u"ja"_s,   u"nein"_s, u"sorry"_s,  u"entschuldige"_s};
    return menge;
}

const QSet<QString>& anredeRollen()
{
    static const QSet<QString> menge{
        u"kolleginnen"_s, u"kollegen"_s,   u"kollegin"_s,   u"kollege"_s,       u"freunde"_s,     u"freundinnen"_s,
        u"eltern"_s,      u"familie"_s,    u"mitglieder"_s, u"mitarbeitende"_s, u"mitarbeiter"_s, u"mitarbeiterinnen"_s,
        u"nachbarn"_s,    u"kunden"_s,     u"kundinnen"_s,  u"gäste"_s,         u"teilnehmer"_s,  u"teilnehmerinnen"_s,
        u"leser"_s,       u"leserinnen"_s, u"team"_s,       u"mama"_s,          u"papa"_s,        u"mutti"_s,
        u"vati"_s,        u"oma"_s,        u"opa"_s,        u"schatz"_s,        u"tante"_s,       u"onkel"_s};
    return menge;
}

// `i` may equal the list's size, which gives 0.
qsizetype gesprochenesAnredeende(const QStringList& norm, qsizetype i)
{
    static const QSet<QString> einzeln{u"komma"_s, u"ausrufezeichen"_s, u"doppelpunkt"_s,  u"fragezeichen"_s,
                                       u"punkt"_s, u"semikolon"_s,      u"zeilenumbruch"_s};
    if (i >= norm.size())
        return 0;
    if (einzeln.contains(norm[i]))
        return 1;
    // Both words are needed, so a lone "neue" at the end of the list gives 0.
    const bool zeile = i + 1 < norm.size() && ((norm[i] == u"neue" && norm[i + 1] == u"zeile") ||
                                               (norm[i] == u"neuer" && norm[i + 1] == u"absatz"));
    return zeile ? 2 : 0;
}

} // namespace PoliturNachbereitung
