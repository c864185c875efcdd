/*
 * Recognises a closing such as "viele grüße tom" in the last words of a dictation and appends it
 * to a polished text that has lost it. grussformel drives the work: it splits the dictation,
 * dankesformel compares the normalised words with the table row by row, and dankVorGruss looks
 * left from the match for thanks to merge. Matching runs on the normalised words, while the name
 * and the sentence marks are read from the words as written, so both lists must keep the same
 * indices.
 */
#include "textregeln/Grussformeln.h"

#include "textregeln/FormRegel.h"
#include "textregeln/Grapheme.h"
#include "textregeln/Graphemfolge.h"
#include "textregeln/Muster.h"
#include "textregeln/Schreibung.h"
#include "textregeln/Woerter.h"
#include "textregeln/Zeichenklassen.h"
#include "textregeln/Zoegerlaute.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace PoliturNachbereitung {

// The first matching row wins, so the bare "grüße" must stay below the longer rows: above "viele
// grüße" it would match at the last word and leave "viele" outside the closing. The "grüsse" rows
// yield the spelling with ß too.
const QList<Grussformel>& grussFormeln()
{
    static const QList<Grussformel> tabelle{{{u"mit"_s, u"freundlichen"_s, u"grüßen"_s}, u"Mit freundlichen Grüßen"_s},
                                            {{u"mit"_s, u"freundlichem"_s, u"gruß"_s}, u"Mit freundlichem Gruß"_s},
                                            {{u"mit"_s, u"herzlichen"_s, u"grüßen"_s}, u"Mit herzlichen Grüßen"_s},
                                            {{u"mit"_s, u"besten"_s, u"grüßen"_s}, u"Mit besten Grüßen"_s},
                                            {{u"viele"_s, u"grüße"_s}, u"Viele Grüße"_s},
                                            {{u"viele"_s, u"grüsse"_s}, u"Viele Grüße"_s},
                                            {{u"liebe"_s, u"grüße"_s}, u"Liebe Grüße"_s},
                                            {{u"liebe"_s, u"grüsse"_s}, u"Liebe Grüße"_s},
                                            {{u"beste"_s, u"grüße"_s}, u"Beste Grüße"_s},
                                            {{u"schöne"_s, u"grüße"_s}, u"Schöne Grüße"_s},
                                            {{u"herzliche"_s, u"grüße"_s}, u"Herzliche Grüße"_s},
                                            {{u"freundliche"_s, u"grüße"_s}, u"Freundliche Grüße"_s},
                                            {{u"grüße"_s}, u"Grüße"_s},
                                            {{u"grüsse"_s}, u"Grüße"_s},
                                            {{u"gruß"_s}, u"Gruß"_s},
                                            {{u"lg"_s}, u"LG"_s},
                                            {{u"vg"_s}, u"VG"_s},
                                            {{u"mfg"_s}, u"MfG"_s}};
    return tabelle;
}

