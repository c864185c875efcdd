/*
 * Repairs a polished text by comparing it with the raw transcript. Removing hesitation sounds
 * looks for a whole word that the raw text holds too, cuts it out, mends commas, blanks and
 * capitals around the gap, and then searches the new text again from its start. Bringing back
 * colloquial forms walks a table row by row, each row working on the result of the row before. The
 * tables and compiled patterns are built on first use and not changed afterwards.
 */
#include "textregeln/Zoegerlaute.h"

#include "textregeln/Fuellwoerter.h"
#include "textregeln/Grapheme.h"
#include "textregeln/Muster.h"
#include "textregeln/Schreibung.h"
#include "textregeln/Segmentierung.h"
#include "textregeln/Sprachprofil.h"
#include "textregeln/Textnormalisierung.h"
#include "textregeln/Woerter.h"
#include "textregeln/Zeichenklassen.h"

using namespace Qt::StringLiterals;

namespace PoliturNachbereitung {

const QHash<QString, QString>& zoegerlautSchreibweisen()
{
    static const QHash<QString, QString> tabelle{{u"ahm"_s, u"ähm"_s}};
    return tabelle;
}

const QSet<QString>& ausrufWoerter()
{
    static const QSet<QString> menge{u"hey"_s,  u"hallo"_s, u"hi"_s,    u"moin"_s,   u"servus"_s, u"also"_s,
                                     u"ok"_s,   u"okay"_s,  u"ja"_s,    u"nein"_s,   u"gut"_s,    u"na"_s,
                                     u"so"_s,   u"tja"_s,   u"danke"_s, u"bitte"_s,  u"ach"_s,    u"achso"_s,
                                     u"naja"_s, u"genau"_s, u"klar"_s,  u"sorry"_s,  u"oh"_s,     u"well"_s,
                                     u"yes"_s,  u"no"_s,    u"right"_s, u"thanks"_s, u"please"_s};
    return menge;
}

const QSet<QString>& trennzeichenOhneKomma()
{
    static const QSet<QString> menge{u":"_s, u";"_s, u"\u2013"_s, u"\u2014"_s, u"-"_s};
    return menge;
}

const QList<std::pair<QString, QString>>& umgangsformen()
{
    // Replacement runs from the second column to the first. Both columns are lower-case, like the
    // word lists they are compared with.
    static const QList<std::pair<QString, QString>> tabelle{{u"hab"_s, u"habe"_s},
                                                            {u"geh"_s, u"gehe"_s},
                                                            {u"seh"_s, u"sehe"_s},
                                                            {u"sag"_s, u"sage"_s},
                                                            {u"mach"_s, u"mache"_s},
                                                            {u"glaub"_s, u"glaube"_s},
                                                            {u"brauch"_s, u"brauche"_s},
                                                            {u"denk"_s, u"denke"_s},
                                                            {u"frag"_s, u"frage"_s},
                                                            {u"schau"_s, u"schaue"_s},
                                                            {u"hol"_s, u"hole"_s},
                                                            {u"komm"_s, u"komme"_s},
                                                            {u"lass"_s, u"lasse"_s},
                                                            {u"meld"_s, u"melde"_s},
                                                            {u"wollt"_s, u"wollte"_s},
                                                            {u"grad"_s, u"gerade"_s},
                                                            {u"was"_s, u"etwas"_s},
                                                            {u"nix"_s, u"nichts"_s},
                                                            {u"gehn"_s, u"gehen"_s},
                                                            {u"stehn"_s, u"stehen"_s},
                                                            {u"sehn"_s, u"sehen"_s},
                                                            {u"schaun"_s, u"schauen"_s},
                                                            {u"durchgehn"_s, u"durchgehen"_s},
                                                            {u"können"_s, u"könnten"_s},
                                                            {u"kann"_s, u"könnte"_s},
                                                            {u"kannst"_s, u"könntest"_s},
                                                            {u"könnt"_s, u"könntet"_s},
                                                            {u"halt"_s, u"halte"_s},
                                                            {u"bleib"_s, u"bleibe"_s},
                                                            {u"ruf"_s, u"rufe"_s},
                                                            {u"schick"_s, u"schicke"_s},
                                                            {u"bring"_s, u"bringe"_s},
                                                            {u"fahr"_s, u"fahre"_s},
                                                            {u"schreib"_s, u"schreibe"_s},
                                                            {u"guck"_s, u"gucke"_s},
                                                            {u"zeig"_s, u"zeige"_s},
                                                            {u"lauf"_s, u"laufe"_s},
                                                            {u"kauf"_s, u"kaufe"_s},
                                                            {u"such"_s, u"suche"_s},
                                                            {u"find"_s, u"finde"_s},
                                                            {u"wart"_s, u"warte"_s},
                                                            {u"nehm"_s, u"nehme"_s}};
    return tabelle;
}

// The second character is tried only when the first is no letter, so a text with two marks in
// front, such as "(„hallo", comes back unchanged.
QString grossAnfang(const QString& text)
{
    // Only the first two characters are looked at, so long texts are not walked.
    const QStringView erstes = Grapheme::erstes(text);
    if (istBuchstabe(erstes))
        return Schreibung::gross(erstes) + QStringView(text).mid(erstes.size());
    const QStringView zweites = Grapheme::erstes(QStringView(text).mid(erstes.size()));
    if (istBuchstabe(zweites))
        return erstes + Schreibung::gross(zweites) + QStringView(text).mid(erstes.size() + zweites.size());
    return text;
}

// Lower-casing comes before cutting because it can change a text's length: the letter runs are
// positions in the lower-cased copy and would not fit the original.
QStringList kleinWoerter(const QString& text)
{
    const QString klein = Schreibung::klein(text);
    return stueckeVon(klein, buchstabenLaeufe(klein));
}

qsizetype wortAnzahl(const QString& text, const QString& wort)
{
    return kleinWoerter(text).count(wort);
}

namespace {

bool beginntMitEinem(QStringView text, QStringView zeichen)
{
    const QStringView erstes = Grapheme::erstes(text);
    return erstes.size() == 1 && zeichen.contains(erstes[0]);
}

bool endetOhneKomma(const QString& text)
{
    return trennzeichenOhneKomma().contains(Grapheme::letztes(text).toString());
}

// The last sentence of the text, found in a growing window at its end: a piece that does not start
// the window follows a sentence end and is whole.
QString letzterSatz(const QString& text)
{
    // Windows of 256, 1024, 4096 … units are tried. If the last sentence of 3000 units has 400,
    // the first window lies wholly inside it and proves nothing; the second shows its start at
    // 624. A text no longer than the window is taken whole, which also ends the loop.
    for (qsizetype fenster = 256;; fenster *= 4) {
        const bool ganz = fenster >= text.size();
        const QString teil = ganz ? text : text.right(fenster);
        const QList<Bereich> s = saetze(teil);
        if (ganz || (!s.isEmpty() && s.last().anfang > 0))
            return s.isEmpty() ? QString() : s.last().text(teil);
    }
}

qsizetype wortzahlLetzterSatz(const QString& vorher)
{
    qsizetype n = 0;
    for (const QString& w : woerterZerlegen(letzterSatz(vorher))) {
        if (!normalform(w).isEmpty())
            ++n;
    }
    return n;
}

// With nothing before the sound and ", ich komme" after it, the comma goes first, then the blank,
// and "Ich komme" is left. When nothing follows, the text before is returned as it stands.
std::optional<QString> amSatzanfangStreichen(const QString& vorher, QString nachher)
{
    const QString trenner = endetMitOeffnendemZeichen(vorher);
    if (beginntMitEinem(nachher, u",.!?\u2026;:"))
        nachher = nachher.mid(Grapheme::erstes(nachher).size());
    const QString rest = Zeichenklassen::trimmenAnfang(nachher, Zeichenklassen::leerraum).toString();
    if (rest.isEmpty()) {
        if (vorher.isEmpty())
            return std::nullopt;
        return vorher;
    }
    return QString(vorher + trenner + grossAnfang(rest));
}

// The commas before and after the sound are both taken out, and at most one is put back: "Ja," and
// ", ich komme" give "Ja, ich komme", since "Ja" is a sentence of one word so far. Both parts must
// arrive without spaces or tabs at the gap.
QString imSatzStreichen(QString vorher, QString nachher)
{
    bool kommaEntfernt = false;
    if (vorher.endsWith(u',')) {
        vorher.chop(1);
        kommaEntfernt = true;
    }
    if (nachher.isEmpty() || istZeilenumbruchZeichen(Grapheme::erstes(nachher)) ||
        beginntMitEinem(nachher, u".!?\u2026;:")) {
        // A dash or colon left hanging before the end of the sentence goes too: "Warte –" and "."
        // become "Warte.". Before ":" or ";" it stays.
        if (endetOhneKomma(vorher) && beginntMitEinem(nachher, u".!?\u2026")) {
            vorher.chop(Grapheme::letztes(vorher).size());
            vorher = Zeichenklassen::trimmenEnde(vorher, Zeichenklassen::blank).toString();
        }
        return vorher + nachher;
    }
    if (nachher.startsWith(u',')) {
        nachher = Zeichenklassen::trimmenAnfang(QStringView(nachher).mid(1), Zeichenklassen::blank).toString();
        kommaEntfernt = true;
        if (nachher.isEmpty())
            return vorher;
    }

    // A comma is considered only where one was removed, so this step adds none that the text did
    // not have.
    bool komma = false;
    if (kommaEntfernt) {
        const QStringList nachWoerter = ersteWoerter(nachher, 2);
        const QString letztes = normalform(letztesWort(vorher));
        const QString erstes = nachWoerter.isEmpty() ? QString() : normalform(nachWoerter.first());
        komma =
            wortzahlLetzterSatz(vorher) == 1 || ausrufWoerter().contains(letztes) || einleitewoerter().contains(erstes);
        // An article overrides the result above in both directions: a capitalised second word
        // suggests a noun that continues the clause, a lower-case one a new clause. If "das" is an
        // article form, "das Haus" gets no comma and "das geht" gets one.
        if (artikelFormen().contains(erstes))
            komma = nachWoerter.size() < 2 || !Zeichenklassen::istGross(Grapheme::erstes(nachWoerter[1]));
        // Comes last because it outranks the reasons for a comma above: none follows a dash, colon
        // or semicolon.
        if (endetOhneKomma(vorher))
            komma = false;
    }
    return vorher + (komma ? u","_s : QString()) + u' ' + nachher;
}

} // namespace

std::optional<QString> zoegerlautStreichen(const QString& text, Bereich bereich)
{
    if (!bereich.gueltig() || bereich.ende() > text.size())
        return std::nullopt;
    // Only spaces and tabs are trimmed: a line break before the sound stays the last character of
    // `vorher` and is there for the sentence-start test below.
    const QString vorher =
        Zeichenklassen::trimmenEnde(QStringView(text).left(bereich.anfang), Zeichenklassen::blank).toString();
    const QString nachher =
        Zeichenklassen::trimmenAnfang(QStringView(text).mid(bereich.ende()), Zeichenklassen::blank).toString();
    const std::optional<QStringView> letztes =
        vorher.isEmpty() ? std::nullopt : std::optional<QStringView>(Grapheme::letztes(vorher));
    if (istZitatOderListenStueck(letztes, vorher))
        return amSatzanfangStreichen(vorher, nachher);
    return imSatzStreichen(vorher, nachher);
}

QString zoegerlauteEntfernen(const QString& text, const QString& roh, const QString& sprache)
{
    const QSet<QString>& laute = Textnormalisierung::fuellwortMenge(sprache);
    if (laute.isEmpty() || text.isEmpty())
        return text;
    QSet<QString> kandidaten;
    for (const QString& w : kleinWoerter(roh)) {
        if (laute.contains(w))
            kandidaten.insert(w);
    }
    if (kandidaten.isEmpty())
        return text;

    // The hyphen in both lookarounds protects compounds: in "Äh-Effekt" the first part is not a
    // match. Digits and underscores next to the letters rule a match out likewise.
    static const Muster wort(u"(?<![\\p{L}\\p{N}_-])\\p{L}+(?![\\p{L}\\p{N}_-])"_s);
    if (!wort.gueltig())
        return text;
    // Lower-casing never shortens a word, so a match much longer than every candidate and spelling
    // variant cannot be one; most words of a text are skipped without being lower-cased.
    qsizetype laengste = 0;
    for (const QString& k : kandidaten)
        laengste = std::max(laengste, k.size());
    for (auto it = zoegerlautSchreibweisen().cbegin(); it != zoegerlautSchreibweisen().cend(); ++it)
        laengste = std::max(laengste, it.key().size());

    QString ergebnis = text;
    // Each pass removes one sound and starts over, since the positions found belong to the text
    // before the cut and the repair may have moved or capitalised what follows.
    for (int durchgang = 1; durchgang <= 16; ++durchgang) {
        std::optional<QString> neu;
        wort.durchlaufen(ergebnis, [&](const Treffer& t) {
            if (t.bereich().laenge > laengste)
                return true;
            QString klein = Schreibung::klein(t.in(ergebnis));
            // "Ahm" in the text is lower-cased to "ahm" and looked up as "ähm", so it goes when
            // the raw text said "ähm"; words without an entry map to themselves.
            klein = zoegerlautSchreibweisen().value(klein, klein);
            if (kandidaten.contains(klein))
                neu = zoegerlautStreichen(ergebnis, t.bereich());
            // The walk goes on while no cut was made, so a sound for which zoegerlautStreichen
            // returns none does not block later ones.
            return !neu.has_value();
        });
        if (!neu)
            break;
        ergebnis = *neu;
    }
    return ergebnis;
}

namespace {

// One table row made ready for searching. For "hab" and "habe", `klein` looks for "habe", `gross`
// for "Habe", and `grossErsatz` is "Hab".
struct Umgangsmuster {
    QString umgangsform;
    QString standard;
    Muster klein;
    Muster gross;
    QString grossErsatz;
};

QString ersterGross(const QString& wort)
{
    return Schreibung::gross(Grapheme::erstes(wort)) + Grapheme::ohneErste(wort, 1);
}

const QList<Umgangsmuster>& umgangsmuster()
{
    static const QList<Umgangsmuster> liste = [] {
        QList<Umgangsmuster> l;
        // The standard form goes into the pattern unescaped, so a table entry must hold no regular
        // expression characters. The lookarounds exclude only letters: "habe" is found before a
        // hyphen but not inside "haben".
        for (const auto& [umgang, standard] : umgangsformen()) {
            l.append(Umgangsmuster{umgang, standard, Muster(u"(?<!\\p{L})"_s + standard + u"(?!\\p{L})"_s),
                                   Muster(u"(?<!\\p{L})"_s + ersterGross(standard) + u"(?!\\p{L})"_s),
                                   ersterGross(umgang)});
        }
        return l;
    }();
    return liste;
}

bool istLeerraum(QChar c)
{
    return Zeichenklassen::leerraum(c.unicode());
}

// Whether a capitalised word at `position` opens the text or a sentence: before it, across
// whitespace and at most one opening quotation mark, the start of the text, ". ! ? : …" or a line
// feed. Looked at backwards from the word, so a long run of blanks or line breaks is read once per
// word that follows it, not once per character of the run.
bool amSatzanfang(QStringView text, qsizetype position)
{
    auto leerraumZurueck = [&](qsizetype i, bool& umbruch) {
        for (; i > 0 && istLeerraum(text[i - 1]); --i)
            umbruch = umbruch || text[i - 1] == u'\n';
        return i;
    };
    bool umbruch = false;
    qsizetype i = leerraumZurueck(position, umbruch);
    // In "Gut. „Habe" the word starts at 6, the quotation mark is at 5 and the blank at 4, so the
    // scan stops at index 4 and the full stop at 3 decides.
    if (i > 0 && QStringView(u"„\"»«").contains(text[i - 1]))
        i = leerraumZurueck(i - 1, umbruch);
    // A line feed inside the whitespace is itself the sentence end the text ends with.
    return umbruch || i == 0 || QStringView(u".!?:…").contains(text[i - 1]);
}

} // namespace

QString umgangsformenAngleichen(const QString& text, const QString& roh, const QString& sprache)
{
    if (Sprachprofil::basisSprache(sprache) != u"de")
        return text;
    const QStringList rohListe = kleinWoerter(roh);
    const QSet<QString> rohWoerter(rohListe.cbegin(), rohListe.cend());
    QString ergebnis = text;
    for (const Umgangsmuster& m : umgangsmuster()) {
        // If the speaker used both forms, nothing tells which one a place in the text had, so the
        // row is skipped.
        if (!rohWoerter.contains(m.umgangsform) || rohWoerter.contains(m.standard))
            continue;
        // With "hab" twice in the raw text and once here, one is missing and the row applies, then
        // to all lower-case standard forms and not just to one. With equal counts none is missing.
        if (wortAnzahl(ergebnis, m.umgangsform) >= rohListe.count(m.umgangsform))
            continue;
        ergebnis = m.klein.ersetzenWoertlich(ergebnis, m.umgangsform);
        // A fixed copy, because match positions and the look back to the sentence start need the
        // text as it was searched. Capitals inside a sentence stay, as in "eine Frage", where the
        // word is a noun.
        const QString vorher = ergebnis;
        ergebnis = m.gross.ersetzenMit(vorher, [&](const Treffer& t) {
            return amSatzanfang(vorher, t.anfang()) ? m.grossErsatz : t.in(vorher).toString();
        });
    }
    return ergebnis;
}

} // namespace PoliturNachbereitung
