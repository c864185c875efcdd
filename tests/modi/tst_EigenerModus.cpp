/*
 * Exercises the life of user-defined modes: cleaning and naming a list, turning it into JSON and
 * back, reading it from the settings, and saving an edited list over the stored one. The naming
 * tests work on lists in memory, while the storage tests write a raw value into the shared
 * standard settings, read the visible modes and, where saving is tested, save them and read again.
 * Since saving also depends on what is already stored, the settings are emptied before every test.
 */
#include "StandardLeeren.h"
#include "TestMain.h"

#include "grund/EigenerModus.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"
#include "politur/EigenerModusSpeichern.h"

namespace {

// The default sentence is deliberately not empty: an entry whose name and sentence are both blank
// is dropped, so a test that passes only an empty name still gets its entry back.
EigenerModus modus(const char* id, const QString& name, const QString& satz = QStringLiteral("x"),
                   const char* grundlage = "message")
{
    return {QString::fromLatin1(id), name, satz, QString::fromLatin1(grundlage)};
}

QStringList namen(const QList<EigenerModus>& modi)
{
    QStringList n;
    for (const auto& m : modi)
        n.append(m.name);
    return n;
}

} // namespace

class TestEigenerModus : public QObject {
    Q_OBJECT
    UserDefaults& s = UserDefaults::standard();

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // modes or backups stored by the one before.
    void init() { standardLeeren(); }

    // Names hold at most ten characters, and a number added against a clash counts towards them:
    // "Besprechung" is cut to "Besprechun", and if that is taken, to eight letters plus " 2".
    // Clashes are found regardless of case and Unicode composition, but the result keeps the
    // spelling that was typed.
    void namenEindeutig_data()
    {
        QTest::addColumn<QStringList>("eingabe");
        QTest::addColumn<QStringList>("erwartet");
        QTest::addRow("Groß und klein gleich") << QStringList{QStringLiteral("Meeting"), QStringLiteral("MEETING")}
                                               << QStringList{QStringLiteral("Meeting"), QStringLiteral("MEETING 2")};
        QTest::addRow("Werksname") << QStringList{QStringLiteral("notiz"), QStringLiteral("E-Mail")}
                                   << QStringList{QStringLiteral("notiz 2"), QStringLiteral("E-Mail 2")};
        QTest::addRow("gekürzt") << QStringList{QStringLiteral("Besprechung")}
                                 << QStringList{QStringLiteral("Besprechun")};
        QTest::addRow("gekürzt und belegt") << QStringList{QStringLiteral("Besprechun"), QStringLiteral("Besprechung")}
                                            << QStringList{QStringLiteral("Besprechun"), QStringLiteral("Besprech 2")};
        QTest::addRow("leerer Name") << QStringList{QString()} << QStringList{QStringLiteral("Modus 1")};
        QTest::addRow("NFC") << QStringList{QStringLiteral("Caf\u00e9"), QStringLiteral("Cafe\u0301")}
                             << QStringList{QStringLiteral("Caf\u00e9"), QStringLiteral("Cafe\u0301 2")};
        // The two clash only if the comparison maps ß to SS; plain lowercasing would leave "gruss"
        // and "gruß" distinct.
        QTest::addRow("ß wird SS") << QStringList{QStringLiteral("GRUSS"), QStringLiteral("Gruß")}
                                   << QStringList{QStringLiteral("GRUSS"), QStringLiteral("Gruß 2")};
        // Each thumb with its skin tone is two code points, or four UTF-16 units. Eleven go in and
        // ten come out, so the cut counts visible characters and never splits a pair.
        QTest::addRow("Emoji zählt als ein Zeichen")
            << QStringList{QStringLiteral(
                   "👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽")}
            << QStringList{
                   QStringLiteral("👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽")};
    }
    void namenEindeutig()
    {
        QFETCH(QStringList, eingabe);
        QFETCH(QStringList, erwartet);
        QList<EigenerModus> modi;
        // Every entry gets the same id, so the rows with two names also show that cleaning does
        // not merge entries by id.
        for (const QString& n : eingabe)
            modi.append(modus("e", n));
        QCOMPARE(namen(EigenerModus::bereinigt(modi, EigenerModus::werksModusNamen(&s))), erwartet);
    }

