/*
 * Seeds a settings store with the starter replacement rules and checks what ends up in it. Each
 * test takes a store from m_speicher, puts an earlier state into it, calls saeen() and reads back
 * the rules, the stored seed version and, where it matters, the calls counted by Dienstprotokoll.
 * The states covered are a new store, rules of the user that collide with starter rules, an older
 * marker, another language, a negative version and rules that cannot be read. The stored version
 * is what makes a later call do nothing, so tests that call twice must stay on the same store.
 */
#include "FrischeSpeicher.h"
#include "TestMain.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"
#include "textregeln/StarterWortschatz.h"

using namespace Qt::StringLiterals;

// Records what the seeding asks of the rest of the application.
struct Dienstprotokoll {
    int zuruecksetzen = 0;
    int migrieren = 0;
    QStringList aufgenommen;

    // The three callbacks are matched by position, so their order must follow the members of
    // Dienste. They capture this, so the protocol object has to outlive each call that uses them.
    StarterWortschatz::Dienste dienste()
    {
        return {[this](const QString& begriff) {
                    aufgenommen.append(begriff);
                    return true;
                },
                [this] { ++zuruecksetzen; }, [this] { ++migrieren; }};
    }
};

class TestStarterWortschatz : public QObject {
    Q_OBJECT

    FrischeSpeicher m_speicher;
    // Reduces the rules to their von texts in stored order, so one comparison covers number, names
    // and order.
    static QStringList vonListe(const QList<Ersetzungsregel>& regeln)
    {
        QStringList liste;
        for (const auto& r : regeln)
            liste.append(r.von);
        return liste;
    }
    // In the order in which seeding appends them. Several expectations are built from this list,
    // and allesSchonDa() uses it as input.
    const QStringList alleFuenf{u"at-Zeichen"_s, u"kaufmännisches Und"_s, u"Schrägstrich"_s, u"Doppelkreuz"_s,
                                u"Tilde"_s};

private Q_SLOTS:
    // No language is stored here and the rules still arrive, so a missing language code is treated
    // like a German one.
    void frischeInstallation()
    {
        auto speicher = m_speicher.neu();
        Dienstprotokoll protokoll;
        StarterWortschatz::saeen(*speicher, protokoll.dienste());
        const auto regeln = Ersetzungsregel::laden(*speicher);
        QCOMPARE(vonListe(regeln), alleFuenf);
        QCOMPARE(regeln.first().varianten, std::optional<QStringList>(QStringList{u"at Zeichen"_s}));
        // A starter rule without variants comes back as an empty optional, not as an empty list.
        QVERIFY(!regeln[1].varianten);
        // The version goes up to 2 although the second Saat brings neither rules nor terms, as
        // saatenTabelle() shows.
        QCOMPARE(speicher->integerValue(Einstellung::starterWortschatzSaat.name()), std::optional<qint64>(2));
        QCOMPARE(protokoll.zuruecksetzen, 1);
        QCOMPARE(protokoll.migrieren, 1);
        // The rules as stored and read back keep a symbol's name where it is a name.
        QCOMPARE(Ersetzungsregel::anwenden(regeln, u"Tante Tilde mag die Tilde, Tilde"_s, Sprachprofil(u"de-DE"_s)),
                 u"Tante Tilde mag die Tilde, ~"_s);

        // Once per version: a second launch does nothing.
        StarterWortschatz::saeen(*speicher, protokoll.dienste());
        QCOMPARE(Ersetzungsregel::laden(*speicher).size(), 5);
        // The same protocol object served both launches, so 1 is the total of the two and the
        // second call added nothing.
        QCOMPARE(protokoll.zuruecksetzen, 1);
        QCOMPARE(protokoll.migrieren, 1);
    }

