/*
 * Feeds recognised German sentences to MacPolitur::polieren and compares the returned text
 * character for character. One table-driven test sends a recognised text and a mode per row, waits
 * for the coroutine and also checks that the result claims no polish and carries no message. A
 * second test stores a style first and checks which of its wishes show in the text. Qt Test calls
 * init before each test function and each data row, so a style stored by one test is meant not to
 * reach the next.
 */
#include "StandardLeeren.h"
#include "TestMain.h"

#include "politur/MacPolitur.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;

// QTest::addColumn and QFETCH pass values through Qt's meta-type system, so the column type has to
// be known there.
Q_DECLARE_METATYPE(DictationMode)

// The default route without a language model, as a user with the default settings gets it: what a
// recogniser writes (spoken marks capitalised as nouns, followed by its own marks, "neue Zeile"
// between sentences) and the text the dispatch hands back for delivery.
class TestRegelweg : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { standardLeeren(); }

    void geliefert_data()
    {
        QTest::addColumn<QString>("erkannt");
        QTest::addColumn<DictationMode>("modus");
        QTest::addColumn<QString>("geliefert");
        // The row's << operator records the type of the value it gets, and that type must match
        // the column's. Typed constants here, and the DictationMode(...) conversions in the rows
        // for custom and raw, make sure it is DictationMode.
        const DictationMode nachricht = DictationMode::message;
        const DictationMode mail = DictationMode::email;
        QTest::addRow("gesprochene zeichen gross") << u"Hallo Welt Fragezeichen wie geht es dir Komma alles gut"_s
                                                   << nachricht << u"Hallo Welt? Wie geht es dir, alles gut?"_s;
        // The recogniser's own mark after a spoken one must not double it: "Fragezeichen." gives
        // "?", "Komma," gives "," and "Punkt." gives ".".
        QTest::addRow("eigene zeichen danach") << u"Hallo Welt Fragezeichen. Wir sehen uns Komma, alles gut Punkt."_s
                                               << nachricht << u"Hallo Welt? Wir sehen uns, alles gut."_s;
        // The full stop behind "Neue Zeile" belongs to the command and disappears with it, while
        // the one before it stays at the end of the first line.
        QTest::addRow("neue zeile zwischen saetzen")
            << u"Ich komme später. Neue Zeile. Bis dann."_s << nachricht << u"Ich komme später.\nBis dann."_s;
        // "Punkt" is a noun twice here and must stay a word. The paragraph command closes the
        // sentence before it with a full stop and capitalises the next word.
        QTest::addRow("neuer absatz") << u"Erster Punkt erledigt Neuer Absatz zweiter Punkt offen"_s << nachricht
                                      << u"Erster Punkt erledigt.\n\nZweiter Punkt offen."_s;
        QTest::addRow("punkt im satz") << u"ich bin gleich da Punkt wir sehen uns"_s << nachricht
                                       << u"Ich bin gleich da. Wir sehen uns."_s;
        QTest::addRow("ausrufezeichen") << u"Super Ausrufezeichen das klappt"_s << nachricht << u"Super! Das klappt."_s;
        QTest::addRow("doppelpunkt und kommas") << u"Einkaufsliste Doppelpunkt Milch Komma Eier Komma Brot"_s
                                                << nachricht << u"Einkaufsliste: Milch, Eier, Brot."_s;
        // Spacing depends on the side: a blank outside each bracket, none inside.
        QTest::addRow("klammern") << u"Das Treffen Klammer auf am Montag Klammer zu fällt aus"_s << nachricht
                                  << u"Das Treffen (am Montag) fällt aus."_s;
        // The same spoken word opens and closes the quotation, so its position decides: the first
        // becomes the low opening mark, the second the high closing one. The added full stop goes
        // after it.
        QTest::addRow("anfuehrungszeichen")
            << u"Er sagte Anführungszeichen ja Anführungszeichen"_s << nachricht << u"Er sagte „ja“."_s;
        // Counterpart to the rows above: after "ein" the word is meant literally, and just the
        // final full stop is added.
        QTest::addRow("komma als nomen") << u"Hier fehlt ein Komma"_s << nachricht << u"Hier fehlt ein Komma."_s;
        // Seven spoken question marks split eight words. Each word becomes a sentence of its own,
        // and the last, which has no spoken mark, gets a full stop.
        QTest::addRow("mehr marken als segmente")
            << u"eins Fragezeichen zwei Fragezeichen drei Fragezeichen vier Fragezeichen fünf Fragezeichen sechs "
               u"Fragezeichen sieben Fragezeichen acht"_s
            << nachricht << u"Eins? Zwei? Drei? Vier? Fünf? Sechs? Sieben? Acht."_s;
        QTest::addRow("eigener modus") << u"okay Komma bis gleich"_s << DictationMode(DictationMode::custom)
                                       << u"Okay, bis gleich."_s;
        // In a mail the greeting, body and sign-off become paragraphs and the name gets its own
        // line. "ich" stays lower case because the greeting ends in a comma.
        QTest::addRow("mail") << u"Hallo Anna Komma ich komme morgen Punkt Viele Grüße Tom"_s << mail
                              << u"Hallo Anna,\n\nich komme morgen.\n\nViele Grüße\nTom"_s;
        // No comma is spoken after the greeting, so the rules add it. "ihnen" becomes "Ihnen" in
        // this formally addressed mail; compare the next "Frau" row, where it keeps its small
        // letter.
        QTest::addRow("mail foermlich")
            << u"Sehr geehrte Frau Berg ich melde mich morgen bei ihnen Punkt Mit freundlichen Grüßen Jan Weber"_s
            << mail
            << u"Sehr geehrte Frau Berg,\n\nich melde mich morgen bei Ihnen.\n\nMit freundlichen Grüßen\nJan Weber"_s;
        // The faults found on real text, one row each.
        QTest::addRow("kein gruss aus redewendung") << u"lieber spät als nie"_s << mail << u"Lieber spät als nie."_s;
        // "Frau" inside a sentence must not start a greeting, so there are no paragraphs and no
        // formal "Ihnen".
        QTest::addRow("frau im satz") << u"Eine Frau, die ihren Schirm vergaß, fragt, ob sie ihnen hilft"_s << mail
                                      << u"Eine Frau, die ihren Schirm vergaß, fragt, ob sie ihnen hilft."_s;
        // The dots inside the file names and the mail address end no sentence: no blank follows
        // them and no capital letter.
        QTest::addRow("punkt im namen") << u"schick bericht.pdf und win.ini an info@example.com"_s << mail
                                        << u"Schick bericht.pdf und win.ini an info@example.com."_s;
        // The question mark in the address is part of the word, yet the spoken "Punkt" after it
        // still becomes the closing full stop.
        QTest::addRow("frage im wort") << u"die Hilfe steht unter https://beispiel.de/hilfe?seite=2 Punkt"_s
                                       << nachricht << u"Die Hilfe steht unter https://beispiel.de/hilfe?seite=2."_s;
        QTest::addRow("passwort") << u"das Passwort ist abc?def!ghi"_s << nachricht
                                  << u"Das Passwort ist abc?def!ghi."_s;
        // The dot of "Dr." must not cut the name, so title and name stay together on the last
        // line.
        QTest::addRow("name mit titel") << u"ich melde mich morgen Punkt mit freundlichen Grüßen Dr. Jan Weber"_s
                                        << mail
                                        << u"Ich melde mich morgen.\n\nMit freundlichen Grüßen\nDr. Jan Weber"_s;
        // Raw mode passes the text through: no capital, no mark, not even a closing full stop.
        QTest::addRow("roh bleibt roh") << u"hallo welt Fragezeichen"_s << DictationMode(DictationMode::raw)
                                        << u"hallo welt Fragezeichen"_s;
    }

    void geliefert()
    {
        QFETCH(QString, erkannt);
        QFETCH(DictationMode, modus);
        QFETCH(QString, geliefert);
        const MacPolitur::Ergebnis e = QCoro::waitFor(
            MacPolitur::polieren(erkannt, modus, std::nullopt, MacPolitur(MacPolitur::fmLokal), u"de-DE"_s));
        QCOMPARE(e.text, geliefert);
        // The text has usually changed by now, but rule work doesn't count as polish, and no
        // reason is reported for doing without a model.
        QVERIFY(!e.poliert);
        QCOMPARE(e.meldung, std::nullopt);
    }

    // The mode's style form rules go with the rule road; its tone needs a model.
    void formregelnDesStils()
    {
        // Both wishes are form rules and can be followed without a model: the spoken exclamation
        // mark ends up as a full stop, and the sentence starts stay small, which gives "super. bis
        // gleich.".
        UserDefaults::standard().set(u"styleAddon.message"_s, u"alles klein, keine Ausrufezeichen"_s);
        const MacPolitur::Ergebnis e = QCoro::waitFor(MacPolitur::polieren(
            u"Super Ausrufezeichen bis gleich"_s, DictationMode::message, std::nullopt, std::nullopt, u"de-DE"_s));
        QCOMPARE(e.text, u"super. bis gleich."_s);
        // The test bench's style replaces the stored one.
        const MacPolitur::Ergebnis bank = QCoro::waitFor(MacPolitur::polieren(
            u"Super Ausrufezeichen"_s, DictationMode::message, u"keine Ausrufezeichen"_s, std::nullopt, u"de-DE"_s));
        // The capital S shows that "alles klein" from the stored style no longer applies, while
        // the passed style still turns the exclamation mark into a full stop.
        QCOMPARE(bank.text, u"Super."_s);
    }
};

WORTFANG_TEST_MAIN(TestRegelweg)
#include "tst_Regelweg.moc"
