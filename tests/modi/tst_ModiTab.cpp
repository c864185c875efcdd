/*
 * Works the modes tab through synthetic clicks and key strokes and reads the outcome back from its
 * widgets and from the stored settings. The route double and the clock are members whose addresses
 * go into the tab, while the settings are the shared standard store; init() puts them into a known
 * state before a test begins. A test then usually fills settings and route readiness first and
 * builds the window afterwards, so that the tab finds them on construction. Direct effects of a
 * click or key are compared at once; what arrives through the event loop, such as probe results,
 * focus or the end of an animation, is awaited with QTRY.
 */
#include "Bildvergleich.h"
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestPoliturWege.h"
#include "TestUhr.h"

#include "erscheinung/Farbpalette.h"
#include "grund/EigenerModus.h"
#include "grund/Einstellungsschluessel.h"
#include "modi/ModiTabZustand.h"
#include "modi/ansicht/ModiAnlegenKnopf.h"
#include "modi/ansicht/ModiKopf.h"
#include "modi/ansicht/ModiMessfenster.h"
#include "modi/ansicht/ModiNamensfeld.h"
#include "modi/ansicht/ModiSpalte.h"
#include "modi/ansicht/ModiSymbolTaste.h"
#include "modi/ansicht/ModiTab.h"
#include "modi/ansicht/ModiTextfeld.h"
#include "werkbank/WerkbankAussehen.h"
#include "werkbank/WerkbankFusstext.h"
#include "werkbank/WerkbankTaste.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QVariantAnimation>

#include <memory>

// Erscheinung is a column type in the screenshot tables, and QtTest handles columns by metatype.
// The macro has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(Erscheinung)

using namespace std::chrono_literals;

namespace {

// Types `text` key by key, as a keyboard with these letters does (QTest's own typing knows only
// ASCII letters): each key with its code and its text.
void tippen(QWidget* feld, const QString& text)
{
    // The code comes from the upper-case letter, since Qt's key codes for Latin letters equal
    // those Unicode values: "f" gives 0x46, Key_F, and "ä" gives 0xC4, Key_Adiaeresis. "ß" has no
    // single upper-case character in QChar::toUpper() and stays 0xDF, Key_ssharp. The text is sent
    // as written, in lower case, so upper-casing is left to the field.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, feld, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
}

// Delivers press and release at the widget's centre before it returns, so the next line can check
// what the click did directly. The centre comes from the current geometry, hence the widget must
// exist and be laid out.
void klicken(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// No animation of the kit is running any more.
bool ruhig(QWidget* fenster)
{
    // The search is recursive, so it finds animations owned by nested widgets too. One without a
    // parent below `fenster` would not be noticed, and a paused one counts as calm.
    for (const QVariantAnimation* a : fenster->findChildren<QVariantAnimation*>()) {
        if (a->state() == QAbstractAnimation::Running)
            return false;
    }
    return true;
}

// Takes the colour from the palette, not from painted pixels. QWidget picks the colour group by
// the widget's present state, so a disabled widget may answer with another colour for the same
// role.
QColor textFarbe(QWidget* w, QPalette::ColorRole rolle)
{
    return w->palette().color(rolle);
}

} // namespace

// The modes tab offscreen on a double of the polish routes: the route check's underline and hints,
// header readings, counters, the add, arm and delete flow, the probe button, and screenshots of a
// filled tab in both appearances.
class TestModiTab : public QObject {
    Q_OBJECT

    UserDefaults& s = UserDefaults::standard();
    // The tab works on pointers to this double and to the clock, so both must outlive it. They do:
    // the window is a local of the test function and is gone before init() assigns a fresh double
    // to the same object.
    TestPoliturWege m_wege;
    // One clock for the whole run. It is moved on between tests, not set back.
    TestUhr m_uhr;