    void kollisionen_data()
    {
        QTest::addColumn<QString>("von");
        QTest::addColumn<QStringList>("varianten");
        QTest::addColumn<QString>("zu");
        QTest::addColumn<QStringList>("erwartet");
        const QStringList ohneTilde{u"Tilde"_s, u"at-Zeichen"_s, u"kaufmännisches Und"_s, u"Schrägstrich"_s,
                                    u"Doppelkreuz"_s};
        // Matching ignores case: the user's "TILDE" stays first and unchanged, and the starter
        // rule "Tilde" is left out.
        QTest::addRow("tilde gross") << u"TILDE"_s << QStringList() << u"~"_s
                                     << QStringList{u"TILDE"_s, u"at-Zeichen"_s, u"kaufmännisches Und"_s,
                                                    u"Schrägstrich"_s, u"Doppelkreuz"_s};
        // The von text alone decides. The starter rule is left out even though the user's rule has
        // a different target.
        QTest::addRow("tilde klein") << u"tilde"_s << QStringList() << u"Welle"_s
                                     << QStringList{u"tilde"_s, u"at-Zeichen"_s, u"kaufmännisches Und"_s,
                                                    u"Schrägstrich"_s, u"Doppelkreuz"_s};
        // The user's variants count as well: "at-zeichen" blocks the starter rule "at-Zeichen"
        // although the rule itself is called "Klammeraffe".
        QTest::addRow("variante at-zeichen")
            << u"Klammeraffe"_s << QStringList{u"at-zeichen"_s} << u"@"_s
            << QStringList{u"Klammeraffe"_s, u"kaufmännisches Und"_s, u"Schrägstrich"_s, u"Doppelkreuz"_s, u"Tilde"_s};
        // Sharing only the target "@" is no collision, so all five are appended.
        QTest::addRow("gleiches ziel andere form")
            << u"Klammeraffe"_s << QStringList() << u"@"_s << QStringList{u"Klammeraffe"_s} + alleFuenf;
        // The blank at the end makes it another word, so "Tilde" is added beside it.
        QTest::addRow("blank zaehlt") << u"Tilde "_s << QStringList() << u"~"_s << QStringList{u"Tilde "_s} + alleFuenf;
    }

    void kollisionen()
    {
        QFETCH(QString, von);
        QFETCH(QStringList, varianten);
        QFETCH(QString, zu);
        QFETCH(QStringList, erwartet);
        auto speicher = m_speicher.neu();
        // An empty list in the table means a rule without variants, which the rule type expresses
        // as an empty optional.
        std::optional<QStringList> v;
        if (!varianten.isEmpty())
            v = varianten;
        Ersetzungsregel::speichern({Ersetzungsregel{von, zu, v}}, *speicher);
        Dienstprotokoll protokoll;
        StarterWortschatz::saeen(*speicher, protokoll.dienste());
        QCOMPARE(vonListe(Ersetzungsregel::laden(*speicher)), erwartet);
    }

    void altesMerkmal()
    {
        auto speicher = m_speicher.neu();
        // The older marker says that examples were set up before. Seeding then only records the
        // version, so rules the user has deleted since do not come back.
        speicher->set(Einstellung::beispielErsetzungenAngelegt.name(), true);
        Dienstprotokoll protokoll;
        StarterWortschatz::saeen(*speicher, protokoll.dienste());
        // Asks for the key itself: not even an empty list may have been written.
        QVERIFY(!speicher->isStored(Ersetzungsregel::schluessel));
        QCOMPARE(speicher->integerValue(Einstellung::starterWortschatzSaat.name()), std::optional<qint64>(2));
        QCOMPARE(protokoll.zuruecksetzen, 0);
    }

    void englischDannDeutsch()
    {
        auto speicher = m_speicher.neu();
        speicher->set(Einstellung::languageCode.name(), u"en-US"_s);
        Dienstprotokoll protokoll;
        StarterWortschatz::saeen(*speicher, protokoll.dienste());
        // For English nothing is written, not even the version. If it were, the change to German
        // below would find seeding already done.
        QVERIFY(speicher->storedKeys() == QStringList{u"languageCode"_s});
        QCOMPARE(protokoll.migrieren, 0);

        // The region plays no part: de-AT is seeded like any German code.
        speicher->set(Einstellung::languageCode.name(), u"de-AT"_s);
        StarterWortschatz::saeen(*speicher, protokoll.dienste());
        QCOMPARE(Ersetzungsregel::laden(*speicher).size(), 5);
    }

