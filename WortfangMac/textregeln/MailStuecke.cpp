/*
 * Recognises the salutation and the closing of a mail, writes them in their proper form and works
 * out the whitespace that joins a piece to the one before it. The recognisers strip trailing
 * marks, split at whitespace and compare the words with tables by their key (lower case, ß as ss).
 * They hand the words on as written, and the formatting functions then set capitals and commas,
 * relying on what the recognisers have already checked. formatieren links the two steps and falls
 * back to the trimmed text when nothing is recognised. The tables are constant, and no other state
 * is kept between calls.
 */
#include "textregeln/MailStuecke.h"

#include "textregeln/Grapheme.h"
#include "textregeln/Graphemfolge.h"
#include "textregeln/Schreibung.h"
#include "textregeln/Zeichenklassen.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// ---- Tables ----

const QSet<char32_t>& satzzeichen()
{
    static const QSet<char32_t> menge{u'.', u'!', u'?', u';', u':', u',', 0x2026};
    return menge;
}

// What a name may hold besides letters: the hyphen of "Anna-Lena", the full stop of "J." and the
// apostrophe in its straight or curly form.
const QSet<QString>& namensZeichen()
{
    static const QSet<QString> menge{u"-"_s, u"."_s, u"'"_s, u"\u2019"_s};
    return menge;
}

// The rows are spelled the way schluessel() returns words, so "Grüß Gott" is found under "grüss
// gott". No row is the beginning of another, so at most one can match a text and their order does
// not matter.
const QList<QStringList>& anreden()
{
    static const QList<QStringList> liste{{u"sehr"_s, u"geehrte"_s},
                                          {u"sehr"_s, u"geehrter"_s},
                                          {u"sehr"_s, u"geehrtes"_s},
                                          {u"guten"_s, u"tag"_s},
                                          {u"guten"_s, u"morgen"_s},
                                          {u"guten"_s, u"abend"_s},
                                          {u"grüss"_s, u"gott"_s},
                                          {u"hallo"_s},
                                          {u"hi"_s},
                                          {u"hey"_s},
                                          {u"liebe"_s},
                                          {u"lieber"_s},
                                          {u"liebes"_s},
                                          {u"moin"_s},
                                          {u"servus"_s},
                                          {u"grüezi"_s},
                                          {u"hello"_s},
                                          {u"dear"_s}};
    return liste;
}

// Greetings that are incomplete without an addressee. Each entry must equal a row of anreden()
// joined with single blanks, since anredeErkennen looks it up that way.
const QSet<QString>& anredenMitName()
{
    static const QSet<QString> menge{u"sehr geehrte"_s, u"sehr geehrter"_s, u"sehr geehrtes"_s, u"liebe"_s,
                                     u"lieber"_s,       u"liebes"_s,        u"dear"_s};
    return menge;
}

// The nouns inside the greetings, which take a capital although they are not the first word:
// "guten tag" becomes "Guten Tag".
const QSet<QString>& tageszeiten()
{
    static const QSet<QString> menge{u"tag"_s, u"morgen"_s, u"abend"_s, u"gott"_s};
    return menge;
}

// Words other than names that may follow a greeting, with their written form. They are accepted in
// either case and respelled from here. The key keeps a full stop, so "dr." and "dr" need an entry
// each.
const QHash<QString, QString>& anredeWoerter()
{
    static const QHash<QString, QString> tabelle{{u"herr"_s, u"Herr"_s},
                                                 {u"herrn"_s, u"Herrn"_s},
                                                 {u"frau"_s, u"Frau"_s},
                                                 {u"dr."_s, u"Dr."_s},
                                                 {u"dr"_s, u"Dr"_s},
                                                 {u"prof."_s, u"Prof."_s},
                                                 {u"prof"_s, u"Prof"_s},
                                                 {u"mr."_s, u"Mr."_s},
                                                 {u"mr"_s, u"Mr"_s},
                                                 {u"mrs."_s, u"Mrs."_s},
                                                 {u"mrs"_s, u"Mrs"_s},
                                                 {u"ms."_s, u"Ms."_s},
                                                 {u"ms"_s, u"Ms"_s},
                                                 {u"damen"_s, u"Damen"_s},
                                                 {u"herren"_s, u"Herren"_s},
                                                 {u"kolleginnen"_s, u"Kolleginnen"_s},
                                                 {u"kollegen"_s, u"Kollegen"_s},
                                                 {u"team"_s, u"Team"_s},
                                                 {u"leute"_s, u"Leute"_s},
                                                 {u"zusammen"_s, u"zusammen"_s},
                                                 {u"alle"_s, u"alle"_s},
                                                 {u"allerseits"_s, u"allerseits"_s},
                                                 {u"und"_s, u"und"_s},
                                                 {u"ihr"_s, u"ihr"_s},
                                                 {u"everyone"_s, u"everyone"_s},
                                                 {u"all"_s, u"all"_s}};
    return tabelle;
}

