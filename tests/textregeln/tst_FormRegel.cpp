/*
 * Checks what the form rules of a style do to a text, from salutation and closing to numbers,
 * punctuation and case. The two mit helpers put rules into a StilVorgabe and apply it, so those
 * tables also see the smoothing of blanks and lines; other tests call the static functions of
 * FormRegel directly. For number words Zahlenleser serves as the measure: it reads the values from
 * the text and from the result, and the two lists must agree. The last test starts from a written
 * style description and runs whole mails through it.
 */
#include "TestMain.h"

#include "textregeln/FormRegel.h"
#include "textregeln/StilVorgabe.h"
#include "textregeln/Zahlenleser.h"

#include <QRandomGenerator>

using namespace Qt::StringLiterals;

using Art = FormRegel::Art;

namespace {

// Fills the form list directly, so a test needs no style description that would have to be parsed
// first.
QString mit(const QList<FormRegel>& regeln, const QString& text, const QString& sprache = u"de-DE"_s)
{
    StilVorgabe v;
    v.form = regeln;
    return v.anwenden(text, sprache);
}

// For rules that are fully described by their kind. Salutation and closing carry a text and
// keineSatzzeichen carries a flag, so those are built by their own functions and passed as a list.
QString mit(Art art, const QString& text, const QString& sprache = u"de-DE"_s)
{
    return mit(QList<FormRegel>{FormRegel(art)}, text, sprache);
}

} // namespace

