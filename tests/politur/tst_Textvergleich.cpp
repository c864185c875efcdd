#include "TestMain.h"

#include "textregeln/Textvergleich.h"

using namespace Qt::StringLiterals;

// The word-preservation check: what a good rewrite may drop or change, and what it may not lose.
class TestTextvergleich : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void woerterErhalten_data()
    {
        QTest::addColumn<QString>("roh");
        QTest::addColumn<QString>("poliert");
        QTest::addColumn<bool>("erhalten");

        QTest::addRow("leer") << QString() << u"irgendwas"_s << true;
        QTest::addRow("nur Satzzeichen") << u"… ?!"_s << QString() << true;
        QTest::addRow("Füllwörter am Anfang") << u"äh also ich komme morgen"_s << u"Ich komme morgen."_s << true;
        QTest::addRow("Selbstkorrektur") << u"wir treffen uns am montag nein am dienstag"_s
                                         << u"Wir treffen uns am Dienstag."_s << true;
        QTest::addRow("nein als erstes Wort") << u"nein wir treffen uns am montag"_s << u"Wir treffen uns."_s << false;
        QTest::addRow("Korrekturphrase") << u"schick es an anna ich meine an berta"_s << u"Schick es an Berta."_s
                                         << true;
        QTest::addRow("Zahlwort") << u"das kostet zwanzig euro"_s << u"Das kostet 20 Euro."_s << true;
        QTest::addRow("Mengenwort und Zahl") << u"um halb drei"_s << u"um 2:30"_s << true;
        QTest::addRow("dreißig als Ziffern") << u"es sind dreißig grad"_s << u"Es sind 30 Grad."_s << true;
        QTest::addRow("doppeltes Wort verloren") << u"das ist sehr sehr gut"_s << u"Das ist sehr gut."_s << false;
        QTest::addRow("zusammengeschrieben") << u"ich bin zu hause"_s << u"Ich bin zuhause."_s << true;
        QTest::addRow("ß und ss") << u"die straße"_s << u"die Strasse"_s << true;
        QTest::addRow("ein Buchstabe weniger") << u"ein kaffee bitte"_s << u"Ein Kaffe, bitte."_s << true;
        QTest::addRow("ein Buchstabe mehr") << u"das internet"_s << u"das Internets"_s << true;
        QTest::addRow("kurzes Wort ersetzt") << u"wir nehmen den bus"_s << u"Wir nehmen den Zug."_s << false;
        QTest::addRow("langes Wort ersetzt")
            << u"wir nehmen den fernbus"_s << u"Wir nehmen den Regionalzug."_s << false;
        QTest::addRow("Heckenwort und Satzzeichenwort")
            << u"das ist halt sozusagen fertig punkt"_s << u"Das ist fertig."_s << true;
        QTest::addRow("Zögerlaut mitten im Satz") << u"wir ähm treffen uns"_s << u"Wir treffen uns."_s << true;
        QTest::addRow("Ziffern") << u"zimmer 204 bitte"_s << u"Zimmer bitte"_s << true;
        QTest::addRow("Kilo als kg") << u"zwei kilo äpfel"_s << u"2 kg Äpfel"_s << true;
        QTest::addRow("Einheit verloren") << u"drei meter stoff"_s << u"3 Stoff"_s << false;
        // Numbers written with a mark that stands for a word: the words go with the mark, and only
        // where the polish writes one.
        QTest::addRow("Vorzeichen") << u"es sind minus fünf grad"_s << u"Es sind -5 °C."_s << true;
        QTest::addRow("Vorzeichen verloren") << u"es sind minus fünf grad"_s << u"Es sind 5 Grad."_s << false;
        QTest::addRow("plus") << u"der kurs steht bei plus drei"_s << u"Der Kurs steht bei +3."_s << true;
        QTest::addRow("Bereich") << u"zwei bis drei tage"_s << u"2–3 Tage"_s << true;
        QTest::addRow("Bereich mit von") << u"von zehn bis zwölf uhr"_s << u"10–12 Uhr"_s << true;
        QTest::addRow("Bereich mit zwischen") << u"zwischen fünf und zehn euro"_s << u"5–10 Euro"_s << true;
        QTest::addRow("bis ohne Bereich") << u"zwei bis drei tage"_s << u"2 Tage"_s << false;
        QTest::addRow("und ohne zwischen") << u"fünf und zehn euro"_s << u"5–10 Euro"_s << false;
        QTest::addRow("zwei Bereiche, einer geschrieben")
            << u"zwei bis drei tage und vier bis fünf nächte"_s << u"2–3 Tage und 4 5 Nächte"_s << false;
        QTest::addRow("Bruch") << u"zwei drittel der leute"_s << u"2/3 der Leute"_s << true;
        QTest::addRow("Viertel als Prozent") << u"ein viertel der kosten"_s << u"25 % der Kosten"_s << true;
        QTest::addRow("Bruch verloren") << u"zwei drittel der leute"_s << u"2 der Leute"_s << false;
        // A filler that opens a sentence the recogniser already ended is as leading as the first.
        QTest::addRow("also nach einem Satzende")
            << u"das war gestern. also morgen geht es weiter"_s << u"Das war gestern. Morgen geht es weiter."_s << true;
        QTest::addRow("kein Satzende nach einer Zahl") << u"am 3. und 4. märz"_s << u"am 3. 4. März"_s << false;
        QTest::addRow("also nach einer Selbstkorrektur")
            << u"wir treffen uns am montag nein also am dienstag"_s << u"Wir treffen uns am Dienstag."_s << true;
    }

    // Words the caller's fact check found said in other words count as kept, each once.
    void verbuergt_data()
    {
        QTest::addColumn<QString>("roh");
        QTest::addColumn<QString>("poliert");
        QTest::addColumn<QStringList>("verbuergt");
        QTest::addColumn<bool>("erhalten");
        QTest::addRow("problemlos") << u"das ist kein problem"_s << u"Das ist problemlos."_s << QStringList{u"kein"_s}
                                    << true;
        QTest::addRow("ohne verbürgt") << u"das ist kein problem"_s << u"Das ist problemlos."_s << QStringList()
                                       << false;
        QTest::addRow("einmal") << u"kein problem kein ärger"_s << u"Problemlos, ärgerlos."_s << QStringList{u"kein"_s}
                                << false;
        QTest::addRow("Monat eines Datums")
            << u"am einunddreißigsten dezember"_s << u"am 31.12."_s << QStringList{u"dezember"_s} << true;
    }

    void verbuergt()
    {
        QFETCH(QString, roh);
        QFETCH(QString, poliert);
        QFETCH(QStringList, verbuergt);
        QFETCH(bool, erhalten);
        QCOMPARE(Textvergleich::woerterErhalten(poliert, roh, u"de-DE"_s, verbuergt), erhalten);
    }

    void woerterErhalten()
    {
        QFETCH(QString, roh);
        QFETCH(QString, poliert);
        QFETCH(bool, erhalten);
        QCOMPARE(Textvergleich::woerterErhalten(poliert, roh, u"de-DE"_s), erhalten);
    }

    void korrekturStelle()
    {
        QCOMPARE(Textvergleich::letzteKorrekturStelle(u"ich meine morgen nein übermorgen"_s.split(u' ')),
                 std::optional<qsizetype>(3));
        QCOMPARE(Textvergleich::letzteKorrekturStelle({u"scratch"_s, u"that"_s}), std::optional<qsizetype>(1));
        QCOMPARE(Textvergleich::letzteKorrekturStelle({u"nein"_s, u"danke"_s}), std::nullopt);
    }

    void einZeichenMehr_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("mehr");
        QTest::addRow("am Ende") << u"kaffe"_s << u"kaffee"_s << true;
        QTest::addRow("am Anfang") << u"ssen"_s << u"essen"_s << true;
        QTest::addRow("in der Mitte") << u"haus"_s << u"hauus"_s << true;
        QTest::addRow("vertauscht") << u"kaffee"_s << u"kaffe"_s << true;
        QTest::addRow("gleich lang") << u"haus"_s << u"maus"_s << false;
        QTest::addRow("zwei mehr") << u"haus"_s << u"hausen"_s << false;
        QTest::addRow("anderes Zeichen") << u"haus"_s << u"hxaut"_s << false;
        QTest::addRow("Graphem zählt einmal") << u"bar"_s << u"ba\u0308r"_s << false;
    }

    void einZeichenMehr()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, mehr);
        QCOMPARE(Textvergleich::einZeichenMehr(a, b), mehr);
    }
};

WORTFANG_TEST_MAIN(TestTextvergleich)
#include "tst_Textvergleich.moc"