// After one of these a lower-case word is taken for a name. Each must also be a key of
// anredeWoerter(), because the lookup there comes first and only a word found there is tested for
// being a title.
const QSet<QString>& titel()
{
    static const QSet<QString> menge{u"herr"_s, u"herrn"_s, u"frau"_s, u"dr."_s, u"dr"_s,  u"prof."_s, u"prof"_s,
                                     u"mr."_s,  u"mr"_s,    u"mrs."_s, u"mrs"_s, u"ms."_s, u"ms"_s};
    return menge;
}

// Several of these are also articles or prepositions, so namenGueltig accepts one only when a name
// follows it.
const QSet<QString>& partikeln()
{
    static const QSet<QString> menge{u"von"_s, u"van"_s, u"vom"_s, u"de"_s, u"der"_s, u"den"_s, u"zu"_s, u"zur"_s,
                                     u"ten"_s, u"ter"_s, u"di"_s,  u"da"_s, u"del"_s, u"le"_s,  u"la"_s};
    return menge;
}

// Words that open the body of a mail. Capitalised, they would otherwise look like names, and
// "Hallo Danke" would be read as a greeting to someone.
const QSet<QString>& rumpfAnfaenge()
{
    static const QSet<QString> menge{u"danke"_s, u"vielen"_s, u"bitte"_s, u"ich"_s,  u"wir"_s, u"sie"_s,   u"es"_s,
                                     u"das"_s,   u"die"_s,    u"der"_s,   u"wie"_s,  u"was"_s, u"kurze"_s, u"frage"_s,
                                     u"anbei"_s, u"gerne"_s,  u"ja"_s,    u"nein"_s, u"ok"_s,  u"okay"_s,  u"thanks"_s,
                                     u"thank"_s, u"please"_s, u"i"_s,     u"we"_s};
    return menge;
}

// "best regards" and "best wishes" must stand above "best": with "best" first, "Best Regards"
// would become the closing "Best" signed by "Regards".
const QList<QStringList>& grussformeln()
{
    static const QList<QStringList> liste{{u"mit"_s, u"freundlichen"_s, u"grüssen"_s},
                                          {u"mit"_s, u"besten"_s, u"grüssen"_s},
                                          {u"mit"_s, u"herzlichen"_s, u"grüssen"_s},
                                          {u"mit"_s, u"lieben"_s, u"grüssen"_s},
                                          {u"mit"_s, u"freundlichem"_s, u"gruss"_s},
                                          {u"viele"_s, u"liebe"_s, u"grüsse"_s},
                                          {u"ganz"_s, u"liebe"_s, u"grüsse"_s},
                                          {u"viele"_s, u"grüsse"_s},
                                          {u"beste"_s, u"grüsse"_s},
                                          {u"liebe"_s, u"grüsse"_s},
                                          {u"freundliche"_s, u"grüsse"_s},
                                          {u"herzliche"_s, u"grüsse"_s},
                                          {u"schöne"_s, u"grüsse"_s},
                                          {u"herzlichen"_s, u"gruss"_s},
                                          {u"lieben"_s, u"gruss"_s},
                                          {u"best"_s, u"regards"_s},
                                          {u"kind"_s, u"regards"_s},
                                          {u"best"_s, u"wishes"_s},
                                          {u"grüsse"_s},
                                          {u"gruss"_s},
                                          {u"lg"_s},
                                          {u"vg"_s},
                                          {u"mfg"_s},
                                          {u"bg"_s},
                                          {u"cheers"_s},
                                          {u"best"_s},
                                          {u"regards"_s}};
    return liste;
}

