/*
 * Checks the pieces a mail is put together from: recognising a closing or a salutation, laying out
 * a piece by its role, and joining it to the piece before. The recognisers return an optional, and
 * formatieren falls back to the trimmed text when the piece does not fit the role it was given.
 * The tables use a null QString for "nothing recognised" or "no special joining", so expected
 * values have to be tested with isNull and not with isEmpty. fuge then decides the line breaks
 * from the role and the previous role alone.
 */
#include "TestMain.h"

#include "textregeln/MailStuecke.h"

using namespace Qt::StringLiterals;
using MailStuecke::Rolle;

// Both the plain role and the optional one are used as test columns, so each needs its own
// registration.
Q_DECLARE_METATYPE(Rolle)
Q_DECLARE_METATYPE(std::optional<Rolle>)

class TestMailStuecke : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void gruss_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("formatiert"); // null: no closing
        const QString keiner;
        // A name in lower case does not make a closing here, while the formula itself may be in
        // lower case, as in "mit freundlichen grüßen Max Mustermann" below.
        QTest::addRow("name klein") << u"viele grüße, anna"_s << keiner;
        QTest::addRow("viele gruesse") << u"Viele Grüße, Anna"_s << u"Viele Grüße\nAnna"_s;
        QTest::addRow("mfg lang") << u"mit freundlichen grüßen Max Mustermann"_s
                                  << u"Mit freundlichen Grüßen\nMax Mustermann"_s;
        // The possessive belongs to the signature line. The comma is dropped because the line
        // break takes its place.
        QTest::addRow("possessiv") << u"Mit freundlichen Grüßen, Ihr Max Mustermann"_s
                                   << u"Mit freundlichen Grüßen\nIhr Max Mustermann"_s;
        QTest::addRow("lg") << u"lg Ben"_s << u"LG\nBen"_s;
        QTest::addRow("mfg") << u"mfg."_s << u"MfG"_s;
        QTest::addRow("danke und") << u"Danke und liebe Grüße, Anna"_s << u"Danke und liebe Grüße\nAnna"_s;
        QTest::addRow("vielen dank und") << u"vielen dank und viele grüße"_s << u"Vielen Dank und viele Grüße"_s;
        QTest::addRow("bis bald") << u"Viele Grüße und bis bald"_s << keiner;
        QTest::addRow("an alle") << u"Liebe Grüße an alle"_s << keiner;
        // Four name words are too many. The possessive is not counted, so "deine" with three names
        // in the next row still passes.
        QTest::addRow("vier namen") << u"Viele Grüße Anna Maria Lena Sophie"_s << keiner;
        QTest::addRow("drei namen nach possessiv")
            << u"Viele Grüße, deine Anna Maria Lena"_s << u"Viele Grüße\ndeine Anna Maria Lena"_s;
        // "Von" looks like a name because of its capital but is a stop word, and so the whole
        // closing is refused.
        QTest::addRow("stoppwort gross") << u"Viele Grüße Von Anna"_s << keiner;
        QTest::addRow("doppelname") << u"Beste Grüße, Anne-Marie O’Neil"_s << u"Beste Grüße\nAnne-Marie O’Neil"_s;
        // "ue" is not read as "ü", so this is no closing; "ss" for "ß" in the next row is
        // accepted, and its spelling is kept.
        QTest::addRow("ss geschrieben") << u"viele gruesse"_s << keiner;
        QTest::addRow("gruss ss") << u"Herzlichen Gruss"_s << u"Herzlichen Gruss"_s;
        QTest::addRow("englisch") << u"best regards, John"_s << u"Best regards\nJohn"_s;
        QTest::addRow("neun woerter") << u"Viele Grüße eins zwei drei vier fünf sechs sieben"_s << keiner;
        QTest::addRow("komma allein") << u"Viele Grüße , Anna"_s << u"Viele Grüße\nAnna"_s;
    }

    void gruss()
    {
        QFETCH(QString, text);
        QFETCH(QString, formatiert);
        const auto g = MailStuecke::grussErkennen(text);
        QCOMPARE(g.has_value(), !formatiert.isNull());
        // The role is only a claim: without a recognised closing the text comes back trimmed and
        // otherwise unchanged.
        QCOMPARE(MailStuecke::formatieren(text, Rolle::gruss), formatiert.isNull() ? text.trimmed() : formatiert);
    }

    void grussTeile()
    {
        const auto g = MailStuecke::grussErkennen(u"Mit freundlichen Grüßen, Ihr Max Mustermann."_s);
        QVERIFY(g);
        // The split keeps the comma on "Grüßen,", while the full stop after the name is already
        // gone. Leaving out the comma is therefore the job of formatieren.
        QCOMPARE(g->formel, (QStringList{u"Mit"_s, u"freundlichen"_s, u"Grüßen,"_s}));
        QCOMPARE(g->name, (QStringList{u"Ihr"_s, u"Max"_s, u"Mustermann"_s}));
    }

    void anrede_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("formatiert"); // null: no salutation
        const QString keine;
        // A name in lower case without a title is not accepted. After a title it is: "frau dr. von
        // kleist" below gets its capitals, with the particle "von" left small.
        QTest::addRow("hallo anna klein") << u"hallo anna"_s << keine;
        QTest::addRow("hallo anna") << u"Hallo Anna"_s << u"Hallo Anna,"_s;
        QTest::addRow("komma nach hallo") << u"Hallo, Anna"_s << u"Hallo, Anna,"_s;
        // The lone comma is drawn to the word before it, and the "!" gives way to the comma that
        // ends a salutation.
        QTest::addRow("komma allein") << u"Hallo , Anna!"_s << u"Hallo, Anna,"_s;
        QTest::addRow("nur hallo") << u"hallo"_s << u"Hallo,"_s;
        QTest::addRow("hallo mit komma ohne name") << u"Hallo,"_s << u"Hallo,"_s;
        QTest::addRow("guten morgen zusammen") << u"guten morgen zusammen"_s << u"Guten Morgen zusammen,"_s;
        QTest::addRow("titel und partikel")
            << u"sehr geehrte frau dr. von kleist"_s << u"Sehr geehrte Frau Dr. von Kleist,"_s;
        // "Liebe" needs someone to address, whereas "hallo" above stands on its own.
        QTest::addRow("liebe allein") << u"Liebe"_s << keine;
        QTest::addRow("liebe gruesse") << u"Liebe Grüße"_s << keine;
        QTest::addRow("zwei namen") << u"Hallo Anna und Ben"_s << u"Hallo Anna und Ben,"_s;
        QTest::addRow("und zuerst") << u"Hallo und Ben"_s << keine;
        QTest::addRow("und zuletzt") << u"Hallo Anna und"_s << keine;
        // "Ich" has a capital like a name but begins the body, so the piece is not a salutation
        // alone.
        QTest::addRow("rumpfanfang") << u"Hallo Ich habe eine Frage"_s << keine;
        QTest::addRow("neun woerter") << u"Hallo Anna Berta Carla Dora Emil Franz Gustav Hanna"_s << keine;
        QTest::addRow("damen und herren") << u"sehr geehrte damen und herren"_s << u"Sehr geehrte Damen und Herren,"_s;
        QTest::addRow("gruess gott") << u"grüß gott herr huber"_s << u"Grüß Gott Herr Huber,"_s;
        QTest::addRow("partikel ohne name") << u"Hallo von"_s << keine;
        QTest::addRow("partikel vor kleinem ohne titel") << u"Hallo van gogh"_s << keine;
        QTest::addRow("satz als rest") << u"Hallo Anna, wie geht's"_s << keine;
        QTest::addRow("dear") << u"dear mr. smith"_s << u"Dear Mr. Smith,"_s;
    }

    void anrede()
    {
        QFETCH(QString, text);
        QFETCH(QString, formatiert);
        QCOMPARE(MailStuecke::anredeErkennen(text).has_value(), !formatiert.isNull());
        QCOMPARE(MailStuecke::formatieren(text, Rolle::anrede), formatiert.isNull() ? text.trimmed() : formatiert);
    }

    void anredeKommaNurMitName()
    {
        const auto a = MailStuecke::anredeErkennen(u"Hallo,"_s);
        QVERIFY(a);
        // The flag stays unset for a comma that follows the bare greeting. The formatted result
        // still ends in exactly one comma, as the row "hallo mit komma ohne name" shows.
        QVERIFY(!a->komma);
        QVERIFY(a->rest.isEmpty());
    }

    // Without the role of a salutation the same words get no comma: the role decides the layout,
    // not the content.
    void rumpfWirdGetrimmt() { QCOMPARE(MailStuecke::formatieren(u"  Hallo Anna \n"_s, Rolle::rumpf), u"Hallo Anna"); }

    void fuge_data()
    {
        QTest::addColumn<Rolle>("rolle");
        QTest::addColumn<std::optional<Rolle>>("vorige");
        QTest::addColumn<QString>("erwartet"); // null: ordinary joining
        const std::optional<Rolle> keine;
        // A salutation brings its own blank line behind it, whatever came before.
        QTest::addRow("anrede") << Rolle::anrede << keine << u"T\n\n"_s;
        QTest::addRow("anrede nach rumpf") << Rolle::anrede << std::optional(Rolle::rumpf) << u"T\n\n"_s;
        QTest::addRow("gruss nach rumpf") << Rolle::gruss << std::optional(Rolle::rumpf) << u"\n\nT"_s;
        // The salutation has already supplied the blank line, so another one here would double the
        // gap.
        QTest::addRow("gruss nach anrede") << Rolle::gruss << std::optional(Rolle::anrede) << u"T"_s;
        QTest::addRow("gruss allein") << Rolle::gruss << keine << u"T"_s;
        QTest::addRow("rumpf nach anrede") << Rolle::rumpf << std::optional(Rolle::anrede) << u"T"_s;
        QTest::addRow("rumpf nach rumpf") << Rolle::rumpf << std::optional(Rolle::rumpf) << u" T"_s;
        // Null means that fuge has no say and the caller joins as usual; that holds for a body
        // after a closing and for a body with nothing before it.
        QTest::addRow("rumpf nach gruss") << Rolle::rumpf << std::optional(Rolle::gruss) << QString();
        QTest::addRow("rumpf allein") << Rolle::rumpf << keine << QString();
    }

    void fuge()
    {
        QFETCH(Rolle, rolle);
        QFETCH(std::optional<Rolle>, vorige);
        QFETCH(QString, erwartet);
        const auto ergebnis = MailStuecke::fuge(u"T"_s, rolle, vorige);
        QCOMPARE(ergebnis.has_value(), !erwartet.isNull());
        // After the check above both sides agree on whether there is a value; when there is none,
        // dereferencing the optional would be undefined.
        if (ergebnis)
            QCOMPARE(*ergebnis, erwartet);
    }

    void kennungen()
    {
        QCOMPARE(MailStuecke::kennung(Rolle::gruss), u"gruss");
        QCOMPARE(MailStuecke::rolleAus(u"anrede"_s), std::optional(Rolle::anrede));
        // Identifiers are matched exactly, so a capital letter already yields no role.
        QVERIFY(!MailStuecke::rolleAus(u"Gruss"_s));
        // The key is lower case with "ß" turned into "ss", so both spellings meet in one entry;
        // "ü" stays as it is.
        QCOMPARE(MailStuecke::schluessel(u"GRÜẞE"), u"grüsse");
    }
};

WORTFANG_TEST_MAIN(TestMailStuecke)
#include "tst_MailStuecke.moc"
