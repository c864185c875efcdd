// The sentence-level form rules: filler phrases removed, long sentences split at conjunctions.

#include "textregeln/Anredeformeln.h"
#include "textregeln/FormRegel.h"
#include "textregeln/MiniPolitur.h"
#include "textregeln/Muster.h"
#include "textregeln/Segmentierung.h"
#include "textregeln/StilVorgabe.h"
#include "textregeln/Woerter.h"
#include "textregeln/Zeichenklassen.h"

#include <unicode/uchar.h>

using namespace Qt::StringLiterals;

// Entries must have the form `StilVorgabe::normalisierteWoerter` produces, because `istFloskel`
// compares them literally: lower case, no punctuation, single blanks, and "you re" for "you're".
// An entry written with a comma or a capital would not match. Several phrases are listed with and
// without the umlaut, so both spellings are caught. The order has no influence on the result.
const QStringList& FormRegel::floskeln()
{
    static const QStringList liste{u"ich hoffe es geht dir gut"_s,
                                   u"ich hoffe es geht ihnen gut"_s,
                                   u"ich hoffe es geht euch gut"_s,
                                   u"ich hoffe du hattest ein schones wochenende"_s,
                                   u"ich hoffe du hattest ein schönes wochenende"_s,
                                   u"ich hoffe alles ist gut bei dir"_s,
                                   u"vielen dank im voraus"_s,
                                   u"danke im voraus"_s,
                                   u"besten dank im voraus"_s,
                                   u"vielen dank fur ihre zeit"_s,
                                   u"vielen dank für ihre zeit"_s,
                                   u"vielen dank fur deine zeit"_s,
                                   u"vielen dank für deine zeit"_s,
                                   u"ich wollte mich kurz melden"_s,
                                   u"entschuldigen sie die spate antwort"_s,
                                   u"entschuldigen sie die späte antwort"_s,
                                   u"sorry fur die spate antwort"_s,
                                   u"sorry für die späte antwort"_s,
                                   u"ich hoffe das hilft"_s,
                                   u"bei fragen stehe ich gerne zur verfugung"_s,
                                   u"bei fragen stehe ich gerne zur verfügung"_s,
                                   u"bei ruckfragen stehe ich gerne zur verfugung"_s,
                                   u"bei rückfragen stehe ich gerne zur verfügung"_s,
                                   u"ich freue mich auf ihre ruckmeldung"_s,
                                   u"ich freue mich auf ihre rückmeldung"_s,
                                   u"ich freue mich auf deine ruckmeldung"_s,
                                   u"ich freue mich auf deine rückmeldung"_s,
                                   u"i hope you are doing well"_s,
                                   u"i hope you re doing well"_s,
                                   u"i hope this email finds you well"_s,
                                   u"thanks in advance"_s,
                                   u"thank you in advance"_s,
                                   u"please let me know if you have any questions"_s,
                                   u"looking forward to hearing from you"_s,
                                   u"sorry for the late reply"_s,
                                   u"i hope this helps"_s,
                                   u"just wanted to reach out"_s};
    return liste;
}

// The first part goes unescaped into a regular expression, so it must contain no pattern
// characters. The second part replaces the conjunction after the new full stop. It is empty for
// "und" and "and", which simply disappear; the split itself then leaves the case of the following
// word untouched. The order of the rows is the order of the passes in `kurzeSaetzeBilden`.
const QList<std::pair<QString, QString>>& FormRegel::satzKonjunktionen()
{
    static const QList<std::pair<QString, QString>> tabelle{
        {u"und"_s, QString()}, {u"dann"_s, u"Dann "_s}, {u"aber"_s, u"Aber "_s}, {u"weil"_s, u"Weil "_s},
        {u"and"_s, QString()}, {u"then"_s, u"Then "_s}, {u"but"_s, u"But "_s},   {u"because"_s, u"Because "_s}};
    return tabelle;
}

