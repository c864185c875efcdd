/*
 * Tests the steps that correct a polished text by the raw transcript of what was said: hesitation
 * sounds such as "äh" are taken out, and colloquial forms such as "hab" are put back where the
 * speaker used them. Rows give the text, the raw words, the language and the expected text, and an
 * unchanged text is the expected result wherever a condition is not met. The last slots check the
 * smaller helpers for capitals, word splitting, counting and a single removal directly.
 */
#include "TestMain.h"

#include "textregeln/Zoegerlaute.h"

using namespace Qt::StringLiterals;
using namespace PoliturNachbereitung;

class TestZoegerlaute : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void zoegerlaute_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("roh");
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("erwartet");

        QTest::addRow("franzoesisch") << u"Äh, wir gehen."_s << u"äh wir gehen"_s << u"fr-FR"_s << u"Äh, wir gehen."_s;
        // The raw words lack the sound, so it is left in the text.
        QTest::addRow("nicht gesagt") << u"Ähm, also gut."_s << u"also gut"_s << u"de-DE"_s << u"Ähm, also gut."_s;
        // The comma goes with the sound, and the next word takes over the capital.
        QTest::addRow("satzanfang") << u"Ähm, also gut."_s << u"ähm, also gut"_s << u"de-DE"_s << u"Also gut."_s;
        QTest::addRow("nach satzende") << u"Gut. Ähm ja."_s << u"gut ähm ja"_s << u"de-DE"_s << u"Gut. Ja."_s;
        // Nothing would be left, so the text stays as it is.
        QTest::addRow("allein") << u"ähm"_s << u"ähm"_s << u"de-DE"_s << u"ähm"_s;
        // The spellings need not agree: "ahm" in the text is matched by "ähm" in the raw words.
        QTest::addRow("schreibweise") << u"Wir ahm gehen"_s << u"wir ähm gehen"_s << u"de-DE"_s << u"Wir gehen"_s;
        // One of the two commas has to stay, since a relative clause follows. In the row "nominal"
        // below, "das" only opens a noun phrase and both commas go.
        QTest::addRow("relativsatz") << u"Das Haus, äh, das wir kauften"_s << u"äh"_s << u"de-DE"_s
                                     << u"Das Haus, das wir kauften"_s;
        // After a colon the next word keeps its small letter, unlike after an opening quote in the
        // row "im zitat".
        QTest::addRow("nach doppelpunkt")
            << u"Achtung: ähm, dass du kommst"_s << u"ähm"_s << u"de-DE"_s << u"Achtung: dass du kommst"_s;
        QTest::addRow("im satz") << u"Das ist äh gut"_s << u"äh"_s << u"de-DE"_s << u"Das ist gut"_s;
        QTest::addRow("kommas weg") << u"Wir haben, äh, Zeit"_s << u"äh"_s << u"de-DE"_s << u"Wir haben Zeit"_s;
        QTest::addRow("ausruf behaelt komma") << u"Hallo, ähm, Peter"_s << u"ähm"_s << u"de-DE"_s << u"Hallo, Peter"_s;
        QTest::addRow("ein wort davor") << u"Ja, äh, gut"_s << u"äh"_s << u"de-DE"_s << u"Ja, gut"_s;
        QTest::addRow("nominal") << u"Wir nehmen, äh, das Auto"_s << u"äh"_s << u"de-DE"_s << u"Wir nehmen das Auto"_s;
        QTest::addRow("nebensatz") << u"Ich glaube, äh, dass es geht"_s << u"äh"_s << u"de-DE"_s
                                   << u"Ich glaube, dass es geht"_s;
        QTest::addRow("am ende") << u"Das war es, äh."_s << u"äh"_s << u"de-DE"_s << u"Das war es."_s;
        QTest::addRow("gedankenstrich vor ende") << u"Das war es – äh."_s << u"äh"_s << u"de-DE"_s << u"Das war es."_s;
        QTest::addRow("im zitat") << u"Er sagte: „äh, ja“"_s << u"äh"_s << u"de-DE"_s << u"Er sagte: „Ja“"_s;
        // The list marker and the line break must survive, and only the sound with its blank goes.
        QTest::addRow("listenpunkt") << u"- äh Milch\n- Eier"_s << u"äh"_s << u"de-DE"_s << u"- Milch\n- Eier"_s;
        QTest::addRow("englisch") << u"So, um, we go."_s << u"so um we go"_s << u"en-GB"_s << u"So, we go."_s;
        QTest::addRow("nicht im wort") << u"Die Hummel summt"_s << u"hm"_s << u"de-DE"_s << u"Die Hummel summt"_s;
    }

    void zoegerlaute()
    {
        QFETCH(QString, text);
        QFETCH(QString, roh);
        QFETCH(QString, sprache);
        QFETCH(QString, erwartet);
        QCOMPARE(zoegerlauteEntfernen(text, roh, sprache), erwartet);
    }

    void hoechstensSechzehn()
    {
        // One "äh" in the raw words is enough to remove many, but of the 20 in the text 16 go at
        // most, which leaves 4.
        QStringList woerter;
        for (int i = 0; i < 20; ++i)
            woerter << u"wir"_s << u"äh"_s;
        const QString ergebnis = zoegerlauteEntfernen(woerter.join(u' '), u"äh"_s, u"de-DE"_s);
        QCOMPARE(ergebnis.count(u"äh"_s), 4);
    }

    void umgangsformen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("roh");
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("erwartet");

        QTest::addRow("hab") << u"Ich habe keine Zeit."_s << u"ich hab keine zeit"_s << u"de-DE"_s
                             << u"Ich hab keine Zeit."_s;
        // With both forms in the raw words it is unclear which one belongs here, so the text is
        // kept.
        QTest::addRow("beide formen") << u"Ich habe keine Zeit."_s << u"ich hab habe keine zeit"_s << u"de-DE"_s
                                      << u"Ich habe keine Zeit."_s;
        QTest::addRow("satzanfang") << u"Habe ich gemacht."_s << u"hab ich gemacht"_s << u"de-DE"_s
                                    << u"Hab ich gemacht."_s;
        // A capitalised "Habe" inside a sentence is left alone; it changes only at a start, and an
        // opening quote counts as one in the next row.
        QTest::addRow("nach komma") << u"Ja, Habe ich"_s << u"ja hab ich"_s << u"de-DE"_s << u"Ja, Habe ich"_s;
        QTest::addRow("nach zitat") << u"Er: „Habe ich“"_s << u"hab ich"_s << u"de-DE"_s << u"Er: „Hab ich“"_s;
        QTest::addRow("englisch") << u"Ich habe nichts."_s << u"ich hab nix"_s << u"en-US"_s << u"Ich habe nichts."_s;
        // A bare "de" works like "de-DE", and several pairs can change in one text.
        QTest::addRow("zwei paare") << u"Ich habe gerade nichts."_s << u"ich hab grad nix"_s << u"de"_s
                                    << u"Ich hab grad nix."_s;
        // "hab" was said once and already stands once in the text, so there is nothing left to
        // replace.
        QTest::addRow("schon gleich oft")
            << u"Hab ich, habe ich."_s << u"hab ich"_s << u"de-DE"_s << u"Hab ich, habe ich."_s;
        // "geh" must not shorten "Gehege", because only whole words count.
        QTest::addRow("wortgrenze") << u"Ich habe Gehege."_s << u"ich geh"_s << u"de-DE"_s << u"Ich habe Gehege."_s;
    }

    void umgangsformen()
    {
        QFETCH(QString, text);
        QFETCH(QString, roh);
        QFETCH(QString, sprache);
        QFETCH(QString, erwartet);
        QCOMPARE(umgangsformenAngleichen(text, roh, sprache), erwartet);
    }

    void grossAnfang_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");
        QTest::addRow("leer") << QString() << QString();
        QTest::addRow("zahl") << u"123"_s << u"123"_s;
        // The capital of "ß" is the two letters "SS", so the text grows by one character.
        QTest::addRow("eszett") << u"ßtraße"_s << u"SStraße"_s;
        // One opening mark may stand before the letter; with two, as in the next row, the text
        // stays unchanged.
        QTest::addRow("zitat") << u"„hallo"_s << u"„Hallo"_s;
        QTest::addRow("zu weit") << u"„(hallo"_s << u"„(hallo"_s;
        QTest::addRow("zwei blanks") << u"  hallo"_s << u"  hallo"_s;
        // The letter is followed by a separate combining mark, which must stay right behind the
        // raised "A".
        QTest::addRow("zerlegt") << u"a\u0308rger"_s << u"A\u0308rger"_s;
    }

    void grossAnfang()
    {
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        // The namespace is required: inside the class the bare name finds this slot, which takes
        // no argument.
        QCOMPARE(PoliturNachbereitung::grossAnfang(text), erwartet);
    }

    void woerter()
    {
        // Apostrophes and digits split words, so "2x" leaves "x". The outer parentheses keep the
        // macro from splitting at the commas in the braces.
        QCOMPARE(kleinWoerter(u"Hab's 2x gemacht"_s), (QStringList{u"hab"_s, u"s"_s, u"x"_s, u"gemacht"_s}));
        QCOMPARE(wortAnzahl(u"Hab hab, HAB habe"_s, u"hab"_s), 3);
        // Bereich holds start and length. Removing the sound would leave only the point, so there
        // is no result.
        QVERIFY(!zoegerlautStreichen(u"äh."_s, Bereich{0, 2}));
        // The blank and the second point go along with the sound at position 5.
        QCOMPARE(zoegerlautStreichen(u"Gut. äh."_s, Bereich{5, 2}), std::optional(u"Gut."_s));
    }
};

WORTFANG_TEST_MAIN(TestZoegerlaute)
#include "tst_Zoegerlaute.moc"