namespace {

// False for an empty word, so a piece that normalises to nothing cannot pass as part of a name.
bool nurBuchstaben(const QString& wort)
{
    if (wort.isEmpty())
        return false;
    const Graphemfolge z(wort);
    for (qsizetype i = 0; i < z.size(); ++i) {
        if (!Zeichenklassen::buchstabe(z.ersterSkalar(i)))
            return false;
    }
    return true;
}

// There is no bounds check: ab + gesucht.size() must not exceed woerter.size(). dankesformel keeps
// to this by stopping at p = n - k.
bool gleichAb(const QStringList& woerter, qsizetype ab, const QStringList& gesucht)
{
    for (qsizetype j = 0; j < gesucht.size(); ++j) {
        if (woerter[ab + j] != gesucht[j])
            return false;
    }
    return true;
}

const QHash<QString, QString>& dankWoerter()
{
    static const QHash<QString, QString> tabelle{{u"danke"_s, u"Danke"_s}, {u"dank"_s, u"Dank"_s}};
    return tabelle;
}

bool istKonjunktion(const QString& wort)
{
    return wort == u"und" || wort == u"sowie";
}

bool istVerstaerker(const QString& wort)
{
    return wort == u"vielen" || wort == u"viel" || wort == u"herzlichen" || wort == u"besten" || wort == u"recht";
}

// A word of the signer's name as it was written, its first letter raised ("tom" -> "Tom";
// "McAllister" and "TOM" stay). Marks around it go, except the full stop of a title or an initial
// ("Dr.", "J."), which belongs to the name; any other one ends the dictation.
QString namensWort(const QString& wort)
{
    const QStringView vorn = Zeichenklassen::trimmenAnfang(wort, Zeichenklassen::satzzeichen);
    const QStringView kern = Zeichenklassen::trimmenEnde(vorn, Zeichenklassen::satzzeichen);
    QString geschrieben = grossAnfang(kern.toString());
    // kern is the beginning of vorn, so vorn[kern.size()] is the first mark after the word. For
    // "Dr." kern has two units and vorn[2] is the full stop, which returns only if FormRegel
    // accepts it as the point of an abbreviation.
    if (vorn.size() > kern.size() && vorn[kern.size()] == u'.') {
        const Graphemfolge mitPunkt(vorn.left(kern.size() + 1));
        if (FormRegel::istAbkuerzungspunkt(mitPunkt, mitPunkt.size() - 1))
            geschrieben += u'.';
    }
    return geschrieben;
}

} // namespace

// Reads only words left of `index`, which may therefore equal the list's size. For "vielen dank
// und viele grüße" with index 3, "und" is at 2, "dank" at 1 and "vielen" at 0, giving "Vielen Dank
// und viele Grüße" and 0.
std::optional<std::pair<QString, qsizetype>> dankVorGruss(const QStringList& normalisiert, qsizetype index,
                                                          const QString& gruss)
{
    if (index < 1 || index > normalisiert.size())
        return std::nullopt;
    QString konjunktion;
    qsizetype t = index - 1;
    if (istKonjunktion(normalisiert[index - 1])) {
        // A conjunction that is the first word has no thanks before it, and t would become -1.
        if (index == 1)
            return std::nullopt;
        konjunktion = normalisiert[index - 1];
        t = index - 2;
    }
    const auto dank = dankWoerter().constFind(normalisiert[t]);
    if (dank == dankWoerter().constEnd())
        return std::nullopt;
    QString danke = dank.value();
    qsizetype erster = t;
    if (t >= 1 && istVerstaerker(normalisiert[t - 1])) {
        danke = grossAnfang(normalisiert[t - 1]) + u' ' + danke;
        erster = t - 1;
    }
    QString formel = gruss;
    // The closing now stands inside a sentence and loses its capital. The length test spares the
    // abbreviations "LG", "VG" and "MfG".
    if (Grapheme::anzahl(formel) > 3) {
        const QStringView erstes = Grapheme::erstes(formel);
        formel = Schreibung::klein(erstes) + QStringView(formel).mid(erstes.size());
    }
    if (!konjunktion.isEmpty())
        return std::pair{danke + u' ' + konjunktion + u' ' + formel, erster};
    return std::pair{danke + u", "_s + formel, erster};
}

