/*
 * Checks the rule-based clean-up of dictated text, first step by step and then as a whole. The
 * single steps find the salutation at the start, format one segment, join segments with their
 * spoken marks and set the capitals at sentence starts. miniPolitur lays the result out as a mail
 * with salutation, body and closing, while miniPoliturSaetze leaves that layout out and only forms
 * sentences and lines. Most rules come as pairs of rows that differ in one word, so a change has
 * to hold for both sides. The last test runs generated words through four functions to show that a
 * mark inside a word starts no sentence.
 */
#include "TestMain.h"

#include "textregeln/Anredeformeln.h"
#include "textregeln/MiniPolitur.h"
#include "textregeln/Schreibung.h"
#include "textregeln/Woerter.h"

#include <QRandomGenerator>

using namespace Qt::StringLiterals;
using namespace PoliturNachbereitung;

using Segmente = QList<Segment>;
// The columns carry the whole list and an optional salutation, so these two types are registered
// themselves.
Q_DECLARE_METATYPE(Segmente)
Q_DECLARE_METATYPE(std::optional<Anredezeile>)

namespace QTest {
template <>
char* toString(const std::optional<Anredezeile>& a)
{
    // The word count is printed beside the text because two results can differ in it alone;
    // "<keine>" marks the absence of a salutation.
    return QTest::toString(a ? u"[%1|%2]"_s.arg(a->text).arg(a->woerter) : u"<keine>"_s);
}
} // namespace QTest

