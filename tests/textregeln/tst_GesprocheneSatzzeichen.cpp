/*
 * Checks how spoken names of punctuation marks become the marks themselves, and when such a name
 * has to stay because the sentence uses it as a noun. Question mark, exclamation mark, colon, new
 * line and new paragraph go through gesprocheneSatzzeichen, which sees only the text. The comma
 * has its own function, gesprochenesKomma, which also takes a raw text and a language, and the
 * rows expect no change when the language is English or the raw text lacks the word. The last two
 * slots test enthaeltWort, a search for a whole word in a text.
 */
#include "TestMain.h"

#include "textregeln/GesprocheneSatzzeichen.h"

using namespace Qt::StringLiterals;
using namespace PoliturNachbereitung;

class TestGesprocheneSatzzeichen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void satzzeichen_data()
    {
        // The fetching slot looks columns up by name and type, so a renamed or retyped column has
        // to change in satzzeichen as well.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");
        QTest::addRow("allein") << u"Fragezeichen"_s << u"?"_s;
        QTest::addRow("frage") << u"Wie spät ist es Fragezeichen"_s << u"Wie spät ist es?"_s;
        QTest::addRow("gross") << u"Wie spät ist es FRAGEZEICHEN"_s << u"Wie spät ist es?"_s;
        // A line break takes the blanks on both sides with it, while a mark such as the colon in
        // "Okay: los" loses only the blank before it.
        QTest::addRow("zeile") << u"Ich komme neue Zeile Gruß"_s << u"Ich komme\nGruß"_s;
        // "Absatz" alone stays a word; only the pair "neuer Absatz" turns into two line breaks.
        QTest::addRow("absatz") << u"Absatz neuer Absatz Ende"_s << u"Absatz\n\nEnde"_s;
        QTest::addRow("wortteil") << u"Fragezeichenkette"_s << u"Fragezeichenkette"_s;
        QTest::addRow("ausruf englisch") << u"Great exclamation point"_s << u"Great!"_s;
        QTest::addRow("ausruf deutsch") << u"Toll Ausrufezeichen"_s << u"Toll!"_s;
        QTest::addRow("question mark") << u"Really Question Mark"_s << u"Really?"_s;
        QTest::addRow("doppelpunkt") << u"Okay Doppelpunkt los"_s << u"Okay: los"_s;
        QTest::addRow("komma folgt") << u"Hallo neue Zeile, Welt"_s << u"Hallo\nWelt"_s;
        // A mark the recogniser wrote directly after the spoken one gives way.
        QTest::addRow("erkannter punkt") << u"Wie geht es dir Fragezeichen."_s << u"Wie geht es dir?"_s;
        QTest::addRow("erkanntes semikolon") << u"Gut Ausrufezeichen; und"_s << u"Gut! und"_s;
        QTest::addRow("zeile mit punkt") << u"Liebe Anna neue Zeile. Wie geht's"_s << u"Liebe Anna\nWie geht's"_s;
        // Unlike a full stop or a semicolon, a question mark already written after the spoken one
        // is kept, so two stand there.
        QTest::addRow("fragezeichen bleibt") << u"Echt Fragezeichen?"_s << u"Echt??"_s;
        // The full stop is followed directly by a letter and so belongs to ".de"; dropping it as
        // in "Fragezeichen." would damage the word.
        QTest::addRow("punkt im wort") << u"Seite Fragezeichen.de"_s << u"Seite?.de"_s;
        // No spoken mark occurs here, yet the blanks around an existing line break are still
        // removed.
        QTest::addRow("alte raender") << u"a \n b"_s << u"a\nb"_s;
        // The name follows a "?" with no blank between them and stays as it is.
        QTest::addRow("ohne blank davor") << u"Hallo?Fragezeichen"_s << u"Hallo?Fragezeichen"_s;
        QTest::addRow("zweimal") << u"a Fragezeichen b Fragezeichen"_s << u"a? b?"_s;
        // The noun of a noun group stays a word, in German and English.
        QTest::addRow("nomen") << u"Dahinter steht ein großes Fragezeichen"_s
                               << u"Dahinter steht ein großes Fragezeichen"_s;
        QTest::addRow("nomen doppelpunkt")
            << u"Der zweite Doppelpunkt ist falsch"_s << u"Der zweite Doppelpunkt ist falsch"_s;
        QTest::addRow("nomen englisch") << u"Add a new line here"_s << u"Add a new line here"_s;
        // "das" after "macht" is read as a pronoun that ends the question, so the mark is meant.
        // After "auf" or "setze", in rows further down, the same "das" is the article of the noun.
        QTest::addRow("pronomen") << u"Wer macht das Fragezeichen"_s << u"Wer macht das?"_s;
        // A spoken full stop after it: the noun, named before the mark.
        QTest::addRow("nomen vor punkt") << u"Hinter das Wort gehört ein Fragezeichen Punkt"_s
                                         << u"Hinter das Wort gehört ein Fragezeichen Punkt"_s;
        QTest::addRow("nomen doppelpunkt vor punkt")
            << u"In der Mitte steht ein Doppelpunkt Punkt"_s << u"In der Mitte steht ein Doppelpunkt Punkt"_s;
        // The question mark is written, but "Punkt" stays a word: this function does not turn it
        // into a full stop.
        QTest::addRow("zeichen vor punkt") << u"Ist das so Fragezeichen Punkt"_s << u"Ist das so? Punkt"_s;
        QTest::addRow("pronomen vor punkt") << u"Was ist das Fragezeichen Punkt"_s << u"Was ist das? Punkt"_s;
        QTest::addRow("nomen nach praeposition")
            << u"Ich achte auf das Fragezeichen"_s << u"Ich achte auf das Fragezeichen"_s;
        // After a verb acting on it, a number or a quantifier: the noun.
        QTest::addRow("nomen nach verb") << u"Ich setze das Fragezeichen Punkt"_s
                                         << u"Ich setze das Fragezeichen Punkt"_s;
        QTest::addRow("nomen nach zahl") << u"Ich habe drei Fragezeichen im Kopf."_s
                                         << u"Ich habe drei Fragezeichen im Kopf."_s;
        QTest::addRow("nomen nach menge")
            << u"Viele Fragezeichen bleiben offen."_s << u"Viele Fragezeichen bleiben offen."_s;
        // The full stop stays because the name before it is a noun; it gives way only where the
        // name becomes a mark, as in the next row.
        QTest::addRow("nomen nach zahl vor punkt")
            << u"Da stehen zwei Ausrufezeichen."_s << u"Da stehen zwei Ausrufezeichen."_s;
        // "um drei" is a complete time of day, so the number does not count the question marks as
        // "drei" does in "Ich habe drei Fragezeichen".
        QTest::addRow("zahl als uhrzeit") << u"Kommst du um drei Fragezeichen."_s << u"Kommst du um drei?"_s;
        // An ordinal alone in a date is the day.
        QTest::addRow("nach tag") << u"Treffen wir uns am achten Fragezeichen"_s << u"Treffen wir uns am achten?"_s;
        // The sentence goes on after the name, so "achten" belongs to the noun; in the row before,
        // the text ends there and it is the day.
        QTest::addRow("nomen nach ordnungszahl")
            << u"Am achten Fragezeichen hängt alles"_s << u"Am achten Fragezeichen hängt alles"_s;
        // "die anderen" needs no noun where the sentence ends, only there.
        QTest::addRow("elliptisch am ende")
            << u"Was ist mit den anderen Fragezeichen"_s << u"Was ist mit den anderen?"_s;
        QTest::addRow("elliptisch vor komma") << u"Die anderen Fragezeichen, die hier stehen, sind falsch."_s
                                              << u"Die anderen Fragezeichen, die hier stehen, sind falsch."_s;
    }

    void satzzeichen()
    {
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        QCOMPARE(gesprocheneSatzzeichen(text), erwartet);
    }

    void komma_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("roh");
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("erwartet");
        // Shared by most rows. The capital "Komma" also shows that the raw text is matched without
        // regard to case, since the texts mostly have "komma".
        const QString roh = u"ich sage Komma"_s;
        QTest::addRow("englisch") << u"ja komma nein"_s << roh << u"en-US"_s << u"ja komma nein"_s;
        QTest::addRow("roh ohne wort") << u"ja komma nein"_s << u"ja nein"_s << u"de-DE"_s << u"ja komma nein"_s;
        // "Kommata" does not count as the word "Komma", so the raw text gives no evidence and
        // nothing changes.
        QTest::addRow("roh mit kommata") << u"ja komma nein"_s << u"Kommata"_s << u"de-DE"_s << u"ja komma nein"_s;
        QTest::addRow("einfach") << u"ja komma nein"_s << roh << u"de-DE"_s << u"ja, nein"_s;
        QTest::addRow("nomen") << u"das komma muss weg"_s << roh << u"de-DE"_s << u"das komma muss weg"_s;
        QTest::addRow("gross") << u"Er sagt Komma Punkt"_s << roh << u"de-DE"_s << u"Er sagt Komma Punkt"_s;
        // A full stop before the spoken comma is replaced when the next word is in lower case:
        // "Gut. Komma aber" becomes "Gut, aber". With "Aber" in the next row the sentence end
        // counts as real and all stays.
        QTest::addRow("falsches ende") << u"Gut. Komma aber"_s << roh << u"de-DE"_s << u"Gut, aber"_s;
        QTest::addRow("falsches ende gross") << u"Gut. Komma Aber"_s << roh << u"de-DE"_s << u"Gut. Komma Aber"_s;
        // The comma already written after the spoken one is not doubled: full stop, word and comma
        // together leave a single comma.
        QTest::addRow("falsches ende mit zeichen") << u"Ja. Komma, und dann"_s << roh << u"de"_s << u"Ja, und dann"_s;
        QTest::addRow("kette") << u"a komma b komma c"_s << roh << u"de-DE"_s << u"a, b, c"_s;
        // Only the whole word counts, so "komme" is left alone; "de-AT" shows that German is not
        // tied to one region.
        QTest::addRow("verb") << u"ich komme komma aber"_s << roh << u"de-AT"_s << u"ich komme, aber"_s;
        QTest::addRow("ein komma fehlt") << u"ein komma fehlt"_s << roh << u"de-DE"_s << u"ein komma fehlt"_s;
        // The exception looks at the whole word, also when it begins with a capital.
        // After a verb's particle a clause begins: the spoken word was a comma.
        QTest::addRow("partikel vor satz") << u"die nacht tritt ein komma da niemand kommt"_s << roh << u"de-DE"_s
                                           << u"die nacht tritt ein, da niemand kommt"_s;
        // Here "da" is followed by "oben" and names a place, so no clause begins and "ein komma"
        // stays article and noun, unlike the row before.
        QTest::addRow("da als ort") << u"ein komma da oben fehlt"_s << roh << u"de-DE"_s
                                    << u"ein komma da oben fehlt"_s;
        QTest::addRow("Das am satzanfang") << u"Das komma fehlt"_s << roh << u"de-DE"_s << u"Das komma fehlt"_s;
        QTest::addRow("Ein am satzanfang") << u"Ein komma fehlt"_s << roh << u"de-DE"_s << u"Ein komma fehlt"_s;
        QTest::addRow("name davor") << u"Ich sehe Anna komma und dann"_s << roh << u"de-DE"_s
                                    << u"Ich sehe Anna, und dann"_s;
        // Between two numbers the spoken word is the decimal comma and keeps the number's value, as
        // on the rule road; after a number before a word it is the mark.
        QTest::addRow("note") << u"Die Note ist eins komma drei."_s << u"die note ist eins komma drei"_s << u"de-DE"_s
                              << u"Die Note ist eins komma drei."_s;
        // The number stays in words; this function writes no digits, it only has to leave the
        // spoken decimal comma alone.
        QTest::addRow("liter") << u"null komma fünf Liter"_s << u"null komma fünf liter"_s << u"de-DE"_s
                               << u"null komma fünf Liter"_s;
        QTest::addRow("zahl vor wort") << u"ich nehme zwei komma aber nur heute"_s << roh << u"de-DE"_s
                                       << u"ich nehme zwei, aber nur heute"_s;
    }

    void komma()
    {
        QFETCH(QString, text);
        QFETCH(QString, roh);
        QFETCH(QString, sprache);
        QFETCH(QString, erwartet);
        QCOMPARE(gesprochenesKomma(text, roh, sprache), erwartet);
    }

    void ganzesWort_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enthalten");
        QTest::addRow("mit komma") << u"Komma, bitte"_s << true;
        QTest::addRow("klammer") << u"(komma)"_s << true;
        QTest::addRow("kommata") << u"Kommata"_s << false;
        // A hyphen, an underscore and a digit next to the letters all make a longer word, whereas
        // a comma or a bracket ends it.
        QTest::addRow("bindestrich") << u"Komma-Regel"_s << false;
        QTest::addRow("unterstrich") << u"_komma"_s << false;
        QTest::addRow("ziffer") << u"komma2"_s << false;
        // The "ü" has to count as a letter; a word boundary that knew only ASCII would find
        // "komma" here.
        QTest::addRow("umlaut davor") << u"ükomma"_s << false;
    }

    void ganzesWort()
    {
        QFETCH(QString, text);
        QFETCH(bool, enthalten);
        // The word comes first and the text second. Both are strings, so swapped arguments would
        // still compile.
        QCOMPARE(enthaeltWort(u"komma"_s, text), enthalten);
    }

    void wortWirdWoertlichGesucht()
    {
        // Callers pass plain words, but a mark in one must not act as a pattern.
        QVERIFY(!enthaeltWort(u"a.c"_s, u"abc"_s));
        // The dot matches itself, while the line before shows that it does not stand for just any
        // character.
        QVERIFY(enthaeltWort(u"a.c"_s, u"x a.c y"_s));
        // Taken as a pattern, the open bracket would be invalid; as plain text it is simply not
        // found.
        QVERIFY(!enthaeltWort(u"(x"_s, u"y"_s));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the .moc file has to be included after it,
// or its meta-object code would be missing at link time.
WORTFANG_TEST_MAIN(TestGesprocheneSatzzeichen)
#include "tst_GesprocheneSatzzeichen.moc"
