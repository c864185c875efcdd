/*
 * Checks how a German closing formula is found in dictated words and how it is put back under a
 * polished text that lost it. Slots ending in _data fill the rows, and Qt Test runs the slot of
 * the same base name once per row. For dankesformel the text is first cut by woerterZerlegen, so
 * the expected start is a word index and not a character offset. The grussformel rows build on the
 * same idea: the closing comes from the dictation, its layout and the decision to add it from the
 * polished text.
 */
#include "TestMain.h"

#include "textregeln/Grussformeln.h"
#include "textregeln/Woerter.h"

using namespace Qt::StringLiterals;
using namespace PoliturNachbereitung;

// Registers the type for test columns, which carry their values through QVariant; addColumn and
// QFETCH need it, so it has to stand before the class.
Q_DECLARE_METATYPE(Dankesformel)

namespace QTest {
template <>
char* toString(const Dankesformel& d)
{
    // QCOMPARE prints both sides through this on failure. A missing formula shows as "-", which
    // keeps it apart from one that is present but empty.
    return QTest::toString(u"[%1|%2|%3]"_s.arg(d.formel.value_or(u"-"_s), d.name).arg(d.erster));
}
} // namespace QTest

namespace {

// Sets a formula in every case, so a row that expects no closing uses Dankesformel{} instead.
Dankesformel df(const QString& formel, const QString& name, qsizetype erster)
{
    return Dankesformel{formel, name, erster};
}

} // namespace