    // The tab in a window of the settings window's width, in an appearance.
    std::unique_ptr<QWidget> fenster(ModiTab*& tab, Erscheinung e = Erscheinung::hell, int hoehe = 700)
    {
        // The caller must keep the returned window for as long as it uses `tab`: the tab is a
        // child of this widget and is deleted with it, which would leave the reference parameter's
        // pointer dangling.
        auto w = std::make_unique<QWidget>();
        QPalette p = w->palette();
        p.setColor(QPalette::Window, Farbpalette::grund().fuer(e));
        w->setPalette(p);
        w->setAutoFillBackground(true);
        auto* stapel = new QVBoxLayout(w.get());
        stapel->setContentsMargins(0, 0, 0, 0);
        tab = new ModiTab(ModiMusterplatte::Dienste{&m_wege, &m_uhr}, nullptr, w.get());
        stapel->addWidget(tab);
        // Appearance and size are settled before show(), so the first painting already has both.
        // Showing also activates the layout, which is why tests can read widths and heights right
        // after this function.
        WerkbankAussehen::erzwingen(w.get(), e);
        w->resize(560, hoehe);
        w->show();
        return w;
    }

private Q_SLOTS:
    // QtTest calls this before a test function and, where there is a data table, again before each
    // row, so rows don't inherit settings or route behaviour from one another.
    void init()
    {
        standardLeeren();
        // Drops whatever the previous test left in the double: its own dispatch function, held
        // calls and readiness entries.
        m_wege = TestPoliturWege();
        // The starting point is a local model that is not ready. Tests that need it insert `true`
        // for the same key, which replaces this entry, and must do so before they build the tab.
        m_wege.bereitschaft.insert(MacPolitur::fmLokal, false);
        // Puts an hour between this test and clock readings of the one before, far more than the
        // three seconds that the probe brake goes by.
        m_uhr.vorspulen(1h);
    }

    // Nothing has been started here, so the checks need no waiting: they read the tab as its
    // constructor left it, with empty settings.
    void anfang()
    {
        ModiTab* tab = nullptr;
        const auto w = fenster(tab);
        QCOMPARE(tab->ergebnisKopf()->ablesung(), QStringLiteral("PROBE"));
        QCOMPARE(tab->pruefsatzKopf()->ablesung(), QStringLiteral("WERKSEINSTELLUNG"));
        QCOMPARE(tab->eigeneKopf()->ablesung(), QStringLiteral("0 VON 3"));
        // With no extra sentence stored, a column has nothing that could take effect and nothing
        // to clear: no underline, and its button stays hidden.
        for (const DictationMode m : ModiMusterplatte::bankModi()) {
            ModiSpalte* spalte = tab->spalte(m);
            QCOMPARE(spalte->messfenster()->text(), QStringLiteral("Noch keine Probe gerechnet."));
            QVERIFY(spalte->messfenster()->grau());
            QVERIFY(!spalte->namensfeld()->wirkt());
            QVERIFY(spalte->namensfeld()->ueberlagerungSichtbar());
            QVERIFY(spalte->knopf()->isHidden());
            QCOMPARE(spalte->messfenster()->height(), ModiMessfenster::hoehe);
        }
        QVERIFY(!tab->uebernehmenKnopf()->isEnabled());
        QVERIFY(tab->leerenKnopf()->isHidden());
        // A missing route does not lock the probe button. The tab only says so in the footer under
        // the results.
        QVERIFY(tab->probeKnopf()->isEnabled());
        QCOMPARE(tab->ergebnisFusstext()->text(), ModiMusterplatte::keinWegText());
        // No custom mode: the add button over half the row.
        QVERIFY(tab->anlegenKnopf()->isVisible());
        const int reihe = tab->anlegenKnopf()->parentWidget()->width();
        // The 8 is the gap between two halves of the row: a row 508 wide gives (508 - 8) / 2 =
        // 250. One pixel of tolerance covers odd widths, where the integer division drops a half
        // that the layout may give to either side.
        QVERIFY(qAbs(tab->anlegenKnopf()->width() - (reihe - 8) / 2) <= 1);
        QCOMPARE(tab->anlegenKnopf()->text(), QStringLiteral("+ Eigener Modus · 1 von 3"));
    }