Dankesformel dankesformel(const QStringList& woerter)
{
    const QStringList norm = normalformen(woerter);
    const qsizetype n = norm.size();
    for (const Grussformel& zeile : grussFormeln()) {
        const qsizetype k = zeile.woerter.size();
        if (k > n)
            continue;
        // With n = 8 and k = 2, p runs from 3 to 6, and at p = 3 the words 5, 6 and 7 follow. A
        // later hit overwrites an earlier one, so the last suitable occurrence stays.
        qsizetype gefunden = -1;
        // Only the last four positions can leave at most three words after the formula.
        for (qsizetype p = std::max<qsizetype>(0, n - k - 3); p <= n - k; ++p) {
            if (!gleichAb(norm, p, zeile.woerter))
                continue;
            // One word after the formula that is not all letters rules the position out. A spoken
            // "komma" passes and uses up one of the three places.
            bool nachfolgerGut = true;
            for (qsizetype j = p + k; j < n && nachfolgerGut; ++j)
                nachfolgerGut = nurBuchstaben(norm[j]);
            if (nachfolgerGut)
                gefunden = p;
        }
        if (gefunden < 0)
            continue;

        QStringList name;
        for (qsizetype j = gefunden + k; j < n; ++j) {
            // "Viele Grüße Komma Tom": the comma said before the name is none of it.
            if (j > gefunden + k || norm[j] != u"komma")
                name.append(namensWort(woerter[j]));
        }
        Dankesformel ergebnis{zeile.schreibweise, name.join(u' '), gefunden};
        const auto mitDank = dankVorGruss(norm, gefunden, zeile.schreibweise);
        // "vielen Dank. Mit freundlichen Grüßen": thanks that end their own sentence are the body's.
        const auto satzende = [&](const QString& wort) {
            const QStringView zeichen = endzeichen(wort);
            return zeichen.contains(u'.') || zeichen.contains(u'!') || zeichen.contains(u'?');
        };
        // The range covers the thanks and a conjunction after them. If one of these words ends a
        // sentence, the result keeps the bare closing and `gefunden` as its first word.
        if (mitDank && std::none_of(woerter.cbegin() + mitDank->second, woerter.cbegin() + gefunden, satzende)) {
            ergebnis.formel = mitDank->first;
            ergebnis.erster = mitDank->second;
        }
        return ergebnis;
    }
    return Dankesformel{};
}

bool enthaeltGrussformel(const QString& text)
{
    const QString klein = Schreibung::klein(text);
    for (const QStringView wort : {u"grüße", u"grüßen", u"grüsse", u"gruß", u"regards", u"sincerely"}) {
        if (klein.contains(wort))
            return true;
    }
    // Letters on either side rule a hit out; otherwise the end of "erfolg" would count as "lg".
    static const Muster abkuerzung(u"(?<![\\p{L}])(lg|vg|mfg)(?![\\p{L}])"_s);
    return abkuerzung.findet(klein);
}

QString grussformel(const QString& poliert, const QString& diktiert)
{
    const QString gekuerzt = Zeichenklassen::ohneRand(poliert).toString();
    // A closing anywhere in the polished text stops the step, so none is added twice. The text
    // then goes back as it came, outer whitespace included.
    if (gekuerzt.isEmpty() || enthaeltGrussformel(poliert))
        return poliert;
    const Dankesformel gruss = dankesformel(woerterZerlegen(diktiert));
    if (!gruss.formel)
        return poliert;

    QString letzteZeile;
    const QStringList zeilen = poliert.split(u'\n');
    // Steps backwards over blank lines to the last written one. Only a line that equals the whole
    // name, ignoring case, counts as the signature.
    for (auto it = zeilen.crbegin(); it != zeilen.crend(); ++it) {
        const QStringView zeile = Zeichenklassen::trimmen(*it, [](char32_t c) { return c == u' ' || c == u'\t'; });
        if (!zeile.isEmpty()) {
            letzteZeile = Schreibung::klein(zeile);
            break;
        }
    }
    if (!gruss.name.isEmpty() && Schreibung::klein(gruss.name) == letzteZeile)
        return poliert;
    // Starting from the trimmed text leaves exactly one blank line before the closing, whatever
    // line breaks the polished text ended with.
    QString ergebnis = gekuerzt + u"\n\n"_s + *gruss.formel;
    if (!gruss.name.isEmpty())
        ergebnis += u'\n' + gruss.name;
    return ergebnis;
}

} // namespace PoliturNachbereitung