// Used in two places: such a word right after "liebe" shows a closing instead of a salutation, and
// inside a closing it is a noun that takes a capital.
const QSet<QString>& grussWoerter()
{
    static const QSet<QString> menge{u"grüsse"_s, u"grüssen"_s, u"gruss"_s, u"dank"_s};
    return menge;
}

const QHash<QString, QString>& abkuerzungen()
{
    static const QHash<QString, QString> tabelle{
        {u"lg"_s, u"LG"_s}, {u"vg"_s, u"VG"_s}, {u"mfg"_s, u"MfG"_s}, {u"bg"_s, u"BG"_s}};
    return tabelle;
}

// May stand once before the signer's name ("Dein Tom") and does not count towards the three words
// allowed there.
const QSet<QString>& possessive()
{
    static const QSet<QString> menge{u"ihr"_s,  u"ihre"_s, u"dein"_s, u"deine"_s,
                                     u"euer"_s, u"eure"_s, u"your"_s, u"yours"_s};
    return menge;
}

// Words that show the text running on after the closing, even when capitalised: "Grüße Aus Berlin"
// has no signer. The possessives are listed too, so one that stands alone or in second place is
// not taken for a name.
const QSet<QString>& stoppWoerter()
{
    static const QSet<QString> menge{
        u"an"_s,    u"aus"_s,      u"vom"_s,  u"von"_s,   u"und"_s,  u"für"_s,   u"zu"_s,    u"zum"_s,  u"zur"_s,
        u"ist"_s,   u"sind"_s,     u"war"_s,  u"im"_s,    u"in"_s,   u"am"_s,    u"auf"_s,   u"der"_s,  u"die"_s,
        u"das"_s,   u"dem"_s,      u"den"_s,  u"des"_s,   u"mit"_s,  u"bei"_s,   u"nach"_s,  u"auch"_s, u"noch"_s,
        u"bitte"_s, u"danke"_s,    u"dir"_s,  u"dich"_s,  u"euch"_s, u"ihnen"_s, u"ein"_s,   u"eine"_s, u"einen"_s,
        u"einem"_s, u"einer"_s,    u"alle"_s, u"allen"_s, u"wie"_s,  u"was"_s,   u"ich"_s,   u"wir"_s,  u"sie"_s,
        u"es"_s,    u"from"_s,     u"to"_s,   u"for"_s,   u"and"_s,  u"is"_s,    u"are"_s,   u"the"_s,  u"of"_s,
        u"all"_s,   u"everyone"_s, u"you"_s,  u"ihr"_s,   u"ihre"_s, u"dein"_s,  u"deine"_s, u"euer"_s, u"eure"_s,
        u"your"_s,  u"yours"_s};
    return menge;
}

// ---- Word tests ----

bool schlusszeichenOderLeer(char32_t c)
{
    return Zeichenklassen::leerraum(c) || satzzeichen().contains(c);
}

bool beginntMitBuchstabe(const QString& wort)
{
    return Zeichenklassen::buchstabe(Zeichenklassen::ersterSkalar(wort));
}

bool beginntGross(const QString& wort)
{
    return beginntMitBuchstabe(wort) && Zeichenklassen::istGross(Grapheme::erstes(wort));
}

bool beginntKlein(const QString& wort)
{
    return beginntMitBuchstabe(wort) && Zeichenklassen::istKlein(Grapheme::erstes(wort));
}

// True for an empty word, so the callers first test that the word begins with a letter. A letter
// is judged by its first scalar, which lets one with a combining mark through, while the other
// marks must match as whole characters.
bool nurNamensZeichen(const QString& wort)
{
    const Graphemfolge zeichen(wort);
    for (qsizetype i = 0; i < zeichen.size(); ++i) {
        if (!Zeichenklassen::buchstabe(zeichen.ersterSkalar(i)) && !namensZeichen().contains(zeichen[i].toString()))
            return false;
    }
    return true;
}

// Capitalised, only name characters, no body starter.
bool istName(const QString& wort)
{
    return beginntGross(wort) && nurNamensZeichen(wort) && !rumpfAnfaenge().contains(MailStuecke::schluessel(wort));
}

// Only the lower-case spelling is a particle; a capitalised "Van" goes through istName like other
// names.
bool istPartikel(const QString& wort)
{
    return beginntKlein(wort) && partikeln().contains(MailStuecke::schluessel(wort));
}

QString ohneKomma(const QString& wort)
{
    return wort.endsWith(u',') ? wort.chopped(1) : wort;
}

