/*
 * Presses global shortcuts and checks what Kurzbefehlaktionen makes of them: a call to the
 * controller, a hint in the overlay, or nothing. Aufbau hands the handlers a set of callbacks that
 * log their names in `gerufen`, and a key press runs from the fake grab through the real
 * HotkeyManager into them. Phases flow the other way, from the stored observer into the overlay,
 * and arrive through the event queue, so tests call processEvents() before looking. The overlay is
 * one shared object for the whole process and is reset before each test. One test swaps the double
 * for the real controller.
 */
#include "../kurzbefehle/HotkeyAufbau.h"
#include "../kurzbefehle/TestTastenGreifer.h"
#include "DiktatPruefstand.h"
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestUhr.h"

#include "app/Kurzbefehlaktionen.h"
#include "grund/UserDefaults.h"
#include "kurzbefehle/HotkeyManager.h"
#include "kurzbefehle/KuerzelKonflikt.h"
#include "kurzbefehle/Kurzbefehle.h"
#include "overlay/OverlayFenster.h"

#include <QGuiApplication>
#include <QSignalSpy>

using Fall = MacDiktatPhase::Fall;

// Lets Fall travel through the test table's addColumn and QFETCH. The macro has to stand at global
// scope, so it cannot move into the anonymous namespace below.
Q_DECLARE_METATYPE(Fall)

namespace {

const QKeyCombination escape(Qt::Key_Escape);

// The handlers on the real shortcut manager (with grabs that need no display) and the overlay,
// over a controller double that writes down what it was asked.
struct Aufbau : HotkeyAufbau<TestTastenGreifer> {
    // The callbacks read these fields at the moment they are called. Setting `phase` directly
    // therefore changes the answer without telling the observer, while wechseln() does both.
    MacDiktatPhase phase;
    DiktatAuftrag auftrag;
    QStringList gerufen;
    std::function<void()> beiAenderung;
    ModusRad::Wechsel wechsel{QStringLiteral("E-Mail"), true};
    bool automatik = false;
    int automatikGelesen = 0;
    // The run only waits for its paste's target.
    bool einfuegungOffen = false;

    // Declared last on purpose: steuerung() runs during construction and hands out callbacks on
    // the fields above, which must exist first and must outlive the handlers. Members are
    // destroyed in reverse order, so `aktionen` goes before the fields it reads. The callbacks
    // capture `this`, so an Aufbau has to stay where it was built.
    Kurzbefehlaktionen aktionen{steuerung(), manager, OverlayFenster::shared()};

    Kurzbefehlaktionen::Steuerung steuerung()
    {
        Kurzbefehlaktionen::Steuerung s;
        // Makes a callback that only logs its name. The name is captured as a bare pointer, which
        // holds because string literals are passed in.
        const auto notiz = [this](const char* name) { return [this, name] { gerufen.append(QLatin1String(name)); }; };
        s.phase = [this] { return phase; };
        s.auftrag = [this] { return auftrag; };
        s.nurEinfuegungOffen = [this] { return einfuegungOffen; };
        s.diktatStarten = notiz("diktatStarten");
        s.stoppen = notiz("stoppen");
        s.bearbeitungStarten = notiz("bearbeitungStarten");
        // The argument goes into the log, so a test can tell a confirmed cancel from an
        // unconfirmed one.
        s.abbrechen = [this](bool bestaetigt) {
            gerufen.append(bestaetigt ? QStringLiteral("abbrechen(true)") : QStringLiteral("abbrechen(false)"));
        };
        // Keeps one observer and does not call it on subscription, so the first phase the overlay
        // gets after einrichten() comes from the handlers themselves. A second subscription would
        // replace the first; the log entry makes that countable.
        s.phaseBeobachten = [this](QObject*, std::function<void()> f) {
            gerufen.append(QStringLiteral("phaseBeobachten"));
            beiAenderung = std::move(f);
        };
        s.modusWeiter = [this] {
            gerufen.append(QStringLiteral("modusWeiter"));
            return wechsel;
        };
        // Counts its reads, since modusTaste() also checks when the setting is not asked for at
        // all.
        s.automatikAktiv = [this] {
            ++automatikGelesen;
            return automatik;
        };
        s.letztesEinfuegen = notiz("letztesEinfuegen");
        s.letztesKopieren = notiz("letztesKopieren");
        return s;
    }

