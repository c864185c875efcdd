#include "Faktenpaare.h"
#include "PoliturTestHilfen.h"
#include "TestMain.h"

#include "politur/Antwortpruefung.h"

#include <QRandomGenerator>

using namespace Qt::StringLiterals;

// The shared check of every model's answer (`Antwortpruefung`).
class TestAntwortpruefung : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Over the generated pairs: no answer that changed a fact goes out, and under 2 % of the
    // answers that kept them all are turned down. Both figures are printed, and every pair that
    // fails by name.
    void erzeugtePaare()
    {
        const QList<Faktenpaare::Paar> paare = Faktenpaare::alle();
        const Faktenpaare::Bilanz b = Faktenpaare::bilanz(paare, [](const Faktenpaare::Paar& p) {
            Antwortpruefung::Auftrag auftrag;
            auftrag.eingabe = p.gesprochen;
            auftrag.sprache = u"de-DE"_s;
            return Antwortpruefung::pruefen(Modellantwort{p.antwort, QString()}, auftrag).mangel ==
                   Antwortpruefung::Mangel::keiner;
        });
        Faktenpaare::melden(b, u"gemeinsame Prüfung"_s);
        QVERIFY(b.treu > 500 && b.untreu > 500);
        QCOMPARE(b.durchgelassen.size(), 0);
        QVERIFY2(b.ablehnQuote() < 2.0, qPrintable(b.zeile(u"gemeinsame Prüfung"_s)));
    }

    // The table of facts kept and changed that every route's tests run through their dispatch.
    void faktenfaelle_data()
    {
        QTest::addColumn<QString>("gesprochen");
        QTest::addColumn<QString>("antwort");
        QTest::addColumn<bool>("erhalten");
        for (const PoliturTestHilfen::Faktenfall& f : PoliturTestHilfen::faktenFaelle())
            QTest::addRow("%s", f.name) << f.gesprochen << f.antwort << f.erhalten;
    }

    void faktenfaelle()
    {
        QFETCH(QString, gesprochen);
        QFETCH(QString, antwort);
        QFETCH(bool, erhalten);
        Antwortpruefung::Auftrag auftrag;
        auftrag.eingabe = gesprochen;
        auftrag.sprache = u"de-DE"_s;
        const Antwortpruefung::Befund b = Antwortpruefung::pruefen(Modellantwort{antwort, QString()}, auftrag);
        QVERIFY2((b.mangel == Antwortpruefung::Mangel::keiner) == erhalten, qPrintable(b.grund));
    }

    // The dictation's language decides, not the real recogniser's guess about a short answer; only
    // an answer to an instruction to translate may be in another language, and is then not
    // compared.
    void sprache_data()
    {
        QTest::addColumn<QString>("eingabe");
        QTest::addColumn<QString>("anweisung");
        QTest::addColumn<QString>("antwort");
        QTest::addColumn<bool>("verglichen");
        QTest::addRow("kurze Notiz") << u"meeting um zehn"_s << QString() << u"Meeting um 11 Uhr."_s << true;
        QTest::addRow("Betrag pro Person")
            << u"fünfundzwanzig euro pro person"_s << QString() << u"52 Euro pro Person."_s << true;
        QTest::addRow("übersetzt") << u"Das kostet zwanzig Euro und kommt am Montag."_s
                                   << u"Übersetze das ins Englische"_s
                                   << u"It costs twenty euros and arrives on Monday."_s << false;
        QTest::addRow("nicht übersetzt") << u"Das kostet zwanzig Euro und kommt am Montag."_s
                                         << u"Übersetze das ins Englische"_s
                                         << u"Das kostet 30 Euro und kommt am Montag."_s << true;
        QTest::addRow("auf Englisch") << u"Die Lieferung kommt nicht am Freitag."_s << u"Schreib das auf Englisch"_s
                                      << u"The delivery is not arriving on Friday."_s << false;
    }

    void sprache()
    {
        QFETCH(QString, eingabe);
        QFETCH(QString, anweisung);
        QFETCH(QString, antwort);
        QFETCH(bool, verglichen);
        const Antwortpruefung::Zweck zweck =
            anweisung.isEmpty() ? Antwortpruefung::Zweck::politur : Antwortpruefung::Zweck::bearbeitung;
        const QStringList verloren = Antwortpruefung::faktenVerloren(eingabe, antwort, u"de-DE"_s, anweisung, zweck);
        QCOMPARE(!verloren.isEmpty(), verglichen);
        QCOMPARE(Antwortpruefung::verlangtUebersetzung(anweisung), !anweisung.isEmpty());
    }

    // Whether an instruction or a style sentence asks for a translation: a request its clause
    // negates is none; a negation in another clause, or of the manner, leaves it standing.
    void uebersetzung_data()
    {
        QTest::addColumn<QString>("anweisung");
        QTest::addColumn<bool>("verlangt");
        QTest::addRow("ins Englische") << u"Übersetze das ins Englische"_s << true;
        QTest::addRow("auf Englisch") << u"Schreib das auf Englisch"_s << true;
        QTest::addRow("translate") << u"Translate this into English"_s << true;
        QTest::addRow("keine Fachbegriffe") << u"Schreib knapp und übersetze keine Fachbegriffe"_s << false;
        QTest::addRow("nichts") << u"Schreib knapp und übersetze nichts"_s << false;
        QTest::addRow("nicht übersetzen") << u"Fachbegriffe bitte nicht übersetzen."_s << false;
        QTest::addRow("keine Übersetzung") << u"Keine Übersetzung, nur Rechtschreibung"_s << false;
        QTest::addRow("ohne zu übersetzen") << u"Korrigiere den Text, ohne zu übersetzen"_s << false;
        QTest::addRow("nie übersetzen") << u"Übersetze niemals Eigennamen"_s << false;
        QTest::addRow("don't translate") << u"Don't translate anything"_s << false;
        QTest::addRow("nicht auf Englisch") << u"Nicht auf Englisch antworten"_s << false;
        QTest::addRow("aber nicht die Namen") << u"Übersetze ins Englische, aber nicht die Namen"_s << true;
        QTest::addRow("nicht wörtlich") << u"Übersetze nicht wörtlich, sondern sinngemäß ins Englische"_s << true;
        QTest::addRow("ohne Floskeln") << u"Übersetze ohne Floskeln ins Englische"_s << true;
        QTest::addRow("nicht zu übersetzen") << u"Versuche, Fachbegriffe nicht zu übersetzen"_s << false;
        QTest::addRow("nicht zu wörtlich") << u"Übersetze ins Englische, nicht zu wörtlich"_s << true;
        QTest::addRow("nicht zu wörtlich im selben Satz") << u"Übersetze nicht zu wörtlich ins Englische"_s << true;
        QTest::addRow("und keine Emojis") << u"Übersetze ins Englische und verwende keine Emojis"_s << true;
        QTest::addRow("förmlicher") << u"förmlicher"_s << false;
    }

    void uebersetzung()
    {
        QFETCH(QString, anweisung);
        QFETCH(bool, verlangt);
        QCOMPARE(Antwortpruefung::verlangtUebersetzung(anweisung), verlangt);
    }

    // What an edit's instruction or the own mode's style sentence names is the user's to change;
    // every other fact of the text is compared as in a polish, also when the instruction holds a
    // number of its own ("drei Stichpunkte", "zwei Sätze", "die erste Person").
    void anweisung_data()
    {
        QTest::addColumn<QString>("eingabe");
        QTest::addColumn<QString>("anweisung");
        QTest::addColumn<bool>("eigenerStil");
        QTest::addColumn<QString>("antwort");
        QTest::addColumn<QStringList>("verloren"); // the kinds
        const QString rechnung = u"Die Rechnung über 850 Euro ist noch offen. Bitte überweise sie bis Freitag."_s;
        const QString termin = u"Wir treffen uns am Montag um 15 Uhr mit drei Kindern."_s;
        const QStringList zahl{u"zahl"_s};
        QTest::addRow("drei Stichpunkte") << rechnung << u"Mach daraus drei Stichpunkte"_s << false
                                          << u"- Rechnung über 580 Euro offen\n- bis Freitag überweisen"_s << zahl;
        QTest::addRow("zwei Sätze") << rechnung << u"Kürze das auf zwei Sätze"_s << false
                                    << u"Die Rechnung über 580 Euro ist offen. Bitte bis Freitag überweisen."_s << zahl;
        QTest::addRow("erste Person") << u"Anna kommt um 10 Uhr ins Büro."_s << u"Schreib das in der ersten Person"_s
                                      << false << u"Ich komme um 11 Uhr ins Büro."_s << QStringList{u"uhrzeit"_s};
        QTest::addRow("Stil mit Zahl") << rechnung << u"Höchstens zwei kurze Sätze."_s << true
                                       << u"Rechnung über 580 Euro offen. Bis Freitag zahlen."_s << zahl;
        QTest::addRow("Betrag genannt") << rechnung << u"Ändere den Betrag auf 900 Euro"_s << false
                                        << u"Die Rechnung über 900 Euro ist noch offen. Bitte überweise sie bis "
                                           u"Freitag."_s
                                        << QStringList();
        QTest::addRow("Wert genannt") << rechnung << u"Mach aus 850 lieber 900"_s << false
                                      << u"Die Rechnung über 900 Euro ist noch offen. Bitte überweise sie bis "
                                         u"Freitag."_s
                                      << QStringList();
        QTest::addRow("Uhrzeit genannt") << termin << u"Verschieb das auf 16 Uhr"_s << false
                                         << u"Wir treffen uns am Montag um 16 Uhr mit drei Kindern."_s << QStringList();
        QTest::addRow("Uhrzeit genannt, Anzahl geändert")
            << termin << u"Verschieb das auf 16 Uhr"_s << false
            << u"Wir treffen uns am Montag um 16 Uhr mit vier Kindern."_s << QStringList{u"zahlwort"_s};
        QTest::addRow("Wochentag genannt")
            << termin << u"Verleg das auf Dienstag"_s << false
            << u"Wir treffen uns am Dienstag um 15 Uhr mit drei Kindern."_s << QStringList();
        QTest::addRow("Wochentag genannt, Uhrzeit geändert")
            << termin << u"Verleg das auf Dienstag"_s << false
            << u"Wir treffen uns am Dienstag um 16 Uhr mit drei Kindern."_s << QStringList{u"uhrzeit"_s};
    }

    // The bound in characters: at the bound an answer is taken, one character more it is not. A
    // character is a code point (an emoji once, a joiner once). Input "hallo": a polish and an own
    // mode may have 47, an edit 1010.
    void zeichengrenze_data()
    {
        QTest::addColumn<QString>("antwort");
        QTest::addColumn<int>("zweck");
        QTest::addColumn<bool>("zuViele");
        using Z = Antwortpruefung::Zweck;
        const QString emoji = u"😀"_s;
        QTest::addRow("Politur 47") << QString(47, u'a') << int(Z::politur) << false;
        QTest::addRow("Politur 48") << QString(48, u'a') << int(Z::politur) << true;
        QTest::addRow("Politur 47 Emoji") << emoji.repeated(47) << int(Z::politur) << false;
        QTest::addRow("Politur 48 Emoji") << emoji.repeated(48) << int(Z::politur) << true;
        QTest::addRow("Politur 47 Joiner") << QString(47, QChar(0x200D)) << int(Z::politur) << false;
        QTest::addRow("eigener Stil 48") << QString(48, u'a') << int(Z::eigenerStil) << true;
        QTest::addRow("Bearbeitung 1010") << QString(1010, u'a') << int(Z::bearbeitung) << false;
        QTest::addRow("Bearbeitung 1011") << QString(1011, u'a') << int(Z::bearbeitung) << true;
        QTest::addRow("Bearbeitung 1010 Emoji") << emoji.repeated(1010) << int(Z::bearbeitung) << false;
    }
    void zeichengrenze()
    {
        QFETCH(QString, antwort);
        QFETCH(int, zweck);
        QFETCH(bool, zuViele);
        QCOMPARE(Antwortpruefung::zuVieleZeichen(antwort, u"hallo"_s, Antwortpruefung::Zweck(zweck)), zuViele);
    }

    // Over generated strings of letters, joiners, emoji and lone halves of a pair: the characters
    // counted are the code points Qt reads (a lone half counts once).
    void zeichenZaehlenErzeugt()
    {
        QRandomGenerator zufall(23);
        const char16_t einheiten[]{u'a', u'é', 0x200D, 0xD83D, 0xDE00};
        for (int fall = 0; fall < 2000; ++fall) {
            QString s;
            const int n = int(zufall.bounded(0, 16));
            for (int i = 0; i < n; ++i)
                s += QChar(einheiten[zufall.bounded(5)]);
            QCOMPARE(Antwortpruefung::zeichenZaehlen(s), qsizetype(s.toUcs4().size()));
        }
    }

    // Over instructions that count something (sentences, bullet points, a person, a paragraph,
    // lines) or name an amount × values of the text (a count, a duration, a weight, a time, a
    // date): the instruction frees only what it names with what it counts; every other value of
    // the text kept goes out, and one changed does not.
    void anweisungZaehlt_data()
    {
        QTest::addColumn<QString>("anweisung");
        QTest::addColumn<QString>("eingabe");
        QTest::addColumn<QString>("antwort");
        QTest::addColumn<bool>("geht");
        const QStringList anweisungen{u"Kürze das auf zwei Sätze"_s,
                                      u"Mach daraus drei Stichpunkte"_s,
                                      u"Schreib das in der ersten Person"_s,
                                      u"Fass das in einem Absatz zusammen"_s,
                                      u"Formuliere das in zwei kurzen Sätzen"_s,
                                      u"Ändere den Betrag auf 25 Euro"_s,
                                      u"Schreib das förmlicher, höchstens drei Zeilen"_s};
        struct Wert {
            QString gesagt;
            QString gleich;
            QString anders;
        };
        const QList<Wert> werte{
            {u"mit zwei Kindern"_s, u"mit 2 Kindern"_s, u"mit drei Kindern"_s},
            {u"für drei Tage"_s, u"für 3 Tage"_s, u"für vier Tage"_s},
            {u"noch eine Woche"_s, u"noch 1 Woche"_s, u"noch zwei Wochen"_s},
            {u"mit 3 kg Gepäck"_s, u"mit drei Kilo Gepäck"_s, u"mit 5 kg Gepäck"_s},
            {u"um 10 Uhr"_s, u"um zehn Uhr"_s, u"um 11 Uhr"_s},
            {u"am 12.3."_s, u"am 12. März"_s, u"am 13.3."_s},
            {u"mit zwei Personen"_s, u"mit 2 Personen"_s, u"mit drei Personen"_s},
        };
        for (const QString& a : anweisungen) {
            for (const Wert& w : werte) {
                const QString eingabe = u"Anna fährt %1 nach Köln. Sie freut sich sehr darauf."_s.arg(w.gesagt);
                QTest::addRow("%s · %s", qPrintable(a), qPrintable(w.gleich))
                    << a << eingabe << u"Anna fährt %1 nach Köln."_s.arg(w.gleich) << true;
                QTest::addRow("%s · %s", qPrintable(a), qPrintable(w.anders))
                    << a << eingabe << u"Anna fährt %1 nach Köln."_s.arg(w.anders) << false;
            }
        }
        // What the instruction names is the user's to change, and only that.
        const QString einkauf = u"Anna zahlt 20 Euro für 3 kg Äpfel."_s;
        QTest::addRow("Betrag") << u"Ändere den Betrag auf 25 Euro"_s << einkauf
                                << u"Anna zahlt 25 Euro für 3 kg Äpfel."_s << true;
        QTest::addRow("Betrag, Gewicht") << u"Ändere den Betrag auf 25 Euro"_s << einkauf
                                         << u"Anna zahlt 25 Euro für 5 kg Äpfel."_s << false;
        QTest::addRow("Wochen") << u"Mach aus der Woche drei Wochen"_s << u"Anna bleibt eine Woche und zwei Tage."_s
                                << u"Anna bleibt drei Wochen und zwei Tage."_s << true;
        QTest::addRow("Wochen, Tage") << u"Mach aus der Woche drei Wochen"_s
                                      << u"Anna bleibt eine Woche und zwei Tage."_s
                                      << u"Anna bleibt drei Wochen und drei Tage."_s << false;
    }

    void anweisungZaehlt()
    {
        QFETCH(QString, anweisung);
        QFETCH(QString, eingabe);
        QFETCH(QString, antwort);
        QFETCH(bool, geht);
        const QStringList verloren = Antwortpruefung::faktenVerloren(eingabe, antwort, u"de-DE"_s, anweisung,
                                                                     Antwortpruefung::Zweck::bearbeitung);
        QVERIFY2(verloren.isEmpty() == geht, qPrintable(verloren.join(u", "_s)));
    }

    void anweisung()
    {
        QFETCH(QString, eingabe);
        QFETCH(QString, anweisung);
        QFETCH(bool, eigenerStil);
        QFETCH(QString, antwort);
        QFETCH(QStringList, verloren);
        const QStringList gruende = Antwortpruefung::faktenVerloren(eingabe, antwort, u"de-DE"_s, anweisung,
                                                                    eigenerStil ? Antwortpruefung::Zweck::eigenerStil
                                                                                : Antwortpruefung::Zweck::bearbeitung);
        QStringList arten;
        for (const QString& g : gruende) {
            if (!arten.contains(g.section(u':', 0, 0)))
                arten.append(g.section(u':', 0, 0));
        }
        arten.sort();
        verloren.sort();
        QCOMPARE(arten, verloren);
    }
};

WORTFANG_TEST_MAIN(TestAntwortpruefung)
#include "tst_Antwortpruefung.moc"
