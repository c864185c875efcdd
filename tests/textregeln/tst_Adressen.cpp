/*
 * Pins down two rule functions with tables of German examples: one writes a number word after a
 * street name as digits, the other turns a single number word into its value. Qt Test runs each
 * slot ending in _data first, then the slot of the same name once per row. The address rows pass a
 * text and a second wording of it, since the result can depend on both.
 */
#include "TestMain.h"

#include "textregeln/Adressen.h"

using namespace Qt::StringLiterals;
using namespace PoliturNachbereitung;

class TestAdressen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Column names and types here must match the QFETCH lines in adressen(), which look them up at
    // run time.
    void adressen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("roh");
        QTest::addColumn<QString>("erwartet");

        QTest::addRow("wort mit komma") << u"Hauptstraße, zwölf"_s << u"hauptstraße zwölf"_s << u"Hauptstraße 12"_s;
        QTest::addRow("schon richtig") << u"Hauptstraße 12"_s << u"hauptstraße zwölf"_s << u"Hauptstraße 12"_s;
        QTest::addRow("abkuerzung und zusatz")
            << u"Bahnhofstr. dreiundvierzig b"_s << u"bahnhofstr. 43 b"_s << u"Bahnhofstr. 43 b"_s;
        QTest::addRow("fuehrende nullen") << u"Schulweg 007"_s << u"schulweg"_s << u"Schulweg 7"_s;
        QTest::addRow("grossbuchstaben") << u"HAUPTSTRASSE einundzwanzig"_s << u"Hauptstrasse 21"_s
                                         << u"HAUPTSTRASSE 21"_s;
        // The second wording has "ss" where the text has "ß", so "fünf" stays a word; a difference
        // in capitals alone, as in the row above, still gives 21.
        QTest::addRow("roh anders geschrieben")
            << u"Hauptstraße fünf"_s << u"hauptstrasse fünf"_s << u"Hauptstraße fünf"_s;
        QTest::addRow("ring allein") << u"Am Ring 5"_s << u"am ring 5"_s << u"Am Ring 5"_s;
        QTest::addRow("lindenring") << u"Lindenring fünf."_s << u"lindenring fünf"_s << u"Lindenring 5."_s;
        QTest::addRow("kein zahlwort") << u"Hauptstraße in Berlin"_s << u"hauptstraße in berlin"_s
                                       << u"Hauptstraße in Berlin"_s;
        // The line break after "zwölf" stays and does not block the digits, though "zum" follows;
        // the comma before "drei" goes.
        QTest::addRow("zwei adressen") << u"Von der Hauptstraße zwölf\nzum Schulweg, drei."_s
                                       << u"hauptstraße zwölf schulweg drei"_s
                                       << u"Von der Hauptstraße 12\nzum Schulweg 3."_s;
        QTest::addRow("zeilenumbruch dazwischen") << u"Gartenweg\n9"_s << u"gartenweg 9"_s << u"Gartenweg 9"_s;
        // Twenty nines exceed even a 64-bit integer, so the digits must come back untouched.
        QTest::addRow("zu lang") << u"Hauptstraße 99999999999999999999"_s << u"hauptstraße"_s
                                 << u"Hauptstraße 99999999999999999999"_s;
        // Ordinary words that end like a street are no address.
        QTest::addRow("gering") << u"Der Aufwand ist gering, zwei Tage"_s << u"der aufwand ist gering zwei tage"_s
                                << u"Der Aufwand ist gering, zwei Tage"_s;
        QTest::addRow("artikel") << u"am Arbeitsplatz eine neue Kollegin"_s << u"am arbeitsplatz eine neue kollegin"_s
                                 << u"am Arbeitsplatz eine neue Kollegin"_s;
        QTest::addRow("artikel am ende") << u"Sie wohnt am Marktplatz ein."_s << u"am marktplatz ein"_s
                                         << u"Sie wohnt am Marktplatz ein."_s;
        // A number word with another word after it on the line counts something else, here hours,
        // and stays.
        QTest::addRow("wort folgt") << u"Der Hinweg zwei Stunden"_s << u"der hinweg zwei stunden"_s
                                    << u"Der Hinweg zwei Stunden"_s;
        QTest::addRow("eins ist nummer") << u"Am Lindenring eins"_s << u"lindenring eins"_s << u"Am Lindenring 1"_s;
        QTest::addRow("ziffern bleiben erlaubt")
            << u"Hauptstraße 5 in Berlin"_s << u"hauptstraße"_s << u"Hauptstraße 5 in Berlin"_s;
    }

    void adressen()
    {
        QFETCH(QString, text);
        QFETCH(QString, roh);
        QFETCH(QString, erwartet);
        QCOMPARE(adressenFormatieren(text, roh), erwartet);
    }

    void zahlwort_data()
    {
        QTest::addColumn<QString>("wort");
        QTest::addColumn<int>("wert");
        QTest::addRow("eins") << u"eins"_s << 1;
        QTest::addRow("zwoelf") << u"zwölf"_s << 12;
        QTest::addRow("dreiundzwanzig") << u"dreiundzwanzig"_s << 23;
        QTest::addRow("einsundzwanzig") << u"einsundzwanzig"_s << 21;
        QTest::addRow("neunundneunzig") << u"neunundneunzig"_s << 99;
        // After "und" only a tens word counts: "zwanzig" gives 23 above, "zehn" and "elf" give
        // nothing.
        QTest::addRow("zweiundzehn") << u"zweiundzehn"_s << -1;
        QTest::addRow("dreiundelf") << u"dreiundelf"_s << -1;
        QTest::addRow("gross") << u"Zwölf"_s << -1;
        QTest::addRow("und allein") << u"und"_s << -1;
        QTest::addRow("hundert") << u"hundert"_s << -1;
    }

    void zahlwort()
    {
        QFETCH(QString, wort);
        QFETCH(int, wert);
        const std::optional<int> ergebnis = zahlAusWort(wort);
        // An empty result becomes -1, so rows with -1 expect no number.
        QCOMPARE(ergebnis.value_or(-1), wert);
    }
};

// The moc include below is needed because the Q_OBJECT class sits in a .cpp file.
WORTFANG_TEST_MAIN(TestAdressen)
#include "tst_Adressen.moc"