    // The controller moves to `neu` and says so.
    void wechseln(const MacDiktatPhase& neu)
    {
        phase = neu;
        if (beiAenderung)
            beiAenderung();
    }
    // Presses the key currently bound to the named shortcut; the name must have one, as the result
    // is dereferenced unchecked. Events are processed afterwards so that queued work is done
    // before the caller compares.
    void druecken(const QString& name)
    {
        greifer.druecken(*kurzbefehle.kuerzel(name));
        QCoreApplication::processEvents();
    }
    bool escapeGehalten() const { return greifer.gehalten.contains(escape); }
};

// Builds a phase from its bare case. Only `fehler` gets a text; the others carry an empty one, so
// Fall::laedt gives {laedt, {}}.
MacDiktatPhase phaseAus(Fall fall)
{
    return fall == Fall::fehler ? MacDiktatPhase::fehler(QStringLiteral("Nichts verstanden"))
                                : MacDiktatPhase{fall, {}};
}

// Compared character by character with the hint shown, including the long dash and the curly
// apostrophe.
const QString startetNoch = QStringLiteral("Wortfang startet noch — gleich geht’s los");
const QString verarbeitetNoch = QStringLiteral("Wortfang verarbeitet noch — gleich wieder bereit");

} // namespace

class TestKurzbefehlaktionen : public QObject {
    Q_OBJECT

    DiktatPruefstand m_p;

private Q_SLOTS:
    void initTestCase() { m_p.plattformSetzen(); }
    // Settings and the shared overlay outlive a test: without this, the engine choice of
    // mikrofonwechselHinweisBleibt() or an old hint would leak into the next row, and the checks
    // on the history's size would count hints from earlier rows.
    void init()
    {
        standardLeeren();
        OverlayFenster::shared().verlaufLeeren();
        OverlayFenster::shared().phase(MacDiktatPhase::bereit());
    }

