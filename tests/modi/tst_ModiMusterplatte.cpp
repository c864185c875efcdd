/*
 * Drives a ModiMusterplatte through edits and probe runs and compares what it shows with what
 * lands in the shared UserDefaults. A test first writes settings, then builds a bench that starts
 * from them, then edits or runs it, so the order of these steps matters. Probe runs call into a
 * double of the polish routes, which records each call, answers through replaceable handlers and
 * can hold answers back. Time comes from a clock the tests move by hand, which makes the brake
 * between two runs testable without waiting. The store, the double and the clock are shared by the
 * test functions, and init() prepares them before each one.
 */
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestPoliturWege.h"
#include "TestUhr.h"

#include "grund/EigenerModus.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"
#include "modi/ModiMusterplatte.h"

#include <QSignalSpy>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Builds a custom mode from id, name, sentence and base.
EigenerModus eigener(const QString& id, const QString& name, const QString& satz, const QString& grundlage = {})
{
    // An explicitly empty base also becomes "message", so this helper cannot produce a mode
    // without a base.
    return {id, name, satz, grundlage.isEmpty() ? QStringLiteral("message") : grundlage};
}

// Serves both as a custom mode's default base and as the key under which the bench keeps the
// message mode's example and grey state.
const QString nachricht = QStringLiteral("message");

} // namespace

// The test bench on a double of the polish routes and a clock that moves only when told: what each
// edit shows and stores, and the probe run with its brake, branches, hints and cancellation.
class TestModiMusterplatte : public QObject {
    Q_OBJECT

    UserDefaults& s = UserDefaults::standard();
    // Each bench gets a pointer to this double, so a handler or readiness replaced later in a test
    // also affects a bench that already exists.
    TestPoliturWege m_wege;
    // Unlike the store and the double, the clock is not replaced between tests, only moved
    // forward.
    TestUhr m_uhr;

