#include "Faktenpaare.h"
#include "TestMain.h"

#include "politur/Antwortpruefung.h"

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
        qInfo().noquote() << b.zeile(u"gemeinsame Prüfung"_s);
        for (const QString& f : b.durchgelassen)
            qInfo().noquote() << "durchgelassen:" << f;
        for (const QString& f : b.abgelehnt)
            qInfo().noquote() << "abgelehnt:" << f;
        QVERIFY(b.treu > 500 && b.untreu > 500);
        QCOMPARE(b.durchgelassen.size(), 0);
        QVERIFY2(b.ablehnQuote() < 2.0, qPrintable(b.zeile(u"gemeinsame Prüfung"_s)));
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
};

WORTFANG_TEST_MAIN(TestAntwortpruefung)
#include "tst_Antwortpruefung.moc"