    // The cut depends on the length of the suffix. With the plain name and numbers 2 to 9 taken, "
    // 10" needs three of the ten characters and leaves seven letters.
    void zehnterVersuchLaesstSiebenZeichen()
    {
        QStringList vergeben{QStringLiteral("Besprechun")};
        for (int n = 2; n <= 9; ++n)
            vergeben.append(QStringLiteral("Besprech %1").arg(n));
        QCOMPARE(EigenerModus::eindeutigerName(QStringLiteral("Besprechung"), vergeben), QStringLiteral("Besprec 10"));
    }

    void leereEintraegeFallenWeg()
    {
        // Entry a is blank in both fields once whitespace is ignored and disappears; b has a
        // sentence, so it stays and gets a substitute name. The number is 1 because the dropped
        // entry does not use one up.
        const auto ergebnis = EigenerModus::bereinigt(
            {modus("a", QStringLiteral("  "), QStringLiteral(" \n")), modus("b", QString(), QStringLiteral("Satz"))},
            {});
        QCOMPARE(namen(ergebnis), QStringList{QStringLiteral("Modus 1")});
        QCOMPARE(ergebnis.first().id, QStringLiteral("b"));
    }

    void lesen_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("anzahl");
        QTest::addColumn<QString>("grundlage");
        QTest::addColumn<QString>("satz");
        QTest::addRow("Werksname als Grundlage")
            << QByteArray(R"([{"id":"a","name":"A","grundlage":"Notiz"}])") << 1 << QStringLiteral("note") << QString();
        // An unknown base falls back to "message", as does a missing one in the rows below; the
        // entry itself is kept.
        QTest::addRow("unbekannte Grundlage") << QByteArray(R"([{"id":"a","name":"A","satz":"s","grundlage":"x"}])")
                                              << 1 << QStringLiteral("message") << QStringLiteral("s");
        QTest::addRow("satz null") << QByteArray(R"([{"id":"a","name":"A","satz":null}])") << 1
                                   << QStringLiteral("message") << QString();
        // Of four elements only a survives: b has no name, 7 is not an object, and c has a number
        // as its sentence. A null sentence, by contrast, reads as empty.
        QTest::addRow("ohne name nur dieser fehlt")
            << QByteArray(R"([{"id":"b"},{"id":"a","name":"A"},7,{"id":"c","name":"C","satz":3}])") << 1
            << QStringLiteral("message") << QString();
        QTest::addRow("kein Array") << QByteArray(R"({"id":"a"})") << 0 << QString() << QString();
        QTest::addRow("kaputt") << QByteArray("[{") << 0 << QString() << QString();
    }
    void lesen()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, anzahl);
        QFETCH(QString, grundlage);
        QFETCH(QString, satz);
        s.set(Einstellung::eigeneModi.name(), json);
        const auto alle = EigenerModus::alle(&s);
        QCOMPARE(alle.size(), anzahl);
        // The rows that expect no modes must stop here, because first() may not be called on an
        // empty list.
        if (anzahl > 0) {
            QCOMPARE(alle.first().grundlage, grundlage);
            QCOMPARE(alle.first().satz, satz);
        }
    }

    // What does not read cleanly survives the next save under a key of its own; a clean value is
    // simply replaced.
    void unlesbaresBleibtErhalten_data()
    {
        QTest::addColumn<QVariant>("gespeichert");
        QTest::addColumn<QStringList>("danach");
        QTest::addColumn<bool>("aufbewahrt");
        // Reading yields only A, so b would be lost when the list is written back; the backup
        // keeps the whole original value.
        QTest::addRow("Element ohne Namen")
            << QVariant(QByteArray(R"([{"id":"a","name":"A","satz":"s"},{"id":"b","satz":"t"}])"))
            << QStringList{QStringLiteral("A"), QStringLiteral("NEU")} << true;
        QTest::addRow("kein JSON") << QVariant(QByteArray("[{\"id\":")) << QStringList{QStringLiteral("NEU")} << true;
        QTest::addRow("falscher Typ") << QVariant(qint64(5)) << QStringList{QStringLiteral("NEU")} << true;
        QTest::addRow("sauber") << QVariant(QByteArray(R"([{"id":"a","name":"A","satz":"s","grundlage":"message"}])"))
                                << QStringList{QStringLiteral("A"), QStringLiteral("NEU")} << false;
    }
    void unlesbaresBleibtErhalten()
    {
        QFETCH(QVariant, gespeichert);
        QFETCH(QStringList, danach);
        QFETCH(bool, aufbewahrt);
        s.set(EigenerModus::schluessel, gespeichert);
        QList<EigenerModus> modi = EigenerModus::alle(&s);
        modi.append(modus("neu", QStringLiteral("NEU")));
        EigeneModi::speichern(modi);
        QCOMPARE(namen(EigenerModus::alle(&s)), danach);
        QCOMPARE(s.isStored(EigenerModus::sicherungsPraefix), aufbewahrt);
        // The expected value goes through the same normalisation as stored values, so the
        // comparison does not depend on the type the row was written with.
        if (aufbewahrt)
            QCOMPARE(s.value(EigenerModus::sicherungsPraefix), UserDefaults::normalised(gespeichert));
        // A second save finds a clean value and keeps nothing more.
        EigeneModi::speichern(EigenerModus::alle(&s));
        QVERIFY(!s.isStored(EigenerModus::sicherungsPraefix + QStringLiteral("-2")));
    }

    void fuenfGespeichertDreiSichtbarRestBleibt()
    {
        QList<EigenerModus> fuenf;
        // The temporary byte array behind constData() lives until the end of this statement, and
        // modus() copies the text into a QString before then.
        for (int i = 1; i <= 5; ++i)
            fuenf.append(modus(QStringLiteral("e%1").arg(i).toLatin1().constData(), QStringLiteral("M%1").arg(i)));
        s.set(Einstellung::eigeneModi.name(), EigenerModus::alsJson(fuenf));
        QList<EigenerModus> sichtbar = EigenerModus::alle(&s);
        // The extra parentheses keep the preprocessor from splitting the braced list at its
        // commas.
        QCOMPARE(namen(sichtbar), (QStringList{QStringLiteral("M1"), QStringLiteral("M2"), QStringLiteral("M3")}));
        // Removes M3 from the visible three. Saving must carry over the hidden M4 and M5 from the
        // store, after which M4 moves up into the free third place.
        sichtbar.removeAt(2);
        EigeneModi::speichern(sichtbar);
        QCOMPARE(namen(EigenerModus::roh(&s)),
                 (QStringList{QStringLiteral("M1"), QStringLiteral("M2"), QStringLiteral("M4"), QStringLiteral("M5")}));
        QCOMPARE(namen(EigenerModus::alle(&s)),
                 (QStringList{QStringLiteral("M1"), QStringLiteral("M2"), QStringLiteral("M4")}));
    }

    void jsonReihenfolgeUndZeichen()
    {
        const QByteArray json = EigenerModus::alsJson(
            {modus("eigen.1", QStringLiteral("\"Zitat\"\\"), QStringLiteral("Zeile\nzwei 😀"), "note")});
        // The key order is part of the expectation: QJsonObject would sort the keys and put
        // "grundlage" first. Quotes, backslash and newline are escaped, while the emoji stays as
        // raw UTF-8.
        QCOMPARE(json, QByteArray("[{\"id\":\"eigen.1\",\"name\":\"\\\"Zitat\\\"\\\\\",\"satz\":\"Zeile\\nzwei "
                                  "\xF0\x9F\x98\x80\",\"grundlage\":\"note\"}]"));
        const auto zurueck = EigenerModus::ausJson(json);
        QVERIFY(zurueck);
        QCOMPARE(zurueck->first().satz, QStringLiteral("Zeile\nzwei 😀"));
    }

    void aktiver()
    {
        s.set(Einstellung::eigeneModi.name(), EigenerModus::alsJson({modus("a", QStringLiteral("A"))}));
        QVERIFY(!EigenerModus::aktiver(&s));
        s.set(Einstellung::eigenerModusAktiv.name(), QStringLiteral("a"));
        QCOMPARE(EigenerModus::aktiver(&s)->name, QStringLiteral("A"));
        // An active id that matches no stored mode counts as no active mode, just like an unset
        // one.
        s.set(Einstellung::eigenerModusAktiv.name(), QStringLiteral("weg"));
        QVERIFY(!EigenerModus::aktiver(&s));
        QVERIFY(!EigenerModus::aktiver(nullptr));
        QCOMPARE(EigenerModus::werksModusNamen(nullptr).size(), 12);
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in this source file and
// not in a header.
WORTFANG_TEST_MAIN(TestEigenerModus)
#include "tst_EigenerModus.moc"