    // Goes through the route check twice, first with only the local model ready, then with a cloud
    // route, and compares how the same stored sentences are judged.
    void unterstreichungUndHinweise()
    {
        s.set(QStringLiteral("styleAddon.message"), QStringLiteral("locker"));
        s.set(QStringLiteral("styleAddon.email"), QStringLiteral("locker, per du"));
        m_wege.bereitschaft.insert(MacPolitur::fmLokal, true);
        ModiTab* tab = nullptr;
        const auto w = fenster(tab);
        ModiSpalte* nachricht = tab->spalte(DictationMode::message);
        ModiSpalte* email = tab->spalte(DictationMode::email);
        ModiSpalte* notiz = tab->spalte(DictationMode::note);
        QVERIFY(nachricht->namensfeld()->wirkt());
        QVERIFY(nachricht->geraeteHinweis()->isHidden());
        // The verdict depends on the mode as well as on the words: "locker" takes effect for the
        // message column but not for email. The hint takes the email sentence apart at the comma
        // and names both pieces.
        QVERIFY(!email->namensfeld()->wirkt());
        QCOMPARE(email->geraeteHinweis()->text(), QStringLiteral("Auf diesem Rechner nicht umgesetzt: „locker“ · "
                                                                 "„per du“ — wirkt mit ChatGPT oder Schlüssel."));
        QVERIFY(email->geraeteHinweis()->isVisible());
        // Blanks only: no underline, no hint, but counted, and the clear button is there.
        QTest::keyClicks(notiz->satzfeld(), QStringLiteral("     "));
        // Blanks are treated in two ways: the route check takes the sentence for empty, while the
        // counter and the clear button go by the raw text, five characters of 60.
        QVERIFY(!notiz->namensfeld()->wirkt());
        QVERIFY(notiz->geraeteHinweis()->isHidden());
        QCOMPARE(notiz->zaehler()->text(), QStringLiteral("5/60"));
        QVERIFY(notiz->knopf()->isVisible());
        QCOMPARE(notiz->knopf()->accessibleName(), QStringLiteral("Satz für Notiz leeren"));
        QVERIFY(tab->ergebnisFusstext()->text().contains(QStringLiteral("Lokales Sprachmodell setzt Form und Ton um")));

        // A ready cloud route: every non-empty sentence takes effect, no hints.
        s.set(Einstellung::macPolitur.name(), QStringLiteral("key"));
        // Putting an entry into the double's table sends no signal to the tab. The click on the
        // probe button gives it the occasion to ask the routes again, and the checks right after
        // it expect the new verdict without waiting.
        m_wege.bereitschaft.insert(MacPolitur::byoKey, true);
        klicken(tab->probeKnopf());
        QVERIFY(email->namensfeld()->wirkt());
        QVERIFY(email->geraeteHinweis()->isHidden());
        // This column has no sentence, so even a ready cloud route leaves it without an underline.
        QVERIFY(!tab->spalte(DictationMode::aiPrompt)->namensfeld()->wirkt());
    }

    // Walks the counter over its two borders: the colour changes at 50 characters, and typing
    // stops having an effect at 60.
    void zaehlerUndLeeren()
    {
        ModiTab* tab = nullptr;
        const auto w = fenster(tab);
        ModiSpalte* spalte = tab->spalte(DictationMode::aiPrompt);
        spalte->satzfeld()->setFocus();
        QTest::keyClicks(spalte->satzfeld(), QString(49, u'a'));
        QCOMPARE(spalte->zaehler()->text(), QStringLiteral("49/60"));
        QCOMPARE(textFarbe(spalte->zaehler(), QPalette::WindowText), Farbpalette::etikett().hell);
        QTest::keyClicks(spalte->satzfeld(), QStringLiteral("a"));
        QCOMPARE(spalte->zaehler()->text(), QStringLiteral("50/60"));
        // 49 characters still have the label colour and the 50th brings the signal colour, so the
        // warning begins ten characters before the limit. The `.hell` values fit because fenster()
        // was called with its default appearance.
        QCOMPARE(textFarbe(spalte->zaehler(), QPalette::WindowText), Farbpalette::signal().hell);
        QTest::keyClicks(spalte->satzfeld(), QString(20, u'b'));
        // 50 "a" and 20 "b" make 70 key strokes; the last ten are dropped. The stored value has to
        // obey the same limit as the field.
        QCOMPARE(spalte->satzfeld()->text(), QString(50, u'a') + QString(10, u'b'));
        QCOMPARE(s.string(QStringLiteral("styleAddon.ai_prompt"))->size(), 60);
        klicken(spalte->knopf());
        QCOMPARE(spalte->satzfeld()->text(), QString());
        // Clearing stores an empty string and keeps the key: the optional must hold a value. A
        // removed key would give an empty optional and fail here.
        QCOMPARE(s.string(QStringLiteral("styleAddon.ai_prompt")), std::optional<QString>(QString()));
        QVERIFY(spalte->knopf()->isHidden());
    }

