// The letter-shaped form rules: a fixed salutation line above the text, a fixed closing greeting
// below it. An existing salutation or closing is replaced, a signer's name kept below the greeting.

#include "textregeln/Anredeformeln.h"
#include "textregeln/FormRegel.h"
#include "textregeln/Grapheme.h"
#include "textregeln/Grussformeln.h"
#include "textregeln/Segmentierung.h"
#include "textregeln/Woerter.h"
#include "textregeln/Zeichenklassen.h"

using namespace Qt::StringLiterals;

namespace {

QString ohneBlanks(QStringView text)
{
    return Zeichenklassen::trimmen(text, Zeichenklassen::blank).toString();
}

bool istLeer(const QString& zeile)
{
    return Zeichenklassen::trimmen(zeile, Zeichenklassen::blank).isEmpty();
}

} // namespace

QString FormRegel::anredeSetzen(const QString& text, const QString& anrede)
{
    // Only the comparison and the result use the trimmed text; with an empty salutation the caller
    // gets the original back, outer blanks included.
    const QString t = Zeichenklassen::ohneRand(text).toString();
    QString a = Zeichenklassen::ohneRand(anrede).toString();
    // Without a salutation there is nothing to put above the text.
    if (a.isEmpty())
        return text;
    // The last character decides: "Hallo Anna" becomes "Hallo Anna,", while "Hallo Anna!" stays as
    // given.
    if (!QStringView(u",:;!?").contains(Grapheme::letztes(a)))
        a += u',';
    if (t.isEmpty())
        return a;

    QStringList zeilen = t.split(u'\n');
    qsizetype index = -1;
    for (qsizetype i = 0; i < zeilen.size() && index < 0; ++i) {
        if (!istLeer(zeilen[i]))
            index = i;
    }
    if (index < 0)
        return a + u"\n\n"_s + t;
    // Only the first line with content is searched for an existing salutation; one further down
    // counts as body text.
    const QStringList woerter = PoliturNachbereitung::woerterZerlegen(zeilen[index]);
    const std::optional<PoliturNachbereitung::Anredezeile> vorhanden = PoliturNachbereitung::regelAnwenden(woerter);
    if (!vorhanden)
        return a + u"\n\n"_s + t;
    // `woerter` in the match is the number of leading words that form the old salutation. If they
    // fill the line, the line is swapped and the following lines stay as they are. Otherwise the
    // remaining words move below a blank line: with two matched words, "Hallo Anna, kommst du?"
    // becomes the new salutation, a blank line and "kommst du?". Those words are joined by single
    // blanks, so the line's own spacing is not kept.
    if (vorhanden->woerter >= woerter.size())
        zeilen[index] = a;
    else
        zeilen[index] = a + u"\n\n"_s + woerter.mid(vorhanden->woerter).join(u' ');
    return zeilen.join(u'\n');
}

QString FormRegel::grussAnhaengen(const QString& rumpf, const QString& name, const QString& gruss)
{
    const QString block = name.isEmpty() ? gruss : gruss + u'\n' + name;
    return rumpf.isEmpty() ? block : rumpf + u"\n\n"_s + block;
}

// Cuts everything from `index` to the end, not just that one line. A name standing below the old
// greeting must therefore be read before this call. An index past the end keeps all lines except
// trailing blank ones.
QString FormRegel::grussEntfernen(const QStringList& zeilen, qsizetype index)
{
    qsizetype ende = std::min(index, zeilen.size());
    while (ende > 0 && istLeer(zeilen[ende - 1]))
        --ende;
    return zeilen.mid(0, ende).join(u'\n');
}