    // Each row gives a key, a phase and the kind of job, then the expected call or the expected
    // hint. An empty `aktion` means no call and an empty `hinweis` means no hint.
    void tasteNachPhaseUndAuftrag_data()
    {
        QTest::addColumn<QString>("taste");
        QTest::addColumn<Fall>("fall");
        QTest::addColumn<bool>("bearbeitung");
        QTest::addColumn<QString>("aktion");
        QTest::addColumn<QString>("hinweis");
        QTest::addColumn<bool>("einfuegungOffen");

        const QString diktat = QStringLiteral("diktat");
        const QString bearbeiten = QStringLiteral("bearbeiten");
        QTest::addRow("diktat bereit") << diktat << Fall::bereit << false << "diktatStarten" << QString() << false;
        QTest::addRow("diktat fertig") << diktat << Fall::fertig << false << "diktatStarten" << QString() << false;
        QTest::addRow("diktat fehler") << diktat << Fall::fehler << false << "diktatStarten" << QString() << false;
        QTest::addRow("diktat nimmt Diktat auf")
            << diktat << Fall::nimmtAuf << false << "stoppen" << QString() << false;
        QTest::addRow("diktat nimmt Anweisung auf")
            << diktat << Fall::nimmtAuf << true << "stoppen" << QString() << false;
        QTest::addRow("diktat lädt") << diktat << Fall::laedt << false << QString() << startetNoch << false;
        QTest::addRow("diktat verarbeitet")
            << diktat << Fall::verarbeitet << false << QString() << verarbeitetNoch << false;
        QTest::addRow("bearbeiten bereit")
            << bearbeiten << Fall::bereit << false << "bearbeitungStarten" << QString() << false;
        QTest::addRow("bearbeiten fertig")
            << bearbeiten << Fall::fertig << false << "bearbeitungStarten" << QString() << false;
        QTest::addRow("bearbeiten fehler")
            << bearbeiten << Fall::fehler << false << "bearbeitungStarten" << QString() << false;
        // The one row with neither call nor hint: during a plain dictation the edit key is ignored
        // without a word. In the next row the same key in the same phase stops the recording,
        // because the job is an edit.
        QTest::addRow("bearbeiten während Diktat")
            << bearbeiten << Fall::nimmtAuf << false << QString() << QString() << false;
        QTest::addRow("bearbeiten während Anweisung")
            << bearbeiten << Fall::nimmtAuf << true << "stoppen" << QString() << false;
        QTest::addRow("bearbeiten lädt") << bearbeiten << Fall::laedt << true << QString() << startetNoch << false;
        // A paste that waits for its target keeps no one from dictating; the edit key stays busy (its
        // copy would be what the waiting target pastes).
        QTest::addRow("diktat, Einfügen wartet")
            << diktat << Fall::verarbeitet << false << "diktatStarten" << QString() << true;
        QTest::addRow("bearbeiten, Einfügen wartet")
            << bearbeiten << Fall::verarbeitet << false << QString() << verarbeitetNoch << true;
        QTest::addRow("bearbeiten verarbeitet")
            << bearbeiten << Fall::verarbeitet << true << QString() << verarbeitetNoch << false;
    }
    void tasteNachPhaseUndAuftrag()
    {
        QFETCH(QString, taste);
        QFETCH(Fall, fall);
        QFETCH(bool, bearbeitung);
        QFETCH(QString, aktion);
        QFETCH(QString, hinweis);
        QFETCH(bool, einfuegungOffen);

        Aufbau a;
        a.aktionen.einrichten();
        // Lets the phase queued by the set-up arrive now, so it cannot mix with the key press
        // below.
        QCoreApplication::processEvents();
        // Set without wechseln(), so no observer is told. The handler can get the row right only
        // by asking the controller at the moment of the press.
        a.phase = phaseAus(fall);
        a.einfuegungOffen = einfuegungOffen;
        a.auftrag = bearbeitung ? DiktatAuftrag::bearbeitung(QStringLiteral("Auswahl")) : DiktatAuftrag::diktat();
        // einrichten() has already logged "phaseBeobachten"; cleared so that the list holds the
        // key's calls alone.
        a.gerufen.clear();

        a.druecken(taste);
        // Compares the whole list, so an extra call fails the row just as a missing one does.
        QCOMPARE(a.gerufen, aktion.isEmpty() ? QStringList{} : QStringList{aktion});
        const auto& verlauf = OverlayFenster::shared().verlauf();
        if (hinweis.isEmpty()) {
            QVERIFY(verlauf.isEmpty());
        } else {
            QCOMPARE(verlauf.size(), 1);
            QCOMPARE(verlauf.last().text, hinweis);
            QCOMPARE(verlauf.last().art, HinweisArt::info);
            QCOMPARE(verlauf.last().sekunden, std::optional<double>(2.0));
        }
    }

    void jedeTasteIhreAktion_data()
    {
        QTest::addColumn<QString>("taste");
        QTest::addColumn<QString>("aktion");
        QTest::addRow("abbrechen") << "abbrechen"
                                   << "abbrechen(false)";
        QTest::addRow("modusWeiter") << "modusWeiter"
                                     << "modusWeiter";
        QTest::addRow("letztesEinfuegen") << "letztesEinfuegen"
                                          << "letztesEinfuegen";
        QTest::addRow("letztesKopieren") << "letztesKopieren"
                                         << "letztesKopieren";
    }
    void jedeTasteIhreAktion()
    {
        QFETCH(QString, taste);
        QFETCH(QString, aktion);
        Aufbau a;
        a.aktionen.einrichten();
        a.wechseln(MacDiktatPhase::nimmtAuf()); // so the cancel key is held
        // The grab on the cancel key follows the queued phase, so it is there only after this.
        QCoreApplication::processEvents();
        a.gerufen.clear();
        a.druecken(taste);
        QCOMPARE(a.gerufen, QStringList{aktion});
    }