    // Follows one test sentence through its states: example text, own sentence with outdated
    // results, braked run, new run, cleared again. The order matters, since the brake can only
    // answer once a run has taken place.
    void pruefsatzUndProbe()
    {
        ModiTab* tab = nullptr;
        const auto w = fenster(tab);
        klicken(tab->probeKnopf());
        QTRY_COMPARE(tab->ergebnisKopf()->ablesung(), QStringLiteral("AKTUELL"));
        ModiSpalte* email = tab->spalte(DictationMode::email);
        // Unless a test sets its own dispatch, the double answers with the mode's id in brackets
        // before the text it was given. The result thus shows that the email mode was asked and
        // that the example sentence stood in for the empty test sentence.
        QCOMPARE(email->messfenster()->text(), QStringLiteral("[email] ") + ModiMusterplatte::beispielsatz());
        QVERIFY(!email->messfenster()->grau());

        tab->pruefsatzFeld()->setFocus();
        QTest::keyClicks(tab->pruefsatzFeld(), QStringLiteral("hallo"));
        // The header changes while the key strokes are handled, but the panels may turn grey a
        // little later, hence the plain comparison here and the waiting one below.
        QCOMPARE(tab->ergebnisKopf()->ablesung(), QStringLiteral("VERALTET"));
        QTRY_VERIFY(email->messfenster()->grau());
        QCOMPARE(tab->pruefsatzKopf()->ablesung(), QStringLiteral("DEIN PRÜFSATZ"));
        QVERIFY(tab->leerenKnopf()->isVisible());
        QCOMPARE(s.string(Einstellung::modusPruefsatz.name()), std::optional<QString>(QStringLiteral("hallo")));

        // Within three seconds the brake answers.
        klicken(tab->probeKnopf());
        // The clock has not moved since the first run, so zero seconds have passed and the click
        // yields the brake's text instead of new results.
        QCOMPARE(tab->bremsFusstext()->text(), ModiMusterplatte::bremsText());
        QVERIFY(tab->bremsFusstext()->isVisible());
        // Exactly three seconds are enough: the limit itself no longer counts as too early. The
        // run that follows also takes the brake's text away.
        m_uhr.vorspulen(3s);
        klicken(tab->probeKnopf());
        QTRY_COMPARE(tab->ergebnisKopf()->ablesung(), QStringLiteral("AKTUELL"));
        QVERIFY(tab->bremsFusstext()->isHidden());
        QCOMPARE(email->messfenster()->text(), QStringLiteral("[email] hallo"));

        klicken(tab->leerenKnopf());
        QCOMPARE(tab->pruefsatzFeld()->text(), QString());
        QCOMPARE(tab->pruefsatzKopf()->ablesung(), QStringLiteral("WERKSEINSTELLUNG"));
        QVERIFY(tab->leerenKnopf()->isHidden());
    }

    // The test sentence's box shows every line of what it holds: the example text while empty, a
    // typed sentence of three lines, up to its four lines at most.
    void pruefsatzFeldZeigtAlleZeilen_data()
    {
        // An empty text stands for the untouched box, where the placeholder has to fit instead of
        // typed words.
        QTest::addColumn<QString>("text");
        QTest::addRow("leer: das Beispiel") << QString();
        QTest::addRow("drei Zeilen getippt")
            << QStringLiteral("ok kurz zum projekt carport das angebot fuer schmidt muss bis freitag raus die neue "
                              "zeichnung musst du noch pruefen und ruf bitte frau mueller wegen dem termin zurueck");
        QTest::addRow("eine Zeile") << QStringLiteral("hallo");
    }
    void pruefsatzFeldZeigtAlleZeilen()
    {
        QFETCH(QString, text);
        ModiTab* tab = nullptr;
        const auto w = fenster(tab);
        ModiTextfeld* feld = tab->pruefsatzFeld();
        if (!text.isEmpty()) {
            feld->setFocus();
            QTest::keyClicks(feld, text);
        }
        // Lets posted layout requests run first. Without this the box could still have its height
        // from before the typing.
        QApplication::processEvents();
        const QString gezeigt = text.isEmpty() ? feld->placeholderText() : text;
        const QFontMetrics mass(feld->font());
        // Asks the font for the height of the wrapped text at the box's real inner width. The
        // 100000 is just a height too large to be reached, so the rectangle shows what the text
        // needs.
        const QRect noetig =
            mass.boundingRect(QRect(0, 0, feld->viewport()->width(), 100000), Qt::TextWordWrap | Qt::AlignTop, gezeigt);
        // Keeps the table honest: a sample of ten or more characters must take more than one line,
        // or the height check below would prove little. "hallo" with 5 characters and the empty
        // row with 0 are exempt.
        QVERIFY2(noetig.height() > mass.lineSpacing() || text.size() < 10, "the sample wraps");
        QVERIFY2(feld->viewport()->height() >= noetig.height(),
                 qPrintable(QStringLiteral("%1 < %2").arg(feld->viewport()->height()).arg(noetig.height())));
        QVERIFY(!feld->verticalScrollBar()->isVisible());
        // And the rows below make room for it.
        QWidget* platte = feld->parentWidget();
        // The two widgets have positions in different parents, so the button's top edge is
        // converted to the coordinates of the box's parent. mapTo() requires that parent to be an
        // ancestor of the button.
        QVERIFY(feld->geometry().bottom() < tab->probeKnopf()->mapTo(platte, QPoint(0, 0)).y());
    }

