// The fact checks of every rewrite (the tone stage, and through `Antwortpruefung` every first pass
// and edit): the weekdays, months and names of the source that the rewrite must keep, put
// together with the numbers (TonStufe2FaktenZahlen.cpp) and the negations
// (TonStufe2FaktenVerneinung.cpp); and the word helpers the verdict shares.

#include "politur/Faktenlage.h"
#include "politur/TonStufe2.h"

#include "textregeln/Graphemfolge.h"
#include "textregeln/Schreibung.h"
#include "textregeln/Zahlenleser.h"
#include "textregeln/Zeichenklassen.h"

using namespace Qt::StringLiterals;

namespace TonStufe2 {

// Meant for whole-word lookup in lower case, as zaehleTreffer does it, so every inflected form
// needs an entry of its own.
const QSet<QString>& verneinungen()
{
    static const QSet<QString> menge{
        u"nicht"_s,        u"kein"_s,      u"keine"_s,      u"keinen"_s,     u"keinem"_s,    u"keiner"_s,
        u"keins"_s,        u"nichts"_s,    u"nie"_s,        u"niemals"_s,    u"nirgends"_s,  u"ohne"_s,
        u"weder"_s,        u"nix"_s,       u"niemand"_s,    u"niemandem"_s,  u"niemanden"_s, u"nirgendwo"_s,
        u"nirgendwohin"_s, u"keinerlei"_s, u"keineswegs"_s, u"keinesfalls"_s};
    return menge;
}

// A list and not a map by number, because "januar" and "jänner" share the 1. kalenderPruefen walks
// it to report a lost month under the name the source used.
const QList<std::pair<QString, int>>& monate()
{
    static const QList<std::pair<QString, int>> liste{
        {u"januar"_s, 1},   {u"jänner"_s, 1},    {u"februar"_s, 2},  {u"märz"_s, 3},   {u"april"_s, 4},
        {u"mai"_s, 5},      {u"juni"_s, 6},      {u"juli"_s, 7},     {u"august"_s, 8}, {u"september"_s, 9},
        {u"oktober"_s, 10}, {u"november"_s, 11}, {u"dezember"_s, 12}};
    return liste;
}

const QSet<QString>& anredeWoerter()
{
    static const QSet<QString> menge{u"herr"_s,  u"herrn"_s, u"frau"_s,   u"familie"_s, u"firma"_s,
                                     u"hallo"_s, u"liebe"_s, u"lieber"_s, u"moin"_s};
    return menge;
}

// Stems for a search inside the lower-cased text, so "montag" also finds "montags" and
// "Montagmorgen".
const QStringList& wochentage()
{
    static const QStringList liste{u"montag"_s,  u"dienstag"_s, u"mittwoch"_s,  u"donnerstag"_s,
                                   u"freitag"_s, u"samstag"_s,  u"sonnabend"_s, u"sonntag"_s};
    return liste;
}

namespace {

// Reads the scalar at i, which must lie inside the text. For a surrogate pair it moves i on to the
// second half, so that the caller's own ++i steps past the whole character; a lone surrogate comes
// back as its bare code unit.
char32_t skalarBei(QStringView text, qsizetype& i)
{
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        ++i;
        return QChar::surrogateToUcs4(c, text[i]);
    }
    return c.unicode();
}

// Maximal runs of scalars of a class, in order.
QStringList laeufe(const QString& text, bool (*klasse)(char32_t))
{
    QStringList ergebnis;
    qsizetype anfang = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Kept before skalarBei can move i; a run must begin and end at the first half of a pair,
        // or the cut would split a character.
        const qsizetype start = i;
        const bool drin = klasse(skalarBei(text, i));
        if (drin && anfang < 0)
            anfang = start;
        else if (!drin && anfang >= 0) {
            ergebnis.append(text.mid(anfang, start - anfang));
            anfang = -1;
        }
    }
    // A run that reaches the end of the text meets no closing character. In "E-Mail" the hyphen
    // closes "E" at index 1, while "Mail", begun at 2, is added only here.
    if (anfang >= 0)
        ergebnis.append(text.mid(anfang));
    return ergebnis;
}

