/*
 * Checks that a signal phrase at the start of a dictation, such as "als Mail", picks a mode and is
 * cut off, leaving the rest with a capital first letter. Strenge sets how clearly the phrase must
 * be set apart from what follows. The patterns are built once per process and then shared, so
 * order matters: Qt Test runs slots as declared, and the first one needs a table that is not built
 * yet.
 */
#include "TestMain.h"

#include "textregeln/ModusWahl.h"
#include "textregeln/Muster.h"

#include <thread>

using namespace Qt::StringLiterals;
using ModusWahl::Strenge;

Q_DECLARE_METATYPE(Strenge)

class TestModusWahl : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // First, while no pattern is built yet: the start-up's worker builds them while a dictation
    // already asks for them, and both see the whole table.
    void vorbereitenNebenDemErstenDiktat()
    {
        std::thread arbeiter([] { ModusWahl::vorbereiten(); });
        const auto signal = ModusWahl::signalwortErkennen(u"als Mail hallo Anna"_s, Strenge::nachsichtig);
        // Join before the first check: a failing QVERIFY returns from the slot, and destroying a
        // thread that is still joinable ends the process.
        arbeiter.join();
        QVERIFY(signal);
        QCOMPARE(int(signal->modus.fall()), int(DictationMode::email));
        QCOMPARE(signal->rest, u"Hallo Anna"_s);
        QCOMPARE(ModusWahl::signalwortMuster(Strenge::streng).size(), 5);
    }

    void signalwort_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Strenge>("strenge");
        QTest::addColumn<int>("modus"); // -1: no match
        QTest::addColumn<QString>("rest");
        const auto N = Strenge::nachsichtig;
        const auto S = Strenge::streng;
        const int mail = DictationMode::email;
        const int ki = DictationMode::aiPrompt;
        const int roh = DictationMode::raw;

        QTest::addRow("als mail doppelpunkt")
            << u"Als Mail: Hallo Anna, wie geht's"_s << N << mail << u"Hallo Anna, wie geht's"_s;
        // A spoken "komma" after the phrase separates like a written one and is cut with it.
        QTest::addRow("e-mail komma gesprochen") << u"als E-Mail komma hallo Anna"_s << N << mail << u"Hallo Anna"_s;
        // The non-breaking hyphen counts as a hyphen. Nothing follows the spoken colon, so the
        // rest is empty, yet the mode is still found.
        QTest::addRow("nicht brechender strich") << u"als e\u2011mail doppelpunkt"_s << N << mail << QString();
        QTest::addRow("email zusammen") << u"als email, danke"_s << N << mail << u"Danke"_s;
        QTest::addRow("nur transkript") << u"Nur Transkript. Test eins zwei"_s << N << roh << u"Test eins zwei"_s;
        QTest::addRow("als transkript") << u"als Transkript"_s << N << roh << QString();
        QTest::addRow("notizbuch") << u"als Notizbuch-Eintrag"_s << N << -1 << QString();
        // A hyphen that leads straight into another word makes a compound, not a signal. Followed
        // by a blank, as in the next row, it is only a separator.
        QTest::addRow("mail-adresse") << u"als Mail-Adresse bitte"_s << N << -1 << QString();
        QTest::addRow("strich am ende") << u"als Mail- hallo"_s << N << mail << u"Hallo"_s;
        QTest::addRow("prompt nachsichtig")
            << u"als Prompt schreib mir eine Funktion"_s << N << ki << u"Schreib mir eine Funktion"_s;
        // Strict matching needs a mark, a spoken mark or the end of the text after the phrase. The
        // lenient form accepts the same sentence.
        QTest::addRow("prompt streng") << u"als Prompt schreib mir eine Funktion"_s << S << -1 << QString();
        QTest::addRow("prompt streng doppelpunkt")
            << u"als Prompt: schreib mir eine Funktion"_s << S << ki << u"Schreib mir eine Funktion"_s;
        QTest::addRow("ki-prompt streng komma")
            << u"als KI-Prompt komma schreib mir eine Funktion"_s << S << ki << u"Schreib mir eine Funktion"_s;
        QTest::addRow("streng am ende") << u"  als nachricht  "_s << S << int(DictationMode::message) << QString();
        // "kommata" only begins like the spoken mark, so it is no boundary, and strict matching
        // finds nothing.
        QTest::addRow("streng kommata ist kein komma") << u"als notiz kommata"_s << S << -1 << QString();
        QTest::addRow("nicht am anfang") << u"Hallo, als Mail bitte"_s << N << -1 << QString();
        QTest::addRow("zeilenumbruch davor")
            << u"\n als notiz\nEinkaufen"_s << N << int(DictationMode::note) << u"Einkaufen"_s;
        QTest::addRow("rest mit ziffer") << u"als Notiz 3 Eier"_s << N << int(DictationMode::note) << u"3 Eier"_s;
        QTest::addRow("rest gross") << u"als Notiz Eier"_s << N << int(DictationMode::note) << u"Eier"_s;
        // The upper case of ß is two letters, so the rest grows by one character.
        QTest::addRow("rest ß") << u"als Notiz ßtest"_s << N << int(DictationMode::note) << u"SStest"_s;
        // Several marks in a row are cut together, with the blanks between them.
        QTest::addRow("gedankenstrich und auslassung")
            << u"als Nachricht \u2014 \u2026 ja"_s << S << int(DictationMode::message) << u"Ja"_s;
    }

    void signalwort()
    {
        QFETCH(QString, text);
        QFETCH(Strenge, strenge);
        QFETCH(int, modus);
        QFETCH(QString, rest);
        const auto ergebnis = ModusWahl::signalwortErkennen(text, strenge);
        // Without a match the mode is -1 and the rest is not compared.
        QCOMPARE(ergebnis ? int(ergebnis->modus.fall()) : -1, modus);
        if (ergebnis)
            QCOMPARE(ergebnis->rest, rest);
    }

    void zehnMuster()
    {
        QCOMPARE(ModusWahl::signalwortMuster(Strenge::nachsichtig).size(), 5);
        QCOMPARE(ModusWahl::signalwortMuster(Strenge::streng).size(), 5);
        // Built once: the same compiled objects every time.
        QCOMPARE(ModusWahl::signalwortMuster(Strenge::streng).first().second.get(),
                 ModusWahl::signalwortMuster(Strenge::streng).first().second.get());
    }
};

WORTFANG_TEST_MAIN(TestModusWahl)
#include "tst_ModusWahl.moc"