    // Every call gives a new bench with its own results and brake but the same store. Settings
    // meant as its starting state must be written before the call.
    std::unique_ptr<ModiMusterplatte> platte()
    {
        return std::make_unique<ModiMusterplatte>(ModiMusterplatte::Dienste{&m_wege, &m_uhr});
    }
    // Writes the list straight to the store, past the bench's rules on names and number, so tests
    // can set up states the bench itself would not create, such as five modes.
    void eigeneSpeichern(const QList<EigenerModus>& modi)
    {
        s.set(EigenerModus::schluessel, EigenerModus::alsJson(modi));
    }
    // Runs a probe to its end (the double answers at once unless told to hold).
    void durchlaufen(ModiMusterplatte& p)
    {
        // A start refused by the brake leaves laeuft() false, and the wait below then passes at
        // once without a run. Tests that run twice on one bench therefore move the clock in
        // between.
        p.probeStarten();
        // Spins the event loop until the run ends. The double must not be holding answers here, or
        // this times out, and a failure returns only from this helper, not from the calling test.
        QTRY_VERIFY(!p.laeuft());
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and again before every data row, so rows
    // cannot influence each other.
    void init()
    {
        standardLeeren();
        // A new double drops the recorded calls, handlers, readiness and hold flag of the previous
        // test.
        m_wege = TestPoliturWege();
        // Without this entry set to true, the device route has no model. Tests that need the
        // device switch it on after init().
        m_wege.bereitschaft.insert(MacPolitur::fmLokal, false);
        m_uhr.vorspulen(1h);
    }

    // Shows which stored values are cleaned on loading: the test sentence keeps its blanks, while
    // names and style sentences come back trimmed.
    void anfangAusDenEinstellungen()
    {
        s.set(Einstellung::modusPruefsatz.name(), QStringLiteral("  mein Satz "));
        s.set(QStringLiteral("modusName.email"), QStringLiteral(" Post "));
        s.set(QStringLiteral("styleAddon.note"), QStringLiteral(" kurz \n"));
        eigeneSpeichern({eigener(QStringLiteral("e1"), QStringLiteral("Team"), QStringLiteral("förmlich"))});
        const auto p = platte();
        QCOMPARE(p->pruefsatz(), QStringLiteral("  mein Satz "));
        QCOMPARE(p->name(DictationMode::email), QStringLiteral("Post"));
        // A mode without a stored name yields an empty string rather than its factory name.
        QCOMPARE(p->name(DictationMode::message), QString());
        QCOMPARE(p->satz(DictationMode::note), QStringLiteral("kurz"));
        QCOMPARE(p->eigene().size(), 1);
        // A bench that has never run counts as outdated, and its modes are grey although there is
        // no example yet.
        QVERIFY(p->veraltet());
        QVERIFY(p->ergebnisse().isEmpty());
        QVERIFY(p->istGrau(nachricht));
    }

    void anlegen()
    {
        const auto p = platte();
        const auto erster = p->eigenenAnlegen();
        QVERIFY(erster);
        // The id is the prefix "eigen." followed by exactly twelve lowercase hex digits; the
        // anchors rule out anything before or after.
        QVERIFY(QRegularExpression(QStringLiteral("^eigen\\.[0-9a-f]{12}$")).match(erster->id).hasMatch());
        QCOMPARE(erster->grundlage, nachricht);
        // The first, still empty, is dropped before the second is appended.
        const auto zweiter = p->eigenenAnlegen();
        QCOMPARE(p->eigene().size(), 1);
        QCOMPARE(p->eigene().first().id, zweiter->id);
        // A mode with neither name nor sentence lives only in the bench, so creating two of them
        // has not written the key at all.
        QVERIFY(!s.isStored(EigenerModus::schluessel));

        // A name alone or a sentence alone is enough to keep a mode from being dropped by the next
        // creation; the three modes here cover both cases.
        p->eigenenNamenSetzen(QStringLiteral("a"), zweiter->id);
        const auto dritter = p->eigenenAnlegen();
        p->eigenenSatzSetzen(QStringLiteral("satz"), dritter->id);
        const auto vierter = p->eigenenAnlegen();
        p->eigenenNamenSetzen(QStringLiteral("c"), vierter->id);
        QCOMPARE(p->eigene().size(), 3);
        QSignalSpy geaendert(p.get(), &ModiMusterplatte::eigeneGeaendert);
        // Three is the limit. None of the three is empty, so nothing is dropped to make room, the
        // call returns nothing and no change is signalled.
        QVERIFY(!p->eigenenAnlegen());
        QCOMPARE(p->eigene().size(), 3);
        QCOMPARE(geaendert.count(), 0);
    }

    // Each row types one name into a single custom mode. Shown and stored text are separate
    // columns because blanks stay visible during editing but are not stored.
    void eigeneNamen_data()
    {
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<QString>("angezeigt");
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<QString>("hinweis");
        QTest::addRow("groß") << QStringLiteral("büro") << QStringLiteral("BÜRO") << QStringLiteral("BÜRO")
                              << QString();
        // "NOTIZ" clashes with the factory name "Notiz" because names are compared without regard
        // to case. The number is appended and the hint quotes the name actually stored.
        QTest::addRow("Werksname") << QStringLiteral("notiz") << QStringLiteral("NOTIZ 2") << QStringLiteral("NOTIZ 2")
                                   << QStringLiteral("Name schon vergeben — gespeichert als „NOTIZ 2“.");
        // "besprechung" has eleven characters, so the last one is cut off.
        QTest::addRow("zehn Zeichen") << QStringLiteral("besprechung") << QStringLiteral("BESPRECHUN")
                                      << QStringLiteral("BESPRECHUN") << QString();
        QTest::addRow("Leerzeichen beim Tippen")
            << QStringLiteral("team ") << QStringLiteral("TEAM ") << QStringLiteral("TEAM") << QString();
        // The mode has a sentence, so it must be stored, and a stored mode needs a name: "Modus 1"
        // is substituted in the store only. Without a sentence the mode would not be stored at
        // all, see leererNameOhneSatzWirdNichtGespeichert().
        QTest::addRow("nur Leerzeichen mit Satz")
            << QStringLiteral("   ") << QStringLiteral("   ") << QStringLiteral("Modus 1") << QString();
        // Control characters are neither removed nor trimmed, not even at the end.
        QTest::addRow("Steuerzeichen") << QStringLiteral("a\tb\u0007") << QStringLiteral("A\tB\u0007")
                                       << QStringLiteral("A\tB\u0007") << QString();
        QTest::addRow("zehntausend Zeichen")
            << QString(10000, u'x') << QStringLiteral("XXXXXXXXXX") << QStringLiteral("XXXXXXXXXX") << QString();
        // The limit counts visible characters, not code units: the family and the thumb with skin
        // tone are one each, which leaves eight of the eleven letters, A to H. Counting code units
        // would tear the sequences apart.
        QTest::addRow("Emoji-Folgen") << QStringLiteral("👩‍👩‍👧‍👦👍🏽abcdefghijk")
                                      << QStringLiteral("👩‍👩‍👧‍👦👍🏽ABCDEFGH")
                                      << QStringLiteral("👩‍👩‍👧‍👦👍🏽ABCDEFGH") << QString();
    }
    void eigeneNamen()
    {
        QFETCH(QString, getippt);
        QFETCH(QString, angezeigt);
        QFETCH(QString, gespeichert);
        QFETCH(QString, hinweis);
        const auto p = platte();
        const QString id = p->eigenenAnlegen()->id;
        // The sentence comes first so that the mode is worth storing whatever name follows; the
        // row with blanks only depends on it.
        p->eigenenSatzSetzen(QStringLiteral("förmlich"), id);
        p->eigenenNamenSetzen(getippt, id);
        QCOMPARE(p->eigenenNamen(id), angezeigt);
        // A missing hint reads as an empty string, which is what rows without a clash expect.
        QCOMPARE(p->namenshinweise().value(id), hinweis);
        QCOMPARE(EigenerModus::roh(&s).value(0).name, gespeichert);
    }

    // Clashes between two custom modes: the first keeps its name, the second gets the number.
    void eigeneNamenDoppelt_data()
    {
        QTest::addColumn<QString>("erster");
        QTest::addColumn<QString>("zweiter");
        QTest::addColumn<QString>("ergebnis");
        QTest::addRow("Groß/klein") << QStringLiteral("Meeting") << QStringLiteral("meeting")
                                    << QStringLiteral("MEETING 2");
        // One "é" is a single code point, the other an "e" with a combining accent. They count as
        // the same name, yet the result keeps the second mode's own typed form.
        QTest::addRow("NFC") << QStringLiteral("Caf\u00e9") << QStringLiteral("Cafe\u0301")
                             << QStringLiteral("CAFE\u0301 2");
    }
    void eigeneNamenDoppelt()
    {
        QFETCH(QString, erster);
        QFETCH(QString, zweiter);
        QFETCH(QString, ergebnis);
        const auto p = platte();
        const QString a = p->eigenenAnlegen()->id;
        p->eigenenNamenSetzen(erster, a);
        const QString b = p->eigenenAnlegen()->id;
        p->eigenenNamenSetzen(zweiter, b);
        QCOMPARE(p->eigenenNamen(b), ergebnis);
        QVERIFY(p->namenshinweise().contains(b));
    }

    // While a name is typed the bench shows it as typed and stores it as it will end: unique, and
    // no other mode's stored name moves aside for it (here the first mode takes a name of the second).
    void getippterNameWirdEindeutigGespeichert()
    {
        // The first mode has a sentence but no name, and the second already owns "TEAM".
        eigeneSpeichern({eigener(QStringLiteral("e1"), QString(), QStringLiteral("s")),
                         eigener(QStringLiteral("e2"), QStringLiteral("TEAM"), QStringLiteral("s"))});
        const auto p = platte();
        // Typing shows the clashing name unchanged and gives no hint, since the user may still be
        // in the middle of a longer word.
        p->eigenenNamenTippen(QStringLiteral("team"), QStringLiteral("e1"));
        QCOMPARE(p->eigenenNamen(QStringLiteral("e1")), QStringLiteral("TEAM"));
        QVERIFY(!p->namenshinweise().contains(QStringLiteral("e1")));
        QStringList gespeichert;
        for (const EigenerModus& m : EigenerModus::roh(&s))
            gespeichert.append(m.name);
        // The store already holds the unique form "TEAM 2", so it has no duplicate even if the
        // edit is never completed.
        QCOMPARE(gespeichert, (QStringList{QStringLiteral("TEAM 2"), QStringLiteral("TEAM")}));

        // Setting the name, unlike typing it, brings the shown text in line with the store and
        // raises the hint.
        p->eigenenNamenSetzen(QStringLiteral("TEAM"), QStringLiteral("e1"));
        QCOMPARE(p->eigenenNamen(QStringLiteral("e1")), QStringLiteral("TEAM 2"));
        QCOMPARE(p->namenshinweise().value(QStringLiteral("e1")),
                 QStringLiteral("Name schon vergeben — gespeichert als „TEAM 2“."));
        QCOMPARE(EigenerModus::roh(&s).value(1).name, QStringLiteral("TEAM"));
    }

    void leererNameOhneSatzWirdNichtGespeichert()
    {
        const auto p = platte();
        const QString id = p->eigenenAnlegen()->id;
        // The mode is stored under "x" first, so that blanking the name has to take an existing
        // entry out again.
        p->eigenenNamenSetzen(QStringLiteral("x"), id);
        p->eigenenNamenSetzen(QStringLiteral("  "), id);
        QCOMPARE(p->eigenenNamen(id), QStringLiteral("  "));
        QCOMPARE(EigenerModus::roh(&s).size(), 0);
        // The key remains with an empty list instead of being removed, which differs from a bench
        // that never stored anything, see anlegen().
        QCOMPARE(s.data(EigenerModus::schluessel), std::optional<QByteArray>("[]"));
    }

    // Built-in modes follow other rules than custom ones: their names keep the typed case, and an
    // empty name removes the key.
    void eingebauteNamen_data()
    {
        QTest::addColumn<int>("modus");
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<QString>("angezeigt");
        QTest::addColumn<QString>("gespeichert"); // empty: key removed
        QTest::addColumn<bool>("hinweis");
        // The clash is with the factory name of a different mode, so email becomes "Notiz 2".
        QTest::addRow("anderer Werksname") << int(DictationMode::email) << QStringLiteral("Notiz")
                                           << QStringLiteral("Notiz 2") << QStringLiteral("Notiz 2") << true;
        // A mode's own factory name is no clash, and it is stored like any other name.
        QTest::addRow("eigener Werksname") << int(DictationMode::message) << QStringLiteral("Nachricht")
                                           << QStringLiteral("Nachricht") << QStringLiteral("Nachricht") << false;
        QTest::addRow("leer") << int(DictationMode::note) << QString() << QString() << QString() << false;
        // Blanks stay visible while the store treats them like an empty name and drops the key.
        QTest::addRow("nur Leerzeichen") << int(DictationMode::note) << QStringLiteral("   ") << QStringLiteral("   ")
                                         << QString() << false;
        QTest::addRow("nicht groß") << int(DictationMode::aiPrompt) << QStringLiteral("chatbot")
                                    << QStringLiteral("chatbot") << QStringLiteral("chatbot") << false;
        // The custom mode "TEAM" from the test body blocks "team" as well. Only the number is
        // added; the typed case stays.
        QTest::addRow("eigener Modus belegt") << int(DictationMode::note) << QStringLiteral("team")
                                              << QStringLiteral("team 2") << QStringLiteral("team 2") << true;
    }
    void eingebauteNamen()
    {
        QFETCH(int, modus);
        QFETCH(QString, getippt);
        QFETCH(QString, angezeigt);
        QFETCH(QString, gespeichert);
        QFETCH(bool, hinweis);
        eigeneSpeichern({eigener(QStringLiteral("e1"), QStringLiteral("TEAM"), QStringLiteral("s"))});
        const DictationMode m = DictationMode::Fall(modus);
        const QString schluessel = QStringLiteral("modusName.") + m.kennung();
        // An old name is stored beforehand so that the empty rows prove a removal and not merely
        // that nothing was written.
        s.set(schluessel, QStringLiteral("alt"));
        const auto p = platte();
        p->nameSetzen(getippt, m);
        QCOMPARE(p->name(m), angezeigt);
        QCOMPARE(p->namenshinweise().contains(m.kennung()), hinweis);
        QCOMPARE(s.string(schluessel).value_or(QString()), gespeichert);
        // The line above cannot tell a missing key from an empty text, so its presence is checked
        // separately.
        QCOMPARE(s.isStored(schluessel), !gespeichert.isEmpty());
    }

    // Sentences are limited to 60 characters, both as shown and as stored.
    void saetze()
    {
        const auto p = platte();
        const QString einundsechzig = QString(61, u'a');
        p->satzSetzen(einundsechzig, DictationMode::email);
        QCOMPARE(p->satz(DictationMode::email), QString(60, u'a'));
        QCOMPARE(s.string(QStringLiteral("styleAddon.email")), std::optional<QString>(QString(60, u'a')));
        // Stored exactly as typed, an empty one as an empty text.
        p->satzSetzen(QStringLiteral(" locker "), DictationMode::note);
        QCOMPARE(s.string(QStringLiteral("styleAddon.note")), std::optional<QString>(QStringLiteral(" locker ")));
        p->satzSetzen(QString(), DictationMode::note);
        // Here an empty sentence keeps its key, whereas an empty name of a built-in mode removes
        // it.
        QCOMPARE(s.string(QStringLiteral("styleAddon.note")), std::optional<QString>(QString()));
        // 100 000 characters are cut like any other.
        p->satzSetzen(QString(100000, u'z'), DictationMode::message);
        QCOMPARE(p->satz(DictationMode::message).size(), 60);
    }

    // Needs a finished run first, because only fresh results can become outdated.
    void satzVeraltetErgebnisse()
    {
        const auto p = platte();
        durchlaufen(*p);
        QVERIFY(!p->veraltet());
        QVERIFY(!p->istGrau(nachricht));
        QSignalSpy ergebnisse(p.get(), &ModiMusterplatte::ergebnisseGeaendert);
        // The same sentence again changes nothing.
        p->satzSetzen(QString(), DictationMode::email);
        QCOMPARE(ergebnisse.count(), 0);
        // A new sentence for email alone makes every bench mode grey, not just email.
        p->satzSetzen(QStringLiteral("kurz"), DictationMode::email);
        QVERIFY(p->veraltet());
        for (const DictationMode m : ModiMusterplatte::bankModi())
            QVERIFY(p->istGrau(m.kennung()));
        QCOMPARE(ergebnisse.count(), 1);
        p->satzSetzen(QStringLiteral("kürzer"), DictationMode::email);
        // The results were already outdated, so a further edit changes nothing about them and
        // sends no second signal.
        QCOMPARE(ergebnisse.count(), 1);
    }

    // The store may hold more custom modes than the bench shows. An edit must then write back into
    // the full list, or M4 and M5 would be lost.
    void direktesSchreibenBehaeltUeberzaehlige()
    {
        QList<EigenerModus> fuenf;
        for (int i = 1; i <= 5; ++i)
            fuenf.append(eigener(QStringLiteral("e%1").arg(i), QStringLiteral("M%1").arg(i), QStringLiteral("s")));
        eigeneSpeichern(fuenf);
        const auto p = platte();
        QCOMPARE(p->eigene().size(), 3);
        // The two edits touch different fields of different modes; both must find their entry by
        // id and leave the order alone.
        p->eigenenNamenSetzen(QStringLiteral("neu"), QStringLiteral("e2"));
        p->eigenenSatzSetzen(QStringLiteral("anders"), QStringLiteral("e3"));
        QStringList namen;
        for (const EigenerModus& m : EigenerModus::roh(&s))
            namen.append(m.name);
        QCOMPARE(namen, (QStringList{QStringLiteral("M1"), QStringLiteral("NEU"), QStringLiteral("M3"),
                                     QStringLiteral("M4"), QStringLiteral("M5")}));
    }

    void loeschen()
    {
        eigeneSpeichern({eigener(QStringLiteral("e1"), QStringLiteral("A"), QStringLiteral("s")),
                         eigener(QStringLiteral("e2"), QStringLiteral("B"), QStringLiteral("t"))});
        // A style sentence is also stored under the custom mode's id, so that the deletion has an
        // additional key to clear.
        s.set(QStringLiteral("styleAddon.e1"), QStringLiteral("s"));
        const auto p = platte();
        durchlaufen(*p);
        // Makes sure there is an example to remove; otherwise the checks after the deletion would
        // prove nothing.
        QVERIFY(p->ergebnisse().contains(QStringLiteral("e1")));
        p->eigenenLoeschen(QStringLiteral("e1"));
        QVERIFY(!p->ergebnisse().contains(QStringLiteral("e1")));
        QVERIFY(!p->grau().contains(QStringLiteral("e1")));
        QCOMPARE(EigenerModus::alle(&s).size(), 1);
        QVERIFY(!s.isStored(QStringLiteral("styleAddon.e1")));
    }

    // A test sentence of blanks only is stored as typed, but runs fall back to the example
    // sentence.
    void pruefsatz()
    {
        const auto p = platte();
        p->pruefsatzAendern(QStringLiteral("   "));
        QCOMPARE(s.string(Einstellung::modusPruefsatz.name()), std::optional<QString>(QStringLiteral("   ")));
        QVERIFY(!p->pruefsatzGetrimmt());
        QCOMPARE(p->wirksamerPruefsatz(), ModiMusterplatte::beispielsatz());
        durchlaufen(*p);
        QCOMPARE(m_wege.aufrufe.first().text, ModiMusterplatte::beispielsatz());
        p->pruefsatzAendern(QStringLiteral(" eigener "));
        // Once there is a visible character, the sentence is used with its outer blanks instead of
        // being trimmed.
        QCOMPARE(p->wirksamerPruefsatz(), QStringLiteral(" eigener "));
    }

    // Two flags say which kinds of route are available, gross for the cloud and geraet for the
    // device. The expectation is whether the sentence would have an effect there.
    void satzWirkt_data()
    {
        QTest::addColumn<QString>("satz");
        QTest::addColumn<int>("modus");
        QTest::addColumn<bool>("gross");
        QTest::addColumn<bool>("geraet");
        QTest::addColumn<bool>("wirkt");
        // A blank sentence has no effect even with both routes available.
        QTest::addRow("leer") << QStringLiteral("  ") << int(DictationMode::message) << true << true << false;
        QTest::addRow("Wolke trägt alles")
            << QStringLiteral("wie ein Pirat") << int(DictationMode::email) << true << false << true;
        // On the device the effect depends on the mode: "locker" works for message, while the next
        // row has the same sentence without effect for email.
        QTest::addRow("Gerät: Ton mit Vorgabe")
            << QStringLiteral("locker") << int(DictationMode::message) << false << true << true;
        QTest::addRow("Gerät: Ton ohne Vorgabe")
            << QStringLiteral("locker") << int(DictationMode::email) << false << true << false;
        // The device carries this rule about form for note; the last row takes both routes away
        // from the same sentence and it loses its effect.
        QTest::addRow("Gerät: Formregel")
            << QStringLiteral("keine Emojis") << int(DictationMode::note) << false << true << true;
        QTest::addRow("kein Weg") << QStringLiteral("keine Emojis") << int(DictationMode::note) << false << false
                                  << false;
    }
    void satzWirkt()
    {
        QFETCH(QString, satz);
        QFETCH(int, modus);
        QFETCH(bool, gross);
        QFETCH(bool, geraet);
        QFETCH(bool, wirkt);
        const auto p = platte();
        p->satzSetzen(satz, DictationMode::Fall(modus));
        QCOMPARE(p->satzWirkt(DictationMode::Fall(modus), gross, geraet), wirkt);
    }

    // ---- Probe run ----

    void bremse()
    {
        // The brake refuses a start 2 s after the previous run and allows it at 3 s.
        const auto p = platte();
        durchlaufen(*p);
        const int aufrufe = int(m_wege.aufrufe.size());
        m_uhr.vorspulen(2s);
        p->probeStarten();
        QCOMPARE(p->bremshinweis(), std::optional<QString>(ModiMusterplatte::bremsText()));
        QVERIFY(!p->laeuft());
        // A refused start must not reach the routes at all.
        QCOMPARE(m_wege.aufrufe.size(), aufrufe);
        // Only 1 s has passed since the refused start but 3 s since the run, so a refusal does not
        // begin the wait anew.
        m_uhr.vorspulen(1s);
        p->probeStarten();
        QVERIFY(!p->bremshinweis());
        QTRY_VERIFY(!p->laeuft());
        // One call for each of the four bench modes.
        QCOMPARE(m_wege.aufrufe.size(), aufrufe + 4);
    }

    void zweiterStartWaehrendLaufIgnoriert()
    {
        // Holding the answers keeps the run open at its first call.
        m_wege.anhalten = true;
        const auto p = platte();
        p->probeStarten();
        QVERIFY(p->laeuft());
        p->probeStarten();
        QVERIFY(!p->bremshinweis());
        // The modes are asked one after another: while the first answer is held, no second call
        // has gone out, and the ignored start added none.
        QCOMPARE(m_wege.aufrufe.size(), 1);
        QSignalSpy lauf(p.get(), &ModiMusterplatte::laufGeaendert);
        m_wege.freigeben();
        QTRY_COMPARE(p->fortschritt(), 1);
        // The answer to the first mode lets the second call go out, and that one is held again.
        QTRY_COMPARE(m_wege.wartend(), 1);
        // The flag has to fall before the release, otherwise the third call would be held and the
        // run would not end.
        m_wege.anhalten = false;
        m_wege.freigeben();
        QTRY_VERIFY(!p->laeuft());
        QCOMPARE(m_wege.aufrufe.size(), 4);
    }

    // Checks what a run hands to the routes: the trimmed style sentence, the language and the test
    // sentence, with email as the second call.
    void bankModiDurchDenDispatch()
    {
        s.set(QStringLiteral("styleAddon.email"), QStringLiteral(" förmlich "));
        s.set(Einstellung::languageCode.name(), QStringLiteral("en-US"));
        const auto p = platte();
        p->pruefsatzAendern(QStringLiteral("hallo"));
        durchlaufen(*p);
        QCOMPARE(m_wege.aufrufe.size(), 4);
        QCOMPARE(m_wege.aufrufe.at(1).modus, QStringLiteral("email"));
        QCOMPARE(m_wege.aufrufe.at(1).satz, QStringLiteral("förmlich"));
        QCOMPARE(m_wege.aufrufe.at(1).sprache, QStringLiteral("en-US"));
        // By default the double answers with the mode in brackets before the text, which shows in
        // the result which call produced it.
        QCOMPARE(p->ergebnisse().value(QStringLiteral("note")), QStringLiteral("[note] hallo"));
        QVERIFY(!p->istGrau(QStringLiteral("note")));
        QVERIFY(p->hinweise().isEmpty());
        QVERIFY(!p->veraltet());
        QCOMPARE(p->fortschritt(), 4);
    }

    void fehlschlagBehaeltAltesBeispiel()
    {
        // A ready route that answers without a word (without a route see `stummeAntwort`).
        m_wege.bereitschaft.insert(MacPolitur::fmLokal, true);
        const auto p = platte();
        // This first, successful run supplies the earlier examples that the failing run has to
        // keep.
        durchlaufen(*p);
        m_uhr.vorspulen(5s);
        // Two modes fail with the same message, one without any: two hints, each once.
        m_wege.dispatch = [](const TestPoliturWege::Aufruf& a) {
            if (a.modus == QStringLiteral("email"))
                return MacPolitur::Ergebnis{QStringLiteral("roh"), false, std::nullopt};
            if (a.modus == QStringLiteral("message"))
                return MacPolitur::Ergebnis{QStringLiteral("[message] neu"), true, std::nullopt};
            return MacPolitur::Ergebnis{QStringLiteral("roh"), false,
                                        QStringLiteral("Kein API-Schlüssel hinterlegt — Rohtext verwendet")};
        };
        durchlaufen(*p);
        // The example is still the one from the first run, not "roh", and it turns grey to show
        // that it is old.
        QCOMPARE(p->ergebnisse().value(QStringLiteral("email")),
                 QStringLiteral("[email] ") + ModiMusterplatte::beispielsatz());
        QVERIFY(p->istGrau(QStringLiteral("email")));
        QVERIFY(!p->istGrau(nachricht));
        QCOMPARE(p->hinweise(), (QStringList{ModiMusterplatte::keineAntwortText(),
                                             QStringLiteral("Kein API-Schlüssel hinterlegt — Rohtext verwendet")}));

        // Without an earlier example, the dispatch's fallback text stands.
        const auto frisch = platte();
        // The clock has not moved since the last run, yet this start goes through, because the
        // brake belongs to the single bench.
        frisch->probeStarten();
        QTRY_VERIFY(!frisch->laeuft());
        QCOMPARE(frisch->ergebnisse().value(QStringLiteral("email")), QStringLiteral("roh"));
    }

    // A bench mode the dispatch answers without a polish and without a word: on a ready route the
    // polish did not answer; with no route set up only the rules ran, and the hint says where a
    // route is set up. A word of the dispatch is shown as it is.
    void stummeAntwort_data()
    {
        QTest::addColumn<QString>("weg");
        QTest::addColumn<bool>("bereit");
        QTest::addColumn<QString>("meldung");
        QTest::addColumn<QString>("hinweis");
        const QString keineAntwort = ModiMusterplatte::keineAntwortText();
        const QString keinWeg = ModiMusterplatte::keinWegEingerichtetText();
        const QString schluessel = QStringLiteral("Kein API-Schlüssel hinterlegt — nur Regeln angewendet");
        QTest::addRow("Gerät bereit") << QStringLiteral("fm") << true << QString() << keineAntwort;
        QTest::addRow("Gerät ohne Modell") << QStringLiteral("fm") << false << QString() << keinWeg;
        QTest::addRow("Schlüssel bereit") << QStringLiteral("key") << true << QString() << keineAntwort;
        QTest::addRow("ChatGPT nicht verbunden") << QStringLiteral("chatgpt") << false << QString() << keinWeg;
        // The dispatch's own message takes precedence over the hint about a missing route,
        // although no route is ready here.
        QTest::addRow("ohne Schlüssel mit Meldung") << QStringLiteral("key") << false << schluessel << schluessel;
    }
    void stummeAntwort()
    {
        QFETCH(QString, weg);
        QFETCH(bool, bereit);
        QFETCH(QString, meldung);
        QFETCH(QString, hinweis);
        s.set(Einstellung::macPolitur.name(), weg);
        // Readiness is keyed by the route, so the setting's text is first turned into its case.
        m_wege.bereitschaft.insert(MacPolitur::aus(weg)->fall(), bereit);
        // All four bench modes get this unpolished answer; the same hint must still appear only
        // once.
        m_wege.dispatch = [meldung](const TestPoliturWege::Aufruf& a) {
            return MacPolitur::Ergebnis{a.text + QStringLiteral("."), false,
                                        meldung.isEmpty() ? std::nullopt : std::optional<QString>(meldung)};
        };
        const auto p = platte();
        durchlaufen(*p);
        QCOMPARE(p->hinweise(), QStringList{hinweis});
        QVERIFY(p->istGrau(nachricht));
        // There is no earlier example to keep, so the dispatch's unpolished text is shown, in
        // grey.
        QCOMPARE(p->ergebnisse().value(nachricht), ModiMusterplatte::beispielsatz() + QStringLiteral("."));
    }

    // The rows run one custom mode with a sentence through the cloud and device branches. Failures
    // put an explanatory text in place of the example.
    void eigeneModiZweige_data()
    {
        QTest::addColumn<QString>("weg");
        QTest::addColumn<int>("antwort"); // Probeschnitt::Art, or for the device 0 success, 1 failure
        QTest::addColumn<QString>("beispiel");
        QTest::addColumn<bool>("grau");
        QTest::addColumn<QStringList>("hinweise");
        const QString keineAntwort = ModiMusterplatte::keineAntwortText();
        const QString keinWeg = ModiMusterplatte::keinWegText();
        // The braces come from the cloud handler and the angle brackets of the device row from the
        // local one, so the example reveals the branch taken. Its content shows the base mode and
        // the trimmed sentence: " sachlich " arrives as "sachlich".
        QTest::addRow("Wolke Ergebnis") << QStringLiteral("key") << 0 << QStringLiteral("{email|sachlich}") << false
                                        << QStringList();
        // The route's error text becomes the hint, while the example only says that no answer
        // came.
        QTest::addRow("Wolke Fehler mit Text")
            << QStringLiteral("key") << 1 << keineAntwort << true << QStringList{QStringLiteral("HTTP 500")};
        QTest::addRow("Wolke kein Weg") << QStringLiteral("chatgpt") << 2 << keinWeg << true << QStringList();
        // The timeout hint names the custom mode, here "A".
        QTest::addRow("Wolke Zeit abgelaufen")
            << QStringLiteral("key") << 4 << keineAntwort << true
            << QStringList{ModiMusterplatte::zeitAbgelaufenText(QStringLiteral("A"))};
        QTest::addRow("Gerät Erfolg") << QStringLiteral("fm") << 0 << QStringLiteral("<email|sachlich>") << false
                                      << QStringList();
        // The device's own message is not passed on; the general text for a missing answer is used
        // both as example and as hint.
        QTest::addRow("Gerät Fehlschlag")
            << QStringLiteral("fm") << 1 << keineAntwort << true << QStringList{keineAntwort};
        // Both handlers would succeed with 0, so the text about the missing route shows that
        // neither was used.
        QTest::addRow("kein Weg bereit") << QStringLiteral("none") << 0 << keinWeg << true << QStringList();
    }
    void eigeneModiZweige()
    {
        QFETCH(QString, weg);
        QFETCH(int, antwort);
        QFETCH(QString, beispiel);
        QFETCH(bool, grau);
        QFETCH(QStringList, hinweise);
        eigeneSpeichern({eigener(QStringLiteral("e1"), QStringLiteral("A"), QStringLiteral(" sachlich "),
                                 QStringLiteral("email"))});
        // "none" is no route of its own: it selects the device and leaves it not ready, as init()
        // set it.
        if (weg == QStringLiteral("none")) {
            s.set(Einstellung::macPolitur.name(), QStringLiteral("fm"));
        } else {
            s.set(Einstellung::macPolitur.name(), weg);
            m_wege.bereitschaft.insert(MacPolitur::aus(weg)->fall(), true);
        }
        m_wege.schnitt = [antwort](const TestPoliturWege::Aufruf& a) {
            using Art = ModiPoliturWege::Probeschnitt::Art;
            if (antwort == 0)
                return ModiPoliturWege::Probeschnitt{Art::ergebnis, QStringLiteral("{%1|%2}").arg(a.modus, a.satz), {}};
            if (antwort == 1)
                return ModiPoliturWege::Probeschnitt{Art::fehler, {}, QStringLiteral("HTTP 500")};
            if (antwort == 4)
                return ModiPoliturWege::Probeschnitt{Art::zeitAbgelaufen, {}, {}};
            // Reached by code 2, the row without a route.
            return ModiPoliturWege::Probeschnitt{Art::keinWeg, {}, {}};
        };
        m_wege.lokal = [antwort](const TestPoliturWege::Aufruf& a) {
            // The message is filled in on success too, so the success row also checks that it does
            // not turn up as a hint.
            return ModiPoliturWege::Lokal{QStringLiteral("<%1|%2>").arg(a.modus, a.satz), antwort == 0,
                                          QStringLiteral("eigene Meldung")};
        };
        const auto p = platte();
        durchlaufen(*p);
        QCOMPARE(p->ergebnisse().value(QStringLiteral("e1")), beispiel);
        QCOMPARE(p->istGrau(QStringLiteral("e1")), grau);
        // The bench modes' own hints (the dispatch's answers) are not part of this table.
        QStringList eigene = p->hinweise();
        eigene.removeIf([](const QString& h) { return h.startsWith(u'['); });
        QCOMPARE(eigene, hinweise);
        // Four bench modes plus the custom one; failed modes count as progress too.
        QCOMPARE(p->fortschritt(), 5);
    }

    // Without a sentence there is nothing to polish differently, so the custom mode takes over the
    // example of its base. "raw" is not among the bench modes and has no example to take over.
    void eigenerModusOhneSatz_data()
    {
        QTest::addColumn<QString>("grundlage");
        QTest::addColumn<QString>("beispiel");
        QTest::addColumn<bool>("grau");
        QTest::addRow("E-Mail übernimmt die Spalte")
            << QStringLiteral("email") << QStringLiteral("[email] satz") << false;
        QTest::addRow("Rohtext ohne Spalte") << QStringLiteral("raw") << ModiMusterplatte::keineAntwortText() << true;
    }
    void eigenerModusOhneSatz()
    {
        QFETCH(QString, grundlage);
        QFETCH(QString, beispiel);
        QFETCH(bool, grau);
        eigeneSpeichern({eigener(QStringLiteral("e1"), QStringLiteral("A"), QString(), grundlage)});
        const auto p = platte();
        p->pruefsatzAendern(QStringLiteral("satz"));
        durchlaufen(*p);
        QCOMPARE(p->ergebnisse().value(QStringLiteral("e1")), beispiel);
        QCOMPARE(p->istGrau(QStringLiteral("e1")), grau);
        // Only the four bench modes called a route; the custom mode caused no call of its own.
        QCOMPARE(m_wege.aufrufe.size(), 4);
    }

    void probeschnittOhneErgebnisEndetFrueh()
    {
        // The sentence is needed so that the custom mode is sent to the cloud route and receives
        // the handler's answer.
        eigeneSpeichern({eigener(QStringLiteral("e1"), QStringLiteral("A"), QStringLiteral("s"))});
        s.set(Einstellung::macPolitur.name(), QStringLiteral("key"));
        m_wege.bereitschaft.insert(MacPolitur::byoKey, true);
        // A default-constructed answer carries no result, and the run ends on it without
        // publishing.
        m_wege.schnitt = [](const TestPoliturWege::Aufruf&) { return ModiPoliturWege::Probeschnitt{}; };
        const auto p = platte();
        durchlaufen(*p);
        // The bench modes had already been answered, yet their examples are missing as well: a run
        // publishes all of its results or none.
        QVERIFY(p->ergebnisse().isEmpty());
        QVERIFY(p->veraltet());
        // Not published, so not braked.
        p->probeStarten();
        QVERIFY(!p->bremshinweis());
    }

    void abbrechen()
    {
        const auto p = platte();
        durchlaufen(*p);
        const QHash<QString, QString> vorher = p->ergebnisse();
        m_uhr.vorspulen(5s);
        m_wege.dispatch = [](const TestPoliturWege::Aufruf&) {
            return MacPolitur::Ergebnis{QStringLiteral("neu"), true, std::nullopt};
        };
        m_wege.anhalten = true;
        p->probeStarten();
        // Lets the first mode finish with "neu", so that the run is cancelled with a new result
        // already in hand.
        m_wege.freigeben();
        QTRY_COMPARE(p->fortschritt(), 1);
        p->probeAbbrechen();
        QVERIFY(!p->laeuft());
        QCOMPARE(p->fortschritt(), 0);
        // Cancelling must also end the call that is still held, not just the bench's own state.
        QTRY_COMPARE(m_wege.wartend(), 0);
        // Gives a late answer the chance to arrive before the results are compared.
        QTest::qWait(20);
        QCOMPARE(p->ergebnisse(), vorher);
        // The old results still match the unchanged sentences, so cancelling does not make them
        // outdated.
        QVERIFY(!p->veraltet());
        // A cancelled run does not brake the next.
        m_wege.anhalten = false;
        // The last finished run lies 5 s back, so only the cancelled one could brake this start.
        p->probeStarten();
        QVERIFY(!p->bremshinweis());
        QTRY_VERIFY(!p->laeuft());
        QCOMPARE(p->ergebnisse().value(nachricht), QStringLiteral("neu"));
    }

    void zerstoerteBankVeroeffentlichtNichts()
    {
        m_wege.anhalten = true;
        auto p = platte();
        p->probeStarten();
        QCOMPARE(m_wege.wartend(), 1);
        // The bench is destroyed while a call is open, so the run must not touch it afterwards.
        p.reset();
        // The held call is cancelled with the bench and nothing follows it.
        QTRY_COMPARE(m_wege.wartend(), 0);
        QTest::qWait(20);
        // With the bench gone, the three remaining modes are not asked.
        QCOMPARE(m_wege.aufrufe.size(), 1);
    }

    // A sentence edited while a run works on the old one: the run still publishes, but as outdated.
    void aenderungWaehrendLaufBleibtVeraltet_data()
    {
        // The text only selects the kind of edit in the test body; it is not itself typed
        // anywhere.
        QTest::addColumn<QString>("aenderung");
        QTest::addRow("Zusatzsatz") << QStringLiteral("satz");
        QTest::addRow("Prüfsatz") << QStringLiteral("pruefsatz");
        QTest::addRow("Name") << QStringLiteral("name");
    }
    void aenderungWaehrendLaufBleibtVeraltet()
    {
        QFETCH(QString, aenderung);
        m_wege.anhalten = true;
        const auto p = platte();
        p->probeStarten();
        if (aenderung == QStringLiteral("satz"))
            p->satzSetzen(QStringLiteral("locker"), DictationMode::note);
        else if (aenderung == QStringLiteral("pruefsatz"))
            p->pruefsatzAendern(QStringLiteral("anders"));
        else
            p->nameSetzen(QStringLiteral("Zettel"), DictationMode::note);
        // The first call is already held, so the edit happens during the run; from here on the
        // answers come at once.
        m_wege.anhalten = false;
        m_wege.freigeben();
        QTRY_VERIFY(!p->laeuft());
        QCOMPARE(p->ergebnisse().size(), 4);
        // A name is not part of what gets polished, so renaming during the run leaves the results
        // current, while a changed sentence does not.
        const bool veraltet = aenderung != QStringLiteral("name");
        QCOMPARE(p->veraltet(), veraltet);
        QCOMPARE(p->istGrau(QStringLiteral("message")), veraltet);
    }
};

// The bench is tested without widgets, so the plain main is enough. The .moc include has to stay
// below the class, since a Q_OBJECT class defined in a .cpp file gets its meta-object code from
// there.
WORTFANG_TEST_MAIN(TestModiMusterplatte)
#include "tst_ModiMusterplatte.moc"