// Letters and numbers form one class so that "B2B" stays a single word; namenIn depends on this to
// see the digit inside it.
bool buchstabeOderZahl(char32_t c)
{
    return Zeichenklassen::buchstabe(c) || Zeichenklassen::zahlzeichen(c);
}

QString klein(const QString& text)
{
    return Schreibung::klein(text);
}

// An upper-case letter: the scalar's property, or a cluster that lower-casing changes and
// upper-casing keeps.
bool grossBuchstabe(QStringView zeichen)
{
    return Zeichenklassen::istGross(zeichen);
}

// Judges the first grapheme cluster, so a letter with a combining accent counts as one sign. An
// empty word or one that starts with a digit gives false.
bool beginntGross(const QString& wort)
{
    const Graphemfolge z(wort);
    return !z.isEmpty() && Zeichenklassen::buchstabe(z.ersterSkalar(0)) && grossBuchstabe(z[0]);
}

} // namespace

QStringList woerter(const QString& text)
{
    return laeufe(text, buchstabeOderZahl);
}

QStringList ziffernFolgen(const QString& text)
{
    return laeufe(text, Zeichenklassen::zahlzeichen);
}

bool enthaeltWort(const QString& text, const QString& wort)
{
    // Compares whole words, so "an" is not found in "Anna". A `wort` that woerter would split,
    // such as "E-Mail", can never match.
    const QString gesucht = klein(wort);
    const QStringList liste = woerter(text);
    return std::any_of(liste.cbegin(), liste.cend(), [&](const QString& w) { return klein(w) == gesucht; });
}

int zaehleTreffer(const QString& text, const QSet<QString>& menge)
{
    int n = 0;
    for (const QString& w : woerter(text))
        n += menge.contains(klein(w)) ? 1 : 0;
    return n;
}

QSet<int> monateIn(const QString& text, bool auchKurzUndDatum)
{
    const Faktenlage lage(text);
    return auchKurzUndDatum ? lage.monate : lage.monateGenannt;
}

QStringList kalenderPruefen(const Faktenlage& vorlage, const Faktenlage& ergebnis, Spielraum spielraum,
                            const Freigabe& freigabe)
{
    // What was removed may go; another day or month in its place says something else.
    const bool weglassen = spielraum == Spielraum::weglassen;
    QStringList gruende;
    // A day is new when the rewrite has it and the source does not. Under weglassen a missing day
    // counts only then: "Montag oder Dienstag" cut to "Dienstag" reports nothing, but "Montag"
    // turned into "Mittwoch" gives "tag:montag".
    const bool neuerTag = std::any_of(wochentage().cbegin(), wochentage().cend(), [&](const QString& tag) {
        return ergebnis.klein.contains(tag) && !vorlage.klein.contains(tag);
    });
    for (const QString& tag : wochentage()) {
        if (!freigabe.wochentage && vorlage.klein.contains(tag) && !ergebnis.klein.contains(tag) &&
            (!weglassen || neuerTag))
            gruende.append(u"tag:"_s + tag);
    }
    // Compared with the wider set of the source, which includes months of dates in figures, so
    // "12.3." rewritten as "12. März" brings no new month.
    const bool neuerMonat = !(ergebnis.monateGenannt - vorlage.monate).isEmpty();
    for (const auto& [name, nummer] : monate()) {
        // The number may survive in any form in the rewrite, so "12. März" as "12.3." is kept. The
        // test for the name in the source's words picks between names with the same number: a lost
        // "Jänner" is not reported as "januar" too.
        if (!freigabe.monate && vorlage.monateGenannt.contains(nummer) && !ergebnis.monate.contains(nummer) &&
            vorlage.wortMenge.contains(name) && (!weglassen || neuerMonat))
            gruende.append(u"monat:"_s + name);
    }
    return gruende;
}

