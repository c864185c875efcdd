/*
 * Checks the clean-up of a model's answer: leading filler sounds, announcements and wrappers
 * around the text, and sentences copied from the style examples instead of the dictation. The
 * table-driven slots come in pairs: Qt Test runs the _data function first and then calls the test
 * once per row, and QFETCH finds each value by column name, so names and types must agree in both
 * halves. The remaining slots call the building blocks directly, which helps to tell a broken step
 * from a broken sequence.
 */
#include "TestMain.h"

#include "textregeln/ModellAusgabe.h"

using namespace Qt::StringLiterals;
using namespace PoliturNachbereitung;

class TestModellAusgabe : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fuellwoerter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("erwartet");
        QTest::addRow("zwei laute") << u"Äh, ähm ja gerne"_s << u"de-DE"_s << u"ja gerne"_s;
        // The last word is kept even when it is a filler sound, so the result never becomes empty
        // here: "äh ähm" loses only "äh".
        QTest::addRow("nur laut") << u"Äh"_s << u"de-DE"_s << u"Äh"_s;
        QTest::addRow("ein wort bleibt") << u"äh ähm"_s << u"de-DE"_s << u"ähm"_s;
        // Removal ends after three sounds. "äh", "ähm" and "öh" go, and "hm" stays in front of
        // "Hallo".
        QTest::addRow("hoechstens drei") << u"äh ähm öh hm Hallo"_s << u"de-DE"_s << u"hm Hallo"_s;
        // With nothing to remove, the text comes back with its line break. As soon as a sound is
        // removed, the rest is joined by blanks, as the next row shows.
        QTest::addRow("umbruch bleibt") << u"Hallo\nWelt"_s << u"de-DE"_s << u"Hallo\nWelt"_s;
        QTest::addRow("umbruch wird blank") << u"äh Hallo\nWelt"_s << u"de-DE"_s << u"Hallo Welt"_s;
        QTest::addRow("franzoesisch") << u"euh äh bonjour"_s << u"fr-FR"_s << u"euh äh bonjour"_s;
        QTest::addRow("englisch") << u"Um, uh... so yes"_s << u"en-US"_s << u"so yes"_s;
        // "um" is a filler in English but a preposition in German, so the language picks the word
        // list. A code without a region must work too.
        QTest::addRow("deutsch kennt um nicht") << u"um die Ecke"_s << u"de"_s << u"um die Ecke"_s;
    }

    void fuellwoerter()
    {
        QFETCH(QString, text);
        QFETCH(QString, sprache);
        QFETCH(QString, erwartet);
        QCOMPARE(fuehrendeFuellwoerterEntfernen(text, sprache), erwartet);
    }

    void vorspann_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("roh"); // null: none
        QTest::addColumn<QString>("erwartet");
        // A default-constructed QString is null, which the test turns into "no raw text". An empty
        // literal would not be null and would count as a raw text that is present.
        const QString kein;
        QTest::addRow("ankuendigung") << u"Hier ist der korrigierte Text: Wir sehen uns morgen."_s << kein
                                      << u"Wir sehen uns morgen."_s;
        QTest::addRow("fett") << u"**Hier ist die überarbeitete Fassung:**\n\nDie Antwort."_s << kein
                              << u"Die Antwort."_s;
        QTest::addRow("englisch mit auftakt")
            << u"Okay, here is the polished version: The answer."_s << kein << u"The answer."_s;
        // Without a colon the same opening is ordinary content and stays.
        QTest::addRow("ohne doppelpunkt")
            << u"Hier ist alles gut gelaufen, danke."_s << kein << u"Hier ist alles gut gelaufen, danke."_s;
        // The raw dictation opens with the same phrase, so the speaker said it and it must not be
        // cut as an announcement.
        QTest::addRow("gesprochen") << u"Also, hier ist der Plan: Wir fahren."_s << u"Also, hier ist der Plan"_s
                                    << u"Also, hier ist der Plan: Wir fahren."_s;
        QTest::addRow("trennlinie") << u"---\n\n***\nText"_s << kein << u"Text"_s;
        QTest::addRow("kurze linie bleibt") << u"--\nText"_s << kein << u"--\nText"_s;
        QTest::addRow("fett umschlossen") << u"**Wichtig ist das.**"_s << kein << u"Wichtig ist das."_s;
        // The text begins and ends with bold marks, but they belong to two pairs. Stripping the
        // outer ones would leave "Ein** und **zwei".
        QTest::addRow("inneres fett") << u"**Ein** und **zwei**"_s << kein << u"**Ein** und **zwei**"_s;
        QTest::addRow("tiefe anfuehrung") << u"„Hallo Welt“"_s << kein << u"Hallo Welt"_s;
        // The same rule holds for quotes: with further straight quotes inside, the outer two need
        // not be a pair, so all stay.
        QTest::addRow("gerade innen") << u"\"Er sagte \"ja\"\""_s << kein << u"\"Er sagte \"ja\"\""_s;
        // A pair of quotes around nothing is left alone.
        QTest::addRow("zwei zeichen") << u"\"\""_s << kein << u"\"\""_s;
        // Pairs are peeled from the outside in: first the guillemets, then the curly quotes.
        QTest::addRow("verschachtelt") << u"«“Ja”»"_s << kein << u"Ja"_s;
        QTest::addRow("nur ankuendigung") << u"Hier ist der Text:"_s << kein << QString();
        QTest::addRow("getrimmt") << u"  \n Antwort \n"_s << kein << u"Antwort"_s;
    }

    void vorspann()
    {
        QFETCH(QString, text);
        QFETCH(QString, roh);
        QFETCH(QString, erwartet);
        const std::optional<QString> r = roh.isNull() ? std::nullopt : std::optional<QString>(roh);
        QCOMPARE(vorspannEntfernen(text, r), erwartet);
    }

    void rohMitVorspann()
    {
        // The phrase must stand at the start. Blanks and lead-in words such as "also" or "okay so"
        // may come before it, but other words such as "Sonst" may not.
        QVERIFY(rohBeginntMitVorspann(u"Also, hier ist der Plan"_s));
        QVERIFY(rohBeginntMitVorspann(u"  okay so here's the thing"_s));
        QVERIFY(rohBeginntMitVorspann(u"Here are my notes"_s));
        QVERIFY(!rohBeginntMitVorspann(u"Wir treffen uns hier ist gut"_s));
        QVERIFY(!rohBeginntMitVorspann(u"Sonst hier ist"_s));
    }

    void abgleichform()
    {
        // Comparison form: lower case, with each run of marks and blanks turned into one blank and
        // none left at the ends. "3.5 + 2€" becomes "3 5 2". The qualified name is needed because
        // the slot of the same name hides the function.
        QCOMPARE(PoliturNachbereitung::abgleichform(u"Hallo, Welt!"_s), u"hallo welt");
        QCOMPARE(PoliturNachbereitung::abgleichform(u"geht's"_s), u"geht s");
        QCOMPARE(PoliturNachbereitung::abgleichform(u"3.5 + 2€"_s), u"3 5 2");
        QCOMPARE(PoliturNachbereitung::abgleichform(u"  \n "_s), QString());
        // The emoji takes two UTF-16 units but leaves a single blank.
        QCOMPARE(satzzeichenZuLeerzeichen(u"a😀b"_s), u"a b");
    }

    void nachbereiten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("beispiele");
        QTest::addColumn<QString>("roh");
        QTest::addColumn<QString>("erwartet");
        // One sentence of two words and one of six. Only the longer one can count as copied.
        const QStringList beispiel{u"Hallo Tom. Ich freue mich auf das Treffen."_s};
        QTest::addRow("kopiert") << u"Wir sehen uns um drei. Ich freue mich auf das Treffen."_s << beispiel
                                 << u"wir sehen uns um drei"_s << u"Wir sehen uns um drei."_s;
        QTest::addRow("gesagt") << u"Wir sehen uns. Ich freue mich auf das Treffen."_s << beispiel
                                << u"wir sehen uns ich freue mich auf das treffen"_s
                                << u"Wir sehen uns. Ich freue mich auf das Treffen."_s;
        QTest::addRow("gesagt mit fuellern")
            << u"Ich freue mich auf das Treffen."_s << beispiel << u"ich äh freue mich halt auf das treffen"_s
            << u"Ich freue mich auf das Treffen."_s;
        // The greeting stands in the example and is missing from the raw text, yet two words are
        // too few to prove copying.
        QTest::addRow("zwei woerter nie") << u"Hallo Tom. Gut."_s << beispiel << u"gut"_s << u"Hallo Tom. Gut."_s;
        // With no usable example sentence the text is returned untouched, outer blanks included.
        // Examples made up of short sentences count as none.
        QTest::addRow("keine beispiele") << u" Text "_s << QStringList() << u"x"_s << u" Text "_s;
        QTest::addRow("kurze beispiele") << u" Ja gut. "_s << QStringList{u"Ja gut. Na klar."_s} << u"x"_s
                                         << u" Ja gut. "_s;
        // The removed sentence had a blank before it and a paragraph break after it. The separator
        // with more line breaks survives.
        QTest::addRow("absatz bleibt") << u"Erster Satz. Ich freue mich auf das Treffen.\n\nZweiter."_s << beispiel
                                       << u"erster satz zweiter"_s << u"Erster Satz.\n\nZweiter."_s;
        QTest::addRow("erstes entfernt") << u"Ich freue mich auf das Treffen. Danach."_s << beispiel << u"danach"_s
                                         << u"Danach."_s;
        // Four longer words (freue, mich, sehr, treffen), two of them said: exactly half keeps it.
        QTest::addRow("haelfte reicht") << u"Ich freue mich sehr auf das Treffen."_s
                                        << QStringList{u"Ich freue mich sehr auf das Treffen."_s}
                                        << u"das treffen sehr bald"_s << u"Ich freue mich sehr auf das Treffen."_s;
        // Of the longer words "freue", "mich" and "treffen" only the last was said. One of three
        // is less than half, so the sentence goes.
        QTest::addRow("weniger als haelfte")
            << u"Ja. Ich freue mich auf das Treffen."_s << beispiel << u"ja morgen das treffen"_s << u"Ja."_s;
        QTest::addRow("alles kopiert") << u"Ich freue mich auf das Treffen."_s << beispiel << u"nein"_s << QString();
    }

    void nachbereiten()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, beispiele);
        QFETCH(QString, roh);
        QFETCH(QString, erwartet);
        QCOMPARE(PoliturNachbereitung::nachbereiten(text, beispiele, roh), erwartet);
    }

    void hilfsschritte()
    {
        // Words under four letters are not counted while longer ones exist: "freue" is one of two,
        // which is enough, but "ich" counts for nothing. Without longer words all of them count,
        // so "a" and "b" make two of three.
        QVERIFY(mehrheitlichEnthalten(u"ich freue mich"_s, {u"freue"_s}));
        QVERIFY(!mehrheitlichEnthalten(u"ich freue mich"_s, {u"ich"_s}));
        QVERIFY(mehrheitlichEnthalten(u"a b c"_s, {u"a"_s, u"b"_s}));
        QVERIFY(!mehrheitlichEnthalten(QString(), {u"a"_s}));
        // The separator with more line breaks wins. On a tie the second argument is returned.
        QCOMPARE(trennerMitMehrUmbruechen(u"\n\n"_s, u" "_s), u"\n\n");
        QCOMPARE(trennerMitMehrUmbruechen(u"\n"_s, u" \n"_s), u" \n");
        QCOMPARE(trennerMitMehrUmbruechen(u"\r\n"_s, u"\n\n"_s), u"\n\n");
        QCOMPARE(trennlinienEntfernen(u"Text"_s), u"Text");
        QCOMPARE(trennlinienEntfernen(u"  \n___\n Text "_s), u"Text");
    }
};

// The class has Q_OBJECT in a .cpp file, so the moc output has to be included after it.
WORTFANG_TEST_MAIN(TestModellAusgabe)
#include "tst_ModellAusgabe.moc"
