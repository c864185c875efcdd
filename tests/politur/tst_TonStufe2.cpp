#include "TestMain.h"

#include "politur/SprachBestimmung.h"
#include "politur/TonStufe2.h"

using namespace Qt::StringLiterals;
using namespace TonStufe2;

// The fact checks and the verdict on a tone-stage rewrite, on the examples they were made for; and
// the German test on the real language recogniser.
class TestTonStufe2 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void woerterUndZiffern()
    {
        QCOMPARE(woerter(u"E-Mail an Anna, 14:30!"_s),
                 (QStringList{u"E"_s, u"Mail"_s, u"an"_s, u"Anna"_s, u"14"_s, u"30"_s}));
        QCOMPARE(ziffernFolgen(u"1.000 Euro, 14:30 und ½"_s),
                 (QStringList{u"1"_s, u"000"_s, u"14"_s, u"30"_s, u"½"_s}));
        QVERIFY(enthaeltWort(u"Um Fünf."_s, u"fünf"_s));
        QCOMPARE(zaehleTreffer(u"Nicht nie, nicht."_s, verneinungen()), 3);
        QCOMPARE(verneinungen().size(), 22);
        QCOMPARE(monate().size(), 13);
        QCOMPARE(befehlsVerben().size(), 94);
        QCOMPARE(grossErlaubt().size(), 119);
        QCOMPARE(funktionsWoerter().size(), 74);
        QCOMPARE(hoeflichkeitsFloskeln().size(), 10);
    }

    void fakten_data()
    {
        QTest::addColumn<QString>("vorlage");
        QTest::addColumn<QString>("ergebnis");
        QTest::addColumn<QStringList>("gruende");
        QTest::addRow("zahlwort statt ziffern")
            << u"Wir treffen uns um 15 Uhr"_s << u"Wir treffen uns um fünfzehn Uhr"_s << QStringList();
        QTest::addRow("halb drei") << u"Wir treffen uns um halb drei"_s << u"Wir treffen uns um 2:30"_s
                                   << QStringList();
        // "halb drei" is 2:30 (or 14:30), never 3 o'clock.
        QTest::addRow("halb drei als 3") << u"Wir treffen uns um halb drei"_s << u"Wir treffen uns um 3 Uhr"_s
                                         << QStringList{u"uhrzeit:halb drei"_s};
        QTest::addRow("tausender gleich") << u"Das kostet 1.000 Euro"_s << u"Das kostet 1000 Euro"_s << QStringList();
        QTest::addRow("tausender anders")
            << u"Das kostet 1.000 Euro"_s << u"Das kostet 100 Euro"_s << QStringList{u"zahl:1.000"_s};
        QTest::addRow("null vorne") << u"Zimmer 05"_s << u"Zimmer 5"_s << QStringList{u"zahl:05"_s};
        QTest::addRow("wochentag") << u"Am Samstag"_s << u"Am Sonnabend"_s << QStringList{u"tag:samstag"_s};
        QTest::addRow("montags") << u"montags offen"_s << u"Montag offen"_s << QStringList();
        QTest::addRow("negation") << u"Das geht nicht"_s << u"Das geht"_s << QStringList{u"negation:1→0"_s};
        QTest::addRow("mehr negation") << u"Das geht nicht"_s << u"Das geht nicht, nie"_s << QStringList();
        QTest::addRow("namen") << u"Hallo Anna, die GmbH hat angerufen"_s << u"Hallo, die Firma hat angerufen"_s
                               << QStringList{u"name:Anna"_s, u"name:GmbH"_s};
        QTest::addRow("zu kurz fuer namen") << u"Herr K. Meier"_s << u"Er"_s << QStringList();
        QTest::addRow("zahlwort verloren")
            << u"Ich bringe drei Kisten"_s << u"Ich bringe Kisten"_s << QStringList{u"zahlwort:drei"_s};
        QTest::addRow("leer") << QString() << u"x"_s << QStringList();
        // Values changed: the same digits or words, another number.
        QTest::addRow("fünfundzwanzig als 52") << u"das kostet fünfundzwanzig Euro"_s << u"Das kostet 52 Euro."_s
                                               << QStringList{u"zahlwort:fünfundzwanzig"_s};
        QTest::addRow("zweitausend als 200")
            << u"zweitausend Stück"_s << u"200 Stück"_s << QStringList{u"zahlwort:zweitausend"_s};
        QTest::addRow("ersten als 2.") << u"die Miete ist am ersten fällig"_s << u"Die Miete ist am 2. fällig."_s
                                       << QStringList{u"zahlwort:ersten"_s};
        QTest::addRow("einundzwanzigsten als 12.")
            << u"am einundzwanzigsten Juni"_s << u"Am 12. Juni"_s << QStringList{u"zahlwort:einundzwanzigsten"_s};
        QTest::addRow("halb drei als 3:30")
            << u"um halb drei"_s << u"Um 3:30 Uhr"_s << QStringList{u"uhrzeit:halb drei"_s};
        QTest::addRow("um zwei als 1 Uhr")
            << u"der Bus kommt um zwei"_s << u"Der Bus kommt um 1 Uhr."_s << QStringList{u"uhrzeit:zwei"_s};
        // Values of their kind: a count is no hour, a value keeps its unit and its thing.
        QTest::addRow("zählt keine stunde") << u"um vierzehn Uhr mit zwei Kindern"_s << u"Um 14 Uhr mit drei Kindern."_s
                                            << QStringList{u"zahlwort:zwei"_s};
        QTest::addRow("stunde zählt nicht")
            << u"um acht mit zwanzig Leuten"_s << u"Um 9 Uhr mit 20 Leuten."_s << QStringList{u"uhrzeit:acht"_s};
        QTest::addRow("früh ist nicht abends")
            << u"um sechs Uhr früh"_s << u"Um 18 Uhr."_s << QStringList{u"uhrzeit:sechs Uhr"_s};
        QTest::addRow("andere einheit") << u"das dauert acht Wochen"_s << u"Das dauert 8 Tage."_s
                                        << QStringList{u"zahlwort:acht"_s};
        QTest::addRow("vertauscht") << u"zwanzig Stühle und dreißig Teller"_s << u"30 Stühle und 20 Teller."_s
                                    << QStringList{u"zahlwort:zwanzig"_s, u"zahlwort:dreißig"_s};
        QTest::addRow("tag und monat vertauscht")
            << u"wir sehen uns am 12.3."_s << u"Wir sehen uns am 3.12."_s << QStringList{u"zahl:12.3"_s};
        QTest::addRow("neunzehn stellen") << u"1.234.567.890.123.456.789 Euro"_s << u"1.234.567.890.123.456.788 Euro"_s
                                          << QStringList{u"zahl:1.234.567.890.123.456.789"_s};
        // The same values written another way.
        const QList<std::pair<const char*, const char*>> gleich{
            {"das kostet zwei tausend Euro", "Das kostet 2000 Euro."},
            {"im Jahr zwei tausend zwanzig", "Im Jahr 2020."},
            {"in vier und zwanzig Stunden", "In 24 Stunden."},
            {"das kostet neun hundert fünfzig Euro", "Das kostet 950 Euro."},
            {"null eins sieben eins zwei drei vier fünf sechs sieben", "0171 234567"},
            {"ich habe drei mal angerufen", "Ich habe dreimal angerufen."},
            {"das kostet drei Euro fünfzig", "Das kostet 3,50 €."},
            {"um viertel vor drei", "Um 14:45 Uhr."},
            {"um halb acht", "Um 19:30."},
            {"um halb acht", "Um 7:30 Uhr."},
            {"acht Uhr dreißig", "8:30 Uhr"},
            {"der Preis steigt um zehn Prozent", "Der Preis steigt um 10 %."},
            {"erstens Brot und zweitens Milch", "1. Brot und 2. Milch"},
            {"am dritten März", "Am 3. März"},
            {"am 12.3. im Büro", "Am 12. März im Büro."},
            {"die Datei hat zwei komma fünf MB", "Die Datei hat 2,5 MB."},
            {"anderthalb Millionen Besucher", "1,5 Millionen Besucher"},
            {"das Treffen kostet 1250 Euro", "Das Treffen kostet 1.250 Euro."},
            {"I need twenty one copies", "I need 21 copies."},
            {"zwei Millionen dreihunderttausend Euro", "2,3 Millionen Euro"},
            {"ein Dutzend Eier", "12 Eier"},
            {"um sechs Uhr früh", "Um 6 Uhr."},
            {"wir essen heute abend um acht", "Wir essen heute Abend um 20 Uhr."},
            {"das ist eins der besten Bücher", "Das ist eines der besten Bücher."},
            {"zum ersten Mal", "Erstmals"},
            {"zwei Kilo Äpfel", "2 kg Äpfel"},
            {"wir sind zwanzig wenn alle kommen", "Wir sind 20, wenn alle kommen."},
            {"lies Kapitel drei Abschnitt vier", "Lies Kapitel 3, Abschnitt 4."},
        };
        for (const auto& [vorlage, ergebnis] : gleich)
            QTest::addRow("gleich: %s", ergebnis)
                << QString::fromUtf8(vorlage) << QString::fromUtf8(ergebnis) << QStringList();
        // Negations by what they negate.
        QTest::addRow("nirgendwo") << u"ich finde den Schlüssel nirgendwo"_s << u"Ich finde den Schlüssel irgendwo."_s
                                   << QStringList{u"negation:1→0"_s};
        QTest::addRow("niemand") << u"niemand hat angerufen"_s << u"Jemand hat angerufen."_s
                                 << QStringList{u"negation:1→0"_s};
        QTest::addRow("ohne gefaltet") << u"eine Pizza ohne Zwiebeln und ohne Knoblauch"_s
                                       << u"Eine Pizza ohne Zwiebeln und Knoblauch."_s << QStringList();
        QTest::addRow("nicht nur sondern auch") << u"das ist nicht nur schnell sondern auch günstig"_s
                                                << u"Das ist sowohl schnell als auch günstig."_s << QStringList();
        QTest::addRow("kein Problem") << u"das ist kein Problem"_s << u"Das ist problemlos."_s << QStringList();
        QTest::addRow("nicht möglich") << u"das ist nicht möglich"_s << u"Das ist unmöglich."_s << QStringList();
        QTest::addRow("kein einziges Mal")
            << u"ich war kein einziges Mal dort"_s << u"Ich war kein einziges Mal dort."_s << QStringList();
        // Weekdays, months, names.
        QTest::addRow("wochentag geändert")
            << u"wir treffen uns am Montag"_s << u"Wir treffen uns am Dienstag."_s << QStringList{u"tag:montag"_s};
        QTest::addRow("monat geändert") << u"die Messe ist im März"_s << u"Die Messe ist im Mai."_s
                                        << QStringList{u"monat:märz"_s};
        QTest::addRow("monat als datum") << u"am zwölften März"_s << u"Am 12.3."_s << QStringList();
        QTest::addRow("name geändert") << u"ich habe mit Frau Schneider gesprochen"_s
                                       << u"Ich habe mit Frau Schreiber gesprochen."_s
                                       << QStringList{u"name:Schneider"_s};
    }

    void fakten()
    {
        QFETCH(QString, vorlage);
        QFETCH(QString, ergebnis);
        QFETCH(QStringList, gruende);
        QStringList ist = faktenPruefen(vorlage, ergebnis);
        ist.sort();
        gruende.sort();
        QCOMPARE(ist, gruende);
    }

    // What a rewrite that was asked to shorten, delete or rephrase may leave out: what it removed,
    // never a fact put in another's place or a negation turned round.
    void weglassen_data()
    {
        QTest::addColumn<QString>("vorlage");
        QTest::addColumn<QString>("ergebnis");
        QTest::addColumn<QStringList>("gruende");
        const QString rechnung =
            u"Die Rechnung über 1250 Euro ist noch nicht bezahlt. Bitte überweise sie bis Freitag. Frau Schneider "
            u"fragt im März nach."_s;
        QTest::addRow("gekürzt") << rechnung << u"Die Rechnung über 1250 Euro ist offen."_s << QStringList();
        QTest::addRow("zahl vertauscht") << rechnung << u"Die Rechnung über 1520 Euro ist offen."_s
                                         << QStringList{u"zahl:1250"_s};
        QTest::addRow("tag vertauscht") << rechnung << u"Bitte bis Donnerstag überweisen."_s
                                        << QStringList{u"tag:freitag"_s};
        QTest::addRow("monat vertauscht")
            << rechnung << u"Frau Schneider fragt im April nach."_s << QStringList{u"monat:märz"_s};
        QTest::addRow("name vertauscht") << rechnung << u"Frau Schreiber fragt nach."_s
                                         << QStringList{u"name:Schneider"_s};
        QTest::addRow("verneinung umgekehrt")
            << rechnung << u"Die Rechnung über 1250 Euro ist bezahlt."_s << QStringList{u"negation:1→0"_s};
        QTest::addRow("positiv gesagt") << u"Das ist kein schlechter Vorschlag und ich habe nichts dagegen."_s
                                        << u"Das ist ein guter Vorschlag, und ich bin einverstanden."_s
                                        << QStringList();
    }

    void weglassen()
    {
        QFETCH(QString, vorlage);
        QFETCH(QString, ergebnis);
        QFETCH(QStringList, gruende);
        QStringList ist = faktenPruefen(vorlage, ergebnis, Spielraum::weglassen);
        ist.sort();
        gruende.sort();
        QCOMPARE(ist, gruende);
    }

    void urteil_data()
    {
        QTest::addColumn<QString>("vorlage");
        QTest::addColumn<QString>("ergebnis");
        QTest::addColumn<int>("variante");
        QTest::addColumn<QStringList>("gruende");
        const int f = int(Variante::foermlich);
        QTest::addRow("nur leerraum") << u"Hallo"_s << u" \n "_s << f << QStringList{u"leer"_s};
        const QString zehn = u"eins zwei drei vier fünf sechs sieben acht neun zehn"_s;
        QTest::addRow("laenge 14") << zehn << (zehn + u" a b c d"_s) << f << QStringList{u"laengeTor:1.40"_s};
        QTest::addRow("laenge 13") << zehn << (zehn + u" a b c"_s) << f << QStringList();
        const QString zehnWoerter = u"Bitte bring morgen die Bretter zum Bootssteg an der Halle"_s;
        QTest::addRow("kurz 3") << zehnWoerter << u"Bretter zum Bootssteg"_s << int(Variante::kurz)
                                << QStringList{u"ratio:0.30"_s};
        QTest::addRow("kurz 4") << zehnWoerter << u"Bring Bretter zum Bootssteg"_s << int(Variante::kurz)
                                << QStringList();
        QTest::addRow("kurz 10") << zehnWoerter << zehnWoerter << int(Variante::kurz) << QStringList();
        QTest::addRow("kurz 11") << zehnWoerter << (zehnWoerter + u" bitte"_s) << int(Variante::kurz)
                                 << QStringList{u"ratio:1.10"_s};
        QTest::addRow("sonst kein ratio")
            << zehnWoerter << u"Bretter zum Bootssteg"_s << int(Variante::sachlich) << QStringList();
        QTest::addRow("tausend dank") << u"Tausend Dank für die Hilfe"_s << u"Dank für die Hilfe"_s << f
                                      << QStringList();
        QTest::addRow("danke") << u"Tausend Dank für die Hilfe"_s << u"Danke für die Hilfe"_s << f
                               << QStringList{u"gross:Danke"_s};
        QTest::addRow("floskel mit negation") << u"Ich hoffe, ich störe nicht. Schick mir die Datei."_s
                                              << u"Schicken Sie mir die Datei."_s << f << QStringList();
        QTest::addRow("imperativ zur frage") << u"Schick mir die Datei."_s << u"Schickst du mir die Datei?"_s << f
                                             << QStringList{u"rolle:imperativ→frage"_s};
        QTest::addRow("weniger fragen") << u"Ist das fertig? Und das?"_s << u"Ist das fertig?"_s << f
                                        << QStringList{u"rolle:frage:2→1"_s};
        QTest::addRow("quellwort") << u"ich komme morgen"_s << u"Morgen komme ich"_s << f << QStringList();
        QTest::addRow("neues wort") << u"wir treffen uns morgen dort"_s << u"Wir treffen uns morgen im Büro"_s << f
                                    << QStringList{u"gross:Büro"_s};
        QTest::addRow("ich nur in floskel") << u"Ich hoffe, es geht dir gut. Die Datei ist fertig."_s
                                            << u"Die Datei ist fertig."_s << f << QStringList();
        QTest::addRow("ich runter") << u"Ich schicke dir morgen meine Unterlagen"_s
                                    << u"Morgen schicke ich Ihnen die Unterlagen"_s << f
                                    << QStringList{u"rolle:ichRunter"_s};
        const QString datei = u"die neue Datei ist jetzt endlich fertig"_s;
        QTest::addRow("per du hallo") << datei << (u"Hallo Anna, "_s + datei) << int(Variante::perDu)
                                      << QStringList{u"gross:Anna"_s};
        QTest::addRow("anders hallo") << datei << (u"Hallo Anna, "_s + datei) << int(Variante::sachlich)
                                      << QStringList{u"gross:Anna"_s, u"gross:Hallo"_s};
        QTest::addRow("zeilen") << u"eins\nzwei\ndrei"_s << u"eins zwei drei"_s << f << QStringList{u"zeilen:3→1"_s};
        QTest::addRow("liste") << u"eins zwei"_s << u"- eins\n- zwei"_s << f
                               << QStringList{u"liste:0→2"_s, u"zeilen:1→2"_s};
        QTest::addRow("versal") << u"das ist wichtig"_s << u"das ist WICHTIG"_s << f
                                << QStringList{u"versal:WICHTIG"_s};
        QTest::addRow("versal in quelle")
            << u"WICHTIG: das ist wichtig"_s << u"WICHTIG: das ist WICHTIG"_s << f << QStringList();
        QTest::addRow("meta") << u"Schick mir bitte heute noch die neue Datei."_s
                              << u"Als KI schicke ich dir heute die neue Datei."_s << f << QStringList{u"meta"_s};
    }

    void urteil()
    {
        QFETCH(QString, vorlage);
        QFETCH(QString, ergebnis);
        QFETCH(int, variante);
        QFETCH(QStringList, gruende);
        QCOMPARE(rueckfallGrund(vorlage, ergebnis, Variante(variante), u"de-DE"_s), gruende);
    }

    void zusammenfassung()
    {
        QCOMPARE(grundZusammenfassung({u"fakten:name:Anna"_s, u"fakten:name:GmbH"_s, u"gross:Büro"_s, u"meta"_s}),
                 u"fakten:name×2,gross,meta"_s);
        QCOMPARE(grundZusammenfassung({u"zeilen:3→1"_s, u"gross:Büro"_s, u"gross:Datei"_s}), u"gross×2,zeilen:3→1"_s);
        QCOMPARE(grundZusammenfassung({}), QString());
    }

    void listenzeile()
    {
        QVERIFY(istListenzeile(u"  - a"_s));
        QVERIFY(istListenzeile(u"• a"_s));
        QVERIFY(istListenzeile(u"– a"_s));
        QVERIFY(istListenzeile(u"12. a"_s));
        QVERIFY(istListenzeile(u"3) a"_s));
        QVERIFY(!istListenzeile(u"3.a"_s));
        QVERIFY(!istListenzeile(u"-a"_s));
    }

    void ueberlapp()
    {
        QCOMPARE(ueberlappung(u"Datei fertig"_s, u"x"_s), std::nullopt);
        QCOMPARE(ueberlappung(u"Bootssteg Räuchertonne Trockendock Zinkdach"_s, u"Der Bootssteg ist fertig"_s),
                 std::optional(0.25));
    }

    // The real recogniser: clearly English is skipped, German runs, short texts always run.
    void deutsch()
    {
        QVERIFY(istDeutsch(u"Ja gut"_s));
        QVERIFY(istDeutsch(u"Ich schicke dir morgen die Unterlagen für das Treffen am Freitag."_s));
        QVERIFY(!istDeutsch(u"I will send you the documents for the meeting on Friday tomorrow morning."_s));
    }

    void deutschMitErsatz()
    {
        struct Fest : SprachBestimmung {
            std::optional<Vermutung> v;
            std::optional<Vermutung> dominant(const QString&) const override { return v; }
        } fest;
        SprachBestimmung::Ersatz ersatz(fest);
        const QString text = u"drei Wörter hier"_s;
        QVERIFY(istDeutsch(text));
        fest.v = SprachBestimmung::Vermutung{u"en"_s, 0.79};
        QVERIFY(istDeutsch(text));
        fest.v = SprachBestimmung::Vermutung{u"en"_s, 0.8};
        QVERIFY(!istDeutsch(text));
        fest.v = SprachBestimmung::Vermutung{u"de"_s, 1.0};
        QVERIFY(istDeutsch(text));
    }
};

WORTFANG_TEST_MAIN(TestTonStufe2)
#include "tst_TonStufe2.moc"