    void escapeNurWaehrendEinLauf_data()
    {
        QTest::addColumn<Fall>("anfang");
        QTest::addRow("Start im Ruhezustand") << Fall::bereit;
        QTest::addRow("Start während einer Aufnahme") << Fall::nimmtAuf;
    }
    // Follows the Escape grab and the overlay's phase through a whole chain of phases, once from
    // rest and once with a recording already under way when the handlers are set up.
    void escapeNurWaehrendEinLauf()
    {
        QFETCH(Fall, anfang);
        Aufbau a;
        a.phase = phaseAus(anfang);
        a.aktionen.einrichten();
        // Right after the set-up, before the first phase value arrives, Escape stays free.
        QVERIFY(!a.escapeGehalten());
        QCoreApplication::processEvents();
        QCOMPARE(a.escapeGehalten(), anfang == Fall::nimmtAuf);
        QCOMPARE(OverlayFenster::shared().aktuellePhase(), phaseAus(anfang));

        // Escape is held for laedt, nimmtAuf and verarbeitet and free for fertig, bereit and
        // fehler. The chain begins a second run after the first has ended, so the grab must also
        // come back after being let go.
        const QList<std::pair<Fall, bool>> folge{
            {Fall::laedt, true},   {Fall::nimmtAuf, true}, {Fall::verarbeitet, true}, {Fall::fertig, false},
            {Fall::bereit, false}, {Fall::laedt, true},    {Fall::fehler, false}};
        for (const auto& [fall, gehalten] : folge) {
            // Taken before the change, to show below that the overlay still has the old value
            // until events are processed.
            const MacDiktatPhase vorige = OverlayFenster::shared().aktuellePhase();
            a.wechseln(phaseAus(fall));
            // The value is queued: the overlay does not change inside the controller's call.
            QCOMPARE(OverlayFenster::shared().aktuellePhase(), vorige);
            QCoreApplication::processEvents();
            QCOMPARE(a.escapeGehalten(), gehalten);
            QCOMPARE(OverlayFenster::shared().aktuellePhase(), phaseAus(fall));
        }
    }

    void jedePhaseErreichtDasOverlay()
    {
        Aufbau a;
        a.aktionen.einrichten();
        QCoreApplication::processEvents();
        // Connected only after the first phase has arrived, so the count starts at the five values
        // below.
        QSignalSpy overlay(&OverlayFenster::shared(), &OverlayFenster::phaseGeaendert);
        QList<MacDiktatPhase> gesehen;
        // Ties the lambda to this test, as the overlay lives on. Declared after `gesehen`, it is
        // destroyed first and cuts the connection before the list is gone.
        QObject kontext;
        connect(&OverlayFenster::shared(), &OverlayFenster::phaseGeaendert, &kontext,
                [&] { gesehen.append(OverlayFenster::shared().aktuellePhase()); });
        const QList<MacDiktatPhase> folge{
            MacDiktatPhase::nimmtAuf(), MacDiktatPhase::nimmtAuf(), MacDiktatPhase::fehler(QStringLiteral("A")),
            MacDiktatPhase::fehler(QStringLiteral("B")), MacDiktatPhase::fehler(QStringLiteral("B"))};
        a.greifer.protokoll.clear();
        // All five are published before any is delivered. The queue must therefore carry each
        // value itself: handlers that looked up the controller's phase on delivery would show
        // fehler "B" five times.
        for (const MacDiktatPhase& p : folge)
            a.wechseln(p);
        QCoreApplication::processEvents();
        // The overlay sees every published value, repeated ones included, in order.
        QCOMPARE(overlay.size(), 5);
        QCOMPARE(gesehen, folge);
        // The cancel key's grab follows only new values: taken once, let go once.
        const QString esc = QKeySequence(escape).toString();
        // '+' marks a grab taken and '-' one let go. Two nimmtAuf give one '+', and three fehler,
        // though their texts differ, give one '-'.
        QCOMPARE(a.greifer.protokoll, (QStringList{u'+' + esc, u'-' + esc}));
        QVERIFY(!a.escapeGehalten());
    }

