/*
 * Checks the bar's geometry and the caret test as static functions, then the running object
 * through the fields and log of a panel double. The tests that show a bar create clock, panel and
 * BlasenQuittung in that order and hand over the panel before calling zeigen. Time moves only
 * through vorspulen, so a check can sit one millisecond before a deadline and another exactly on
 * it.
 */
#include "TestMain.h"
#include "TestOverlayPanel.h"
#include "TestUhr.h"

#include "overlay/BlasenQuittung.h"

#include <cmath>
#include <limits>

using namespace std::chrono_literals;

// The delivery confirmation bar: where it goes, which caret rectangles it refuses, and its timer.
class TestBlasenQuittung : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lage()
    {
        // 4 points beyond the caret on either side, its top edge 2 points below the caret.
        QCOMPARE(BlasenQuittung::leisteFuer(QRectF(100, 300, 2, 18)), QRectF(96, 320, 10, 4));
        // A caret without width still gets a visible bar: x is 40 - 4, y is 60 + 14 + 2, and the
        // width is 0 + 8.
        QCOMPARE(BlasenQuittung::leisteFuer(QRectF(40, 60, 0, 14)), QRectF(36, 76, 8, 4));
    }

    void gueltig_data()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double unendlich = std::numeric_limits<double>::infinity();
        QTest::addColumn<QRectF>("ort");
        QTest::addColumn<bool>("gueltig");
        QTest::addRow("Caret") << QRectF(100, 300, 2, 18) << true;
        // QRectF::intersects is false for a rectangle of zero width, so a screen check resting on
        // it alone would fail this row.
        QTest::addRow("Caret ohne Breite") << QRectF(40, 60, 0, 14) << true;
        QTest::addRow("am rechten Rand") << QRectF(1279, 10, 0, 14) << true;
        QTest::addRow("auf dem zweiten Bildschirm") << QRectF(1500, 200, 2, 18) << true;
        // The width limit excludes 4000 itself. This caret reaches past both screens, which end at
        // 3200, so partial overlap is enough.
        QTest::addRow("3999 breit") << QRectF(0, 10, 3999, 14) << true;
        QTest::addRow("4000 breit") << QRectF(0, 10, 4000, 14) << false;
        QTest::addRow("negative Breite") << QRectF(100, 300, -2, 18) << false;
        // NaN makes every ordered comparison false, so range checks that look for a bad width
        // would let it through.
        QTest::addRow("Breite NaN") << QRectF(100, 300, nan, 18) << false;
        QTest::addRow("Höhe unendlich") << QRectF(100, 300, 2, unendlich) << false;
        QTest::addRow("neben allen Bildschirmen") << QRectF(5000, 300, 2, 18) << false;
        QTest::addRow("über allen Bildschirmen") << QRectF(100, -400, 2, 18) << false;
    }
    void gueltig()
    {
        QFETCH(QRectF, ort);
        QFETCH(bool, gueltig);
        const QList<QRectF> schirme{QRectF(0, 0, 1280, 800), QRectF(1280, 0, 1920, 1080)};
        QCOMPARE(BlasenQuittung::gueltig(ort, schirme), gueltig);
        // An invalid rectangle is dropped without a bar.
        TestUhr uhr;
        TestOverlayPanel panel(uhr);
        // The panel's default list has one screen, ending at 1280; without this the caret at 1500
        // would get no bar.
        panel.schirme = schirme;
        BlasenQuittung q(uhr);
        q.flaecheSetzen(&panel);
        q.zeigen(ort, 300ms);
        QCOMPARE(panel.leiste.has_value(), gueltig);
    }

    void zeigenVerblassenEntfernen()
    {
        TestUhr uhr;
        TestOverlayPanel panel(uhr);
        BlasenQuittung q(uhr);
        q.flaecheSetzen(&panel);
        q.zeigen(QRectF(100, 300, 2, 18), 300ms);
        QCOMPARE(panel.leiste, std::optional<QRectF>(QRectF(96, 320, 10, 4)));
        uhr.vorspulen(299ms);
        QVERIFY(!panel.leistenAusblendung);
        uhr.vorspulen(1ms);
        QCOMPARE(panel.leistenAusblendung, std::optional<std::chrono::milliseconds>(150ms));
        uhr.vorspulen(150ms);
        // The double keeps its bar when a fade ends, so an empty value shows that the completion
        // had it removed.
        QVERIFY(!panel.leiste);
        QVERIFY(!q.gezeigt());

        // A duration of 0 shows nothing.
        q.zeigen(QRectF(100, 300, 2, 18), 0ms);
        QVERIFY(!panel.leiste);
    }

    void zweiteZustellungErsetztDieErste()
    {
        TestUhr uhr;
        TestOverlayPanel panel(uhr);
        BlasenQuittung q(uhr);
        q.flaecheSetzen(&panel);
        q.zeigen(QRectF(100, 300, 2, 18), 300ms);
        uhr.vorspulen(200ms);
        q.zeigen(QRectF(500, 300, 2, 18), 300ms);
        QCOMPARE(panel.protokoll, (QStringList{QStringLiteral("leisteZeigen"), QStringLiteral("leisteEntfernen"),
                                               QStringLiteral("leisteZeigen")}));
        // The first bar's timer was cancelled: nothing happens at its time.
        uhr.vorspulen(150ms);
        // The clock stands at 350 ms, past the first bar's deadline of 300 and before the
        // second's, 200 + 300 = 500.
        QVERIFY(!panel.leistenAusblendung);
        QCOMPARE(panel.leiste, std::optional<QRectF>(QRectF(496, 320, 10, 4)));
        uhr.vorspulen(150ms);
        QVERIFY(panel.leistenAusblendung);
        // Removed at once, the fade's end finds nothing to do.
        q.entfernen();
        uhr.vorspulen(1s);
        // One removal came from the replacement and one from entfernen. A third would mean that
        // the end of the fade, due at 650 ms, had still acted.
        QCOMPARE(panel.protokoll.count(QStringLiteral("leisteEntfernen")), 2);
    }
};

WORTFANG_TEST_MAIN(TestBlasenQuittung)
#include "tst_BlasenQuittung.moc"
