/*
 * Tests how a spoken or typed term enters the vocabulary setting and how a learned replacement
 * stores a rule and its target term together. Each case seeds the standard settings store, makes
 * one or more calls, then compares the returned outcome with what is now stored and whether a
 * change time was recorded for the sync. All cases share that one store, so they depend on the
 * reset that runs before each test function and each data row.
 */
#include "StandardLeeren.h"
#include "TestMain.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"
#include "textregeln/Ersetzungsregel.h"
#include "verlauf/Wortschatz.h"
#include "verlauf/WortschatzSync.h"

using namespace Qt::StringLiterals;

using Wortschatz::Aufnahme;

namespace {

UserDefaults& s()
{
    return UserDefaults::standard();
}

QString vokabular()
{
    // A missing key and an empty list both read as an empty string here, so tests that must tell
    // them apart compare the raw value instead.
    return s().string(Einstellung::customVocabulary.name()).value_or(QString());
}

// Infers a report from the presence of the change-time key, not its value. Within one test a
// second report therefore cannot be told from the first.
bool gemeldet(WortschatzSync::Teil teil)
{
    return s().isStored(teil == WortschatzSync::Teil::vokabular ? WortschatzSync::tsSchluesselVokabular
                                                                : WortschatzSync::tsSchluesselErsetzungen);
}

// Numbers from 1 and puts no separator at the end: 3 gives "Begriff1, Begriff2, Begriff3".
QString liste(int n)
{
    QStringList begriffe;
    for (int i = 1; i <= n; ++i)
        begriffe.append(QStringLiteral("Begriff%1").arg(i));
    return begriffe.join(QStringLiteral(", "));
}

} // namespace

// The outcome is a data column, which needs a registered meta type. The macro must stand at global
// scope, before the first use.
Q_DECLARE_METATYPE(Wortschatz::Aufnahme)

