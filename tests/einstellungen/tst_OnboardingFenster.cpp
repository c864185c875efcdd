/*
 * Each test prepares the doubles in m_o (microphone right, readiness of the engine, conflicts,
 * errors), opens the window through OnboardingFenster and then acts on its controls with clicks
 * and keys. Results are read in three places: the widgets, the stored settings, and the names of
 * service calls collected in m_o.aufrufe. A double changed while the window is open is followed by
 * a step of the fake clock and usually a QTRY check, since the page takes up the new state with a
 * delay. init() builds and registers the display that opens the window, and cleanup() takes both
 * down again.
 */
#include "Bildvergleich.h"
#include "OnboardingPruefstand.h"
#include "TestMain.h"
#include "Zeilenfeld.h"

#include "einstellungen/OnboardingFenster.h"
#include "einstellungen/Statuszeile.h"
#include "einstellungen/ansicht/OnboardingAufnahmeSeite.h"
#include "einstellungen/ansicht/OnboardingAusweg.h"
#include "einstellungen/ansicht/OnboardingFensterAnzeige.h"
#include "einstellungen/ansicht/OnboardingOrdnerSeite.h"
#include "einstellungen/ansicht/OnboardingRechteSeite.h"
#include "einstellungen/ansicht/OnboardingStatusZeile.h"
#include "einstellungen/ansicht/OnboardingView.h"
#include "einstellungen/ansicht/OnboardingVorschau.h"
#include "einstellungen/ansicht/SprachWahl.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Keychain.h"
#include "kurzbefehle/ansicht/KurzbefehlRekorder.h"
#include "werkbank/WerkbankAussehen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>

#include <memory>

// bildschirmfotos() passes this enum through a QTest data column, which stores its values by
// meta-type. The macro has to stand at global scope, ahead of that use.
Q_DECLARE_METATYPE(Erscheinung)

using namespace std::chrono_literals;
using Erlaubnis = Mikrofonzugang::Erlaubnis;

namespace {

// Counts by title among the visible top-level widgets, so a window that was closed but not yet
// deleted no longer counts. The title is the only mark it goes by and has to stay the same text
// the window sets.
int onboardingFenster()
{
    // The whole && expression is a bool and adds 0 or 1 per widget.
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += w->isVisible() && w->windowTitle() == QStringLiteral("Wortfang einrichten");
    return n;
}

// QTest hands the click straight to the widget, so visibility is checked first; otherwise a
// control the user cannot see might appear to work. A failing QVERIFY here returns from this
// helper only: the test counts as failed, but the caller runs on.
void klicken(QAbstractButton* k)
{
    QVERIFY(k->isVisible());
    QTest::mouseClick(k, Qt::LeftButton, {}, k->rect().center());
}

} // namespace

// The onboarding window offscreen on doubles: one window however often it is asked for, closing
// versus finishing, the page lists and their footer, the rights page's buttons by state, the
// window height, the first-recording page, and screenshots of each page light and dark.
class TestOnboardingFenster : public QObject {
    Q_OBJECT

    OnboardingPruefstand m_o;
    // Owns the display; OnboardingFenster is handed just the raw pointer. Declared after m_o
    // because the display's callback reads m_o: members are destroyed in reverse order, so the
    // display goes first.
    std::unique_ptr<OnboardingFensterAnzeige> m_anzeige;
    UserDefaults& s = UserDefaults::standard();

    // Both accessors ask the display anew on each call, so they follow it when a test closes the
    // window and opens another.
    OnboardingView* ansicht() const { return m_anzeige->ansicht(); }
    OnboardingZustand& zustand() const { return ansicht()->zustand(); }
    // Null when the page now shown is of another type. The tests use that in two ways: to reach a
    // page's controls, and as the check that the right page is open. A page pointer is fetched
    // again after a change of step instead of being kept.
    template <typename Seite>
    Seite* seite() const
    {
        return qobject_cast<Seite*>(ansicht()->seite());
    }

private Q_SLOTS:
    // The platform doubles are installed once for the whole run; what a single test may change is
    // set up in init().
    void initTestCase() { m_o.p.plattformSetzen(); }
    // Runs before each test function and each data row. Both callbacks capture this and read m_o
    // when they are called, so a test can still set m_o.ausserhalb or a readiness after init(), as
    // long as it does so before zeigen().
    void init()
    {
        m_o.neu();
        // Starts without the accessibility right, so the rights page has something to ask for;
        // rechteSeiteNachStand() grants it later on.
        m_o.p.hilfen.recht = false;
        m_anzeige = std::make_unique<OnboardingFensterAnzeige>([this] { return m_o.dienste(); });
        OnboardingFenster::anzeigeSetzen(m_anzeige.get());
        OnboardingFenster::ausserhalbPruefungSetzen([this] { return m_o.ausserhalb; });
    }
    // Qt Test runs this after a failed test too, so a window left open by an early return does not
    // reach into the next test. Tests that closed the window themselves skip the call.
    void cleanup()
    {
        if (OnboardingFenster::offen())
            m_anzeige->schliessen();
        m_anzeige.reset();
        OnboardingFenster::anzeigeSetzen(nullptr);
    }

    // Goes through the window twice: first it is closed, then a new one is finished. The single
    // count of "autostart" at the end covers both rounds, so it also shows that closing did not
    // trigger it.
    void einFensterSchliessenUndFertig()
    {
        // The second call has to bring back the same window; two windows would make the count
        // below 2.
        OnboardingFenster::zeigen();
        OnboardingFenster::zeigen();
        QCOMPARE(onboardingFenster(), 1);
        QWidget* fenster = m_anzeige->fenster();
        QCOMPARE(fenster->size(), QSize(520, 490));
        // istSchluesselfenster() is expected to hold while the window is active, so the test
        // activates it itself and waits until that has taken effect.
        QApplication::setActiveWindow(fenster);
        QTRY_VERIFY(OnboardingFenster::istSchluesselfenster());

        // The close button does not finish.
        fenster->close();
        QVERIFY(!OnboardingFenster::offen());
        QVERIFY(!OnboardingFenster::istSchluesselfenster());
        // isStored() is stricter than reading the value: it also fails if closing had written
        // false.
        QVERIFY(!s.isStored(Einstellung::onboardingErledigt.name()));

        // A new window starts on its first page; "Fertig" there finishes.
        OnboardingFenster::zeigen();
        QCOMPARE(zustand().schritt(), 0);
        // Inside an installed place there are two pages. The first click moves from step 0 to step
        // 1, where the button reads "Fertig"; the second click finishes.
        klicken(ansicht()->weiterKnopf());
        QCOMPARE(ansicht()->weiterKnopf()->text(), QStringLiteral("Fertig"));
        klicken(ansicht()->weiterKnopf());
        QTRY_COMPARE(onboardingFenster(), 0);
        QVERIFY(!OnboardingFenster::offen());
        QVERIFY(s.boolean(Einstellung::onboardingErledigt.name()));
        QCOMPARE(m_o.aufrufe.count(QStringLiteral("autostart")), 1);
    }

