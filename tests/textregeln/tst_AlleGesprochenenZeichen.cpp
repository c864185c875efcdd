#include "TestMain.h"

#include "textregeln/AlleGesprochenenZeichen.h"
#include "textregeln/MiniPolitur.h"
#include "textregeln/Schreibung.h"

using namespace Qt::StringLiterals;
using namespace PoliturNachbereitung;

// Spoken marks as a real recogniser writes them (capitalised, often with its own mark after them),
// turned into marks on the rule road; and the words that stay words beside them.
class TestAlleGesprochenenZeichen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void zeichen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");
        QTest::addRow("komma gross") << u"Wie geht es dir Komma alles gut"_s << u"Wie geht es dir, alles gut"_s;
        QTest::addRow("komma klein") << u"ja komma nein"_s << u"ja, nein"_s;
        QTest::addRow("komma mit eigenem komma") << u"Hallo Komma, wie geht's"_s << u"Hallo, wie geht's"_s;
        QTest::addRow("komma nach falschem ende") << u"Ja. Komma und dann"_s << u"Ja, und dann"_s;
        QTest::addRow("komma am ende") << u"Gut Komma"_s << u"Gut,"_s;
        QTest::addRow("komma als nomen") << u"Hier fehlt ein Komma und"_s << u"Hier fehlt ein Komma und"_s;
        QTest::addRow("komma als nomen gross") << u"Das Komma muss weg"_s << u"Das Komma muss weg"_s;
        // "Komma" is the noun only where a noun can stand: a clause after it shows a spoken comma
        // after a verb's particle or a pronoun.
        QTest::addRow("komma nach partikel")
            << u"die Nacht tritt ein Komma da niemand kommt"_s << u"die Nacht tritt ein, da niemand kommt"_s;
        QTest::addRow("komma vor relativsatz") << u"Manche sind auf das Komma was sie wissen Komma stolz"_s
                                               << u"Manche sind auf das, was sie wissen, stolz"_s;
        QTest::addRow("komma vor dass") << u"heißt das Komma daß es stimmt"_s << u"heißt das, daß es stimmt"_s;
        QTest::addRow("komma vor pronomen")
            << u"Das fällt ihm auf Komma sie gehen"_s << u"Das fällt ihm auf, sie gehen"_s;
        QTest::addRow("komma vor relativ mit praeposition")
            << u"Wohl dem Komma der im Brett ein Astloch hat"_s << u"Wohl dem, der im Brett ein Astloch hat"_s;
        QTest::addRow("komma vor relativ mit praeposition davor")
            << u"ist das Komma für das du keine Zeit hast"_s << u"ist das, für das du keine Zeit hast"_s;
        QTest::addRow("komma vor welches") << u"ist das Komma welches du suchst"_s << u"ist das, welches du suchst"_s;
        QTest::addRow("komma nomen vor praeposition")
            << u"ein Komma für das Protokoll"_s << u"ein Komma für das Protokoll"_s;
        QTest::addRow("komma nomen vor genitiv") << u"das Komma der Zahl fehlt"_s << u"das Komma der Zahl fehlt"_s;
        QTest::addRow("komma nomen vor ort") << u"ein Komma da oben fehlt"_s << u"ein Komma da oben fehlt"_s;
        QTest::addRow("komma nomen am ende") << u"nach dem Komma"_s << u"nach dem Komma"_s;
        QTest::addRow("komma allein") << u"Komma"_s << u"Komma"_s;
        QTest::addRow("dezimal") << u"drei Komma fünf Prozent"_s << u"drei Komma fünf Prozent"_s;
        QTest::addRow("dezimal note") << u"Die Note ist eins Komma drei."_s << u"Die Note ist eins Komma drei."_s;
        QTest::addRow("dezimal null") << u"null Komma fünf Liter"_s << u"null Komma fünf Liter"_s;
        // A postcode and its town after a house number: no decimal.
        QTest::addRow("komma vor postleitzahl")
            << u"Gartenstraße 5 Komma 10115 Berlin"_s << u"Gartenstraße 5, 10115 Berlin"_s;
        // Between numbers in digits "Komma" is the decimal comma, also with five places (no postcode
        // without a town after it); where numbers are listed it stays a word.
        QTest::addRow("dezimal mit fuenf stellen") << u"das ist 3 Komma 14159 genau"_s << u"das ist 3,14159 genau"_s;
        QTest::addRow("dezimal in ziffern")
            << u"der Wert liegt bei 3 Komma 5 Prozent"_s << u"der Wert liegt bei 3,5 Prozent"_s;
        QTest::addRow("zwei dezimalzahlen")
            << u"zwischen 3 Komma 5 und 4 Komma 5 Prozent"_s << u"zwischen 3,5 und 4,5 Prozent"_s;
        QTest::addRow("aufzaehlung in ziffern") << u"die Zimmer 3 Komma 5 und 7"_s << u"die Zimmer 3 Komma 5 und 7"_s;
        QTest::addRow("kommata") << u"zwei Kommata"_s << u"zwei Kommata"_s;
        QTest::addRow("punkt im satz") << u"Ich komme morgen Punkt bis dann"_s << u"Ich komme morgen. bis dann"_s;
        QTest::addRow("punkt mit eigenem punkt") << u"Ich komme Punkt. Bis dann"_s << u"Ich komme. Bis dann"_s;
        QTest::addRow("punkt am ende") << u"Das war's Punkt"_s << u"Das war's."_s;
        // Said twice after a word that is no article: two marks make one.
        QTest::addRow("punkt zweimal") << u"ich komme Punkt Punkt"_s << u"ich komme."_s;
        QTest::addRow("punkt zweimal im satz") << u"ich komme Punkt Punkt bis dann"_s << u"ich komme. bis dann"_s;
        QTest::addRow("punkt zweimal mit eigenem punkt") << u"ich komme Punkt. Punkt"_s << u"ich komme."_s;
        // Three make the ellipsis.
        QTest::addRow("punkt dreimal") << u"ich weiß nicht Punkt Punkt Punkt"_s << u"ich weiß nicht..."_s;
        QTest::addRow("punkt dreimal im satz")
            << u"ich weiß nicht Punkt Punkt Punkt vielleicht"_s << u"ich weiß nicht... vielleicht"_s;
        QTest::addRow("punkt als nomen") << u"Der Punkt ist wichtig"_s << u"Der Punkt ist wichtig"_s;
        QTest::addRow("punkt nach artikel") << u"das ist ein Punkt für dich"_s << u"das ist ein Punkt für dich"_s;
        QTest::addRow("punkt nach adjektiv") << u"ein wichtiger Punkt bleibt"_s << u"ein wichtiger Punkt bleibt"_s;
        QTest::addRow("punkt nach gewissen")
            << u"bis zu einem gewissen Punkt stimmt das"_s << u"bis zu einem gewissen Punkt stimmt das"_s;
        QTest::addRow("punkt nach superlativ")
            << u"der höchste Punkt des Berges ist schön"_s << u"der höchste Punkt des Berges ist schön"_s;
        // A noun written with its capital ("Gewissen") is no adjective, though its letters would make
        // one; at a sentence start the capital shows nothing.
        QTest::addRow("punkt nach nomen wie adjektiv")
            << u"ich folge meinem Gewissen Punkt bis dann"_s << u"ich folge meinem Gewissen. bis dann"_s;
        QTest::addRow("punkt nach adjektiv am anfang") << u"Erster Punkt erledigt"_s << u"Erster Punkt erledigt"_s;
        QTest::addRow("punkt nach adjektiv am satzanfang")
            << u"Gut. Erster Punkt erledigt"_s << u"Gut. Erster Punkt erledigt"_s;
        QTest::addRow("punkt fuer punkt")
            << u"wir gehen das Punkt für Punkt durch"_s << u"wir gehen das Punkt für Punkt durch"_s;
        QTest::addRow("punkt uhrzeit") << u"wir kommen Punkt zwölf"_s << u"wir kommen Punkt zwölf"_s;
        QTest::addRow("punkt ziffer") << u"siehe Punkt 3"_s << u"siehe Punkt 3"_s;
        QTest::addRow("punkt nach zahl") << u"um drei Punkt bis dann"_s << u"um drei. bis dann"_s;
        QTest::addRow("punkt nach ziffer") << u"um 8 Punkt bis dann"_s << u"um 8. bis dann"_s;
        QTest::addRow("punkt zwischen zahlen") << u"Version 2 Punkt 0"_s << u"Version 2 Punkt 0"_s;
        QTest::addRow("punkt nach ordnungszahl") << u"der 4. Punkt fehlt"_s << u"der 4. Punkt fehlt"_s;
        // Every ordinal is an adjective before it, also one said from "sechste" on.
        QTest::addRow("punkt nach dritte") << u"der dritte Punkt fehlt"_s << u"der dritte Punkt fehlt"_s;
        QTest::addRow("punkt nach sechste")
            << u"der sechste Punkt betrifft die Kosten"_s << u"der sechste Punkt betrifft die Kosten"_s;
        QTest::addRow("punkt nach zehnte") << u"der zehnte Punkt fehlt"_s << u"der zehnte Punkt fehlt"_s;
        QTest::addRow("punkt nach zwoelften")
            << u"zum zwölften Punkt der Tagesordnung"_s << u"zum zwölften Punkt der Tagesordnung"_s;
        QTest::addRow("punkt nach zwanzigste")
            << u"der zwanzigste Punkt ist neu"_s << u"der zwanzigste Punkt ist neu"_s;
        QTest::addRow("punkt nach ordnungszahl ohne artikel")
            << u"sechster Punkt die Kosten"_s << u"sechster Punkt die Kosten"_s;
        QTest::addRow("punkt nach ordnungszahl mit endung") << u"der 4te Punkt fehlt"_s << u"der 4te Punkt fehlt"_s;
        QTest::addRow("punkt nach ziffernordnungszahl ohne artikel")
            << u"4ter Punkt die Kosten"_s << u"4ter Punkt die Kosten"_s;
        QTest::addRow("punkt nach zweistelliger ordnungszahl")
            << u"12ter Punkt die Kosten"_s << u"12ter Punkt die Kosten"_s;
        // An ordinal alone in a date is the day: before thanks or a farewell the spoken full stop
        // ends the sentence; where the sentence goes on it is the noun.
        QTest::addRow("punkt nach tag vor abschied")
            << u"wir treffen uns am zwanzigsten Punkt bis dann"_s << u"wir treffen uns am zwanzigsten. bis dann"_s;
        QTest::addRow("punkt nach dritten tag vor abschied")
            << u"wir treffen uns am dritten Punkt bis dann"_s << u"wir treffen uns am dritten. bis dann"_s;
        QTest::addRow("punkt nach tag vor danke")
            << u"zahl bitte bis zum dreißigsten Punkt danke"_s << u"zahl bitte bis zum dreißigsten. danke"_s;
        QTest::addRow("punkt nach ordnungszahl satz geht weiter")
            << u"am dritten Punkt müssen wir noch arbeiten"_s << u"am dritten Punkt müssen wir noch arbeiten"_s;
        // "achten" is a verb too; a noun that ends like an ordinal is none.
        QTest::addRow("punkt nach verb wie ordnungszahl")
            << u"darauf müssen wir achten Punkt bis dann"_s << u"darauf müssen wir achten. bis dann"_s;
        QTest::addRow("punkt nach jahrzehnte") << u"der Jahrzehnte Punkt bis dann"_s << u"der Jahrzehnte. bis dann"_s;
        QTest::addRow("semikolon") << u"erstens Semikolon zweitens"_s << u"erstens; zweitens"_s;
        QTest::addRow("strich") << u"ich komme Gedankenstrich vielleicht"_s << u"ich komme – vielleicht"_s;
        QTest::addRow("klammern") << u"das ist Klammer auf sehr Klammer zu wichtig"_s << u"das ist (sehr) wichtig"_s;
        QTest::addRow("klammer am anfang") << u"Klammer auf vorläufig Klammer zu"_s << u"(vorläufig)"_s;
        QTest::addRow("klammer als nomen") << u"die Klammer auf dem Tisch"_s << u"die Klammer auf dem Tisch"_s;
        QTest::addRow("anfuehrung") << u"er sagte Anführungszeichen ja Anführungszeichen und ging"_s
                                    << u"er sagte „ja“ und ging"_s;
        QTest::addRow("anfuehrung auf zu")
            << u"das Wort Anführungszeichen unten Test Anführungszeichen oben ist"_s << u"das Wort „Test“ ist"_s;
        QTest::addRow("zeile und frage") << u"Hallo neue Zeile wie geht's Fragezeichen"_s << u"Hallo\nwie geht's?"_s;
        QTest::addRow("doppelpunkt gross") << u"Wichtig Doppelpunkt morgen"_s << u"Wichtig: morgen"_s;
        // A mark word after an article, then the spoken full stop: the noun, then the mark.
        QTest::addRow("fragezeichen nomen vor punkt")
            << u"hinter das Wort gehört ein Fragezeichen Punkt"_s << u"hinter das Wort gehört ein Fragezeichen."_s;
        QTest::addRow("doppelpunkt nomen vor punkt")
            << u"in der Mitte steht ein Doppelpunkt Punkt"_s << u"in der Mitte steht ein Doppelpunkt."_s;
        QTest::addRow("anfuehrung vor punkt")
            << u"er sagte Anführungszeichen ja Anführungszeichen Punkt"_s << u"er sagte „ja“."_s;
        // After "das" as a pronoun the full stop said after a question mark adds nothing.
        QTest::addRow("fragezeichen pronomen vor punkt") << u"was ist das Fragezeichen Punkt"_s << u"was ist das?"_s;
        QTest::addRow("kein wort") << u"Kommando Punktzahl"_s << u"Kommando Punktzahl"_s;
    }

    void zeichen()
    {
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        QCOMPARE(alleGesprochenenZeichen(text, u"de-DE"_s), erwartet);
    }

    // The German words are German only; the marks of every language stay.
    void andereSprache()
    {
        QCOMPARE(alleGesprochenenZeichen(u"one Komma two question mark"_s, u"en-US"_s), u"one Komma two?"_s);
    }

    // Every mark word as the noun of a noun group, in the middle and at the end of a sentence, stays
    // a word on the rule road; the same word without such a group before it stays a mark.
    void nomen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("erwartet");
        const QString de = u"de-DE"_s;
        const QString en = u"en-US"_s;
        auto zeile = [](const char* name, const QString& text, const QString& sprache, const QString& erwartet) {
            QTest::addRow("%s", name) << text << sprache << erwartet;
        };
        zeile("punkt mitte", u"der wichtigste Punkt ist die Zeit"_s, de, u"Der wichtigste Punkt ist die Zeit."_s);
        zeile("punkt mitte superlativ", u"der höchste Punkt des Berges ist schön"_s, de,
              u"Der höchste Punkt des Berges ist schön."_s);
        zeile("punkt mitte gewissen", u"bis zu einem gewissen Punkt stimmt das"_s, de,
              u"Bis zu einem gewissen Punkt stimmt das."_s);
        zeile("punkt zeichen nach nomen wie adjektiv", u"ich folge meinem Gewissen Punkt bis dann"_s, de,
              u"Ich folge meinem Gewissen. Bis dann."_s);
        // Every ordinal, in words or digits, is an adjective before "Punkt".
        zeile("punkt mitte dritte", u"der dritte Punkt betrifft die Kosten Punkt"_s, de,
              u"Der dritte Punkt betrifft die Kosten."_s);
        zeile("punkt mitte sechste", u"der sechste Punkt betrifft die Kosten Punkt"_s, de,
              u"Der sechste Punkt betrifft die Kosten."_s);
        zeile("punkt mitte zwoelften", u"zum zwölften Punkt der Tagesordnung gibt es nichts Punkt"_s, de,
              u"Zum zwölften Punkt der Tagesordnung gibt es nichts."_s);
        zeile("punkt mitte zehnte", u"der zehnte Punkt fehlt"_s, de, u"Der zehnte Punkt fehlt."_s);
        zeile("punkt mitte zwanzigste", u"der zwanzigste Punkt ist neu"_s, de, u"Der zwanzigste Punkt ist neu."_s);
        zeile("punkt ende achten", u"was ist mit dem achten Punkt Fragezeichen"_s, de,
              u"Was ist mit dem achten Punkt?"_s);
        zeile("punkt ende ziffer", u"was ist mit dem 8. Punkt Fragezeichen"_s, de, u"Was ist mit dem 8. Punkt?"_s);
        zeile("punkt mitte nach am", u"am dritten Punkt müssen wir noch arbeiten"_s, de,
              u"Am dritten Punkt müssen wir noch arbeiten."_s);
        // An ordinal alone in a date ("am achten", "bis zum dreißigsten", "Dienstag den elften")
        // is the day; where the sentence ends after it, the spoken full stop is the mark.
        zeile("punkt zeichen nach tag", u"treffen wir uns am achten Punkt"_s, de, u"Treffen wir uns am achten."_s);
        zeile("punkt zeichen nach tag mit eigenem punkt", u"treffen wir uns am achten Punkt."_s, de,
              u"Treffen wir uns am achten."_s);
        zeile("punkt zeichen nach tag vor abschied", u"wir treffen uns am zwanzigsten Punkt bis dann"_s, de,
              u"Wir treffen uns am zwanzigsten. Bis dann."_s);
        zeile("punkt zeichen nach erstem tag vor abschied", u"wir treffen uns am ersten Punkt bis bald"_s, de,
              u"Wir treffen uns am ersten. Bis bald."_s);
        zeile("punkt zeichen nach bis zum tag vor danke", u"zahl bitte bis zum dreißigsten Punkt danke"_s, de,
              u"Zahl bitte bis zum dreißigsten. Danke."_s);
        zeile("punkt zeichen nach wochentag und tag", u"ich komme am Dienstag den elften Punkt"_s, de,
              u"Ich komme am Dienstag den elften."_s);
        // A new sentence after the day ends it as well: a subject, an answer, a farewell after the
        // recogniser's comma; a day in digits too, its full stop then the sentence's.
        zeile("punkt zeichen nach tag vor satz", u"wir sehen uns am zwölften Punkt ich bringe Kuchen mit Punkt"_s, de,
              u"Wir sehen uns am zwölften. Ich bringe Kuchen mit."_s);
        zeile("punkt zeichen nach tag vor antwort", u"wir treffen uns am achten Punkt okay Fragezeichen"_s, de,
              u"Wir treffen uns am achten. Okay?"_s);
        zeile("punkt zeichen nach tag vor komma", u"Wir treffen uns am zwanzigsten Punkt, bis dann."_s, de,
              u"Wir treffen uns am zwanzigsten. Bis dann."_s);
        zeile("punkt zeichen nach tag in ziffern", u"Treffen wir uns am 8. Punkt."_s, de, u"Treffen wir uns am 8."_s);
        zeile("punkt zeichen nach tag in ziffern vor satz", u"wir sehen uns am 8. Punkt wir freuen uns"_s, de,
              u"Wir sehen uns am 8. Wir freuen uns."_s);
        zeile("punkt nomen nach tag vor genitiv", u"am achten Punkt der Tagesordnung reden wir"_s, de,
              u"Am achten Punkt der Tagesordnung reden wir."_s);
        // Whatever opens a sentence of its own after the day ends the one before: an imperative,
        // thanks, an article, an adverb, also after the recogniser's comma. A verb that goes on a
        // fronted phrase, a genitive or a preposition keeps the noun.
        zeile("punkt zeichen nach tag vor befehl", u"die Party ist am siebzehnten Punkt bring gute Laune mit"_s, de,
              u"Die Party ist am siebzehnten. Bring gute Laune mit."_s);
        zeile("punkt zeichen nach tag vor vielen dank", u"zahlbar bis zum fünfundzwanzigsten Punkt vielen Dank"_s, de,
              u"Zahlbar bis zum fünfundzwanzigsten. Vielen Dank."_s);
        zeile("punkt zeichen nach tag vor artikel", u"am neunzehnten Punkt die Vertretung macht Jana"_s, de,
              u"Am neunzehnten. Die Vertretung macht Jana."_s);
        zeile("punkt zeichen nach tag vor komma und adverb", u"am zehnten Punkt, dann sehen wir weiter"_s, de,
              u"Am zehnten. Dann sehen wir weiter."_s);
        // A pronoun that stands alone as the subject begins one; before a noun it is its article.
        zeile("punkt zeichen nach tag vor pronomen",
              u"wir feiern am dreiundzwanzigsten Punkt jeder bringt etwas mit Punkt"_s, de,
              u"Wir feiern am dreiundzwanzigsten. Jeder bringt etwas mit."_s);
        zeile("punkt nomen nach tag vor genitiv mit jeder", u"am dritten Punkt jeder Liste steht ein Name"_s, de,
              u"Am dritten Punkt jeder Liste steht ein Name."_s);
        zeile("punkt nomen nach tag vor genitiv am ende", u"am zweiten Punkt der Tagesordnung"_s, de,
              u"Am zweiten Punkt der Tagesordnung."_s);
        zeile("punkt nomen nach tag vor verb", u"am dritten Punkt hängt alles"_s, de,
              u"Am dritten Punkt hängt alles."_s);
        zeile("punkt nomen nach tag vor verb in der mehrzahl", u"am dritten Punkt arbeiten alle zusammen"_s, de,
              u"Am dritten Punkt arbeiten alle zusammen."_s);
        zeile("punkt nomen nach tag vor relativsatz", u"am zehnten Punkt, den wir besprochen haben, hängt alles"_s, de,
              u"Am zehnten Punkt, den wir besprochen haben, hängt alles."_s);
        zeile("punkt nomen nach tag vor praeposition", u"der dritte Punkt auf der Liste"_s, de,
              u"Der dritte Punkt auf der Liste."_s);
        // After a verb's particle an adverb opens a new sentence as a subject does; after "ein" as
        // an article the sentence goes on.
        zeile("punkt zeichen nach partikel ein vor adverb", u"ich packe heute Abend ein Punkt morgen geht es los"_s, de,
              u"Ich packe heute Abend ein. Morgen geht es los."_s);
        zeile("punkt zeichen nach partikel auf vor adverb", u"ich stehe morgen früh auf punkt dann fahren wir los"_s,
              de, u"Ich stehe morgen früh auf. Dann fahren wir los."_s);
        // A verb before its subject after the particle begins a new sentence too: a question, or a
        // clause with one word before its verb.
        zeile("punkt zeichen nach partikel vor frage",
              u"ich bringe den Kuchen mit Punkt kannst du Getränke besorgen Fragezeichen"_s, de,
              u"Ich bringe den Kuchen mit. Kannst du Getränke besorgen?"_s);
        zeile("punkt zeichen nach partikel vor verb und subjekt",
              u"wir stehen um sechs auf Punkt Frühstück gibt es unterwegs Punkt"_s, de,
              u"Wir stehen um sechs auf. Frühstück gibt es unterwegs."_s);
        zeile("punkt nomen nach artikel ein vor adverb", u"hier fehlt ein Punkt dann passt es"_s, de,
              u"Hier fehlt ein Punkt dann passt es."_s);
        zeile("punkt nomen nach noch ein vor adverb", u"da fehlt noch ein Punkt morgen schaue ich nochmal"_s, de,
              u"Da fehlt noch ein Punkt morgen schaue ich nochmal."_s);
        zeile("punkt nomen nach ob ein", u"ich weiß nicht ob ein Punkt fehlt"_s, de,
              u"Ich weiß nicht ob ein Punkt fehlt."_s);
        zeile("punkt nomen vor uhrzeit", u"der Film beginnt um Punkt acht"_s, de, u"Der Film beginnt um Punkt acht."_s);
        zeile("punkt nomen auf den punkt", u"auf den Punkt gebracht"_s, de, u"Auf den Punkt gebracht."_s);
        zeile("punkt fuer punkt allein", u"Punkt für Punkt"_s, de, u"Punkt für Punkt."_s);
        // A surname after "Herr" or "Frau" as a title; after the noun "Frau" the mark.
        zeile("punkt name nach herr", u"Herr Punkt hat angerufen"_s, de, u"Herr Punkt hat angerufen."_s);
        zeile("punkt name nach frau", u"Hallo Frau Punkt wie geht es Ihnen"_s, de,
              u"Hallo Frau Punkt wie geht es Ihnen."_s);
        zeile("komma name nach frau", u"Frau Komma hat abgesagt Punkt"_s, de, u"Frau Komma hat abgesagt."_s);
        zeile("komma name nach frau mitte", u"ich habe mit Frau Komma gesprochen Punkt"_s, de,
              u"Ich habe mit Frau Komma gesprochen."_s);
        // After a salutation's opener and before a clause "Komma" is the comma of the address.
        zeile("komma zeichen nach anrede und frau", u"Sehr geehrte Frau Komma anbei die Unterlagen"_s, de,
              u"Sehr geehrte Frau, anbei die Unterlagen."_s);
        zeile("komma zeichen nach herr vor satz", u"Herr Komma du hast mir das Können genommen Punkt"_s, de,
              u"Herr, du hast mir das Können genommen."_s);
        zeile("punkt zeichen nach meiner frau", u"ich komme mit meiner Frau Punkt bis dann"_s, de,
              u"Ich komme mit meiner Frau. Bis dann."_s);
        zeile("punkt zeichen nach frau am ende", u"das sagte eine blinde Frau Punkt"_s, de,
              u"Das sagte eine blinde Frau."_s);
        zeile("fragezeichen zeichen nach tag", u"treffen wir uns am achten Fragezeichen"_s, de,
              u"Treffen wir uns am achten?"_s);
        // Said twice, the first is the noun; without "bis" or a weekday before it "zum" and "den"
        // begin the noun's group.
        zeile("punkt doppelt nach tag", u"treffen wir uns am achten Punkt Punkt"_s, de,
              u"Treffen wir uns am achten Punkt."_s);
        zeile("punkt ende nach zum ordnungszahl", u"kommen wir zum dritten Punkt"_s, de,
              u"Kommen wir zum dritten Punkt."_s);
        zeile("punkt ende nach den ordnungszahl", u"wir besprechen den elften Punkt"_s, de,
              u"Wir besprechen den elften Punkt."_s);
        zeile("punkt ende nach ziffer", u"das ist der 4. Punkt"_s, de, u"Das ist der 4. Punkt."_s);
        // "Punkt für Punkt": one after the other.
        zeile("punkt fuer punkt", u"wir gehen das Punkt für Punkt durch"_s, de,
              u"Wir gehen das Punkt für Punkt durch."_s);
        zeile("punkt fuer punkt ende", u"ich prüfe das Punkt für Punkt"_s, de, u"Ich prüfe das Punkt für Punkt."_s);
        // Three spoken full stops are the ellipsis; two after a word that is no article one stop.
        zeile("punkt dreimal", u"ich weiß nicht Punkt Punkt Punkt"_s, de, u"Ich weiß nicht..."_s);
        zeile("punkt ende", u"das ist ein guter Punkt"_s, de, u"Das ist ein guter Punkt."_s);
        zeile("punkt ende und zeichen", u"das ist ein guter Punkt Punkt"_s, de, u"Das ist ein guter Punkt."_s);
        zeile("punkt klein", u"der wichtigste punkt ist die zeit"_s, de, u"Der wichtigste punkt ist die zeit."_s);
        zeile("punkt zeichen vor zeile", u"ich komme später Punkt neue Zeile bis dann"_s, de,
              u"Ich komme später.\nBis dann."_s);
        zeile("punkt zeichen nach zahl", u"wir treffen uns um drei Punkt"_s, de, u"Wir treffen uns um drei."_s);
        zeile("punkt zeichen nach adverb", u"das ist gut Punkt bis morgen"_s, de, u"Das ist gut. Bis morgen."_s);
        zeile("punkt zeichen superlativ", u"so gefällt es mir am besten Punkt danke"_s, de,
              u"So gefällt es mir am besten. Danke."_s);
        // Said twice after an article: the first is the noun, the second the mark.
        zeile("punkt doppelt nach artikel", u"mach einen Punkt Punkt"_s, de, u"Mach einen Punkt."_s);
        zeile("punkt doppelt nach der", u"das ist der Punkt Punkt"_s, de, u"Das ist der Punkt."_s);
        // After a verb both are marks, and two make one.
        zeile("punkt doppelt nach verb", u"ich komme Punkt Punkt"_s, de, u"Ich komme."_s);
        zeile("punkt doppelt nach adverb im satz", u"das ist gut Punkt Punkt danke"_s, de, u"Das ist gut. Danke."_s);
        // A sentence rarely ends on an article: the mark word after it is the noun.
        zeile("punkt ende nach der", u"das ist der Punkt"_s, de, u"Das ist der Punkt."_s);
        zeile("punkt ende nach einen", u"mach einen Punkt"_s, de, u"Mach einen Punkt."_s);
        zeile("punkt ende nach dem", u"wir bleiben bei dem Punkt"_s, de, u"Wir bleiben bei dem Punkt."_s);
        zeile("punkt ende nach des", u"das ist die Frage des Punkts wegen des Punkt"_s, de,
              u"Das ist die Frage des Punkts wegen des Punkt."_s);
        zeile("punkt ende nach einem", u"er endet mit einem Punkt"_s, de, u"Er endet mit einem Punkt."_s);
        // The same words as pronouns: a dative after a verb, after a comparison or "einmal", a
        // genitive that names no noun, a clause after the mark.
        zeile("punkt ende pronomen dativ", u"dann fehlt er einem Punkt"_s, de, u"Dann fehlt er einem."_s);
        zeile("punkt ende wohl dem", u"wohl dem Punkt"_s, de, u"Wohl dem."_s);
        zeile("punkt ende nach einmal", u"er hat nicht einmal den Punkt"_s, de, u"Er hat nicht einmal den."_s);
        zeile("punkt ende nach als", u"lieber alle als einen Punkt"_s, de, u"Lieber alle als einen."_s);
        zeile("doppelpunkt vor satz nach einen", u"nur einen Doppelpunkt er hält die Birne"_s, de,
              u"Nur einen: er hält die Birne."_s);
        // An elliptic group at the end of a sentence: "ein anderer", "den anderen" need no noun.
        zeile("punkt ende elliptisch", u"das war ein anderer Punkt"_s, de, u"Das war ein anderer."_s);
        zeile("punkt ende elliptisch mit zeichen", u"das war ein anderer Punkt Punkt"_s, de,
              u"Das war ein anderer Punkt."_s);
        zeile("punkt mitte anderer", u"ein anderer Punkt ist die Zeit"_s, de, u"Ein anderer Punkt ist die Zeit."_s);
        // The recogniser's own full stop after a single spoken "Punkt" is no second mark word:
        // sentences end on a verb's particle, on "jeder", "ein anderer", "dem anderen".
        zeile("punkt eigener punkt nach ein", u"Morgen kaufe ich ein Punkt."_s, de, u"Morgen kaufe ich ein."_s);
        zeile("punkt eigener punkt partikel", u"ich lade dich ein Punkt."_s, de, u"Ich lade dich ein."_s);
        zeile("punkt eigener punkt sehe ein", u"das sehe ich ein Punkt."_s, de, u"Das sehe ich ein."_s);
        zeile("punkt eigener punkt jeder", u"das weiß jeder Punkt."_s, de, u"Das weiß jeder."_s);
        zeile("punkt eigener punkt elliptisch", u"das war ein anderer Punkt."_s, de, u"Das war ein anderer."_s);
        zeile("punkt eigener punkt dem anderen", u"ich danke dem anderen Punkt."_s, de, u"Ich danke dem anderen."_s);
        // A verb's particle before a new sentence: the spoken word ends the sentence. After "ab",
        // "vor", "nach" the noun has its number, which keeps it a word; so do a noun joined to it
        // and a particle with no clause before it.
        zeile("punkt zeichen nach partikel mit", u"kommst du mit punkt ich warte unten punkt"_s, de,
              u"Kommst du mit. Ich warte unten."_s);
        zeile("punkt zeichen nach partikel vor wir", u"sie bringen den kuchen mit punkt wir freuen uns punkt"_s, de,
              u"Sie bringen den kuchen mit. Wir freuen uns."_s);
        zeile("punkt zeichen nach partikel ab", u"der zug fährt um acht ab punkt sei pünktlich punkt"_s, de,
              u"Der zug fährt um acht ab. Sei pünktlich."_s);
        zeile("punkt nomen nach ab mit zahl", u"der zug fährt ab Punkt acht"_s, de, u"Der zug fährt ab Punkt acht."_s);
        zeile("punkt nomen nach partikel und", u"ein Satz mit Punkt und Komma"_s, de,
              u"Ein Satz mit Punkt und Komma."_s);
        zeile("punkt nomen nach nach und", u"setze ein Leerzeichen nach Punkt und Komma"_s, de,
              u"Setze ein Leerzeichen nach Punkt und Komma."_s);
        zeile("punkt nomen nach partikel am anfang", u"mit Punkt ich meine"_s, de, u"Mit Punkt ich meine."_s);
        // The noun where a noun is plainly meant.
        zeile("punkt nomen springend", u"das ist der springende Punkt ich weiß"_s, de,
              u"Das ist der springende Punkt ich weiß."_s);
        zeile("punkt nomen vierte auf der liste", u"der vierte Punkt auf der Liste fehlt"_s, de,
              u"Der vierte Punkt auf der Liste fehlt."_s);
        zeile("punkt im wort treffpunkt", u"der Treffpunkt ist am Bahnhof Punkt"_s, de,
              u"Der Treffpunkt ist am Bahnhof."_s);
        // A noun keeps its word beside the recogniser's full stop; of two spoken mark words after an
        // article the first stays the noun.
        zeile("punkt eigener punkt nach der", u"das ist der Punkt."_s, de, u"Das ist der Punkt."_s);
        zeile("punkt eigener punkt nach adjektiv", u"das ist ein guter Punkt."_s, de, u"Das ist ein guter Punkt."_s);
        zeile("punkt doppelt nach ein", u"Morgen kaufe ich ein Punkt Punkt"_s, de, u"Morgen kaufe ich ein Punkt."_s);
        zeile("punkt doppelt mit eigenem punkt", u"das war ein anderer Punkt Punkt."_s, de,
              u"Das war ein anderer Punkt."_s);
        zeile("fragezeichen doppelt mit eigenem punkt", u"siehst du das Fragezeichen Fragezeichen."_s, de,
              u"Siehst du das Fragezeichen?"_s);
        // After an article a mark word and then the spoken full stop: the noun, then the mark.
        zeile("fragezeichen nomen vor punkt", u"hinter das Wort gehört ein Fragezeichen Punkt"_s, de,
              u"Hinter das Wort gehört ein Fragezeichen."_s);
        zeile("doppelpunkt nomen vor punkt", u"in der Mitte steht ein Doppelpunkt Punkt"_s, de,
              u"In der Mitte steht ein Doppelpunkt."_s);
        zeile("fragezeichen zeichen vor punkt", u"ist das so Fragezeichen Punkt"_s, de, u"Ist das so?"_s);
        // "das" and "die" end many a sentence as pronouns: a full stop said after a question or
        // exclamation mark there adds nothing to it, as without the article.
        zeile("fragezeichen pronomen vor punkt", u"was ist das Fragezeichen Punkt"_s, de, u"Was ist das?"_s);
        zeile("ausrufezeichen pronomen vor punkt", u"lass die Ausrufezeichen Punkt"_s, de, u"Lass die!"_s);
        zeile("fragezeichen nomen mit adjektiv vor punkt", u"ich setze das große Fragezeichen Punkt"_s, de,
              u"Ich setze das große Fragezeichen."_s);
        // After a preposition "das" is the article (the pronoun there is "darauf").
        zeile("fragezeichen nomen nach praeposition", u"ich achte auf das Fragezeichen"_s, de,
              u"Ich achte auf das Fragezeichen."_s);
        zeile("fragezeichen nomen nach praeposition vor punkt", u"ich achte auf das Fragezeichen Punkt"_s, de,
              u"Ich achte auf das Fragezeichen."_s);
        // After a verb that acts on the mark the article's group is its noun, also with "bitte" or
        // "mal" between.
        zeile("fragezeichen nomen nach verb vor punkt", u"ich setze das Fragezeichen Punkt"_s, de,
              u"Ich setze das Fragezeichen."_s);
        zeile("ausrufezeichen nomen nach verb und bitte", u"lösch bitte das Ausrufezeichen Punkt"_s, de,
              u"Lösch bitte das Ausrufezeichen."_s);
        zeile("fragezeichen nomen nach verb und partikeln", u"schreib doch mal das Fragezeichen"_s, de,
              u"Schreib doch mal das Fragezeichen."_s);
        zeile("fragezeichen nomen nach verb", u"schreib ein Fragezeichen"_s, de, u"Schreib ein Fragezeichen."_s);
        // After a number or a quantifier the mark word counts: the noun where the sentence goes on or
        // a full stop follows; a number as the time, or a short question, keeps the mark.
        zeile("fragezeichen nomen nach menge", u"viele fragezeichen bleiben offen punkt"_s, de,
              u"Viele fragezeichen bleiben offen."_s);
        zeile("fragezeichen nomen nach menge geschrieben", u"Viele Fragezeichen bleiben offen."_s, de,
              u"Viele Fragezeichen bleiben offen."_s);
        zeile("fragezeichen nomen nach zahl", u"Ich habe drei Fragezeichen im Kopf."_s, de,
              u"Ich habe drei Fragezeichen im Kopf."_s);
        zeile("ausrufezeichen nomen nach zahl vor punkt", u"Da stehen zwei Ausrufezeichen."_s, de,
              u"Da stehen zwei Ausrufezeichen."_s);
        zeile("fragezeichen nomen nach zahl und adjektiv", u"drei große Fragezeichen stehen da"_s, de,
              u"Drei große Fragezeichen stehen da."_s);
        zeile("fragezeichen nach uhrzeit", u"kommst du um drei Fragezeichen"_s, de, u"Kommst du um drei?"_s);
        zeile("fragezeichen nach uhrzeit geschrieben", u"Kommst du um drei Fragezeichen."_s, de,
              u"Kommst du um drei?"_s);
        zeile("fragezeichen nach zahl am ende", u"hast du zwei Fragezeichen"_s, de, u"Hast du zwei?"_s);
        zeile("fragezeichen nach zahlen gezaehlt", u"eins Fragezeichen zwei Fragezeichen drei"_s, de,
              u"Eins? Zwei? Drei."_s);
        // A question mark said after counted exclamation marks names them; after question marks an
        // exclamation mark is the second of "?!".
        zeile("ausrufezeichen nomen vor fragezeichen", u"warum so viele Ausrufezeichen Fragezeichen"_s, de,
              u"Warum so viele Ausrufezeichen?"_s);
        zeile("fragezeichen vor ausrufezeichen nach zahl", u"hast du zwei Fragezeichen Ausrufezeichen"_s, de,
              u"Hast du zwei!"_s);
        // "keine" denies the marks; "nur" counts question marks in a statement, which asks nothing.
        zeile("ausrufezeichen nomen nach keine", u"keine Ausrufezeichen bitte Punkt"_s, de,
              u"Keine Ausrufezeichen bitte."_s);
        zeile("fragezeichen nomen nach nur in aussage", u"ich sehe nur Fragezeichen"_s, de,
              u"Ich sehe nur Fragezeichen."_s);
        zeile("fragezeichen nach nur in frage", u"fragst du nur Fragezeichen"_s, de, u"Fragst du nur?"_s);
        zeile("ausrufezeichen nach nur in aussage", u"ich sag ja nur Ausrufezeichen"_s, de, u"Ich sag ja nur!"_s);
        // The object of "ohne" where the sentence goes on or the mark is said after it; where the
        // sentence ends or a clause follows, the speaker said the mark.
        zeile("ausrufezeichen nomen nach ohne", u"ohne Ausrufezeichen wirkt es freundlicher Punkt"_s, de,
              u"Ohne Ausrufezeichen wirkt es freundlicher."_s);
        zeile("fragezeichen nomen nach ohne vor punkt", u"ein Satz ohne Fragezeichen Punkt"_s, de,
              u"Ein Satz ohne Fragezeichen."_s);
        zeile("fragezeichen nach ohne am ende", u"Kaffee mit Milch oder ohne Fragezeichen"_s, de,
              u"Kaffee mit Milch oder ohne?"_s);
        zeile("fragezeichen nach ohne vor satz", u"mit oder ohne Fragezeichen ich nehme beides"_s, de,
              u"Mit oder ohne? Ich nehme beides."_s);
        // A bare "ein" in a clause without a verb is the article.
        zeile("fragezeichen nomen nach ein ohne verb", u"hinter jedem Satz ein Fragezeichen"_s, de,
              u"Hinter jedem Satz ein Fragezeichen."_s);
        // After a number "Punkt" is the mark unless a number follows it too; before a number it is
        // the word.
        zeile("punkt nach zahl mitte", u"wir treffen uns um drei Punkt bis dann"_s, de,
              u"Wir treffen uns um drei. Bis dann."_s);
        zeile("punkt nach zahl vor danke", u"wir sehen uns um acht Punkt danke"_s, de,
              u"Wir sehen uns um acht. Danke."_s);
        zeile("punkt zwischen zahlen", u"Version zwei Punkt null"_s, de, u"Version zwei Punkt null."_s);
        zeile("punkt nach dezimalzahl", u"der Wert liegt bei 3 Komma 5 Punkt"_s, de, u"Der Wert liegt bei 3,5."_s);
        zeile("punkt nach zahl ende", u"um drei Punkt"_s, de, u"Um drei."_s);
        zeile("punkt nach zahl vor zeile", u"um drei Punkt neue Zeile bis dann"_s, de, u"Um drei.\nBis dann."_s);
        zeile("punkt vor zahl", u"um Punkt acht"_s, de, u"Um Punkt acht."_s);
        zeile("punkt uhrzeit", u"er kam Punkt zwölf"_s, de, u"Er kam Punkt zwölf."_s);

        zeile("fragezeichen mitte", u"ein großes Fragezeichen steht hinter dem Plan"_s, de,
              u"Ein großes Fragezeichen steht hinter dem Plan."_s);
        zeile("fragezeichen ende", u"hinter dem Plan steht ein großes Fragezeichen"_s, de,
              u"Hinter dem Plan steht ein großes Fragezeichen."_s);
        zeile("fragezeichen artikel mitte", u"das Fragezeichen steht am Ende"_s, de,
              u"Das Fragezeichen steht am Ende."_s);
        zeile("fragezeichen pronomen", u"wer macht das Fragezeichen"_s, de, u"Wer macht das?"_s);
        zeile("fragezeichen pronomen vor satz", u"kannst du das Fragezeichen ich weiß es nicht"_s, de,
              u"Kannst du das? Ich weiß es nicht."_s);
        zeile("fragezeichen verb", u"hast du die gesehen Fragezeichen"_s, de, u"Hast du die gesehen?"_s);
        zeile("fragezeichen partikel", u"fällt dir was ein Fragezeichen"_s, de, u"Fällt dir was ein?"_s);
        zeile("fragezeichen adverb", u"machst du das gerade Fragezeichen"_s, de, u"Machst du das gerade?"_s);
        zeile("fragezeichen ende pronomen der", u"was macht der Fragezeichen"_s, de, u"Was macht der?"_s);
        zeile("fragezeichen doppelt nach das", u"siehst du das Fragezeichen Fragezeichen"_s, de,
              u"Siehst du das Fragezeichen?"_s);
        zeile("fragezeichen doppelt nach die", u"siehst du die Fragezeichen Fragezeichen"_s, de,
              u"Siehst du die Fragezeichen?"_s);
        zeile("fragezeichen ende nach den", u"was ist mit den Fragezeichen"_s, de, u"Was ist mit den Fragezeichen?"_s);
        zeile("fragezeichen ende nach einem", u"der Satz endet mit einem Fragezeichen"_s, de,
              u"Der Satz endet mit einem Fragezeichen."_s);
        zeile("fragezeichen ende elliptisch", u"was ist mit den anderen Fragezeichen"_s, de,
              u"Was ist mit den anderen?"_s);
        zeile("fragezeichen mitte anderen", u"die anderen Fragezeichen stehen am Ende"_s, de,
              u"Die anderen Fragezeichen stehen am Ende."_s);
        // Only the end of the sentence makes the group elliptic: before a comma, "und", "oder" or a
        // clause the sentence goes on, and the mark word is the noun.
        zeile("fragezeichen anderen vor komma", u"Die anderen Fragezeichen, die hier stehen, sind falsch."_s, de,
              u"Die anderen Fragezeichen, die hier stehen, sind falsch."_s);
        zeile("komma anderes vor und", u"das andere Komma und das Semikolon fehlen"_s, de,
              u"Das andere Komma und das Semikolon fehlen."_s);
        zeile("fragezeichen anderen vor oder", u"die anderen Fragezeichen oder die Punkte fehlen"_s, de,
              u"Die anderen Fragezeichen oder die Punkte fehlen."_s);
        zeile("fragezeichen anderen vor satzteil", u"ich sehe die anderen Fragezeichen wenn ich scrolle"_s, de,
              u"Ich sehe die anderen Fragezeichen wenn ich scrolle."_s);
        zeile("fragezeichen elliptisch mit eigenem punkt", u"was ist mit den anderen Fragezeichen."_s, de,
              u"Was ist mit den anderen?"_s);
        zeile("ausrufezeichen elliptisch vor zeile", u"grüß die anderen Ausrufezeichen neue Zeile bis dann"_s, de,
              u"Grüß die anderen!\nBis dann."_s);

        zeile("ausrufezeichen mitte", u"ein einziges Ausrufezeichen reicht"_s, de,
              u"Ein einziges Ausrufezeichen reicht."_s);
        zeile("ausrufezeichen ende", u"hinter dem Satz fehlt ein drittes Ausrufezeichen"_s, de,
              u"Hinter dem Satz fehlt ein drittes Ausrufezeichen."_s);
        zeile("ausrufezeichen zeichen", u"das ist toll Ausrufezeichen wir sehen uns"_s, de,
              u"Das ist toll! Wir sehen uns."_s);
        zeile("ausrufezeichen ende elliptisch", u"grüß die anderen Ausrufezeichen"_s, de, u"Grüß die anderen!"_s);
        zeile("ausrufezeichen elliptisch vor danke", u"grüß die anderen Ausrufezeichen danke"_s, de,
              u"Grüß die anderen! Danke."_s);
        zeile("ausrufezeichen ende nach einem", u"der Satz endet mit einem Ausrufezeichen"_s, de,
              u"Der Satz endet mit einem Ausrufezeichen."_s);
        zeile("ausrufezeichen ende pronomen", u"lass die Ausrufezeichen"_s, de, u"Lass die!"_s);

        zeile("doppelpunkt mitte", u"der zweite Doppelpunkt ist falsch"_s, de, u"Der zweite Doppelpunkt ist falsch."_s);
        zeile("doppelpunkt ende", u"hier fehlt ein wichtiger Doppelpunkt"_s, de,
              u"Hier fehlt ein wichtiger Doppelpunkt."_s);
        zeile("doppelpunkt zeichen", u"Einkaufsliste Doppelpunkt Milch und Brot"_s, de,
              u"Einkaufsliste: Milch und Brot."_s);

        zeile("komma mitte", u"ein fehlendes Komma ändert alles"_s, de, u"Ein fehlendes Komma ändert alles."_s);
        zeile("komma ende", u"hier steht ein überflüssiges Komma"_s, de, u"Hier steht ein überflüssiges Komma."_s);
        zeile("komma zeichen", u"ja Komma gerne"_s, de, u"Ja, gerne."_s);

        zeile("semikolon mitte", u"das letzte Semikolon muss weg"_s, de, u"Das letzte Semikolon muss weg."_s);
        zeile("semikolon ende", u"er hasst das überflüssige Semikolon"_s, de,
              u"Er hasst das überflüssige Semikolon."_s);
        zeile("semikolon zeichen", u"erstens Semikolon zweitens"_s, de, u"Erstens; zweitens."_s);

        zeile("gedankenstrich mitte", u"ein langer Gedankenstrich trennt die Sätze"_s, de,
              u"Ein langer Gedankenstrich trennt die Sätze."_s);
        zeile("gedankenstrich ende", u"hier passt ein langer Gedankenstrich"_s, de,
              u"Hier passt ein langer Gedankenstrich."_s);
        zeile("gedankenstrich zeichen", u"ich komme Gedankenstrich vielleicht"_s, de, u"Ich komme – vielleicht."_s);

        zeile("klammer mitte", u"die eckige Klammer auf der Tastatur klemmt"_s, de,
              u"Die eckige Klammer auf der Tastatur klemmt."_s);
        zeile("klammer ende", u"mach die runde Klammer zu"_s, de, u"Mach die runde Klammer zu."_s);
        zeile("klammer zeichen", u"das ist Klammer auf sehr Klammer zu wichtig"_s, de, u"Das ist (sehr) wichtig."_s);

        zeile("anfuehrung mitte", u"ein einfaches Anführungszeichen fehlt hier"_s, de,
              u"Ein einfaches Anführungszeichen fehlt hier."_s);
        zeile("anfuehrung ende", u"hier fehlt das schließende Anführungszeichen"_s, de,
              u"Hier fehlt das schließende Anführungszeichen."_s);
        zeile("anfuehrung zeichen", u"er sagte Anführungszeichen ja Anführungszeichen und ging"_s, de,
              u"Er sagte „ja“ und ging."_s);

        zeile("zeile mitte", u"eine neue Zeile beginnt hier"_s, de, u"Eine neue Zeile beginnt hier."_s);
        zeile("zeile ende", u"ich brauche eine neue Zeile"_s, de, u"Ich brauche eine neue Zeile."_s);
        zeile("zeile zeichen", u"Hallo neue Zeile wie geht es dir"_s, de, u"Hallo.\nWie geht es dir?"_s);

        zeile("absatz mitte", u"ein neuer Absatz beginnt hier"_s, de, u"Ein neuer Absatz beginnt hier."_s);
        zeile("absatz ende", u"hier beginnt ein neuer Absatz"_s, de, u"Hier beginnt ein neuer Absatz."_s);
        zeile("absatz zeichen", u"erledigt neuer Absatz weiter geht's"_s, de, u"Erledigt.\n\nWeiter geht's."_s);

        zeile("umbruch mitte", u"ein zusätzlicher Zeilenumbruch stört"_s, de,
              u"Ein zusätzlicher Zeilenumbruch stört."_s);
        zeile("umbruch ende", u"hier fehlt ein zweiter Zeilenumbruch"_s, de,
              u"Hier fehlt ein zweiter Zeilenumbruch."_s);
        zeile("umbruch zeichen", u"Hallo Zeilenumbruch Welt"_s, de, u"Hallo.\nWelt."_s);

        zeile("question mitte", u"a big question mark hangs over the plan"_s, en,
              u"A big question mark hangs over the plan."_s);
        zeile("question ende", u"there is a question mark"_s, en, u"There is a question mark."_s);
        zeile("question zeichen", u"are you coming question mark"_s, en, u"Are you coming?"_s);
        zeile("exclamation mitte", u"the exclamation mark is too loud"_s, en, u"The exclamation mark is too loud."_s);
        zeile("exclamation ende", u"remove the last exclamation point"_s, en, u"Remove the last exclamation point."_s);
        zeile("exclamation zeichen", u"great exclamation mark see you"_s, en, u"Great! See you."_s);
        zeile("new line mitte", u"a new line starts here"_s, en, u"A new line starts here."_s);
        zeile("new line ende", u"please start a new line"_s, en, u"Please start a new line."_s);
        zeile("new line zeichen", u"hello new line see you"_s, en, u"Hello.\nSee you."_s);
        zeile("paragraph mitte", u"the new paragraph is short"_s, en, u"The new paragraph is short."_s);
        zeile("paragraph ende", u"begin a new paragraph"_s, en, u"Begin a new paragraph."_s);
        zeile("paragraph zeichen", u"done new paragraph next"_s, en, u"Done.\n\nNext."_s);
        zeile("line break mitte", u"a line break is missing"_s, en, u"A line break is missing."_s);
        zeile("line break ende", u"insert a line break"_s, en, u"Insert a line break."_s);
        zeile("line break zeichen", u"hello line break world"_s, en, u"Hello.\nWorld."_s);
        zeile("period ende", u"it was a long period"_s, en, u"It was a long period."_s);
        zeile("period zeichen", u"see you period"_s, en, u"See you."_s);
        zeile("full stop ende", u"add a full stop"_s, en, u"Add a full stop."_s);
        zeile("full stop zeichen", u"see you full stop"_s, en, u"See you."_s);
    }

    void nomen()
    {
        QFETCH(QString, text);
        QFETCH(QString, sprache);
        QFETCH(QString, erwartet);
        QCOMPARE(miniPoliturSaetze(text, sprache), erwartet);
    }

    // Every mark word after "ohne" is its object where the sentence goes on or the mark is said
    // after it: no word is lost, none becomes a mark.
    void nachOhne_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("wort");
        const QStringList woerter{
            u"Fragezeichen"_s,      u"Ausrufezeichen"_s, u"Doppelpunkt"_s, u"neue Zeile"_s, u"neuer Absatz"_s,
            u"Zeilenumbruch"_s,     u"Punkt"_s,          u"Komma"_s,       u"Semikolon"_s,  u"Gedankenstrich"_s,
            u"Anführungszeichen"_s, u"Klammer"_s};
        const QStringList saetze{u"ohne %1 wirkt es freundlicher Punkt"_s, u"ein Satz ohne %1 geht nicht Punkt"_s,
                                 u"schreib das ohne %1 bitte"_s, u"ein Satz ohne %1 Punkt"_s};
        for (const QString& wort : woerter) {
            for (const QString& satz : saetze)
                QTest::addRow("%s", qPrintable(satz.arg(wort))) << satz.arg(wort) << wort;
        }
    }

    void nachOhne()
    {
        QFETCH(QString, text);
        QFETCH(QString, wort);
        const QString ergebnis = miniPoliturSaetze(text, u"de-DE"_s);
        QVERIFY2(ergebnis.contains(u"hne "_s + wort), qPrintable(ergebnis));
    }

    // A spoken full stop after a verb's particle or a date's day, before a sentence of its own
    // (a subject pronoun, a pronoun that stands alone, a verb before its subject), ends the sentence:
    // the word becomes the mark and the next sentence gets its capital.
    void punktVorNeuemSatz_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("naht");
        const QStringList nachPartikel{u"ich bringe den Kuchen mit"_s, u"wir stehen um sechs auf"_s,
                                       u"ich packe heute Abend ein"_s, u"kommst du auch mit"_s};
        const QStringList nachTag{u"wir feiern am dreiundzwanzigsten"_s, u"wir treffen uns am 8."_s,
                                  u"die Party ist am zwölften"_s};
        const QStringList saetze{u"kannst du Getränke besorgen"_s,
                                 u"hast du morgen Zeit"_s,
                                 u"Frühstück gibt es unterwegs"_s,
                                 u"Getränke kaufe ich"_s,
                                 u"jeder bringt etwas mit"_s,
                                 u"niemand kommt zu spät"_s,
                                 u"alle freuen sich"_s,
                                 u"wir freuen uns"_s};
        const auto addieren = [](const QString& vorne, const QString& satz) {
            const QString text = vorne + u" Punkt "_s + satz + u" Punkt"_s;
            const QString naht = vorne.section(u' ', -1) + (vorne.endsWith(u'.') ? u" "_s : u". "_s) +
                                 Schreibung::anfangGross(satz.section(u' ', 0, 0));
            QTest::addRow("%s", qPrintable(text)) << text << naht;
        };
        for (const QString& satz : saetze) {
            for (const QString& vorne : nachPartikel)
                addieren(vorne, satz);
        }
        // After a day a verb before its subject may go on a fronted phrase ("am dritten Punkt
        // müssen wir …"): only the pronouns are tried there.
        for (const QString& satz : saetze.mid(4)) {
            for (const QString& vorne : nachTag)
                addieren(vorne, satz);
        }
    }

    void punktVorNeuemSatz()
    {
        QFETCH(QString, text);
        QFETCH(QString, naht);
        const QString ergebnis = miniPoliturSaetze(text, u"de-DE"_s);
        QVERIFY2(ergebnis.contains(naht), qPrintable(ergebnis));
        QVERIFY2(!ergebnis.contains(u"Punkt"_s), qPrintable(ergebnis));
    }

    // "Komma" said between two numbers in digits is their decimal comma, wherever the number stands.
    void dezimalkomma_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("zahl");
        const QList<std::pair<QString, QString>> zahlen{
            {u"3"_s, u"5"_s}, {u"0"_s, u"75"_s}, {u"12"_s, u"5"_s}, {u"3"_s, u"14159"_s}, {u"1000"_s, u"25"_s}};
        const QStringList saetze{u"der Wert liegt bei %1 Punkt"_s, u"das sind %1 Prozent Punkt"_s,
                                 u"es kostet %1 Euro"_s, u"%1 ist genau genug Punkt bis dann"_s};
        for (const auto& [ganz, bruch] : zahlen) {
            for (const QString& satz : saetze) {
                const QString text = satz.arg(ganz + u" Komma "_s + bruch);
                QTest::addRow("%s", qPrintable(text)) << text << ganz + u',' + bruch;
            }
        }
    }

    void dezimalkomma()
    {
        QFETCH(QString, text);
        QFETCH(QString, zahl);
        const QString ergebnis = miniPoliturSaetze(text, u"de-DE"_s);
        QVERIFY2(ergebnis.contains(zahl) && !ergebnis.contains(u"Komma"_s), qPrintable(ergebnis));
    }

    // A segment polished without a model: marks, format, a capital after each sentence end inside.
    void segment_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");
        QTest::addRow("punkt mitten") << u"ich komme morgen Punkt bis dann"_s << u"Ich komme morgen. Bis dann."_s;
        QTest::addRow("datum bleibt klein") << u"der 3. und 4. Punkt fehlen"_s << u"Der 3. und 4. Punkt fehlen."_s;
        QTest::addRow("punkt im wort") << u"öffne win.ini oder bericht.pdf"_s << u"Öffne win.ini oder bericht.pdf."_s;
        QTest::addRow("abkuerzung") << u"wir kommen z.B. morgen"_s << u"Wir kommen z.B. morgen."_s;
    }

    void segment()
    {
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        QCOMPARE(segmentRegelPolitur(text, u"de-DE"_s), erwartet);
    }
};

WORTFANG_TEST_MAIN(TestAlleGesprochenenZeichen)
#include "tst_AlleGesprochenenZeichen.moc"