    void hinweiseUnterDenErgebnissen()
    {
        // Plays a route that fails softly: the text comes back unchanged, the second field is
        // false and a reason is attached.
        m_wege.dispatch = [](const TestPoliturWege::Aufruf& a) {
            return MacPolitur::Ergebnis{a.text, false,
                                        QStringLiteral("Kein API-Schlüssel hinterlegt — Rohtext verwendet")};
        };
        ModiTab* tab = nullptr;
        const auto w = fenster(tab);
        klicken(tab->probeKnopf());
        // The bench modes come back with the same reason, yet a single footer is expected: equal
        // notices are shown once.
        QTRY_COMPARE(tab->hinweisFusstexte().size(), 1);
        QCOMPARE(tab->hinweisFusstexte().first()->text(),
                 QStringLiteral("Kein API-Schlüssel hinterlegt — Rohtext verwendet"));
        QVERIFY(tab->hinweisFusstexte().first()->scharf());
        QVERIFY(tab->spalte(DictationMode::note)->messfenster()->grau());
    }

    // Holding the route calls makes the middle of a run observable; otherwise the counter could
    // race past the values compared here.
    void probeWaehrendLaufGesperrtUndAbbruchBeimVerlassen()
    {
        m_wege.anhalten = true;
        ModiTab* tab = nullptr;
        const auto w = fenster(tab);
        klicken(tab->probeKnopf());
        QCOMPARE(tab->ergebnisKopf()->ablesung(), QStringLiteral("0/4"));
        QVERIFY(!tab->probeKnopf()->isEnabled());
        // Lets one held call go, which moves the count from 0/4 to 1/4. The run then stands at the
        // next mode, so the tab is left while work is still pending.
        m_wege.freigeben();
        QTRY_COMPARE(tab->ergebnisKopf()->ablesung(), QStringLiteral("1/4"));
        // Leaving the tab ends the run without new examples.
        tab->hide();
        // Waits until no call hangs in the double any more. The header then returns to "PROBE" and
        // not to "AKTUELL", since the one finished answer of a broken-off run is not published.
        QTRY_COMPARE(m_wege.wartend(), 0);
        QCOMPARE(tab->ergebnisKopf()->ablesung(), QStringLiteral("PROBE"));
        QVERIFY(tab->probeKnopf()->isEnabled());
    }

