/*
 * Tests the colour table, the animation curve and the choice between light and dark. The first
 * tests read Farbpalette directly and check the curve against a calculation of their own. The last
 * one drives an Erscheinungsbild through a settable desktop source and the application's window
 * colour, which decides while the desktop names no preference. That window colour belongs to the
 * whole process, so the test puts white back at its end.
 */
#include "TestMain.h"

#include "erscheinung/Erscheinungsbild.h"
#include "erscheinung/Farbpalette.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSet>
#include <QSignalSpy>

#include <cmath>

Q_DECLARE_METATYPE(Erscheinung)

namespace {

// A desktop whose preference the test sets.
class TestFarbschema final : public FarbschemaQuelle {
public:
    std::optional<Farbschema> aktuell() const override { return m_schema; }
    void setzen(std::optional<Farbschema> schema)
    {
        // Stored before the signal, so a slot that reads aktuell() at once gets the new value. The
        // signal goes out for an unchanged value too, which lets the test check that a repeat
        // causes no flip.
        m_schema = schema;
        Q_EMIT geaendert();
    }

private:
    // Empty until the first setzen(): no answer from the desktop, as opposed to the answer
    // keineVorgabe.
    std::optional<Farbschema> m_schema;
};

QColor rgba(int r, int g, int b, double a = 1.0)
{
    QColor c(r, g, b);
    c.setAlphaF(float(a));
    return c;
}

void fensterfarbe(const QColor& farbe)
{
    QPalette p = QGuiApplication::palette();
    p.setColor(QPalette::Window, farbe);
    QGuiApplication::setPalette(p);
}

// The y of the cubic timing curve through (0,0), (x1,y1), (x2,y2), (1,1) at a given x, by bisection.
double kurveBei(double x, double x1, double y1, double x2, double y2)
{
    // One coordinate of the curve; the start point adds nothing because it is 0. With the control
    // points (0.2, 0) and (0, 1) used below, t = 0.5 gives x = 0.075 + 0.125 = 0.2 and y = 0.375 +
    // 0.125 = 0.5.
    const auto b = [](double t, double p1, double p2) {
        const double u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    double lo = 0;
    double hi = 1;
    // Halving finds the right t because x(t) never falls while x1 and x2 lie between 0 and 1; 60
    // rounds use up the precision of a double.
    for (int i = 0; i < 60; ++i) {
        const double mitte = (lo + hi) / 2;
        (b(mitte, x1, x2) < x ? lo : hi) = mitte;
    }
    return b((lo + hi) / 2, y1, y2);
}

} // namespace

class TestFarbpalette : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sechsunddreissigNamen()
    {
        const auto& alle = Farbpalette::alle();
        QCOMPARE(alle.size(), size_t(36));
        QSet<QString> namen;
        // Holds addresses, so two entries that share one Farbe object would leave fewer than 36.
        QSet<const Farbe*> werte;
        for (const auto& e : alle) {
            namen.insert(QLatin1String(e.name));
            werte.insert(&e.farbe());
            // Made once: every read gives the same value.
            QCOMPARE(&e.farbe(), &e.farbe());
        }
        QCOMPARE(namen.size(), 36);
        // Equal values are still colours of their own.
        QCOMPARE(werte.size(), 36);
        QCOMPARE(Farbpalette::knopf(), Farbpalette::tinte());
    }

