/*
 * Tests the status of the speech model check and the language offer against a scripted recogniser
 * and a clock that moves only when told. A test scripts the recogniser first, stores a language,
 * then starts a check and reads the resulting state, the log or the recogniser's protocol. The
 * settings are the shared standard ones, so init empties them and installs a fresh recogniser
 * before each run. Timed steps need both the clock and the event loop: advancing the clock ends a
 * wait, and processing events lets the waiting code go on.
 */
#include "LogLeser.h"
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestUhr.h"

#include "audio/AppleModellStatus.h"
#include "audio/MacSprachStand.h"
#include "audio/SkriptErkenner.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"
#include "grund/Warten.h"

#include <QCoroTask>
#include <QLocale>

using namespace std::chrono_literals;
using Zustand = AppleModellStatus::Zustand;

namespace {

// The state expected as long as a check runs and no download text has replaced it.
Zustand pruefend()
{
    return Zustand::laedt(AppleModellStatus::pruefText());
}
Zustand bereit()
{
    return Zustand{Zustand::Art::bereit, {}, false};
}

// The first-language choice, ending after `dauer` with `sprache` stored (none: nothing stored).
QCoro::Task<> wahl(Uhr& uhr, std::chrono::milliseconds dauer, std::optional<QString> sprache)
{
    auto warten = schlafen(uhr, dauer, Abbruch::nie());
    co_await warten;
    if (sprache)
        UserDefaults::standard().set(Einstellung::languageCode.name(), *sprache);
}

} // namespace

class TestAppleModellStatus : public QObject {
    Q_OBJECT

    TestUhr uhr;
    // The shared settings object, the same one wahl writes to; a stored language therefore reaches
    // the status without being passed on.
    UserDefaults& s = UserDefaults::standard();
    std::shared_ptr<SkriptErkenner> erkenner;
    // Holds the scripted recogniser in place as long as it lives.
    std::unique_ptr<SprachErkenner::Ersatz> ersatz;