// The class has no members; each slot builds its rules from scratch, so tests can run alone or in
// any order.
class TestFormRegel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rank is the order in which rules act on the text, and the order shows in the result. The
    // closing (1) is set before allesKlein (9), so "LG" ends up as "lg" in ganzeMails. Exclamation
    // marks (7) turn into full stops before keinePunkte (8) looks for full stops.
    void rang()
    {
        const QList<std::pair<FormRegel, int>> erwartet{
            {FormRegel::anrede(u"x"_s), 0},         {FormRegel::gruss(u"x"_s), 1},
            {FormRegel(Art::keineFloskeln), 2},     {FormRegel(Art::kurzeSaetze), 3},
            {FormRegel(Art::zahlenAlsZiffern), 4},  {FormRegel(Art::zahlenAusschreiben), 5},
            {FormRegel(Art::emojisWeg), 6},         {FormRegel(Art::keineAusrufezeichen), 7},
            {FormRegel(Art::keinePunkte), 8},       {FormRegel(Art::allesKlein), 9},
            {FormRegel::keineSatzzeichen(true), 10}};
        for (const auto& [regel, rang] : erwartet)
            QCOMPARE(regel.rang(), rang);
        // Equality covers the flag, the kind and not just the text: "LG" as a closing is a
        // different rule from "LG" as a salutation.
        QVERIFY(FormRegel::keineSatzzeichen(true) != FormRegel::keineSatzzeichen(false));
        QVERIFY(FormRegel::gruss(u"LG"_s) != FormRegel::anrede(u"LG"_s));
    }

    void zeichenregeln_data()
    {
        QTest::addColumn<FormRegel>("regel");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");

        const FormRegel satzzeichen = FormRegel::keineSatzzeichen(false);
        // The comma between digits and the full stops of the abbreviation belong to their words
        // and stay; the comma after "Euro" and the last full stop go.
        QTest::addRow("satzzeichen zahl und abkuerzung")
            << satzzeichen << u"Das kostet 3,50 Euro, z.B. heute."_s << u"Das kostet 3,50 Euro z.B. heute"_s;
        // The colon inside the time stays, the one after "Uhr" goes.
        QTest::addRow("satzzeichen uhrzeit") << satzzeichen << u"Um 12:30 Uhr: Treffen!"_s << u"Um 12:30 Uhr Treffen"_s;
        // The argument true keeps question marks and lets the other marks go.
        QTest::addRow("fragezeichen bleibt")
            << FormRegel::keineSatzzeichen(true) << u"Kommst du? Ja."_s << u"Kommst du? Ja"_s;
        // The single ellipsis character counts as a full stop too.
        QTest::addRow("keine punkte") << FormRegel(Art::keinePunkte) << u"Ende. Neuer Satz… Fertig."_s
                                      << u"Ende Neuer Satz Fertig"_s;
        // The full stops of "ca.", "Min." and "bzw." mark abbreviations, while the one after
        // "mehr" ends the sentence and goes.
        QTest::addRow("abkuerzungspunkte")
            << FormRegel(Art::keinePunkte) << u"ca. 5 Min. bzw. mehr."_s << u"ca. 5 Min. bzw. mehr"_s;
        QTest::addRow("lange woerter") << FormRegel(Art::keinePunkte) << u"Das ist Donaudampf."_s
                                       << u"Das ist Donaudampf"_s;
        QTest::addRow("ausrufezeichen") << FormRegel(Art::keineAusrufezeichen) << u"Super!!! Wirklich?! Was??"_s
                                        << u"Super. Wirklich? Was??"_s;
        // Thumb and skin tone, like heart and variation selector, go as one unit. "#1" stays
        // although Unicode lists # and the digits among the emoji characters. The blanks left
        // behind shrink to one.
        QTest::addRow("emojis") << FormRegel(Art::emojisWeg) << u"Danke 👍🏽 ❤️ #1"_s << u"Danke #1"_s;
        // The family is several emojis held together by zero-width joiners and the flag is a pair
        // of regional indicators; no remains of either may stay. © is kept as text, ‼ is not.
        QTest::addRow("emoji folgen") << FormRegel(Art::emojisWeg)
                                      << u"Familie 👨‍👩‍👧 und 🇩🇪 © 2024 ‼"_s
                                      << u"Familie und © 2024"_s;
        QTest::addRow("klein") << FormRegel(Art::allesKlein) << u"Grüße an ÄRZTE"_s << u"grüße an ärzte"_s;
        // The rule itself only takes the two full stops. Applying the style then trims each line,
        // drops the blank lines at the end and leaves a single blank line between the paragraphs.
        QTest::addRow("glaetten") << FormRegel(Art::keinePunkte) << u"  Eins.  \n\n   Zwei. \n\n"_s
                                  << u"Eins\n\nZwei"_s;
    }

    void zeichenregeln()
    {
        QFETCH(FormRegel, regel);
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        QCOMPARE(mit(QList<FormRegel>{regel}, text), erwartet);
    }

    void anrede_data()
    {
        QTest::addColumn<QString>("anrede");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");
        // The comma after the salutation is added by the rule, and a blank line sets it apart from
        // the text.
        QTest::addRow("darueber") << u"Liebe Anna"_s << u"Danke für die Info."_s
                                  << u"Liebe Anna,\n\nDanke für die Info."_s;
        // The old salutation shares its line with the text. It is replaced up to its comma, and
        // the rest moves below with its small first letter.
        QTest::addRow("ersetzt") << u"Liebe Anna"_s << u"Hallo Peter, wie geht es?"_s
                                 << u"Liebe Anna,\n\nwie geht es?"_s;
        // A salutation that ends in a mark of its own gets no comma.
        QTest::addRow("ganze zeile") << u"Hallo Team:"_s << u"Sehr geehrte Damen und Herren,\n\nText."_s
                                     << u"Hallo Team:\n\nText."_s;
        // The salutation is trimmed, and with no text to follow it gets no blank line after it.
        QTest::addRow("leerer text") << u" Hallo "_s << u"  "_s << u"Hallo,"_s;
        // A closing or a comparison at the start is no salutation to replace.
        QTest::addRow("gruesse bleiben") << u"Hallo Tom"_s << u"Liebe Grüße aus Berlin."_s
                                         << u"Hallo Tom,\n\nLiebe Grüße aus Berlin."_s;
        // "Lieber" can open a salutation, so the words after it have to decide.
        QTest::addRow("vergleich bleibt")
            << u"Hallo Tom"_s << u"Lieber heute als morgen."_s << u"Hallo Tom,\n\nLieber heute als morgen."_s;
        // A salutation may name several people; all words up to the comma belong to it.
        QTest::addRow("mehrere ersetzt") << u"Liebe Anna"_s << u"Liebe Kolleginnen und Kollegen, wir starten."_s
                                         << u"Liebe Anna,\n\nwir starten."_s;
    }

    void anrede()
    {
        QFETCH(QString, anrede);
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        QCOMPARE(mit({FormRegel::anrede(anrede)}, text), erwartet);
    }

    void gruss_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");
        // Only the closing line is exchanged; the name below it stays.
        QTest::addRow("ersetzt mit name") << u"Danke!\n\nViele Grüße\nAnna"_s << u"Danke!\n\nBeste Grüße\nAnna"_s;
        // The name after the comma moves to a line of its own, and the missing blank line above
        // the closing is added.
        QTest::addRow("name in der zeile")
            << u"Danke!\nViele Grüße, Anna Meier"_s << u"Danke!\n\nBeste Grüße\nAnna Meier"_s;
        // There is no closing to replace, but the last line reads as a name, so the new closing
        // goes above it and not below.
        QTest::addRow("unterzeichner") << u"Bis morgen\nAnna"_s << u"Bis morgen\n\nBeste Grüße\nAnna"_s;
        QTest::addRow("angehaengt") << u"Bis morgen."_s << u"Bis morgen.\n\nBeste Grüße"_s;
        QTest::addRow("leer") << QString() << QString();
        // A closing counts only near the end of the text. Here four lines follow it, so it stays
        // as ordinary text and a new one is appended.
        QTest::addRow("zu weit oben")
            << u"Viele Grüße\nZeile eins\nZeile zwei\nZeile drei\nZeile vier."_s
            << u"Viele Grüße\nZeile eins\nZeile zwei\nZeile drei\nZeile vier.\n\nBeste Grüße"_s;
        // The same distance, but now the last line is a name: the closing at the top stays, and
        // the new one goes in front of the name.
        QTest::addRow("zu weit oben mit name")
            << u"Viele Grüße\nZeile eins\nZeile zwei\nZeile drei\nAnna"_s
            << u"Viele Grüße\nZeile eins\nZeile zwei\nZeile drei\n\nBeste Grüße\nAnna"_s;
        // The whole line is taken as the closing, so the thanks in front of the greeting go with
        // it.
        QTest::addRow("dank und gruss") << u"Das passt.\n\nVielen Dank und liebe Grüße\nTom"_s
                                        << u"Das passt.\n\nBeste Grüße\nTom"_s;
    }

    void gruss()
    {
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        // The row without text goes straight to grussSetzen, which returns the closing alone, with
        // no blank line before it.
        if (text.isEmpty())
            QCOMPARE(FormRegel::grussSetzen(text, u"Beste Grüße"_s), u"Beste Grüße"_s);
        else
            QCOMPARE(mit({FormRegel::gruss(u"Beste Grüße"_s)}, text), erwartet);
    }

    void floskeln_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");
        // The stock sentence goes together with the blank behind it, so the next sentence opens
        // the line.
        QTest::addRow("satz") << u"Ich hoffe, es geht dir gut. Das Meeting ist um 10 Uhr."_s
                              << u"Das Meeting ist um 10 Uhr."_s;
        // A line that held nothing but the phrase disappears altogether, and the paragraph break
        // after it stays a single blank line.
        QTest::addRow("zeile verschwindet")
            << u"Hallo Anna,\nVielen Dank im Voraus!\n\nBis dann"_s << u"Hallo Anna,\n\nBis dann"_s;
        // Salutation and phrase form one sentence. The part up to the comma is kept, and only the
        // phrase behind it is cut.
        QTest::addRow("anrede bleibt") << u"Hallo Anna, ich hoffe es geht dir gut. Wir sehen uns."_s
                                       << u"Hallo Anna, Wir sehen uns."_s;
        QTest::addRow("mehrere adressaten")
            << u"Liebe Kolleginnen und Kollegen, ich hoffe es geht euch gut."_s << u"Liebe Kolleginnen und Kollegen,"_s;
        // A name after the phrase is not enough to save the sentence, and as nothing else is left,
        // the result is empty.
        QTest::addRow("zwei danach") << u"Danke im Voraus, Anna."_s << QString();
        // Here the sentence goes on with something of its own, so it is kept whole. istFloskel is
        // checked on the same two sentences in helfer.
        QTest::addRow("zu viel danach") << u"Vielen Dank im Voraus und beste Grüße"_s
                                        << u"Vielen Dank im Voraus und beste Grüße"_s;
        // English phrases are found although the helper passes de-DE as the language.
        QTest::addRow("englisch") << u"Hi Tom,\nI hope this email finds you well. The report is attached."_s
                                  << u"Hi Tom,\nThe report is attached."_s;
        // No phrase is involved: three blank lines in a row still come out as one.
        QTest::addRow("leerzeilen schrumpfen") << u"A.\n\n\n\nB."_s << u"A.\n\nB."_s;
    }

    void floskeln()
    {
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        QCOMPARE(mit(Art::keineFloskeln, text), erwartet);
    }

    void kurzeSaetze_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");
        // The split replaces the comma and "und" by a full stop and raises the next word to a
        // capital. It needs a pronoun after "und" and enough words on both sides.
        QTest::addRow("und") << u"Wir haben das Projekt abgeschlossen, und wir feiern heute Abend zusammen."_s
                             << u"Wir haben das Projekt abgeschlossen. Wir feiern heute Abend zusammen."_s;
        // "aber" carries meaning, so unlike "und" it stays and opens the new sentence.
        QTest::addRow("aber") << u"Das Angebot klingt wirklich gut, aber ich muss noch mit Anna reden."_s
                              << u"Das Angebot klingt wirklich gut. Aber ich muss noch mit Anna reden."_s;
        // "du?" is too short to stand as a sentence.
        QTest::addRow("kurzer rest") << u"Ich komme, und du?"_s << u"Ich komme, und du?"_s;
        // After "dann" comes the verb and not the pronoun, so the second part is no main clause
        // that could be split off by this rule; beginntMitPronomen draws the same line in helfer.
        QTest::addRow("kein pronomen") << u"Ich war gestern im Büro, und dann habe ich den Bericht geschrieben."_s
                                       << u"Ich war gestern im Büro, und dann habe ich den Bericht geschrieben."_s;
        QTest::addRow("englisch") << u"We finished the whole project today, because the team worked very hard."_s
                                  << u"We finished the whole project today. Because the team worked very hard."_s;
        // The part behind the first split is examined again, which gives three sentences.
        QTest::addRow("mehrfach")
            << u"Der Bericht ist nun endlich fertig, und wir schicken ihn morgen raus, weil der Kunde ihn dringend braucht."_s
            << u"Der Bericht ist nun endlich fertig. Wir schicken ihn morgen raus. Weil der Kunde ihn dringend braucht."_s;
        // The full stops in the abbreviation end no sentence; the split comes at the comma.
        QTest::addRow("abkuerzung") << u"Wir kommen z.B. morgen mit dem Zug, und wir bringen den Kuchen mit."_s
                                    << u"Wir kommen z.B. morgen mit dem Zug. Wir bringen den Kuchen mit."_s;
    }

    void kurzeSaetze()
    {
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        QCOMPARE(mit(Art::kurzeSaetze, text), erwartet);
    }

    void zahlenAlsZiffern_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");
        QTest::addRow("einfach") << u"Ich habe zwei Katzen und dreiundzwanzig Fische."_s
                                 << u"Ich habe 2 Katzen und 23 Fische."_s;
        // "acht" is a number only with support from its surroundings. The "um" before it gives
        // that here; in "Gib acht" in the next row nothing does, and the word stays.
        QTest::addRow("um acht") << u"Wir treffen uns um acht."_s << u"Wir treffen uns um 8."_s;
        QTest::addRow("gib acht") << u"Gib acht auf dich."_s << u"Gib acht auf dich."_s;
        // "eins der" picks one out of a group and counts nothing.
        QTest::addRow("eins der besten") << u"Das ist eins der besten Bücher."_s
                                         << u"Das ist eins der besten Bücher."_s;
        // A unit behind the word or "Kapitel" in front of it marks it as a number.
        QTest::addRow("einheiten") << u"null Prozent, elf Euro, Kapitel elf"_s << u"0 Prozent, 11 Euro, Kapitel 11"_s;
        // A digit next to it is enough to make "eins" a number.
        QTest::addRow("zahl davor") << u"3, eins"_s << u"3, 1"_s;
        QTest::addRow("zahl danach") << u"elf 5"_s << u"11 5"_s;
        // "ein" and "eine" are articles unless the words around them say otherwise; "ein bis zwei"
        // further down is such a case.
        QTest::addRow("artikel") << u"ein Hund und eine Katze"_s << u"ein Hund und eine Katze"_s;
        QTest::addRow("englisch") << u"I need five minutes at one."_s << u"I need 5 minutes at 1."_s;
        // A capital at the start of a sentence does not matter, and neither does "ue" written for
        // ü.
        QTest::addRow("gross geschrieben") << u"Zwölf Leute, Fuenfzig Euro"_s << u"12 Leute, 50 Euro"_s;
        // "fuenfunddreissig" uses both spellings without special letters, ue and ss, and is still
        // read as 35.
        QTest::addRow("komposita") << u"zweitausend und fuenfunddreissig"_s << u"2000 und 35"_s;
        // The words as the number reader reads them: compounds past the table too, no ordinals.
        QTest::addRow("grosse komposita") << u"dreihundertzwanzig Gäste, zweitausendzwanzig"_s << u"320 Gäste, 2020"_s;
        QTest::addRow("ordnungszahl bleibt")
            << u"am dritten Tag zum zweiten Mal"_s << u"am dritten Tag zum zweiten Mal"_s;
        // Side by side, number words are one number as dictated; digit by digit they would be another.
        QTest::addRow("zwei tausend") << u"Das kostet zwei tausend Euro."_s << u"Das kostet zwei tausend Euro."_s;
        QTest::addRow("twenty one") << u"She is twenty one years old."_s << u"She is twenty one years old."_s;
        QTest::addRow("twenty-one") << u"twenty-one days"_s << u"twenty-one days"_s;
        QTest::addRow("eins zwei drei") << u"eins zwei drei"_s << u"eins zwei drei"_s;
        // A comma or "oder" keeps neighbouring number words apart, so each of them can be written
        // as digits.
        QTest::addRow("aufzaehlung bleibt getrennt") << u"zwei, drei oder vier Tage"_s << u"2, 3 oder 4 Tage"_s;
        // A number said in several words joined by "und" is the one value the number reader reads.
        QTest::addRow("vier und zwanzig") << u"Das dauert vier und zwanzig Stunden."_s << u"Das dauert 24 Stunden."_s;
        QTest::addRow("hundert und zwei") << u"hundert und zwei Gäste"_s << u"102 Gäste"_s;
        // A unit followed by "und" and another unit is no way to say one number, so this stays 3
        // and 4 and does not become 7 or 34.
        QTest::addRow("und zwischen zahlen") << u"drei und vier sind sieben"_s << u"3 und 4 sind 7"_s;
        // Said with "Komma", a decimal keeps its places as said.
        QTest::addRow("komma") << u"Es sind drei Komma fünf Prozent."_s << u"Es sind 3,5 Prozent."_s;
        QTest::addRow("komma null") << u"Version zwei Komma null"_s << u"Version 2,0"_s;
        // A greeting counts nothing.
        QTest::addRow("tausend dank") << u"Tausend Dank für alles!"_s << u"Tausend Dank für alles!"_s;
        QTest::addRow("hundert dank") << u"und hundert Dank an Anna"_s << u"und hundert Dank an Anna"_s;
        // The same word as in the greeting above, but now it counts people.
        QTest::addRow("tausend leute") << u"Es kamen tausend Leute."_s << u"Es kamen 1000 Leute."_s;
        // Two ends of a range and items of a list stay two numbers; "und" joins only where nothing
        // makes them two.
        QTest::addRow("zwischen") << u"das kostet zwischen fünf und fünfzig Euro"_s
                                  << u"das kostet zwischen 5 und 50 Euro"_s;
        QTest::addRow("zwischen prozent") << u"zwischen zwei und zwanzig Prozent"_s << u"zwischen 2 und 20 Prozent"_s;
        QTest::addRow("zwischen grad") << u"zwischen drei und dreißig Grad"_s << u"zwischen 3 und 30 Grad"_s;
        // Without "zwischen" this would be read as 28; after it, "und" separates the two ends of
        // the range.
        QTest::addRow("zwischen acht") << u"zwischen acht und zwanzig Gäste"_s << u"zwischen 8 und 20 Gäste"_s;
        QTest::addRow("von bis") << u"von fünf bis fünfzig Euro"_s << u"von 5 bis 50 Euro"_s;
        // "bis" supplies the second end of this range, so "und" is free to join the first one: 4
        // and 20 give 24.
        QTest::addRow("von vier und zwanzig bis")
            << u"von vier und zwanzig bis dreißig Stunden"_s << u"von 24 bis 30 Stunden"_s;
        // The comma makes this a list, so its last two items are 3 and 30 and not 33.
        QTest::addRow("liste") << u"zwei, drei und dreißig Euro"_s << u"2, 3 und 30 Euro"_s;
        QTest::addRow("vier und zwanzig jahre")
            << u"Sie ist vier und zwanzig Jahre alt."_s << u"Sie ist 24 Jahre alt."_s;
        // A word a hyphen shortened takes the ending of the full word; without one, both stay.
        QTest::addRow("drei- oder viertausend") << u"drei- oder viertausend Euro"_s << u"3000 oder 4000 Euro"_s;
        // The shortened word borrows the last part of the full one: "zwei-" with "hundert" from
        // "dreihundert" is 200.
        QTest::addRow("zwei- bis dreihundert") << u"zwei- bis dreihundert Gäste"_s << u"200 bis 300 Gäste"_s;
        QTest::addRow("gekürzt im satz") << u"Man mag drei- oder viertausend Menschen gekannt haben."_s
                                         << u"Man mag 3000 oder 4000 Menschen gekannt haben."_s;
        // The ending passes over several shortened words, so both "zwei-" and "drei-" become
        // thousands.
        QTest::addRow("gekürzte aufzählung")
            << u"zwei-, drei- oder viertausend Euro"_s << u"2000, 3000 oder 4000 Euro"_s;
        // "dreihundertfünfzig" does not end in a word that "zwei-" could borrow. Writing only the
        // second number as digits would leave a torn range, so neither is changed.
        QTest::addRow("gekürzt ohne endung")
            << u"zwei- bis dreihundertfünfzig Gäste"_s << u"zwei- bis dreihundertfünfzig Gäste"_s;
        QTest::addRow("gekürzt mal") << u"zwei- bis dreimal"_s << u"zwei- bis dreimal"_s;
        QTest::addRow("vor- und nachteile") << u"Vor- und Nachteile"_s << u"Vor- und Nachteile"_s;
        // Both ends of a range in one form.
        QTest::addRow("ein bis zwei") << u"ein bis zwei Tage"_s << u"1 bis 2 Tage"_s;
        QTest::addRow("eine oder zwei") << u"eine oder zwei Wochen"_s << u"1 oder 2 Wochen"_s;
        QTest::addRow("acht oder neun") << u"acht oder neun Leute"_s << u"8 oder 9 Leute"_s;
        // A range needs a number at both ends, and "andere" is none, so "ein" stays a word.
        QTest::addRow("der ein oder andere") << u"der ein oder andere Gast"_s << u"der ein oder andere Gast"_s;
        // 2 × 1,000,000 plus 300,000 gives 2,300,000. Once a remainder joins the millions, the
        // value is written out with grouping dots.
        QTest::addRow("millionen und rest") << u"zwei Millionen dreihunderttausend Euro"_s << u"2.300.000 Euro"_s;
        QTest::addRow("eine million und") << u"eine Million und fünfzigtausend"_s << u"1.050.000"_s;
        // With nothing added to the millions, only the number in front changes and the word stays.
        QTest::addRow("millionen allein") << u"zwei Millionen Euro"_s << u"2 Millionen Euro"_s;
    }

    // Over number pairs × connectors ("und", "bis", "oder", "zwischen … und", "von … bis") in a few
    // frames: the digits style writes each value as said, never one made of two or two of one.
    void zahlenAlsZiffernPaare_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<double>>("gesagt");
        // Word and value are listed side by side, so the expected numbers do not depend on the
        // reader under test.
        const QList<std::pair<QString, int>> zahlen{{u"zwei"_s, 2},
                                                    {u"fünf"_s, 5},
                                                    {u"acht"_s, 8},
                                                    {u"elf"_s, 11},
                                                    {u"zwanzig"_s, 20},
                                                    {u"fünfzig"_s, 50},
                                                    {u"dreiundzwanzig"_s, 23},
                                                    {u"hundert"_s, 100},
                                                    {u"dreihundert"_s, 300},
                                                    {u"tausend"_s, 1000},
                                                    {u"viertausend"_s, 4000}};
        // The first entry must stay the plain "und" link, because the test for a joined number
        // below relies on index 0.
        const QStringList bindungen{u"%1 und %2"_s, u"%1 bis %2"_s, u"%1 oder %2"_s, u"zwischen %1 und %2"_s,
                                    u"von %1 bis %2"_s};
        const QStringList rahmen{u"das kostet %1 Euro"_s, u"%1 Tage"_s, u"wir waren %1."_s};
        for (const auto& [a, x] : zahlen) {
            for (const auto& [b, y] : zahlen) {
                for (qsizetype k = 0; k < bindungen.size(); ++k) {
                    // "vier und zwanzig", "hundert und zwei", "dreihundert und fünfzig": one number.
                    const bool eins = k == 0 && ((x < 10 && y >= 20 && y < 100 && y % 10 == 0) ||
                                                 (x >= 100 && x < 1000 && x % 100 == 0 && y < 100));
                    const QList<double> gesagt =
                        eins ? QList<double>{double(x + y)} : QList<double>{double(x), double(y)};
                    for (const QString& r : rahmen) {
                        // The link is filled with both words in one call and then set into the
                        // frame. With 11 × 11 pairs, 5 links and 3 frames this makes 1815 rows.
                        const QString text = r.arg(bindungen[k].arg(a, b));
                        QTest::addRow("%s", qPrintable(text)) << text << gesagt;
                    }
                }
            }
        }
    }

    // Over generated runs of number words and digits, connectors, signs, fractions, shortened words,
    // times, dates and millions: what the number reader reads in the digits style's result is what it reads in the
    // text, value by value.
    void zahlenAlsZiffernErzeugt()
    {
        // The fixed seed gives the same texts on every run, so a failing case can be repeated.
        QRandomGenerator zufall(119);
        // Words and digits bring their own leading blank, while comma, full stop and hyphen have
        // none and attach to the piece before. That is how decimals, shortened words and stray
        // signs come about. Many texts make no sense as German, and that is fine: the values only
        // have to survive.
        const QStringList stuecke{u" zwei"_s,
                                  u" fünf"_s,
                                  u" acht"_s,
                                  u" elf"_s,
                                  u" zwanzig"_s,
                                  u" fünfzig"_s,
                                  u" hundert"_s,
                                  u" tausend"_s,
                                  u" und"_s,
                                  u" bis"_s,
                                  u" oder"_s,
                                  u" zwischen"_s,
                                  u" von"_s,
                                  u" minus"_s,
                                  u" drei-"_s,
                                  u" viertausend"_s,
                                  u" ein"_s,
                                  u" eine"_s,
                                  u" Millionen"_s,
                                  u" Drittel"_s,
                                  u" Euro"_s,
                                  u" Tage"_s,
                                  u","_s,
                                  u"."_s,
                                  u" Komma"_s,
                                  u" um"_s,
                                  u" Uhr"_s,
                                  u" dreißig"_s,
                                  u" Grad"_s,
                                  u" Prozent"_s,
                                  u" 3"_s,
                                  u" 12"_s,
                                  u" halb"_s,
                                  u" viertel"_s,
                                  u" nach"_s,
                                  u" eins"_s,
                                  u" null"_s,
                                  u" sieben"_s,
                                  u" hundertfünf"_s,
                                  u" zweiundzwanzig"_s,
                                  u" Stunden"_s,
                                  u" Kilo"_s,
                                  u"-"_s,
                                  u" sechs-"_s,
                                  u" Prozentpunkte"_s,
                                  u" am"_s,
                                  u" dritten"_s,
                                  u" zwölften"_s,
                                  u" ¾"_s,
                                  u" unter"_s,
                                  u" Mal"_s,
                                  u" dreimal"_s};
        // Sign and value go into one string, so a lost minus is noticed. Fifteen significant
        // digits hide rounding noise in fractions.
        const auto werte = [](const QString& t) {
            QStringList liste;
            for (const Zahlenleser::Zahl& z : Zahlenleser::lesen(t))
                liste.append((z.negativ ? u"-"_s : QString()) + QString::number(z.wert, 'g', 15));
            return liste;
        };
        // Each text has one to eleven pieces, as the upper bound of bounded is exclusive.
        for (int fall = 0; fall < 5000; ++fall) {
            QString text;
            for (int k = zufall.bounded(1, 12); k > 0; --k)
                text += stuecke[zufall.bounded(stuecke.size())];
            const QString ergebnis = FormRegel::zahlenAlsZiffern(text);
            // The message shows the text, the result and both lists of values, which is all that
            // is needed to turn a failing case into a row of its own.
            QVERIFY2(werte(ergebnis) == werte(text),
                     qPrintable(u"«%1» → «%2»: %3 → %4"_s.arg(text, ergebnis, werte(text).join(u' '),
                                                              werte(ergebnis).join(u' '))));
        }
    }

    void zahlenAlsZiffernPaare()
    {
        QFETCH(QString, text);
        QFETCH(QList<double>, gesagt);
        // The sign is left out here, since none of these texts has a negative number.
        const auto werte = [](const QString& t) {
            QList<double> liste;
            for (const Zahlenleser::Zahl& z : Zahlenleser::lesen(t))
                liste.append(z.wert);
            return liste;
        };
        // First the reader has to understand the text as it was said; only then can it judge the
        // result. A failure in this line points to the reader, one further down to the digits
        // style.
        QCOMPARE(werte(text), gesagt);
        const QString ergebnis = FormRegel::zahlenAlsZiffern(text);
        QVERIFY2(werte(ergebnis) == gesagt, qPrintable(ergebnis));
    }

    // Number words become digits without a value changing: what the number reader reads in the text
    // it reads in the result. A number of a unit, "und" and a ten is one number, and so is a decimal
    // said with "Komma".
    void zahlenAlsZiffernBehaeltWerte_data()
    {
        QTest::addColumn<QString>("text");
        // A piece the result has to contain, not the whole result.
        QTest::addColumn<QString>("ziffern");
        // Index 0 stands for two, so a unit's value is its index plus 2 and a ten's value is its
        // index plus 2, times 10.
        const QStringList einer{u"zwei"_s,  u"drei"_s,   u"vier"_s, u"fünf"_s,
                                u"sechs"_s, u"sieben"_s, u"acht"_s, u"neun"_s};
        const QStringList zehner{u"zwanzig"_s, u"dreißig"_s, u"vierzig"_s, u"fünfzig"_s,
                                 u"sechzig"_s, u"siebzig"_s, u"achtzig"_s, u"neunzig"_s};
        for (qsizetype e = 0; e < einer.size(); ++e) {
            for (qsizetype z = 0; z < zehner.size(); ++z) {
                // For "vier" (index 2) and "zwanzig" (index 0) this gives 4 + 20 = 24.
                const QString zahl = QString::number((e + 2) + (z + 2) * 10);
                const QString text = u"wir brauchen %1 und %2 Stunden"_s.arg(einer[e], zehner[z]);
                QTest::addRow("%s", qPrintable(text)) << text << zahl;
            }
            // The same unit counts the hundreds and follows "und", hence the factor 101: "zwei
            // hundert und zwei" is 202.
            const QString hundert = u"%1 hundert und %2 Euro"_s.arg(einer[e], einer[e]);
            QTest::addRow("%s", qPrintable(hundert)) << hundert << QString::number((e + 2) * 101);
            // The digit after "Komma" lies three places further on and wraps around: "zwei" takes
            // "fünf" for 2,5, and "sieben" takes "zwei" for 7,2.
            const QString dezimal = u"wir messen %1 Komma %2 Grad"_s.arg(einer[e], einer[(e + 3) % einer.size()]);
            QTest::addRow("%s", qPrintable(dezimal))
                << dezimal << u"%1,%2"_s.arg(e + 2).arg((e + 3) % einer.size() + 2);
            // Two units in a row stay two numbers. The column holds only the second one, which
            // wraps from "neun" to "zwei"; the first is covered by the comparison of values.
            const QString reihe = u"%1 und %2 Tage"_s.arg(einer[e], einer[(e + 1) % einer.size()]);
            QTest::addRow("%s", qPrintable(reihe)) << reihe << QString::number((e + 1) % einer.size() + 2);
            // A fraction keeps its value: "zwei Drittel" is "2 Drittel".
            const QString bruch = u"%1 Drittel der Kosten"_s.arg(einer[e]);
            QTest::addRow("%s", qPrintable(bruch)) << bruch << u"%1 Drittel"_s.arg(e + 2);
        }
    }

    void zahlenAlsZiffernBehaeltWerte()
    {
        QFETCH(QString, text);
        QFETCH(QString, ziffern);
        const auto werte = [](const QString& t) {
            QList<double> liste;
            for (const Zahlenleser::Zahl& z : Zahlenleser::lesen(t))
                liste.append(z.wert);
            return liste;
        };
        const QString ergebnis = FormRegel::zahlenAlsZiffern(text);
        // The comparison of values alone would also pass if the text came back unchanged, so the
        // next line asks for the digits as well.
        QCOMPARE(werte(ergebnis), werte(text));
        QVERIFY2(ergebnis.contains(ziffern), qPrintable(ergebnis));
    }

    void zahlenAlsZiffern()
    {
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        // The function alone and the whole style must agree: nothing that applying a style does
        // around the rule may alter these texts.
        QCOMPARE(FormRegel::zahlenAlsZiffern(text), erwartet);
        QCOMPARE(mit(Art::zahlenAlsZiffern, text), erwartet);
    }

    void zahlenAusschreiben_data()
    {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");
        // The German word for 1 changes with gender and case, and the digit stays; English "one"
        // has a single form and is written out in the next row.
        QTest::addRow("deutsch") << u"de-DE"_s << u"Ich habe 3 Katzen und 1 Hund."_s
                                 << u"Ich habe drei Katzen und 1 Hund."_s;
        QTest::addRow("englisch") << u"en-US"_s << u"I have 3 cats and 1 dog."_s << u"I have three cats and one dog."_s;
        // The language tag works in capitals and without a region. Twelve is the last number
        // written as a word.
        QTest::addRow("EN gross") << u"EN"_s << u"12 and 13"_s << u"twelve and 13"_s;
        // Digits tied to others by a point, colon, hyphen or slash, or to a percent sign, are left
        // alone, and so are 13 above the range, 0 below it and 07 with its leading zero.
        QTest::addRow("bleiben") << u"de-DE"_s << u"3.5 10:30 5% 2-3 3/4 13 07 0 Seite 7."_s
                                 << u"3.5 10:30 5% 2-3 3/4 13 07 0 Seite 7."_s;
        // Brackets around a number do not tie it to anything.
        QTest::addRow("zwoelf") << u"de-DE"_s << u"(12) Tage"_s << u"(zwölf) Tage"_s;
    }

    void zahlenAusschreiben()
    {
        QFETCH(QString, sprache);
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        QCOMPARE(mit(Art::zahlenAusschreiben, text, sprache), erwartet);
    }

    void zahlKontext()
    {
        const QString text = u"um acht"_s;
        // Each token has its text, its start and the position just past its end: "acht" covers 3
        // to 6 and ends at 7.
        const QList<FormRegel::Zahltoken> tokens{{u"um"_s, 0, 2}, {u"acht"_s, 3, 7}};
        QVERIFY(FormRegel::zahlKontext(tokens, 1, text));
        // An index beyond the two tokens gives false; nothing is read there.
        QVERIFY(!FormRegel::zahlKontext(tokens, 5, text));
        // The euro sign is no token, so it is found in the text right behind the token's end.
        // Without it, the same word has no support in the next line.
        QVERIFY(FormRegel::zahlKontext({{u"acht"_s, 0, 4}}, 0, u"acht €"_s));
        QVERIFY(!FormRegel::zahlKontext({{u"acht"_s, 0, 4}}, 0, u"acht"_s));
    }

    void helfer()
    {
        // The blank between two sentences goes to the start of the second, so joining the parts
        // gives back the text.
        QCOMPARE(FormRegel::saetzeTeilen(u"Ja. Nein!"_s), (QStringList{u"Ja."_s, u" Nein!"_s}));
        // A full stop between digits ends no sentence.
        QCOMPARE(FormRegel::saetzeTeilen(u"Es kostet 3.5 Euro."_s), QStringList{u"Es kostet 3.5 Euro."_s});
        // Marks in a row end one sentence together; no part may consist of a lone mark.
        QCOMPARE(FormRegel::saetzeTeilen(u"Wirklich?! Ja."_s), (QStringList{u"Wirklich?!"_s, u" Ja."_s}));
        QVERIFY(FormRegel::istFloskel(u"Danke im Voraus, Anna."_s));
        QVERIFY(!FormRegel::istFloskel(u"Vielen Dank im Voraus und beste Grüße"_s));
        // A short lead-in before the phrase is tolerated, as a name after it is.
        QVERIFY(FormRegel::istFloskel(u"Also, vielen Dank im Voraus"_s));
        // Marks without a word are no phrase, so they are not dropped as one.
        QVERIFY(!FormRegel::istFloskel(u"!!"_s));
        // Blanks around the line are ignored, and hyphen and apostrophe may occur inside a name.
        QVERIFY(FormRegel::istNamenszeile(u"  Hans-Peter O'Neil "_s));
        // Four ways to miss a name line: a small first letter, four words, a digit, and a single
        // word of 31 letters. This keeps a short last sentence from being taken for a signature.
        QVERIFY(!FormRegel::istNamenszeile(u"anna"_s));
        QVERIFY(!FormRegel::istNamenszeile(u"Anna Maria Luise Meier"_s));
        QVERIFY(!FormRegel::istNamenszeile(u"Anna2"_s));
        QVERIFY(!FormRegel::istNamenszeile(u"Abcdefghijklmnopqrstuvwxyzabcde"_s));
        // After a greeting only something that looks like a name may follow; in small letters it
        // does not, and the line is no closing.
        QVERIFY(!FormRegel::grusszeile(u"viele grüße anna"_s));
        QCOMPARE(FormRegel::grusszeile(u"Viele Grüße, Anna"_s)->name, u"Anna"_s);
        // The greeting has to open the line; inside a sentence it is ordinary text.
        QVERIFY(!FormRegel::grusszeile(u"Ich sende viele Grüße"_s));
        // "dann" may stand before the pronoun, but a verb may not.
        QVERIFY(FormRegel::beginntMitPronomen(u"dann wir gehen"_s));
        QVERIFY(!FormRegel::beginntMitPronomen(u"dann habe ich"_s));
        // Gives what follows the last sentence end, with its leading blank; satzAnfangNach gives
        // what comes before the first one, without its mark.
        QCOMPARE(FormRegel::satzRestVor(u"Ja. Nein, doch"_s), u" Nein, doch"_s);
        QCOMPARE(FormRegel::satzAnfangNach(u"wir gehen.\nDann"_s), u"wir gehen"_s);
        // Positions count graphemes: 1 and 3 are the full stops in "z.B.", 8 the one after "Mio",
        // 15 after "Hallo" and 28 after the last word.
        const Graphemfolge z(u"z.B. Mio. Hallo. Donaudampfs."_s);
        QVERIFY(FormRegel::istAbkuerzungspunkt(z, 1));
        QVERIFY(FormRegel::istAbkuerzungspunkt(z, 3));
        QVERIFY(FormRegel::istAbkuerzungspunkt(z, 8));
        QVERIFY(!FormRegel::istAbkuerzungspunkt(z, 15));
        QVERIFY(!FormRegel::istAbkuerzungspunkt(z, 28));
        // A digit before the full stop does not make an abbreviation.
        QVERIFY(!FormRegel::istAbkuerzungspunkt(Graphemfolge(u"3."_s), 1));
    }

    // A typical style on real e-mails: every rule by rank, on several sentences and lines.
    void ganzeMails_data()
    {
        QTest::addColumn<QString>("stil");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");

        // Six rules act on one mail. The salutation is exchanged, two stock sentences go, the long
        // sentence is split before "wir", both numbers become digits and the exclamation mark
        // becomes a full stop. The closing is described in small letters and still comes out with
        // its capitals.
        QTest::addRow("geschaeftlich")
            << u"Anrede: Sehr geehrte Frau Berg, keine Floskeln, kurze Sätze, Zahlen als Ziffern, keine "
               u"Ausrufezeichen, Grußformel: mit freundlichen grüßen"_s
            << u"Hallo Frau Berg,\n\nich hoffe, es geht Ihnen gut. Die Lieferung kommt in zwei Wochen, und wir "
               u"schicken Ihnen vorher die Rechnung über elf Positionen! Bei Fragen stehe ich gerne zur Verfügung.\n\n"
               u"Viele Grüße\nTom Weber"_s
            << u"Sehr geehrte Frau Berg,\n\nDie Lieferung kommt in 2 Wochen. Wir schicken Ihnen vorher die Rechnung "
               u"über elf Positionen.\n\nMit freundlichen Grüßen\nTom Weber"_s;
        // The mail has no closing, but its last line is a name, so "LG" goes above it and is then
        // lower-cased with everything else. The emoji leaves no double blank behind.
        QTest::addRow("locker klein") << u"locker, alles klein, keine Emojis, Gruß: LG"_s
                                      << u"Hey Jana! 🎉 Danke für das Foto, das war super. Bis Samstag?\nTom"_s
                                      << u"hey jana! danke für das foto, das war super. bis samstag?\n\nlg\ntom"_s;
        // Question marks are exempt here, so only the comma, the full stop and the exclamation
        // mark go, and 8 is written out even right before its question mark.
        QTest::addRow("ohne satzzeichen") << u"keine Satzzeichen außer Fragezeichen, Zahlen ausschreiben"_s
                                          << u"Kommst du um 8? Wir sind 3 Leute, also reicht ein Tisch. Danke!"_s
                                          << u"Kommst du um acht? Wir sind drei Leute also reicht ein Tisch Danke"_s;
    }

    void ganzeMails()
    {
        QFETCH(QString, stil);
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        const StilVorgabe v(stil);
        // Checked before the text: a part of the description that was not understood would
        // otherwise show up only as a puzzling difference in the mail.
        QVERIFY2(v.unerkannt.isEmpty(), qPrintable(v.unerkannt.join(u'|')));
        QCOMPARE(v.anwenden(text, u"de-DE"_s), erwartet);
    }
};

WORTFANG_TEST_MAIN(TestFormRegel)
#include "tst_FormRegel.moc"
