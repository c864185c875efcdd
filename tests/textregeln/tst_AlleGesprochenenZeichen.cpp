#include "TestMain.h"

#include "textregeln/AlleGesprochenenZeichen.h"
#include "textregeln/MiniPolitur.h"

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
        QTest::addRow("kommata") << u"zwei Kommata"_s << u"zwei Kommata"_s;
        QTest::addRow("punkt im satz") << u"Ich komme morgen Punkt bis dann"_s << u"Ich komme morgen. bis dann"_s;
        QTest::addRow("punkt mit eigenem punkt") << u"Ich komme Punkt. Bis dann"_s << u"Ich komme. Bis dann"_s;
        QTest::addRow("punkt am ende") << u"Das war's Punkt"_s << u"Das war's."_s;
        QTest::addRow("punkt als nomen") << u"Der Punkt ist wichtig"_s << u"Der Punkt ist wichtig"_s;
        QTest::addRow("punkt nach artikel") << u"das ist ein Punkt für dich"_s << u"das ist ein Punkt für dich"_s;
        QTest::addRow("punkt nach adjektiv") << u"ein wichtiger Punkt bleibt"_s << u"ein wichtiger Punkt bleibt"_s;
        QTest::addRow("punkt uhrzeit") << u"wir kommen Punkt zwölf"_s << u"wir kommen Punkt zwölf"_s;
        QTest::addRow("punkt ziffer") << u"siehe Punkt 3"_s << u"siehe Punkt 3"_s;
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