// Whether `folge` stands at `ab` in the words; for its last word a trailing comma is dropped when
// more words follow, and `komma` tells whether one was.
bool folgtBei(const QStringList& woerter, qsizetype ab, const QStringList& folge, bool* komma = nullptr)
{
    // Keeps woerter[ab + j] within the list.
    if (ab + folge.size() > woerter.size())
        return false;
    for (qsizetype j = 0; j < folge.size(); ++j) {
        QString wort = woerter[ab + j];
        const bool letztes = j == folge.size() - 1;
        // In "hallo, tom" the comma hangs on the greeting's last word and would spoil the
        // comparison. `komma` is set before the word is compared, so it can be true although the
        // function returns false.
        if (letztes && ab + folge.size() < woerter.size() && wort.endsWith(u',')) {
            wort.chop(1);
            if (komma)
                *komma = true;
        }
        if (MailStuecke::schluessel(wort) != folge[j])
            return false;
    }
    return true;
}

// The text prepared for the recognisers: its words, none when there are none or more than eight.
std::optional<QStringList> vorbereitet(const QString& text)
{
    const QStringList w = MailStuecke::woerter(MailStuecke::ohneSchlusszeichen(text));
    // A longer piece is treated as running text and is not searched. A comma standing alone
    // between blanks counts as a word here.
    if (w.isEmpty() || w.size() > 8)
        return std::nullopt;
    return w;
}

} // namespace

QString MailStuecke::kennung(Rolle rolle)
{
    switch (rolle) {
    case Rolle::anrede:
        return u"anrede"_s;
    case Rolle::gruss:
        return u"gruss"_s;
    case Rolle::rumpf:
        return u"rumpf"_s;
    }
    // Reached only by a value that is none of the enumerators.
    return u"rumpf"_s;
}

// The inverse of kennung(), found by trying each role, so the names are written down once. An
// unknown name gives no value.
std::optional<MailStuecke::Rolle> MailStuecke::rolleAus(const QString& kennung)
{
    for (Rolle r : {Rolle::anrede, Rolle::gruss, Rolle::rumpf}) {
        if (MailStuecke::kennung(r) == kennung)
            return r;
    }
    return std::nullopt;
}

// Folding ß makes "Grüße" and "Grüsse" share the key "grüsse", so table entries must be written
// with ss. Punctuation stays in the key; callers remove a comma beforehand where it may occur.
QString MailStuecke::schluessel(QStringView wort)
{
    return Schreibung::klein(wort).replace(u"ß"_s, u"ss"_s);
}

// Marks and whitespace go from the end in whatever mixture they come, but from the start only
// whitespace goes: " Hallo Tom, " becomes "Hallo Tom".
QString MailStuecke::ohneSchlusszeichen(const QString& text)
{
    const QStringView ende = Zeichenklassen::trimmenEnde(text, schlusszeichenOderLeer);
    return Zeichenklassen::trimmenAnfang(ende, Zeichenklassen::leerraum).toString();
}

// `anfang` is the offset of the current word, or -1 between words. A run of whitespace therefore
// yields no empty words, and the word that reaches the end of the text is added after the loop.
QStringList MailStuecke::woerter(const QString& text)
{
    QStringList liste;
    qsizetype anfang = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (Zeichenklassen::leerraum(text[i].unicode())) {
            if (anfang >= 0)
                liste.append(text.mid(anfang, i - anfang));
            anfang = -1;
        } else if (anfang < 0) {
            anfang = i;
        }
    }
    if (anfang >= 0)
        liste.append(text.mid(anfang));
    return liste;
}