    // Plays one long sequence on the same tab, where later steps build on the cards left by
    // earlier ones: a and b are added, b is deleted, then c and d fill the places up.
    void anlegenScharfLoeschen()
    {
        ModiTab* tab = nullptr;
        const auto w = fenster(tab);
        // A widget reports hasFocus() only in the active window, so without this the focus checks
        // below could not succeed.
        QApplication::setActiveWindow(w.get());
        klicken(tab->anlegenKnopf());
        QCOMPARE(tab->zustand().platte().eigene().size(), 1);
        // Modes are followed by id, because names and positions change during the test. Cards are
        // looked up again by that id after changes, and the lookup gives null once the mode is
        // deleted.
        const QString a = tab->zustand().platte().eigene().first().id;
        ModiSpalte* karte = tab->karte(a);
        QVERIFY(karte);
        QTRY_VERIFY(karte->namensfeld()->hasFocus());
        QCOMPARE(karte->namensfeld()->placeholderText(), QStringLiteral("NAME"));
        QCOMPARE(karte->messfenster()->text(), QStringLiteral("Noch keine Probe gerechnet."));
        QVERIFY(karte->messfenster()->grau());
        QTest::keyClicks(karte->namensfeld(), QStringLiteral("b"));
        // The umlaut goes in as a single key event with its own code and text, between two runs of
        // ASCII letters. All of it is typed in lower case, and the field turns it into capitals.
        QTest::sendKeyEvent(QTest::Click, karte->namensfeld(), Qt::Key_Udiaeresis, QStringLiteral("ü"), Qt::NoModifier);
        QTest::keyClicks(karte->namensfeld(), QStringLiteral("ro"));
        QCOMPARE(karte->namensfeld()->text(), QStringLiteral("BÜRO"));
        QCOMPARE(tab->eigeneKopf()->ablesung(), QStringLiteral("1 VON 3"));
        QCOMPARE(tab->anlegenKnopf()->text(), QStringLiteral("+ Eigener Modus · 2 von 3"));
        QCOMPARE(karte->knopf()->symbol(), ModiSymbolTaste::Symbol::eimer);

        // A name taken by a built-in mode gets a number and a notice.
        klicken(tab->anlegenKnopf());
        const QString b = tab->zustand().platte().eigene().last().id;
        QTRY_VERIFY(tab->karte(b)->namensfeld()->hasFocus());
        QTest::keyClicks(tab->karte(b)->namensfeld(), QStringLiteral("notiz"));
        // Return ends the edit, and only then is the name made unique. The comparison ignores
        // case: the typed "NOTIZ" collides with the built-in "Notiz" and becomes "NOTIZ 2".
        QTest::keyClick(tab->karte(b)->namensfeld(), Qt::Key_Return);
        QCOMPARE(tab->karte(b)->namensfeld()->text(), QStringLiteral("NOTIZ 2"));
        QCOMPARE(tab->karte(b)->namensHinweis()->text(),
                 QStringLiteral("Name schon vergeben — gespeichert als „NOTIZ 2“."));
        QVERIFY(tab->karte(b)->namensHinweis()->isVisible());

        // Two cards and the add button share the row; no filler.
        QVERIFY(tab->anlegenKnopf()->isVisible());
        // Deleting takes two clicks on the same bin. The first only arms it, shown by the full
        // bin, the signal colour and the tool tip.
        klicken(tab->karte(a)->knopf());
        QCOMPARE(tab->karte(a)->knopf()->symbol(), ModiSymbolTaste::Symbol::eimerVoll);
        QCOMPARE(tab->karte(a)->knopf()->toolTip(), QStringLiteral("Noch einmal klicken — dann ist der Modus weg."));
        QCOMPARE(tab->karte(a)->knopf()->farbe(), Farbpalette::signalText());
        // At most one bin is armed at a time: arming b sets a back to the plain bin. The next
        // click on b is therefore its second and deletes it, on the tab and in the stored list.
        klicken(tab->karte(b)->knopf());
        QCOMPARE(tab->karte(a)->knopf()->symbol(), ModiSymbolTaste::Symbol::eimer);
        QCOMPARE(tab->karte(b)->knopf()->accessibleName(), QStringLiteral("Modus wirklich löschen"));
        klicken(tab->karte(b)->knopf());
        QVERIFY(!tab->karte(b));
        QCOMPARE(tab->eigeneKopf()->ablesung(), QStringLiteral("1 VON 3"));
        QCOMPARE(EigenerModus::alle(&s).size(), 1);

        // Arming, then adding: nothing stays armed.
        klicken(tab->karte(a)->knopf());
        klicken(tab->anlegenKnopf());
        QCOMPARE(tab->karte(a)->knopf()->symbol(), ModiSymbolTaste::Symbol::eimer);
        const QString c = tab->zustand().platte().eigene().last().id;
        QTest::keyClicks(tab->karte(c)->namensfeld(), QStringLiteral("c"));
        klicken(tab->anlegenKnopf());
        const QString d = tab->zustand().platte().eigene().last().id;
        // This mode gets a sentence but no name, the one before it a name but no sentence. Both
        // count: a, c and d make 3 of 3, and the add button disappears.
        QTest::keyClicks(tab->karte(d)->satzfeld(), QStringLiteral("formell"));
        QCOMPARE(tab->eigeneKopf()->ablesung(), QStringLiteral("3 VON 3"));
        QVERIFY(tab->anlegenKnopf()->isHidden());
        QCOMPARE(tab->eigeneFusstext()->text(), QStringLiteral("Alle 3 eigenen Modi sind vergeben."));
    }

    // A name typed key by key stays as typed, even where a beginning of it is taken ("NACHRICHT"
    // on the way to "NACHRICHTEN", "E-MAIL" on the way to "E-MAILS"); it is made unique, with its
    // notice, when editing ends.
    void namenTippen_data()
    {
        QTest::addColumn<QString>("ort"); // "karte": a new custom mode; else the column's mode id
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<int>("ende"); // the key that ends the edit
        QTest::addColumn<QString>("danach");
        QTest::addColumn<QString>("hinweis"); // empty: none
        const QString notizHinweis = QStringLiteral("Name schon vergeben — gespeichert als „NOTIZ 2“.");
        // Eleven letters are typed and ten are kept. "NACHRICHTE" differs from the built-in name,
        // so there is no notice, although the ninth letter had made the two equal for a moment.
        QTest::addRow("nachrichten") << QStringLiteral("karte") << QStringLiteral("nachrichten") << int(Qt::Key_Return)
                                     << QStringLiteral("NACHRICHTE") << QString();
        QTest::addRow("e-mails") << QStringLiteral("karte") << QStringLiteral("e-mails") << int(Qt::Key_Return)
                                 << QStringLiteral("E-MAILS") << QString();
        QTest::addRow("vergebener Name ganz") << QStringLiteral("karte") << QStringLiteral("notiz")
                                              << int(Qt::Key_Return) << QStringLiteral("NOTIZ 2") << notizHinweis;
        // Losing the focus through Tab ends the edit just as Return does, with the same number and
        // notice.
        QTest::addRow("vergebener Name, Fokus geht") << QStringLiteral("karte") << QStringLiteral("notiz")
                                                     << int(Qt::Key_Tab) << QStringLiteral("NOTIZ 2") << notizHinweis;
        // The names of built-in columns keep the case as typed, unlike those of custom modes, so
        // the expected texts in these rows are in mixed case.
        QTest::addRow("Spalte: Nachrichten") << QStringLiteral("email") << QStringLiteral("Nachrichten")
                                             << int(Qt::Key_Return) << QStringLiteral("Nachrichte") << QString();
        QTest::addRow("Spalte: vergebener Name ganz")
            << QStringLiteral("email") << QStringLiteral("Notiz") << int(Qt::Key_Tab) << QStringLiteral("Notiz 2")
            << QStringLiteral("Name schon vergeben — gespeichert als „Notiz 2“.");
    }

