/*
 * Strips a model's wrapping and copied example sentences from its answer, and takes hesitation
 * sounds off the dictation beforehand. vorspannEntfernen works from the outside in: separator
 * lines, announcement, bold markers, quotation marks. nachbereiten brings examples, raw transcript
 * and answer into one shared form, abgleichform, and compares whole sentences in it. In both, the
 * raw transcript can veto a removal, so that dictated words stay. The word lists and the pattern
 * are built on first use; nothing else is kept between calls.
 */
#include "textregeln/ModellAusgabe.h"

#include "textregeln/Grapheme.h"
#include "textregeln/MailStuecke.h"
#include "textregeln/Muster.h"
#include "textregeln/Schreibung.h"
#include "textregeln/Segmentierung.h"
#include "textregeln/Textnormalisierung.h"
#include "textregeln/Woerter.h"
#include "textregeln/Zeichenklassen.h"

using namespace Qt::StringLiterals;

namespace PoliturNachbereitung {

// Longer openers stand before the shorter ones they begin with, because rohBeginntMitVorspann
// stops at the first hit: with "okay" ahead of "okay so", the text "okay so hier ist" would be cut
// to "so hier ist" and no announcement found.
const QStringList& vorspannAuftakte()
{
    static const QStringList liste{u"alles klar"_s, u"na gut"_s, u"okay so"_s, u"alright"_s, u"okay"_s, u"also"_s,
                                   u"klar"_s,       u"gut"_s,    u"sure"_s,    u"well"_s,    u"ok"_s,   u"so"_s};
    return liste;
}

const QSet<QString>& fuellLaute()
{
    static const QSet<QString> menge{u"äh"_s,  u"ähm"_s, u"ähh"_s, u"öhm"_s,  u"öh"_s,    u"hm"_s,       u"hmm"_s,
                                     u"mhm"_s, u"uh"_s,  u"erm"_s, u"halt"_s, u"quasi"_s, u"sozusagen"_s};
    return menge;
}

namespace {

// The same six phrases stand in vorspannMuster; one added there but not here would be removed even
// when the speaker dictated it.
const QStringList& ankuendigungen()
{
    static const QStringList liste{u"hier ist"_s, u"hier sind"_s, u"hier kommt"_s,
                                   u"here is"_s,  u"here's"_s,    u"here are"_s};
    return liste;
}

struct Paar {
    QStringView auf;
    QStringView zu;
};

// Straight quotes; „ “; „ "; « »; “ ”; ” ”.
constexpr std::array<Paar, 6> anfuehrungsPaare{{
    {u"\"", u"\""},
    {u"\u201E", u"\u201C"},
    {u"\u201E", u"\""},
    {u"\u00AB", u"\u00BB"},
    {u"\u201C", u"\u201D"},
    {u"\u201D", u"\u201D"},
}};

// Anchored at the start, and the colon is required: "Okay, hier ist der korrigierte Text: Hallo"
// matches up to "Hallo", "Hier ist der Text" does not match. The length limits keep a colon far
// into the answer from being taken for the announcement's.
const Muster& vorspannMuster()
{
    static const Muster muster = [] {
        QStringList auftakte;
        for (const QString& w : vorspannAuftakte())
            auftakte.append(Muster::maskieren(w));
        const QString quelle =
            u"^\\s*(\\*\\*)?\\s*(?:(?:"_s + auftakte.join(u'|') + u")\\s*[,:!.]?\\s+)?"_s +
            u"(hier ist|hier sind|hier kommt|here is|here's|here are)\\b[^:\\n]{0,60}?"_s +
            u"\\b(text|texte|fassung|version|transkript|transcript|ergebnis|korrigiert\\w*|bereinigt\\w*|"_s +
            u"überarbeitet\\w*|poliert\\w*|sauber\\w*|cleaned|corrected|revised|polished|edited|clean)\\b"_s +
            u"[^:\\n]{0,30}:\\s*(\\*\\*(?!\\*))?\\s*"_s;
        return Muster(quelle, Muster::Option::grossKleinEgal);
    }();
    return muster;
}

qsizetype umbrueche(const QString& text)
{
    qsizetype n = 0;
    for (const QStringView z : Grapheme::zerlegen(text)) {
        if (istZeilenumbruchZeichen(z))
            ++n;
    }
    return n;
}

} // namespace

QString fuehrendeFuellwoerterEntfernen(const QString& text, const QString& sprache)
{
    QStringList woerter = MailStuecke::woerter(text);
    if (woerter.size() < 2)
        return text;
    const QSet<QString>& fueller = Textnormalisierung::fuellwortMenge(sprache);
    int entfernt = 0;
    // The normal form serves the test alone; the remaining words are joined as dictated. Five
    // hesitation sounds in a row leave two, two leave one.
    while (entfernt < 3 && woerter.size() >= 2) {
        if (!fueller.contains(normalform(woerter.first())))
            break;
        woerter.removeFirst();
        ++entfernt;
    }
    return entfernt > 0 ? woerter.join(u' ') : text;
}

// "Okay, hier ist mein Plan" is lower-cased, loses the opener with its comma and then begins with
// "hier ist", so the result is true. At most one opener is taken off.
bool rohBeginntMitVorspann(const QString& roh)
{
    QString text = Zeichenklassen::ohneRand(Schreibung::klein(roh)).toString();
    for (const QString& auftakt : vorspannAuftakte()) {
        if (text.startsWith(auftakt + u' ') || text.startsWith(auftakt + u',')) {
            const QStringView rest = Grapheme::ohneErste(text, Grapheme::anzahl(auftakt));
            text = Zeichenklassen::trimmen(rest, [](char32_t c) {
                       return QStringView(u" ,:!.").contains(QChar(c));
                   }).toString();
            break;
        }
    }
    for (const QString& ankuendigung : ankuendigungen()) {
        if (text.startsWith(ankuendigung))
            return true;
    }
    return false;
}

// Stops at the first line with content, so a separator further down stays. "---\n\nHallo" gives
// "Hallo"; "--" is too short to count.
QString trennlinienEntfernen(const QString& text)
{
    QStringList zeilen = text.split(u'\n');
    bool entfernt = false;
    while (!zeilen.isEmpty()) {
        const QStringView zeile = Zeichenklassen::trimmen(zeilen.first(), Zeichenklassen::zeilenLeerraum);
        const bool leer = zeile.isEmpty();
        // The length test has to come first, since front() on an empty view is undefined.
        const bool linie = Grapheme::anzahl(zeile) >= 3 && QStringView(u"-*_").contains(zeile.front()) &&
                           zeile.count(zeile.front()) == zeile.size();
        if (!leer && !linie)
            break;
        zeilen.removeFirst();
        entfernt = true;
    }
    if (!entfernt)
        return text;
    return Zeichenklassen::ohneRand(zeilen.join(u'\n')).toString();
}

QString vorspannEntfernen(const QString& text, const std::optional<QString>& roh)
{
    QString ergebnis = trennlinienEntfernen(Zeichenklassen::ohneRand(text).toString());

    const Muster& muster = vorspannMuster();
    if (!(roh && rohBeginntMitVorspann(*roh)) && muster.gueltig()) {
        if (const std::optional<Treffer> t = muster.suchen(ergebnis)) {
            ergebnis.remove(t->anfang(), t->bereich().laenge);
            // A separator line between announcement and answer becomes the first line only now,
            // hence the second pass.
            ergebnis = trennlinienEntfernen(Zeichenklassen::ohneRand(ergebnis).toString());
        }
    }

    // "**Hallo**" has nine characters, so mid(2, 5) leaves "Hallo". Markers inside mean separate
    // bold passages, as in "**a** und **b**", and the text stays as it is.
    while (Grapheme::anzahl(ergebnis) > 4 && ergebnis.startsWith(u"**") && ergebnis.endsWith(u"**")) {
        const QStringView innen = QStringView(ergebnis).mid(2, ergebnis.size() - 4);
        if (innen.contains(u"**"))
            break;
        ergebnis = Zeichenklassen::ohneRand(innen).toString();
    }

    // One pair goes per pass, so nested quotation marks are removed too; the text shrinks each
    // time, which ends the loop.
    for (bool weiter = true; weiter && Grapheme::anzahl(ergebnis) >= 3;) {
        weiter = false;
        const QStringView erstes = Grapheme::erstes(ergebnis);
        const QStringView letztes = Grapheme::letztes(ergebnis);
        for (const Paar& paar : anfuehrungsPaare) {
            if (erstes != paar.auf || letztes != paar.zu)
                continue;
            const QStringView innen =
                QStringView(ergebnis).mid(erstes.size(), ergebnis.size() - erstes.size() - letztes.size());
            const QStringList innenZeichen = Grapheme::zerlegen(innen);
            // A mark inside points to separate quotations: "Ja" und "Nein" stays whole. The
            // remaining pairs are still tried, because „ has two possible closing marks.
            if (innenZeichen.contains(paar.zu) || innenZeichen.contains(paar.auf))
                continue;
            ergebnis = Zeichenklassen::ohneRand(innen).toString();
            weiter = true;
            break;
        }
    }
    return ergebnis;
}

QString satzzeichenZuLeerzeichen(const QString& text)
{
    return Zeichenklassen::ersetzen(
        text, [](char32_t c) { return Zeichenklassen::satzzeichen(c) || Zeichenklassen::symbol(c); }, u" ");
}

QString abgleichform(const QString& text)
{
    return MailStuecke::woerter(satzzeichenZuLeerzeichen(Schreibung::klein(text))).join(u' ');
}

// Counts the words of more than three characters, or all words if there are none that long. Half
// is enough: two of four pass, one of three does not. A form without words gives false.
bool mehrheitlichEnthalten(const QString& form, const QSet<QString>& woerter)
{
    const QStringList alle = form.split(u' ', Qt::SkipEmptyParts);
    QStringList lange;
    for (const QString& w : alle) {
        if (Grapheme::anzahl(w) > 3)
            lange.append(w);
    }
    const QStringList& gezaehlt = lange.isEmpty() ? alle : lange;
    if (gezaehlt.isEmpty())
        return false;
    const auto gefunden =
        std::count_if(gezaehlt.cbegin(), gezaehlt.cend(), [&](const QString& w) { return woerter.contains(w); });
    return gefunden * 2 >= gezaehlt.size();
}

// On a tie the removed sentence's separator wins. With "\n\n" before and " " after it, the
// paragraph break is kept.
QString trennerMitMehrUmbruechen(const QString& vorher, const QString& entfernt)
{
    return umbrueche(vorher) > umbrueche(entfernt) ? vorher : entfernt;
}

QString nachbereiten(const QString& text, const QStringList& beispiele, const QString& roh)
{
    if (beispiele.isEmpty() || text.isEmpty())
        return text;
    QSet<QString> kandidaten;
    for (const QString& beispiel : beispiele) {
        for (const Satzstueck& stueck : satzstuecke(beispiel)) {
            const QString form = abgleichform(stueck.text);
            if (form.split(u' ', Qt::SkipEmptyParts).size() >= 3)
                kandidaten.insert(form);
        }
    }
    if (kandidaten.isEmpty())
        return text;

    const QString rohForm = abgleichform(roh);
    // The blanks at both ends make the search match whole words: " ich komme morgen " is not found
    // in " ich komme morgens ".
    const QString gepolstert = u' ' + rohForm + u' ';
    QStringList ohneFueller;
    for (const QString& w : rohForm.split(u' ', Qt::SkipEmptyParts)) {
        if (!fuellLaute().contains(w))
            ohneFueller.append(w);
    }
    // With this form, the transcript "ich komme ähm morgen" also vouches for the answer "Ich komme
    // morgen."
    const QString gepolstertOhneFueller = u' ' + ohneFueller.join(u' ') + u' ';
    const QStringList rohListe = rohForm.split(u' ', Qt::SkipEmptyParts);
    const QSet<QString> rohWoerter(rohListe.cbegin(), rohListe.cend());

    QList<Satzstueck> stuecke = satzstuecke(text);
    bool entfernt = false;
    for (qsizetype i = 0; i < stuecke.size();) {
        const QString form = abgleichform(stuecke[i].text);
        const QString gesucht = u' ' + form + u' ';
        if (!kandidaten.contains(form) || gepolstert.contains(gesucht) || gepolstertOhneFueller.contains(gesucht) ||
            mehrheitlichEnthalten(form, rohWoerter)) {
            ++i;
            continue;
        }
        // A removed first sentence takes its separator with it; otherwise the stronger break moves
        // to the sentence before. The index stays, as the next sentence slides into this place.
        if (i > 0)
            stuecke[i - 1].trenner = trennerMitMehrUmbruechen(stuecke[i - 1].trenner, stuecke[i].trenner);
        stuecke.removeAt(i);
        entfernt = true;
    }
    if (!entfernt)
        return text;
    QString ergebnis;
    for (const Satzstueck& s : stuecke)
        ergebnis += s.text + s.trenner;
    return Zeichenklassen::ohneRand(ergebnis).toString();
}

} // namespace PoliturNachbereitung
