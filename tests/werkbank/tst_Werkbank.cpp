/*
 * Checks the kit's controls by reading sizes, state and single pixels back from live widgets. Most
 * cases build a control, hand it to buehne with a width and an appearance, and measure it
 * afterwards, because its geometry is settled by then; the ruler and the divider are sized by the
 * test itself and have their appearance forced instead. Animated values are awaited with
 * QTRY_COMPARE, while a plain comparison right after an action is a claim about that very moment.
 * A slot ending in _data supplies the rows for the slot of the same name, which runs once per row.
 * main cuts the process off from the session bus before the application exists, since one case
 * steers the appearance through the application palette.
 */
#include "Bildvergleich.h"
#include "TestMain.h"

#include "erscheinung/Erscheinungsbild.h"
#include "erscheinung/Farbpalette.h"
#include "werkbank/Text.h"
#include "werkbank/WerkbankAblesezeile.h"
#include "werkbank/WerkbankAussehen.h"
#include "werkbank/WerkbankFusstext.h"
#include "werkbank/WerkbankKippschalter.h"
#include "werkbank/WerkbankPlatte.h"
#include "werkbank/WerkbankQuittung.h"
#include "werkbank/WerkbankSchriftzug.h"
#include "werkbank/WerkbankSegment.h"
#include "werkbank/WerkbankSkala.h"
#include "werkbank/WerkbankTaste.h"
#include "werkbank/WerkbankTrenner.h"
#include "werkbank/WerkbankZonenkopf.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <functional>
#include <memory>

// Lets the data tables below carry an Erscheinung through addColumn and QFETCH.
Q_DECLARE_METATYPE(Erscheinung)

// The kit offscreen: geometry, behaviour and, per control, a screenshot in each appearance compared
// with the reference images in tests/werkbank/referenzbilder (see Bildvergleich).
namespace {

using Bildvergleich::buehne;
using Bildvergleich::nameVon;

// A click where a user would click: on the widget under the point.
void klicken(QWidget* widget, QPoint punkt)
{
    // QTest delivers the event straight to the widget it is given and does not look for a child
    // under the point, so the child is looked up here. childAt gives null where no child lies, and
    // then the widget itself is clicked.
    QWidget* ziel = widget->childAt(punkt);
    if (!ziel)
        ziel = widget;
    // The point is in the coordinates of `widget`, the event needs those of the target: for a
    // child at x = 100, a click at 150 arrives as 50.
    QTest::mouseClick(ziel, Qt::LeftButton, {}, ziel->mapFrom(widget, punkt));
}

} // namespace

