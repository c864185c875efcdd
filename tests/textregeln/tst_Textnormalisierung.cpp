/*
 * Checks the text normalisation rules: cutting text down to comparable lowercase words,
 * recognising number words and ordinal stems, and telling whether a text opens like a question. Qt
 * Test pairs a slot ending in _data with the slot of the same name and runs the latter once per
 * row, so a new case usually needs just a new row. The last two slots pin language selection and
 * the sizes of the word lists, so a list that gains or loses an entry needs its count changed here
 * too.
 */
#include "TestMain.h"

#include "textregeln/Textnormalisierung.h"

using namespace Qt::StringLiterals;

class TestTextnormalisierung : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void woerter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");
        // Comma plus blank, or a dash between blanks, leaves a single gap, and the closing mark
        // leaves none at the end.
        QTest::addRow("satzzeichen") << u"Äh, also – das ist’s!"_s << u"äh also das ist s"_s;
        QTest::addRow("nur leerraum") << u" \n\t\u2028 "_s << QString();
        QTest::addRow("apostroph und strich") << u"Can't e-mail"_s << u"can t e mail"_s;
        QTest::addRow("symbole bleiben") << u"3+4=7 €"_s << u"3+4=7 €"_s;
        QTest::addRow("unterstrich ist satzzeichen") << u"a_b"_s << u"a b"_s;
        QTest::addRow("ß bleibt") << u"STRAßE"_s << u"straße"_s;
    }

    void woerter()
    {
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        QCOMPARE(Textnormalisierung::woerter(text), erwartet);
    }

    void wortMenge()
    {
        // Three-character words drop out, and the repeated word appears once. Below, the first
        // word has four UTF-16 units but three characters and goes, while the second has five
        // units but four characters and stays.
        QCOMPARE(Textnormalisierung::wortMenge(u"das ist ein test test"_s), QSet<QString>{u"test"_s});
        // Characters, not UTF-16 units: a decomposed "ä" counts once.
        QCOMPARE(Textnormalisierung::wortMenge(u"a\u0308hh u\u0308ber"_s), QSet<QString>{u"u\u0308ber"_s});
    }

    void zahlwort_data()
    {
        QTest::addColumn<QString>("wort");
        QTest::addColumn<bool>("zahl");
        // Words that merely end like a number, such as "jahrtausend" and "canteen", are accepted
        // here as well.
        for (const char* w : {"zwanzig", "dreißig", "dreizehnten", "fourteen", "twentieth", "jahrtausend", "canteen",
                              "zwölf", "vierundzwanzig", "einhundert", "sechzig", "siebzig"})
            QTest::addRow("%s", w) << QString::fromUtf8(w) << true;
        // "witzig" and "einzig" share their ending with "zwanzig" and must still be refused, as
        // must an ending with nothing in front of it.
        for (const char* w : {"witzig", "einzig", "eleventh", "zehn-", "zig", "teen", "ßig", "haus"})
            QTest::addRow("%s", w) << QString::fromUtf8(w) << false;
    }

    void zahlwort()
    {
        QFETCH(QString, wort);
        QFETCH(bool, zahl);
        QCOMPARE(Textnormalisierung::istZahlwort(wort), zahl);
    }

    // Ordinal stems, the adjective's ending taken off.
    void ordnungszahlStamm_data()
    {
        QTest::addColumn<QString>("stamm");
        QTest::addColumn<bool>("ordnungszahl");
        for (const char* w : {"erst", "dritt", "sechst", "siebt", "acht", "zwölft", "dreizehnt", "neunzehnt",
                              "zwanzigst", "einundzwanzigst", "dreißigst", "hundertst", "tausendst"})
            QTest::addRow("%s", w) << QString::fromUtf8(w) << true;
        // "jahrzehnt" ends just like the accepted "dreizehnt", so the ending alone cannot decide.
        // "sechs" lacks the ordinal's "t".
        for (const char* w : {"jahrzehnt", "jahrhundert", "witzigst", "fleißigst", "einzigst", "nächst", "sechs", "st"})
            QTest::addRow("%s", w) << QString::fromUtf8(w) << false;
    }

    void ordnungszahlStamm()
    {
        QFETCH(QString, stamm);
        QFETCH(bool, ordnungszahl);
        QCOMPARE(Textnormalisierung::istOrdnungszahlStamm(stamm), ordnungszahl);
    }

    void frage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("frage");
        QTest::addRow("fueller dann frage") << u"äh also wie spät ist es"_s << true;
        QTest::addRow("warum allein") << u"warum"_s << true;
        // At most three leading filler words are skipped: with a fourth "ja" the question behind
        // it is no longer found.
        QTest::addRow("vier fueller") << u"ja ja ja ja wer ist das"_s << false;
        QTest::addRow("drei fueller") << u"ja ja ja wer ist das"_s << true;
        QTest::addRow("also allein") << u"also"_s << false;
        // istFrage is given text already in the form woerter() produces, here "what s the time",
        // so this row depends on both functions.
        QTest::addRow("whats") << Textnormalisierung::woerter(u"What's the time"_s) << true;
        QTest::addRow("ohne blank danach") << u"warumm"_s << false;
        QTest::addRow("leer") << QString() << false;
        QTest::addRow("aussage") << u"ich gehe heim"_s << false;
        QTest::addRow("englisch in deutsch") << u"so do you know him"_s << true;
        QTest::addRow("weißt du") << Textnormalisierung::woerter(u"Weißt du, wo"_s) << true;
        QTest::addRow("fueller dann einzelwort") << u"und wieso"_s << true;
        // Question words that open a question whatever verb follows.
        QTest::addRow("wann") << u"wann arbeitest du eigentlich"_s << true;
        QTest::addRow("wieviele") << u"wieviele kommen morgen"_s << true;
        QTest::addRow("wie viele") << u"wie viele kommen morgen"_s << true;
        QTest::addRow("welchen") << u"welchen zug nimmst du"_s << true;
        QTest::addRow("woran") << u"woran liegt das"_s << true;
        QTest::addRow("wofuer") << u"wofür brauchst du das"_s << true;
        // A following "immer" turns the question word into a statement, even with "auch" in
        // between.
        QTest::addRow("wann immer") << u"wann immer du willst"_s << false;
        QTest::addRow("wann auch immer") << u"wann auch immer es passt"_s << false;
        // "wer" and "was" alone open sayings as often as questions.
        QTest::addRow("wer spruch") << u"wer viel fragt ist dumm"_s << false;
        QTest::addRow("was spruch") << u"was lange währt wird endlich gut"_s << false;
    }

    void frage()
    {
        QFETCH(QString, text);
        QFETCH(bool, frage);
        QCOMPARE(Textnormalisierung::istFrage(text, u"de-DE"_s), frage);
        // Both lists are consulted whatever the language.
        QCOMPARE(Textnormalisierung::istFrage(text, u"fr-FR"_s), frage);
    }

    void sprachen()
    {
        // The region, the case and the separator of the code must not matter; an unlisted language
        // yields an empty set.
        QCOMPARE(Textnormalisierung::fuellwortMenge(u"de-AT"_s).size(), 8);
        QCOMPARE(Textnormalisierung::fuellwortMenge(u"EN_us"_s).size(), 5);
        QVERIFY(Textnormalisierung::fuellwortMenge(u"fr-FR"_s).isEmpty());
        QVERIFY(Textnormalisierung::fuellwortMenge(QString()).contains(u"ähm"_s)); // empty code is German
        const QSet<QString>& einleitung = Textnormalisierung::einleitungsFuellwoerter(u"fr-FR"_s);
        QCOMPARE(einleitung.size(), 21); // 14 + 11, with okay, ok, so, hey in both
        QVERIFY(einleitung.contains(u"yeah"_s) && einleitung.contains(u"und"_s));
        // The order is part of the expectation, since the lists are compared element by element.
        for (const QString& code : {u"en-GB"_s, u"de-AT"_s, u"fr"_s, QString()})
            QCOMPARE(Textnormalisierung::sprachSchluessel(code), (QStringList{u"de"_s, u"en"_s}));
    }

    void tabellen()
    {
        // value() returns an empty list for a missing key, so a renamed language key shows up as
        // size 0.
        QCOMPARE(Textnormalisierung::frageAnfaenge().value(u"de"_s).size(), 78);
        QCOMPARE(Textnormalisierung::frageAnfaenge().value(u"en"_s).size(), 41);
        QCOMPARE(Textnormalisierung::einleitungsWoerter().value(u"de"_s).size(), 14);
        QCOMPARE(Textnormalisierung::einleitungsWoerter().value(u"en"_s).size(), 11);
        QCOMPARE(Textnormalisierung::heckenWoerter().size(), 13);
        QCOMPARE(Textnormalisierung::satzzeichenWoerter().size(), 33);
        QCOMPARE(Textnormalisierung::zahlwoerter().size(), 80);
        QCOMPARE(Textnormalisierung::zahlwortAusnahmen().size(), 5);
        QCOMPARE(Textnormalisierung::zahlwortEndungen().size(), 13);
        QCOMPARE(Textnormalisierung::zehnerAnfaenge().size(), 10);
    }
};

// The class with Q_OBJECT lives in a .cpp, so the moc output has to be included after it.
WORTFANG_TEST_MAIN(TestTextnormalisierung)
#include "tst_Textnormalisierung.moc"