    // Escape and Ctrl+W close the window as its close button does: the onboarding is not finished.
    void schliesstasten_data()
    {
        QTest::addColumn<bool>("strg");
        QTest::addRow("Escape") << false;
        QTest::addRow("Strg+W") << true;
    }
    // The key goes to the control that has the focus, as it would for a user, and to the window
    // itself if none has it. The closing keys therefore have to work from inside the page, past
    // whatever control receives them first.
    void schliesstasten()
    {
        QFETCH(bool, strg);
        OnboardingFenster::zeigen();
        QWidget* fenster = m_anzeige->fenster();
        QApplication::setActiveWindow(fenster);
        QVERIFY(QTest::qWaitForWindowActive(fenster));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : fenster,
                        strg ? Qt::Key_W : Qt::Key_Escape, strg ? Qt::ControlModifier : Qt::NoModifier);
        QTRY_COMPARE(onboardingFenster(), 0);
        QVERIFY(!OnboardingFenster::offen());
        QVERIFY(!s.isStored(Einstellung::onboardingErledigt.name()));
    }

    // "Ändern" opens the languages by their German names in a list with a search field, whatever the
    // session's locale; typing filters, Return chooses, Escape closes the list but not the window.
    void spracheSuchenUndWaehlen()
    {
        // With an English default, names taken from the session's locale would come out in English
        // and fail the comparisons below. The last line of the test sets the default to C.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        OnboardingFenster::zeigen();
        QWidget* fenster = m_anzeige->fenster();
        QApplication::setActiveWindow(fenster);
        QVERIFY(QTest::qWaitForWindowActive(fenster));
        auto* r = seite<OnboardingRechteSeite>();
        QVERIFY(r);
        QCOMPARE(r->sprache()->text(), QStringLiteral("Sprache: Deutsch (Deutschland)"));

        // The language list opens as a popup, which is how the test finds it: the cast gives null
        // if no popup is open or if it is of another type.
        klicken(r->sprachKnopf());
        auto* wahl = qobject_cast<SprachWahl*>(QApplication::activePopupWidget());
        QVERIFY(wahl);
        // The language now in use stands at the top and is marked, so pressing Return at once
        // would keep it.
        QCOMPARE(wahl->sichtbare().first(), QStringLiteral("de-DE"));
        QCOMPARE(wahl->markierte(), QStringLiteral("de-DE"));
        QCOMPARE(wahl->liste()->model()->index(0, 0).data().toString(), QStringLiteral("Deutsch (Deutschland)"));
        QVERIFY(wahl->sichtbare().contains(QStringLiteral("en-US")));
        // The search field takes the focus without a click, so the user can type as soon as the
        // list is open.
        QTRY_VERIFY(wahl->suchfeld()->hasFocus());
        // The popup takes this Escape. If it went on to the window, the onboarding would close
        // along with the list.
        QTest::keyClick(wahl->suchfeld(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QVERIFY(fenster->isVisible());

        // The list is looked up again, since the pointer from the first opening belongs to a popup
        // that has been closed.
        klicken(r->sprachKnopf());
        wahl = qobject_cast<SprachWahl*>(QApplication::activePopupWidget());
        QVERIFY(wahl);
        // "osterr" finds "Österreich" although the umlaut is missing, and of the languages offered
        // it leaves one.
        QTest::keyClicks(wahl->suchfeld(), QStringLiteral("osterr"));
        QCOMPARE(wahl->sichtbare(), QStringList{QStringLiteral("de-AT")});
        QTest::keyClick(wahl->suchfeld(), Qt::Key_Return);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        // Return writes the code into the settings; the label on the page follows a little later,
        // hence the waiting comparison after this one.
        QCOMPARE(s.string(Einstellung::languageCode.name()), std::optional<QString>(QStringLiteral("de-AT")));
        QTRY_COMPARE(r->sprache()->text(), QStringLiteral("Sprache: Deutsch (Österreich)"));
        QLocale::setDefault(QLocale::c());
    }

    // The expected lists are picks from alle by index and keep its order: "englisch" gives 1 and
    // 5, which is en-US before en-GB. The rows cover German names, codes in other letter case,
    // spaces around the search, and a missing umlaut.
    void sprachWahlFiltert_data()
    {
        QTest::addColumn<QString>("suche");
        QTest::addColumn<QStringList>("sichtbar");
        const QStringList alle{QStringLiteral("de-DE"), QStringLiteral("en-US"), QStringLiteral("de-AT"),
                               QStringLiteral("de-CH"), QStringLiteral("fr-FR"), QStringLiteral("en-GB")};
        QTest::addRow("leer") << QString() << alle;
        QTest::addRow("Name") << QStringLiteral("englisch") << QStringList{alle.at(1), alle.at(5)};
        QTest::addRow("Kennung, andere Schreibung") << QStringLiteral("EN-gb") << QStringList{alle.at(5)};
        QTest::addRow("Land") << QStringLiteral(" schweiz ") << QStringList{alle.at(3)};
        QTest::addRow("ohne Umlaut") << QStringLiteral("franzosisch") << QStringList{alle.at(4)};
        QTest::addRow("nichts") << QStringLiteral("xyz") << QStringList{};
    }
    // Tests the list on its own, without the onboarding window. The codes passed here must stay in
    // the same order as alle in the data function, because the expected results are compared in
    // order.
    void sprachWahlFiltert()
    {
        QFETCH(QString, suche);
        QFETCH(QStringList, sichtbar);
        SprachWahl wahl({QStringLiteral("de-DE"), QStringLiteral("en-US"), QStringLiteral("de-AT"),
                         QStringLiteral("de-CH"), QStringLiteral("fr-FR"), QStringLiteral("en-GB")},
                        QStringLiteral("de-DE"));
        wahl.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wahl));
        // Records the choices made by the keys below, to tell one choice from none at all.
        QSignalSpy gewaehlt(&wahl, &SprachWahl::gewaehlt);
        QTest::keyClicks(wahl.suchfeld(), suche);
        QCOMPARE(wahl.sichtbare(), sichtbar);
        // A search that finds nothing says so in place of the empty list.
        QCOMPARE(wahl.liste()->isVisible(), !sichtbar.isEmpty());
        QCOMPARE(wahl.keineTreffer()->isVisible(), sichtbar.isEmpty());
        // The message quotes the search without its outer spaces, so the expected text is built
        // from the trimmed search.
        if (sichtbar.isEmpty())
            QCOMPARE(wahl.keineTreffer()->text(),
                     QStringLiteral("Keine Sprache passt zu %1.").arg(Statuszeile::angefuehrt(suche.trimmed())));
        // Down moves to the second match; Return chooses the marked one, or nothing without a match.
        QTest::keyClick(wahl.suchfeld(), Qt::Key_Down);
        QTest::keyClick(wahl.suchfeld(), Qt::Key_Return);
        // Ends here because there is no signal to look into: gewaehlt.at(0) would reach into an
        // empty list, and the index below would become -1.
        if (sichtbar.isEmpty()) {
            QCOMPARE(gewaehlt.size(), 0);
            return;
        }
        QCOMPARE(gewaehlt.size(), 1);
        // Down moves from the first match to the second, or stays if there is one match. With six
        // matches the index is min(1, 5) = 1, so en-US; with a single match it is min(1, 0) = 0.
        // The template argument is spelled out because 1 is an int and size() is a qsizetype.
        QCOMPARE(gewaehlt.at(0).at(0).toString(), sichtbar.at(std::min<qsizetype>(1, sichtbar.size() - 1)));
    }

    // Outside an installed place a folder page comes first. Going through to the end from there
    // closes the window but neither stores the onboarding as finished nor sets up the autostart,
    // unlike the run in einFensterSchliessenUndFertig().
    void fertigAusDemBauOrdner()
    {
        m_o.ausserhalb = true;
        OnboardingFenster::zeigen();
        // One dot per page: three with the folder page, two without it, as rechteSeiteNachStand()
        // checks.
        QCOMPARE(ansicht()->punkte().size(), 3);
        QVERIFY(seite<OnboardingOrdnerSeite>());
        klicken(seite<OnboardingOrdnerSeite>()->ordnerOeffnen());
        klicken(seite<OnboardingOrdnerSeite>()->beenden());
        // The whole list is compared, so opening the window must not have called any recorded
        // service either. "beenden" is just noted by the double; the test goes on with the window
        // open.
        QCOMPARE(m_o.aufrufe, (QStringList{QStringLiteral("ordner"), QStringLiteral("beenden")}));
        // Return presses the footer button.
        QTest::keyClick(m_anzeige->fenster(), Qt::Key_Return);
        QVERIFY(seite<OnboardingRechteSeite>());
        // The dots are buttons and lead straight to their page: index 2 is the third, the first
        // recording.
        klicken(qobject_cast<QAbstractButton*>(ansicht()->punkte().at(2)));
        QVERIFY(seite<OnboardingAufnahmeSeite>());
        QTest::keyClick(m_anzeige->fenster(), Qt::Key_Return);
        QTRY_COMPARE(onboardingFenster(), 0);
        QVERIFY(!s.isStored(Einstellung::onboardingErledigt.name()));
        QVERIFY(!m_o.aufrufe.contains(QStringLiteral("autostart")));
    }

    // Follows the rights page through its states. An undecided microphone offers "allow", a
    // missing accessibility right offers the request, and after that request the button to the
    // system settings takes its place. The two rights are independent and are checked one after
    // the other.
    void rechteSeiteNachStand()
    {
        m_o.p.mikrofone.recht = Erlaubnis::nichtBestimmt;
        OnboardingFenster::zeigen();
        auto* r = seite<OnboardingRechteSeite>();
        QVERIFY(r);
        QCOMPARE(ansicht()->punkte().size(), 2);
        QVERIFY(r->mikroErlauben()->isVisible());
        QVERIFY(!r->mikroEinstellungen()->isVisible());
        QVERIFY(r->axAnfragen()->isVisible());
        QVERIFY(!r->axEinstellungen()->isVisible());
        QVERIFY(r->axErklaerung()->isVisible());
        QVERIFY(r->browserTabs()->isVisible());
        // A ready engine needs no line on this page.
        QVERIFY(r->motorZeile()->isHidden());
        // The double grants the request, but the answer reaches the page later, so the test waits
        // for the button to go before it reads the row.
        klicken(r->mikroErlauben());
        QTRY_VERIFY(!r->mikroErlauben()->isVisible());
        QCOMPARE(r->mikroZeile()->zeile().titel, QStringLiteral("Mikrofon-Zugriff erteilt."));
        // Asking does not yet grant anything. The request button gives way to the settings button
        // at once, and the explanation stays until the right is really there.
        klicken(r->axAnfragen());
        QVERIFY(r->axEinstellungen()->isVisible());
        QVERIFY(!r->axAnfragen()->isVisible());
        klicken(r->browserTabs());
        QVERIFY(s.boolean(Einstellung::modusAutomatikBrowser.name()));
        // Granted, the row says so and explains nothing.
        m_o.p.hilfen.recht = true;
        // Nothing announces the grant to the page. One second on the fake clock is enough for it
        // to notice, without any real waiting.
        m_o.p.uhr.vorspulen(1s);
        QTRY_VERIFY(!r->axErklaerung()->isVisible());
        QCOMPARE(r->axZeile()->zeile().stand, OnboardingZeile::Stand::gut);
    }

    // A refused microphone brings a hint and a restart button, which need more room than the usual
    // 490. Once access is there, both the button and the extra height go again.
    void mikrofonVerweigertMachtDasFensterHoeher()
    {
        m_o.p.mikrofone.recht = Erlaubnis::verweigert;
        // The error the double gives back for a restart, so that the click below fails and has
        // something to show.
        m_o.neustartFehler = QStringLiteral("Der Neustart hat nicht geklappt");
        OnboardingFenster::zeigen();
        auto* r = seite<OnboardingRechteSeite>();
        // 550 at least, taller where the page needs it to be read whole.
        QTRY_VERIFY(m_anzeige->fenster()->height() >= 550);
        QVERIFY(r->mikroEinstellungen()->isVisible());
        QVERIFY(r->neustartHinweis()->isVisible());
        klicken(r->neustart());
        QCOMPARE(r->neustartFehler()->text(), QStringLiteral("Der Neustart hat nicht geklappt"));
        QVERIFY(r->neustartFehler()->isVisible());
        // A maximum of 0 means there is nothing to scroll. It is checked after the error line has
        // come up, so the window has to have room for that line too.
        QTRY_COMPARE(m_anzeige->fenster()->findChild<QScrollArea*>()->verticalScrollBar()->maximum(), 0);
        m_o.p.mikrofone.recht = Erlaubnis::erlaubt;
        m_o.p.uhr.vorspulen(1s);
        // Back to exactly the opening height, not merely smaller than before.
        QTRY_COMPARE(m_anzeige->fenster()->height(), 490);
        QVERIFY(!r->neustart()->isVisible());
    }

    // The first page is read whole at the size the window opens with, also on a first start while
    // the speech model still downloads; nothing waits below the fold.
    void ersteSeiteGanzSichtbar_data()
    {
        // The three flags are set on the doubles before the window opens, since the test is about
        // the first layout and not about later growth.
        QTest::addColumn<bool>("ausserhalb");
        QTest::addColumn<bool>("modellLaedt");
        QTest::addColumn<bool>("verweigert");
        QTest::addRow("Modell bereit") << false << false << false;
        QTest::addRow("Mikrofon verweigert") << false << false << true;
        QTest::addRow("Modell lädt") << false << true << false;
        QTest::addRow("Modell lädt, Mikrofon verweigert") << false << true << true;
        QTest::addRow("Programme-Ordner") << true << true << false;
    }
    void ersteSeiteGanzSichtbar()
    {
        QFETCH(bool, ausserhalb);
        QFETCH(bool, modellLaedt);
        QFETCH(bool, verweigert);
        m_o.ausserhalb = ausserhalb;
        m_o.p.mikrofone.recht = verweigert ? Erlaubnis::verweigert : Erlaubnis::nichtBestimmt;
        // With no readiness set the engine counts as ready and its row stays hidden on this page.
        // A running download adds the row and with it height.
        if (modellLaedt)
            m_o.bereitschaft = OnboardingZeile{OnboardingZeile::Stand::laeuft,
                                               QStringLiteral("Sprachmodell wird geladen … 37 % von rund 142 MB")};
        OnboardingFenster::zeigen();
        QWidget* fenster = m_anzeige->fenster();
        // Lets pending layout passes finish; the sizes read below could otherwise be those from
        // before the layout.
        QApplication::processEvents();
        QCOMPARE(fenster->width(), 520);
        QVERIFY(fenster->height() >= (verweigert ? 550 : 490));
        // Just the plain case has a fixed height. The other rows may grow as far as their text
        // needs and are held to a minimum.
        if (!modellLaedt && !verweigert)
            QCOMPARE(fenster->height(), 490);
        auto* bereich = fenster->findChild<QScrollArea*>();
        QCOMPARE(bereich->verticalScrollBar()->maximum(), 0);
        // The page's last line ends inside what the scroll area shows.
        int unten = 0;
        // Finds the lowest edge among the page's visible direct children, in the coordinates of
        // the scroll area's viewport. Hidden children are left out because they take no part in
        // the layout.
        for (QWidget* w : ansicht()->seite()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w->isVisible())
                unten = std::max(unten, w->mapTo(bereich->viewport(), QPoint(0, w->height())).y());
        }
        // unten is the line just below the last pixel, so equal is still fully visible: in a
        // viewport 400 high, 400 fits and 401 is cut off. This does not rely on the scroll bar's
        // range checked above.
        QVERIFY2(unten <= bereich->viewport()->height(),
                 qPrintable(QStringLiteral("%1 > %2").arg(unten).arg(bereich->viewport()->height())));
        if (!ausserhalb)
            QVERIFY(seite<OnboardingRechteSeite>()->browserTabs()->isVisible());
    }

    // With the automatic modes switched off, the switch for browser tabs has nothing to act on and
    // is not offered. The folder page is step 0 here, so the rights page is step 1.
    void ohneAutomatikKeinBrowserSchalter()
    {
        s.set(Einstellung::modusAutomatikAus.name(), true);
        m_o.ausserhalb = true;
        OnboardingFenster::zeigen();
        zustand().setSchritt(1);
        auto* r = seite<OnboardingRechteSeite>();
        QVERIFY(!r->browserTabs()->isVisible());
        // Outside an installed place: the hint only.
        QVERIFY(r->axSpaeter()->isVisible());
        // Neither of the two buttons for the accessibility right may show beside the hint.
        QVERIFY(!r->axAnfragen()->isVisible() && !r->axEinstellungen()->isVisible());
    }

    // Takes the recording page through its life: without a microphone it shows the way back
    // instead of the instructions, and with one it shows the placeholder, a shortcut conflict and
    // at last a delivered text.
    void ersteAufnahme()
    {
        m_o.p.mikrofone.recht = Erlaubnis::verweigert;
        OnboardingFenster::zeigen();
        zustand().setSchritt(1);
        auto* a = seite<OnboardingAufnahmeSeite>();
        QVERIFY(a);
        // Opening this page runs the check for programs that hold the same shortcut, which the
        // double notes as "nachbarn".
        QVERIFY(m_o.aufrufe.contains(QStringLiteral("nachbarn")));
        QVERIFY(!a->anleitung()->isVisible());
        QVERIFY(a->ohneMikrofon()->isVisible());
        klicken(a->zurueck());
        QVERIFY(seite<OnboardingRechteSeite>());

        m_o.p.mikrofone.recht = Erlaubnis::erlaubt;
        m_o.p.uhr.vorspulen(1s);
        // The step is changed after the state has taken up the grant, so the page is opened with
        // the right already there.
        QTRY_VERIFY(zustand().mikroErlaubt());
        zustand().setSchritt(1);
        // Fetched anew: the earlier pointer belongs to the page that was left by the way back.
        a = seite<OnboardingAufnahmeSeite>();
        QVERIFY(a->anleitung()->isVisible());
        QCOMPARE(a->vorschau()->text(), QStringLiteral("Hier erscheint dein Diktat …"));
        QVERIFY(a->vorschau()->platzhalter());
        QVERIFY(a->kuerzelHinweis()->text().isEmpty());
        // The conflict turns up while the page is open and has to appear without leaving and
        // opening it again.
        m_o.konflikt =
            QStringLiteral("Alt+Space ist schon belegt, z. B. von Raycast oder ChatGPT — wähle ein anderes Kürzel.");
        m_o.p.uhr.vorspulen(1s);
        QTRY_COMPARE(a->kuerzelHinweis()->text(), *m_o.konflikt);
        QVERIFY(a->kuerzelHinweis()->isVisible());
        // Checks just the end, so the name of the engine in front of it does not matter.
        QVERIFY(a->motorZeile()->zeile().titel.endsWith(QStringLiteral(": bereit.")));

        // A delivered text longer than three lines keeps its end.
        m_o.p.c->zustellung().stand().letztesPoliert = QStringLiteral("Anfang ") +
                                                       QString(60, u'x').replace(u'x', QStringLiteral("wort ")) +
                                                       QStringLiteral("Ende.");
        // The text is 7 + 60 × 5 + 5 = 312 characters long: each of the 60 x is replaced by "wort
        // " to repeat the word. The preview must show "Ende." and put the ellipsis in front, in
        // place of "Anfang".
        m_o.p.uhr.vorspulen(1s);
        QTRY_VERIFY(a->vorschau()->sichtbarerText().endsWith(QStringLiteral("Ende.")));
        QVERIFY(a->vorschau()->sichtbarerText().startsWith(QStringLiteral("…")));
        QVERIFY(!a->vorschau()->platzhalter());
    }

    // The set-up window's shortcut field behaves as the settings': by Tab, letters and Escape record
    // nothing (Escape closes the window), Return starts a recording instead of pressing "Fertig";
    // after a click a bare key is refused with the message in the hint line, Ctrl+Alt+D is stored
    // (and the conflict check runs), Escape keeps the old one, a taken combination is refused with
    // the action's name. The field shows its whole text.
    void kuerzelfeldNimmtNurAufWennGefragt()
    {
        m_o.p.mikrofone.recht = Erlaubnis::erlaubt;
        // The setting that holds the dictation shortcut. As long as it is not stored, nothing has
        // been recorded.
        const QString schluessel = Kurzbefehle::speicherSchluessel(QStringLiteral("diktat"));
        OnboardingFenster::zeigen();
        zustand().setSchritt(1);
        QWidget* fenster = m_anzeige->fenster();
        QApplication::setActiveWindow(fenster);
        QVERIFY(QTest::qWaitForWindowActive(fenster));
        auto* a = seite<OnboardingAufnahmeSeite>();
        QVERIFY(a);
        KurzbefehlRekorder* rekorder = a->rekorder();
        // Sends the key to whatever has the focus at that moment, so a focus that moved by mistake
        // shows up as a failed check. Events are processed afterwards so that queued reactions are
        // done before the next line looks.
        const auto taste = [](Qt::Key t, Qt::KeyboardModifiers mit = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), t, mit);
            QCoreApplication::processEvents();
        };

        // By Tab into the field.
        ansicht()->weiterKnopf()->setFocus(Qt::TabFocusReason);
        // Bounded at 30, so a field that Tab cannot reach fails the comparison below instead of
        // looping for ever.
        for (int i = 0; i < 30 && QApplication::focusWidget() != rekorder; ++i)
            taste(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rekorder));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
        // The same combination is accepted further down after a click, so the field's recording
        // state alone makes the difference. Having the focus must not pause the shortcuts either.
        taste(Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(!rekorder->nimmtAuf());
        QVERIFY(!s.isStored(schluessel));
        QVERIFY(!m_o.kurz->istPausiert());
        // Return records instead of pressing "Fertig"; Escape ends that, the window stays.
        taste(Qt::Key_Return);
        QVERIFY(rekorder->nimmtAuf());
        QCOMPARE(rekorder->platzhalter(), QStringLiteral("Neues Tastenkürzel drücken …"));
        // "autostart" would be on the list if Return had reached the footer button and finished
        // the onboarding.
        QVERIFY(!m_o.aufrufe.contains(QStringLiteral("autostart")));
        taste(Qt::Key_Escape);
        QVERIFY(!rekorder->nimmtAuf());
        QVERIFY(OnboardingFenster::offen());
        QVERIFY(!s.isStored(schluessel));

        // A click, then "b": refused, said under the row; the old shortcut stays.
        const int pruefungen = m_o.aufrufe.count(QStringLiteral("nachbarn"));
        QTest::mouseClick(rekorder->feld(), Qt::LeftButton, {}, QPoint(8, rekorder->feld()->height() / 2));
        QVERIFY(rekorder->nimmtAuf());
        // The refusal does not end the recording: the next combination is taken without another
        // click.
        taste(Qt::Key_B);
        QCOMPARE(a->kuerzelHinweis()->text(), QStringLiteral("Bitte mit Strg, Alt oder Super kombinieren."));
        QVERIFY(a->kuerzelHinweis()->isVisible());
        QVERIFY(!s.isStored(schluessel));
        // Ctrl+Alt+D: stored, the hint goes, the conflict check runs.
        taste(Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(s.string(schluessel), std::optional<QString>(QStringLiteral("Ctrl+Alt+D")));
        QVERIFY(a->kuerzelHinweis()->text().isEmpty());
        // Exactly one further check, for the one shortcut that was stored. The refused attempt
        // before it did not start any.
        QCOMPARE(m_o.aufrufe.count(QStringLiteral("nachbarn")), pruefungen + 1);
        // A click, then Escape: kept.
        QTest::mouseClick(rekorder->feld(), Qt::LeftButton, {}, QPoint(8, rekorder->feld()->height() / 2));
        taste(Qt::Key_Escape);
        QCOMPARE(s.string(schluessel), std::optional<QString>(QStringLiteral("Ctrl+Alt+D")));
        QVERIFY(OnboardingFenster::offen());
        // The edit key's combination: refused with its name.
        QTest::mouseClick(rekorder->feld(), Qt::LeftButton, {}, QPoint(8, rekorder->feld()->height() / 2));
        // Refused because another action holds it. The count of checks stays as it was, and the
        // field goes on recording until the Escape below, which also clears the message.
        taste(Qt::Key_Space, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(a->kuerzelHinweis()->text(), QStringLiteral("Schon vergeben für „Markierten Text bearbeiten“."));
        QCOMPARE(s.string(schluessel), std::optional<QString>(QStringLiteral("Ctrl+Alt+D")));
        QCOMPARE(m_o.aufrufe.count(QStringLiteral("nachbarn")), pruefungen + 1);
        taste(Qt::Key_Escape);
        QVERIFY(!rekorder->nimmtAuf());
        QVERIFY(a->kuerzelHinweis()->text().isEmpty());
        // A long shortcut shows whole.
        m_o.kurz->setzen(QStringLiteral("diktat"),
                         QKeyCombination(Qt::MetaModifier | Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier,
                                         Qt::Key_Backspace));
        // This time the shortcut is set from outside the field, which has to pick up the change by
        // itself.
        QCoreApplication::processEvents();
        QCOMPARE(rekorder->feldText(), QStringLiteral("Meta+Ctrl+Alt+Shift+Backspace"));
        QVERIFY(Zeilenfeld::zeigtGanz(rekorder->feld()));

        // Escape while the field merely has the focus closes the window, and is no shortcut.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rekorder));
        taste(Qt::Key_Escape);
        QTRY_COMPARE(onboardingFenster(), 0);
        // Escape must not end up stored as the shortcut of another action either.
        QVERIFY(!s.isStored(Kurzbefehle::speicherSchluessel(QStringLiteral("abbrechen"))));
    }

    // The speech model could not be fetched: the first-recording page names why (the engine row)
    // and offers the ways on; the key field's Return saves the key and presses nothing else.
    void auswegAufDerErstenAufnahme()
    {
        // Two separate settings: modellFehlt says that the model is missing, bereitschaft gives
        // the row its state and the reason to show.
        m_o.modellFehlt = true;
        m_o.bereitschaft = OnboardingZeile{OnboardingZeile::Stand::problem,
                                           QStringLiteral("Sprachmodell nicht geladen — keine Verbindung zum "
                                                          "Download-Server")};
        OnboardingFenster::zeigen();
        auto* r = seite<OnboardingRechteSeite>();
        QVERIFY(r->motorZeile()->isVisible());
        // The row puts the engine's name in front of the readiness text; the reason itself is
        // passed on word for word.
        QCOMPARE(r->motorZeile()->zeile().titel,
                 QStringLiteral("Geräte-Erkennung: Sprachmodell nicht geladen — keine Verbindung zum Download-Server"));
        QVERIFY(r->willkommen()->text().contains(QStringLiteral("Sprachmodell (rund 142 MB)")));
        zustand().setSchritt(1);
        auto* a = seite<OnboardingAufnahmeSeite>();
        QVERIFY(a->ausweg()->isVisible());
        QCOMPARE(a->motorZeile()->zeile().stand, OnboardingZeile::Stand::problem);
        // "Erneut versuchen" shows that it runs, then how it ended and when, so a retry that fails
        // as before still shows that it ran.
        m_o.pruefungHalten = true;
        m_o.pruefFehler = QStringLiteral("Sprachmodell nicht geladen — keine Verbindung zum Download-Server");
        klicken(a->ausweg()->erneutKnopf());
        QCOMPARE(m_o.aufrufe.count(QStringLiteral("sprachmodell")), 1);
        QTRY_COMPARE(a->ausweg()->dateiMeldung()->text(), QStringLiteral("Das Sprachmodell wird erneut geholt …"));
        QVERIFY(a->ausweg()->dateiMeldung()->isVisible());
        QVERIFY(!a->ausweg()->erneutKnopf()->isEnabled());
        // The clock moves on while the retry is still held, and um is read afterwards. The message
        // must therefore name the end of the attempt: begun at 12:00:00, it reports 12:00:03.
        m_o.p.uhr.vorspulen(3s);
        const QString um = m_o.p.uhr.jetzt().toLocalTime().toString(QStringLiteral("HH:mm:ss"));
        // Lets the held retry end, now with the error set above.
        m_o.freigabe.start(0);
        QTRY_COMPARE(a->ausweg()->dateiMeldung()->text(),
                     QStringLiteral("Erneut versucht um %1 Uhr — wieder ohne Erfolg: Sprachmodell nicht geladen — "
                                    "keine Verbindung zum Download-Server")
                         .arg(um));
        QVERIFY(a->ausweg()->erneutKnopf()->isEnabled());
        // Switched off again so that nothing later in this test is held.
        m_o.pruefungHalten = false;

        QLineEdit* feld = a->ausweg()->schluesselFeld();
        QVERIFY(feld->isVisible());
        QVERIFY(feld->placeholderText().startsWith(QStringLiteral("z. B. ")));
        feld->setFocus();
        QTest::keyClicks(feld, QStringLiteral("sk-proj-fenster1234"));
        QTest::keyClick(feld, Qt::Key_Return);
        // The engine changes to the cloud after the key has been checked, hence the wait. The key
        // must have been checked exactly once and then be in the key store under the cloud
        // account.
        QTRY_COMPARE(MacMotor::aktuell(), MacMotor(MacMotor::cloud));
        QCOMPARE(m_o.geprueft, QStringList{QStringLiteral("sk-proj-fenster1234")});
        QCOMPARE(m_o.p.tresor.eintraege.value(Keychain::cloudKonto()), QByteArray("sk-proj-fenster1234"));
        // Return went to the field, not to "Fertig".
        QVERIFY(OnboardingFenster::offen());
        QVERIFY(!m_o.aufrufe.contains(QStringLiteral("autostart")));
        QTRY_VERIFY(a->ausweg()->schluesselMeldung()->isVisible());
        // The message identifies the key by its last four characters.
        QVERIFY(a->ausweg()->schluesselMeldung()->text().contains(QStringLiteral("(endet auf …1234)")));
        QVERIFY(a->ausweg()->schluesselMeldung()->text().contains(QStringLiteral("Cloud-Erkennung ist jetzt dein")));
        // The cloud now dictates: the ways go, their message stays.
        m_o.bereitschaft.reset();
        m_o.p.uhr.vorspulen(1s);
        QTRY_VERIFY(!a->ausweg()->schluesselFeld()->isVisible());
        QVERIFY(a->ausweg()->isVisible());
        QVERIFY(a->ausweg()->schluesselMeldung()->isVisible());
        QCOMPARE(a->motorZeile()->zeile().titel, QStringLiteral("Cloud (eigener Schlüssel): bereit."));
    }

    // Any text ends in bounded steps, whatever runs without a break point it holds: at most three
    // lines, each within the width, a word wider than the box broken across them; a dictation keeps
    // its end, a placeholder (a status, a hint, an error) its beginning; what fits is shown whole.
    void vorschauSchneidetJedenText_data()
    {
        // For each length there are six texts: the run alone, between spaces, after a word, as a
        // path inside a sentence, after line breaks, and followed by a path.
        QTest::addColumn<QString>("text");
        for (const int n : {40, 61, 90, 150, 300}) {
            const QString x(n, u'x');
            // The path is grown in pieces and then cut to exactly n characters. The base has 40
            // and a piece 33, so n = 61 goes from 40 to 73 and is cut to 61, while n = 40 takes
            // the base as it is.
            QString pfad = QStringLiteral("/home/ich/.local/share/Wortfang/Modelle/");
            while (pfad.size() < n)
                pfad += QStringLiteral("ggml-large-v3-turbo-q5_0.bin.part");
            pfad.truncate(n);
            QTest::addRow("%d allein", n) << x;
            // The explicit QString turns the joined parts into the type the column was declared
            // with.
            QTest::addRow("%d mit Leerzeichen", n) << QString(u' ' + x + u' ');
            QTest::addRow("%d nach Hallo", n) << QString(QStringLiteral("Hallo ") + x);
            QTest::addRow("%d mitten im Satz", n)
                << QString(QStringLiteral("Der Pfad ") + pfad + QStringLiteral(" fehlt."));
            QTest::addRow("%d nach Zeilen", n)
                << QString(QStringLiteral("Erste Zeile\nZweite Zeile\r\nDritte Zeile\n") + x);
            QTest::addRow("%d zweimal", n) << QString(x + u' ' + pfad);
        }
        QTest::addRow("kurz") << QStringLiteral("Hallo Welt.");
        QTest::addRow("leer") << QString();
    }
    // Calls the cutting function directly, without a window, for three widths and both ends, so
    // each text is cut six times.
    void vorschauSchneidetJedenText()
    {
        QFETCH(QString, text);
        // Measuring has to use the very font that is passed to the cutting, or the width check
        // below would mean nothing.
        const QFont schrift = WerkbankAussehen::schrift(13);
        const QFontMetrics masse(schrift);
        // Cutting may add line breaks inside a word and drop spaces at the edges. With the
        // whitespace and the ellipsis taken out, just the characters and their order are compared.
        const auto ohneLeerraum = [](QString t) {
            t.remove(QChar(0x2026));
            t.remove(QRegularExpression(QStringLiteral("\\s")));
            return t;
        };
        const QString alles = ohneLeerraum(text);
        // The narrow widths force breaks inside words, the wide one lets short texts through
        // whole.
        for (const int breite : {460, 120, 24}) {
            for (const auto ende : {OnboardingVorschau::Ende::anfang, OnboardingVorschau::Ende::schluss}) {
                // Names the width and the end in the failure message, since one data row runs
                // through six cuts.
                const QString ort = QStringLiteral("Breite %1, %2").arg(breite).arg(int(ende));
                const QString sichtbar = OnboardingVorschau::zuschneiden(text, schrift, breite, 3, ende);
                // An empty text splits into one empty line. It passes the width check and then
                // counts as shown whole.
                const QStringList zeilen = sichtbar.split(u'\n');
                QVERIFY2(zeilen.size() <= 3, qPrintable(ort));
                for (const QString& z : zeilen)
                    QVERIFY2(masse.horizontalAdvance(z) <= breite, qPrintable(ort + u' ' + z));
                // No ellipsis is a promise that nothing is missing, so all characters of the text
                // must be there.
                if (!sichtbar.contains(QChar(0x2026))) {
                    QVERIFY2(ohneLeerraum(sichtbar) == alles, qPrintable(ort));
                    continue;
                }
                // Cut: what is shown is the kept end of the text, the ellipsis on the other side.
                if (ende == OnboardingVorschau::Ende::anfang) {
                    QVERIFY2(zeilen.last().endsWith(QChar(0x2026)), qPrintable(ort));
                    QVERIFY2(alles.startsWith(ohneLeerraum(sichtbar)), qPrintable(ort));
                } else {
                    QVERIFY2(zeilen.first().startsWith(QChar(0x2026)), qPrintable(ort));
                    QVERIFY2(alles.endsWith(ohneLeerraum(sichtbar)), qPrintable(ort));
                }
            }
        }
    }

    // A first recording that returned a long run without spaces: the page opens again and again
    // and the preview shows it cut in three lines.
    void langesWortInDerVorschau()
    {
        const QString lang = QStringLiteral("Hallo ") + QString(300, u'x');
        // The text is there before the window opens, so the page has to cut it while it is being
        // built and not on a later update.
        m_o.p.c->zustellung().stand().letztesPoliert = lang;
        OnboardingFenster::zeigen();
        // Going to step 0 and back to step 1 opens the page anew in each round.
        for (int runde = 0; runde < 2; ++runde) {
            zustand().setSchritt(0);
            zustand().setSchritt(1);
            auto* a = seite<OnboardingAufnahmeSeite>();
            QVERIFY(a);
            QApplication::processEvents();
            const QString sichtbar = a->vorschau()->sichtbarerText();
            QVERIFY(sichtbar.startsWith(QChar(0x2026)));
            QVERIFY(sichtbar.endsWith(u'x'));
            // Two line breaks are three lines, so the preview uses its full height.
            QCOMPARE(sichtbar.count(u'\n'), 2);
            // The cut concerns the display alone; text() still holds the dictation whole.
            QCOMPARE(a->vorschau()->text(), lang);
        }
    }

    // An error in the preview shows whole, the box growing for it, also on the page without a speech
    // model: its cause first, what to do at its end.
    void fehlerStehtGanzInDerVorschau()
    {
        m_o.p.mikrofone.recht = Erlaubnis::erlaubt;
        m_o.modellFehlt = true;
        m_o.bereitschaft = OnboardingZeile{OnboardingZeile::Stand::problem, QStringLiteral("Sprachmodell fehlt")};
        OnboardingFenster::zeigen();
        zustand().setSchritt(1);
        auto* a = seite<OnboardingAufnahmeSeite>();
        const QString kurz = QStringLiteral("Kein Mikrofon gefunden — schließ eines an oder wähl eines im Menü.");
        // The preview breaks its lines itself, so the texts are compared without any whitespace.
        const auto ohneLeerraum = [](QString t) { return t.remove(QRegularExpression(QStringLiteral("\\s"))); };
        const QString meldung =
            QStringLiteral("Sprachmodell nicht geladen — keine Verbindung zum Download-Server — der Server wurde nicht "
                           "gefunden, Netz prüfen. Weiter unter Einstellungen → Erkennung: erneut versuchen, eine "
                           "Modelldatei wählen oder die Cloud-Erkennung mit eigenem Schlüssel.");
        // The texts grow on the same open page: one sentence, the long message, then that message
        // twice. The box therefore has to adjust each time to a new height, not just find one when
        // the page is built.
        for (const QString& fehler : {kurz, meldung, QString(meldung + u' ' + meldung)}) {
            // Puts the dictation into its error phase, from which the preview takes its text.
            m_o.p.c->endphase(MacDiktatPhase::fehler(fehler), 30);
            QTRY_COMPARE(a->vorschau()->text(), fehler);
            // Errors count as placeholder text and not as a dictation. If one had to be cut, it
            // would keep its beginning.
            QVERIFY(a->vorschau()->platzhalter());
            const QString sichtbar = a->vorschau()->sichtbarerText();
            QVERIFY2(!sichtbar.contains(QChar(0x2026)), qPrintable(sichtbar));
            QCOMPARE(ohneLeerraum(sichtbar), ohneLeerraum(fehler));
            // All its lines inside the box, and the page goes on below the box.
            const QLabel* etikett = a->vorschau()->findChild<QLabel*>();
            QVERIFY(etikett);
            // heightForWidth() is the height the wrapped text needs at the label's present width;
            // a smaller label would cut off its last lines. The wait gives the layout time to
            // grow.
            QTRY_VERIFY(etikett->height() >= etikett->heightForWidth(etikett->width()));
            QVERIFY(a->vorschau()->rect().contains(etikett->geometry()));
            QVERIFY(a->motorZeile()->geometry().top() > a->vorschau()->geometry().bottom());
        }
    }

    // The 20-second hint has its room from the start: when it comes, the preview stays where it was.
    void zeitNetzHinweisVerschiebtNichts()
    {
        m_o.p.mikrofone.recht = Erlaubnis::erlaubt;
        OnboardingFenster::zeigen();
        zustand().setSchritt(1);
        auto* a = seite<OnboardingAufnahmeSeite>();
        QApplication::processEvents();
        QVERIFY(a->kuerzelHinweis()->text().isEmpty());
        // Measured relative to the page, so a move of the window itself would not count.
        const QPoint vorher = a->vorschau()->mapTo(a, QPoint(0, 0));
        const int hoeheVorher = a->sizeHint().height();
        // One second past the limit, so the hint is due. The empty label must already have held
        // its room, or the preview would move down and the page would want more height.
        m_o.p.uhr.vorspulen(21s);
        QTRY_COMPARE(a->kuerzelHinweis()->text(), OnboardingZustand::zeitNetzText());
        QApplication::processEvents();
        QCOMPARE(a->vorschau()->mapTo(a, QPoint(0, 0)), vorher);
        QCOMPARE(a->sizeHint().height(), hoeheVorher);
        // The hint in its whole height.
        QVERIFY(a->kuerzelHinweis()->height() >= a->kuerzelHinweis()
                                                     ->fontMetrics()
                                                     .boundingRect(QRect(0, 0, a->kuerzelHinweis()->width(), 1000),
                                                                   Qt::TextWordWrap, OnboardingZustand::zeitNetzText())
                                                     .height());
    }

    // Every Tab stop of every page shows that it has the focus: the control looks different while
    // it has it. The scroll area and the page dots were stops that showed nothing.
    void jederTabStoppZeigtDenFokus_data()
    {
        QTest::addColumn<bool>("ausserhalb");
        // Not simply a step number: 2 stands for step 1 without a speech model and is turned into
        // that by the test.
        QTest::addColumn<int>("schritt");
        QTest::addRow("Programme-Ordner") << true << 0;
        QTest::addRow("Rechte") << false << 0;
        QTest::addRow("Erste Aufnahme") << false << 1;
        QTest::addRow("Erste Aufnahme ohne Modell") << false << 2;
    }
    void jederTabStoppZeigtDenFokus()
    {
        QFETCH(bool, ausserhalb);
        QFETCH(int, schritt);
        m_o.ausserhalb = ausserhalb;
        m_o.p.mikrofone.recht = Erlaubnis::nichtBestimmt;
        // QFETCH makes a local copy, so schritt can be changed here without touching the data row.
        if (schritt == 2) {
            m_o.p.mikrofone.recht = Erlaubnis::erlaubt;
            m_o.modellFehlt = true;
            m_o.bereitschaft = OnboardingZeile{OnboardingZeile::Stand::problem, QStringLiteral("Sprachmodell fehlt")};
            schritt = 1;
        }
        OnboardingFenster::zeigen();
        zustand().setSchritt(schritt);
        QWidget* fenster = m_anzeige->fenster();
        QApplication::setActiveWindow(fenster);
        QVERIFY(QTest::qWaitForWindowActive(fenster));
        // Starts from the footer button, which exists on every page of these rows, and with the
        // Tab reason, as if the user had come to it by key.
        ansicht()->weiterKnopf()->setFocus(Qt::TabFocusReason);
        QList<QWidget*> besucht;
        QWidget* vorige = nullptr;
        QImage vorigesMitFokus;
        // Each stop is pictured while it has the focus and again after Tab has moved on; equal
        // pictures mean that the focus did not show. With stops A, B and C, the fourth Tab comes
        // back to A, compares C and ends the loop. The limit of 60 stops a chain that never
        // closes.
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* jetzt = QApplication::focusWidget();
            QVERIFY(jetzt);
            if (vorige) {
                // Class, accessible name and object name together, so that a failure tells which
                // control it was.
                const QString name = QString::fromLatin1(vorige->metaObject()->className()) + u' ' +
                                     vorige->accessibleName() + u' ' + vorige->objectName();
                QVERIFY2(vorige->grab().toImage() != vorigesMitFokus,
                         qPrintable(QStringLiteral("kein Fokus: ") + name));
            }
            // Comes after the comparison, so the last stop of the round is checked too before the
            // loop ends.
            if (besucht.contains(jetzt))
                break;
            besucht.append(jetzt);
            vorige = jetzt;
            vorigesMitFokus = jetzt->grab().toImage();
        }
        // Guards against a pass by default: a focus that hardly moves would leave next to nothing
        // to compare.
        QVERIFY(besucht.size() > 2);
        QVERIFY(!besucht.contains(fenster->findChild<QScrollArea*>()));
    }

    void bildschirmfotos_data()
    {
        QTest::addColumn<Erscheinung>("erscheinung");
        // The index in the three-page list; 3: the welcome page while the model downloads, 4: the first
        // recording without a model.
        QTest::addColumn<int>("seite");
        for (const Erscheinung e : {Erscheinung::hell, Erscheinung::dunkel}) {
            QTest::addRow("ordner-%s", qPrintable(Bildvergleich::nameVon(e))) << e << 0;
            QTest::addRow("rechte-%s", qPrintable(Bildvergleich::nameVon(e))) << e << 1;
            QTest::addRow("aufnahme-%s", qPrintable(Bildvergleich::nameVon(e))) << e << 2;
            QTest::addRow("download-%s", qPrintable(Bildvergleich::nameVon(e))) << e << 3;
            QTest::addRow("ausweg-%s", qPrintable(Bildvergleich::nameVon(e))) << e << 4;
        }
    }
    // Sets up the doubles for one picture, opens the window, forces light or dark and compares it
    // under the name of page and appearance.
    void bildschirmfotos()
    {
        QFETCH(Erscheinung, erscheinung);
        QFETCH(int, seite);
        // The folder page exists just for the first picture. The others run in the two-page list,
        // which is why their step is one lower than their place in the three-page list.
        m_o.ausserhalb = seite == 0;
        m_o.p.mikrofone.recht = Erlaubnis::nichtBestimmt;
        s.set(Einstellung::mitschriftOrdner.name(), QStringLiteral("/tmp/Wortfang-Mitschrift"));
        if (seite == 3)
            m_o.bereitschaft = OnboardingZeile{OnboardingZeile::Stand::laeuft,
                                               QStringLiteral("Sprachmodell wird geladen … 37 % von rund 142 MB")};
        if (seite == 4) {
            m_o.p.mikrofone.recht = Erlaubnis::erlaubt;
            m_o.modellFehlt = true;
            m_o.bereitschaft = OnboardingZeile{OnboardingZeile::Stand::problem,
                                               QStringLiteral("Sprachmodell nicht geladen — keine Verbindung zum "
                                                              "Download-Server")};
        }
        OnboardingFenster::zeigen();
        // Turns the picture number into a step: 0 is the folder page, 1 and 3 are the rights page
        // at step 0 of the shorter list, 2 and 4 the recording page at step 1.
        static const int schritte[] = {0, 0, 1, 0, 1};
        zustand().setSchritt(schritte[seite]);
        QWidget* fenster = m_anzeige->fenster();
        WerkbankAussehen::erzwingen(fenster, erscheinung);
        // A focus frame or a blinking cursor would otherwise get into the picture.
        if (QWidget* f = QApplication::focusWidget())
            f->clearFocus();
        // A new page's scroll area settles its bars in posted layout passes.
        QApplication::processEvents();
        if (seite == 4) {
            // Scrolled as far as a user scrolls to reach the ways on.
            auto* bereich = fenster->findChild<QScrollArea*>();
            auto* aufnahme = qobject_cast<OnboardingAufnahmeSeite*>(ansicht()->seite());
            // The margins are 0 across and 12 down, so the key field does not sit right at the
            // edge of the visible part.
            bereich->ensureWidgetVisible(aufnahme->ausweg()->schluesselFeld(), 0, 12);
            QApplication::processEvents();
        }
        // In the order of the picture numbers, so number 3 becomes "onboarding-download-" followed
        // by the appearance. A new picture needs an entry here, in schritte and in the data rows.
        static const char* namen[] = {"ordner", "rechte", "aufnahme", "download", "ausweg"};
        BILD_PRUEFEN(
            fenster,
            QStringLiteral("onboarding-%1-%2").arg(QLatin1String(namen[seite]), Bildvergleich::nameVon(erscheinung)));
    }
};

// The class with Q_OBJECT stands in this source file and not in a header, so the moc output is
// included after it to supply its meta-object, through which Qt Test finds the slots.
WORTFANG_TEST_WIDGET_MAIN(TestOnboardingFenster)
#include "tst_OnboardingFenster.moc"