    void ausgewaehlteWerte_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("hell");
        QTest::addColumn<QColor>("dunkel");
        QTest::addRow("grund") << "grund" << rgba(239, 237, 230) << rgba(20, 24, 26);
        QTest::addRow("signalText: dunkles Orange auf hell, helles auf dunkel")
            << "signalText" << rgba(154, 78, 18) << rgba(232, 150, 63);
        QTest::addRow("blasenLicht nur dunkel sichtbar")
            << "blasenLicht" << rgba(232, 229, 220, 0) << rgba(232, 229, 220, 0.13);
        QTest::addRow("tinteMittel mit Deckkraft") << "tinteMittel" << rgba(92, 99, 103) << rgba(232, 229, 220, 0.66);
        QTest::addRow("schatten") << "schatten" << rgba(20, 24, 26, 0.16) << rgba(0, 0, 0, 0.44);
        QTest::addRow("feste Taste in beiden gleich")
            << "tastenFlaecheFest" << rgba(245, 243, 237) << rgba(245, 243, 237);
        QTest::addRow("akzent") << "akzent" << rgba(15, 117, 125) << rgba(26, 153, 161);
        QTest::addRow("knopfRille") << "knopfRille" << rgba(239, 237, 230, 0.75) << rgba(20, 24, 26, 0.75);
    }
    void ausgewaehlteWerte()
    {
        QFETCH(QString, name);
        QFETCH(QColor, hell);
        QFETCH(QColor, dunkel);
        for (const auto& e : Farbpalette::alle()) {
            if (QLatin1String(e.name) != name)
                continue;
            // Compared as 8-bit channels, so finer rounding of the opacity does not count: 0.13
            // becomes 33 of 255.
            QCOMPARE(e.farbe().fuer(Erscheinung::hell).rgba(), hell.rgba());
            QCOMPARE(e.farbe().fuer(Erscheinung::dunkel).rgba(), dunkel.rgba());
            QCOMPARE(e.farbe().hell, e.farbe().hell.toRgb()); // stored as sRGB, not another colour model
            return;
        }
        // Reached when no entry has the name, so a renamed colour fails instead of passing
        // unchecked.
        QFAIL("no such colour");
    }

    void dunkelNurBeiDunkel()
    {
        QVERIFY(Farbpalette::istDunkel(Erscheinung::dunkel));
        QVERIFY(!Farbpalette::istDunkel(Erscheinung::hell));
    }

    void bewegung()
    {
        const Bewegung& b = Farbpalette::bewegung();
        QCOMPARE(&b, &Farbpalette::bewegung());
        QCOMPARE(b.dauer, std::chrono::milliseconds(120));
        QCOMPARE(b.kurve.valueForProgress(0.0), 0.0);
        QCOMPARE(b.kurve.valueForProgress(1.0), 1.0);
        for (double x : {0.05, 0.1, 0.25, 0.5, 0.75, 0.9})
            QVERIFY2(std::abs(b.kurve.valueForProgress(x) - kurveBei(x, 0.2, 0.0, 0.0, 1.0)) < 0.01,
                     qPrintable(QString::number(x)));
        // Fast start, gentle end.
        QVERIFY(b.kurve.valueForProgress(0.25) > 0.5);
    }

    void erscheinungNachPortalSonstPalette()
    {
        fensterfarbe(Qt::white);
        auto* quelle = new TestFarbschema;
        // Braces, because round brackets would make this line declare a function. The source now
        // belongs to bild, and the raw pointer is good only while bild lives.
        Erscheinungsbild bild{std::unique_ptr<FarbschemaQuelle>(quelle)};
        QSignalSpy gekippt(&bild, &Erscheinungsbild::geaendert);
        QCOMPARE(bild.aktuell(), Erscheinung::hell);

        quelle->setzen(FarbschemaQuelle::Farbschema::dunkel);
        QCOMPARE(bild.aktuell(), Erscheinung::dunkel);
        // The desktop's word beats the palette.
        fensterfarbe(Qt::white);
        quelle->setzen(FarbschemaQuelle::Farbschema::dunkel);
        QCOMPARE(gekippt.size(), 1);

        quelle->setzen(FarbschemaQuelle::Farbschema::keineVorgabe);
        QCOMPARE(bild.aktuell(), Erscheinung::hell);
        fensterfarbe(QColor(40, 40, 40));
        QTRY_COMPARE(bild.aktuell(), Erscheinung::dunkel);
        quelle->setzen(FarbschemaQuelle::Farbschema::hell);
        QCOMPARE(bild.aktuell(), Erscheinung::hell);
        // The four flips: dark by preference, light by the white window, dark by the grey window,
        // light by preference.
        QCOMPARE(gekippt.size(), 4);
        QCOMPARE(gekippt.last().at(0).value<Erscheinung>(), Erscheinung::hell);
        fensterfarbe(Qt::white);
    }
};

WORTFANG_TEST_GUI_MAIN(TestFarbpalette)
#include "tst_Farbpalette.moc"