    void namenTippen()
    {
        QFETCH(QString, ort);
        QFETCH(QString, getippt);
        QFETCH(int, ende);
        QFETCH(QString, danach);
        QFETCH(QString, hinweis);
        ModiTab* tab = nullptr;
        const auto w = fenster(tab);
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        ModiSpalte* spalte = nullptr;
        // Reads the stored name from where the kind of mode keeps it: custom modes in their common
        // list, built-in ones under a key of their own. A missing entry gives an empty string, so
        // the comparison fails instead of the test crashing.
        const auto lesen = [&] {
            if (ort == u"karte")
                return EigenerModus::roh(&s).value(0).name;
            return s.string(QStringLiteral("modusName.") + ort).value_or(QString());
        };
        if (ort == u"karte") {
            klicken(tab->anlegenKnopf());
            spalte = tab->karte(tab->zustand().platte().eigene().first().id);
        } else {
            // The optional is dereferenced unchecked, so a table row must name either "karte" or
            // an existing mode id. A column also needs the focus set by hand, whereas a new card
            // takes it by itself.
            spalte = tab->spalte(*DictationMode::aus(ort));
            spalte->namensfeld()->setFocus(Qt::MouseFocusReason);
        }
        QVERIFY(spalte);
        QTRY_VERIFY(spalte->namensfeld()->hasFocus());

        QTest::keyClicks(spalte->namensfeld(), getippt);
        const QString wieGetippt = ort == u"karte" ? getippt.toUpper() : getippt;
        // Before the edit ends, the field holds just the typed letters, cut to ten, and no notice.
        // A name made unique on each key stroke would already fail here.
        QCOMPARE(spalte->namensfeld()->text(), wieGetippt.left(10));
        QVERIFY(spalte->namensHinweis()->isHidden());

        QTest::keyClick(spalte->namensfeld(), Qt::Key(ende));
        QCOMPARE(spalte->namensfeld()->text(), danach);
        QCOMPARE(spalte->namensHinweis()->text(), hinweis);
        QCOMPARE(spalte->namensHinweis()->isVisible(), !hinweis.isEmpty());
        QCOMPARE(lesen(), danach);
    }

    // A custom mode's name typed key by key, "ß" among the letters: upper-cased as typed ("ß"
    // becomes "SS"), the cursor after the letters typed, wherever in the name they went.
    void namenMitEszett_data()
    {
        QTest::addColumn<QString>("vorher"); // the name before, the cursor at its start
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<QString>("danach");
        QTest::addColumn<int>("cursor");
        // Seven keys make eight characters, because "ß" turns into two: the cursor has to end at
        // 8, not at 7.
        QTest::addRow("fußball") << QString() << QStringLiteral("fußball") << QStringLiteral("FUSSBALL") << 8;
        // In capitals this would be "GROSSE BÄUME" with twelve characters; the limit of ten
        // applies after the "ß" has grown.
        QTest::addRow("große bäume, auf zehn Zeichen gekürzt")
            << QString() << QStringLiteral("große bäume") << QStringLiteral("GROSSE BÄU") << 10;
        // Typing before existing text shows whether the cursor keeps its place: three keys give
        // "FUSS", so it stands at 4, before "BALL", and not at the end.
        QTest::addRow("vorne eingefügt") << QStringLiteral("ball") << QStringLiteral("fuß")
                                         << QStringLiteral("FUSSBALL") << 4;
    }

