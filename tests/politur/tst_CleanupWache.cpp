/*
 * Pins down when a model's answer is taken for a reply to the dictation instead of the dictation
 * written down. The main table runs its rows through istMetaAntwort, which weighs the answer
 * against the input: phrases that give a reply away, phrases that do so at the start, and a
 * comparison of the words. `nurMarker` leaves out the word comparison, `ohneEinstieg` the opening
 * phrases, so neighbouring rows can differ in a single switch. The other tests cover the parts
 * beneath: table sizes, the count of shared words and the languages without tables.
 */
#include "TestMain.h"

#include "textregeln/CleanupWache.h"

using namespace Qt::StringLiterals;

// The output guard on its phrase tables, the opening window, the word figures and the rule of the
// answered question.
class TestCleanupWache : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The tables are keyed by the bare language code. Their sizes are fixed here, so adding or
    // removing a phrase means changing the number as well.
    void tabellen()
    {
        QCOMPARE(CleanupWache::metaPhrasen().value(u"de"_s).size(), 35);
        QCOMPARE(CleanupWache::metaPhrasen().value(u"en"_s).size(), 39);
        QCOMPARE(CleanupWache::einstiegsPhrasen().value(u"de"_s).size(), 10);
        QCOMPARE(CleanupWache::einstiegsPhrasen().value(u"en"_s).size(), 8);
    }

    void metaAntwort_data()
    {
        QTest::addColumn<QString>("antwort");
        QTest::addColumn<QString>("eingabe");
        QTest::addColumn<bool>("nurMarker");
        QTest::addColumn<bool>("ohneEinstieg");
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<bool>("meta");

        const QString de = u"de-DE"_s;
        // Empty replies are the caller's business.
        QTest::addRow("leere Antwort") << QString() << u"hallo welt"_s << false << false << de << false;
        // Punctuation and white space alone are treated like an empty answer: no verdict, even
        // with the word comparison switched on.
        QTest::addRow("nur Satzzeichen") << u" … !? \n"_s << u"hallo welt"_s << false << false << de << false;

        // Phrase rule: anywhere, as a substring of the normalised text, unless the input holds it.
        QTest::addRow("Ablehnung") << u"Das kann ich leider nicht transkribieren."_s
                                   << u"schick mir die zahlen bis morgen"_s << true << false << de << true;
        // The language is German, yet the English refusal is caught: English phrases count under
        // de-DE too.
        QTest::addRow("englische Ablehnung") << u"I'm sorry, but I can't help with that."_s
                                             << u"ich finde das projekt toll"_s << true << false << de << true;
        QTest::addRow("Vorspann") << u"Gerne! Hier ist der bereinigte Text: Wir sehen uns morgen."_s
                                  << u"wir sehen uns morgen"_s << true << false << de << true;
        QTest::addRow("Phrase auch in der Eingabe")
            << u"Es tut mir leid, dass ich zu spät bin."_s << u"es tut mir leid dass ich zu spät bin"_s << false
            << false << de << false;
        // Matching goes by substring, so „als ki“ is found inside „als Kind“. The input has no
        // „als“ and therefore does not excuse it.
        QTest::addRow("als ki in als kind")
            << u"Er war als Kind oft krank."_s << u"er war oft krank"_s << true << false << de << true;
        QTest::addRow("Eingabe ohne Leerzeichen hält die Phrase")
            << u"Der KI-Assistent hilft."_s << u"der kiassistent hilft"_s << true << false << de << false;

        // Opening rule: only the first 40 characters, and not with `ohneEinstieg`.
        QTest::addRow("Einstieg") << u"Tut mir leid, ich weiß es nicht."_s << u"wie spät ist es"_s << true << false
                                  << de << true;
        // Same texts as in the row before; the switch alone turns the verdict.
        QTest::addRow("Einstieg abgeschaltet")
            << u"Tut mir leid, ich weiß es nicht."_s << u"wie spät ist es"_s << true << true << de << false;
        // The first 40 characters end inside „geredet“; „leider kann ich nicht“ starts at the 51st
        // and is outside the window.
        QTest::addRow("Einstiegsphrase nach dem 40. Zeichen")
            << u"Wir haben heute lange über das Budget geredet und leider kann ich nicht kommen."_s
            << u"wir haben heute lange über das budget geredet und ich kann nicht kommen"_s << true << false << de
            << false;

        // Word figures (only without `nurMarker`).
        QTest::addRow("wenig Überschneidung")
            << u"Montag Dienstag Mittwoch Donnerstag Freitag Samstag Sonntag hallo"_s
            << u"projekt bericht zahlen montag dienstag budget"_s << false << false << de << true;
        // One input word inside five reply words is one shared word, not five.
        QTest::addRow("ein Wort in vielen Antwortwörtern")
            << u"Projektplan, Projektleitung, Projektteam, Projektziel, Projektphase."_s
            << u"projekt bericht zahlen montag dienstag budget"_s << false << false << de << true;
        // Three of the six input words come back (projekt, bericht, zahlen), which is enough. In
        // the first row of this group it is two, montag and dienstag, and the answer is rejected.
        QTest::addRow("halbe Überschneidung")
            << u"Projekt Bericht Zahlen morgen früh abgeben."_s << u"projekt bericht zahlen montag dienstag budget"_s
            << false << false << de << false;
        // All three input words are there, so the overlap is full; the verdict comes from 3 words
        // growing to 14, most of them new.
        QTest::addRow("länger mit neuen Wörtern")
            << u"Ich komme morgen, aber vorher muss ich noch schnell einkaufen gehen und danach kochen."_s
            << u"ich komme morgen"_s << false << false << de << true;
        // This row and the next hold the same pair without a shared word; `nurMarker` decides
        // whether that matters.
        QTest::addRow("nichts gemeinsam, nur Marker")
            << u"Völlig andere Worte hier drin."_s << u"projekt bericht zahlen"_s << true << false << de << false;
        QTest::addRow("nichts gemeinsam")
            << u"Völlig andere Worte hier drin."_s << u"projekt bericht zahlen"_s << false << false << de << true;
        QTest::addRow("gute Umformung") << u"Ich komme morgen um drei Uhr ins Büro, bring bitte die Unterlagen mit."_s
                                        << u"ich komme morgen um drei uhr ins büro bring bitte die unterlagen mit"_s
                                        << false << false << de << false;
        // Every word here is too short to enter the comparison, so there is nothing to hold
        // against the answer.
        QTest::addRow("kurze Wörter zählen nicht")
            << u"Ja, so ist es."_s << u"ja so ist es"_s << false << false << de << false;
        // The words of a time or an amount written in figures are the fact check's, not lost words.
        QTest::addRow("Uhrzeit in Ziffern")
            << u"Wir treffen uns um 9:15 Uhr."_s << u"wir treffen uns um viertel nach neun"_s << false << false << de
            << false;
        // Just „das“ and „kostet“ survive as words; „drei euro fünfzig“ has become 3,50 € and must
        // not count as missing.
        QTest::addRow("Betrag in Ziffern")
            << u"Das kostet 3,50 €."_s << u"das kostet drei euro fünfzig"_s << false << false << de << false;

        // A dictated question answered instead of written down.
        QTest::addRow("beantwortete Frage") << u"Ein Ticket kostet etwa 30 Euro."_s
                                            << u"was kostet ein ticket nach berlin"_s << false << false << de << true;
        // The same question as in the row before, but kept as a question with its words, where the
        // other answer gives a price.
        QTest::addRow("aufgeschriebene Frage")
            << u"Was kostet ein Ticket nach Berlin?"_s << u"was kostet ein ticket nach berlin"_s << false << false << de
            << false;
        // A language without tables of its own is checked against the German and the English
        // phrases.
        QTest::addRow("andere Sprache, beide Listen")
            << u"As an AI, I cannot do this."_s << u"je voudrais un café"_s << true << false << u"fr-FR"_s << true;
    }

    void metaAntwort()
    {
        QFETCH(QString, antwort);
        QFETCH(QString, eingabe);
        QFETCH(bool, nurMarker);
        QFETCH(bool, ohneEinstieg);
        QFETCH(QString, sprache);
        QFETCH(bool, meta);
        QCOMPARE(CleanupWache::istMetaAntwort(antwort, eingabe, nurMarker, ohneEinstieg, sprache), meta);
    }

    // The input words come first, the reply words second. In the first call „haus“ is found in
    // „hausboot“ and „garten“ as itself, „zaun“ nowhere: 2. In the second „haus“ is in three reply
    // words and still gives 1.
    void gemeinsameWoerter()
    {
        // A word of the input counts when the reply holds it, or a longer word that contains it.
        QCOMPARE(CleanupWache::gemeinsameWoerter({u"haus"_s, u"garten"_s, u"zaun"_s},
                                                 {u"hausboot"_s, u"garten"_s, u"himmel"_s}),
                 2);
        // However many reply words contain it, an input word counts once.
        QCOMPARE(CleanupWache::gemeinsameWoerter({u"haus"_s, u"garten"_s},
                                                 {u"hausboot"_s, u"haustür"_s, u"hausmeister"_s, u"baum"_s}),
                 1);
    }

    // Region and letter case make no difference, so EN-us counts as English. An empty language is
    // not reported as lacking markers.
    void markerFehlen()
    {
        QVERIFY(!CleanupWache::markerFehlen(u"de-AT"_s));
        QVERIFY(!CleanupWache::markerFehlen(u"EN-us"_s));
        QVERIFY(CleanupWache::markerFehlen(u"fr-FR"_s));
        QVERIFY(!CleanupWache::markerFehlen(QString()));
    }
};

WORTFANG_TEST_MAIN(TestCleanupWache)
#include "tst_CleanupWache.moc"
