/*
 * Checks two text rules against tables of examples: zeichenDurchgang() puts a closing such as
 * "viele Grüße" near the end of a text on a line of its own, and kommaVorKonjunktion() splits a
 * long sentence into two halves before a conjunction. Each _data slot fills the rows that Qt Test
 * hands, one by one, to the slot of the same name. The splitting rows use numbered words, so the
 * expected halves show where the cut falls.
 */
#include "TestMain.h"

#include "textregeln/Schlusszeile.h"

using namespace Qt::StringLiterals;
using namespace PoliturNachbereitung;

using Haelften = std::optional<std::pair<QString, QString>>;

namespace {

// n words "w0 w1 …", with the given words at the given indices.
QString woerter(int n, const QList<std::pair<int, QString>>& ersetzt = {})
{
    // Word i stands at index i, so section(u' ', k) on the result starts at word k. An index in
    // `ersetzt` must be below n, as liste[index] does not grow the list.
    QStringList liste;
    for (int i = 0; i < n; ++i)
        liste << u"w%1"_s.arg(i);
    for (const auto& [index, wort] : ersetzt)
        liste[index] = wort;
    return liste.join(u' ');
}

} // namespace

class TestSchlusszeile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void zeichenDurchgang_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");

        QTest::addRow("angehaengt") << u"Ich komme morgen vorbei viele grüße Tom"_s
                                    << u"Ich komme morgen vorbei.\nViele grüße Tom"_s;
        QTest::addRow("komma ersetzt") << u"bis dann, liebe Grüße Anna"_s << u"bis dann.\nLiebe Grüße Anna"_s;
        QTest::addRow("drei woerter danach")
            << u"viele grüße an deine eltern und geschwister"_s << u"viele grüße an deine eltern und geschwister"_s;
        QTest::addRow("satzende davor") << u"Bis morgen. Viele Grüße Tom"_s << u"Bis morgen. Viele Grüße Tom"_s;
        QTest::addRow("doppelpunkt davor") << u"Zum Schluss: viele Grüße"_s << u"Zum Schluss: viele Grüße"_s;
        QTest::addRow("eigene zeile") << u"Bis morgen\n  Viele Grüße Tom"_s << u"Bis morgen\n  Viele Grüße Tom"_s;
        QTest::addRow("am anfang") << u"Viele Grüße Tom"_s << u"Viele Grüße Tom"_s;
        QTest::addRow("nach und") << u"danke und viele grüße"_s << u"danke und viele grüße"_s;
        // The last closing decides: the first one has too much text behind it and stays in its
        // sentence.
        QTest::addRow("letztes vorkommen")
            << u"viele grüße an alle und bis bald viele grüße"_s << u"viele grüße an alle und bis bald.\nViele grüße"_s;
        QTest::addRow("reihenfolge") << u"Das passt mit freundlichen Grüßen Weber"_s
                                     << u"Das passt.\nMit freundlichen Grüßen Weber"_s;
        // A closing counts only as whole words.
        QTest::addRow("allerliebe") << u"Das ist für dich allerliebe grüße"_s << u"Das ist für dich allerliebe grüße"_s;
        // The last "liebe grüße" sits inside "allerliebe", so the search has to go on to the
        // earlier whole-word one.
        QTest::addRow("wortgrenze spaeter") << u"Das ist für dich liebe grüße allerliebe grüße"_s
                                            << u"Das ist für dich.\nLiebe grüße allerliebe grüße"_s;
        // Lowercasing "İ" can add a code unit, so a position found in a lowercased copy would be
        // off in the original.
        QTest::addRow("langes i") << u"İstanbul ist schön viele grüße Ali"_s
                                  << u"İstanbul ist schön.\nViele grüße Ali"_s;
    }

    void zeichenDurchgang()
    {
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        QCOMPARE(PoliturNachbereitung::zeichenDurchgang(text), erwartet);
    }

    void halbieren_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Haelften>("erwartet");

        QTest::addRow("15 woerter") << woerter(15, {{7, u"und"_s}}) << Haelften{};
        // The middle of 20 words is index 10: "und" is 0 away, "aber" 3, so "und" opens the second
        // half.
        QTest::addRow("mitte") << woerter(20, {{10, u"und"_s}, {7, u"aber"_s}})
                               << Haelften{
                                      {woerter(10, {{7, u"aber"_s}}), woerter(20, {{10, u"und"_s}}).section(u' ', 10)}};
        // Indices 8 and 12 are both 2 from the middle; the earlier one wins.
        QTest::addRow("gleich weit") << woerter(20, {{8, u"oder"_s}, {12, u"denn"_s}})
                                     << Haelften{{woerter(8),
                                                  woerter(20, {{8, u"oder"_s}, {12, u"denn"_s}}).section(u' ', 8)}};
        QTest::addRow("ausserhalb") << woerter(20, {{5, u"und"_s}, {15, u"und"_s}}) << Haelften{};
        // "weil" at 9 is nearer the middle than "und" at 13, yet "und" wins: distance counts only
        // within a group.
        QTest::addRow("erste gruppe gewinnt")
            << woerter(20, {{9, u"weil"_s}, {13, u"und"_s}})
            << Haelften{{woerter(13, {{9, u"weil"_s}}), woerter(20, {{13, u"und"_s}}).section(u' ', 13)}};
        QTest::addRow("zweite gruppe") << woerter(20, {{9, u"Dass"_s}})
                                       << Haelften{{woerter(9), woerter(20, {{9, u"Dass"_s}}).section(u' ', 9)}};
        QTest::addRow("satzzeichen") << woerter(20, {{9, u"w9,"_s}, {10, u"und,"_s}})
                                     << Haelften{{woerter(10, {{9, u"w9,"_s}}),
                                                  woerter(20, {{10, u"und,"_s}}).section(u' ', 10)}};
    }

    void halbieren()
    {
        QFETCH(QString, text);
        QFETCH(Haelften, erwartet);
        QCOMPARE(kommaVorKonjunktion(text), erwartet);
    }
};

WORTFANG_TEST_MAIN(TestSchlusszeile)
#include "tst_Schlusszeile.moc"