// Whether the words after a greeting can be its addressee. The empty list is valid, since "Hallo"
// may stand alone. nachTitel remembers that a title came before and that a lower-case name may
// still follow.
bool MailStuecke::namenGueltig(const QStringList& woerter)
{
    bool nachTitel = false;
    for (qsizetype i = 0; i < woerter.size(); ++i) {
        const QString& wort = woerter[i];
        const QString k = schluessel(wort);
        if (anredeWoerter().contains(k)) {
            // "und" has to join two things, so it can be neither the first nor the last word.
            if (k == u"und" && (i == 0 || i == woerter.size() - 1))
                return false;
            // A known word that is no title, such as "und", ends the effect of an earlier title.
            nachTitel = titel().contains(k);
            continue;
        }
        if (wort.isEmpty())
            return false;
        if (istName(wort)) {
            nachTitel = false;
            continue;
        }
        // Looks past a run of particles to the word they belong to. In "frau von der heide" both
        // "von" and "der" lead to "heide", which is allowed in lower case because of the title.
        // nachTitel stays set here, so that "heide" itself is accepted when its turn comes.
        if (istPartikel(wort)) {
            qsizetype j = i + 1;
            while (j < woerter.size() && istPartikel(woerter[j]))
                ++j;
            if (j == woerter.size())
                return false;
            const QString& name = woerter[j];
            if (!istName(name) && !(nachTitel && beginntMitBuchstabe(name) && nurNamensZeichen(name)))
                return false;
            continue;
        }
        if (nachTitel && beginntMitBuchstabe(wort) && nurNamensZeichen(wort)) {
            // A title covers one lower-case word. In "frau meier kommt morgen" the name "meier"
            // uses it up and "kommt" is rejected.
            nachTitel = false;
            continue;
        }
        return false;
    }
    return true;
}

// The formula must begin the text or follow directly after "danke und" or "vielen dank und".
// "Vielen Dank und viele Grüße Tom" gives start 3 and formelEnde 5: five words of formula and the
// name "Tom".
std::optional<MailStuecke::Gruss> MailStuecke::grussErkennen(const QString& text)
{
    const std::optional<QStringList> w = vorbereitet(text);
    if (!w)
        return std::nullopt;
    const QStringList& woerter = *w;
    const qsizetype n = woerter.size();

    // The length tests guarantee that at least one word is left for the formula itself.
    qsizetype start = 0;
    if (n >= 3 && schluessel(woerter[0]) == u"danke" && schluessel(woerter[1]) == u"und")
        start = 2;
    else if (n >= 4 && schluessel(woerter[0]) == u"vielen" && schluessel(woerter[1]) == u"dank" &&
             schluessel(woerter[2]) == u"und")
        start = 3;

    for (const QStringList& formel : grussformeln()) {
        if (!folgtBei(woerter, start, formel))
            continue;
        const qsizetype formelEnde = start + formel.size();
        QStringList namen = woerter.mid(formelEnde);
        // A comma written with a blank before it is a word of its own and no part of the name.
        if (!namen.isEmpty() && namen.first() == u",")
            namen.removeFirst();
        qsizetype ab = 0;
        // A possessive needs a name after it. Alone it keeps ab at 0 and then fails as a stop
        // word.
        if (namen.size() >= 2 && possessive().contains(schluessel(namen.first())))
            ab = 1;
        if (namen.size() - ab > 3)
            continue;
        // With no words after the formula this holds as well, so a closing without a signature is
        // recognised.
        const bool gueltig = std::all_of(namen.cbegin() + ab, namen.cend(), [](const QString& name) {
            return beginntGross(name) && nurNamensZeichen(name) && !stoppWoerter().contains(schluessel(name));
        });
        if (!gueltig)
            continue;
        return Gruss{woerter.mid(0, formelEnde), namen};
    }
    return std::nullopt;
}

// Only the table row is searched for; the rest of the text must then be a valid addressee as a
// whole. As no second row can match, a failed check returns at once instead of trying further
// rows.
std::optional<MailStuecke::Anrede> MailStuecke::anredeErkennen(const QString& text)
{
    const std::optional<QStringList> w = vorbereitet(text);
    if (!w)
        return std::nullopt;
    const QStringList& woerter = *w;

    for (const QStringList& anrede : anreden()) {
        // Must start afresh for each row: for "hi, tom" the comparison with "hallo" already sets
        // it before failing.
        bool komma = false;
        if (!folgtBei(woerter, 0, anrede, &komma))
            continue;
        QStringList rest = woerter.mid(anrede.size());
        if (!rest.isEmpty() && rest.first() == u",") {
            rest.removeFirst();
            komma = true;
        }
        if (rest.isEmpty() && anredenMitName().contains(anrede.join(u' ')))
            return std::nullopt;
        // Without this test "Liebe Grüße" would be a salutation, because "Grüße" has a capital and
        // passes as a name.
        if (!rest.isEmpty() && grussWoerter().contains(schluessel(ohneSchlusszeichen(rest.first()))))
            return std::nullopt;
        if (!namenGueltig(rest))
            return std::nullopt;
        // The words go out as written, with a comma still attached to "Hallo,"; anredeFormatieren
        // removes it and sets it again from the flag.
        return Anrede{woerter.mid(0, anrede.size()), komma && !rest.isEmpty(), rest};
    }
    return std::nullopt;
}