    void allesSchonDa()
    {
        auto speicher = m_speicher.neu();
        QList<Ersetzungsregel> vorhanden;
        // Upper case makes each starter rule collide, and the target "x" would reveal a rule that
        // had been replaced.
        for (const QString& von : alleFuenf)
            vorhanden.append(Ersetzungsregel{von.toUpper(), u"x"_s, std::nullopt});
        Ersetzungsregel::speichern(vorhanden, *speicher);
        // The raw bytes are kept, because loading and comparing rules would miss a rewrite that
        // changes only their form.
        const QByteArray vorher = *speicher->data(Ersetzungsregel::schluessel);
        Dienstprotokoll protokoll;
        StarterWortschatz::saeen(*speicher, protokoll.dienste());
        QCOMPARE(*speicher->data(Ersetzungsregel::schluessel), vorher);
        QCOMPARE(protokoll.zuruecksetzen, 0);
        // The version is recorded even when no rule was added, so the next launch does not try
        // again.
        QCOMPARE(speicher->integerValue(Einstellung::starterWortschatzSaat.name()), std::optional<qint64>(2));
    }

    void negativeVersionZaehltAlsNull()
    {
        auto speicher = m_speicher.neu();
        // A version below zero must work like a missing one, with the whole table run from its
        // start.
        speicher->set(Einstellung::starterWortschatzSaat.name(), -3);
        Dienstprotokoll protokoll;
        StarterWortschatz::saeen(*speicher, protokoll.dienste());
        QCOMPARE(Ersetzungsregel::laden(*speicher).size(), 5);
    }

    void unlesbareRegelnBleibenErhalten()
    {
        // Seeding saves, and saving must not destroy stored rules it could not read.
        auto speicher = m_speicher.neu();
        // The first entry is complete, the second lacks "zu" and cannot become a rule.
        const QByteArray kaputt = R"([{"von":"Mein Name","zu":"Meyer"},{"von":"x"}])";
        speicher->set(Ersetzungsregel::schluessel, kaputt);
        Dienstprotokoll protokoll;
        StarterWortschatz::saeen(*speicher, protokoll.dienste());
        // One bad entry does not spoil the list: the readable rule keeps its place and the five
        // follow it.
        QCOMPARE(vonListe(Ersetzungsregel::laden(*speicher)), QStringList{u"Mein Name"_s} + alleFuenf);
        // The backup holds the bytes as they were before seeding saved, broken entry included.
        QCOMPARE(speicher->data(Ersetzungsregel::sicherungsPraefix), std::optional<QByteArray>(kaputt));
    }

    void ohneDiensteLaeuftEs()
    {
        auto speicher = m_speicher.neu();
        // Empty braces give a Dienste without callbacks, so each one has to be tested before it is
        // called.
        StarterWortschatz::saeen(*speicher, {});
        QCOMPARE(Ersetzungsregel::laden(*speicher).size(), 5);
    }

    void saatenTabelle()
    {
        const auto& saaten = StarterWortschatz::saaten();
        QCOMPARE(saaten.size(), 2);
        QCOMPARE(saaten[0].regeln.size(), 5);
        QVERIFY(saaten[0].begriffe.isEmpty());
        QVERIFY(saaten[1].regeln.isEmpty() && saaten[1].begriffe.isEmpty());
        // "x" matches nothing, so the collision comes from the variant alone, and again without
        // regard to case.
        QVERIFY(StarterWortschatz::kollidiert(u"x"_s, QStringList{u"TILDE"_s}, saaten[0].regeln));
        // "~" is what the rule "Tilde" writes, not what it listens for, so it does not collide.
        QVERIFY(!StarterWortschatz::kollidiert(u"~"_s, std::nullopt, saaten[0].regeln));
    }
};

WORTFANG_TEST_MAIN(TestStarterWortschatz)
#include "tst_StarterWortschatz.moc"
