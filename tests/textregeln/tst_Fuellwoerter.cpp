/*
 * Checks how the filler words "halt", "quasi" and "sozusagen" are deleted from a text without
 * breaking sentences that need them. The table rows go through fuellwoerterEntfernen with a text,
 * a raw text and a language, and expect no change when the language is English or the raw text
 * lacks the word. The other slots call single steps directly: deleting one word throughout,
 * deleting at one position, and smoothing blanks.
 */
#include "TestMain.h"

#include "textregeln/Fuellwoerter.h"

using namespace Qt::StringLiterals;
using namespace PoliturNachbereitung;

// Qt Test calls entfernen_data before entfernen to get its rows, so the two names must stay
// paired.
class TestFuellwoerter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void entfernen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("roh");
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("erwartet");

        QTest::addRow("englisch") << u"Das ist halt so."_s << u"das ist halt so"_s << u"en-US"_s
                                  << u"Das ist halt so."_s;
        // The raw text has no "quasi", so the word stays. The row "vor artikel" has the same
        // sentence with "Quasi" in the raw text and loses the word, so case does not matter there.
        QTest::addRow("nicht gesagt") << u"weil quasi der Server ausfiel"_s << u"weil der server ausfiel"_s
                                      << u"de-DE"_s << u"weil quasi der Server ausfiel"_s;
        QTest::addRow("gross am anfang") << u"Quasi ist das fertig"_s << u"quasi ist das fertig"_s << u"de-DE"_s
                                         << u"Quasi ist das fertig"_s;
        QTest::addRow("nach kopula") << u"Das ist quasi fertig"_s << u"quasi"_s << u"de-DE"_s
                                     << u"Das ist quasi fertig"_s;
        QTest::addRow("kopula mit kommas")
            << u"Das war, quasi, der Anfang"_s << u"quasi"_s << u"de-DE"_s << u"Das war, quasi, der Anfang"_s;
        QTest::addRow("vor artikel") << u"weil quasi der Server ausfiel"_s << u"Quasi"_s << u"de-DE"_s
                                     << u"weil der Server ausfiel"_s;
        QTest::addRow("ohne artikel") << u"weil quasi alles ausfiel"_s << u"quasi"_s << u"de-DE"_s
                                      << u"weil quasi alles ausfiel"_s;
        // Of the two commas around the word one survives, because "dass" opens a clause; in the
        // next row "heim" opens none and both go.
        QTest::addRow("kommas vor nebensatz") << u"Ich denke, sozusagen, dass es klappt"_s << u"sozusagen"_s
                                              << u"de-DE"_s << u"Ich denke, dass es klappt"_s;
        QTest::addRow("kommas weg") << u"Wir gehen, quasi, heim"_s << u"quasi"_s << u"de-DE"_s << u"Wir gehen heim"_s;
        QTest::addRow("kommas vor nomen")
            << u"Ich gebe, sozusagen, den Ton an"_s << u"sozusagen"_s << u"de-DE"_s << u"Ich gebe den Ton an"_s;
        QTest::addRow("kommas vor relativsatz")
            << u"Das Haus, quasi, das wir kauften"_s << u"quasi"_s << u"de-DE"_s << u"Das Haus, das wir kauften"_s;
        QTest::addRow("zu wenig woerter") << u"ja quasi"_s << u"quasi"_s << u"de-DE"_s << u"ja quasi"_s;
        QTest::addRow("am anfang") << u"quasi fertig"_s << u"quasi"_s << u"de-DE"_s << u"quasi fertig"_s;
        QTest::addRow("nach satzende") << u"Gut. quasi der Rest"_s << u"quasi"_s << u"de-DE"_s
                                       << u"Gut. quasi der Rest"_s;
        QTest::addRow("nach zeilenumbruch")
            << u"Gut\r\nquasi der Rest"_s << u"quasi"_s << u"de-DE"_s << u"Gut\r\nquasi der Rest"_s;
        QTest::addRow("halt") << u"Das ist halt so."_s << u"halt"_s << u"de-DE"_s << u"Das ist so."_s;
        QTest::addRow("halt am ende") << u"Das ist halt."_s << u"halt"_s << u"de-DE"_s << u"Das ist."_s;
        QTest::addRow("halt gross") << u"Halt an!"_s << u"halt"_s << u"de-DE"_s << u"Halt an!"_s;
        QTest::addRow("halt verb") << u"Ich halt an"_s << u"halt"_s << u"de-DE"_s << u"Ich halt an"_s;
        // The first "halt" stands before an article and stays, and the second stays with it,
        // although "halt so." loses the word in the row "halt".
        QTest::addRow("halt verb beendet") << u"Es ist halt die Frage, und es ist halt so."_s << u"halt"_s << u"de-DE"_s
                                           << u"Es ist halt die Frage, und es ist halt so."_s;
        // With no word deleted, even the double and outer blanks stay; the next row deletes one
        // and has its blanks smoothed.
        QTest::addRow("nichts entfernt bleibt roh")
            << u"  Das ist  quasi fertig "_s << u"quasi"_s << u"de-DE"_s << u"  Das ist  quasi fertig "_s;
        QTest::addRow("glaetten") << u" Das ist halt ,so  gut "_s << u"halt"_s << u"de-DE"_s << u"Das ist,so gut"_s;
        QTest::addRow("alle drei") << u"Ich hab halt sozusagen, quasi, den Plan"_s << u"halt quasi sozusagen"_s
                                   << u"de"_s << u"Ich hab halt den Plan"_s;
    }

    void entfernen()
    {
        QFETCH(QString, text);
        QFETCH(QString, roh);
        QFETCH(QString, sprache);
        QFETCH(QString, erwartet);
        QCOMPARE(fuellwoerterEntfernen(text, roh, sprache), erwartet);
    }

    void hoechstensAcht()
    {
        QString text;
        for (int i = 0; i < 10; ++i)
            text += u"es ist halt so. "_s;
        QString erwartet;
        for (int i = 0; i < 10; ++i)
            erwartet += i < 8 ? u"es ist so. "_s : u"es ist halt so. "_s;
        // Eight deletions are the limit for one call, so the last two of ten copies keep their
        // "halt". The blank at the end is expected too: this step does not trim.
        QCOMPARE(haltStreichen(text), erwartet);
        QCOMPARE(fuellwortStreichen(u"weil quasi der und quasi die"_s, u"quasi"_s), u"weil der und die"_s);
    }

    void stelle()
    {
        const QString text = u"wir quasi das"_s;
        // Start 4 and length 5 cover "quasi" in "wir quasi das"; one of the two blanks around it
        // goes as well.
        QCOMPARE(fuellwortStelleStreichen(text, Bereich{4, 5}), std::optional(u"wir das"_s));
        // The text has 13 characters, so start 40 lies outside it and the result holds no value.
        QVERIFY(!fuellwortStelleStreichen(text, Bereich{40, 5}));
        QVERIFY(!fuellwortStelleStreichen(text, Bereich{}));
        QCOMPARE(fuellwortStelleStreichen(u"wir quasi\ndas"_s, Bereich{4, 5}), std::optional(u"wir\ndas"_s));
    }

    void abstaende() { QCOMPARE(abstaendeGlaetten(u"  a  b ,c\t\t.  \n"_s), u"a b,c."_s); }
};

WORTFANG_TEST_MAIN(TestFuellwoerter)
#include "tst_Fuellwoerter.moc"
