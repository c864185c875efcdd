#include "TestMain.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"

#include <QSet>
#include <QTemporaryDir>

class TestEinstellungsschluessel : public QObject {
    Q_OBJECT

    QTemporaryDir m_ordner;

private Q_SLOTS:
    void keinNameZweimal()
    {
        QSet<QString> gesehen;
        for (const Einstellung::Eintrag& e : Einstellung::alle()) {
            QVERIFY2(!e.name.isEmpty(), "leerer Schlüssel");
            QVERIFY2(!gesehen.contains(e.name), qPrintable(e.name));
            gesehen.insert(e.name);
        }
    }

    // A key must not fall inside a family's prefix unless it is one of its members by type.
    void familienUeberdeckenKeineAnderenTypen()
    {
        const QList<Einstellung::Eintrag> alle = Einstellung::alle();
        for (const Einstellung::Eintrag& familie : alle) {
            if (!familie.familie)
                continue;
            for (const Einstellung::Eintrag& e : alle) {
                if (e.familie || !e.name.startsWith(familie.name))
                    continue;
                QVERIFY2(e.typ == familie.typ || familie.name == u"labs.", qPrintable(e.name));
            }
        }
    }

    // The default, once stored, reads back as the declared type and value.
    void vorgabeHatDenErklaertenTyp()
    {
        UserDefaults s(m_ordner.filePath(QStringLiteral("typen.json")));
        for (const Einstellung::Eintrag& e : Einstellung::alle()) {
            if (!e.vorgabe.isValid())
                continue;
            const QVariant gespeichert = UserDefaults::normalised(e.vorgabe);
            QVERIFY2(UserDefaults::typeOf(gespeichert) == e.typ, qPrintable(e.name));
            s.set(e.name, e.vorgabe);
            QVERIFY2(s.type(e.name) == e.typ, qPrintable(e.name));
            QCOMPARE(s.value(e.name), gespeichert);
        }
    }

    void lesenNachLesart_data()
    {
        QTest::addColumn<QVariant>("gespeichert");
        QTest::addColumn<bool>("streng");
        QTest::addColumn<bool>("nachsichtig");
        QTest::addRow("nichts") << QVariant() << true << false;
        QTest::addRow("Schalter aus") << QVariant(false) << false << false;
        QTest::addRow("Schalter an") << QVariant(true) << true << true;
        QTest::addRow("Text YES") << QVariant(QStringLiteral("YES")) << true << true;
        QTest::addRow("Zahl 0") << QVariant(0) << true << false;
    }

    // A strict switch takes only a stored switch and otherwise its default; a lenient one converts.
    void lesenNachLesart()
    {
        QFETCH(QVariant, gespeichert);
        QFETCH(bool, streng);
        QFETCH(bool, nachsichtig);
        constexpr Einstellung::Schalter strengAn{QLatin1String("a"), true};
        constexpr Einstellung::NachsichtigerSchalter nachsichtigAus{QLatin1String("a")};
        UserDefaults s(m_ordner.filePath(QStringLiteral("lesart.json")));
        s.set(QStringLiteral("a"), gespeichert);
        QCOMPARE(strengAn.lesen(s), streng);
        QCOMPARE(nachsichtigAus.lesen(s), nachsichtig);
    }

    void textMitVorgabe()
    {
        UserDefaults s(m_ordner.filePath(QStringLiteral("text.json")));
        QCOMPARE(Einstellung::languageCode.lesen(s), QStringLiteral("de-DE"));
        QCOMPARE(Einstellung::languageCode.gespeichert(s), std::nullopt);
        s.set(QStringLiteral("languageCode"), 5);
        QCOMPARE(Einstellung::languageCode.lesen(s), QStringLiteral("de-DE"));
        Einstellung::languageCode.schreiben(s, QStringLiteral("en-US"));
        QCOMPARE(s.string(QStringLiteral("languageCode")), std::optional<QString>(QStringLiteral("en-US")));
        QCOMPARE(Einstellung::languageCode.lesen(s), QStringLiteral("en-US"));
    }
};

WORTFANG_TEST_MAIN(TestEinstellungsschluessel)
#include "tst_Einstellungsschluessel.moc"