    void namenMitEszett()
    {
        QFETCH(QString, vorher);
        QFETCH(QString, getippt);
        QFETCH(QString, danach);
        QFETCH(int, cursor);
        ModiTab* tab = nullptr;
        const auto w = fenster(tab);
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        klicken(tab->anlegenKnopf());
        ModiSpalte* karte = tab->karte(tab->zustand().platte().eigene().first().id);
        QVERIFY(karte);
        QTRY_VERIFY(karte->namensfeld()->hasFocus());
        if (!vorher.isEmpty()) {
            tippen(karte->namensfeld(), vorher);
            QTest::keyClick(karte->namensfeld(), Qt::Key_Home);
        }
        tippen(karte->namensfeld(), getippt);
        QCOMPARE(karte->namensfeld()->text(), danach);
        QCOMPARE(karte->namensfeld()->cursorPosition(), cursor);
        // The name is free, so ending the edit must leave it alone and store just what the field
        // showed.
        QTest::keyClick(karte->namensfeld(), Qt::Key_Return);
        QCOMPARE(karte->namensfeld()->text(), danach);
        QCOMPARE(EigenerModus::roh(&s).value(0).name, danach);
    }

    void bildschirmfotos_data()
    {
        QTest::addColumn<Erscheinung>("erscheinung");
        QTest::addRow("hell") << Erscheinung::hell;
        QTest::addRow("dunkel") << Erscheinung::dunkel;
    }
    void bildschirmfotos()
    {
        // Fills the settings before the window is built, so the picture shows stored sentences, a
        // renamed column and two custom modes, one of them without a sentence.
        QFETCH(Erscheinung, erscheinung);
        s.set(Einstellung::modusPruefsatz.name(), QStringLiteral("ok kurz zum projekt carport"));
        s.set(QStringLiteral("styleAddon.message"), QStringLiteral("locker"));
        s.set(QStringLiteral("styleAddon.email"), QStringLiteral("locker, per du, mit Grüßen aus dem Büro heute"));
        s.set(QStringLiteral("modusName.note"), QStringLiteral("Zettel"));
        s.set(EigenerModus::schluessel, EigenerModus::alsJson({{QStringLiteral("eigen.1"), QStringLiteral("BÜRO"),
                                                                QStringLiteral("förmlich"), QStringLiteral("email")},
                                                               {QStringLiteral("eigen.2"), QStringLiteral("TEAM"),
                                                                QString(), QStringLiteral("message")}}));
        m_wege.bereitschaft.insert(MacPolitur::fmLokal, true);
        // One mode fails with a notice while the others answer with a fixed sentence around their
        // id. The picture thus holds both kinds of result, and its texts are the same in each run.
        m_wege.dispatch = [](const TestPoliturWege::Aufruf& a) {
            if (a.modus == QStringLiteral("ai_prompt"))
                return MacPolitur::Ergebnis{a.text, false, QStringLiteral("Lokales Sprachmodell antwortet nicht")};
            return MacPolitur::Ergebnis{QStringLiteral("Ok, kurz zum Projekt Carport (%1).").arg(a.modus), true,
                                        std::nullopt};
        };
        ModiTab* tab = nullptr;
        const auto w = fenster(tab, erscheinung, 1180);
        klicken(tab->probeKnopf());
        QTRY_COMPARE(tab->ergebnisKopf()->ablesung(), QStringLiteral("AKTUELL"));
        // A single click, so the bin stays armed and is pictured that way. A second one would
        // delete the card.
        klicken(tab->karte(QStringLiteral("eigen.2"))->knopf());
        // A focused field would bring its blinking cursor into the picture, which could then
        // differ from run to run.
        if (QWidget* f = QApplication::focusWidget())
            f->clearFocus();
        // Waits for running animations, or the picture could catch a colour or a size halfway.
        QTRY_VERIFY(ruhig(w.get()));
        BILD_PRUEFEN(w.get(), QStringLiteral("modi-") + Bildvergleich::nameVon(erscheinung));
    }

    // The bench as it first comes: the test sentence's box with the whole example text.
    void bildschirmfotosLeer_data() { bildschirmfotos_data(); }
    // Uses the same two appearances with empty settings and no run. The low window limits the
    // picture to the upper part of the tab.
    void bildschirmfotosLeer()
    {
        QFETCH(Erscheinung, erscheinung);
        ModiTab* tab = nullptr;
        const auto w = fenster(tab, erscheinung, 280);
        if (QWidget* f = QApplication::focusWidget())
            f->clearFocus();
        QTRY_VERIFY(ruhig(w.get()));
        // The box's new height moves the rows below it in a posted layout pass.
        QApplication::processEvents();
        BILD_PRUEFEN(w.get(), QStringLiteral("modi-leer-") + Bildvergleich::nameVon(erscheinung));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output is included below, after the
// definition; without it the class would lack its meta-object, through which QtTest finds the
// private slots.
WORTFANG_TEST_WIDGET_MAIN(TestModiTab)
#include "tst_ModiTab.moc"
