/*
 * Opens the history window on a store filled with known entries, clicks, types and triggers menu
 * actions in it, and compares what the widgets, the clipboard, the store and its file then hold.
 * The free functions build the entries and find the rows, buttons and actions to operate. The test
 * object owns one store, which init() replaces before every test function and data row; the
 * windows are locals built on it, except in schliessenUndMitte(), which takes the window that
 * MacVerlaufFenster::zeigen() hands out. Locale, style and caret are fixed once beforehand,
 * because expected texts and screenshots depend on them. Questions and popovers open without
 * blocking, so a test carries on beside them and has to wait for their effects.
 */
#include "Bildvergleich.h"
#include "StandardLeeren.h"
#include "TestMain.h"

#include "grund/UserDefaults.h"
#include "grund/Warten.h"
#include "textregeln/Ersetzungsregel.h"
#include "textregeln/Steuerzeichen.h"
#include "verlauf/MacVerlaufStore.h"
#include "verlauf/VerlaufFensterZustand.h"
#include "verlauf/WortKorrektur.h"
#include "verlauf/ansicht/ErneutPolierenPopover.h"
#include "verlauf/ansicht/MacVerlaufFenster.h"
#include "verlauf/ansicht/VerlaufDetail.h"
#include "verlauf/ansicht/VerlaufListe.h"
#include "verlauf/ansicht/VerlaufListenModell.h"
#include "verlauf/ansicht/WortKorrekturPopover.h"
#include "werkbank/WerkbankAussehen.h"
#include "werkbank/WerkbankSegment.h"
#include "werkbank/WerkbankTaste.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>

using namespace Qt::StringLiterals;

// Lets the appearance travel through the test table as a QVariant (the column of bilder_data(),
// the QFETCH in bilder()). The macro has to stand at global scope, hence before the anonymous
// namespace.
Q_DECLARE_METATYPE(Erscheinung)

namespace {

// The file as the next start reads it.
QList<MacVerlaufEintrag> wiedergelesen(const QString& datei)
{
    // A second store on the same file, so the result comes from what was written and not from the
    // memory of the store under test. The caller waits for its own store first, as alleLoeschen()
    // does, or the file could still be the old one.
    MacVerlaufStore store(datei);
    store.abwarten();
    return store.eintraege();
}

// Only the minute of the time varies: 42 gives Monday, 2 March 2026, 09:42. Local time keeps that
// hour in the pane's meta line whatever the machine's time zone. Each call draws a new id, and the
// kind of polish stays unset unless the test assigns it.
MacVerlaufEintrag eintrag(const QString& roh, std::optional<QString> poliert, const QString& modus, int minute,
                          const QString& motor = u"Apple"_s, std::optional<QString> sprache = u"de-DE"_s)
{
    return MacVerlaufEintrag{QUuid::createUuid(),
                             QDateTime(QDate(2026, 3, 2), QTime(9, minute), Qt::LocalTime),
                             roh,
                             poliert,
                             motor,
                             modus,
                             sprache};
}

// The tests count on these positions: row 0 has a polished text and a language, row 1 has no
// polished text, row 2 is an edit without a language. Two calls give different ids, so a test that
// compares entries later keeps the list it stored.
QList<MacVerlaufEintrag> beispiele()
{
    return {
        eintrag(u"hallo anna ich komme morgen um neun ins büro und bringe die unterlagen mit"_s,
                u"Hallo Anna, ich komme morgen um neun ins Büro und bringe die Unterlagen mit."_s, u"message"_s, 42),
        eintrag(u"notiz an mich selbst den vertrag mit der kanzlei prüfen"_s, std::nullopt, u"note"_s, 17,
                u"Whisper"_s),
        eintrag(u"bitte fasse den text knapper"_s, u"Bitte fasse den Text knapper."_s, u"Bearbeiten"_s, 5, u"Cloud"_s,
                std::nullopt),
    };
}

// A polish dispatch that answers at once with a polished text.
ErneutPolieren::Politur gelingt()
{
    // Text, mode, route and language are ignored: the answer is the same sentence for any input,
    // and erneutPolieren() looks for exactly that sentence in the store and in the pane.
    return [](QString, DictationMode, MacPolitur, QString) -> QCoro::Task<MacPolitur::Ergebnis> {
        co_return MacPolitur::Ergebnis{u"Hallo Anna, bis morgen."_s, true, std::nullopt};
    };
}

// Sends press and release to the middle of the widget, in its own coordinates, so that the
// widget's own mouse handling runs instead of a signal emitted by the test.
void klicken(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// The click goes to the viewport, because an item view takes its mouse events there and
// visualRect() is given in the viewport's coordinates. `zeile` counts the rows the model shows at
// the moment, so a search or a deletion shifts it.
void zeileKlicken(MacVerlaufFenster& f, int zeile)
{
    QListView* v = f.liste()->ansicht();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(zeile, 0)).center());
}