const QSet<QString>& FormRegel::satzanfangsPronomen()
{
    static const QSet<QString> menge{
        u"ich"_s,  u"du"_s,     u"er"_s,    u"sie"_s,    u"es"_s,   u"wir"_s,   u"ihr"_s,   u"man"_s,    u"das"_s,
        u"die"_s,  u"der"_s,    u"den"_s,   u"dem"_s,    u"ein"_s,  u"eine"_s,  u"einen"_s, u"einem"_s,  u"einer"_s,
        u"mein"_s, u"meine"_s,  u"dein"_s,  u"deine"_s,  u"sein"_s, u"seine"_s, u"unser"_s, u"unsere"_s, u"euer"_s,
        u"eure"_s, u"dieser"_s, u"diese"_s, u"dieses"_s, u"i"_s,    u"you"_s,   u"he"_s,    u"she"_s,    u"it"_s,
        u"we"_s,   u"they"_s,   u"the"_s,   u"this"_s,   u"that"_s, u"my"_s,    u"your"_s};
    return menge;
}

// A mark followed by anything but a blank or tab does not cut, so "3.5" stays whole and in "?!"
// only the last mark ends the sentence. Later pieces still begin with the blank that separated
// them, which callers have to trim. Text after the last mark becomes a piece of its own unless it
// consists of blanks only.
QStringList FormRegel::saetzeTeilen(const QString& zeile)
{
    const Graphemfolge z(zeile);
    QStringList saetze;
    qsizetype anfang = 0;
    auto satzende = [&z](qsizetype i) { return z[i] == u"." || z[i] == u"!" || z[i] == u"?" || z[i] == u"\u2026"; };
    for (qsizetype i = 0; i < z.size(); ++i) {
        if (!satzende(i))
            continue;
        if (i + 1 < z.size() && z[i + 1] != u" " && z[i + 1] != u"\t")
            continue;
        saetze.append(z.abschnitt(anfang, i + 1).toString());
        anfang = i + 1;
    }
    const QStringView rest = z.abschnitt(anfang, z.size());
    if (!Zeichenklassen::trimmen(rest, [](char32_t c) { return c == u' '; }).isEmpty())
        saetze.append(rest.toString());
    return saetze;
}

bool FormRegel::istFloskel(const QString& text)
{
    const QString n = StilVorgabe::normalisierteWoerter(text);
    if (n.isEmpty())
        return false;
    const qsizetype anzahl = n.count(u' ') + 1;
    for (const QString& f : floskeln()) {
        const qsizetype w = f.count(u' ') + 1;
        if (n == f)
            return true;
        if (anzahl <= w + 2 && n.startsWith(f) && n.size() > f.size() && n[f.size()] == u' ')
            return true;
        if (anzahl <= w + 1 && n.endsWith(f) && n.size() > f.size() && n[n.size() - f.size() - 1] == u' ')
            return true;
    }
    return false;
}

QString FormRegel::floskelnEntfernen(const QString& text)
{
    auto ohneBlanks = [](QStringView s) {
        return Zeichenklassen::trimmen(s, [](char32_t c) { return c == u' ' || c == u'\t'; }).toString();
    };
    QStringList behalten;
    for (const QString& zeile : text.split(u'\n')) {
        QStringList saetze;
        for (const QString& satz : saetzeTeilen(zeile)) {
            const QStringList woerter = PoliturNachbereitung::woerterZerlegen(satz);
            const auto anrede = PoliturNachbereitung::regelAnwenden(woerter);
            // This test has to come before the one on the whole sentence. `istFloskel` tolerates
            // one word in front of a phrase, so "Hi, thanks in advance." would otherwise vanish
            // together with its salutation. Here the salutation is kept with a comma and only the
            // filler goes.
            if (anrede && anrede->woerter < woerter.size() && istFloskel(woerter.mid(anrede->woerter).join(u' '))) {
                saetze.append(anrede->text + u',');
            } else if (!istFloskel(satz)) {
                saetze.append(ohneBlanks(satz));
            }
        }
        const QString neu = ohneBlanks(saetze.join(u' '));
        // If a filler line between two blank lines is dropped, the second blank line finds an
        // empty last entry and is skipped, so the paragraphs end up one blank line apart. The test
        // for an empty list also guards the call to `last()`.
        if (!neu.isEmpty())
            behalten.append(neu);
        // A blank line stays (runs of them shrink to one); a line that held only fillers goes.
        else if (ohneBlanks(zeile).isEmpty() && (behalten.isEmpty() || !behalten.last().isEmpty()))
            behalten.append(QString());
    }
    return leerraumGlaetten(behalten.join(u'\n'));
}