class TestWerkbank : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Widths on both sides of the first full ten. The count is the number of whole tens in the
    // width, so 9 gives none, 10 gives one and 25 gives two.
    void skalaStriche_data()
    {
        QTest::addColumn<int>("breite");
        QTest::addColumn<int>("striche");
        QTest::addRow("schmaler als 10") << 9 << 0;
        QTest::addRow("genau 10") << 10 << 1;
        QTest::addRow("25") << 25 << 2;
        QTest::addRow("leer") << 0 << 0;
    }
    void skalaStriche()
    {
        QFETCH(int, breite);
        QFETCH(int, striche);
        QCOMPARE(WerkbankSkala::striche(breite), striche);
        // With no width there is no pixel to sample, and breite - 1 below would be outside the
        // image.
        if (breite == 0)
            return;
        WerkbankSkala skala;
        // The ruler is in no window here, so its appearance is fixed by hand; the colours below
        // are the light ones.
        WerkbankAussehen::erzwingen(&skala, Erscheinung::hell);
        skala.resize(breite, WerkbankSkala::hoehe);
        const QImage bild = skala.grab().toImage();
        // The image is measured in device pixels and the tests use widget coordinates on it. The
        // two agree at a device pixel ratio of 1, which this check would show to be broken.
        QCOMPARE(bild.height(), 4);
        const QColor farbe = Farbpalette::skala().hell;
        // The line runs across the whole width; a tick hangs from it every 10 points.
        QCOMPARE(bild.pixelColor(breite - 1, 0), farbe);
        for (int x = 0; x < breite; ++x) {
            // Row 3 is the bottom row, which the ticks reach and the line on row 0 does not. For a
            // width of 25 with two ticks, x = 0 and x = 10 must be coloured; x = 20 must not,
            // since 20 / 10 = 2 is not below 2, although it lies inside the ruler. Pixels between
            // the ticks are held to the same test, so a stray tick fails as well.
            const bool strich = x % 10 == 0 && x / 10 < striche;
            QCOMPARE(bild.pixelColor(x, 3) == farbe, strich);
        }
    }

    // Three headers: with a title alone, with a read-out, and with a title too long for its row.
    void zonenkopfMasse()
    {
        auto* ohne = new WerkbankZonenkopf(QStringLiteral("Aufnahme"));
        auto fenster = buehne(ohne, Erscheinung::hell, 320);
        QCOMPARE(ohne->height(), WerkbankZonenkopf::zeilenHoehe + WerkbankZonenkopf::abstandUnten);
        auto* skala = ohne->findChild<WerkbankSkala*>();
        QVERIFY(skala);
        // Without a read-out the ruler reaches the right edge.
        QCOMPARE(skala->mapTo(ohne, QPoint(skala->width(), 0)).x(), ohne->width());
        QCOMPARE(ohne->accessibleName(), QStringLiteral("Aufnahme"));

        auto* mit = new WerkbankZonenkopf(QStringLiteral("Aufnahme"), QStringLiteral("48 kHz"));
        auto fenster2 = buehne(mit, Erscheinung::hell, 320);
        auto* skala2 = mit->findChild<WerkbankSkala*>();
        // Strictly less than width - 9 leaves at least 10 columns to the right of the ruler for
        // the read-out.
        QVERIFY(skala2->mapTo(mit, QPoint(skala2->width(), 0)).x() < mit->width() - 9);
        QCOMPARE(mit->accessibleName(), QStringLiteral("Aufnahme, 48 kHz"));

        // A title longer than the row stays on one line and is cut.
        auto* lang = new WerkbankZonenkopf(QStringLiteral("Ein sehr langer Abschnittstitel, der nicht passt"));
        auto fenster3 = buehne(lang, Erscheinung::hell, 140);
        // The same height as for the short title, here as a number: the sum of zeilenHoehe and
        // abstandUnten must stay 23.
        QCOMPARE(lang->height(), 23);
        auto* titel = lang->findChild<WerkbankSchriftzug*>();
        // Narrower than the text asks for, yet one row high: the title gave way in width instead
        // of wrapping.
        QVERIFY(titel->width() < titel->sizeHint().width());
        QCOMPARE(titel->height(), WerkbankZonenkopf::zeilenHoehe);
    }

    // The padding acts on top and bottom, the side inset is a fixed 12. Zero padding shows that
    // the two do not depend on each other.
    void platteEinzug_data()
    {
        QTest::addColumn<qreal>("polsterung");
        QTest::addRow("ohne") << 0.0;
        QTest::addRow("10") << 10.0;
    }
    void platteEinzug()
    {
        QFETCH(qreal, polsterung);
        auto* platte = new WerkbankPlatte(polsterung);
        auto* zeile = new QLabel(QStringLiteral("Zeile"));
        platte->hinzufuegen(zeile);
        auto fenster = buehne(platte, Erscheinung::hell, 300);
        // With a padding of 10 the line sits at (12, 10), is 24 narrower than the plate, and the
        // plate is 20 higher than the line.
        QCOMPARE(zeile->geometry().topLeft(), QPoint(12, int(polsterung)));
        QCOMPARE(zeile->width(), platte->width() - 24);
        QCOMPARE(platte->height(), zeile->height() + 2 * int(polsterung));
        // The border lies inside the edge, the surface inside it.
        const QImage bild = platte->grab().toImage();
        QCOMPARE(bild.pixelColor(platte->width() / 2, 0), Farbpalette::kante().hell);
        // Column 5 lies between the border and the inset of 12. Without padding the line fills the
        // whole height, so a point further in would hit the label and not the surface.
        QCOMPARE(bild.pixelColor(5, platte->height() / 2), Farbpalette::flaeche().hell);
    }

    // The divider is 7 high with a line one pixel thick in the middle: row 3 is coloured, rows 2
    // and 4 are not, which leaves three rows of space on either side.
    void trennerLinie()
    {
        WerkbankTrenner trenner;
        WerkbankAussehen::erzwingen(&trenner, Erscheinung::dunkel);
        // Only the width is set; the height stays the one the divider gave itself, which the next
        // check measures.
        trenner.resize(50, trenner.height());
        QCOMPARE(trenner.height(), 7);
        const QImage bild = trenner.grab().toImage();
        QCOMPARE(bild.pixelColor(25, 3), Farbpalette::trennlinie().dunkel);
        QVERIFY(bild.pixelColor(25, 2) != Farbpalette::trennlinie().dunkel);
        QVERIFY(bild.pixelColor(25, 4) != Farbpalette::trennlinie().dunkel);
    }

    // The path has no spaces and does not fit in one line beside its title, so the value has to
    // break inside the path and the row has to grow.
    void ablesezeileUmbruch()
    {
        auto* zeile =
            new WerkbankAblesezeile(QStringLiteral("Ordner"),
                                    QStringLiteral("/home/nutzer/Dokumente/Wortfang/Mitschriften/2026/Dezember"), true);
        auto fenster = buehne(zeile, Erscheinung::hell, 220);
        QVERIFY(zeile->height() >= WerkbankAblesezeile::mindestHoehe);
        QCOMPARE(zeile->titelEtikett()->x(), 0);
        // Just under two line heights: at a line height of 15 the label must be higher than 28,
        // which a single line cannot reach. The 2 is slack for rounding.
        QVERIFY(zeile->wertEtikett()->height() > QFontMetrics(zeile->wertEtikett()->font()).height() * 2 - 2);
        QVERIFY(zeile->wertEtikett()->alignment() & Qt::AlignRight);
        // right() is the title's last column, not the one after it, so this difference is one more
        // than the number of free columns between the two labels.
        QVERIFY(zeile->wertEtikett()->x() - zeile->titelEtikett()->geometry().right() >
                WerkbankAblesezeile::mindestLuecke - 1);
        // The value can be marked and copied with the mouse, the title cannot.
        QVERIFY(zeile->wertEtikett()->textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(!(zeile->titelEtikett()->textInteractionFlags() & Qt::TextSelectableByMouse));
        QCOMPARE(zeile->wertEtikett()->font().pixelSize(), 12);

        auto* kurz = new WerkbankAblesezeile(QStringLiteral("A"), QStringLiteral("B"));
        auto fenster2 = buehne(kurz, Erscheinung::hell, 220);
        // A short row is exactly the minimum height, so the growth above came from the wrapping.
        QCOMPARE(kurz->height(), WerkbankAblesezeile::mindestHoehe);
    }

    // The colours are written out as numbers instead of being taken from Farbpalette, so changing
    // a palette value there shows up here as a failure.
    void fusstextFarben_data()
    {
        QTest::addColumn<bool>("scharf");
        QTest::addColumn<Erscheinung>("erscheinung");
        QTest::addColumn<QColor>("farbe");
        QTest::addRow("scharf hell") << true << Erscheinung::hell << QColor(154, 78, 18);
        QTest::addRow("scharf dunkel") << true << Erscheinung::dunkel << QColor(232, 150, 63);
        QTest::addRow("leise hell") << false << Erscheinung::hell << QColor(92, 99, 103);
    }
    void fusstextFarben()
    {
        QFETCH(bool, scharf);
        QFETCH(Erscheinung, erscheinung);
        QFETCH(QColor, farbe);
        auto* fuss = new WerkbankFusstext(QStringLiteral("Hinweis"), scharf);
        auto fenster = buehne(fuss, erscheinung, 200);
        QCOMPARE(fuss->palette().color(QPalette::WindowText), farbe);
        QCOMPARE(fuss->contentsMargins().top(), 6);
        QCOMPARE(fuss->font().pixelSize(), 11);
    }

    // Follows a change of appearance at run time, in both directions, for a control of the kit and
    // for a plain QLabel styled by Text::werkbankEtikett. Neither has its appearance forced, as
    // that would hide the change.
    void erscheinungsWechselFaerbtUm()
    {
        auto* fuss = new WerkbankFusstext(QStringLiteral("Hinweis"), true);
        auto* etikett = new QLabel;
        Text::werkbankEtikett(etikett, QStringLiteral("Straße"), 10, Farbpalette::etikett());
        QWidget fenster;
        auto* stapel = new QVBoxLayout(&fenster);
        // Adding them to the layout makes both labels children of `fenster`, which deletes them at
        // the end of the case.
        stapel->addWidget(fuss);
        stapel->addWidget(etikett);
        // The text itself is changed to capitals, not just its drawing: ß has become SS, which
        // makes it one letter longer.
        QCOMPARE(etikett->text(), QStringLiteral("STRASSE"));
        QCOMPARE(etikett->font().letterSpacing(), 1.0);
        QCOMPARE(etikett->font().weight(), QFont::DemiBold);

        // This test runs without a session bus: the palette decides the appearance.
        QPalette p = QApplication::palette();
        // 25 is a dark window colour and 240 below a light one; the appearance is derived from it.
        p.setColor(QPalette::Window, QColor(25, 25, 25));
        QApplication::setPalette(p);
        // Waits in the event loop until the shared appearance has switched. The two colours after
        // it are compared without waiting, so the labels must have been recoloured by the time the
        // new value is seen.
        QTRY_COMPARE(Erscheinungsbild::shared().aktuell(), Erscheinung::dunkel);
        QCOMPARE(fuss->palette().color(QPalette::WindowText), Farbpalette::signalText().dunkel);
        QCOMPARE(etikett->palette().color(QPalette::WindowText), Farbpalette::etikett().dunkel);
        p.setColor(QPalette::Window, QColor(240, 240, 240));
        QApplication::setPalette(p);
        // Going back to light also matters for later cases, because the application palette is
        // shared by the whole process and stays as it is set here.
        QTRY_COMPARE(fuss->palette().color(QPalette::WindowText), Farbpalette::signalText().hell);
    }

    // One point in each part of a row 246 wide: the label at 5, the gap at 160, the track at 246 -
    // 74 + 19 = 191 and the word at 241. The numbers hold for that width alone, which the test
    // checks before it clicks.
    void kippschalterKlickUeberallImRow_data()
    {
        QTest::addColumn<int>("x");
        QTest::addRow("Beschriftung") << 5;
        QTest::addRow("Luecke") << 160;
        QTest::addRow("Spur") << 246 - 74 + 19;
        QTest::addRow("Wort") << 246 - 5;
    }
    void kippschalterKlickUeberallImRow()
    {
        QFETCH(int, x);
        auto* schalter = new WerkbankKippschalter(QStringLiteral("Töne"));
        auto fenster = buehne(schalter, Erscheinung::hell, 266);
        // Of the 266 asked for, 20 go to the stage around the control.
        QCOMPARE(schalter->width(), 246);
        // Sent to the switch itself and not through klicken, so the switch as a whole must react
        // at this x.
        QTest::mouseClick(schalter, Qt::LeftButton, {}, QPoint(x, schalter->height() / 2));
        QVERIFY(schalter->isChecked());
        // The state changes at once, the knob slides there, so its position is awaited.
        QTRY_COMPARE(schalter->stellung(), 1.0);
        QCOMPARE(schalter->accessibleDescription(), QStringLiteral("AN"));
    }

    // A disabled switch ignores the mouse but can still be changed by code once it is enabled
    // again.
    void kippschalterGesperrtUndAusCode()
    {
        auto* schalter = new WerkbankKippschalter(QStringLiteral("Töne"));
        auto fenster = buehne(schalter, Erscheinung::hell, 266);
        schalter->setEnabled(false);
        QTest::mouseClick(schalter, Qt::LeftButton, {}, QPoint(5, 10));
        QVERIFY(!schalter->isChecked());

        // A change made in code moves the knob with the animation, too.
        schalter->setEnabled(true);
        schalter->setChecked(true);
        // Read before the event loop runs again: a knob that jumped would already be at 1.0. The
        // next line checks that the slide also ends there.
        QVERIFY(schalter->stellung() < 1.0);
        QTRY_COMPARE(schalter->stellung(), 1.0);
    }

    // The tabs set their switches from the settings with the signals blocked; the knob and the
    // track colours follow all the same, shown or not yet shown.
    void kippschalterFolgtStillGesetztemWert_data()
    {
        QTest::addColumn<Erscheinung>("erscheinung");
        QTest::addColumn<bool>("vorDemZeigen");
        for (Erscheinung e : {Erscheinung::hell, Erscheinung::dunkel}) {
            QTest::addRow("%s, gezeigt", qPrintable(nameVon(e))) << e << false;
            QTest::addRow("%s, vor dem Zeigen", qPrintable(nameVon(e))) << e << true;
        }
    }
    void kippschalterFolgtStillGesetztemWert()
    {
        QFETCH(Erscheinung, erscheinung);
        QFETCH(bool, vorDemZeigen);
        auto* schalter = new WerkbankKippschalter(QStringLiteral("Töne"));
        // The blocker lives for this one call. While it does, toggled is not emitted, so a switch
        // that moved its knob from its own signal would stay behind.
        const auto setzen = [schalter](bool wert) {
            const QSignalBlocker stumm(schalter);
            schalter->setChecked(wert);
        };
        // The same silent change on either side of buehne: before it the switch has not been
        // shown, after it the change meets a visible one.
        if (vorDemZeigen)
            setzen(true);
        auto fenster = buehne(schalter, erscheinung, 266);
        if (!vorDemZeigen)
            setzen(true);
        QTRY_COMPARE(schalter->stellung(), 1.0);
        QCOMPARE(schalter->accessibleDescription(), QStringLiteral("AN"));

        // Knob at the right end of the track, the track in the accent colours.
        const QRect spur = WerkbankKippStil::spurRahmen(schalter->rect());
        // Grabs the switch anew at each call, so one lambda serves the state before and after the
        // change.
        const auto farbeBei = [schalter](QPoint p) { return schalter->grab().toImage().pixelColor(p); };
        // Two pixels in from the track's edge and three more into the knob. right() is the last
        // column of the track, so for a track from 100 to 137 the points lie at 132 and 105. The
        // knob must cover one of them and leave the other free.
        const QPoint knopfRechts(spur.right() - 2 - 3, spur.top() + 2 + 3);
        const QPoint knopfLinks(spur.left() + 2 + 3, spur.top() + 2 + 3);
        const QColor knopf = Farbpalette::knopf().fuer(erscheinung);
        QCOMPARE(farbeBei(knopfRechts), knopf);
        QVERIFY(farbeBei(knopfLinks) != knopf);
        // The middle of the track's top row belongs to the border, which the knob does not cover:
        // accent colour when on, the edge colour when off.
        QCOMPARE(farbeBei(QPoint(spur.center().x(), spur.top())), Farbpalette::akzent().fuer(erscheinung));

        setzen(false);
        QTRY_COMPARE(schalter->stellung(), 0.0);
        QCOMPARE(schalter->accessibleDescription(), QStringLiteral("AUS"));
        QCOMPARE(farbeBei(knopfLinks), knopf);
        QVERIFY(farbeBei(knopfRechts) != knopf);
        QCOMPARE(farbeBei(QPoint(spur.center().x(), spur.top())), Farbpalette::kante().fuer(erscheinung));
    }

    // A label too long for one line wraps and makes the row higher; track and word must keep their
    // place regardless.
    void kippschalterLangeBeschriftungBricht()
    {
        auto* schalter = new WerkbankKippschalter(
            QStringLiteral("Nach dem Einfügen automatisch Return drücken, wenn der Modus Prompt aktiv ist"));
        auto fenster = buehne(schalter, Erscheinung::hell, 240);
        QVERIFY(schalter->height() > WerkbankKippStil::mindestHoehe);
        // Track and word stay at the right, centred against the label.
        const QRect spur = WerkbankKippStil::spurRahmen(schalter->rect());
        // right() counts the last column inside, hence the - 1: in a row 246 wide the last column
        // is 245, and the word's width and the gap are taken off from there.
        QCOMPARE(spur.right(), schalter->width() - 1 - WerkbankKippStil::wortBreite - WerkbankKippStil::luecke);
        QCOMPARE(spur.center().y(), schalter->rect().center().y());

        auto* kurz = new WerkbankKippschalter(QStringLiteral("A"));
        auto fenster2 = buehne(kurz, Erscheinung::hell, 240);
        QCOMPARE(kurz->height(), WerkbankKippStil::mindestHoehe);
    }

    // The kit's controls draw their own keyboard focus: a ring in the accent colour once the window
    // is worked by keyboard, none for a mouse user, gone when the focus moves on. A switch marks its
    // whole row, away from its track, whose border is in the accent colour itself while it is on.
    void fokusSichtbar_data()
    {
        QTest::addColumn<QString>("art");
        QTest::addColumn<Erscheinung>("erscheinung");
        QTest::addColumn<bool>("an");
        // A switch is tested on and off, since its track shows the accent colour in one of the two
        // states and the ring must be recognisable in both. Button and segment take no notice of
        // `an`, so they get one row per appearance.
        for (Erscheinung e : {Erscheinung::hell, Erscheinung::dunkel}) {
            for (bool an : {true, false})
                QTest::addRow("kippschalter-%s-%s", an ? "an" : "aus", qPrintable(nameVon(e)))
                    << QStringLiteral("kippschalter") << e << an;
        }
        for (const char* art : {"taste", "segment"}) {
            for (Erscheinung e : {Erscheinung::hell, Erscheinung::dunkel})
                QTest::addRow("%s-%s", art, qPrintable(nameVon(e))) << QString::fromLatin1(art) << e << false;
        }
    }
    void fokusSichtbar()
    {
        QFETCH(QString, art);
        QFETCH(Erscheinung, erscheinung);
        QFETCH(bool, an);
        auto* stueck = new QWidget;
        auto* stapel = new QVBoxLayout(stueck);
        // A line edit before the control and another after it give Tab somewhere to come from and
        // somewhere to go.
        auto* davor = new QLineEdit;
        stapel->addWidget(davor);
        QWidget* bedienung = nullptr;
        QPoint ringPunkt;
        if (art == QLatin1String("kippschalter")) {
            auto* schalter = new WerkbankKippschalter(QStringLiteral("Töne"));
            bedienung = schalter;
        } else if (art == QLatin1String("taste")) {
            bedienung = new WerkbankTaste(QStringLiteral("Prüfen"));
        } else {
            bedienung = new WerkbankSegment({QStringLiteral("Alle"), QStringLiteral("Heute")}, 0);
        }
        stapel->addWidget(bedienung);
        stapel->addWidget(new QLineEdit);
        auto fenster = buehne(stueck, erscheinung, 300);
        // Qt gives keyboard focus to widgets of the active window, so without this wait hasFocus()
        // below would be false.
        QApplication::setActiveWindow(fenster.get());
        QVERIFY(QTest::qWaitForWindowActive(fenster.get()));
        // Taken after buehne, because the points depend on the final size. The switch's ring runs
        // along the top row of its whole line and is sampled at a third of the width, away from
        // the track; the other two are sampled one pixel further down.
        if (art == QLatin1String("kippschalter"))
            ringPunkt = QPoint(bedienung->width() / 3, 0);
        else if (art == QLatin1String("taste"))
            ringPunkt = QPoint(bedienung->width() / 2, 1);
        else
            ringPunkt = QPoint(static_cast<WerkbankSegment*>(bedienung)->segmentRahmen(0).center().x(), 1);
        const QColor akzent = Farbpalette::akzent().fuer(erscheinung);
        const auto farbe = [&] { return bedienung->grab().toImage().pixelColor(ringPunkt); };

        // By mouse: focused, but no ring.
        if (art != QLatin1String("segment")) {
            // This click also turns the switch on.
            QTest::mouseClick(bedienung, Qt::LeftButton, {}, QPoint(2, bedienung->height() / 2));
            QVERIFY(bedienung->hasFocus());
            QVERIFY(farbe() != akzent);
        }
        // Brings the switch to the state of its row after the click above, which left it on. For
        // button and segment the cast gives null and nothing is done.
        if (auto* schalter = qobject_cast<WerkbankKippschalter*>(bedienung))
            schalter->setChecked(an);
        // Puts the focus in front of the control again, with the mouse as the reason, so that the
        // Tab that follows is the first sign of keyboard use.
        davor->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(davor, Qt::Key_Tab);
        // The focus may be on the control or on a widget inside it; both count.
        QVERIFY(bedienung->isAncestorOf(QApplication::focusWidget()) || bedienung->hasFocus());
        QCOMPARE(farbe(), akzent);
        // Keys go to whichever widget has the focus now, not to the control. From a switch or a
        // button this Tab already leads out; in a segment control it leads to the next segment.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (art == QLatin1String("segment")) {
            // The second segment next; Space chooses it; then out.
            auto* segment = static_cast<WerkbankSegment*>(bedienung);
            QCOMPARE(segment->fokussiert(), std::optional<int>(1));
            // The sampled point lies on the first segment, so it loses the accent colour once the
            // ring moves to the second.
            QVERIFY(farbe() != akzent);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            QCOMPARE(segment->auswahl(), 1);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QVERIFY(!bedienung->isAncestorOf(QApplication::focusWidget()) && !bedienung->hasFocus());
        QVERIFY(farbe() != akzent);
    }

    // Press and release are sent separately, so the button can be watched while it is held down:
    // it sinks to 1.0, rises to 0.0, and the two together make one click.
    void tasteDrueckenUndSperren()
    {
        auto* taste = new WerkbankTaste(QStringLiteral("Prüfen"));
        auto fenster = buehne(taste, Erscheinung::hell, 200);
        QCOMPARE(taste->height(), 22);
        // The button keeps the width computed from its text, although the stage offers more.
        QCOMPARE(taste->width(), WerkbankTastenStil::breite(QStringLiteral("Prüfen")));
        QSignalSpy geklickt(taste, &QAbstractButton::clicked);
        QTest::mousePress(taste, Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_COMPARE(taste->gedruecktStellung(), 1.0);
        QTest::mouseRelease(taste, Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_COMPARE(taste->gedruecktStellung(), 0.0);
        QCOMPARE(geklickt.size(), 1);

        taste->setEnabled(false);
        QTest::mouseClick(taste, Qt::LeftButton, {}, QPoint(10, 10));
        // The spy keeps counting over the whole case, so still 1 means that the disabled button
        // added no click.
        QCOMPARE(geklickt.size(), 1);
    }

    // QAbstractButton would bind Alt+Space to a label with "& " in it.
    void kaufmannsUndIstKeinKuerzel()
    {
        WerkbankTaste taste(QStringLiteral("Laden & auswählen"));
        // Both checks are needed: doubling the ampersand would avoid the shortcut too, but text()
        // must give the label back as it was passed in.
        QVERIFY(taste.shortcut().isEmpty());
        QCOMPARE(taste.text(), QStringLiteral("Laden & auswählen"));
    }

    void segmentWahl()
    {
        // Index 7 of three segments is deliberate: it must count as no choice.
        auto* segment =
            new WerkbankSegment({QStringLiteral("Alle"), QStringLiteral("Heute"), QStringLiteral("Woche")}, 7);
        auto fenster = buehne(segment, Erscheinung::hell, 321);
        // 301 does not divide by three, so the segments cannot all be equally wide. They must
        // still join without a gap and end at column 300, with first and last differing by at most
        // one.
        QCOMPARE(segment->width(), 301);
        QCOMPARE(segment->height(), 21);
        // Equal shares of the width, without gaps.
        QCOMPARE(segment->segmentRahmen(0).left(), 0);
        QCOMPARE(segment->segmentRahmen(1).left(), segment->segmentRahmen(0).right() + 1);
        QCOMPARE(segment->segmentRahmen(2).right(), 300);
        QVERIFY(std::abs(segment->segmentRahmen(0).width() - segment->segmentRahmen(2).width()) <= 1);

        // Out of range: nothing chosen; a click chooses.
        QVERIFY(!segment->markierungX());
        QSignalSpy gewaehlt(segment, &WerkbankSegment::auswahlGeaendert);
        klicken(segment, segment->segmentRahmen(1).center());
        QCOMPARE(gewaehlt.size(), 1);
        QCOMPARE(gewaehlt.at(0).at(0).toInt(), 1);
        // Compared without waiting: the first highlight has no place to slide from and stands on
        // its segment at once.
        QCOMPARE(segment->markierungX(), std::optional<qreal>(segment->segmentRahmen(1).x()));

        // From segment to segment the highlight slides.
        klicken(segment, segment->segmentRahmen(2).center());
        // Right after the click the highlight is still on its way, left of its goal; the next line
        // waits for it to arrive.
        QVERIFY(*segment->markierungX() < segment->segmentRahmen(2).x());
        QTRY_COMPARE(segment->markierungX(), std::optional<qreal>(segment->segmentRahmen(2).x()));

        // A single segment takes the full width.
        auto* eins = new WerkbankSegment({QStringLiteral("Nur")}, 0);
        auto fenster2 = buehne(eins, Erscheinung::hell, 200);
        QCOMPARE(eins->segmentRahmen(0).width(), eins->width());
    }

    // Six subjects in two appearances, twelve images. The name picks the branch that builds the
    // subject and is also the first part of the image's name, so a new name needs a branch of its
    // own; without one it falls through to the segment.
    void bilder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Erscheinung>("erscheinung");
        for (const char* name : {"zonenkopf", "platte", "quittung", "kippschalter", "tasten", "segment"}) {
            for (Erscheinung e : {Erscheinung::hell, Erscheinung::dunkel})
                QTest::addRow("%s-%s", name, qPrintable(nameVon(e))) << QString::fromLatin1(name) << e;
        }
    }
    void bilder()
    {
        QFETCH(QString, name);
        QFETCH(Erscheinung, erscheinung);
        QWidget* stueck = nullptr;
        int breite = 320;
        if (name == QLatin1String("zonenkopf")) {
            stueck = new WerkbankZonenkopf(QStringLiteral("Aufnahme"), QStringLiteral("48 kHz"));
        } else if (name == QLatin1String("platte")) {
            auto* platte = new WerkbankPlatte(8);
            platte->hinzufuegen(new WerkbankAblesezeile(QStringLiteral("Modell"), QStringLiteral("large-v3")));
            platte->hinzufuegen(new WerkbankTrenner);
            platte->hinzufuegen(new WerkbankAblesezeile(QStringLiteral("Prüfsumme"), QStringLiteral("9a8b7c6d"), true));
            platte->hinzufuegen(new WerkbankFusstext(QStringLiteral("Lädt beim ersten Diktat.")));
            platte->hinzufuegen(new WerkbankFusstext(QStringLiteral("Kein Schlüssel hinterlegt."), true));
            stueck = platte;
        } else if (name == QLatin1String("quittung")) {
            // The receipt is given a finished label, margins included, and the accent colour.
            auto* text = new QLabel(QStringLiteral("Gespeichert"));
            text->setContentsMargins(14, 8, 8, 8);
            stueck = new WerkbankQuittung(text, Farbpalette::akzent());
            breite = 240;
        } else if (name == QLatin1String("kippschalter")) {
            stueck = new QWidget;
            auto* stapel = new QVBoxLayout(stueck);
            stapel->setContentsMargins(0, 0, 0, 0);
            auto* an = new WerkbankKippschalter(QStringLiteral("Töne abspielen"));
            {
                // As the tabs set a switch from the settings.
                const QSignalBlocker stumm(an);
                an->setChecked(true);
            }
            // On and locked at once. With the other two switches the image holds on, off and
            // disabled.
            auto* gesperrt = new WerkbankKippschalter(QStringLiteral("Gesperrt"));
            gesperrt->setChecked(true);
            gesperrt->setEnabled(false);
            stapel->addWidget(an);
            stapel->addWidget(new WerkbankKippschalter(QStringLiteral("Automatisch senden")));
            stapel->addWidget(gesperrt);
        } else if (name == QLatin1String("tasten")) {
            stueck = new QWidget;
            auto* reihe = new QHBoxLayout(stueck);
            reihe->setContentsMargins(0, 0, 0, 0);
            auto* loeschen = new WerkbankTaste(QStringLiteral("Löschen"));
            loeschen->setRolle(WerkbankTastenStil::Rolle::destruktiv);
            auto* gesperrt = new WerkbankTaste(QStringLiteral("Gesperrt"));
            gesperrt->setEnabled(false);
            reihe->addWidget(new WerkbankTaste(QStringLiteral("Prüfen")));
            reihe->addWidget(loeschen);
            reihe->addWidget(gesperrt);
            // Takes up the spare width, so the buttons stay together at the left at their own
            // size.
            reihe->addStretch();
        } else {
            stueck = new WerkbankSegment({QStringLiteral("Alle"), QStringLiteral("Heute"), QStringLiteral("Woche")}, 1);
            breite = 300;
        }
        auto fenster = buehne(stueck, erscheinung, breite);
        // The window has to be on screen before it is compared, or the picture could be taken
        // before it was laid out and painted.
        QVERIFY(QTest::qWaitForWindowExposed(fenster.get()));
        // Built like the row names above, so a failing row leads directly to its image.
        BILD_PRUEFEN(fenster.get(), name + u'-' + nameVon(erscheinung));
    }
};

// Written out instead of using a test macro because the environment must be changed before
// QApplication exists.
int main(int argc, char** argv)
{
    // Declared first and therefore destroyed last, after the test object and the application.
    TestOrdner ordner;
    // Without a session bus no desktop portal answers: the application palette decides the
    // appearance, which the test sets.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Created after the bus address is removed: a connection opened earlier would keep the bus,
    // and the appearance could then come from the desktop instead of the palette.
    QApplication app(argc, argv);
    TestWerkbank test;
    // Tells Qt Test where this source lies, which QTEST_MAIN would otherwise do; QFINDTESTDATA
    // searches relative to it.
    QTEST_SET_MAIN_SOURCE_PATH
    return testLaufen(test, argc, argv);
}

#include "tst_Werkbank.moc"