// Searches by text because the order of a message box's buttons depends on the platform's layout.
// The text must match exactly; nullptr if no button has it.
QAbstractButton* knopf(QMessageBox* frage, const QString& text)
{
    for (QAbstractButton* b : frage->buttons()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Compares the exact text of this menu's own actions, without descending into submenus; nullptr if
// there is none.
QAction* aktion(QMenu* menue, const QString& text)
{
    for (QAction* a : menue->actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

} // namespace

// The history window offscreen: what it shows, the user's clicks and keys, the popovers, and a
// screenshot of each state in both appearances against the references in tests/verlauf/referenzbilder.
class TestMacVerlaufFenster : public QObject {
    Q_OBJECT

    QTemporaryDir m_ordner;
    // Replaced before each test function, and for a test with a data table before each of its
    // rows. The windows built on it are locals of the tests and are gone by then.
    std::unique_ptr<MacVerlaufStore> m_store;

private Q_SLOTS:
    void initTestCase()
    {
        // The expected texts are German, such as "Montag, 2. März 2026". The default reaches only
        // QLocale objects constructed after this call, so it has to be set before the first
        // window.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // One fixed style, so that the screenshots don't follow the desktop the test happens to
        // run on.
        QApplication::setStyle(u"Fusion"_s);
        // A steady caret: a blinking one would make the screenshots differ.
        QApplication::setCursorFlashTime(0);
    }

    void init()
    {
        // wortKorrigieren() expects exactly one rule in the standard settings afterwards, so
        // nothing may be left there from an earlier test.
        standardLeeren();
        // Removed before the new store is made, since a store takes up the entries of an existing
        // file, as wiedergelesen() relies on. leererVerlauf() needs a start without entries.
        QFile::remove(m_ordner.filePath(u"verlauf.json"_s));
        m_store = std::make_unique<MacVerlaufStore>(m_ordner.filePath(u"verlauf.json"_s));
    }

    void cleanup()
    {
        // A failed check returns from the test function at once and can leave a question or a
        // popover open; it is closed here so that it can't take focus or keys from the next test.
        // The list is a copy, so closing windows while walking it does no harm.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && (qobject_cast<QMessageBox*>(w) || qobject_cast<VerlaufPopover*>(w)))
                w->close();
        }
    }

    void leererVerlauf()
    {
        MacVerlaufFenster f(*m_store);
        f.show();
        QCOMPARE(f.objectName(), u"verlauf"_s);
        QCOMPARE(f.windowTitle(), u"Verlauf"_s);
        QCOMPARE(f.size(), QSize(720, 460));
        QCOMPARE(f.minimumSize(), QSize(640, 400));
        QCOMPARE(f.liste()->leerTitel()->text(), u"Noch keine Diktate"_s);
        QCOMPARE(f.liste()->leerText()->text(), u"Fertige Diktate erscheinen hier — roh und poliert."_s);
        QVERIFY(f.liste()->leerTitel()->isVisible());
        // An empty list can't be reached with the keyboard; once it has entries the policy is
        // StrongFocus, which sucheUndAuswahl() checks.
        QCOMPARE(f.liste()->ansicht()->focusPolicy(), Qt::NoFocus);
        QVERIFY(f.platzhalter()->isVisible());
        QCOMPARE(f.platzhalter()->text(), u"Kein Eintrag ausgewählt"_s);
        QCOMPARE(f.suchfeld()->placeholderText(), u"Verlauf durchsuchen"_s);
        QMenu* mehr = f.mehrKnopf()->menu();
        // Qt emits this signal just before a menu opens. Emitting it by hand brings the actions up
        // to date without a popup on the screen.
        Q_EMIT mehr->aboutToShow();
        QVERIFY(!aktion(mehr, u"Alle löschen"_s)->isEnabled());
        // Sent straight to the list, past the focus policy: with no rows, the key must not produce
        // a selection.
        QTest::keyClick(f.liste()->ansicht(), Qt::Key_Down);
        QCOMPARE(f.zustand().auswahlID(), std::nullopt);
    }

    // Opened centred; Escape and Ctrl+W close it, also from the search field; an open question
    // takes Escape for itself first.
    void schliessenUndMitte_data()
    {
        QTest::addColumn<bool>("strg");
        // With the question open, `strg` isn't read: the key is then Escape, sent to the question.
        QTest::addColumn<bool>("frageOffen");
        QTest::addRow("Escape") << false << false;
        QTest::addRow("Strg+W") << true << false;
        QTest::addRow("Escape bei offener Frage") << false << true;
    }
    void schliessenUndMitte()
    {
        QFETCH(bool, strg);
        QFETCH(bool, frageOffen);
        // The window is deleted after closing, and the QPointer turns null with it; a plain
        // pointer would dangle in the last check.
        QPointer<MacVerlaufFenster> f = MacVerlaufFenster::zeigen();
        QVERIFY(QTest::qWaitForWindowExposed(f.data()));
        QCOMPARE(f->size(), QSize(720, 460));
        const QPoint mitte = QGuiApplication::primaryScreen()->availableGeometry().center();
        // Centres are whole pixels, so halving an odd size rounds. The sum of both deviations may
        // be 2: one pixel off in x and one in y passes, two and one fails.
        QVERIFY2((f->frameGeometry().center() - mitte).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("Mitte bei %1,%2")
                                .arg(f->frameGeometry().center().x())
                                .arg(f->frameGeometry().center().y())));
        // A second request brings the same window forward.
        QCOMPARE(MacVerlaufFenster::zeigen(), f.data());

        QApplication::setActiveWindow(f);
        QVERIFY(QTest::qWaitForWindowActive(f.data()));
        // The field has the focus and holds text when the key arrives, so the closing key has to
        // close the window and not merely empty the field.
        f->suchfeld()->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(f->suchfeld(), u"anna"_s);
        if (frageOffen) {
            QPointer<QMessageBox> frage = f->alleLoeschenFragen();
            QVERIFY(QTest::qWaitForWindowExposed(frage.data()));
            QApplication::setActiveWindow(frage);
            QTest::keyClick(frage, Qt::Key_Escape);
            QTRY_VERIFY(!frage);
            // Escape has ended the question alone. The window is still there and is closed by the
            // test, so that the last check holds for this row too.
            QVERIFY(f && f->isVisible());
            f->close();
        } else {
            QTest::keyClick(f->suchfeld(), strg ? Qt::Key_W : Qt::Key_Escape,
                            strg ? Qt::ControlModifier : Qt::NoModifier);
        }
        // The deletion may need another pass of the event loop, so the check is repeated until the
        // pointer is null.
        QTRY_VERIFY(!f);
    }

    void sucheUndAuswahl()
    {
        const QList<MacVerlaufEintrag> liste = beispiele();
        m_store->setEintraege(liste);
        MacVerlaufFenster f(*m_store);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCOMPARE(f.liste()->modell()->rowCount(), 3);
        QCOMPARE(f.liste()->ansicht()->focusPolicy(), Qt::StrongFocus);

        // Capitals with an umlaut have to find "büro" in the raw text of row 0, the only one of
        // the three entries that contains it.
        f.suchfeld()->setText(u"BÜRO"_s);
        QCOMPARE(f.liste()->modell()->rowCount(), 1);
        f.suchfeld()->clear();
        // Typed key by key, while the search above was set in one go: both ways have to filter the
        // list.
        QTest::keyClicks(f.suchfeld(), u"gibt es nicht"_s);
        QCOMPARE(f.liste()->leerTitel()->text(), u"Keine Treffer"_s);
        QCOMPARE(f.liste()->leerText()->text(), u"Kein Rohtext enthält „gibt es nicht“."_s);
        f.suchfeld()->clear();
        QCOMPARE(f.liste()->modell()->rowCount(), 3);

        zeileKlicken(f, 0);
        QCOMPARE(f.zustand().auswahlID(), liste[0].id);
        VerlaufDetail* d = f.detail();
        QVERIFY(d->isVisible());
        QVERIFY(d->fassung()->isVisible());
        // The order is the meaning of the index: 0 is the delivered text, 1 the raw one. The tests
        // below pass these numbers to the switch.
        QCOMPARE(d->fassung()->titel(), (QStringList{u"KI"_s, u"Roh"_s}));
        QCOMPARE(d->fassung()->width(), 104);
        QCOMPARE(d->fassung()->accessibleName(), u"Fassung"_s);
        QCOMPARE(d->text()->toPlainText(), *liste[0].poliert);
        // Stored values are translated for display: engine "Apple" reads "Geräte-Erkennung", mode
        // "message" reads "Nachricht".
        QCOMPARE(d->meta()->text(), u"Montag, 2. März 2026, 09:42 · Geräte-Erkennung · Nachricht"_s);
        d->fassung()->setAuswahl(1);
        // The signal follows the setter by hand, standing in for the user's choice;
        // gelieferteFassung() clicks the segments themselves.
        Q_EMIT d->fassung()->auswahlGeaendert(1);
        QCOMPARE(d->text()->toPlainText(), liste[0].roh);
        klicken(d->kopierenKnopf());
        QCOMPARE(QGuiApplication::clipboard()->text(), liste[0].roh);

        // Keys move the selection; the version choice stays.
        QTest::keyClick(f.liste()->ansicht(), Qt::Key_Down);
        QCOMPARE(f.zustand().auswahlID(), liste[1].id);
        QVERIFY(!d->fassung()->isVisible());
        QVERIFY(d->ohnePolitur()->isVisible());
        QCOMPARE(d->ohnePolitur()->text(), u"Nur Rohtranskript — dieses Diktat lief ohne Politur."_s);
        QCOMPARE(d->text()->toPlainText(), liste[1].roh);
        QTest::keyClick(f.liste()->ansicht(), Qt::Key_Down);
        // The first of the two presses goes from row 1 to row 2; the second finds no further row
        // and has to leave the selection there.
        QTest::keyClick(f.liste()->ansicht(), Qt::Key_Down);
        QCOMPARE(f.zustand().auswahlID(), liste[2].id);
        // This entry has a polished text, yet the raw one is shown: "Roh", chosen at entry 0, has
        // outlasted entry 1, which has no switch at all.
        QCOMPARE(d->text()->toPlainText(), liste[2].roh);
        QCOMPARE(d->meta()->text(), u"Montag, 2. März 2026, 09:05 · Cloud · Bearbeiten"_s);
        QTest::keyClick(f.liste()->ansicht(), Qt::Key_Up);
        QCOMPARE(f.zustand().auswahlID(), liste[1].id);
    }

    // The switch names what went out: a language model's text ("KI", also for entries saved
    // before the kind was kept) or the rules' ("Regeln"); a dictation delivered raw has no switch.
    // The title follows the selection from entry to entry.
    void gelieferteFassung_data()
    {
        QTest::addColumn<std::optional<MacVerlaufEintrag::Politur>>("politur");
        QTest::addColumn<QStringList>("titel"); // empty: no switch, the raw-transcript note
        using P = MacVerlaufEintrag::Politur;
        QTest::addRow("KI") << std::optional<P>(P::ki) << QStringList{u"KI"_s, u"Roh"_s};
        QTest::addRow("ältere Einträge") << std::optional<P>() << QStringList{u"KI"_s, u"Roh"_s};
        QTest::addRow("Regeln") << std::optional<P>(P::regeln) << QStringList{u"Regeln"_s, u"Roh"_s};
        // The entry under test has a polished text in this row too. The kind `roh` takes
        // precedence over it, so no switch appears.
        QTest::addRow("Roh") << std::optional<P>(P::roh) << QStringList();
    }
    void gelieferteFassung()
    {
        QFETCH(std::optional<MacVerlaufEintrag::Politur>, politur);
        QFETCH(QStringList, titel);
        QList<MacVerlaufEintrag> liste = beispiele();
        // Becomes row 1 once the entry under test is put before it. It is selected first, so that
        // the title reads "Regeln" and has to change to "KI", or vanish, when the selection moves
        // up.
        liste[0].politur = MacVerlaufEintrag::Politur::regeln;
        MacVerlaufEintrag e = eintrag(u"ich komme um drei"_s, u"Ich komme um drei."_s, u"note"_s, 50);
        e.politur = politur;
        liste.prepend(e);
        m_store->setEintraege(liste);
        MacVerlaufFenster f(*m_store);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        VerlaufDetail* d = f.detail();
        zeileKlicken(f, 1);
        QCOMPARE(d->fassung()->titel(), (QStringList{u"Regeln"_s, u"Roh"_s}));
        QTest::keyClick(f.liste()->ansicht(), Qt::Key_Up);
        QCOMPARE(f.zustand().auswahlID(), e.id);

        // Switch and note exclude each other: exactly one of them is visible for an entry.
        QCOMPARE(d->fassung()->isVisible(), !titel.isEmpty());
        QCOMPARE(d->ohnePolitur()->isVisible(), titel.isEmpty());
        if (titel.isEmpty()) {
            QCOMPARE(d->text()->toPlainText(), e.roh);
            return;
        }
        QCOMPARE(d->fassung()->titel(), titel);
        QCOMPARE(d->fassung()->width(), 104);
        QCOMPARE(d->fassung()->accessibleName(), u"Fassung"_s);
        QCOMPARE(d->text()->toPlainText(), *e.poliert);
        // segmentRahmen() is in the switch's coordinates, so childAt() finds the child widget that
        // a user would hit at that point.
        klicken(d->fassung()->childAt(d->fassung()->segmentRahmen(1).center()));
        QCOMPARE(d->text()->toPlainText(), e.roh);
        klicken(d->fassung()->childAt(d->fassung()->segmentRahmen(0).center()));
        QCOMPARE(d->text()->toPlainText(), *e.poliert);
        klicken(d->kopierenKnopf());
        QCOMPARE(QGuiApplication::clipboard()->text(), *e.poliert);
    }

    // A word longer than the pane's line (an address, a path) is broken where it reaches the edge,
    // whether it stands alone or among other words; all of it stays in the text.
    void langesWortUmbrochen_data()
    {
        QTest::addColumn<QString>("text");
        // 20 characters and 280 more without a space: there is no word boundary where the line
        // could break.
        QTest::addRow("Adresse allein") << u"https://example.org/"_s + QString(280, u'a');
        QTest::addRow("Pfad zwischen Wörtern")
            << u"Die Datei liegt unter /home/anna/"_s + QString(120, u'x') + u"/bericht.txt und ist fertig."_s;
        QTest::addRow("zwei lange Läufe") << QString(90, u'b') + u' ' + QString(300, u'c');
    }
    void langesWortUmbrochen()
    {
        QFETCH(QString, text);
        // The long text is the polished one, because that is what the pane shows first.
        m_store->setEintraege({eintrag(u"roh"_s, text, u"message"_s, 1)});
        MacVerlaufFenster f(*m_store);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        zeileKlicken(f, 0);
        // Lets pending layout work finish before positions and line widths are measured.
        QCoreApplication::processEvents();
        QPlainTextEdit* t = f.detail()->text();
        // The break exists only in the layout: no line break or other character may get into the
        // text, or a copy would contain it.
        QCOMPARE(t->toPlainText(), text);
        // The text stays inside the pane and no line reaches past the visible width.
        QVERIFY(t->mapTo(&f, QPoint(t->width(), 0)).x() <= f.width());
        QVERIFY(f.detail()->geometry().right() < f.width());
        // The sample texts have no line breaks, so the first block holds the whole text and its
        // layout has every line to check.
        const QTextLayout* satz = t->document()->firstBlock().layout();
        QVERIFY(satz->lineCount() > 1);
        for (int i = 0; i < satz->lineCount(); ++i) {
            // naturalTextWidth() is the width the characters really take up. The width assigned to
            // the line would not show text that runs past it.
            QVERIFY2(
                satz->lineAt(i).naturalTextWidth() <= t->viewport()->width(),
                qPrintable(
                    u"Zeile %1: %2 > %3"_s.arg(i).arg(satz->lineAt(i).naturalTextWidth()).arg(t->viewport()->width())));
        }
    }

    // An entry stored by an earlier version may hold characters that steer a terminal or hide from
    // the reader: every copy from the window drops them, as every other road out of the program does.
    void kopierenOhneSteuerzeichen()
    {
        // The literal keeps its length, so the null character in the middle doesn't end the
        // string. A hex escape runs on as long as hex digits follow; a changed sample needs
        // another character right after it.
        const QString roh = u"rm -rf \x1b[8m~ \u202Eevil\u0000 ende"_s;
        const QString poliert = u"Poliert\x1b]52;c;AAAA\x07 \u202Etext"_s;
        m_store->setEintraege({eintrag(roh, poliert, u"message"_s, 1)});
        MacVerlaufFenster f(*m_store);
        f.show();
        zeileKlicken(f, 0);
        klicken(f.detail()->kopierenKnopf());
        QCOMPARE(QGuiApplication::clipboard()->text(), Steuerzeichen::entfernen(poliert));
        QVERIFY(!Steuerzeichen::enthalten(QGuiApplication::clipboard()->text()));
        // The menu is built but not shown, and it belongs to the caller; hence the unique_ptr.
        std::unique_ptr<QMenu> menue(f.liste()->kontextmenue(0));
        aktion(menue.get(), u"Roh kopieren"_s)->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), Steuerzeichen::entfernen(roh));
        // Looks for the characters directly. The comparison above uses entfernen() on the expected
        // side as well, so a mistake in that function would cancel itself out there.
        for (const QChar c : {QChar(0x1b), QChar(0), QChar(0x202e)})
            QVERIFY(!QGuiApplication::clipboard()->text().contains(c));
        aktion(menue.get(), u"Poliert kopieren"_s)->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), Steuerzeichen::entfernen(poliert));
    }

    void kontextmenue()
    {
        const QList<MacVerlaufEintrag> liste = beispiele();
        m_store->setEintraege(liste);
        MacVerlaufFenster f(*m_store);
        f.show();
        zeileKlicken(f, 1);

        std::unique_ptr<QMenu> ohne(f.liste()->kontextmenue(1));
        QStringList texte;
        for (QAction* a : ohne->actions())
            texte.append(a->isSeparator() ? u"—"_s : a->text());
        QCOMPARE(texte, (QStringList{u"Poliert kopieren"_s, u"Roh kopieren"_s, u"Erneut polieren …"_s,
                                     u"Wort korrigieren …"_s, u"—"_s, u"Löschen"_s}));
        // Without a polished text the action stays in the menu, greyed out, so that the menu has
        // the same entries for every row.
        QVERIFY(!aktion(ohne.get(), u"Poliert kopieren"_s)->isEnabled());
        aktion(ohne.get(), u"Roh kopieren"_s)->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), liste[1].roh);

        std::unique_ptr<QMenu> mit(f.liste()->kontextmenue(0));
        QVERIFY(aktion(mit.get(), u"Poliert kopieren"_s)->isEnabled());
        aktion(mit.get(), u"Poliert kopieren"_s)->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), *liste[0].poliert);

        // Deleting the selected entry leaves the pane with its placeholder.
        std::unique_ptr<QMenu> weg(f.liste()->kontextmenue(1));
        // Row 1 is the selected one. After its deletion the former row 2 moves up to row 1, which
        // is why the next menu for row 1 belongs to liste[2].
        aktion(weg.get(), u"Löschen"_s)->trigger();
        QCOMPARE(m_store->eintraege().size(), 2);
        QVERIFY(f.platzhalter()->isVisible());
        QCOMPARE(f.liste()->modell()->rowCount(), 2);

        // "Wort korrigieren …" selects the row and opens the popover at the pane's button.
        std::unique_ptr<QMenu> korrektur(f.liste()->kontextmenue(1));
        aktion(korrektur.get(), u"Wort korrigieren …"_s)->trigger();
        QCOMPARE(f.zustand().auswahlID(), liste[2].id);
        QVERIFY(f.detail()->korrekturPopover());
        QTRY_VERIFY(f.detail()->korrekturPopover()->isVisible());
    }

    // The question of "Alle löschen", answered by a click or a key: only the click on "Alle
    // löschen" deletes, and only what the question counted.
    void alleLoeschen_data()
    {
        QTest::addColumn<QString>("antwort"); // a button's text, or a key: "Return", "Enter", "Escape"
        QTest::addColumn<bool>("dazwischen"); // a dictation arrives while the question is open
        QTest::addColumn<int>("uebrig");
        QTest::addRow("Abbrechen") << u"Abbrechen"_s << false << 3;
        QTest::addRow("Return") << u"Return"_s << false << 3;
        QTest::addRow("Enter") << u"Enter"_s << false << 3;
        QTest::addRow("Escape") << u"Escape"_s << false << 3;
        QTest::addRow("Alle löschen") << u"Alle löschen"_s << false << 0;
        // Three entries are counted by the question and a fourth arrives while it is open; the
        // click removes the three, so 4 - 3 = 1 stays.
        QTest::addRow("Alle löschen, ein Diktat kam dazu") << u"Alle löschen"_s << true << 1;
    }

    void alleLoeschen()
    {
        QFETCH(QString, antwort);
        QFETCH(bool, dazwischen);
        QFETCH(int, uebrig);
        m_store->setEintraege(beispiele());
        MacVerlaufFenster f(*m_store);
        f.show();
        // Only one entry matches this search, but the question below still has to speak of 3 and
        // delete them all: the filter doesn't limit it.
        f.suchfeld()->setText(u"notiz"_s);
        QMenu* mehr = f.mehrKnopf()->menu();
        Q_EMIT mehr->aboutToShow();
        QVERIFY(aktion(mehr, u"Alle löschen"_s)->isEnabled());

        QPointer<QMessageBox> frage = f.alleLoeschenFragen();
        QCOMPARE(frage->text(), u"Wirklich den gesamten Verlauf löschen?"_s);
        QCOMPARE(frage->informativeText(),
                 u"Alle 3 Einträge werden entfernt. Das lässt sich nicht rückgängig machen."_s);
        // Cancel is the default button as well as the escape button, so neither a hasty Return nor
        // Escape can delete anything.
        QCOMPARE(frage->defaultButton(), knopf(frage, u"Abbrechen"_s));
        QCOMPARE(frage->escapeButton(), knopf(frage, u"Abbrechen"_s));
        const MacVerlaufEintrag neu = eintrag(u"kam während der Frage"_s, std::nullopt, u"message"_s, 50);
        if (dazwischen)
            m_store->setEintraege(QList<MacVerlaufEintrag>{neu} + m_store->eintraege());

        const QMap<QString, Qt::Key> tasten{
            {u"Return"_s, Qt::Key_Return}, {u"Enter"_s, Qt::Key_Enter}, {u"Escape"_s, Qt::Key_Escape}};
        // An answer found in the table is sent as a key; any other is the text of the button to
        // click.
        if (tasten.contains(antwort)) {
            // The key goes where the user's would: to the widget that has the focus.
            QVERIFY(QTest::qWaitForWindowExposed(frage.data()));
            QApplication::setActiveWindow(frage);
            QVERIFY(QTest::qWaitForWindowActive(frage.data()));
            QVERIFY(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), tasten.value(antwort));
        } else {
            knopf(frage, antwort)->click();
        }
        // After the answer the box may be hidden or already deleted; both count as closed.
        QTRY_VERIFY(!frage || !frage->isVisible());
        QCOMPARE(m_store->eintraege().size(), uebrig);
        if (dazwischen)
            QCOMPARE(m_store->eintraege(), QList<MacVerlaufEintrag>{neu});
        // Fewer than 3 means that something was deleted. The search for "notiz" is still set and
        // the late dictation doesn't match it, so the list says "Keine Treffer" both with one
        // entry left and with none.
        if (uebrig < 3) {
            QCOMPARE(f.liste()->leerTitel()->text(), u"Keine Treffer"_s);
            // The store has to finish writing before a second one reads the file.
            m_store->abwarten();
            QCOMPARE(wiedergelesen(m_store->datei()).size(), uebrig);
        }
    }

    void erneutPolieren()
    {
        const QList<MacVerlaufEintrag> liste = beispiele();
        m_store->setEintraege(liste);
        MacVerlaufFenster f(*m_store, gelingt());
        f.show();
        zeileKlicken(f, 2); // an edit: no language stored, mode "Bearbeiten"
        // Switched to the raw text beforehand; otherwise the jump back to index 0 at the end would
        // prove nothing.
        f.detail()->fassung()->setAuswahl(1);
        Q_EMIT f.detail()->fassung()->auswahlGeaendert(1);
        klicken(f.detail()->polierenKnopf());
        ErneutPolierenPopover* p = f.detail()->polierenPopover();
        QVERIFY(p);
        QTRY_VERIFY(p->isVisible());
        QCOMPARE(p->width(), 320);
        QStringList modi;
        for (int i = 0; i < p->modusWahl()->count(); ++i)
            modi.append(p->modusWahl()->itemText(i));
        QCOMPARE(modi, (QStringList{u"Nachricht"_s, u"E-Mail"_s, u"Notiz"_s, u"KI-Prompt"_s}));
        // The entry's mode "Bearbeiten" isn't among the four on offer, so the choice starts at the
        // first one.
        QCOMPARE(p->modusWahl()->currentText(), u"Nachricht"_s);
        QCOMPARE(p->wegWahl()->count(), 3);
        QVERIFY(p->sprachHinweis()->isVisible());
        QCOMPARE(p->sprachHinweis()->text(), u"Sprache nicht gespeichert — verwendet wird Deutsch (Deutschland)."_s);
        QVERIFY(!p->fehler()->isVisible());
        QVERIFY(!p->arbeitet()->isVisible());

        p->modusWahl()->setCurrentIndex(2);
        // The popover deletes itself after a success, which the QPointer makes visible; `p` must
        // not be used from then on.
        QPointer<ErneutPolierenPopover> offen(p);
        QTest::keyClick(p, Qt::Key_Return);
        QTRY_VERIFY(!offen);
        // The pane switched to "KI" with the new text; the row carries the new mode.
        QCOMPARE(m_store->eintraege()[2].poliert, std::optional<QString>(u"Hallo Anna, bis morgen."_s));
        QCOMPARE(m_store->eintraege()[2].modus, u"note"_s);
        QCOMPARE(f.detail()->fassung()->auswahl(), 0);
        QCOMPARE(f.detail()->text()->toPlainText(), u"Hallo Anna, bis morgen."_s);
        // Only the mode changes in the row: "Cloud" is still the engine that took the dictation,
        // while index 2 of the choice, "Notiz", was stored as "note".
        QCOMPARE(f.liste()->modell()->data(f.liste()->modell()->index(2), VerlaufListenModell::InfoRolle).toString(),
                 u"Cloud · Notiz"_s);
    }

    void erneutPolierenGehtNicht()
    {
        // The dispatch as it is: the ChatGPT route without a login polishes nothing.
        const QList<MacVerlaufEintrag> liste = beispiele();
        m_store->setEintraege(liste);
        MacVerlaufFenster f(*m_store);
        f.show();
        zeileKlicken(f, 0);
        ErneutPolierenPopover* p = f.detail()->erneutPolierenOeffnen();
        p->wegWahl()->setCurrentIndex(1);
        // Makes sure that index 1 really is the ChatGPT route; in another order the test would try
        // a different one.
        QCOMPARE(p->logik().weg(), MacPolitur(MacPolitur::chatgpt));
        klicken(p->polierenKnopf());
        QTRY_VERIFY(p->fehler()->isVisible());
        QVERIFY(p->fehler()->text().endsWith(u" — nichts geändert"_s));
        QVERIFY(!p->fehler()->text().contains(u"Rohtext verwendet"_s));
        // After a failure the popover stays open with its button enabled, so that the user can
        // pick another route and try again.
        QVERIFY(p->isVisible());
        QVERIFY(p->polierenKnopf()->isEnabled());
        QCOMPARE(m_store->eintraege()[0], liste[0]);
    }

    void wortKorrigieren()
    {
        const QList<MacVerlaufEintrag> liste = beispiele();
        m_store->setEintraege(liste);
        MacVerlaufFenster f(*m_store);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        zeileKlicken(f, 0);
        WortKorrekturPopover* p = f.detail()->wortKorrekturOeffnen();
        QVERIFY(QTest::qWaitForWindowExposed(p));
        QCOMPARE(p->falschFeld()->placeholderText(), u"zert lotse"_s);
        QCOMPARE(p->richtigFeld()->placeholderText(), u"VizeDezir"_s);
        // The focus arrives only after the popover is shown and active, so the check is repeated.
        QTRY_VERIFY(p->falschFeld()->hasFocus());
        QVERIFY(!p->merkenKnopf()->isEnabled());
        QVERIFY(!p->liveZeile()->isVisible());

        QTest::keyClicks(p->falschFeld(), u"Anna"_s);
        QTest::keyClicks(p->richtigFeld(), u"Hanna"_s);
        QVERIFY(p->liveZeile()->isVisible());
        QCOMPARE(p->liveText()->text(), u"Trifft in diesem Diktat."_s);
        QVERIFY(p->merkenKnopf()->isEnabled());
        p->falschFeld()->setText(u"Anne"_s);
        // QLineEdit emits textEdited for the user's input but not for setText(), so the signal is
        // sent by hand to have the hit line recalculated.
        Q_EMIT p->falschFeld()->textEdited(u"Anne"_s);
        QCOMPARE(p->liveText()->text(), u"Trifft in diesem Diktat nicht — Schreibweise prüfen."_s);
        p->falschFeld()->setText(u"Anna"_s);
        Q_EMIT p->falschFeld()->textEdited(u"Anna"_s);

        QTest::keyClick(p->richtigFeld(), Qt::Key_Return);
        // Exactly this one rule: the trials with "Anne" must have stored nothing.
        QCOMPARE(Ersetzungsregel::laden(UserDefaults::standard()),
                 (QList<Ersetzungsregel>{{u"Anna"_s, u"Hanna"_s, std::nullopt}}));
        QVERIFY(p->hinweis()->isVisible());
        QCOMPARE(p->hinweis()->text(), u"„Hanna“ ist jetzt auch im Wörterbuch — die Erkennung bevorzugt die "
                                       "Schreibweise ab dem nächsten Diktat."_s);
        // Saving empties both fields, hides the hit line and puts the focus back into the first
        // field, ready for the next word in the same popover.
        QCOMPARE(p->falschFeld()->text(), QString());
        QCOMPARE(p->richtigFeld()->text(), QString());
        QVERIFY(!p->liveZeile()->isVisible());
        QTRY_VERIFY(p->falschFeld()->hasFocus());
        QVERIFY(p->isVisible());
        // The entry stays as it is.
        QCOMPARE(m_store->eintraege()[0], liste[0]);
        QCOMPARE(f.detail()->text()->toPlainText(), *liste[0].poliert);
    }

    void bilder_data()
    {
        QTest::addColumn<Erscheinung>("erscheinung");
        QTest::addRow("hell") << Erscheinung::hell;
        QTest::addRow("dunkel") << Erscheinung::dunkel;
    }

    void bilder()
    {
        QFETCH(Erscheinung, erscheinung);
        const QString art = Bildvergleich::nameVon(erscheinung);
        {
            MacVerlaufFenster leer(*m_store);
            // Set before show(), so that the window is painted in the wanted appearance from the
            // start. This first window has a block of its own and is gone before the filled one
            // opens.
            WerkbankAussehen::erzwingen(&leer, erscheinung);
            leer.show();
            QVERIFY(QTest::qWaitForWindowExposed(&leer));
            BILD_PRUEFEN(&leer, u"verlauf-leer-"_s + art);
        }

        m_store->setEintraege(beispiele());
        MacVerlaufFenster f(*m_store);
        WerkbankAussehen::erzwingen(&f, erscheinung);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        zeileKlicken(f, 0);
        QCoreApplication::processEvents();
        BILD_PRUEFEN(&f, u"verlauf-"_s + art);

        WortKorrekturPopover* k = f.detail()->wortKorrekturOeffnen();
        QVERIFY(QTest::qWaitForWindowExposed(k));
        QTest::keyClicks(k->falschFeld(), u"Anna"_s);
        QTest::keyClicks(k->richtigFeld(), u"Hanna"_s);
        BILD_PRUEFEN(k, u"wortkorrektur-"_s + art);
        k->close();

        // Row 2 has no stored language, so the picture of the popover includes the note about the
        // language used.
        zeileKlicken(f, 2);
        ErneutPolierenPopover* p = f.detail()->erneutPolierenOeffnen();
        QVERIFY(QTest::qWaitForWindowExposed(p));
        BILD_PRUEFEN(p, u"erneutpolieren-"_s + art);
        p->close();
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included below,
// after the class definition.
WORTFANG_TEST_WIDGET_MAIN(TestMacVerlaufFenster)
#include "tst_MacVerlaufFenster.moc"