namespace {

bool satzGrenze(QStringView zeichen)
{
    return zeichen == u"." || zeichen == u"!" || zeichen == u"?" || zeichen == u"\u2026" ||
           PoliturNachbereitung::istZeilenumbruchZeichen(zeichen);
}

qsizetype wortzahl(const QString& text)
{
    return PoliturNachbereitung::woerterZerlegen(text).size();
}

} // namespace

// The boundary itself is not part of the result: a text ending in a full stop gives an empty
// string, and one without any boundary comes back whole.
QString FormRegel::satzRestVor(const QString& text)
{
    const Graphemfolge z(text);
    for (qsizetype i = z.size() - 1; i >= 0; --i) {
        if (satzGrenze(z[i]))
            return z.abschnitt(i + 1, z.size()).toString();
    }
    return text;
}

QString FormRegel::satzAnfangNach(const QString& text)
{
    const Graphemfolge z(text);
    for (qsizetype i = 0; i < z.size(); ++i) {
        if (satzGrenze(z[i]))
            return z.abschnitt(0, i).toString();
    }
    return text;
}

// The second word is checked as well because German puts the verb first after "dann": in "gehe ich
// nach Hause" the pronoun comes second.
bool FormRegel::beginntMitPronomen(const QString& text)
{
    const QStringList woerter = StilVorgabe::normalisierteWoerter(text).split(u' ', Qt::SkipEmptyParts);
    if (woerter.isEmpty())
        return false;
    if (satzanfangsPronomen().contains(woerter[0]))
        return true;
    return woerter.size() > 1 && satzanfangsPronomen().contains(woerter[1]);
}

