#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestTastenGreifer.h"
#include "Zeilenfeld.h"

#include "grund/UserDefaults.h"
#include "kurzbefehle/Kurzbefehle.h"
#include "kurzbefehle/Tastennamen.h"
#include "kurzbefehle/ansicht/KurzbefehlRekorder.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shows a window and waits until it is active, so the focus can be set.
void zeigen(QWidget& fenster)
{
    fenster.show();
    QApplication::setActiveWindow(&fenster);
    QVERIFY(QTest::qWaitForWindowActive(&fenster));
}

// A click into the field, left of its buttons, as a user asks it to record.
void insFeldKlicken(KurzbefehlRekorder& rekorder)
{
    QTest::mouseClick(rekorder.feld(), Qt::LeftButton, {}, QPoint(8, rekorder.feld()->height() / 2));
    QVERIFY(rekorder.nimmtAuf());
}

// A press of one of the field's trailing buttons.
void feldKnopfDruecken(KurzbefehlRekorder& rekorder, QAction* aktion)
{
    QToolButton* knopf = Zeilenfeld::knopf(rekorder.feld(), aktion);
    QVERIFY2(knopf, "no button for the action");
    QVERIFY(knopf->isVisible());
    QTest::mouseClick(knopf, Qt::LeftButton, {}, knopf->rect().center());
}

// A key pressed and let go, as the window system hands it over: also the keys QTest has no
// text for (dead keys, media keys), and with the key code and modifier state the display reported
// (none: 0).
void tasteSenden(QWidget* ziel, int taste, Qt::KeyboardModifiers mit, quint32 code = 0, quint32 zustand = 0)
{
    QKeyEvent vorab(QEvent::ShortcutOverride, taste, mit, code, 0, zustand);
    QApplication::sendEvent(ziel, &vorab);
    QKeyEvent druck(QEvent::KeyPress, taste, mit, code, 0, zustand);
    QApplication::sendEvent(ziel, &druck);
    QKeyEvent los(QEvent::KeyRelease, taste, mit, code, 0, zustand);
    QApplication::sendEvent(ziel, &los);
}

// What a screen reader says of the field that has the focus, besides its name.
QString vorgelesen(const KurzbefehlRekorder& rekorder)
{
    QAccessibleInterface* feld = QAccessible::queryAccessibleInterface(rekorder.feld());
    return feld ? feld->text(QAccessible::Description) : QStringLiteral("(nicht zugänglich)");
}

using Zeilenfeld::zeigtGanz;

// The keys that reach the window, past the field.
class TastenZaehler : public QObject {
public:
    QList<int> gedrueckt;

protected:
    bool eventFilter(QObject*, QEvent* ereignis) override
    {
        if (ereignis->type() == QEvent::KeyPress) {
            const auto* taste = static_cast<QKeyEvent*>(ereignis);
            if (!taste->isAutoRepeat() && taste->key() != Qt::Key_Control && taste->key() != Qt::Key_Alt &&
                taste->key() != Qt::Key_Shift && taste->key() != Qt::Key_Meta)
                gedrueckt.append(taste->key());
        }
        return false;
    }
};

// A window with the recorder of `name` in a column, over the shortcut component on a test grabber;
// with neighbours, between two line edits "davor" and "danach", in this order for Tab too.
struct Spalte {
    TestTastenGreifer greifer;
    Kurzbefehle k{UserDefaults::standard(), greifer};
    QWidget fenster;
    QLineEdit* davor = nullptr;
    KurzbefehlRekorder* rekorder = nullptr;
    QLineEdit* danach = nullptr;

    explicit Spalte(const QString& name = QStringLiteral("diktat"), bool mitNachbarn = false)
    {
        auto* stapel = new QVBoxLayout(&fenster);
        const auto feld = [stapel](const QString& feldName) {
            auto* f = new QLineEdit;
            f->setObjectName(feldName);
            stapel->addWidget(f);
            return f;
        };
        if (mitNachbarn)
            davor = feld(QStringLiteral("davor"));
        rekorder = new KurzbefehlRekorder(name, k);
        stapel->addWidget(rekorder);
        if (mitNachbarn)
            danach = feld(QStringLiteral("danach"));
    }
};

} // namespace