    void skript(SkriptErkenner::Skript sk)
    {
        erkenner = std::make_shared<SkriptErkenner>(std::move(sk), &uhr);
        // Ends the old replacement before the new one is made. With the assignment alone, the new
        // one would be built first and the old one destroyed after it.
        ersatz.reset();
        ersatz = std::make_unique<SprachErkenner::Ersatz>(erkenner);
    }
    // The languages each check was run for, in order.
    QStringList pruefungen() const
    {
        QStringList ergebnis;
        // The protocol also holds other entries, such as "sprachen". "auftrag " has eight
        // characters, so "auftrag de-DE" gives "de-DE".
        for (const QString& e : erkenner->protokoll())
            if (e.startsWith(QStringLiteral("auftrag ")))
                ergebnis.append(e.mid(8));
        return ergebnis;
    }
    static void ereignisse()
    {
        // Several rounds, because handling one event can post the next, as when one coroutine
        // resumes another.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

private Q_SLOTS:
    // An English session: language names and their order are German all the same.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Qt Test runs this before each test function and each data row, so no stored language, log
    // line or scripted recogniser carries over.
    void init()
    {
        standardLeeren();
        LogLeser::leeren();
        skript({});
    }

    // The second call comes while the first check is still running and must join it: the protocol
    // shows a single job. With nothing stored the language is de-DE.
    void zweimalPruefenEinePruefung()
    {
        AppleModellStatus status(uhr, s);
        QCOMPARE(status.zustand(), Zustand{});
        status.pruefen();
        status.pruefen();
        QCOMPARE(status.zustand(), pruefend());
        QTRY_COMPARE(status.zustand(), bereit());
        QCOMPARE(pruefungen(), QStringList{QStringLiteral("de-DE")});
    }

    void andereSpracheWaehrendDerPruefung()
    {
        SkriptErkenner::Skript sk;
        // Holds the check open for a second of test time, which leaves room to change the language
        // in the middle of it.
        sk.sprachenDauer = 1s;
        skript(sk);
        AppleModellStatus status(uhr, s);
        status.pruefen();
        ereignisse();
        s.set(Einstellung::languageCode.name(), QStringLiteral("en-US"));
        status.pruefen();
        // The change does not start a second check beside the first; it is kept until the running
        // one ends. The result for de-DE must not show as ready in between, since it no longer
        // answers for the chosen language.
        QCOMPARE(status.zustand(), pruefend());
        uhr.vorspulen(1s); // the check of de-DE ends, the one of en-US begins
        ereignisse();
        QCOMPARE(pruefungen(), QStringList{QStringLiteral("de-DE")});
        QCOMPARE(status.zustand(), pruefend());
        // The second check needs a second of its own, so both together take two.
        uhr.vorspulen(1s);
        QTRY_COMPARE(status.zustand(), bereit());
        QCOMPARE(pruefungen(), (QStringList{QStringLiteral("de-DE"), QStringLiteral("en-US")}));
    }

    // The status names why, in one line; only a model that could not be fetched offers the ways on.
    void fehlschlag_data()
    {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<bool>("downloadScheitert");
        QTest::addColumn<Zustand>("zustand");
        QTest::addColumn<QString>("logzeile");
        QTest::addRow("Sprache fehlt dem Erkenner")
            << "sw-KE" << false << Zustand::fehler(QStringLiteral("Diese Sprache wird vom Gerät nicht unterstützt."))
            << "AppleModellStatus: Diese Sprache wird vom Gerät nicht unterstützt.";
        QTest::addRow("Download scheitert")
            << "de-DE" << true
            << Zustand::fehler(QStringLiteral("Sprachmodell nicht geladen — keine Verbindung zum Download-Server"),
                               true)
            << "AppleModellStatus: Sprachmodell nicht geladen — keine Verbindung zum Download-Server. Weiter unter "
               "Einstellungen → Erkennung: erneut versuchen, eine Modelldatei wählen oder die Cloud-Erkennung mit "
               "eigenem Schlüssel.";
    }
    // A recogniser without the language fails with the default script; the download row needs one
    // with nothing installed and an error to report. The exact log list also proves that the
    // failure is logged once.
    void fehlschlag()
    {
        QFETCH(QString, sprache);
        QFETCH(bool, downloadScheitert);
        QFETCH(Zustand, zustand);
        QFETCH(QString, logzeile);
        if (downloadScheitert) {
            SkriptErkenner::Skript sk;
            sk.alleInstalliert = false;
            sk.downloadFehler =
                ErkennerFehler::modellNichtGeladen(QStringLiteral("keine Verbindung zum Download-Server"));
            skript(sk);
        }
        s.set(Einstellung::languageCode.name(), sprache);
        AppleModellStatus status(uhr, s);
        status.pruefen();
        QTRY_COMPARE(status.zustand(), zustand);
        QCOMPARE(LogLeser::meldungen(), QStringList{logzeile});
    }

    void downloadTexteUndKeinNachzuegler()
    {
        SkriptErkenner::Skript sk;
        sk.alleInstalliert = false;
        sk.downloadSchritte = {0.3, 0.7};
        skript(sk);
        AppleModellStatus status(uhr, s);
        // Collects the state at each change signal, so the order can be checked after the check
        // has ended.
        QList<Zustand> gesehen;
        connect(&status, &AppleModellStatus::zustandGeaendert, this, [&] { gesehen.append(status.zustand()); });
        status.pruefen();
        QTRY_COMPARE(status.zustand(), bereit());
        ereignisse(); // texts still queued from the download arrive after the end and must not stand
        QCOMPARE(status.zustand(), bereit());
        QCOMPARE(gesehen.first(), pruefend());
        QCOMPARE(gesehen.last(), bereit());
    }

    // The rows differ in whether a check was asked for and whether the choice ends before the
    // deadline, which falls between 2 s and 8 s. An early choice means one check, in the chosen
    // language. A late one finds de-DE already checked and adds fr-FR only if the language really
    // changed. If nobody asked, an early choice starts nothing, while a late change of language
    // still does.
    void zurueckgestellteDiePruefung_data()
    {
        QTest::addColumn<bool>("angefragt");
        QTest::addColumn<int>("wahlMs");
        QTest::addColumn<QString>("gewaehlt"); // empty: the choice stores nothing
        QTest::addColumn<QStringList>("geprueft");
        QTest::addRow("Wahl nach 2 s") << true << 2000 << QStringLiteral("fr-FR")
                                       << QStringList{QStringLiteral("fr-FR")};
        QTest::addRow("Wahl nach 8 s, andere Sprache")
            << true << 8000 << QStringLiteral("fr-FR") << QStringList{QStringLiteral("de-DE"), QStringLiteral("fr-FR")};
        QTest::addRow("Wahl nach 8 s, gleiche Sprache")
            << true << 8000 << QString() << QStringList{QStringLiteral("de-DE")};
        QTest::addRow("nicht angefragt, Wahl nach 2 s") << false << 2000 << QStringLiteral("fr-FR") << QStringList();
        QTest::addRow("nicht angefragt, Wahl nach 8 s, andere Sprache")
            << false << 8000 << QStringLiteral("fr-FR") << QStringList{QStringLiteral("fr-FR")};
    }

    void zurueckgestellteDiePruefung()
    {
        QFETCH(bool, angefragt);
        QFETCH(int, wahlMs);
        QFETCH(QString, gewaehlt);
        QFETCH(QStringList, geprueft);
        AppleModellStatus status(uhr, s);
        // Set before pruefen, so the check is put off while the state already reads as checking.
        status.setWartetAufErstsprache(true);
        // Both tasks are kept in variables because they run side by side: the choice and the
        // deadline race on the same clock.
        auto warten = status.erstspracheAbwarten(
            wahl(uhr, std::chrono::milliseconds(wahlMs), gewaehlt.isEmpty() ? std::nullopt : std::optional(gewaehlt)));
        auto frist = status.erstspracheFrist();
        if (angefragt) {
            status.pruefen();
            QCOMPARE(status.zustand(), pruefend());
        }
        // Twenty steps of 500 ms make 10 s, past the deadline and the latest choice at 8 s. Small
        // steps with events in between let whichever comes first act before the clock reaches the
        // other.
        for (int ms = 0; ms < 10000; ms += 500) {
            uhr.vorspulen(500ms);
            ereignisse();
        }
        QVERIFY(warten.isReady() && frist.isReady());
        QTRY_COMPARE(pruefungen(), geprueft);
        QVERIFY(!status.wartetAufErstsprache());
        QCOMPARE(status.zustand(), geprueft.isEmpty() ? Zustand{} : bereit());
    }

    // Before the recogniser's list is loaded, the stored language leads a fixed list and is not
    // repeated in it: fr-FR gives five entries, en-US only four.
    void angebotVorDemLaden()
    {
        MacSprachStand stand;
        s.set(Einstellung::languageCode.name(), QStringLiteral("fr-FR"));
        QCOMPARE(stand.angebot(),
                 (QStringList{QStringLiteral("fr-FR"), QStringLiteral("de-DE"), QStringLiteral("en-US"),
                              QStringLiteral("de-AT"), QStringLiteral("de-CH")}));
        s.set(Einstellung::languageCode.name(), QStringLiteral("en-US"));
        QCOMPARE(stand.angebot(), (QStringList{QStringLiteral("en-US"), QStringLiteral("de-DE"),
                                               QStringLiteral("de-AT"), QStringLiteral("de-CH")}));
    }

    // The three calls to laden meet the three situations that matter: nothing loaded, loading
    // under way, already loaded. Only the first may ask the recogniser, hence a single "sprachen"
    // entry.
    void ladenEinmal()
    {
        SkriptErkenner::Skript sk;
        sk.sprachenDauer = 1s;
        // Deliberately not in the expected order, and without en-US, de-AT and de-CH. After
        // loading, en-US is still offered, while the two German variants are gone; sorted by code,
        // es-ES would come before fr-FR.
        sk.sprachen = {QStringLiteral("it-IT"), QStringLiteral("fr-FR"), QStringLiteral("de-DE"),
                       QStringLiteral("es-ES")};
        skript(sk);
        MacSprachStand stand;
        stand.laden();
        QVERIFY(stand.laeuft());
        ereignisse();
        stand.laden();
        uhr.vorspulen(1s);
        QTRY_VERIFY(stand.appleSprachen().has_value());
        QVERIFY(!stand.laeuft());
        stand.laden();
        ereignisse();
        QCOMPARE(erkenner->protokoll().count(QStringLiteral("sprachen")), 1);
        // German display names: Französisch, Italienisch, Spanisch.
        QCOMPARE(stand.angebot(),
                 (QStringList{QStringLiteral("de-DE"), QStringLiteral("en-US"), QStringLiteral("fr-FR"),
                              QStringLiteral("it-IT"), QStringLiteral("es-ES")}));
        QCOMPARE(MacSprachStand::sprachName(QStringLiteral("de-AT")), QStringLiteral("Deutsch (Österreich)"));
    }
};

WORTFANG_TEST_MAIN(TestAppleModellStatus)
#include "tst_AppleModellStatus.moc"
