/*
 * Installs one foreign session locale after another as the process default and checks that
 * Anzeigesprache still answers with German language names, dates and numbers. The default must be
 * set before the first query of a row. After the row, cleanup puts the C locale back, so the next
 * test does not inherit it.
 */
#include "TestMain.h"

#include "textregeln/Anzeigesprache.h"

#include <QLocale>

// The program's own texts are German whatever locale the session runs in: language names, dates and
// numbers do not follow the process's default locale.
class TestAnzeigesprache : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after a failed comparison too, which leaves the test function early.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void deutschInJederSitzung_data()
    {
        QTest::addColumn<QLocale>("sitzung");
        QTest::addRow("C.UTF-8") << QLocale::c();
        QTest::addRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates);
        // Formatting through the default locale would show up here even in the digits.
        QTest::addRow("ar_EG, andere Ziffern") << QLocale(QLocale::Arabic, QLocale::Egypt);
        QTest::addRow("fr_FR") << QLocale(QLocale::French, QLocale::France);
    }
    void deutschInJederSitzung()
    {
        QFETCH(QLocale, sitzung);
        QLocale::setDefault(sitzung);
        QCOMPARE(Anzeigesprache::sprachName(QStringLiteral("de-DE")), QStringLiteral("Deutsch (Deutschland)"));
        QCOMPARE(Anzeigesprache::sprachName(QStringLiteral("en-US")), QStringLiteral("Englisch (Vereinigte Staaten)"));
        QCOMPARE(Anzeigesprache::sprachName(QStringLiteral("fr")), QStringLiteral("Französisch"));
        QCOMPARE(Anzeigesprache::datum(QDate(2026, 12, 15)), QStringLiteral("15. Dez. 2026"));
        QCOMPARE(Anzeigesprache::datum(QDate(2026, 3, 3)), QStringLiteral("3. März 2026"));
        QCOMPARE(Anzeigesprache::zahl(80.87, 2), QStringLiteral("80,87"));
        // No thousands separator: 12345.6 does not become "12.345,6".
        QCOMPARE(Anzeigesprache::zahl(12345.6, 1), QStringLiteral("12345,6"));
        QCOMPARE(Anzeigesprache::gebiet().toString(QTime(9, 5), QLocale::ShortFormat), QStringLiteral("09:05"));
    }

    void ohneNamen()
    {
        // A missing or meaningless tag gives an empty name, not the tag itself.
        QVERIFY(Anzeigesprache::sprachName(QString()).isEmpty());
        QVERIFY(Anzeigesprache::sprachName(QStringLiteral("-")).isEmpty());
    }
};

WORTFANG_TEST_MAIN(TestAnzeigesprache)
#include "tst_Anzeigesprache.moc"