class TestKurzbefehlRekorder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { standardLeeren(); }

    void zeigtAufnimmtUndEntfernt()
    {
        TestTastenGreifer greifer;
        Kurzbefehle k(UserDefaults::standard(), greifer);
        KurzbefehlRekorder rekorder(QStringLiteral("diktat"), k);
        QCOMPARE(rekorder.keySequence(), QKeySequence(QStringLiteral("Alt+Space")));
        QSignalSpy geaendert(&rekorder, &KurzbefehlRekorder::kuerzelGeaendert);

        rekorder.show();
        insFeldKlicken(rekorder);
        QTest::keyClick(&rekorder, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        // Stored at once, with the key.
        QCOMPARE(geaendert.size(), 1);
        QVERIFY(!rekorder.nimmtAuf());
        QCOMPARE(UserDefaults::standard().string(Kurzbefehle::speicherSchluessel(QStringLiteral("diktat"))),
                 QStringLiteral("Ctrl+Shift+D"));

        // The clear button removes it.
        QAction* leeren = rekorder.feld()->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"));
        QVERIFY(leeren);
        feldKnopfDruecken(rekorder, leeren);
        QTRY_COMPARE(geaendert.size(), 2);
        QVERIFY(!k.kuerzel(QStringLiteral("diktat")));
        QCOMPARE(rekorder.platzhalter(), QStringLiteral("Kein Tastenkürzel"));
        QCOMPARE(vorgelesen(rekorder), QStringLiteral("Kein Tastenkürzel"));

        // A change made elsewhere shows up, also to a screen reader.
        k.setzen(QStringLiteral("diktat"), QKeyCombination(Qt::MetaModifier, Qt::Key_F8));
        QCOMPARE(rekorder.keySequence(), QKeySequence(QStringLiteral("Meta+F8")));
        QCOMPARE(vorgelesen(rekorder), QStringLiteral("Meta+F8"));
        QCOMPARE(geaendert.size(), 2);
    }

    // The global shortcuts are let go while a recording runs, not while the field merely has the
    // focus: Tab through the settings takes no hotkey away.
    void laesstDieTastenWaehrendDerAufnahmeLos()
    {
        Spalte p(QStringLiteral("diktat"), true);
        TestTastenGreifer& greifer = p.greifer;
        Kurzbefehle& k = p.k;
        KurzbefehlRekorder* rekorder = p.rekorder;
        QLineEdit* danach = p.danach;
        k.beiTasteGedrueckt(QStringLiteral("diktat"), this, [] {});
        zeigen(p.fenster);
        QCOMPARE(greifer.gehalten.size(), 1);
        rekorder->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(rekorder->hasFocus());
        QCOMPARE(greifer.gehalten.size(), 1);
        // Otherwise the recorder could never see Alt+Space.
        insFeldKlicken(*rekorder);
        QVERIFY(greifer.gehalten.isEmpty());
        QTest::keyClick(rekorder, Qt::Key_Escape);
        QCOMPARE(greifer.gehalten.size(), 1);
        // Leaving the field ends a recording and gives them back.
        insFeldKlicken(*rekorder);
        QVERIFY(greifer.gehalten.isEmpty());
        danach->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(danach->hasFocus());
        QVERIFY(!rekorder->nimmtAuf());
        QCOMPARE(greifer.gehalten.size(), 1);
        // So does a new shortcut, which is grabbed at once.
        insFeldKlicken(*rekorder);
        QTest::keyClick(rekorder, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(greifer.gehalten,
                 (QList<QKeyCombination>{QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_D)}));
        QVERIFY(!k.istPausiert());
    }

    // Tab and Shift+Tab leave the recorder as any field, recording or not; a recording keeps the
    // old shortcut then. With Ctrl the combination is recorded.
    void tabVerlaesstDenRekorder_data()
    {
        QTest::addColumn<int>("taste");
        QTest::addColumn<int>("modifikatoren");
        QTest::addColumn<bool>("aufnahme");
        QTest::addColumn<QString>("fokusDanach");
        QTest::addColumn<QString>("gespeichert");
        for (const bool aufnahme : {false, true}) {
            const char* wie = aufnahme ? "bei der Aufnahme" : "mit Fokus";
            QTest::addRow("Tab %s", wie) << int(Qt::Key_Tab) << int(Qt::NoModifier) << aufnahme
                                         << QStringLiteral("danach") << QString();
            QTest::addRow("Umschalt+Tab %s", wie)
                << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << aufnahme << QStringLiteral("davor") << QString();
        }
        QTest::addRow("Strg+Tab bei der Aufnahme") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << true
                                                   << QStringLiteral("diktat") << QStringLiteral("Ctrl+Tab");
    }
    void tabVerlaesstDenRekorder()
    {
        QFETCH(int, taste);
        QFETCH(int, modifikatoren);
        QFETCH(bool, aufnahme);
        QFETCH(QString, fokusDanach);
        QFETCH(QString, gespeichert);
        Spalte p(QStringLiteral("diktat"), true);
        Kurzbefehle& k = p.k;
        KurzbefehlRekorder* rekorder = p.rekorder;
        rekorder->setObjectName(QStringLiteral("diktat"));
        zeigen(p.fenster);
        rekorder->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(rekorder->hasFocus());
        if (aufnahme)
            insFeldKlicken(*rekorder);
        QTest::keyClick(rekorder, Qt::Key(taste), Qt::KeyboardModifiers(modifikatoren));
        QWidget* fokus = QApplication::focusWidget();
        while (fokus && fokus->objectName().isEmpty())
            fokus = fokus->parentWidget();
        QVERIFY(fokus);
        QCOMPARE(fokus->objectName(), fokusDanach);
        // Leaving the recorder gives the global shortcuts back, a stored shortcut too.
        QVERIFY(!k.istPausiert());
        QVERIFY(!rekorder->nimmtAuf());
        if (gespeichert.isEmpty()) {
            QCOMPARE(k.kuerzel(QStringLiteral("diktat")),
                     std::optional(QKeyCombination(Qt::AltModifier, Qt::Key_Space)));
            QVERIFY(!UserDefaults::standard().isStored(Kurzbefehle::speicherSchluessel(QStringLiteral("diktat"))));
            return;
        }
        QCOMPARE(UserDefaults::standard().string(Kurzbefehle::speicherSchluessel(QStringLiteral("diktat"))),
                 gespeichert);
    }

    // The field alone records nothing: a key it does not use goes on to the window, as in any
    // other field, and nothing is stored or let go.
    void fokusAlleinNimmtNichtsAuf_data()
    {
        QTest::addColumn<int>("taste");
        QTest::addColumn<int>("modifikatoren");
        QTest::addRow("b") << int(Qt::Key_B) << int(Qt::NoModifier);
        QTest::addRow("Umschalt+B") << int(Qt::Key_B) << int(Qt::ShiftModifier);
        QTest::addRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::addRow("Strg+W") << int(Qt::Key_W) << int(Qt::ControlModifier);
        QTest::addRow("Strg+Alt+D") << int(Qt::Key_D) << int(Qt::ControlModifier | Qt::AltModifier);
        QTest::addRow("Alt+Leertaste") << int(Qt::Key_Space) << int(Qt::AltModifier);
        QTest::addRow("Rücktaste") << int(Qt::Key_Backspace) << int(Qt::NoModifier);
        QTest::addRow("Entfernen") << int(Qt::Key_Delete) << int(Qt::NoModifier);
        QTest::addRow("F8") << int(Qt::Key_F8) << int(Qt::NoModifier);
    }
    void fokusAlleinNimmtNichtsAuf()
    {
        QFETCH(int, taste);
        QFETCH(int, modifikatoren);
        Spalte p;
        TestTastenGreifer& greifer = p.greifer;
        KurzbefehlRekorder* rekorder = p.rekorder;
        p.k.beiTasteGedrueckt(QStringLiteral("diktat"), this, [] {});
        TastenZaehler zaehler;
        p.fenster.installEventFilter(&zaehler);
        zeigen(p.fenster);
        rekorder->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(rekorder->hasFocus());
        QSignalSpy geaendert(rekorder, &KurzbefehlRekorder::kuerzelGeaendert);
        QTest::keyClick(rekorder, Qt::Key(taste), Qt::KeyboardModifiers(modifikatoren));
        QCOMPARE(zaehler.gedrueckt, QList<int>{taste});
        QVERIFY(!rekorder->nimmtAuf());
        QVERIFY(geaendert.isEmpty());
        QVERIFY(!UserDefaults::standard().isStored(Kurzbefehle::speicherSchluessel(QStringLiteral("diktat"))));
        QCOMPARE(greifer.gehalten.size(), 1);
        QCOMPARE(rekorder->feldText(), QStringLiteral("Alt+Space"));
    }

    // Return, Enter, Space and a click start a recording, which the field says.
    void startetNurAufAusdruecklicheHandlung_data()
    {
        QTest::addColumn<int>("taste");
        QTest::addColumn<int>("modifikatoren");
        QTest::addRow("Klick") << 0 << int(Qt::NoModifier);
        QTest::addRow("Eingabetaste") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::addRow("Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::addRow("Leertaste") << int(Qt::Key_Space) << int(Qt::NoModifier);
    }
    void startetNurAufAusdruecklicheHandlung()
    {
        QFETCH(int, taste);
        QFETCH(int, modifikatoren);
        Spalte p;
        KurzbefehlRekorder* rekorder = p.rekorder;
        TastenZaehler zaehler;
        p.fenster.installEventFilter(&zaehler);
        zeigen(p.fenster);
        // A screen reader says what the field shows, on the field that takes the focus as well.
        QCOMPARE(rekorder->accessibleDescription(), QStringLiteral("Alt+Space"));
        QCOMPARE(vorgelesen(*rekorder), QStringLiteral("Alt+Space"));
        QSignalSpy aufnahme(rekorder, &KurzbefehlRekorder::aufnahmeGeaendert);
        if (taste == 0) {
            insFeldKlicken(*rekorder);
        } else {
            rekorder->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(rekorder->hasFocus());
            QTest::keyClick(rekorder, Qt::Key(taste), Qt::KeyboardModifiers(modifikatoren));
        }
        QVERIFY(rekorder->nimmtAuf());
        QCOMPARE(aufnahme.size(), 1);
        QVERIFY(rekorder->feldText().isEmpty());
        QCOMPARE(rekorder->platzhalter(), QStringLiteral("Neues Tastenkürzel drücken …"));
        QCOMPARE(rekorder->accessibleDescription(), QStringLiteral("Neues Tastenkürzel drücken …"));
        QCOMPARE(vorgelesen(*rekorder), QStringLiteral("Neues Tastenkürzel drücken …"));
        // The key that started it was the field's.
        QVERIFY(zaehler.gedrueckt.isEmpty());
        // The modifiers held so far show.
        QTest::keyPress(rekorder, Qt::Key_Control, Qt::ControlModifier);
        QTest::keyPress(rekorder, Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(rekorder->feldText(), QStringLiteral("Ctrl+Alt+…"));
        QCOMPARE(vorgelesen(*rekorder), QStringLiteral("Ctrl+Alt+…"));
        QTest::keyRelease(rekorder, Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
        QTest::keyRelease(rekorder, Qt::Key_Control, Qt::ControlModifier);
        QVERIFY(rekorder->feldText().isEmpty());
        QVERIFY(rekorder->nimmtAuf());
        QVERIFY(!UserDefaults::standard().isStored(Kurzbefehle::speicherSchluessel(QStringLiteral("diktat"))));
        QTest::keyClick(rekorder, Qt::Key_Escape);
        QVERIFY(!rekorder->nimmtAuf());
        QCOMPARE(rekorder->feldText(), QStringLiteral("Alt+Space"));
        QCOMPARE(rekorder->accessibleDescription(), QStringLiteral("Alt+Space"));
        QCOMPARE(vorgelesen(*rekorder), QStringLiteral("Alt+Space"));
    }

    // What a recording does with each key: a shortcut needs Ctrl, Alt or Super unless its key types
    // nothing; Escape keeps the old one, Backspace and Delete remove it; what another name holds is
    // refused with that action's name, and so is what the display cannot hold or another program
    // holds. A refused key leaves the recording running, and the old shortcut is held again after it.
    void regelnBeiDerAufnahme_data()
    {
        QTest::addColumn<int>("taste");
        QTest::addColumn<int>("modifikatoren");
        // "" unchanged (nothing stored), "-" removed, otherwise the stored text.
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<QString>("meldung");
        // The key code and modifier state the display reported; 0 for a press it did not report.
        QTest::addColumn<quint32>("code");
        QTest::addColumn<quint32>("zustand");
        const QString ohne = QStringLiteral("Bitte mit Strg, Alt oder Super kombinieren.");
        const auto zeile = [](const char* name, int taste, Qt::KeyboardModifiers mit, const QString& gespeichert,
                              const QString& meldung, quint32 code = 0, quint32 zustand = 0) {
            QTest::newRow(name) << taste << int(mit) << gespeichert << meldung << code << zustand;
        };
        zeile("b", Qt::Key_B, {}, {}, ohne);
        zeile("Umschalt+B", Qt::Key_B, Qt::ShiftModifier, {}, ohne);
        zeile("Eingabetaste", Qt::Key_Return, {}, {}, ohne);
        zeile("Leertaste", Qt::Key_Space, {}, {}, ohne);
        zeile("Pfeil rechts", Qt::Key_Right, {}, {}, ohne);
        zeile("Umschalt+Escape", Qt::Key_Escape, Qt::ShiftModifier, {}, ohne);
        zeile("Escape", Qt::Key_Escape, {}, {}, {});
        zeile("Rücktaste", Qt::Key_Backspace, {}, QStringLiteral("-"), {});
        zeile("Entfernen", Qt::Key_Delete, {}, QStringLiteral("-"), {});
        zeile("Strg+Alt+D", Qt::Key_D, Qt::ControlModifier | Qt::AltModifier, QStringLiteral("Ctrl+Alt+D"), {});
        zeile("Super+D", Qt::Key_D, Qt::MetaModifier, QStringLiteral("Meta+D"), {});
        zeile("Strg+Escape", Qt::Key_Escape, Qt::ControlModifier, QStringLiteral("Ctrl+Esc"), {});
        zeile("Strg+Rücktaste", Qt::Key_Backspace, Qt::ControlModifier, QStringLiteral("Ctrl+Backspace"), {});
        zeile("F8", Qt::Key_F8, {}, QStringLiteral("F8"), {});
        zeile("Umschalt+F8", Qt::Key_F8, Qt::ShiftModifier, QStringLiteral("Shift+F8"), {});
        zeile("Start 1", Qt::Key_Launch1, {}, QStringLiteral("Launch (1)"), {});
        const QString nicht = QStringLiteral("Diese Taste lässt sich nicht als Kürzel belegen.");
        zeile("Lauter ohne Tastensymbol", Qt::Key_VolumeUp, {}, {}, nicht);
        zeile("tote Taste ^", Qt::Key_Dead_Circumflex, {}, {}, nicht);
        zeile("Strg+Alt+tote Taste ^", Qt::Key_Dead_Circumflex, Qt::ControlModifier | Qt::AltModifier, {}, nicht);
        zeile("Kanji", Qt::Key_Kanji, {}, {}, ohne);
        zeile("Strg+Alt+K eines anderen Programms", Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, {},
              QStringLiteral("Schon von einem anderen Programm belegt."));
        // As the display reported the press: with the German layout Ctrl+AltGr+Q reads Ctrl+@,
        // which a grab would take as Ctrl+Q, and AltGr+M reads µ, whose text Qt cannot read back;
        // the keypad's 1 would be grabbed as the 1 above the letters, which no modifier mends.
        const quint32 strg = 0x04;
        zeile("Strg+AltGr+Q", Qt::Key_At, Qt::ControlModifier, {},
              QStringLiteral("AltGr lässt sich nicht als Teil eines Kürzels belegen."), 24,
              strg | TestTastenGreifer::altGr);
        const QString altGr = QStringLiteral("AltGr lässt sich nicht als Teil eines Kürzels belegen.");
        zeile("AltGr+M", Qt::Key_mu, {}, {}, altGr, 58, TestTastenGreifer::altGr);
        const QString ziffernblock =
            QStringLiteral("Der Ziffernblock lässt sich außer Enter nicht als Kürzel belegen.");
        zeile("Strg+Nummernblock 1", Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier, {}, ziffernblock, 87,
              strg | 0x10);
        zeile("Nummernblock 1", Qt::Key_1, Qt::KeypadModifier, {}, ziffernblock, 87, 0x10);
        zeile("Nummernblock-Enter", Qt::Key_Enter, Qt::KeypadModifier, {}, ohne, 104, 0x10);
        zeile("Strg+Alt+Nummernblock-Enter", Qt::Key_Enter, Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier,
              QStringLiteral("Ctrl+Alt+Enter"), {}, 104, strg | 0x08 | 0x10);
        zeile("Strg+1", Qt::Key_1, Qt::ControlModifier, QStringLiteral("Ctrl+1"), {}, 10, strg);
        zeile("Strg+Alt+Leertaste", Qt::Key_Space, Qt::ControlModifier | Qt::AltModifier, {},
              QStringLiteral("Schon vergeben für „Markierten Text bearbeiten“."));
        zeile("Super+Strg+V", Qt::Key_V, Qt::MetaModifier | Qt::ControlModifier, {},
              QStringLiteral("Schon vergeben für „Letztes einfügen“."));
        zeile("Strg+Alt+M", Qt::Key_M, Qt::ControlModifier | Qt::AltModifier, {},
              QStringLiteral("Schon vergeben für „Modus durchschalten“."));
        // Its own shortcut again: nothing changes, nothing to say.
        zeile("Alt+Leertaste", Qt::Key_Space, Qt::AltModifier, {}, {});
    }
    void regelnBeiDerAufnahme()
    {
        QFETCH(int, taste);
        QFETCH(int, modifikatoren);
        QFETCH(QString, gespeichert);
        QFETCH(QString, meldung);
        QFETCH(quint32, code);
        QFETCH(quint32, zustand);
        TestTastenGreifer greifer;
        greifer.ohneSymbol.append(Qt::Key_VolumeUp);
        greifer.tastencodes.insert(Qt::Key_1, 10);
        greifer.fremd.append(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_K));
        Kurzbefehle k(UserDefaults::standard(), greifer);
        k.beiTasteGedrueckt(QStringLiteral("diktat"), this, [] {});
        const QList<QKeyCombination> alt{QKeyCombination(Qt::AltModifier, Qt::Key_Space)};
        KurzbefehlRekorder rekorder(QStringLiteral("diktat"), k);
        zeigen(rekorder);
        QSignalSpy geaendert(&rekorder, &KurzbefehlRekorder::kuerzelGeaendert);
        QSignalSpy meldungen(&rekorder, &KurzbefehlRekorder::meldungGeaendert);
        insFeldKlicken(rekorder);
        tasteSenden(&rekorder, taste, Qt::KeyboardModifiers(modifikatoren), code, zustand);
        QCOMPARE(rekorder.meldung(), meldung);
        // A refused key: the recording goes on, holding nothing; everything else ends it.
        QCOMPARE(rekorder.nimmtAuf(), !meldung.isEmpty());
        QCOMPARE(k.istPausiert(), !meldung.isEmpty());
        const std::optional<QKeyCombination> jetzt = k.kuerzel(QStringLiteral("diktat"));
        QCOMPARE(greifer.gehalten, !meldung.isEmpty() || !jetzt ? QList<QKeyCombination>() : QList{*jetzt});
        const QString schluessel = Kurzbefehle::speicherSchluessel(QStringLiteral("diktat"));
        if (gespeichert.isEmpty()) {
            QVERIFY(!UserDefaults::standard().isStored(schluessel));
            QVERIFY(geaendert.isEmpty());
            QCOMPARE(k.kuerzel(QStringLiteral("diktat")),
                     std::optional(QKeyCombination(Qt::AltModifier, Qt::Key_Space)));
        } else if (gespeichert == QStringLiteral("-")) {
            QCOMPARE(UserDefaults::standard().switchValue(schluessel), std::optional<bool>(false));
            QCOMPARE(geaendert.size(), 1);
        } else {
            QCOMPARE(UserDefaults::standard().string(schluessel), std::optional<QString>(gespeichert));
            QCOMPARE(geaendert.size(), 1);
        }
        if (meldung.isEmpty())
            return;
        QCOMPARE(meldungen.size(), 1);
        QCOMPARE(rekorder.accessibleDescription(), meldung);
        QCOMPARE(vorgelesen(rekorder), meldung);
        // Escape ends the recording with the old shortcut, and the message goes.
        QTest::keyClick(&rekorder, Qt::Key_Escape);
        QVERIFY(!rekorder.nimmtAuf());
        QVERIFY(rekorder.meldung().isEmpty());
        QCOMPARE(rekorder.feldText(), QStringLiteral("Alt+Space"));
        QVERIFY(!UserDefaults::standard().isStored(schluessel));
        QCOMPARE(greifer.gehalten, alt);
    }

    // Return or Space held to start a recording repeats; the repeats are no new try and leave no
    // message. The next real key is judged as usual.
    void wiederholungDerStarttaste_data()
    {
        QTest::addColumn<int>("taste");
        QTest::addRow("Eingabetaste") << int(Qt::Key_Return);
        QTest::addRow("Leertaste") << int(Qt::Key_Space);
    }
    void wiederholungDerStarttaste()
    {
        QFETCH(int, taste);
        Spalte p;
        KurzbefehlRekorder* rekorder = p.rekorder;
        zeigen(p.fenster);
        rekorder->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(rekorder->hasFocus());
        QSignalSpy meldungen(rekorder, &KurzbefehlRekorder::meldungGeaendert);
        const QString text = taste == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
        QKeyEvent druck(QEvent::KeyPress, taste, Qt::NoModifier, text);
        QApplication::sendEvent(rekorder, &druck);
        QVERIFY(rekorder->nimmtAuf());
        for (int i = 0; i < 3; ++i) {
            QKeyEvent los(QEvent::KeyRelease, taste, Qt::NoModifier, text, true);
            QApplication::sendEvent(rekorder, &los);
            QKeyEvent wieder(QEvent::KeyPress, taste, Qt::NoModifier, text, true);
            QApplication::sendEvent(rekorder, &wieder);
        }
        QKeyEvent los(QEvent::KeyRelease, taste, Qt::NoModifier, text);
        QApplication::sendEvent(rekorder, &los);
        QVERIFY(rekorder->nimmtAuf());
        QVERIFY(rekorder->meldung().isEmpty());
        QVERIFY(meldungen.isEmpty());
        QCOMPARE(rekorder->platzhalter(), KurzbefehlRekorder::aufnahmeText());
        QTest::keyClick(rekorder, Qt::Key(taste));
        QCOMPARE(rekorder->meldung(), QStringLiteral("Bitte mit Strg, Alt oder Super kombinieren."));
    }

    // The field's menu during a recording: the field still says it records, and the recording goes
    // on once the menu is closed.
    void menueWaehrendDerAufnahme()
    {
        Spalte p;
        KurzbefehlRekorder* rekorder = p.rekorder;
        p.k.beiTasteGedrueckt(QStringLiteral("diktat"), this, [] {});
        zeigen(p.fenster);
        insFeldKlicken(*rekorder);
        QTest::mouseClick(rekorder->feld(), Qt::RightButton, {}, QPoint(8, rekorder->feld()->height() / 2));
        QContextMenuEvent menue(QContextMenuEvent::Mouse, QPoint(8, 4), rekorder->mapToGlobal(QPoint(8, 4)));
        QApplication::sendEvent(rekorder->feld(), &menue);
        QTRY_VERIFY(rekorder->kontextmenue()->isVisible());
        QVERIFY(rekorder->nimmtAuf());
        QVERIFY(rekorder->feldText().isEmpty());
        QCOMPARE(rekorder->platzhalter(), KurzbefehlRekorder::aufnahmeText());
        QVERIFY(rekorder->keySequence().isEmpty() || rekorder->feldText().isEmpty());
        rekorder->kontextmenue()->close();
        QTRY_VERIFY(!rekorder->kontextmenue()->isVisible());
        QVERIFY(rekorder->nimmtAuf());
        QVERIFY(rekorder->feldText().isEmpty());
        QCOMPARE(rekorder->platzhalter(), KurzbefehlRekorder::aufnahmeText());
        QVERIFY(p.greifer.gehalten.isEmpty());
        QTest::keyClick(rekorder, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(p.greifer.gehalten,
                 (QList<QKeyCombination>{QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_D)}));
    }

    // "Schon vergeben für …" stands only while the other name holds the combination: when that name
    // moves on, the message goes; when it still holds it, the message stays.
    void vergebenMeldungNurSolangeWahr()
    {
        Spalte p(QStringLiteral("bearbeiten"));
        Kurzbefehle& k = p.k;
        KurzbefehlRekorder* rekorder = p.rekorder;
        zeigen(p.fenster);
        insFeldKlicken(*rekorder);
        QTest::keyClick(rekorder, Qt::Key_Space, Qt::AltModifier);
        QCOMPARE(rekorder->meldung(), QStringLiteral("Schon vergeben für „Diktat starten/stoppen“."));
        // Another name changes: still true.
        k.setzen(QStringLiteral("modusWeiter"), QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_N));
        QCOMPARE(rekorder->meldung(), QStringLiteral("Schon vergeben für „Diktat starten/stoppen“."));
        // Changed elsewhere (the tray, another process): the dictation lets go of Alt+Space.
        QSignalSpy meldungen(rekorder, &KurzbefehlRekorder::meldungGeaendert);
        k.setzen(QStringLiteral("diktat"), QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_J));
        QVERIFY(rekorder->meldung().isEmpty());
        QCOMPARE(meldungen.size(), 1);
        QCOMPARE(rekorder->accessibleDescription(), KurzbefehlRekorder::aufnahmeText());
        QVERIFY(rekorder->nimmtAuf());
        QTest::keyClick(rekorder, Qt::Key_Escape);

        // The default refused outside a recording: the message goes once the other name lets go.
        k.setzen(QStringLiteral("bearbeiten"), QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_B));
        k.setzen(QStringLiteral("modusWeiter"), QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Space));
        feldKnopfDruecken(*rekorder, rekorder->vorgabeKnopf());
        QCOMPARE(rekorder->meldung(), QStringLiteral("Schon vergeben für „Modus durchschalten“."));
        k.setzen(QStringLiteral("modusWeiter"), std::nullopt);
        QVERIFY(rekorder->meldung().isEmpty());
        feldKnopfDruecken(*rekorder, rekorder->vorgabeKnopf());
        QCOMPARE(k.kuerzel(QStringLiteral("bearbeiten")),
                 std::optional(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Space)));
    }

    // However a recording ends, the global shortcuts come back: also when the window closes, when
    // another window takes the activation, and when the field itself goes.
    void tastenKommenZurueck_data()
    {
        QTest::addColumn<QString>("wie");
        QTest::newRow("Fenster geschlossen") << QStringLiteral("schliessen");
        QTest::newRow("anderes Fenster aktiv") << QStringLiteral("anderesFenster");
        QTest::newRow("Feld zerstört") << QStringLiteral("zerstoeren");
    }
    void tastenKommenZurueck()
    {
        QFETCH(QString, wie);
        Spalte p;
        KurzbefehlRekorder* rekorder = p.rekorder;
        p.k.beiTasteGedrueckt(QStringLiteral("diktat"), this, [] {});
        const QList<QKeyCombination> alt{QKeyCombination(Qt::AltModifier, Qt::Key_Space)};
        zeigen(p.fenster);
        insFeldKlicken(*rekorder);
        QVERIFY(p.greifer.gehalten.isEmpty());
        QWidget anderes;
        if (wie == QLatin1String("schliessen")) {
            p.fenster.close();
        } else if (wie == QLatin1String("anderesFenster")) {
            zeigen(anderes);
            QTRY_VERIFY(!p.fenster.isActiveWindow());
        } else {
            delete rekorder;
            rekorder = nullptr;
        }
        QTRY_COMPARE(p.greifer.gehalten, alt);
        QVERIFY(!p.k.istPausiert());
        QVERIFY(!QWidget::keyboardGrabber());
        if (rekorder) {
            QVERIFY(!rekorder->nimmtAuf());
            QCOMPARE(rekorder->feldText(), QStringLiteral("Alt+Space"));
        }
    }

    // The end of the program lets the keys go for good: a recording that ends as its window goes
    // takes none back for the end's wait.
    void endeWaehrendDerAufnahme()
    {
        Spalte p;
        KurzbefehlRekorder* rekorder = p.rekorder;
        p.k.beiTasteGedrueckt(QStringLiteral("diktat"), this, [] {});
        p.k.beiTasteGedrueckt(QStringLiteral("bearbeiten"), this, [] {});
        zeigen(p.fenster);
        insFeldKlicken(*rekorder);
        p.k.beenden();
        p.fenster.hide();
        QTRY_VERIFY(!rekorder->nimmtAuf());
        QVERIFY(p.greifer.gehalten.isEmpty());
        QVERIFY(!QWidget::keyboardGrabber());
    }

    // The cancel key's Escape cannot be recorded (Escape ends a recording), so every name has a way
    // back to its default: the field's button while it differs, and the field's menu, also from the
    // keyboard. A default another name holds by now is refused as well.
    void wegZurueckZurVorgabe()
    {
        Spalte p(QStringLiteral("abbrechen"));
        Kurzbefehle& k = p.k;
        KurzbefehlRekorder* rekorder = p.rekorder;
        zeigen(p.fenster);
        QCOMPARE(rekorder->feldText(), QStringLiteral("Esc"));
        QVERIFY(!rekorder->vorgabeKnopf()->isVisible());
        insFeldKlicken(*rekorder);
        QTest::keyClick(rekorder, Qt::Key_X, Qt::ControlModifier | Qt::AltModifier);
        const QString schluessel = Kurzbefehle::speicherSchluessel(QStringLiteral("abbrechen"));
        QCOMPARE(UserDefaults::standard().string(schluessel), std::optional<QString>(QStringLiteral("Ctrl+Alt+X")));
        QVERIFY(rekorder->vorgabeKnopf()->isVisible());
        QCOMPARE(rekorder->vorgabeKnopf()->toolTip(), QStringLiteral("Standard wiederherstellen: Esc"));
        // A recording cannot take Escape back.
        insFeldKlicken(*rekorder);
        QTest::keyClick(rekorder, Qt::Key_Escape);
        QCOMPARE(UserDefaults::standard().string(schluessel), std::optional<QString>(QStringLiteral("Ctrl+Alt+X")));
        // The button does.
        feldKnopfDruecken(*rekorder, rekorder->vorgabeKnopf());
        QCOMPARE(UserDefaults::standard().string(schluessel), std::optional<QString>(QStringLiteral("Esc")));
        QCOMPARE(k.kuerzel(QStringLiteral("abbrechen")), std::optional(QKeyCombination(Qt::Key_Escape)));
        QVERIFY(!rekorder->vorgabeKnopf()->isVisible());

        // The menu from the keyboard: Remove, then the default again.
        rekorder->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(rekorder->hasFocus());
        QTest::keyClick(rekorder, Qt::Key_Menu);
        QTRY_VERIFY(rekorder->kontextmenue()->isVisible());
        QVERIFY(!rekorder->vorgabeAktion()->isEnabled());
        QCOMPARE(rekorder->vorgabeAktion()->text(), QStringLiteral("Standard wiederherstellen: Esc"));
        QVERIFY(rekorder->entfernenAktion()->isEnabled());
        rekorder->entfernenAktion()->trigger();
        rekorder->kontextmenue()->close();
        QCOMPARE(UserDefaults::standard().switchValue(schluessel), std::optional<bool>(false));
        QTest::keyClick(rekorder, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(rekorder->kontextmenue()->isVisible());
        QVERIFY(rekorder->vorgabeAktion()->isEnabled());
        QVERIFY(!rekorder->entfernenAktion()->isEnabled());
        rekorder->vorgabeAktion()->trigger();
        rekorder->kontextmenue()->close();
        QCOMPARE(k.kuerzel(QStringLiteral("abbrechen")), std::optional(QKeyCombination(Qt::Key_Escape)));

        // Held by another name by now (set elsewhere): refused with that action's name.
        k.setzen(QStringLiteral("abbrechen"), QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_X));
        k.setzen(QStringLiteral("letztesKopieren"), QKeyCombination(Qt::Key_Escape));
        feldKnopfDruecken(*rekorder, rekorder->vorgabeKnopf());
        QCOMPARE(rekorder->meldung(), QStringLiteral("Schon vergeben für „Letztes kopieren“."));
        QCOMPARE(k.kuerzel(QStringLiteral("abbrechen")),
                 std::optional(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_X)));
    }

    // With the application's key names the Meta key reads "Super", as Linux desktops write it, and the
    // others German; what is stored keeps Qt's portable English.
    void superStattMeta()
    {
        Tastennamen::installieren();
        const QKeySequence folge(QKeyCombination(Qt::MetaModifier | Qt::ControlModifier, Qt::Key_V));
        QCOMPARE(folge.toString(QKeySequence::NativeText), QStringLiteral("Super+Strg+V"));
        QCOMPARE(folge.toString(QKeySequence::PortableText), QStringLiteral("Meta+Ctrl+V"));
        QCOMPARE(Kurzbefehle::beschreibung(QKeyCombination(Qt::MetaModifier, Qt::Key_F8)), QStringLiteral("Super+F8"));
        QCOMPARE(QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key_Space)).toString(QKeySequence::NativeText),
                 QStringLiteral("Alt+Leertaste"));

        TestTastenGreifer greifer;
        Kurzbefehle k(UserDefaults::standard(), greifer);
        k.setzen(QStringLiteral("diktat"), QKeyCombination(Qt::MetaModifier, Qt::Key_F8));
        KurzbefehlRekorder rekorder(QStringLiteral("diktat"), k);
        rekorder.show();
        const QLineEdit* feld = rekorder.findChild<QLineEdit*>();
        QVERIFY(feld);
        QCOMPARE(feld->text(), QStringLiteral("Super+F8"));
        QCOMPARE(vorgelesen(rekorder), QStringLiteral("Super+F8"));
        QCOMPARE(UserDefaults::standard().string(Kurzbefehle::speicherSchluessel(QStringLiteral("diktat"))),
                 QStringLiteral("Meta+F8"));
    }

    // The field shows its whole text, however long the shortcut, in a row that leaves it only the
    // room it asks for; the recording prompt fits without moving anything.
    void zeigtDenGanzenText_data()
    {
        QTest::addColumn<int>("modifikatoren");
        QTest::addColumn<QString>("text");
        QTest::addRow("Strg+Alt+Umschalt+Rücktaste") << int(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)
                                                     << QStringLiteral("Strg+Alt+Umschalt+Rücktaste");
        QTest::addRow("Super+Strg+Alt+Umschalt+Rücktaste")
            << int(Qt::MetaModifier | Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)
            << QStringLiteral("Super+Strg+Alt+Umschalt+Rücktaste");
    }
    void zeigtDenGanzenText()
    {
        QFETCH(int, modifikatoren);
        QFETCH(QString, text);
        Tastennamen::installieren();
        TestTastenGreifer greifer;
        Kurzbefehle k(UserDefaults::standard(), greifer);
        k.setzen(QStringLiteral("bearbeiten"),
                 QKeyCombination(Qt::KeyboardModifiers(modifikatoren), Qt::Key_Backspace));
        QWidget fenster;
        auto* reihe = new QHBoxLayout(&fenster);
        reihe->addWidget(new QLabel(QStringLiteral("Markierten Text bearbeiten")));
        reihe->addStretch(1);
        auto* rekorder = new KurzbefehlRekorder(QStringLiteral("bearbeiten"), k);
        reihe->addWidget(rekorder);
        fenster.resize(fenster.minimumSizeHint());
        zeigen(fenster);
        QCOMPARE(rekorder->feldText(), text);
        QVERIFY(rekorder->vorgabeKnopf()->isVisible());
        QVERIFY2(zeigtGanz(rekorder->feld()), qPrintable(text));
        const QRect vorher = rekorder->geometry();
        insFeldKlicken(*rekorder);
        const QFontMetrics schrift(rekorder->feld()->font());
        QVERIFY(schrift.horizontalAdvance(rekorder->platzhalter()) < rekorder->feld()->width() - 20);
        QCOMPARE(rekorder->geometry(), vorher);
        // A shorter one does not shrink the field below the prompt's room either.
        QTest::keyClick(rekorder, Qt::Key_F8);
        QCOMPARE(rekorder->feldText(), QStringLiteral("F8"));
        QVERIFY(zeigtGanz(rekorder->feld()));
    }
};

WORTFANG_TEST_WIDGET_MAIN(TestKurzbefehlRekorder)
#include "tst_KurzbefehlRekorder.moc"
