/*
 * Checks which tray icon state belongs to each dictation phase and how the three icons look. The
 * mapping is compared directly; the looks are judged by drawing an icon at 32 pixels and counting
 * its opaque pixels with auszaehlen(), which also returns a colour to compare. The numbers are
 * lower bounds and differences, so small changes to the drawing do not break the tests.
 */
#include "TestMain.h"

#include "app/ansicht/MenueSymbol.h"
#include "erscheinung/Farbpalette.h"

#include <QApplication>
#include <QImage>

using Zustand = MenueSymbol::Zustand;

Q_DECLARE_METATYPE(MenueSymbol::Zustand)

namespace {

// The drawn pixels of an icon at 32 pixels: how many are opaque, and the colour of the first one.
struct Auszaehlung {
    // Stays 0, with `farbe` an invalid colour, when no pixel is opaque enough.
    int deckend = 0;
    QColor farbe;
};

Auszaehlung auszaehlen(const QIcon& icon)
{
    const QImage bild = icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    Auszaehlung a;
    for (int y = 0; y < bild.height(); ++y) {
        for (int x = 0; x < bild.width(); ++x) {
            const QColor c = bild.pixelColor(x, y);
            // Leaves out the half-transparent edge pixels of smooth drawing: alpha 249 is skipped,
            // 250 counts.
            if (c.alpha() < 250)
                continue;
            // The counter is still 0 only at the first hit, so the colour is that of the topmost
            // opaque pixel, the leftmost in its row.
            if (a.deckend++ == 0)
                a.farbe = c;
        }
    }
    return a;
}

} // namespace

class TestMenueSymbol : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void zustandNachPhase_data()
    {
        QTest::addColumn<MacDiktatPhase>("phase");
        QTest::addColumn<Zustand>("zustand");
        QTest::addRow("bereit") << MacDiktatPhase::bereit() << Zustand::ruhe;
        QTest::addRow("laedt") << MacDiktatPhase::laedt() << Zustand::ruhe;
        QTest::addRow("nimmtAuf") << MacDiktatPhase::nimmtAuf() << Zustand::aktiv;
        QTest::addRow("verarbeitet") << MacDiktatPhase::verarbeitet() << Zustand::aktiv;
        QTest::addRow("fertig") << MacDiktatPhase::fertig() << Zustand::ruhe;
        QTest::addRow("fehler") << MacDiktatPhase::fehler(QStringLiteral("Nichts verstanden")) << Zustand::achtung;
        // The case alone decides; an error without a text must still call for attention.
        QTest::addRow("fehler ohne Text") << MacDiktatPhase::fehler(QString()) << Zustand::achtung;
    }
    void zustandNachPhase()
    {
        QFETCH(MacDiktatPhase, phase);
        QFETCH(Zustand, zustand);
        QVERIFY(MenueSymbol::zustand(phase) == zustand);
    }

    void bilder_data()
    {
        QTest::addColumn<Zustand>("zustand");
        QTest::addColumn<bool>("maske");
        QTest::addRow("ruhe") << Zustand::ruhe << true;
        QTest::addRow("aktiv") << Zustand::aktiv << true;
        // Not a mask, because a mask may be recoloured by the system and this icon has to keep its
        // own colour.
        QTest::addRow("achtung") << Zustand::achtung << false;
    }
    void bilder()
    {
        QFETCH(Zustand, zustand);
        QFETCH(bool, maske);
        const MenueSymbol::Bild& bild = MenueSymbol::bild(zustand);
        QCOMPARE(bild.beschreibung, QStringLiteral("Wortfang"));
        QCOMPARE(bild.maske, maske);
        QCOMPARE(bild.icon.isMask(), maske);
        // Drawn from the bundled drawing, not the empty stand-in.
        QVERIFY(auszaehlen(bild.icon).deckend > 20);
        // Built once: a second request hands out the same image.
        QCOMPARE(MenueSymbol::bild(zustand).icon.cacheKey(), bild.icon.cacheKey());
    }

    void achtungIstOrange()
    {
        const QColor orange = Farbpalette::signal().aktuell();
        const QColor gezeichnet = auszaehlen(MenueSymbol::bild(Zustand::achtung).icon).farbe;
        // rgb() leaves the alpha out, so a pixel at 250 still equals the full palette colour.
        QCOMPARE(gezeichnet.rgb(), orange.rgb());
        QVERIFY(auszaehlen(MenueSymbol::bild(Zustand::ruhe).icon).farbe.rgb() != orange.rgb());
    }

    void aktivIstGefuellt()
    {
        // The filled drawing must be clearly heavier: with 100 opaque pixels at rest, the active
        // icon needs at least 141.
        QVERIFY(auszaehlen(MenueSymbol::bild(Zustand::aktiv).icon).deckend >
                auszaehlen(MenueSymbol::bild(Zustand::ruhe).icon).deckend + 40);
    }
};

WORTFANG_TEST_WIDGET_MAIN(TestMenueSymbol)
#include "tst_MenueSymbol.moc"
