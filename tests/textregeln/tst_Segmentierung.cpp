/*
 * Checks how a text is cut into sentence pieces and into segments at spoken marks, together with
 * the small splitters and character tests beside them. A piece keeps the whitespace behind it as
 * its separator, so joining the pieces must restore the input. A segment instead loses the spoken
 * words that end it and carries the mark or line break they stand for. Most checks are tables,
 * where a _data slot feeds the slot of the same name; the rest compare directly.
 */
#include "TestMain.h"

#include "textregeln/Segmentierung.h"

using namespace Qt::StringLiterals;
using namespace PoliturNachbereitung;

using Stuecke = QList<Satzstueck>;
using Segmente = QList<Segment>;
// The lists travel through addColumn and QFETCH inside a QVariant, which needs them as meta types.
Q_DECLARE_METATYPE(Stuecke)
Q_DECLARE_METATYPE(Segmente)

namespace QTest {
// QCOMPARE prints a differing element through this. The brackets and the visible \n tell a blank,
// a line break and an empty separator apart: "[Ja.| ]" against "[Ja.|]".
template <>
char* toString(const Satzstueck& s)
{
    return QTest::toString(u"[%1|%2]"_s.arg(s.text, QString(s.trenner).replace(u'\n', u"\\n"_s)));
}
template <>
char* toString(const Segment& s)
{
    return QTest::toString(u"[%1|%2]"_s.arg(s.text, QString(s.abschluss).replace(u'\n', u"\\n"_s)));
}
} // namespace QTest