    // The real controller, its phases through the actions' subscription and its hints through the
    // dictation's feedback port, both into the shared overlay, as in the program: a microphone
    // picked while recording restarts the recording, and the hint that says so, with its button to
    // the recording kept so far, is still there once the restart's phases have reached the overlay.
    void mikrofonwechselHinweisBleibt()
    {
        m_p.neu(DiktatPruefstand::standardSkript(QString(), QString()));
        UserDefaults::standard().set(QStringLiteral("macMotor"), QStringLiteral("cloud"));
        m_p.mikrofone.geraete.append(TestMikrofonzugang::mikrofon(9, QStringLiteral("usb"), Transport::usb));
        HotkeyAufbau<TestTastenGreifer> h;
        // Built over the real controller instead of the logging callbacks, with a manager of its
        // own.
        Kurzbefehlaktionen aktionen{Kurzbefehlaktionen::Steuerung::von(*m_p.c), h.manager, OverlayFenster::shared()};
        aktionen.einrichten();
        QVERIFY(m_p.starten());
        m_p.liefern(3);
        m_p.uhr.vorspulen(2s);
        // Polled, as the real controller reaches the recording over several turns of the event
        // loop.
        QTRY_COMPARE(OverlayFenster::shared().aktuellePhase(), MacDiktatPhase::nimmtAuf());

        m_p.c->mikrofonWaehlen(QStringLiteral("usb"));
        QCoreApplication::processEvents();
        const QString text =
            QStringLiteral("Mikrofon gewechselt — die Aufnahme beginnt neu; die bisherige ist 24 Stunden gesichert.");
        const auto gezeigt = OverlayFenster::shared().aktuellerHinweis();
        // QVERIFY leaves the test on failure, so the dereferences below are not reached without a
        // hint.
        QVERIFY(gezeigt);
        QCOMPARE(gezeigt->text, text);
        QVERIFY(gezeigt->aktion);
        QCOMPARE(gezeigt->aktion->titel, QStringLiteral("Aufnahme zeigen"));
        QVERIFY(OverlayFenster::shared().aktuellePhase().laeuft());

        // The new recording comes up: within the run the hint stays.
        QVERIFY(m_p.warten([this] { return m_p.ist(Fall::nimmtAuf); }));
        QTRY_COMPARE(OverlayFenster::shared().aktuellePhase(), MacDiktatPhase::nimmtAuf());
        QVERIFY(OverlayFenster::shared().aktuellerHinweis());
        QCOMPARE(OverlayFenster::shared().aktuellerHinweis()->text, text);
        // Ends the run while `aktionen` still exists, and lets the phases it causes arrive before
        // the locals are destroyed.
        m_p.c->verwerfen(false);
        QCoreApplication::processEvents();
    }

    // The message says "Standard:" only when the change is global and the automatic is on;
    // otherwise it says "Modus:". For a running dictation the automatic makes no difference, so it
    // must not even be read: 0 reads against 1.
    void modusTaste_data()
    {
        QTest::addColumn<bool>("global");
        QTest::addColumn<bool>("automatik");
        QTest::addColumn<QString>("meldung");
        QTest::addColumn<int>("automatikGelesen");
        QTest::addRow("global mit Automatik") << true << true << "Standard: E-Mail" << 1;
        QTest::addRow("global ohne Automatik") << true << false << "Modus: E-Mail" << 1;
        QTest::addRow("laufendes Diktat, Automatik an") << false << true << "Modus: E-Mail" << 0;
    }
    void modusTaste()
    {
        QFETCH(bool, global);
        QFETCH(bool, automatik);
        QFETCH(QString, meldung);
        QFETCH(int, automatikGelesen);
        Aufbau a;
        a.aktionen.einrichten();
        QCoreApplication::processEvents();
        // The callback returns this field at the time of the press, so it can still be set after
        // einrichten().
        a.wechsel = ModusRad::Wechsel{QStringLiteral("E-Mail"), global};
        a.automatik = automatik;
        a.druecken(QStringLiteral("modusWeiter"));
        QCOMPARE(OverlayFenster::shared().verlauf().size(), 1);
        QCOMPARE(OverlayFenster::shared().verlauf().last().text, meldung);
        QCOMPARE(a.automatikGelesen, automatikGelesen);
    }

    // A repeated set-up must neither subscribe to the phases again nor connect the keys twice.
    // Doubled connections would show as two entries per press, four instead of the two expected at
    // the end.
    void zweitesEinrichtenAendertNichts()
    {
        Aufbau a;
        a.aktionen.einrichten();
        a.aktionen.einrichten();
        QCOMPARE(a.gerufen.count(QStringLiteral("phaseBeobachten")), 1);
        QCoreApplication::processEvents();
        a.gerufen.clear();
        a.druecken(QStringLiteral("diktat"));
        a.druecken(QStringLiteral("letztesKopieren"));
        QCOMPARE(a.gerufen, (QStringList{QStringLiteral("diktatStarten"), QStringLiteral("letztesKopieren")}));
    }
};

WORTFANG_TEST_GUI_MAIN(TestKurzbefehlaktionen)
#include "tst_Kurzbefehlaktionen.moc"