// Expects words that anredeErkennen has accepted. "guten tag frau meier" becomes "Guten Tag Frau
// Meier,", and "hallo, Tom" keeps its inner comma as "Hallo, Tom,".
QString MailStuecke::anredeFormatieren(const QStringList& anrede, bool komma, const QStringList& rest)
{
    QStringList teile;
    for (qsizetype i = 0; i < anrede.size(); ++i) {
        const QString wort = ohneKomma(anrede[i]);
        teile.append(i == 0 || tageszeiten().contains(schluessel(wort)) ? Schreibung::anfangGross(wort) : wort);
    }
    if (komma && !teile.isEmpty())
        teile.last() += u',';
    // Follows the same steps as nachTitel in namenGueltig, so the word accepted there in lower
    // case is the one raised here. The two must change together.
    bool nachTitel = false;
    for (const QString& wort : rest) {
        const QString k = schluessel(wort);
        if (const auto it = anredeWoerter().constFind(k); it != anredeWoerter().constEnd()) {
            teile.append(it.value());
            nachTitel = titel().contains(k);
        } else if (istPartikel(wort)) {
            // Leaves nachTitel set, so "frau von heide" becomes "Frau von Heide".
            teile.append(wort);
        } else {
            // Without a title before it the word has already passed as a name and so has its
            // capital.
            teile.append(nachTitel ? Schreibung::anfangGross(wort) : wort);
            nachTitel = false;
        }
    }
    return teile.join(u' ') + u',';
}

// Capitals go to the first word and the nouns, while the others stay as written: "vielen dank und
// viele grüße" becomes "Vielen Dank und viele Grüße". The name goes on its own line, unchanged.
QString MailStuecke::grussFormatieren(const QStringList& formel, const QStringList& name)
{
    QStringList teile;
    for (qsizetype i = 0; i < formel.size(); ++i) {
        const QString wort = ohneKomma(formel[i]);
        const QString k = schluessel(wort);
        // Comes before the rule for the first word, so "mfg" becomes "MfG" wherever it stands.
        if (const auto it = abkuerzungen().constFind(k); it != abkuerzungen().constEnd())
            teile.append(it.value());
        else if (i == 0 || grussWoerter().contains(k))
            teile.append(Schreibung::anfangGross(wort));
        else
            teile.append(wort);
    }
    const QString zeile = teile.join(u' ');
    if (name.isEmpty())
        return zeile;
    return zeile + u'\n' + name.join(u' ');
}

QString MailStuecke::formatieren(const QString& text, Rolle rolle)
{
    if (rolle == Rolle::anrede) {
        if (const auto a = anredeErkennen(text))
            return anredeFormatieren(a->anrede, a->komma, a->rest);
    } else if (rolle == Rolle::gruss) {
        if (const auto g = grussErkennen(text))
            return grussFormatieren(g->formel, g->name);
    }
    // Reached by the body and by a salutation or closing that was not recognised; their wording
    // stays as it is.
    return Zeichenklassen::ohneRand(text).toString();
}

// Returns the text with the whitespace that separates it from its neighbours. A salutation brings
// its blank line along behind it, while a closing after a body brings one in front. An empty
// `vorige` equals none of the roles compared here.
std::optional<QString> MailStuecke::fuge(const QString& text, Rolle rolle, std::optional<Rolle> vorige)
{
    switch (rolle) {
    case Rolle::anrede:
        return text + u"\n\n"_s;
    case Rolle::gruss:
        if (vorige == Rolle::rumpf)
            return u"\n\n"_s + text;
        // After a salutation the blank line is already there, and as the first piece the closing
        // needs none.
        return text;
    case Rolle::rumpf:
        // The salutation has already ended with the blank line.
        if (vorige == Rolle::anrede)
            return text;
        if (vorige == Rolle::rumpf)
            return u" "_s + text;
        // No joint is defined for a body that comes first or follows a closing, so the caller has
        // to deal with the empty result.
        return std::nullopt;
    }
    return std::nullopt;
}