// The vocabulary list and what the application learns into it.
class TestWortschatz : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { standardLeeren(); }

    void begriffAufnehmen_data()
    {
        QTest::addColumn<QVariant>("gespeichert"); // none: the key is missing
        QTest::addColumn<QString>("begriff");
        QTest::addColumn<Aufnahme>("erwartet");
        QTest::addColumn<QVariant>("danach");

        // An invalid variant is distinct from an empty string. As a start value it leaves the key
        // unset; as the expected result it demands that the key was not created.
        const QVariant fehlt;
        QTest::addRow("andere Schreibweise") << QVariant(u"kubernetes, Docker"_s) << u"  Kubernetes "_s
                                             << Aufnahme::schreibweiseErsetzt << QVariant(u"Kubernetes, Docker"_s);
        QTest::addRow("schon vorhanden") << QVariant(u"Docker"_s) << u"Docker"_s << Aufnahme::schonVorhanden
                                         << QVariant(u"Docker"_s);
        // Canonically equal spellings count as the same term, and the stored code points stay
        // decomposed rather than being normalised.
        QTest::addRow("zerlegt und zusammengesetzt gleich")
            << QVariant(u"Mu\u0308ller"_s) << u"Müller"_s << Aufnahme::schonVorhanden << QVariant(u"Mu\u0308ller"_s);
        QTest::addRow("Umlaut ist ein anderer Begriff")
            << QVariant(u"Muller"_s) << u"Müller"_s << Aufnahme::aufgenommen << QVariant(u"Muller, Müller"_s);
        // A comma separates entries, so storing this would turn one term into two.
        QTest::addRow("mit Komma") << QVariant(u"a"_s) << u"Vercel, Supabase"_s << Aufnahme::ungueltig
                                   << QVariant(u"a"_s);
        QTest::addRow("mit Zeilenumbruch")
            << QVariant(u"a"_s) << u"Ver\ncel"_s << Aufnahme::ungueltig << QVariant(u"a"_s);
        QTest::addRow("nur Leerraum") << fehlt << u" \n\t "_s << Aufnahme::ungueltig << fehlt;
        // A list kept one term per line is continued with a line break, not a comma.
        QTest::addRow("zeilenweise") << QVariant(u"Vercel\nSupabase"_s) << u"Claude"_s << Aufnahme::aufgenommen
                                     << QVariant(u"Vercel\nSupabase\nClaude"_s);
        QTest::addRow("leer") << QVariant(u""_s) << u"Claude"_s << Aufnahme::aufgenommen << QVariant(u"Claude"_s);
        QTest::addRow("fehlt") << fehlt << u"Claude"_s << Aufnahme::aufgenommen << QVariant(u"Claude"_s);
        // Respelling rebuilds the list from its non-empty pieces: a, (empty), b, (empty), c
        // becomes "a, B, c".
        QTest::addRow("neu geschrieben ohne leere Stücke")
            << QVariant(u"a, , b ,,c"_s) << u"B"_s << Aufnahme::schreibweiseErsetzt << QVariant(u"a, B, c"_s);
        // Appending, unlike respelling, does not tidy the list: the trailing space goes, the old
        // comma stays, and ", c" follows it, giving "a, b,, c".
        QTest::addRow("hinten ein Komma")
            << QVariant(u"a, b, "_s) << u"c"_s << Aufnahme::aufgenommen << QVariant(u"a, b,, c"_s);
        QTest::addRow("nur der erste gleiche Begriff")
            << QVariant(u"docker\nDOCKER"_s) << u"Docker"_s << Aufnahme::schreibweiseErsetzt
            << QVariant(u"Docker\nDOCKER"_s);
        QTest::addRow("100 Begriffe, neuer")
            << QVariant(liste(100)) << u"Neu"_s << Aufnahme::voll << QVariant(liste(100));
        // Respelling does not lengthen the list, so it works even at the limit. The comma in the
        // search text matters: without it, Begriff70 to Begriff79 would be changed as well.
        QTest::addRow("100 Begriffe, neue Schreibweise")
            << QVariant(liste(100)) << u"BEGRIFF7"_s << Aufnahme::schreibweiseErsetzt
            << QVariant(liste(100).replace(u"Begriff7,"_s, u"BEGRIFF7,"_s));
        // The boundary from below: the 100th term is still accepted.
        QTest::addRow("99 Begriffe") << QVariant(liste(99)) << u"Neu"_s << Aufnahme::aufgenommen
                                     << QVariant(liste(99) + u", Neu"_s);
    }

    void begriffAufnehmen()
    {
        QFETCH(QVariant, gespeichert);
        QFETCH(QString, begriff);
        QFETCH(Aufnahme, erwartet);
        QFETCH(QVariant, danach);
        if (gespeichert.isValid())
            s().set(Einstellung::customVocabulary.name(), gespeichert);

        QCOMPARE(Wortschatz::begriffAufnehmen(begriff, s()), erwartet);
        QCOMPARE(s().value(Einstellung::customVocabulary.name()), danach);
        // Only a write is reported to the sync (which stamps the change time).
        const bool geschrieben = erwartet == Aufnahme::aufgenommen || erwartet == Aufnahme::schreibweiseErsetzt;
        QCOMPARE(gemeldet(WortschatzSync::Teil::vokabular), geschrieben);
    }

    void vergleichInDerDiktiersprache()
    {
        // Under Turkish case mapping "I" lowers to dotless "ı": "KIRMIZI" is not "kirmizi".
        s().set(Einstellung::languageCode.name(), QStringLiteral("tr-TR"));
        s().set(Einstellung::customVocabulary.name(), QStringLiteral("kirmizi"));
        QCOMPARE(Wortschatz::begriffAufnehmen(QStringLiteral("KIRMIZI"), s()), Aufnahme::aufgenommen);
        s().set(Einstellung::languageCode.name(), QStringLiteral("de-DE"));
        // The list is seeded again because the Turkish half appended a second entry; only the
        // language may differ between the two halves.
        s().set(Einstellung::customVocabulary.name(), QStringLiteral("kirmizi"));
        QCOMPARE(Wortschatz::begriffAufnehmen(QStringLiteral("KIRMIZI"), s()), Aufnahme::schreibweiseErsetzt);
    }

    void ersetzungMerken()
    {
        // The second and third rules differ only in case, so learning the same spoken form again
        // must deal with both.
        Ersetzungsregel::speichern({{u"at-Zeichen"_s, u"@"_s, std::nullopt},
                                    {u"Kuber Netis"_s, u"Kubernetis"_s, QStringList{u"cuber netes"_s}},
                                    {u"KUBER NETIS"_s, u"x"_s, std::nullopt}},
                                   s());
        s().set(Einstellung::customVocabulary.name(), QStringLiteral("Docker"));

        QCOMPARE(Wortschatz::ersetzungMerken(QStringLiteral(" kuber netis "), QStringLiteral("Kubernetes")),
                 Aufnahme::aufgenommen);
        // The first matching rule is updated in place and keeps its additional spoken forms; the
        // later duplicate disappears. Order counts in this comparison.
        const QList<Ersetzungsregel> erwartet{
            {u"at-Zeichen"_s, u"@"_s, std::nullopt},
            {u"kuber netis"_s, u"Kubernetes"_s, QStringList{u"cuber netes"_s}},
        };
        QCOMPARE(Ersetzungsregel::laden(s()), erwartet);
        QCOMPARE(vokabular(), QStringLiteral("Docker, Kubernetes"));
        QVERIFY(gemeldet(WortschatzSync::Teil::ersetzungen));
        QVERIFY(gemeldet(WortschatzSync::Teil::vokabular));

        // The term already there: the rule is stored all the same, the outcome says so.
        QCOMPARE(Wortschatz::ersetzungMerken(QStringLiteral("kuba"), QStringLiteral("Kubernetes")),
                 Aufnahme::schonVorhanden);
        // Two rules were left after the merge, so an unknown spoken form makes three and goes to
        // the end.
        QCOMPARE(Ersetzungsregel::laden(s()).size(), 3);
        QCOMPARE(Ersetzungsregel::laden(s()).last(), (Ersetzungsregel{u"kuba"_s, u"Kubernetes"_s, std::nullopt}));
    }

    void ersetzungMerkenVoll()
    {
        s().set(Einstellung::customVocabulary.name(), liste(100));
        // The outcome describes the vocabulary only: the rule is stored even though its target no
        // longer fits in the list.
        QCOMPARE(Wortschatz::ersetzungMerken(QStringLiteral("wie sehr"), QStringLiteral("Vizedezir")), Aufnahme::voll);
        QCOMPARE(Ersetzungsregel::laden(s()), (QList<Ersetzungsregel>{{u"wie sehr"_s, u"Vizedezir"_s, std::nullopt}}));
        QCOMPARE(vokabular(), liste(100));
    }

    void ersetzungMerkenUngueltig_data()
    {
        QTest::addColumn<QString>("von");
        QTest::addColumn<QString>("zu");
        QTest::addRow("leeres Ziel") << u"kuber"_s << u"  "_s;
        // The target alone would be a valid term, so this row shows that a blank source also keeps
        // the vocabulary from being touched.
        QTest::addRow("leere Quelle") << u"\n"_s << u"Kubernetes"_s;
    }

    void ersetzungMerkenUngueltig()
    {
        QFETCH(QString, von);
        QFETCH(QString, zu);
        s().set(Einstellung::customVocabulary.name(), QStringLiteral("Docker"));
        QCOMPARE(Wortschatz::ersetzungMerken(von, zu), Aufnahme::ungueltig);
        // Checks for the key itself, since loading an empty rule list would not show whether
        // something had been written.
        QVERIFY(!s().isStored(Ersetzungsregel::schluessel));
        QCOMPARE(vokabular(), QStringLiteral("Docker"));
        QVERIFY(!gemeldet(WortschatzSync::Teil::ersetzungen));
    }

    void lernHinweisText()
    {
        QCOMPARE(Wortschatz::lernHinweisText(Aufnahme::aufgenommen, u"Claude"_s),
                 u"„Claude“ ist jetzt auch im Wörterbuch — die Erkennung bevorzugt die Schreibweise ab dem nächsten "
                 "Diktat."_s);
        QCOMPARE(Wortschatz::lernHinweisText(Aufnahme::schreibweiseErsetzt, u"Claude"_s),
                 u"Das Wörterbuch schreibt den Begriff jetzt „Claude“ — die alte Schreibweise ist ersetzt."_s);
        QCOMPARE(Wortschatz::lernHinweisText(Aufnahme::voll, u"Claude"_s),
                 u"Das Wörterbuch ist voll (100 Begriffe) — „Claude“ wurde nicht aufgenommen. Die Ersetzung wirkt "
                 "trotzdem; für das Erkennungs-Priming ein paar Begriffe aus dem Wörterbuch löschen."_s);
        // No text means there is nothing to tell: neither of these outcomes changed the vocabulary
        // or met its limit.
        QCOMPARE(Wortschatz::lernHinweisText(Aufnahme::schonVorhanden, u"Claude"_s), std::nullopt);
        QCOMPARE(Wortschatz::lernHinweisText(Aufnahme::ungueltig, u"Claude"_s), std::nullopt);
    }
};

WORTFANG_TEST_MAIN(TestWortschatz)
#include "tst_Wortschatz.moc"
