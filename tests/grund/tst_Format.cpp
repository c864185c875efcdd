/*
 * Runs formatiert over templates with %@, %lld and %.Nf placeholders, including numbered
 * arguments, and checks that a German locale leaves the output alone.
 */
#include "TestMain.h"

#include "grund/Format.h"

#include <clocale>

// Lets QVariant carry FormatWert, which the test data column needs.
Q_DECLARE_METATYPE(FormatWert)

class TestFormat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fuellen_data()
    {
        QTest::addColumn<QString>("vorlage");
        QTest::addColumn<QList<FormatWert>>("werte");
        QTest::addColumn<QString>("erwartet");
        QTest::addRow("Text") << QStringLiteral("Modell wird geladen (%@)") << QList<FormatWert>{QStringLiteral("42 %")}
                              << QStringLiteral("Modell wird geladen (42 %)");
        // %2$@ takes the second argument, whatever its place in the text.
        QTest::addRow("positional vertauscht")
            << QStringLiteral("%2$@ vor %1$@") << QList<FormatWert>{QStringLiteral("A"), QStringLiteral("B")}
            << QStringLiteral("B vor A");
        QTest::addRow("lld") << QStringLiteral("%lld Wörter, %2$lld s") << QList<FormatWert>{qint64(12), qint64(3)}
                             << QStringLiteral("12 Wörter, 3 s");
        QTest::addRow(".0f rundet") << QStringLiteral("seit %.0f s") << QList<FormatWert>{185.6}
                                    << QStringLiteral("seit 186 s");
        // 0.125 is exact in binary and therefore a true tie, which goes to the even digit: 0.12,
        // not 0.13.
        QTest::addRow(".2f wie printf") << QStringLiteral("%.2f") << QList<FormatWert>{0.125} << QStringLiteral("0.12");
        QTest::addRow(".2f Punkt") << QStringLiteral("%.2f") << QList<FormatWert>{3.14159} << QStringLiteral("3.14");
        QTest::addRow("Prozentzeichen") << QStringLiteral("100 %% sicher %@") << QList<FormatWert>{QStringLiteral("!")}
                                        << QStringLiteral("100 % sicher !");
        // A placeholder without an argument stays in the text as written.
        QTest::addRow("fehlendes Argument")
            << QStringLiteral("%@ und %@") << QList<FormatWert>{QStringLiteral("a")} << QStringLiteral("a und %@");
        QTest::addRow("Komma im Text bleibt")
            << QStringLiteral("1,5 %@") << QList<FormatWert>{QStringLiteral("x")} << QStringLiteral("1,5 x");
        QTest::addRow("Prozent am Ende") << QStringLiteral("50%") << QList<FormatWert>{} << QStringLiteral("50%");
    }
    void fuellen()
    {
        QFETCH(QString, vorlage);
        QFETCH(QList<FormatWert>, werte);
        QFETCH(QString, erwartet);
        QCOMPARE(formatiert(vorlage, werte), erwartet);
    }

    void deutscheLocaleAendertNichts()
    {
        // C and Qt keep separate locales, so both are switched to German; a comma in the result
        // would show that one of them leaked in.
        std::setlocale(LC_ALL, "de_DE.UTF-8");
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // 2.25 is an exact tie and goes to the even 2.2, whereas 2.35 is stored slightly above its
        // decimal value and becomes 2.4.
        QCOMPARE(formatiert(QStringLiteral("%.1f"), {2.25}), QStringLiteral("2.2"));
        QCOMPARE(formatiert(QStringLiteral("%.1f"), {2.35}), QStringLiteral("2.4"));
        // Qt's default applies to the whole process, so it is set back to C.
        QLocale::setDefault(QLocale::c());
    }
};

WORTFANG_TEST_MAIN(TestFormat)
#include "tst_Format.moc"