namespace {

// A character that joins the one before it into one user-perceived character.
bool verbindend(QChar c)
{
    return c.unicode() == 0x200D || u_hasBinaryProperty(c.unicode(), UCHAR_GRAPHEME_EXTEND);
}

// A sentence boundary of the splitting rule (". ! ? …" or a line break) at code unit `i`, unless a
// combining mark makes it another character.
bool grenzeBei(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    const bool grenze =
        c == u'.' || c == u'!' || c == u'?' || c == u'\u2026' || Zeichenklassen::zeilenumbruch(c.unicode());
    return grenze && !(i + 1 < text.size() && verbindend(text[i + 1]));
}

bool leerBei(QStringView text, qsizetype i)
{
    // Half of a surrogate pair is no character of its own, and Unicode has no whitespace outside
    // the basic plane, so such units count as part of a word.
    return !text[i].isSurrogate() && Zeichenklassen::leerraum(text[i].unicode());
}

// Whether the sentence that `davor` ends with has at least four words. Reads backwards from the end
// and stops at the fourth word or the sentence boundary, so each place to split costs only its own
// neighbourhood.
bool vierWoerterDavor(QStringView davor)
{
    int woerter = 0;
    bool imWort = false;
    // Words here are runs without whitespace, counted when their last character is reached. The
    // stop in "3.30" also ends the walk, which can only lower the count and so at worst prevents a
    // split.
    for (qsizetype i = davor.size() - 1; i >= 0 && !grenzeBei(davor, i); --i) {
        const bool leer = leerBei(davor, i);
        if (!leer && !imWort && ++woerter >= 4)
            return true;
        imWort = !leer;
    }
    return false;
}

// The start of the sentence that follows a place to split, far enough to judge it: up to its
// boundary, or up to the blank after its fourth word once two words of letters have begun.
QStringView satzkopf(QStringView danach)
{
    int woerter = 0;
    int buchstabenWoerter = 0;
    bool imWort = false;
    bool imBuchstabenWort = false;
    for (qsizetype i = 0; i < danach.size(); ++i) {
        if (grenzeBei(danach, i))
            return danach.left(i);
        const bool leer = leerBei(danach, i);
        // Cutting at a blank keeps the last word whole. The second condition is needed because a
        // lone dash counts as a word here but may vanish in normalisation; `beginntMitPronomen`
        // must still find its two words. "ich komme heute noch später" is cut after "noch".
        if (leer && woerter >= 4 && buchstabenWoerter >= 2)
            return danach.left(i);
        if (!leer && !imWort)
            ++woerter;
        imWort = !leer;
        char32_t c = danach[i].unicode();
        if (danach[i].isHighSurrogate() && i + 1 < danach.size() && danach[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(danach[i], danach[i + 1]);
        // The second half of a pair and combining marks belong to the character before them.
        // Letting them through would end the run of letters, and an "ä" written as "a" plus a
        // combining mark would split its word in two.
        if (danach[i].isLowSurrogate() || verbindend(danach[i]))
            continue;
        const bool buchstabe = Zeichenklassen::buchstabe(c) || Zeichenklassen::zahlzeichen(c);
        if (buchstabe && !imBuchstabenWort)
            ++buchstabenWoerter;
        imBuchstabenWort = buchstabe;
    }
    return danach;
}

} // namespace

QString FormRegel::kurzeSaetzeBilden(const QString& text)
{
    // Built once, with one pattern per row of `satzKonjunktionen`. The loop below uses the same
    // index for both lists, so they must keep the same order and length.
    static const QList<Muster> muster = [] {
        QList<Muster> liste;
        for (const auto& [konjunktion, eroeffnung] : satzKonjunktionen())
            liste.append(Muster(u",\\s+"_s + konjunktion + u"\\s+"_s, Muster::Option::grossKleinEgal));
        return liste;
    }();

    // One pass per conjunction. The text before a match is the text as split so far, so a split
    // right before it ends the sentence the next test counts words in.
    QString ergebnis = text;
    for (qsizetype zeile = 0; zeile < muster.size(); ++zeile) {
        // The matches' offsets refer to this copy, which stays unchanged during the pass while
        // `neu` grows; the next conjunction then reads the finished result.
        const QString quelle = ergebnis;
        QString neu;
        neu.reserve(quelle.size() + 64);
        qsizetype bisher = 0;
        qsizetype geteilt = 0;
        muster[zeile].durchlaufen(quelle, [&](const Treffer& t) {
            neu += QStringView(quelle).mid(bisher, t.anfang() - bisher);
            bisher = t.ende();
            const QString kopf = satzkopf(QStringView(quelle).mid(t.ende())).toString();
            // Both halves need at least four words and the second must open with a pronoun or
            // article, which keeps mere lists in one piece. In "Wir essen heute zusammen, dann
            // gehe ich nach Hause." there are four words before the comma, four after the
            // conjunction, and "ich" is the second of them, so it becomes "Wir essen heute
            // zusammen. Dann gehe ich nach Hause."
            if (!vierWoerterDavor(neu) || wortzahl(kopf) < 4 || !beginntMitPronomen(kopf)) {
                // A rejected match is put back as written, with its own spacing and capitals,
                // since `bisher` has already moved past it.
                neu += t.in(quelle);
                return true;
            }
            neu += u". "_s + satzKonjunktionen()[zeile].second;
            ++geteilt;
            return true;
        });
        if (geteilt == 0)
            continue;
        // Adds what follows the last match; without it the end of the text would be lost.
        neu += QStringView(quelle).mid(bisher);
        ergebnis = neu;
    }
    // This step runs even if no sentence was split, and with German as a fixed language, because
    // this transform is not told the language of the text.
    return PoliturNachbereitung::schlussSchritt(ergebnis, u"de"_s);
}