class TestGrussformeln : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dankesformel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Dankesformel>("erwartet");

        // The words are Ich 0, komme 1, morgen 2, Viele 3, so the closing starts at 3. The comma
        // between formula and name is in neither part.
        QTest::addRow("mit name") << u"Ich komme morgen. Viele Grüße, Anna Meier"_s
                                  << df(u"Viele Grüße"_s, u"Anna Meier"_s, 3);
        // Four words after the formula are no name any more; three, as in "Dr. Jan Weber" below,
        // still are.
        QTest::addRow("zu viele danach") << u"viele grüße an die ganze familie"_s << Dankesformel{};
        QTest::addRow("grusse aus") << u"grüße aus berlin"_s << df(u"Grüße"_s, u"Aus Berlin"_s, 0);
        QTest::addRow("ziffer im namen") << u"lg tom2"_s << Dankesformel{};
        QTest::addRow("bindestrich im namen") << u"vg hans-peter"_s << Dankesformel{};
        // The later occurrence wins: "viele" stands at 0 and at 3, and the result starts at 3 with
        // no name after it.
        QTest::addRow("spaeteres vorkommen") << u"viele grüße tom viele grüße"_s << df(u"Viele Grüße"_s, QString(), 3);
        QTest::addRow("zeilenreihenfolge") << u"bis bald viele grüße"_s << df(u"Viele Grüße"_s, QString(), 2);
        QTest::addRow("doppel s") << u"liebe grüsse TOM"_s << df(u"Liebe Grüße"_s, u"TOM"_s, 0);
        QTest::addRow("dank und") << u"vielen dank und viele grüße tom"_s
                                  << df(u"Vielen Dank und viele Grüße"_s, u"Tom"_s, 0);
        // Thanks directly before the closing join it and move the start to 0. Without a
        // conjunction a comma is set between them.
        QTest::addRow("danke lg") << u"danke lg anna"_s << df(u"Danke, LG"_s, u"Anna"_s, 0);
        // Thanks that end their own sentence belong to the body.
        QTest::addRow("dank mit eigenem satzende")
            << u"vielen Dank. Mit freundlichen Grüßen Eva"_s << df(u"Mit freundlichen Grüßen"_s, u"Eva"_s, 2);
        QTest::addRow("danke mit ausrufezeichen") << u"danke! lg anna"_s << df(u"LG"_s, u"Anna"_s, 1);
        QTest::addRow("ohne dank") << u"bis bald herzliche grüße"_s << df(u"Herzliche Grüße"_s, QString(), 2);
        // A spoken conjunction is kept instead of the comma, and the formula after it goes on in
        // lower case, while short forms such as LG and MfG keep their capitals.
        QTest::addRow("sowie") << u"herzlichen dank sowie liebe grüße"_s
                               << df(u"Herzlichen Dank sowie liebe Grüße"_s, QString(), 0);
        QTest::addRow("dank mfg") << u"dank mfg"_s << df(u"Dank, MfG"_s, QString(), 0);
        // The words are ok 0, recht 1, herzlichen 2: the intensifier "recht" stays in the body, so
        // the start is 2.
        QTest::addRow("ein verstaerker") << u"ok recht herzlichen dank gruß"_s
                                         << df(u"Herzlichen Dank, gruß"_s, QString(), 2);
        QTest::addRow("konjunktion am anfang") << u"und grüße"_s << df(u"Grüße"_s, QString(), 1);
        QTest::addRow("komma vor name") << u"viele grüße komma tom"_s << df(u"Viele Grüße"_s, u"Tom"_s, 0);
        QTest::addRow("komma ohne name") << u"bis dann viele Grüße Komma"_s << df(u"Viele Grüße"_s, QString(), 2);
        QTest::addRow("leer") << QString() << Dankesformel{};
        // The name as it was written: a title's or an initial's full stop stays, the dictation's own
        // end goes, capitals inside a name stay; only a first letter in lower case is raised.
        QTest::addRow("titel mit punkt") << u"mit freundlichen Grüßen Dr. Jan Weber"_s
                                         << df(u"Mit freundlichen Grüßen"_s, u"Dr. Jan Weber"_s, 0);
        QTest::addRow("titel klein") << u"viele grüße prof. meier"_s << df(u"Viele Grüße"_s, u"Prof. Meier"_s, 0);
        QTest::addRow("initiale") << u"lg Tom B."_s << df(u"LG"_s, u"Tom B."_s, 0);
        QTest::addRow("satzende nach name") << u"viele Grüße Anna Meier."_s << df(u"Viele Grüße"_s, u"Anna Meier"_s, 0);
        QTest::addRow("grossbuchstaben im namen")
            << u"beste Grüße Anna McAllister"_s << df(u"Beste Grüße"_s, u"Anna McAllister"_s, 0);
        QTest::addRow("name in anfuehrung") << u"viele grüße „Tom“"_s << df(u"Viele Grüße"_s, u"Tom"_s, 0);
    }

    void dankesformel()
    {
        QFETCH(QString, text);
        QFETCH(Dankesformel, erwartet);
        // The qualified name is needed, because inside the class the slot of the same name hides
        // the function under test.
        QCOMPARE(PoliturNachbereitung::dankesformel(woerterZerlegen(text)), erwartet);
    }

    void enthaelt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("erwartet");
        QTest::addRow("beste") << u"Beste Grüße"_s << true;
        QTest::addRow("regards") << u"Kind regards"_s << true;
        QTest::addRow("lg") << u"LG"_s << true;
        QTest::addRow("mfg punkt") << u"mfg."_s << true;
        // This word and the next contain the letters "lg", so a plain substring search would
        // wrongly report a closing.
        QTest::addRow("algen") << u"Algen"_s << false;
        QTest::addRow("pilger") << u"Pilger"_s << false;
        QTest::addRow("leer") << QString() << false;
    }

    void enthaelt()
    {
        QFETCH(QString, text);
        QFETCH(bool, erwartet);
        QCOMPARE(enthaeltGrussformel(text), erwartet);
    }

    void grussformel_data()
    {
        QTest::addColumn<QString>("poliert");
        QTest::addColumn<QString>("diktiert");
        QTest::addColumn<QString>("erwartet");

        QTest::addRow("angehaengt") << u"Bis morgen."_s << u"bis morgen viele grüße tom"_s
                                    << u"Bis morgen.\n\nViele Grüße\nTom"_s;
        // A closing already in the polished text stops the addition, even though the dictated name
        // "tom" is missing there.
        QTest::addRow("hat lg") << u"Bis morgen.\nLG"_s << u"bis morgen lg tom"_s << u"Bis morgen.\nLG"_s;
        QTest::addRow("hat viele gruesse")
            << u"Bis morgen. Viele Grüße"_s << u"bis morgen viele grüße tom"_s << u"Bis morgen. Viele Grüße"_s;
        // The name alone is enough to stop it too, compared without regard to case; the text then
        // comes back untouched, trailing blanks included.
        QTest::addRow("name noch da") << u"Bis morgen.\n\nTOM  "_s << u"bis morgen viele grüße tom"_s
                                      << u"Bis morgen.\n\nTOM  "_s;
        QTest::addRow("leer") << u"  \n"_s << u"viele grüße tom"_s << u"  \n"_s;
        QTest::addRow("kein gruss diktiert") << u"Bis morgen."_s << u"bis morgen"_s << u"Bis morgen."_s;
        // Only when something is added is the text trimmed. The whole dictation is the closing
        // here, so its thanks are added as well.
        QTest::addRow("ohne name") << u"  Danke.\n"_s << u"danke und liebe grüße"_s
                                   << u"Danke.\n\nDanke und liebe Grüße"_s;
        QTest::addRow("nur gruss diktiert") << u"Tschüss."_s << u"mfg"_s << u"Tschüss.\n\nMfG"_s;
        // The model kept the name with its title: it is recognised as the name, not added again.
        QTest::addRow("name mit titel noch da")
            << u"Bis morgen.\n\nDr. Jan Weber"_s << u"bis morgen viele grüße dr. jan weber"_s
            << u"Bis morgen.\n\nDr. Jan Weber"_s;
        QTest::addRow("name mit titel angehaengt")
            << u"Bis morgen."_s << u"bis morgen mit freundlichen Grüßen Dr. Jan Weber"_s
            << u"Bis morgen.\n\nMit freundlichen Grüßen\nDr. Jan Weber"_s;
    }

    void grussformel()
    {
        QFETCH(QString, poliert);
        QFETCH(QString, diktiert);
        QFETCH(QString, erwartet);
        QCOMPARE(PoliturNachbereitung::grussformel(poliert, diktiert), erwartet);
    }

    void tabelle()
    {
        // Pins the size and both ends of the table; adding a formula means changing this number
        // too.
        QCOMPARE(grussFormeln().size(), 18);
        QCOMPARE(grussFormeln().first().schreibweise, u"Mit freundlichen Grüßen"_s);
        QCOMPARE(grussFormeln().last().schreibweise, u"MfG"_s);
        // At index 0 no word stands before the closing, and in the next call only "und" does;
        // neither may count as thanks.
        QVERIFY(!dankVorGruss({u"grüße"_s}, 0, u"Grüße"_s));
        QVERIFY(!dankVorGruss({u"und"_s, u"grüße"_s}, 1, u"Grüße"_s));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the moc output has to be included after it, or
// its meta-object code is missing when linking.
WORTFANG_TEST_MAIN(TestGrussformeln)
#include "tst_Grussformeln.moc"
