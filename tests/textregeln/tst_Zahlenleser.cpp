/*
 * Tests a reader that finds numbers in spoken or written text, mostly German: one word's value, or
 * the numbers of a whole text with kind, unit and place. Rows from a _data slot go through the
 * slot it is named after. For whole texts each number is first flattened to a short string, so one
 * list comparison checks count, order, kind, value and unit together. Spans and date parts are
 * missing from those strings and have slots of their own. Two slots feed seeded random text and
 * check rules that hold for any input instead of expected results.
 */
#include "TestMain.h"

#include "textregeln/Zahlenleser.h"

#include <QRandomGenerator>

#include <cmath>

using namespace Qt::StringLiterals;
using Zahl = Zahlenleser::Zahl;
using Art = Zahlenleser::Zahlwort::Art;

namespace {

// A number as the rows write it: "25", "2.5", "ziffern 0171", "uhr 2:30", with " euro" for a unit.
QString beschreiben(const Zahl& z)
{
    // An Art without a case here would leave s empty but for the unit, so rows could not tell its
    // values apart.
    QString s;
    switch (z.art) {
    case Zahl::Art::wert:
        // 15 digits keep 1500000 from printing as 1.5e+06, the result of the default precision of
        // 6. value() gives 0 for a missing part, so an incomplete fraction shows up as a failed
        // row, not as an index out of range.
        s = z.bruch ? u"bruch %1/%2"_s.arg(z.teile.value(0)).arg(z.teile.value(1)) : QString::number(z.wert, 'g', 15);
        // The reader keeps the sign apart from wert, which stays zero or above: "minus fünf" is 5
        // with negativ set.
        if (z.negativ)
            s.prepend(u'-');
        break;
    case Zahl::Art::ziffern:
        s = u"ziffern "_s + z.ziffern;
        break;
    case Zahl::Art::uhrzeit:
        // Only the minutes are padded, so two o'clock is "uhr 2:00" and not "uhr 02:00".
        s = u"uhr %1:%2"_s.arg(z.stunde).arg(z.minute, 2, 10, QChar(u'0'));
        break;
    }
    if (!z.einheit.isEmpty())
        s += u' ' + z.einheit;
    return s;
}

} // namespace