namespace {

// Names after a salutation word, and words with an inner capital or digit ("GmbH", "B2B").
QStringList namenIn(const QString& text)
{
    const QStringList liste = woerter(text);
    QStringList namen;
    QSet<QString> gesehen;
    // Keeps the order of first appearance and drops repeats, so a name lost several times gives
    // one reason.
    auto merken = [&namen, &gesehen](const QString& name) {
        if (!gesehen.contains(name)) {
            gesehen.insert(name);
            namen.append(name);
        }
    };
    for (qsizetype i = 0; i < liste.size(); ++i) {
        const QString& w = liste[i];
        // The word after a salutation counts as a name if it begins with a capital, is not a form
        // of "geehrte" listed here and has at least three clusters; "Frau Schneider" gives
        // "Schneider", "Hallo Du" gives nothing.
        if (anredeWoerter().contains(klein(w)) && i + 1 < liste.size()) {
            const QString& n = liste[i + 1];
            const QString nk = klein(n);
            if (beginntGross(n) && nk != u"geehrte" && nk != u"geehrter" && Graphemfolge(n).size() >= 3)
                merken(n);
        }
        const Graphemfolge z(w);
        if (z.size() >= 2 && beginntGross(w)) {
            // Starts at 1 because a leading capital is normal for any German noun. "GmbH" is noted
            // at its H (k = 3), "B2B" at its digit (k = 1), "Haus" not at all.
            for (qsizetype k = 1; k < z.size(); ++k) {
                if ((Zeichenklassen::buchstabe(z.ersterSkalar(k)) && grossBuchstabe(z[k])) ||
                    Zeichenklassen::zahlzeichen(z.ersterSkalar(k))) {
                    merken(w);
                    break;
                }
            }
        }
    }
    return namen;
}

} // namespace

QStringList namenPruefen(const Faktenlage& vorlage, const Faktenlage& ergebnis, Spielraum spielraum)
{
    QStringList verloren;
    for (const QString& name : namenIn(vorlage.text)) {
        // Searched as a part of the lower-cased rewrite, so a changed case or an added ending,
        // "Schneiders" for "Schneider", still keeps the name.
        if (!ergebnis.klein.contains(klein(name)))
            verloren.append(u"name:"_s + name);
    }
    // When leaving out is allowed, a lost name matters only if another took its place: "Frau
    // Schneider" as "Frau Weber" is reported, since "Weber" is nowhere in the source, while
    // dropping the name without a new one gives an empty list.
    if (spielraum == Spielraum::weglassen && !verloren.isEmpty()) {
        const QStringList neue = namenIn(ergebnis.text);
        if (std::none_of(neue.cbegin(), neue.cend(),
                         [&](const QString& n) { return !vorlage.klein.contains(klein(n)); }))
            return {};
    }
    return verloren;
}

QStringList faktenPruefen(const Faktenlage& vorlage, const Faktenlage& ergebnis, Spielraum spielraum)
{
    // No Freigabe is passed on, so the defaults apply and no number, day or month is exempt. The
    // reasons come in a fixed order: numbers, calendar, negations, names.
    QStringList gruende = zahlenPruefen(vorlage, ergebnis, spielraum);
    gruende.append(kalenderPruefen(vorlage, ergebnis, spielraum));
    gruende.append(verneinungenPruefen(vorlage, ergebnis, spielraum));
    gruende.append(namenPruefen(vorlage, ergebnis, spielraum));
    return gruende;
}

QStringList andersGesagt(const Faktenlage& vorlage, const Faktenlage& ergebnis)
{
    // The two lists are simply joined; a word that occurs twice stays in twice, because the result
    // counts occurrences.
    QStringList woerter = verneinungenAndersGesagt(vorlage, ergebnis);
    woerter.append(monateAlsZahl(vorlage, ergebnis));
    return woerter;
}

QStringList faktenPruefen(const QString& vorlage, const QString& ergebnis, Spielraum spielraum)
{
    // Reads each text into a Faktenlage once and shares it among all checks. A caller that holds
    // these already should use the other overload and spare the second reading.
    return faktenPruefen(Faktenlage(vorlage), Faktenlage(ergebnis), spielraum);
}

} // namespace TonStufe2