bool FormRegel::istNamenszeile(const QString& zeile)
{
    const QString z = ohneBlanks(zeile);
    // The limits keep ordinary sentences from passing as a name: at most 30 characters, a capital
    // first letter, one to three words.
    if (z.isEmpty() || Grapheme::anzahl(z) >= 31)
        return false;
    const QStringView erstes = Grapheme::erstes(z);
    if (!PoliturNachbereitung::istBuchstabe(erstes) || !Zeichenklassen::istGross(erstes))
        return false;
    const QStringList woerter = PoliturNachbereitung::woerterZerlegen(z);
    if (woerter.isEmpty() || woerter.size() > 3)
        return false;
    // Only letters, hyphens and straight apostrophes may occur, so a line with digits is no name.
    // Capitals are not asked of the later words, which lets "Anna von Berg" through.
    for (const QString& wort : woerter) {
        const Graphemfolge zeichen(wort);
        for (qsizetype i = 0; i < zeichen.size(); ++i) {
            if (!PoliturNachbereitung::istBuchstabe(zeichen[i]) && zeichen[i] != u"-" && zeichen[i] != u"'")
                return false;
        }
    }
    return true;
}

std::optional<FormRegel::Grusszeile> FormRegel::grusszeile(const QString& zeile)
{
    const QStringList woerter = PoliturNachbereitung::woerterZerlegen(zeile);
    if (woerter.isEmpty() || woerter.size() > 6)
        return std::nullopt;
    // The closing has to begin with the line's first word; one that starts later is part of a
    // sentence.
    const PoliturNachbereitung::Dankesformel gruss = PoliturNachbereitung::dankesformel(woerter);
    if (!gruss.formel || gruss.erster != 0)
        return std::nullopt;
    if (gruss.name.isEmpty())
        return Grusszeile{*gruss.formel, QString()};
    const qsizetype c = gruss.name.split(u' ', Qt::SkipEmptyParts).size();
    if (c > 2)
        return std::nullopt;
    // The name is taken to be the last `c` words of the line. A lower-case word among them means
    // the sentence simply runs on, so the line is not treated as a closing.
    for (qsizetype i = woerter.size() - c; i < woerter.size(); ++i) {
        if (!Zeichenklassen::istGross(Grapheme::erstes(woerter[i])))
            return std::nullopt;
    }
    return Grusszeile{*gruss.formel, gruss.name};
}

QString FormRegel::grussSetzen(const QString& text, const QString& gruss)
{
    const QString t = Zeichenklassen::ohneRand(text).toString();
    if (t.isEmpty())
        return gruss;
    const QStringList zeilen = t.split(u'\n');

    // Searches upwards through at most four lines with content, so a closing phrase higher up in
    // the body is left alone. Blank lines do not count towards the four.
    int geprueft = 0;
    for (qsizetype i = zeilen.size() - 1; i >= 0 && geprueft < 4; --i) {
        if (istLeer(zeilen[i]))
            continue;
        ++geprueft;
        const std::optional<Grusszeile> vorhanden = grusszeile(ohneBlanks(zeilen[i]));
        if (!vorhanden)
            continue;
        QString name = vorhanden->name;
        if (name.isEmpty()) {
            // With no name on the closing line itself, only the next line with content is
            // considered. If that is not shaped like a name, the search ends and the new greeting
            // stands without one.
            for (qsizetype j = i + 1; j < zeilen.size(); ++j) {
                if (istLeer(zeilen[j]))
                    continue;
                if (istNamenszeile(zeilen[j]))
                    name = ohneBlanks(zeilen[j]);
                break;
            }
        }
        return grussAnhaengen(grussEntfernen(zeilen, i), name, gruss);
    }

    qsizetype letzte = zeilen.size() - 1;
    while (letzte >= 0 && istLeer(zeilen[letzte]))
        --letzte;
    // No closing was found, but the last line may still be a signature: "Bis morgen um acht.",
    // "Anna" gets the greeting between the two. At least one line must stand above it, so a text
    // that is just "Anna" is kept as body.
    if (letzte >= 1 && istNamenszeile(zeilen[letzte]))
        return grussAnhaengen(grussEntfernen(zeilen, letzte), ohneBlanks(zeilen[letzte]), gruss);
    return t + u"\n\n"_s + gruss;
}