class TestMiniPolitur : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void regelAnwenden_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<Anredezeile>>("erwartet");

        using A = std::optional<Anredezeile>;
        // The inner braces build the salutation line, and A{} stands for none. The number tells
        // how many dictated words the salutation uses up: Sehr, geehrte, Frau, Dr., Müller make 5.
        // The comma at the end is not part of the text.
        QTest::addRow("titel behaelt punkt")
            << u"Sehr geehrte Frau Dr. Müller,"_s << A{{u"Sehr geehrte Frau Dr. Müller"_s, 5}};
        // The title gets its capital but no full stop that was not there.
        QTest::addRow("titel ohne punkt")
            << u"sehr geehrte frau dr müller"_s << A{{u"Sehr geehrte Frau Dr Müller"_s, 5}};
        // "wir" begins the body, so it is neither in the text nor in the count of 5.
        QTest::addRow("damen und herren")
            << u"sehr geehrte damen und herren wir"_s << A{{u"Sehr geehrte Damen und Herren"_s, 5}};
        QTest::addRow("gruppe") << u"hallo zusammen"_s << A{{u"Hallo zusammen"_s, 2}};
        // "ich" cannot be a name, so the greeting stands alone and uses one word.
        QTest::addRow("satzanfang") << u"hallo ich wollte"_s << A{{u"Hallo"_s, 1}};
        // Particles stay in lower case and do not end the name; the first word after them is
        // raised as the surname.
        QTest::addRow("partikel") << u"liebe frau von der leyen"_s << A{{u"Liebe Frau von der Leyen"_s, 5}};
        QTest::addRow("nur anrede") << u"Hallo"_s << A{{u"Hallo"_s, 1}};
        // A name in capitals throughout is brought down to one capital, unlike the parts of a
        // hyphenated word such as "IT-Team" below.
        QTest::addRow("name gross") << u"hallo ANNA, wie"_s << A{{u"Hallo Anna"_s, 2}};
        // The chain runs on through particles into the surname.
        QTest::addRow("lange kette") << u"Hallo Herr Dr. Prof. von der Heide,"_s
                                     << A{{u"Hallo Herr Dr. Prof. von der Heide"_s, 7}};
        QTest::addRow("kette mit name") << u"Liebe Frau Dr. Prof. von Meyer"_s
                                        << A{{u"Liebe Frau Dr. Prof. von Meyer"_s, 6}};
        // Titles in a row are taken without limit to one or two, but "ich" ends the chain, which
        // leaves a salutation of 5 words without a surname.
        QTest::addRow("kette endet vor satz")
            << u"Hallo Herr Dr. Prof. Doktor ich"_s << A{{u"Hallo Herr Dr. Prof. Doktor"_s, 5}};
        // Right after a title the next word is the name, also one that begins many a sentence.
        QTest::addRow("name wie satzanfang")
            << u"Sehr geehrter Herr Kurz, Ihre Kollegin hat angerufen."_s << A{{u"Sehr geehrter Herr Kurz"_s, 4}};
        // The title makes "gerne" a surname even in lower case, so only three words are used and
        // "ich komme" is the body.
        QTest::addRow("frau gerne") << u"liebe frau gerne ich komme"_s << A{{u"Liebe Frau Gerne"_s, 3}};
        QTest::addRow("herr noch") << u"Hallo Herr Noch, wie geht's"_s << A{{u"Hallo Herr Noch"_s, 3}};
        QTest::addRow("nach doktor") << u"Sehr geehrte Frau Dr. Kurz, danke"_s
                                     << A{{u"Sehr geehrte Frau Dr. Kurz"_s, 5}};
        // The comma closes the salutation after the title. In the next row this keeps "kurz" in
        // the body, although "Herr Kurz" without the comma is a name.
        QTest::addRow("pronomen nach titel") << u"Sehr geehrter Herr, ich komme"_s << A{{u"Sehr geehrter Herr"_s, 3}};
        QTest::addRow("komma nach titel") << u"Sehr geehrter Herr, kurz vorab"_s << A{{u"Sehr geehrter Herr"_s, 3}};
        QTest::addRow("keine") << u"Wir sehen uns"_s << A{};
        QTest::addRow("leer") << QString() << A{};
        // The dash is a word of its own in the split list. It is counted, which makes 2, but not
        // written, so it cannot turn up at the start of the body.
        QTest::addRow("strich") << u"hallo – wie"_s << A{{u"Hallo"_s, 2}};
        QTest::addRow("name im zitat") << u"Hallo „Anna“"_s << A{{u"Hallo Anna"_s, 2}};
        QTest::addRow("formel mit nomen") << u"sehr geehrte kollegen"_s << A{{u"Sehr geehrte Kollegen"_s, 3}};
        // A name in lower case, as recognisers write it, where the words around show the salutation.
        QTest::addRow("name klein") << u"hallo anna ich"_s << A{{u"Hallo Anna"_s, 2}};
        QTest::addRow("name klein allein") << u"hallo anna"_s << A{{u"Hallo Anna"_s, 2}};
        QTest::addRow("liebe name klein") << u"liebe anna wie geht es dir"_s << A{{u"Liebe Anna"_s, 2}};
        // The spoken comma is what shows that "tom" is a name, yet it is not among the 2 words
        // used; it is left for the later steps.
        QTest::addRow("name klein mit komma") << u"lieber tom komma danke"_s << A{{u"Lieber Tom"_s, 2}};
        QTest::addRow("name klein vor zeile") << u"liebe anna neue zeile"_s << A{{u"Liebe Anna"_s, 2}};
        // "warte" is neither a name nor a known start of a body, so not even the greeting is
        // taken. "hallo ich wollte" above does give one.
        QTest::addRow("kein name") << u"hey warte mal"_s << A{};
        QTest::addRow("nochmal") << u"hallo nochmal ich wollte"_s << A{};
        QTest::addRow("rolle klein") << u"liebe kollegen heute gibt es kuchen"_s << A{{u"Liebe Kollegen"_s, 2}};
        QTest::addRow("liebes") << u"Liebes Team, ich bin morgen nicht da"_s << A{{u"Liebes Team"_s, 2}};
        QTest::addRow("liebes klein") << u"liebes team ich bin morgen nicht da"_s << A{{u"Liebes Team"_s, 2}};
        // "kollegen" passes as an addressee in the rows above, but the "als" after it makes this a
        // comparison.
        QTest::addRow("rolle im vergleich") << u"lieber kollegen als konkurrenten"_s << A{};
        // A name joined by a hyphen keeps the capitals of every part as recognised.
        QTest::addRow("bindestrich abkuerzung")
            << u"Liebes IT-Team, ich bin morgen nicht da"_s << A{{u"Liebes IT-Team"_s, 2}};
        QTest::addRow("bindestrich nomen") << u"liebes Marketing-Team wir"_s << A{{u"Liebes Marketing-Team"_s, 2}};
        QTest::addRow("bindestrich vorname") << u"Liebe Anna-Lena wie geht es dir"_s << A{{u"Liebe Anna-Lena"_s, 2}};
        QTest::addRow("bindestrich hallo") << u"Hallo Hans-Peter, wie geht's"_s << A{{u"Hallo Hans-Peter"_s, 2}};
        QTest::addRow("bindestrich lieber") << u"Lieber Karl-Heinz ich komme"_s << A{{u"Lieber Karl-Heinz"_s, 2}};
        QTest::addRow("bindestrich nach titel")
            << u"Sehr geehrte Frau Müller-Lüdenscheidt, anbei"_s << A{{u"Sehr geehrte Frau Müller-Lüdenscheidt"_s, 4}};
        // A hyphenated name counts as one word: Liebe, Anna, und, Hans-Peter make 4.
        QTest::addRow("bindestrich nach und")
            << u"Liebe Anna und Hans-Peter wir"_s << A{{u"Liebe Anna und Hans-Peter"_s, 4}};
        // "Liebe" and "Lieber" greet nobody in an everyday sentence, a closing or a comparison.
        QTest::addRow("lieber spaet") << u"lieber spät als nie"_s << A{};
        // "ist" after the first word shows that "liebe" is the noun here and greets nobody.
        QTest::addRow("liebe als nomen") << u"liebe ist das Wichtigste"_s << A{};
        QTest::addRow("lieber ist mir") << u"lieber ist mir Dienstag"_s << A{};
        QTest::addRow("liebe verb") << u"liebe macht blind"_s << A{};
        QTest::addRow("vergleich") << u"lieber Regen als gar kein Wetter"_s << A{};
        // A comma before "als" does not save the salutation when no body has begun in between; the
        // spoken comma in the next row is treated the same way.
        QTest::addRow("vergleich spaeter") << u"Lieber Kies in der Tasche, als Sand im Getriebe"_s << A{};
        QTest::addRow("vergleich komma") << u"Lieber Himbeergeist Komma als gar kein Verstand"_s << A{};
        QTest::addRow("vergleich mit und") << u"lieber reich und gesund als arm und krank"_s << A{};
        QTest::addRow("schlussformel") << u"Liebe Grüße aus Berlin"_s << A{};
        // Here "als" belongs to the body, which begins after the comma with "gestern". In the next
        // row the pronoun "ich" marks that start without a comma.
        QTest::addRow("als nach anrede") << u"Lieber Tom, gestern war ich als Gast da"_s << A{{u"Lieber Tom"_s, 2}};
        QTest::addRow("als nach rumpfanfang")
            << u"liebe anna ich arbeite jetzt als lehrerin"_s << A{{u"Liebe Anna"_s, 2}};
        // Several addressees, joined by "und" or a comma.
        QTest::addRow("kolleginnen") << u"Liebe Kolleginnen und Kollegen Komma wir"_s
                                     << A{{u"Liebe Kolleginnen und Kollegen"_s, 4}};
        QTest::addRow("kolleginnen klein")
            << u"liebe kolleginnen und kollegen komma wir"_s << A{{u"Liebe Kolleginnen und Kollegen"_s, 4}};
        QTest::addRow("damen und herren") << u"liebe damen und herren"_s << A{{u"Liebe Damen und Herren"_s, 4}};
        // The spoken comma between the two salutations is written and counted: liebe, Frau, Meier,
        // Komma, lieber, Herr, Klein make 7. The second one joins nothing and is not counted.
        QTest::addRow("zwei anreden") << u"liebe Frau Meier Komma lieber Herr Klein Komma wir"_s
                                      << A{{u"Liebe Frau Meier, lieber Herr Klein"_s, 7}};
        // A written comma hangs on "Meier," and is no word of its own, so the same text uses 6
        // words here.
        QTest::addRow("zwei anreden geschrieben")
            << u"Liebe Frau Meier, lieber Herr Klein, wir"_s << A{{u"Liebe Frau Meier, lieber Herr Klein"_s, 6}};
        QTest::addRow("und liebe") << u"Lieber Tom und liebe Anna ich"_s << A{{u"Lieber Tom und liebe Anna"_s, 5}};
        QTest::addRow("und name") << u"hallo anna und tom wie geht's"_s << A{{u"Hallo Anna und Tom"_s, 4}};
        // "danke" is no name, so "und" goes back to the body with it and only two words are used.
        QTest::addRow("und rumpf") << u"hallo anna und danke"_s << A{{u"Hallo Anna"_s, 2}};
        // A second salutation is recognised by its own "lieber", and the missing comma is added
        // without raising the count of 6.
        QTest::addRow("zweite anrede ohne komma")
            << u"Liebe Frau Meier lieber Herr Klein ich"_s << A{{u"Liebe Frau Meier, lieber Herr Klein"_s, 6}};
        QTest::addRow("und rolle") << u"Liebe Leserinnen und Leser heute geht es um Kaffee"_s
                                   << A{{u"Liebe Leserinnen und Leser"_s, 4}};
        // Five words for the first salutation and four for the second make 9; the chain may mix
        // fixed phrases and roles.
        QTest::addRow("nach damen und herren")
            << u"Sehr geehrte Damen und Herren, liebe Kolleginnen und Kollegen, wir"_s
            << A{{u"Sehr geehrte Damen und Herren, liebe Kolleginnen und Kollegen"_s, 9}};
        QTest::addRow("nach guten morgen")
            << u"Guten Morgen liebe Kollegen wir"_s << A{{u"Guten Morgen, liebe Kollegen"_s, 4}};
        QTest::addRow("damen und herren komma")
            << u"sehr geehrte damen und herren komma wir"_s << A{{u"Sehr geehrte Damen und Herren"_s, 5}};
        QTest::addRow("gesprochenes komma ohne name") << u"Hallo Komma wie geht's"_s << A{{u"Hallo"_s, 1}};
        // After a comma "liebe" may open a second salutation, but "liebe Grüße" is a closing and
        // must not be drawn in.
        QTest::addRow("komma ohne anrede") << u"Liebe Anna, liebe Grüße"_s << A{{u"Liebe Anna"_s, 2}};
    }

    void regelAnwenden()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<Anredezeile>, erwartet);
        // The slot hides the function of the same name, so the call has to name the namespace. The
        // rule works on split words, which is why the counts above are in words.
        QCOMPARE(PoliturNachbereitung::regelAnwenden(woerterZerlegen(text)), erwartet);
    }

    void segmentFormatieren_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("erwartet");

        QTest::addRow("zoegerlaute") << u"äh ähm also wir treffen uns morgen"_s << u"de-DE"_s
                                     << u"Also wir treffen uns morgen."_s;
        // A hesitation sound goes only when other words remain; dropping this one would leave an
        // empty segment.
        QTest::addRow("nur aeh") << u"äh"_s << u"de-DE"_s << u"Äh."_s;
        // Three sounds at most are dropped from the start, so the fourth stays and becomes the
        // first word.
        QTest::addRow("hoechstens drei") << u"äh äh äh äh gut"_s << u"de-DE"_s << u"Äh gut."_s;
        // A question word at the start of a short sentence earns the question mark. The next row
        // starts the same way but has ten words and gets a full stop.
        QTest::addRow("frage") << u"wie spät ist es"_s << u"de-DE"_s << u"Wie spät ist es?"_s;
        QTest::addRow("lange frage") << u"wie spät ist es denn jetzt eigentlich bei euch dort"_s << u"de-DE"_s
                                     << u"Wie spät ist es denn jetzt eigentlich bei euch dort."_s;
        // No question word stands in front, so the spoken mark alone makes this a question.
        QTest::addRow("gesprochen") << u"kommst du morgen fragezeichen"_s << u"de-DE"_s << u"Kommst du morgen?"_s;
        // A mark written right after a single mark word is the recogniser's own, no second word
        // said: the word is the mark unless a noun group holds it.
        QTest::addRow("elliptisch mit zeichen")
            << u"das war ein anderer Punkt."_s << u"de-DE"_s << u"Das war ein anderer."_s;
        QTest::addRow("partikel mit zeichen") << u"ich lade dich ein Punkt."_s << u"de-DE"_s << u"Ich lade dich ein."_s;
        // The article "der" directly before it makes "Punkt" the noun; dropping it would leave
        // "das ist der".
        QTest::addRow("nomen mit zeichen") << u"das ist der Punkt."_s << u"de-DE"_s << u"Das ist der Punkt."_s;
        QTest::addRow("zeichen mit zeichen")
            << u"wir treffen uns um drei Punkt."_s << u"de-DE"_s << u"Wir treffen uns um drei."_s;
        // Nothing precedes the spoken mark that it could end, so the words are kept as text and
        // get an ordinary full stop.
        QTest::addRow("nur gesprochen") << u"full stop"_s << u"en-US"_s << u"Full stop."_s;
        QTest::addRow("zwei woerter gesprochen") << u"see you full stop"_s << u"en-US"_s << u"See you."_s;
        // The closing quotation mark is not a sentence mark, so the full stop goes behind it. In
        // the next row the quotation already ends in one, and no second is added.
        QTest::addRow("zitat") << u"er sagte „ja“"_s << u"de-DE"_s << u"Er sagte „ja“."_s;
        QTest::addRow("gerade anfuehrung") << u"er sagte \"ja.\""_s << u"de-DE"_s << u"Er sagte \"ja.\""_s;
        // The German closing mark “ ends the quotation: its full stop is the sentence's.
        QTest::addRow("deutsches schlusszeichen") << u"er sagte „ja.“"_s << u"de-DE"_s << u"Er sagte „ja.“"_s;
        QTest::addRow("einfaches schlusszeichen") << u"er sagte ‚ja!‘"_s << u"de-DE"_s << u"Er sagte ‚ja!‘"_s;
        // A comma at the end was said or written on purpose as part of a list and stays without a
        // full stop behind it.
        QTest::addRow("komma am ende") << u"wir brauchen: milch, eier,"_s << u"de-DE"_s
                                       << u"Wir brauchen: milch, eier,"_s;
        // Chinese takes its own full-width marks; the next row turns a spoken question mark into
        // one as well and drops the blank before it.
        QTest::addRow("chinesisch") << u"你好"_s << u"zh-CN"_s << u"你好。"_s;
        QTest::addRow("chinesisch gesprochen") << u"ni hao question mark"_s << u"zh-CN"_s << u"Ni hao？"_s;
        // The language also steers the capital: in Turkish "i" becomes the dotted "İ".
        QTest::addRow("tuerkisch") << u"istanbul güzel"_s << u"tr-TR"_s << u"İstanbul güzel."_s;
        // The sentence begins with a digit, so there is no letter to raise, and the first letter
        // after it is not raised instead.
        QTest::addRow("zahl am anfang") << u"3 äpfel"_s << u"de-DE"_s << u"3 äpfel."_s;
        // Text of blanks alone comes back as it was and gets no mark.
        QTest::addRow("leer") << u"  "_s << u"de-DE"_s << u"  "_s;
    }

    void segmentFormatieren()
    {
        QFETCH(QString, text);
        QFETCH(QString, sprache);
        QFETCH(QString, erwartet);
        QCOMPARE(PoliturNachbereitung::segmentFormatieren(text, sprache), erwartet);
    }

    void zusammenfuegen_data()
    {
        QTest::addColumn<Segmente>("segmente");
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("erwartet");

        // Each segment holds its text and the mark said after it. The mark replaces the full stop
        // the text already ends in, so "morgen." and "?" give "morgen?" and not ".?".
        QTest::addRow("frage ersetzt punkt") << Segmente{{u"Kommst du morgen."_s, u"?"_s}, {u"Ich warte."_s, QString()}}
                                             << u"de-DE"_s << u"Kommst du morgen? Ich warte."_s;
        QTest::addRow("ausruf und absatz")
            << Segmente{{u"Toll."_s, u"!\n\n"_s}, {u"Weiter."_s, QString()}} << u"de-DE"_s << u"Toll!\n\nWeiter."_s;
        // A line break is no sentence mark: the full stop stays, and the break takes the place of
        // the blank between the segments.
        QTest::addRow("zeile") << Segmente{{u"Hallo Anna."_s, u"\n"_s}, {u"Wie geht's?"_s, QString()}} << u"de-DE"_s
                               << u"Hallo Anna.\nWie geht's?"_s;
        // All three dots go, and only the last character of the mark is written.
        QTest::addRow("letztes zeichen zaehlt") << Segmente{{u"Echt..."_s, u"?!"_s}} << u"de-DE"_s << u"Echt!"_s;
        // The mark is carried in its ordinary form and becomes full-width only here, according to
        // the language.
        QTest::addRow("chinesisch") << Segmente{{u"好。"_s, u"?"_s}} << u"zh-CN"_s << u"好？"_s;
        QTest::addRow("leer") << Segmente{} << u"de-DE"_s << QString();
    }

    void zusammenfuegen()
    {
        QFETCH(Segmente, segmente);
        QFETCH(QString, sprache);
        QFETCH(QString, erwartet);
        QCOMPARE(segmenteZusammenfuegen(segmente, sprache), erwartet);
    }

    void schlussSchritt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");
        // This step sets capitals only and adds no mark at the end. The opening quotation mark is
        // skipped, so the "g" behind it is raised.
        QTest::addRow("saetze") << u"hallo. wie geht's? „gut“, sagt sie"_s << u"Hallo. Wie geht's? „Gut“, sagt sie"_s;
        QTest::addRow("zeile") << u"eins\nzwei"_s << u"Eins\nZwei"_s;
        // A full stop after a digit does not keep the next word small in this step; the sentence
        // step further down leaves "mai" as it is.
        QTest::addRow("datum") << u"am 3. mai"_s << u"Am 3. Mai"_s;
        QTest::addRow("zahl am anfang") << u"3 äpfel"_s << u"3 äpfel"_s;
        // An abbreviation's or an initial's full stop ends no sentence.
        QTest::addRow("abkuerzung") << u"wir kommen z.B. morgen"_s << u"Wir kommen z.B. morgen"_s;
        QTest::addRow("abkuerzung klein") << u"z.b. so"_s << u"Z.b. so"_s;
        // Only the full stop after "elf" ends a sentence; "ca." and "bzw." are known
        // abbreviations, so "zehn" and "elf" stay small.
        QTest::addRow("liste") << u"ca. zehn, bzw. elf. dann"_s << u"Ca. zehn, bzw. elf. Dann"_s;
        // A single letter with a full stop is an initial, so "kommt" stays small while "sie" after
        // the real end is raised.
        QTest::addRow("initiale") << u"anna b. kommt. sie"_s << u"Anna b. kommt. Sie"_s;
        QTest::addRow("eroeffnend") << u"ja. (na gut) - und"_s << u"Ja. (Na gut) - und"_s;
        // With the German setting the capital has no dot; the separate test below runs the same
        // text as Turkish.
        QTest::addRow("tuerkisch") << u"evet. istanbul"_s << u"Evet. Istanbul"_s;
        // A full stop with a letter right after it is part of a name, never a sentence end.
        QTest::addRow("dateiname") << u"öffne win.ini"_s << u"Öffne win.ini"_s;
        QTest::addRow("adresse") << u"an info@example.com. danke"_s << u"An info@example.com. Danke"_s;
        QTest::addRow("webadresse") << u"siehe www.example.com"_s << u"Siehe www.example.com"_s;
        // Nor does a question or exclamation mark with a letter or digit right after it.
        QTest::addRow("adresse mit frage")
            << u"siehe https://beispiel.de/hilfe?seite=2"_s << u"Siehe https://beispiel.de/hilfe?seite=2"_s;
        QTest::addRow("suchanfrage") << u"such mit ?q=katze"_s << u"Such mit ?q=katze"_s;
        QTest::addRow("passwort") << u"das passwort ist abc?def"_s << u"Das passwort ist abc?def"_s;
        QTest::addRow("ausruf im wort") << u"der code lautet hallo!welt"_s << u"Der code lautet hallo!welt"_s;
        // One word holds both cases: the first "?" is followed directly by a letter and ends
        // nothing, the second is followed by a blank and starts a sentence.
        QTest::addRow("frage im wort und am ende")
            << u"geht abc?def? ja. echt! gut"_s << u"Geht abc?def? Ja. Echt! Gut"_s;
    }

    void schlussSchritt()
    {
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        QCOMPARE(PoliturNachbereitung::schlussSchritt(text, u"de-DE"_s), erwartet);
    }

    void schlussSchrittGebietsschema()
    {
        QCOMPARE(PoliturNachbereitung::schlussSchritt(u"evet. istanbul"_s, u"tr-TR"_s), u"Evet. İstanbul"_s);
    }

    void anfangNachAnrede()
    {
        // Formatting has raised the first letter, but after a salutation and its comma the body
        // goes on in lower case. The second argument tells how the word was written: "ich" brings
        // the capital back down, "Ich" leaves it.
        QCOMPARE(PoliturNachbereitung::anfangNachAnrede(u"Ich komme."_s, u"ich"_s), u"ich komme."_s);
        QCOMPARE(PoliturNachbereitung::anfangNachAnrede(u"Ich komme."_s, u"Ich"_s), u"Ich komme."_s);
        // The first character is a quotation mark and not a letter, so nothing is changed.
        QCOMPARE(PoliturNachbereitung::anfangNachAnrede(u"„Ich“"_s, u"„ich“"_s), u"„Ich“"_s);
        QCOMPARE(PoliturNachbereitung::anfangNachAnrede(QString(), u"ich"_s), QString());
    }

    void miniPolitur_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("erwartet");

        // The three blocks are separated by blank lines. The body keeps its small first letter
        // after the comma, gets its full stop, and the name moves to its own line.
        QTest::addRow("brief") << u"hallo Anna ich komme morgen später viele grüße tom"_s << u"de-DE"_s
                               << u"Hallo Anna,\n\nich komme morgen später.\n\nViele Grüße\nTom"_s;
        // With no body before it a closing is not laid out. The words are treated as a plain
        // sentence, so "grüße" and "tom" do not get capitals either.
        QTest::addRow("nur gruss") << u"viele grüße tom"_s << u"de-DE"_s << u"Viele grüße tom."_s;
        QTest::addRow("nur hallo") << u"Hallo"_s << u"de-DE"_s << u"Hallo."_s;
        // Written line breaks count as blanks and the layout is built anew: the two body sentences
        // end up on one line, and blank lines stand only around the body.
        QTest::addRow("zeilen werden blanks")
            << u"Sehr geehrte Frau Dr. Berg,\nanbei die Unterlagen.\nKönnen Sie bis Freitag antworten?\n"
               u"Vielen Dank und mit freundlichen Grüßen\nJan Weber"_s
            << u"de-DE"_s
            << u"Sehr geehrte Frau Dr. Berg,\n\nanbei die Unterlagen. Können Sie bis Freitag antworten?\n\n"
               u"Vielen Dank und mit freundlichen Grüßen\nJan Weber"_s;
        // Only a spoken paragraph makes a break inside the body. The sentence after it gets a
        // capital, while nouns such as "zeit" and "kuchen" stay as dictated.
        QTest::addRow("gesprochene zeichen")
            << u"hi Tom hast du morgen zeit fragezeichen neuer absatz ich bringe den kuchen mit lg lisa"_s << u"de-DE"_s
            << u"Hi Tom,\n\nhast du morgen zeit?\n\nIch bringe den kuchen mit.\n\nLG\nLisa"_s;
        // A closing does not depend on a salutation. "danke" stands directly before "lg" and moves
        // into the closing, so the body ends after "morgen".
        QTest::addRow("ohne anrede") << u"ich komme morgen danke lg anna"_s << u"de-DE"_s
                                     << u"Ich komme morgen.\n\nDanke, LG\nAnna"_s;
        // The hesitation sound depends on the language: "um" is dropped in English but is an
        // ordinary word in German, as in "um 8 Punkt" further down.
        QTest::addRow("englisch") << u"hi Sarah um thanks for the update i will call you tomorrow"_s << u"en-US"_s
                                  << u"Hi Sarah,\n\nthanks for the update i will call you tomorrow."_s;
        // Blanks are removed but the line break survives, so this input does not become empty.
        QTest::addRow("leer") << u" \n "_s << u"de-DE"_s << u"\n"_s;
        // Faults found on real text: no salutation made of an everyday phrase; no capital after a
        // full stop inside a name; a spoken comma after the salutation is the layout's own.
        QTest::addRow("kein gruss") << u"lieber spät als nie"_s << u"de-DE"_s << u"Lieber spät als nie."_s;
        QTest::addRow("punkt im wort") << u"schick bericht.pdf an info@example.com und www.example.com"_s << u"de-DE"_s
                                       << u"Schick bericht.pdf an info@example.com und www.example.com."_s;
        // The spoken comma and the one from the layout must not add up to two, and "Punkt" gives
        // way to the mark it names.
        QTest::addRow("komma nach anrede") << u"Hallo Anna Komma ich komme Punkt viele Grüße Tom"_s << u"de-DE"_s
                                           << u"Hallo Anna,\n\nich komme.\n\nViele Grüße\nTom"_s;
        // Thanks with their own full stop are the body, the closing keeps its block; "Liebes" greets
        // as "Liebe" does.
        QTest::addRow("dank vor gruss mit punkt")
            << u"Sehr geehrte Frau Weber vielen Dank. Mit freundlichen Grüßen Eva"_s << u"de-DE"_s
            << u"Sehr geehrte Frau Weber,\n\nvielen Dank.\n\nMit freundlichen Grüßen\nEva"_s;
        // The spoken full stop has the same effect as the written one above: the thanks end there
        // and stay in the body.
        QTest::addRow("dank vor gruss gesprochen")
            << u"Sehr geehrte Frau Weber vielen Dank Punkt mit freundlichen Grüßen Eva"_s << u"de-DE"_s
            << u"Sehr geehrte Frau Weber,\n\nvielen Dank.\n\nMit freundlichen Grüßen\nEva"_s;
        QTest::addRow("liebes team") << u"Liebes Team ich bin morgen nicht da viele Grüße Eva"_s << u"de-DE"_s
                                     << u"Liebes Team,\n\nich bin morgen nicht da.\n\nViele Grüße\nEva"_s;
        QTest::addRow("liebes it-team") << u"Liebes IT-Team ich bin morgen nicht da viele Grüße Eva"_s << u"de-DE"_s
                                        << u"Liebes IT-Team,\n\nich bin morgen nicht da.\n\nViele Grüße\nEva"_s;
        // The salutation as recognisers write it, and the body after it in lower case.
        QTest::addRow("brief klein") << u"hallo anna ich komme morgen später viele grüße tom"_s << u"de-DE"_s
                                     << u"Hallo Anna,\n\nich komme morgen später.\n\nViele Grüße\nTom"_s;
        QTest::addRow("liebe als nomen") << u"liebe ist das Wichtigste"_s << u"de-DE"_s
                                         << u"Liebe ist das Wichtigste."_s;
        QTest::addRow("lieber ist mir") << u"lieber ist mir Dienstag"_s << u"de-DE"_s << u"Lieber ist mir Dienstag."_s;
        QTest::addRow("vergleich") << u"lieber Regen als gar kein Wetter"_s << u"de-DE"_s
                                   << u"Lieber Regen als gar kein Wetter."_s;
        QTest::addRow("liebe gruesse") << u"Liebe Grüße aus Berlin"_s << u"de-DE"_s << u"Liebe Grüße aus Berlin."_s;
        QTest::addRow("kolleginnen") << u"Liebe Kolleginnen und Kollegen Komma wir treffen uns morgen Punkt"_s
                                     << u"de-DE"_s << u"Liebe Kolleginnen und Kollegen,\n\nwir treffen uns morgen."_s;
        // The first spoken comma joins the two salutations on one line; the second falls together
        // with the comma of the layout.
        QTest::addRow("zwei anreden")
            << u"liebe Frau Meier Komma lieber Herr Klein Komma ich schicke Ihnen die Unterlagen Punkt"_s << u"de-DE"_s
            << u"Liebe Frau Meier, lieber Herr Klein,\n\nich schicke Ihnen die Unterlagen."_s;
        // Any sentence mark said or written after the salutation gives way to its comma. Otherwise
        // the mark would split the greeting off as a sentence.
        QTest::addRow("ausrufezeichen nach anrede")
            << u"Hallo Anna Ausrufezeichen ich komme morgen"_s << u"de-DE"_s << u"Hallo Anna,\n\nich komme morgen."_s;
        QTest::addRow("fragezeichen nach anrede")
            << u"Hallo Anna Fragezeichen ich komme morgen"_s << u"de-DE"_s << u"Hallo Anna,\n\nich komme morgen."_s;
        // "Ich" had its capital from the sentence start only, so it is lowered once a comma stands
        // before it. "Frau" and "Sie" in the rows below have capitals of their own and keep them.
        QTest::addRow("ausrufezeichen geschrieben")
            << u"Hallo Anna! Ich komme morgen."_s << u"de-DE"_s << u"Hallo Anna,\n\nich komme morgen."_s;
        // The spoken line break is absorbed by the blank line after the salutation, and "Wie" is
        // lowered like any ordinary first word.
        QTest::addRow("zeile nach anrede") << u"Liebe Anna neue Zeile Wie geht es dir Fragezeichen"_s << u"de-DE"_s
                                           << u"Liebe Anna,\n\nwie geht es dir?"_s;
        QTest::addRow("komma vor name im gruss")
            << u"Hallo Anna Komma ich komme morgen Punkt Viele Grüße Komma Tom"_s << u"de-DE"_s
            << u"Hallo Anna,\n\nich komme morgen.\n\nViele Grüße\nTom"_s;
        // The greeting without a name still forms its own block, since a body follows the spoken
        // comma.
        QTest::addRow("komma nach hallo")
            << u"Hallo Komma wie geht es dir"_s << u"de-DE"_s << u"Hallo,\n\nwie geht es dir?"_s;
        QTest::addRow("nomen bleibt gross")
            << u"Hallo Anna! Frau Meier kommt morgen."_s << u"de-DE"_s << u"Hallo Anna,\n\nFrau Meier kommt morgen."_s;
        QTest::addRow("name wie satzanfang") << u"Sehr geehrter Herr Kurz, Ihre Kollegin hat angerufen."_s << u"de-DE"_s
                                             << u"Sehr geehrter Herr Kurz,\n\nIhre Kollegin hat angerufen."_s;
        QTest::addRow("sie bleibt gross")
            << u"Sehr geehrte Frau Berg! Sie erhalten anbei die Unterlagen."_s << u"de-DE"_s
            << u"Sehr geehrte Frau Berg,\n\nSie erhalten anbei die Unterlagen."_s;
        // An ordinal alone in a date is the day: where the sentence ends, the spoken full stop is
        // the mark; where it goes on, "Punkt" is the noun. "das" before a spoken question mark and
        // full stop is the pronoun.
        QTest::addRow("tag am ende") << u"treffen wir uns am achten Punkt"_s << u"de-DE"_s
                                     << u"Treffen wir uns am achten."_s;
        // "bis dann" is a parting phrase and not something the ordinal could belong to, so "Punkt"
        // ends the sentence and "Bis" is raised.
        QTest::addRow("tag vor abschied") << u"wir treffen uns am zwanzigsten Punkt bis dann"_s << u"de-DE"_s
                                          << u"Wir treffen uns am zwanzigsten. Bis dann."_s;
        QTest::addRow("tag vor danke") << u"zahl bitte bis zum dreißigsten Punkt danke"_s << u"de-DE"_s
                                       << u"Zahl bitte bis zum dreißigsten. Danke."_s;
        QTest::addRow("wochentag und tag")
            << u"ich komme am Dienstag den elften Punkt"_s << u"de-DE"_s << u"Ich komme am Dienstag den elften."_s;
        // Several rules meet here: "Punkt" ends the date, "bis dann" stays a sentence of the body,
        // and only "viele Grüße" opens the closing block.
        QTest::addRow("tag im brief")
            << u"Hallo Anna wir treffen uns am zwanzigsten Punkt bis dann viele Grüße Tom"_s << u"de-DE"_s
            << u"Hallo Anna,\n\nwir treffen uns am zwanzigsten. Bis dann.\n\nViele Grüße\nTom"_s;
        // Two marks are said in a row, and only the question mark is written; "das" must not turn
        // "Fragezeichen" into a noun.
        QTest::addRow("pronomen vor fragezeichen und punkt")
            << u"was ist das Fragezeichen Punkt"_s << u"de-DE"_s << u"Was ist das?"_s;
        // A verb follows, so the sentence goes on and "sechste Punkt" is a noun with its ordinal.
        // A mark here would tear it apart.
        QTest::addRow("ordnungszahl vor verb")
            << u"der sechste Punkt betrifft die Kosten"_s << u"de-DE"_s << u"Der sechste Punkt betrifft die Kosten."_s;
        QTest::addRow("ordnungszahl am satzanfang") << u"am dritten Punkt müssen wir noch arbeiten"_s << u"de-DE"_s
                                                    << u"Am dritten Punkt müssen wir noch arbeiten."_s;
        QTest::addRow("ordnungszahl vor genitiv")
            << u"zum zwölften Punkt der Tagesordnung gibt es nichts"_s << u"de-DE"_s
            << u"Zum zwölften Punkt der Tagesordnung gibt es nichts."_s;
        // Two mark words again, but the first belongs to "dem achten" and is the noun, so only the
        // second is turned into a mark.
        QTest::addRow("ordnungszahl vor fragezeichen")
            << u"was ist mit dem achten Punkt Fragezeichen"_s << u"de-DE"_s << u"Was ist mit dem achten Punkt?"_s;
        // The opposite order: "ein" makes "Fragezeichen" the noun, and "Punkt" is the mark that
        // ends the sentence.
        QTest::addRow("fragezeichen nomen vor punkt") << u"hinter das Wort gehört ein Fragezeichen Punkt"_s
                                                      << u"de-DE"_s << u"Hinter das Wort gehört ein Fragezeichen."_s;
        // The signer's name as it was written: a title keeps its full stop, a name its capitals; the
        // dictation's own end goes. An address keeps its letters after "?".
        QTest::addRow("name mit titel") << u"danke für alles mit freundlichen Grüßen Dr. Jan Weber"_s << u"de-DE"_s
                                        << u"Danke für alles.\n\nMit freundlichen Grüßen\nDr. Jan Weber"_s;
        // The full stop after a single letter belongs to the initial and stays; the one after
        // "McAllister" in the next row only ended the dictation and goes.
        QTest::addRow("name mit initiale")
            << u"bis morgen viele Grüße Tom B."_s << u"de-DE"_s << u"Bis morgen.\n\nViele Grüße\nTom B."_s;
        QTest::addRow("name wie geschrieben") << u"bis morgen viele Grüße Anna McAllister."_s << u"de-DE"_s
                                              << u"Bis morgen.\n\nViele Grüße\nAnna McAllister"_s;
        // The "?" inside the address ends nothing, so "seite" keeps its small letter; the full
        // stop is added directly behind the address, at the end of the body.
        QTest::addRow("adresse im brief")
            << u"Hallo Anna hier ist der Link https://beispiel.de/hilfe?seite=2 viele Grüße Tom"_s << u"de-DE"_s
            << u"Hallo Anna,\n\nhier ist der Link https://beispiel.de/hilfe?seite=2.\n\nViele Grüße\nTom"_s;
        QTest::addRow("passwort im brief") << u"Hallo Anna das Passwort ist abc?def!ghi viele Grüße Tom"_s << u"de-DE"_s
                                           << u"Hallo Anna,\n\ndas Passwort ist abc?def!ghi.\n\nViele Grüße\nTom"_s;
    }

    // Words joined by a hyphen (abbreviations, names, nouns) come back with the capitals of every
    // part as recognised: in a salutation, in the middle and at the start of a sentence.
    void bindestrichBehaeltGrossbuchstaben_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("wort");
        // Eleven words in ten sentences give 110 rows. Some combinations are odd German, which
        // does no harm, since only the spelling of the word is checked.
        const QStringList woerter{u"IT-Team"_s,          u"EU-Kommission"_s,      u"SPD-Fraktion"_s,
                                  u"Marketing-Team"_s,   u"Kita-Leitung"_s,       u"Anna-Lena"_s,
                                  u"Hans-Peter"_s,       u"Karl-Heinz"_s,         u"Ernst-Ludwig"_s,
                                  u"Schmidt-Rottluff"_s, u"Müller-Lüdenscheidt"_s};
        // %1 marks the place of the word: after each kind of greeting, after "und", inside a
        // sentence, at its start and after a spoken full stop.
        const QStringList saetze{u"Liebes %1 ich bin morgen nicht da"_s,
                                 u"Hallo %1 Komma wie geht es dir"_s,
                                 u"Lieber %1 wie geht es dir"_s,
                                 u"Sehr geehrte Frau %1 anbei die Unterlagen"_s,
                                 u"Guten Morgen %1 wir treffen uns morgen"_s,
                                 u"Liebe Anna und %1 wir treffen uns"_s,
                                 u"wir haben mit dem %1 gesprochen"_s,
                                 u"%1 kommt morgen"_s,
                                 u"ich komme Punkt %1 kommt morgen"_s,
                                 u"hallo anna ich habe mit %1 gesprochen viele grüße tom"_s};
        for (const QString& wort : woerter) {
            // The finished sentence is both the row name and the input. It is passed through "%s"
            // because addRow reads its first argument as a printf format.
            for (const QString& satz : saetze)
                QTest::addRow("%s", qPrintable(satz.arg(wort))) << satz.arg(wort) << wort;
        }
    }

    void bindestrichBehaeltGrossbuchstaben()
    {
        QFETCH(QString, text);
        QFETCH(QString, wort);
        const QString mail = PoliturNachbereitung::miniPolitur(text, u"de-DE"_s);
        const QString saetze = PoliturNachbereitung::miniPoliturSaetze(text, u"de-DE"_s);
        // Only the hyphenated word is searched for, not the whole result, so changes to the layout
        // do not touch this test. On failure the full text is printed.
        QVERIFY2(mail.contains(wort), qPrintable(mail));
        QVERIFY2(saetze.contains(wort), qPrintable(saetze));
    }

    void miniPolitur()
    {
        QFETCH(QString, text);
        QFETCH(QString, sprache);
        QFETCH(QString, erwartet);
        QCOMPARE(PoliturNachbereitung::miniPolitur(text, sprache), erwartet);
    }

    void miniPoliturSaetze_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("erwartet");
        // No salutation is built here: "anna" stays in lower case, the line ends in a full stop
        // instead of a comma, and the spoken line break stays a single one.
        QTest::addRow("segmente") << u"liebe anna neue zeile wie geht es dir fragezeichen"_s << u"de-DE"_s
                                  << u"Liebe anna.\nWie geht es dir?"_s;
        QTest::addRow("komma gesprochen")
            << u"okay ausrufezeichen wir sehen uns um drei"_s << u"de-DE"_s << u"Okay! Wir sehen uns um drei."_s;
        QTest::addRow("englisch") << u"what time is it question mark new line see you soon"_s << u"en-US"_s
                                  << u"What time is it?\nSee you soon."_s;
        // Empty text stays empty and gets neither a mark nor a line break.
        QTest::addRow("leer") << QString() << u"de-DE"_s << QString();
        // A full stop said after a spoken question or exclamation mark adds nothing.
        QTest::addRow("punkt nach fragezeichen")
            << u"Er machte große Augen Fragezeichen Punkt"_s << u"de-DE"_s << u"Er machte große Augen?"_s;
        QTest::addRow("punkt nach ausrufezeichen")
            << u"Wirklich Ausrufezeichen Punkt Dann komm"_s << u"de-DE"_s << u"Wirklich! Dann komm."_s;
        // The recogniser wrote its own full stop after the mark word. The whole "Punkt." goes,
        // since the sentence already ended with "?".
        QTest::addRow("punkt nach geschriebenem fragezeichen")
            << u"Kommst du? Punkt. Ich warte"_s << u"de-DE"_s << u"Kommst du? Ich warte."_s;
        // "Punkt zwölf" is a time of day, so the word is kept and begins the next sentence,
        // although it follows a spoken question mark.
        QTest::addRow("punkt zwoelf nach fragezeichen") << u"Kommst du Fragezeichen Punkt zwölf bin ich da"_s
                                                        << u"de-DE"_s << u"Kommst du? Punkt zwölf bin ich da."_s;
        // After a noun group's article the question mark said before it is the noun.
        QTest::addRow("punkt nach fragezeichen als nomen")
            << u"hinter das Wort gehört ein Fragezeichen Punkt"_s << u"de-DE"_s
            << u"Hinter das Wort gehört ein Fragezeichen."_s;
        // A spoken full stop after a digit ends the sentence; one the recogniser wrote there is an
        // ordinal's.
        QTest::addRow("punkt nach ziffer")
            << u"wir treffen uns um 8 Punkt bis dann"_s << u"de-DE"_s << u"Wir treffen uns um 8. Bis dann."_s;
        // Two full stops after the same digit: the written one belongs to the date and leaves
        // "mai" small, the spoken one ends the sentence and raises "Bis".
        QTest::addRow("datum und punkt nach ziffer") << u"wir treffen uns am 8. mai um 8 Punkt bis dann"_s << u"de-DE"_s
                                                     << u"Wir treffen uns am 8. mai um 8. Bis dann."_s;
        QTest::addRow("punkt nach ziffer vor anfuehrung")
            << u"wir treffen uns um 8 Punkt „bis“ dann"_s << u"de-DE"_s << u"Wir treffen uns um 8. „Bis“ dann."_s;
        // The lines after a line that ends with a colon are a list: no full stop that was not said,
        // up to a blank line; a line without a colon before it stays a sentence.
        QTest::addRow("liste") << u"Einkaufsliste Doppelpunkt neue Zeile Milch neue Zeile Eier neue Zeile Brot"_s
                               << u"de-DE"_s << u"Einkaufsliste:\nMilch\nEier\nBrot"_s;
        // A mark that was said is written even inside the list; only "Milch", after which nothing
        // was said, stays without one.
        QTest::addRow("liste mit gesagtem zeichen")
            << u"wir brauchen Doppelpunkt neue Zeile Milch neue Zeile Eier Fragezeichen neue Zeile Brot Punkt"_s
            << u"de-DE"_s << u"Wir brauchen:\nMilch\nEier?\nBrot."_s;
        // The spoken paragraph leaves a blank line and ends the list, so "Bis dann." is an
        // ordinary sentence with its full stop again.
        QTest::addRow("liste bis absatz")
            << u"Einkaufsliste Doppelpunkt neue Zeile Milch neue Zeile Eier neuer Absatz bis dann"_s << u"de-DE"_s
            << u"Einkaufsliste:\nMilch\nEier\n\nBis dann."_s;
        QTest::addRow("zeilen ohne liste")
            << u"ich komme später Punkt neue Zeile bis dann"_s << u"de-DE"_s << u"Ich komme später.\nBis dann."_s;
        // Short questions by their question word.
        QTest::addRow("wann") << u"wann arbeitest du eigentlich"_s << u"de-DE"_s << u"Wann arbeitest du eigentlich?"_s;
        QTest::addRow("wieviele") << u"wieviele kommen morgen"_s << u"de-DE"_s << u"Wieviele kommen morgen?"_s;
        // "wer" opens a statement here and not a question, so the short length and the question
        // word together are not enough for a question mark.
        QTest::addRow("spruch mit wer") << u"wer viel fragt ist dumm"_s << u"de-DE"_s << u"Wer viel fragt ist dumm."_s;
        // A mark inside a word ends no sentence; a spoken one before a word still does.
        QTest::addRow("adresse") << u"die Hilfe steht unter https://beispiel.de/hilfe?seite=2"_s << u"de-DE"_s
                                 << u"Die Hilfe steht unter https://beispiel.de/hilfe?seite=2."_s;
        QTest::addRow("suchanfrage") << u"hänge ?q=katze an die Adresse"_s << u"de-DE"_s
                                     << u"Hänge ?q=katze an die Adresse."_s;
        QTest::addRow("passwort") << u"das Passwort ist abc?def"_s << u"de-DE"_s << u"Das Passwort ist abc?def."_s;
        QTest::addRow("ausruf vor ziffer")
            << u"der Code ist hallo!123 und gilt"_s << u"de-DE"_s << u"Der Code ist hallo!123 und gilt."_s;
        // The spoken mark is written with a blank behind it, so it ends the sentence, unlike a "?"
        // that touches the next letter.
        QTest::addRow("gesprochen vor wort")
            << u"kommst du Fragezeichen ich warte"_s << u"de-DE"_s << u"Kommst du? Ich warte."_s;
    }

    void miniPoliturSaetze()
    {
        QFETCH(QString, text);
        QFETCH(QString, sprache);
        QFETCH(QString, erwartet);
        QCOMPARE(PoliturNachbereitung::miniPoliturSaetze(text, sprache), erwartet);
    }

    // Over generated words: a "?" or "!" followed directly by a letter or digit never gets a capital
    // after it, in any of the steps that set sentence starts; with a blank after it, the next word
    // starts a sentence.
    void zeichenImWortBeginntKeinenSatz()
    {
        // The set holds no punctuation, so the only mark in a generated word is the one put in on
        // purpose.
        const QString buchstaben = u"abcdefghijklmnopqrstuvwxyzäöüß0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"_s;
        // Without digits, which have no capital, and without "ß", which ordinary upper-casing
        // turns into "SS", raising the first letter changes exactly that letter.
        const QString kleinAnfang = u"abcdefghijklmnopqrstuvwxyzäöü"_s;
        const QStringList vorn{u"das Passwort ist"_s, u"die Adresse lautet"_s, u"schick mir bitte"_s, u"ich habe"_s,
                               u"siehe"_s};
        // The last ending is empty, so the generated word also comes to stand at the very end of
        // the text; trimmed() then removes the blank left over.
        const QStringList hinten{u"und gut"_s, u"für morgen"_s, u"bis dann"_s, QString()};
        // The fixed seed gives the same cases on every run, so a failure can be repeated. An extra
        // or moved draw changes all cases after it.
        QRandomGenerator zufall(20261219);
        const auto wort = [&](bool kleinerAnfang) {
            QString w;
            // bounded(6) yields 0 to 5, so a word has 1 to 6 characters and is never empty.
            const qsizetype laenge = 1 + zufall.bounded(6);
            for (qsizetype i = 0; i < laenge; ++i) {
                const QString& aus = i == 0 && kleinerAnfang ? kleinAnfang : buchstaben;
                // The cast selects the int overload of bounded; the sets are far too short for it
                // to lose anything.
                w += aus[zufall.bounded(int(aus.size()))];
            }
            return w;
        };
        // Runs one text through all four functions and pairs each result with the name of its
        // step, so a failure message tells which one changed the text.
        const auto schritte = [](const QString& text) {
            return QList<std::pair<QString, QString>>{
                {u"schlussSchritt"_s, PoliturNachbereitung::schlussSchritt(text, u"de-DE"_s)},
                {u"satzanfaengeGross"_s, PoliturNachbereitung::satzanfaengeGross(text, u"de-DE"_s)},
                {u"miniPoliturSaetze"_s, PoliturNachbereitung::miniPoliturSaetze(text, u"de-DE"_s)},
                {u"miniPolitur"_s, PoliturNachbereitung::miniPolitur(text, u"de-DE"_s)}};
        };
        for (int fall = 0; fall < 400; ++fall) {
            const QString zeichen = zufall.bounded(2) == 0 ? u"?"_s : u"!"_s;
            const QString links = wort(false);
            // Even cases begin with a small letter, because the second half of the loop needs a
            // letter it can see raised. Odd cases may also begin with a digit or a capital.
            const QString rechts = wort(fall % 2 == 0);
            const QString satzAnfang = vorn[zufall.bounded(int(vorn.size()))];
            const QString satzEnde = hinten[zufall.bounded(int(hinten.size()))];
            const QString imWort = links + zeichen + rechts;
            const QString text = QString(satzAnfang + u' ' + imWort + u' ' + satzEnde).trimmed();
            // The word has to come back letter for letter, its left part and the mark included,
            // wherever the step has placed it.
            for (const auto& [schritt, ergebnis] : schritte(text))
                QVERIFY2(ergebnis.contains(imWort), qPrintable(u"%1: %2 -> %3"_s.arg(schritt, text, ergebnis)));

            // The same mark before a blank ends the sentence.
            if (fall % 2 != 0)
                continue;
            // Same parts, same mark, but with a blank behind it. Only the 200 even cases get this
            // far.
            const QString getrennt =
                QString(satzAnfang + u' ' + links + zeichen + u' ' + rechts + u' ' + satzEnde).trimmed();
            // With "ab3" on the right, "? Ab3" is expected: the first letter is raised and the
            // rest must stay as it was.
            const QString gross = Schreibung::gross(rechts.left(1)) + rechts.mid(1);
            for (const auto& [schritt, ergebnis] : schritte(getrennt))
                QVERIFY2(ergebnis.contains(zeichen + u' ' + gross),
                         qPrintable(u"%1: %2 -> %3"_s.arg(schritt, getrennt, ergebnis)));
        }
    }
};

WORTFANG_TEST_MAIN(TestMiniPolitur)
#include "tst_MiniPolitur.moc"