class TestSegmentierung : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void satzstuecke_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Stuecke>("stuecke");
        // Two line breaks in a row are one separator, with no empty piece between them; the last
        // piece has an empty one.
        QTest::addRow("drei") << u"Hallo. Wie geht's?\n\nGut"_s
                              << Stuecke{{u"Hallo."_s, u" "_s}, {u"Wie geht's?"_s, u"\n\n"_s}, {u"Gut"_s, QString()}};
        // A full stop after a digit ends no sentence, so "5. Mai" stays whole and the cut comes
        // only after "Mai.".
        QTest::addRow("datum") << u"Es ist 5. Mai. Gut."_s
                               << Stuecke{{u"Es ist 5. Mai."_s, u" "_s}, {u"Gut."_s, QString()}};
        QTest::addRow("mehrere zeichen") << u"Was?! Nein."_s << Stuecke{{u"Was?!"_s, u" "_s}, {u"Nein."_s, QString()}};
        QTest::addRow("zitat schliesst") << u"Er sagte „Ja.“ Dann"_s
                                         << Stuecke{{u"Er sagte „Ja.“"_s, u" "_s}, {u"Dann"_s, QString()}};
        // Only a full stop with whitespace behind it cuts: the one inside "z.B." does not, the
        // last one does, abbreviation or not.
        QTest::addRow("abkuerzung") << u"z.B. so"_s << Stuecke{{u"z.B."_s, u" "_s}, {u"so"_s, QString()}};
        QTest::addRow("version") << u"Version 2.0 ist da"_s << Stuecke{{u"Version 2.0 ist da"_s, QString()}};
        // Before a line break the blank stays in the text, and the separator is the break alone.
        QTest::addRow("blank vor umbruch")
            << u"Hallo, \nWelt"_s << Stuecke{{u"Hallo, "_s, u"\n"_s}, {u"Welt"_s, QString()}};
        // A lone break still needs a piece to carry it, hence the empty text; empty input gives no
        // piece at all.
        QTest::addRow("nur umbruch") << u"\n"_s << Stuecke{{QString(), u"\n"_s}};
        QTest::addRow("leer") << QString() << Stuecke{};
        QTest::addRow("crlf") << u"A.\r\nB"_s << Stuecke{{u"A."_s, u"\r\n"_s}, {u"B"_s, QString()}};
        QTest::addRow("klammer") << u"(Ja.) Nein"_s << Stuecke{{u"(Ja.)"_s, u" "_s}, {u"Nein"_s, QString()}};
        QTest::addRow("auslassung") << u"Hm… ja"_s << Stuecke{{u"Hm…"_s, u" "_s}, {u"ja"_s, QString()}};
        QTest::addRow("fuehrende blanks") << u"  Ja. "_s << Stuecke{{u"  Ja."_s, u" "_s}};
        // "½" is no decimal digit but counts as a number here, so its full stop does not cut
        // either.
        QTest::addRow("halb nach zahl") << u"½. Ende"_s << Stuecke{{u"½. Ende"_s, QString()}};
        QTest::addRow("punkt am ende nach zahl") << u"Seite 3."_s << Stuecke{{u"Seite 3."_s, QString()}};
    }

    void satzstuecke()
    {
        QFETCH(QString, text);
        QFETCH(Stuecke, stuecke);
        // Qualified, because the slot of the same name hides the function inside this class.
        const Stuecke ergebnis = PoliturNachbereitung::satzstuecke(text);
        QCOMPARE(ergebnis, stuecke);
        // Nothing may be lost or added: texts and separators joined in order give the input again.
        QString zusammen;
        for (const auto& s : ergebnis)
            zusammen += s.text + s.trenner;
        QCOMPARE(zusammen, text);
    }

    void satzstueckeVerlustfrei_data()
    {
        QTest::addColumn<QString>("text");
        // These rows state no expected pieces; they only feed the two invariants with mixed
        // breaks, blanks, surrogate pairs and combining marks.
        QTest::addRow("gemischt") << u"  Hallo!!  \n\n Wie?… „Gut.“\r\n3.5 z.B. Ende.\u2028x"_s;
        QTest::addRow("emoji") << u"Ja 👍🏽. Nein\u0308!"_s;
        QTest::addRow("nur blanks") << u"   \t "_s;
    }

    void satzstueckeVerlustfrei()
    {
        QFETCH(QString, text);
        QString zusammen;
        for (const auto& s : PoliturNachbereitung::satzstuecke(text)) {
            // A line feed may stand only in a separator.
            QVERIFY(!s.text.contains(u'\n'));
            zusammen += s.text + s.trenner;
        }
        QCOMPARE(zusammen, text);
    }

    void splitter()
    {
        const QString a = u"Hallo, Welt-2x"_s;
        // Digits end a run of letters just as punctuation does, so "2x" yields only "x".
        QCOMPARE(stueckeVon(a, buchstabenLaeufe(a)), (QStringList{u"Hallo"_s, u"Welt"_s, u"x"_s}));
        const QString b = u"Ja. Nein!"_s;
        // The ranges leave out the closing mark but keep the blank after it, hence " Nein".
        QCOMPARE(stueckeVon(b, saetze(b)), (QStringList{u"Ja"_s, u" Nein"_s}));
        const QString c = u"eins\r\nzwei"_s;
        // A CRLF break does not cut here; the text stays one range.
        QCOMPARE(stueckeVon(c, saetze(c)), QStringList{c});
        const QString d = u"a  b\tc\nd"_s;
        // A double blank gives no empty piece, and a tab cuts like a blank, but a line break does
        // not.
        QCOMPARE(stueckeVon(d, leerstellenStuecke(d)), (QStringList{u"a"_s, u"b"_s, u"c\nd"_s}));
        const QString e = u"Ä\u0308pfel"_s;
        // The combining mark belongs to its letter, so one run covers all six code units.
        QCOMPARE(buchstabenLaeufe(e), QList<Bereich>{(Bereich{0, e.size()})});
        QVERIFY(buchstabenLaeufe(u"12 !"_s).isEmpty());
    }

    void segmente_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Segmente>("segmente");
        QTest::addRow("zeile und frage") << u"Liebe Anna neue Zeile wie geht es dir Fragezeichen"_s
                                         << Segmente{{u"Liebe Anna"_s, u"\n"_s}, {u"wie geht es dir"_s, u"?"_s}};
        // Marks spoken in a row gather on the same segment, in the order they were said.
        QTest::addRow("zwei marken") << u"Hallo Fragezeichen Ausrufezeichen"_s << Segmente{{u"Hallo"_s, u"?!"_s}};
        // With no text before it, a spoken mark has nothing to close and is dropped.
        QTest::addRow("marke am anfang") << u"Neue Zeile Hallo"_s << Segmente{{u"Hallo"_s, QString()}};
        // If dropping the end word would leave nothing, the text comes back as it was said.
        QTest::addRow("nur endwort") << u"Fragezeichen"_s << Segmente{{u"Fragezeichen"_s, QString()}};
        // Empty input gives one empty segment, whereas satzstuecke() gives an empty list.
        QTest::addRow("leer") << QString() << Segmente{{QString(), QString()}};
        // An end word counts only with whitespace before it, so one glued to a mark stays text.
        QTest::addRow("ohne blank davor") << u"Hallo?Fragezeichen"_s << Segmente{{u"Hallo?Fragezeichen"_s, QString()}};
        QTest::addRow("absatz englisch") << u"Dear Tom new paragraph thanks exclamation point"_s
                                         << Segmente{{u"Dear Tom"_s, u"\n\n"_s}, {u"thanks"_s, u"!"_s}};
        QTest::addRow("wortteil") << u"Fragezeichenkette"_s << Segmente{{u"Fragezeichenkette"_s, QString()}};
        // A mark the recogniser wrote after the end word does not survive beside the spoken one.
        QTest::addRow("erkannter punkt") << u"Ja fragezeichen."_s << Segmente{{u"Ja"_s, u"?"_s}};
        QTest::addRow("erkanntes komma") << u"Hallo Fragezeichen, wie geht's"_s
                                         << Segmente{{u"Hallo"_s, u"?"_s}, {u"wie geht's"_s, QString()}};
        // The lone full stop makes no segment of its own; it goes, and both breaks join into
        // "\n\n".
        QTest::addRow("nur zeichen dazwischen")
            << u"Hallo neue Zeile . neue Zeile Welt"_s << Segmente{{u"Hallo"_s, u"\n\n"_s}, {u"Welt"_s, QString()}};
        QTest::addRow("nur zeichen am ende") << u"Gut Ausrufezeichen !"_s << Segmente{{u"Gut"_s, u"!"_s}};
        // A full stop said after a question or exclamation mark goes; the time stays.
        QTest::addRow("punkt nach fragezeichen")
            << u"große Augen Fragezeichen Punkt"_s << Segmente{{u"große Augen"_s, u"?"_s}};
        QTest::addRow("punkt nach ausruf vor satz")
            << u"Toll Ausrufezeichen punkt. Weiter"_s << Segmente{{u"Toll"_s, u"!"_s}, {u"Weiter"_s, QString()}};
        QTest::addRow("punkt zwoelf") << u"Kommst du Fragezeichen Punkt zwölf"_s
                                      << Segmente{{u"Kommst du"_s, u"?"_s}, {u"Punkt zwölf"_s, QString()}};
        // After a line break "Punkt" is not swallowed as it is after a question mark; it stays as
        // text.
        QTest::addRow("punkt nach zeile")
            << u"Hallo neue Zeile Punkt"_s << Segmente{{u"Hallo"_s, u"\n"_s}, {u"Punkt"_s, QString()}};
        // The leading end word goes, but a full stop with a letter right behind it belongs to the
        // word and stays.
        QTest::addRow("zeichen im wort bleibt") << u"Fragezeichen.de ist"_s << Segmente{{u".de ist"_s, QString()}};
        // The noun of a noun group cuts nothing; after a bare pronoun the word is the mark.
        QTest::addRow("nomen schneidet nicht")
            << u"ein großes Fragezeichen steht hinter dem Plan neue Zeile gut"_s
            << Segmente{{u"ein großes Fragezeichen steht hinter dem Plan"_s, u"\n"_s}, {u"gut"_s, QString()}};
        QTest::addRow("neue zeile als nomen")
            << u"fang eine neue Zeile an"_s << Segmente{{u"fang eine neue Zeile an"_s, QString()}};
        QTest::addRow("pronomen schneidet") << u"wer macht das Fragezeichen ich komme"_s
                                            << Segmente{{u"wer macht das"_s, u"?"_s}, {u"ich komme"_s, QString()}};
        // Said twice, the first is the noun; the second stays beside it, so that the segment alone
        // still shows it.
        QTest::addRow("doppelt gesagt") << u"siehst du das Fragezeichen Fragezeichen ich komme"_s
                                        << Segmente{{u"siehst du das Fragezeichen Fragezeichen"_s, u"?"_s},
                                                    {u"ich komme"_s, QString()}};
        QTest::addRow("doppelt ohne nomen")
            << u"kommst du Fragezeichen Fragezeichen"_s << Segmente{{u"kommst du"_s, u"??"_s}};
    }

    void segmente()
    {
        QFETCH(QString, text);
        QFETCH(Segmente, segmente);
        QCOMPARE(PoliturNachbereitung::segmente(text), segmente);
    }

    void hoechstensSechs()
    {
        QStringList sechs;
        for (int i = 1; i <= 6; ++i)
            sechs.append(u"Teil %1"_s.arg(i));
        const QString sechsTeile = sechs.join(u" neue Zeile "_s);
        QCOMPARE(PoliturNachbereitung::segmente(sechsTeile).size(), 6);
        // Past six segments the cutting is given up altogether: the seven parts come back as one
        // segment, with every "neue Zeile" still in words.
        const QString siebenTeile = sechsTeile + u" neue Zeile Teil 7"_s;
        QCOMPARE(PoliturNachbereitung::segmente(siebenTeile), (Segmente{{siebenTeile, QString()}}));
    }

    void neuerSatz_data()
    {
        // `bisher` is the text so far and already ends with `zeichen`.
        QTest::addColumn<QString>("zeichen"); // null: none
        QTest::addColumn<QString>("bisher");
        QTest::addColumn<bool>("neu");
        QTest::addRow("kein zeichen") << QString() << QString() << true;
        QTest::addRow("punkt") << u"."_s << u"Ja."_s << true;
        QTest::addRow("cr") << u"\r"_s << u"Ja\r"_s << true;
        QTest::addRow("anfuehrung") << u"„"_s << u"Er sagt „"_s << true;
        QTest::addRow("klammer") << u"("_s << u"("_s << true;
        // A hyphen opens a list item only at the start of the text or of a line; after "Hallo " it
        // is part of the sentence.
        QTest::addRow("strich allein") << u"-"_s << u"-"_s << true;
        QTest::addRow("strich nach umbruch") << u"-"_s << u"Liste:\n-"_s << true;
        QTest::addRow("strich im satz") << u"-"_s << u"Hallo -"_s << false;
        QTest::addRow("punkt liste") << u"•"_s << u"a\n•"_s << true;
        QTest::addRow("komma") << u","_s << u"a,"_s << false;
        QTest::addRow("buchstabe") << u"a"_s << u"a"_s << false;
    }

    void neuerSatz()
    {
        QFETCH(QString, zeichen);
        QFETCH(QString, bisher);
        QFETCH(bool, neu);
        // A null string becomes "no character", which counts as a new start. The view points into
        // `zeichen`, which outlives the call.
        const std::optional<QStringView> z = zeichen.isNull() ? std::nullopt : std::optional<QStringView>(zeichen);
        QCOMPARE(istZitatOderListenStueck(z, bisher), neu);
    }

    // The function returns the separator to put before the next word: none at the start, after an
    // opening quote or after a line break, otherwise one blank.
    void trennerVorWort()
    {
        QCOMPARE(endetMitOeffnendemZeichen(QString()), QString());
        QCOMPARE(endetMitOeffnendemZeichen(u"Er sagt „"_s), QString());
        QCOMPARE(endetMitOeffnendemZeichen(u"Zeile\n"_s), QString());
        QCOMPARE(endetMitOeffnendemZeichen(u"Wort"_s), u" ");
        QCOMPARE(endetMitOeffnendemZeichen(u"Ende."_s), u" ");
    }

    void zeichenklassen()
    {
        // The tests take a whole visible character as a view, so CRLF or a letter with its
        // combining mark counts as one.
        QVERIFY(istZeilenumbruchZeichen(u"\r\n"));
        QVERIFY(istLeerraumZeichen(u"\u00A0"));
        QVERIFY(istBuchstabe(u"a\u0308"));
        QVERIFY(istZahlzeichen(u"²"));
        // An empty view belongs to no letter class.
        QVERIFY(!istBuchstabe(u""));
    }
};

WORTFANG_TEST_MAIN(TestSegmentierung)
#include "tst_Segmentierung.moc"