// The one reader of numbers that the number rules and the fact check of every polish share: a
// word's value, and a whole text's numbers read as what they say.
class TestZahlenleser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void wort_data()
    {
        // The column types must match the QFETCH types in wort() exactly, or the test aborts. The
        // kind travels as int on both sides.
        QTest::addColumn<QString>("wort");
        QTest::addColumn<double>("wert"); // -1: no number word
        QTest::addColumn<int>("art");
        const int g = int(Art::grundzahl);
        const int o = int(Art::ordnungszahl);
        const int m = int(Art::mal);
        QTest::addRow("tabelle") << u"Zwölf"_s << 12.0 << g;
        // The ones stand before the tens in German: 5 + 20.
        QTest::addRow("zusammengesetzt") << u"fünfundzwanzig"_s << 25.0 << g;
        QTest::addRow("tausender") << u"zweitausendzwanzig"_s << 2020.0 << g;
        QTest::addRow("hunderter") << u"dreihundertfünfundzwanzig"_s << 325.0 << g;
        QTest::addRow("hundert und") << u"hundertundzwei"_s << 102.0 << g;
        // The factor before "hundert" may exceed nine: 19 * 100 + 90 = 1990.
        QTest::addRow("neunzehnhundert") << u"neunzehnhundertneunzig"_s << 1990.0 << g;
        QTest::addRow("zehntausend") << u"zehntausend"_s << 10000.0 << g;
        QTest::addRow("zwo") << u"zwo"_s << 2.0 << g;
        // "einhalb" adds a half to the number before it: 2 + 0.5.
        QTest::addRow("einhalb") << u"zweieinhalb"_s << 2.5 << g;
        QTest::addRow("anderthalb") << u"anderthalb"_s << 1.5 << g;
        QTest::addRow("ersten") << u"ersten"_s << 1.0 << o;
        QTest::addRow("dritte") << u"dritte"_s << 3.0 << o;
        // The ending has to come off without eating the stem: "achten" is 8, while "sechzehnten"
        // below is 16 and not 10.
        QTest::addRow("achten") << u"achten"_s << 8.0 << o;
        QTest::addRow("sechzehnten") << u"sechzehnten"_s << 16.0 << o;
        QTest::addRow("neunzehnte") << u"neunzehnte"_s << 19.0 << o;
        QTest::addRow("einundzwanzigsten") << u"einundzwanzigsten"_s << 21.0 << o;
        QTest::addRow("hundertste") << u"hundertste"_s << 100.0 << o;
        QTest::addRow("erstens") << u"Erstens"_s << 1.0 << o;
        QTest::addRow("zweitens") << u"zweitens"_s << 2.0 << o;
        QTest::addRow("dreimal") << u"dreimal"_s << 3.0 << m;
        // Words that are articles or only look like numbers: "Dienste" ends like an ordinal,
        // "Denkmal" like "dreimal", and "Achtung" starts with "acht". The kind in these rows is a
        // filler, since wort() returns before comparing it.
        for (const char* w : {"ein", "eine", "einmal", "einzig", "Jahrtausend", "Viertel", "tausende", "Dienste",
                              "Westen", "Zweier", "Achtung", "Denkmal", "halb"})
            QTest::addRow("%s", w) << QString::fromUtf8(w) << -1.0 << g;
    }

    void wort()
    {
        QFETCH(QString, wort);
        QFETCH(double, wert);
        QFETCH(int, art);
        const std::optional<Zahlenleser::Zahlwort> w = Zahlenleser::wort(wort);
        // A row without a number has to end here, because the lines below dereference the
        // optional.
        if (wert < 0) {
            QVERIFY2(!w, qPrintable(wort));
            return;
        }
        QVERIFY(w);
        // QCOMPARE allows doubles a tiny relative difference, so the value need not match to the
        // last bit.
        QCOMPARE(w->wert, wert);
        QCOMPARE(int(w->art), art);
    }

    void lesen_data()
    {
        // The strings follow the format of beschreiben() and stand in text order. A unit the
        // reader does not report, such as hours or days, simply does not appear.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("zahlen");
        // Numbers in several words
        QTest::addRow("zwei tausend") << u"das kostet zwei tausend Euro"_s << QStringList{u"2000 euro"_s};
        QTest::addRow("jahr") << u"im Jahr zwei tausend zwanzig"_s << QStringList{u"2020"_s};
        // Ones, "und" and tens make one number, 4 + 20, even when written apart.
        QTest::addRow("vier und zwanzig") << u"in vier und zwanzig Stunden"_s << QStringList{u"24"_s};
        QTest::addRow("neun hundert fünfzig") << u"neun hundert fünfzig Euro"_s << QStringList{u"950 euro"_s};
        QTest::addRow("getrennt bleibt getrennt")
            << u"zwei, drei oder vier Tage"_s << QStringList{u"2"_s, u"3"_s, u"4"_s};
        QTest::addRow("englisch") << u"twenty one copies and one hundred twenty pages"_s
                                  << QStringList{u"21"_s, u"120"_s};
        // Here "und" joins nothing, as 2000 is no ones digit before a ten: two numbers, not 2035.
        QTest::addRow("und danach") << u"zweitausend und fünfunddreißig"_s << QStringList{u"2000"_s, u"35"_s};
        // A leading zero would vanish in a numeric value, so the run is kept as a string of
        // digits.
        QTest::addRow("telefon") << u"null eins sieben eins zwei drei vier fünf sechs sieben"_s
                                 << QStringList{u"ziffern 0171234567"_s};
        QTest::addRow("ordnungszahl") << u"am einundzwanzigsten Juni"_s << QStringList{u"21"_s};
        // Amounts and units
        QTest::addRow("euro und cent") << u"drei Euro fünfzig"_s << QStringList{u"3.5 euro"_s};
        // The symbol and the decimal comma must give the same string as the spoken amount above,
        // where the fifty cents count as 0.5.
        QTest::addRow("geschrieben") << u"3,50 €"_s << QStringList{u"3.5 euro"_s};
        QTest::addRow("prozent") << u"um zehn Prozent"_s << QStringList{u"10 prozent"_s};
        QTest::addRow("prozentzeichen") << u"um 10%"_s << QStringList{u"10 prozent"_s};
        // "MB" yields no unit, so only the value remains.
        QTest::addRow("komma gesagt") << u"zwei komma fünf MB"_s << QStringList{u"2.5"_s};
        QTest::addRow("millionen") << u"1,5 Millionen"_s << QStringList{u"1500000"_s};
        QTest::addRow("anderthalb millionen") << u"anderthalb Millionen"_s << QStringList{u"1500000"_s};
        QTest::addRow("tausenderpunkt") << u"1.250 Euro"_s << QStringList{u"1250 euro"_s};
        // A point counts as a thousands separator before three digits, as in 1.250 above. With two
        // digits after it, 1234.56 is a decimal.
        QTest::addRow("dezimal ohne tausender")
            << u"8000,5 Euro und 1234.56"_s << QStringList{u"8000.5 euro"_s, u"1234.56"_s};
        QTest::addRow("führende null") << u"Zimmer 05"_s << QStringList{u"ziffern 05"_s};
        // Day and month come out as two numbers, not as the decimal 12.3. That they form a date is
        // checked in gesagtesDatum().
        QTest::addRow("datum") << u"am 12.3. im Büro"_s << QStringList{u"12"_s, u"3"_s};
        // Clock times with the hour they mean
        QTest::addRow("halb") << u"um halb drei"_s << QStringList{u"uhr 2:30"_s};
        QTest::addRow("viertel vor") << u"viertel vor drei"_s << QStringList{u"uhr 2:45"_s};
        QTest::addRow("viertel nach") << u"viertel nach drei"_s << QStringList{u"uhr 3:15"_s};
        QTest::addRow("zwanzig nach") << u"zwanzig nach acht"_s << QStringList{u"uhr 8:20"_s};
        // Two steps: "halb vier" is 3:30, and five minutes before that is 3:25.
        QTest::addRow("fünf vor halb") << u"fünf vor halb vier"_s << QStringList{u"uhr 3:25"_s};
        QTest::addRow("zehn nach halb") << u"zehn nach halb vier"_s << QStringList{u"uhr 3:40"_s};
        // A bare number after "um" is an hour. The next row shows that a unit behind it turns it
        // back into an amount.
        QTest::addRow("um") << u"der Bus kommt um zwei"_s << QStringList{u"uhr 2:00"_s};
        QTest::addRow("um mit einheit") << u"um zwei Euro teurer"_s << QStringList{u"2 euro"_s};
        QTest::addRow("uhr und minuten") << u"acht Uhr dreißig"_s << QStringList{u"uhr 8:30"_s};
        QTest::addRow("ziffern") << u"14:45 Uhr"_s << QStringList{u"uhr 14:45"_s};
        QTest::addRow("punkt uhr") << u"14.30 Uhr"_s << QStringList{u"uhr 14:30"_s};
        // "zwei vor drei" alone could be 2:58; the noun "Tagen" rules the clock out.
        QTest::addRow("stunden sind keine uhrzeit") << u"zwei vor drei Tagen"_s << QStringList{u"2"_s, u"3"_s};
        QTest::addRow("nichts") << u"ein Hund und eine Katze, noch einmal"_s << QStringList();
        // One value in several words, a dozen, one of a unit of time or measure; a pronoun.
        QTest::addRow("millionen und rest")
            << u"zwei Millionen dreihunderttausend Euro"_s << QStringList{u"2300000 euro"_s};
        QTest::addRow("dutzend") << u"ein Dutzend Eier und zwei Dutzend Äpfel"_s << QStringList{u"12"_s, u"24"_s};
        // "eine" counts as 1 before a unit of time or measure, but "ein paar" gives no number:
        // three phrases, two results.
        QTest::addRow("eine woche") << u"noch eine Woche, ein Kilo und ein paar Tage"_s
                                    << QStringList{u"1"_s, u"1 kilogramm"_s};
        QTest::addRow("kilo als kg") << u"zwei Kilo und 2 kg"_s << QStringList{u"2 kilogramm"_s, u"2 kilogramm"_s};
        QTest::addRow("eins der besten") << u"eins der besten Bücher, Punkt eins der Liste"_s << QStringList{u"1"_s};
        // "um" is enough to make 8.30 a time, where 14.30 above has "Uhr" behind it.
        QTest::addRow("um mit punkt") << u"wir treffen uns um 8.30"_s << QStringList{u"uhr 8:30"_s};
        // Beyond what a double counts exactly, digit by digit: never 0 by an overflow.
        QTest::addRow("neunzehn stellen")
            << u"1.234.567.890.123.456.789 Euro"_s << QStringList{u"ziffern 1234567890123456789"_s};
        // This is 2^53 + 1, the first whole number a double cannot hold; as a value it would turn
        // into 9007199254740992.
        QTest::addRow("sechzehn stellen") << u"9007199254740993"_s << QStringList{u"ziffern 9007199254740993"_s};
        // Too large for a signed 64-bit integer as well, so the digits cannot pass through one on
        // their way.
        QTest::addRow("zwanzig stellen am stück")
            << u"12345678901234567890"_s << QStringList{u"ziffern 12345678901234567890"_s};
        // Digits and separators that make no one number: each part where it stands.
        QTest::addRow("punkte") << u"Hallo Welt? 1.1.1.1"_s << QStringList{u"1"_s, u"1"_s, u"1"_s, u"1"_s};
        QTest::addRow("doppelpunkte") << u"1:1:1"_s << QStringList{u"1"_s, u"1"_s, u"1"_s};
        // Words joined by "und" are one number unless the words make them two.
        QTest::addRow("zwischen") << u"das kostet zwischen fünf und fünfzig Euro"_s
                                  << QStringList{u"5"_s, u"50 euro"_s};
        QTest::addRow("zwischen prozent")
            << u"zwischen zwei und zwanzig Prozent"_s << QStringList{u"2"_s, u"20 prozent"_s};
        QTest::addRow("zwischen etwa") << u"zwischen etwa drei und dreißig Grad"_s << QStringList{u"3"_s, u"30 grad"_s};
        // The sign belongs to the first bound alone and does not carry over to 50.
        QTest::addRow("zwischen minus") << u"zwischen minus fünf und fünfzig Grad"_s
                                        << QStringList{u"-5"_s, u"50 grad"_s};
        QTest::addRow("zwischen hundert") << u"zwischen hundert und fünfzig Gäste"_s << QStringList{u"100"_s, u"50"_s};
        // The comma before "drei" marks a list, so "drei und dreißig" is not 33 here. The next
        // row, with no such sign, is one number.
        QTest::addRow("liste") << u"zwei, drei und dreißig Euro"_s << QStringList{u"2"_s, u"3"_s, u"30 euro"_s};
        QTest::addRow("und jahre") << u"Sie ist vier und zwanzig Jahre alt"_s << QStringList{u"24"_s};
        // The sign.
        QTest::addRow("minus") << u"minus fünf Grad"_s << QStringList{u"-5 grad"_s};
        // Both the ASCII hyphen and the true minus sign U+2212 count as a sign.
        QTest::addRow("minuszeichen") << u"es hat -5 °C und −3 Grad"_s << QStringList{u"-5 grad"_s, u"-3 grad"_s};
        QTest::addRow("unter null") << u"fünf Grad unter null"_s << QStringList{u"-5 grad"_s};
        // Between two numbers "minus" is a subtraction, so 3 keeps its positive value.
        QTest::addRow("abgezogen") << u"zehn minus drei"_s << QStringList{u"10"_s, u"3"_s};
        // A hyphen right after a number is a range or a joint, not a sign. Each side is judged
        // alone: 0171 stays digits for its leading zero, 234567 is a plain value.
        QTest::addRow("bindestriche") << u"Seite 5-7, am 12.-14. Mai, Tel. 0171-234567"_s
                                      << QStringList{u"5"_s, u"7"_s, u"12"_s, u"14"_s, u"ziffern 0171"_s, u"234567"_s};
        // Percentage points are no percentage, and no clock time.
        QTest::addRow("prozentpunkte") << u"steigt um zwei Prozentpunkte, 3 %-Punkte und 4 Prozent"_s
                                       << QStringList{u"2 prozentpunkt"_s, u"3 prozentpunkt"_s, u"4 prozent"_s};
        // Fractions.
        QTest::addRow("drittel") << u"ein Drittel der Kosten, zwei Drittel davon"_s
                                 << QStringList{u"bruch 1/3"_s, u"bruch 2/3"_s};
        QTest::addRow("halbes kilo") << u"ein halbes Kilo und eine halbe Stunde"_s
                                     << QStringList{u"bruch 1/2 kilogramm"_s, u"bruch 1/2"_s};
        // The same word is a fraction before a noun and a quarter to the hour after "um": 8:00
        // less 15 minutes is 7:45.
        QTest::addRow("dreiviertel") << u"eine dreiviertel Stunde, dreiviertel Jahr, um dreiviertel acht"_s
                                     << QStringList{u"bruch 3/4"_s, u"bruch 3/4"_s, u"uhr 7:45"_s};
        // The point makes "3." an ordinal, so "Viertel" is no denominator there.
        QTest::addRow("ziffern und bruch") << u"2 Drittel, das 3. Viertel"_s << QStringList{u"bruch 2/3"_s, u"3"_s};
        // A fraction sign after a whole number is added to it, 1 + 0.5, and the result is a plain
        // value, no longer a fraction.
        QTest::addRow("bruchzeichen") << u"¾ Stunde und 1½ kg"_s << QStringList{u"bruch 3/4"_s, u"1.5 kilogramm"_s};
        QTest::addRow("kein bruch") << u"im ersten Viertel, Viertel nach drei"_s << QStringList{u"1"_s, u"uhr 3:15"_s};
        // Words a hyphen shortened take the ending of the last one.
        QTest::addRow("drei- oder viertausend")
            << u"drei- oder viertausend Euro"_s << QStringList{u"3000"_s, u"4000 euro"_s};
        QTest::addRow("zwei- bis dreihundert") << u"zwei- bis dreihundert Gäste"_s << QStringList{u"200"_s, u"300"_s};
        QTest::addRow("aufzählung gekürzt")
            << u"zwei-, drei- oder viertausend"_s << QStringList{u"2000"_s, u"3000"_s, u"4000"_s};
        // "dreihundertfünfzig" goes on after "hundert", and "dreißig" has no ending to lend, so
        // "zwei-" stays 2 both times.
        QTest::addRow("ohne endung") << u"zwei- bis dreihundertfünfzig, zwei- und dreißig"_s
                                     << QStringList{u"2"_s, u"350"_s, u"2"_s, u"30"_s};
        // "ein" before a second number counts one.
        QTest::addRow("ein bis zwei") << u"ein bis zwei Tage, eine oder zwei Wochen, der ein oder andere"_s
                                      << QStringList{u"1"_s, u"2"_s, u"1"_s, u"2"_s};
        // Digits said in pieces no one number makes.
        QTest::addRow("vier sieben elf") << u"vier sieben elf"_s << QStringList{u"ziffern 4711"_s};
        QTest::addRow("zimmer") << u"Zimmer zwei null vier"_s << QStringList{u"ziffern 204"_s};
        // The noun behind them makes the same kind of run three separate counts.
        QTest::addRow("gezählt") << u"zwei drei vier Tage"_s << QStringList{u"2"_s, u"3"_s, u"4"_s};
    }

    void lesen()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, zahlen);
        QStringList ist;
        for (const Zahl& z : Zahlenleser::lesen(text))
            ist.append(beschreiben(z));
        QCOMPARE(ist, zahlen);
    }

    // Over generated runs of digits, separators, units and words, some of any length: every number
    // stands where the text has it, in text order, with its text inside its span; one written in
    // digits is a few dozen characters at most, however long the run it came from.
    void erzeugteLaeufe()
    {
        // The fixed seed repeats the same texts on every run, so a failing case can be reproduced.
        QRandomGenerator zufall(78);
        const QStringList stuecke{u"1"_s,     u"12"_s,    u"123"_s,    u"0"_s,   u"."_s,          u","_s,
                                  u":"_s,     u" "_s,     u"\u00A0"_s, u"€"_s,   u"%"_s,          u" Uhr"_s,
                                  u" Euro"_s, u" zwei"_s, u" halb"_s,  u" um"_s, u" Millionen"_s, u" null"_s,
                                  u" drei"_s, u" Tage"_s, u"-"_s,      u"ter"_s};
        const QStringList trenner{u"."_s, u","_s, u"'"_s, u"\u00A0"_s};
        for (int fall = 0; fall < 3000; ++fall) {
            QString text;
            // bounded() excludes its upper limit: up to 39 pieces, and up to 399 in every tenth
            // case.
            const int n = zufall.bounded(1, fall % 10 == 0 ? 400 : 40);
            for (int k = 0; k < n; ++k)
                text += stuecke[zufall.bounded(stuecke.size())];
            // Now and then a number grouped in threes far past what one number takes.
            if (fall % 7 == 0) {
                const QString zeichen = trenner[zufall.bounded(trenner.size())];
                text += u" 1"_s;
                // 8 to 39 groups of three digits behind the leading 1, so at least 25 digits in
                // all.
                for (int g = zufall.bounded(8, 40); g > 0; --g)
                    text += zeichen + QString::number(zufall.bounded(100, 1000));
            }
            qsizetype voriger = 0;
            for (const Zahl& z : Zahlenleser::lesen(text)) {
                // The bytes need a named variable, as QVERIFY2 takes a plain pointer that must
                // stay valid until the message is printed.
                const QByteArray fallText = (u"«"_s + text + u"» bei «"_s + z.text + u'»').toUtf8();
                QVERIFY2(0 <= z.anfang && z.anfang <= z.ende && z.ende <= text.size(), fallText.constData());
                // Equal starts are allowed, because the parts of a date share one span.
                QVERIFY2(z.anfang >= voriger, fallText.constData());
                voriger = z.anfang;
                // The span may be wider than the number's own text, for example when it covers a
                // unit or a whole date, so containment is checked and not equality.
                QVERIFY2(QStringView(text).mid(z.anfang, z.ende - z.anfang).contains(z.text), fallText.constData());
                // The limit holds for digits only; a number said in words may be longer.
                if (std::any_of(z.text.cbegin(), z.text.cend(), [](QChar c) { return c.isDigit(); }))
                    QVERIFY2(z.text.size() <= 40, fallText.constData());
                if (z.art == Zahl::Art::wert)
                    QVERIFY2(std::isfinite(z.wert) && z.wert >= 0, fallText.constData());
            }
        }
    }

    // Over generated runs of the words of ranges, signs, fractions, shortened words and dates said
    // as ordinals: every number stands where the text has it, in text order; a fraction is its
    // numerator over its denominator; a date's parts come day first, one after another, over one
    // span.
    void erzeugteFormen()
    {
        QRandomGenerator zufall(86);
        const QStringList stuecke{u" minus"_s,  u" Drittel"_s, u"½"_s,        u" zwischen"_s,      u" und"_s,
                                  u" fünf"_s,   u" fünfzig"_s, u"-"_s,        u" oder"_s,          u" viertausend"_s,
                                  u" drei-"_s,  u" ein"_s,     u" bis"_s,     u" Grad"_s,          u" unter"_s,
                                  u" null"_s,   u" am"_s,      u" dritten"_s, u" zwölften"_s,      u" halbe"_s,
                                  u" Stunde"_s, u" 3"_s,       u","_s,        u" Prozentpunkte"_s, u" %"_s,
                                  u" elf"_s,    u" sieben"_s};
        for (int fall = 0; fall < 3000; ++fall) {
            QString text;
            for (int k = zufall.bounded(1, 40); k > 0; --k)
                text += stuecke[zufall.bounded(stuecke.size())];
            qsizetype voriger = 0;
            // The list is kept, since a date part is checked against the number before it.
            const QList<Zahl> zahlen = Zahlenleser::lesen(text);
            for (qsizetype i = 0; i < zahlen.size(); ++i) {
                const Zahl& z = zahlen[i];
                const QByteArray fallText = (u"«"_s + text + u"» bei «"_s + z.text + u'»').toUtf8();
                QVERIFY2(0 <= z.anfang && z.anfang <= z.ende && z.ende <= text.size(), fallText.constData());
                QVERIFY2(z.anfang >= voriger, fallText.constData());
                voriger = z.anfang;
                QVERIFY2(QStringView(text).mid(z.anfang, z.ende - z.anfang).contains(z.text), fallText.constData());
                // Unlike in erzeugteLaeufe(), this is asked of each number whatever its kind,
                // digits and clock times included.
                QVERIFY2(std::isfinite(z.wert) && z.wert >= 0, fallText.constData());
                // Below zero a value is one value: its parts say nothing.
                if (z.negativ)
                    QVERIFY2(z.teile.isEmpty(), fallText.constData());
                else if (z.bruch)
                    QVERIFY2(z.teile.size() == 2 && qFuzzyCompare(z.wert, z.teile[0] / z.teile[1]),
                             fallText.constData());
                // Part 1, the day, needs no predecessor. For 2 or 3, i > 0 must be tested first,
                // or zahlen[i - 1] would reach before the list.
                if (z.datumsteil > 1)
                    QVERIFY2(i > 0 && zahlen[i - 1].datumsteil == z.datumsteil - 1 && zahlen[i - 1].anfang == z.anfang,
                             fallText.constData());
            }
        }
    }

    // A date said as two ordinals, and maybe a year, is a date's day, month and year.
    void gesagtesDatum_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("teile"); // day, month, year as read, one after another
        // Day and month with the same value must stay two parts.
        QTest::addRow("dritten dritten") << u"am dritten dritten"_s << QList<int>{3, 3};
        QTest::addRow("silvester") << u"am einunddreißigsten zwölften"_s << QList<int>{31, 12};
        QTest::addRow("mit jahr") << u"bis zum ersten vierten zweitausendfünfundzwanzig"_s << QList<int>{1, 4, 2025};
        QTest::addRow("geschrieben") << u"am 31.12.2025"_s << QList<int>{31, 12, 2025};
        // There is no thirteenth month, so neither ordinal may be marked as a date part, and the
        // list stays empty.
        QTest::addRow("kein monat") << u"am dritten dreizehnten"_s << QList<int>{};
    }

    void gesagtesDatum()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, teile);
        QList<int> ist;
        qsizetype anfang = -1;
        for (const Zahl& z : Zahlenleser::lesen(text)) {
            // 0 marks a number that belongs to no date.
            if (z.datumsteil == 0)
                continue;
            // Parts count from 1, so the next one must equal the parts collected so far plus one.
            // A skipped, swapped or repeated part fails here.
            QCOMPARE(z.datumsteil, int(ist.size()) + 1);
            // -1 stands for no part seen yet; from the second part on, the start must be that of
            // the first.
            QVERIFY(anfang < 0 || z.anfang == anfang);
            anfang = z.anfang;
            ist.append(int(z.wert));
        }
        QCOMPARE(ist, teile);
    }

    // Where a number stands: the unit apart, for the word check that takes a symbol for its word.
    void stellen()
    {
        const QString text = u"das kostet drei Euro fünfzig und zehn Prozent mehr"_s;
        const QList<Zahl> zahlen = Zahlenleser::lesen(text);
        // Comes first because a failed QCOMPARE leaves the slot, before zahlen[1] could reach past
        // the end.
        QCOMPARE(zahlen.size(), 2);
        // The span runs over the unit in the middle up to the cents, while the unit has its own,
        // inner span.
        QCOMPARE(text.mid(zahlen[0].anfang, zahlen[0].ende - zahlen[0].anfang), u"drei Euro fünfzig"_s);
        QCOMPARE(text.mid(zahlen[0].einheitAnfang, zahlen[0].einheitEnde - zahlen[0].einheitAnfang), u"Euro"_s);
        QCOMPARE(zahlen[1].text, u"zehn"_s);
        QCOMPARE(text.mid(zahlen[1].einheitAnfang, zahlen[1].einheitEnde - zahlen[1].einheitAnfang), u"Prozent"_s);
        QCOMPARE(Zahlenleser::einheitenZeichen().value(zahlen[1].einheit), u"%"_s);
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in this source file;
// without it the class's meta-object code would be missing at link time.
WORTFANG_TEST_MAIN(TestZahlenleser)
#include "tst_Zahlenleser.moc"
