/*
 * Drives a MacDiktatController by hand through recording, processing, discard and end phase, and
 * checks phase, hint text, files on disk and deliveries after each step. The DiktatPruefstand
 * member supplies the scripted recogniser, microphones, engines and a test clock, so holding times
 * and time-outs are reached by advancing the clock instead of waiting. Settings go through the
 * shared UserDefaults and must be in place before the run or mode that reads them is created. The
 * cases on discarding and rescuing work on real folders, where a leftover file changes what the
 * next call finds.
 */
#include "DiktatPruefstand.h"
#include "TestMain.h"

#include "TestKlangspieler.h"
#include "audio/DictationAudioFile.h"
#include "diktat/MacToene.h"
#include "grund/EigenerModus.h"
#include "grund/Pfade.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

using Fall = MacDiktatPhase::Fall;
using LaufModus = MacDiktatController::LaufModus;

namespace {

// The hint expected when a discarded recording was kept. If nothing could be kept, the tests
// expect the bare "Verworfen" instead, so this text also tells the two outcomes apart.
const QString gesichert = QStringLiteral("Verworfen — die Aufnahme ist 24 Stunden gesichert.");

// Stores a list holding the single custom mode "e1" and makes it the active one. grundlage is the
// identifier of the built-in mode it builds on, such as "note"; whether it applies to a run
// depends on that value.
void eigenerModus(const QString& grundlage, const QString& name = QStringLiteral("Kurz"))
{
    UserDefaults& s = UserDefaults::standard();
    s.set(QStringLiteral("eigene_modi_v1"),
          EigenerModus::alsJson({EigenerModus{QStringLiteral("e1"), name, QStringLiteral("knapp"), grundlage}}));
    s.set(QStringLiteral("eigener_modus_aktiv"), QStringLiteral("e1"));
}

// A folder that does not exist yet gives an empty list, so callers can expect a size of 0 without
// creating it first.
QStringList verworfene()
{
    return QDir(MacDiktatController::verworfenOrdner()).entryList(QDir::Files);
}

// Creates missing parent folders as well. A QVERIFY that fails in here leaves only this helper;
// the calling test runs on, marked as failed. The file is closed on return, so the caller can
// reopen it, move it or set its time.
void dateiAnlegen(const QString& pfad, const QByteArray& inhalt = "m4a")
{
    QDir().mkpath(QFileInfo(pfad).absolutePath());
    QFile f(pfad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(inhalt);
}

} // namespace

// Every test works on the one fixture p: init() sets it up anew before each test and data row, and
// cleanup() drops the controller afterwards, also when the test failed. A test that needs another
// recogniser script calls p.neu() a second time with it.
class TestMacDiktatPhasen : public QObject {
    Q_OBJECT

    DiktatPruefstand p;

    // A recogniser whose finish takes 20 s on the test clock, so the run stays in processing.
    static SkriptErkenner::Skript langsam()
    {
        SkriptErkenner::Skript s = DiktatPruefstand::standardSkript();
        s.abschlussDauer = 20000ms;
        return s;
    }

private Q_SLOTS:
    void initTestCase() { p.plattformSetzen(); }
    void init() { p.neu(); }
    void cleanup() { p.c.reset(); }

    // ---- State and run types ----

    void frischerController()
    {
        // A controller of its own, built straight from the fixture's parts, so that nothing the
        // fixture does to p.c can colour the initial values.
        MacDiktatController c(MacDiktatController::Umgebung{&p.uhr, &p.mikrofone, &p.motoren, {}});
        QCOMPARE(c.phase(), MacDiktatPhase::bereit());
        QCOMPARE(c.liveText(), QString());
        QCOMPARE(c.auftrag(), DiktatAuftrag::diktat());
        QVERIFY(!c.laufModus());
        QCOMPARE(c.laufSprache(), QStringLiteral("de-DE"));
        QVERIFY(!c.wirksamerLaufModus());
        // Its delivery remembers no paste yet.
        QVERIFY(!c.zustellung().stand().letztesZiel);
        QVERIFY(!c.zustellung().stand().letztesPoliert);
    }

    // Equality takes in the message as well as the case. An error with an empty message is still
    // an error and must not compare equal to the idle phase.
    void phasenVergleich()
    {
        QCOMPARE(MacDiktatPhase::fehler(QStringLiteral("a")), MacDiktatPhase::fehler(QStringLiteral("a")));
        QVERIFY(MacDiktatPhase::fehler(QStringLiteral("a")) != MacDiktatPhase::fehler(QStringLiteral("b")));
        QVERIFY(MacDiktatPhase::fehler(QString()) != MacDiktatPhase::bereit());
    }

    // The custom mode applies when its base equals both the global mode and the mode of the run.
    // With base "note", global "message" fails the first condition and a run in email fails the
    // second; neither run gets the custom mode.
    void laufModusEigenerModus_data()
    {
        QTest::addColumn<QString>("global");
        QTest::addColumn<QString>("grundlage");
        QTest::addColumn<int>("modus");
        QTest::addColumn<bool>("verfeinert");
        QTest::addRow("passt") << "note"
                               << "note" << int(DictationMode::note) << true;
        QTest::addRow("Grundlage nicht global") << "message"
                                                << "note" << int(DictationMode::note) << false;
        QTest::addRow("anderer Laufmodus") << "note"
                                           << "note" << int(DictationMode::email) << false;
    }

    void laufModusEigenerModus()
    {
        QFETCH(QString, global);
        QFETCH(QString, grundlage);
        QFETCH(int, modus);
        QFETCH(bool, verfeinert);
        UserDefaults::standard().set(QStringLiteral("dictation_mode"), global);
        eigenerModus(grundlage);
        // No argument names the custom mode: the constructor finds it in the settings, which
        // therefore have to be written first.
        const LaufModus m(DictationMode(DictationMode::Fall(modus)), ModusWahl::Quelle::automatik, false);
        QCOMPARE(m.eigenerModusID, verfeinert ? std::optional(QStringLiteral("e1")) : std::nullopt);
        QCOMPARE(m.quelle, ModusWahl::Quelle::automatik);
        QCOMPARE(m.autoSendErlaubt, false);
        QCOMPARE(m.kennung, DictationMode(DictationMode::Fall(modus)).kennung());
    }

    // The first row carries spaces around the name to show that they are trimmed. In the second
    // the custom mode is gone, and the name the user gave to "note" takes its place.
    void anzeigeName_data()
    {
        QTest::addColumn<QString>("eigenerName");
        QTest::addColumn<bool>("geloescht");
        QTest::addColumn<QString>("name");
        QTest::addRow("eigener Modus") << "  Knapp  " << false << "Knapp";
        QTest::addRow("eigener Modus gelöscht") << "Knapp" << true << "Meine Notiz";
    }

    void anzeigeName()
    {
        QFETCH(QString, eigenerName);
        QFETCH(bool, geloescht);
        QFETCH(QString, name);
        UserDefaults::standard().set(QStringLiteral("dictation_mode"), QStringLiteral("note"));
        UserDefaults::standard().set(QStringLiteral("modusName.note"), QStringLiteral("Meine Notiz"));
        eigenerModus(QStringLiteral("note"), eigenerName);
        LaufModus m(DictationMode::note, ModusWahl::Quelle::global, true);
        // Removed only after the run mode was built, so m still refers to "e1" but the lookup
        // finds no such mode. This is the case of a mode deleted while a run is under way.
        if (geloescht)
            UserDefaults::standard().remove(QStringLiteral("eigene_modi_v1"));
        QCOMPARE(m.anzeigeName(), name);
        // The custom mode builds on "note" and the stored name belongs to "note" too, so email
        // falls through to its localised name.
        QCOMPARE(LaufModus(DictationMode::email, ModusWahl::Quelle::global, true).anzeigeName(),
                 DictationMode::lokalisierterName(QStringLiteral("email")));
    }

    // A missing value, an unknown identifier and a value that is not text all end at message; only
    // a known identifier is taken over.
    void globalerModus_data()
    {
        QTest::addColumn<QVariant>("gespeichert");
        QTest::addColumn<int>("modus");
        QTest::addRow("fehlt") << QVariant() << int(DictationMode::message);
        QTest::addRow("email") << QVariant(QStringLiteral("email")) << int(DictationMode::email);
        QTest::addRow("unbekannt") << QVariant(QStringLiteral("quatsch")) << int(DictationMode::message);
        QTest::addRow("kein Text") << QVariant(3) << int(DictationMode::message);
    }

    void globalerModus()
    {
        QFETCH(QVariant, gespeichert);
        QFETCH(int, modus);
        UserDefaults::standard().set(QStringLiteral("mode"), QStringLiteral("email")); // the legacy key is not read
        UserDefaults::standard().set(QStringLiteral("dictation_mode"), gespeichert);
        QCOMPARE(MacDiktatController::globalerModus(), DictationMode(DictationMode::Fall(modus)));
    }

    void wirksamerLaufModusNurWaehrendDesDiktats()
    {
        QVERIFY(p.starten());
        QVERIFY(p.c->laufModus());
        QVERIFY(p.c->wirksamerLaufModus());
        p.liefern();
        // The fixture's stoppen() comes back with the finish done, whereas p.c->stoppen() with a
        // slow recogniser leaves the run in processing, as the abort tests use it.
        QVERIFY(p.stoppen());
        // The finish took the mode over; it stays set, but no longer applies.
        QVERIFY(p.ist(Fall::fertig));
        QVERIFY(p.c->laufModus());
        QVERIFY(p.c->laufModusVerbraucht());
        QVERIFY(!p.c->wirksamerLaufModus());
    }

    // ---- Stop, abort, discard ----

    void stoppenAusserhalbDerAufnahmeTutNichts()
    {
        p.c->stoppen();
        QVERIFY(p.ist(Fall::bereit));
        QVERIFY(p.zustellungen.isEmpty());
    }

    // From 30 s on a recording is discarded only after a question, which carries the length in
    // seconds. During processing the abort key asks even at 5 s. The discard button counts as
    // confirmed and skips that question, but not the one for long recordings: at 31 s it still
    // asks.
    void abbrechen_data()
    {
        QTest::addColumn<bool>("verarbeitung");
        QTest::addColumn<int>("sekunden");
        QTest::addColumn<bool>("bestaetigt");
        QTest::addColumn<int>("frage"); // -1: discarded at once
        QTest::addRow("29 s Aufnahme") << false << 29 << false << -1;
        QTest::addRow("30 s Aufnahme") << false << 30 << false << 30;
        QTest::addRow("Verarbeitung, Abbruchtaste") << true << 5 << false << 5;
        QTest::addRow("Verarbeitung, Verwerfen-Knopf") << true << 5 << true << -1;
        QTest::addRow("Verarbeitung lang, Verwerfen-Knopf") << true << 31 << true << 31;
    }

    void abbrechen()
    {
        QFETCH(bool, verarbeitung);
        QFETCH(int, sekunden);
        QFETCH(bool, bestaetigt);
        QFETCH(int, frage);
        // Replaces the controller from init(). With the standard script the finish could be over
        // before abbrechen() is called, and the processing rows would have nothing to abort.
        p.neu(langsam());
        UserDefaults::standard().set(QStringLiteral("macMotor"), QStringLiteral("whisper"));
        QVERIFY(p.starten());
        p.liefern();
        p.laufen(std::chrono::seconds(sekunden));
        if (verarbeitung) {
            p.c->stoppen();
            QVERIFY(p.ist(Fall::verarbeitet));
        }
        p.c->abbrechen(bestaetigt);
        if (frage < 0) {
            QVERIFY(p.ist(Fall::bereit));
            QVERIFY(!p.c->abbruchRueckfrage());
            QCOMPARE(p.letzterHinweis(), gesichert);
            QCOMPARE(verworfene().size(), 1);
            return;
        }
        // The question alone changes nothing: recording or processing goes on behind it until it
        // is confirmed.
        QCOMPARE(p.c->abbruchRueckfrage(), std::optional(MacDiktatController::AbbruchRueckfrage{frage}));
        QVERIFY(p.ist(verarbeitung ? Fall::verarbeitet : Fall::nimmtAuf));
        // A second press confirms.
        p.c->abbrechen(false);
        QVERIFY(p.ist(Fall::bereit));
        QVERIFY(!p.c->abbruchRueckfrage());
        QCOMPARE(p.letzterHinweis(), gesichert);
        // The finish that was waiting ends without a word.
        p.uhr.vorspulen(30s);
        // The 30 s step lies beyond the 20 s the recogniser needs for its finish, so a finish that
        // had survived the discard would have shown up by now as a phase change or a delivery.
        QVERIFY(p.ist(Fall::bereit));
        QVERIFY(p.zustellungen.isEmpty());
    }

    // The question is asked at 31 s, still stands 9.999 s later and is gone at exactly 10 s. The
    // recording has then reached 31 + 10 = 41 s, which is the number the next question shows.
    void rueckfrageVerfaelltNach10Sekunden()
    {
        QVERIFY(p.starten());
        p.liefern();
        p.laufen(31s);
        p.c->abbrechen(false);
        QCOMPARE(p.c->abbruchRueckfrage(), std::optional(MacDiktatController::AbbruchRueckfrage{31}));
        p.laufen(9999ms);
        QVERIFY(p.c->abbruchRueckfrage());
        p.uhr.vorspulen(1ms);
        QVERIFY(!p.c->abbruchRueckfrage());
        // The recording goes on, and the next press asks again.
        QVERIFY(p.ist(Fall::nimmtAuf));
        p.c->abbrechen(false);
        QCOMPARE(p.c->abbruchRueckfrage(), std::optional(MacDiktatController::AbbruchRueckfrage{41}));
    }

    // A recording is worth keeping only if buffers arrived and they were loud enough: amplitude
    // 0.4 counts as speech, 0.001 as silence. Without a buffer the amplitude does not matter.
    void verwerfenBehaeltNurHoerbares_data()
    {
        QTest::addColumn<int>("puffer");
        QTest::addColumn<float>("amplitude");
        QTest::addColumn<bool>("behalten");
        QTest::addRow("gesprochen") << 2 << 0.4f << true;
        QTest::addRow("kein Puffer") << 0 << 0.4f << false;
        QTest::addRow("nur Stille") << 2 << 0.001f << false;
    }

    void verwerfenBehaeltNurHoerbares()
    {
        QFETCH(int, puffer);
        QFETCH(float, amplitude);
        QFETCH(bool, behalten);
        UserDefaults::standard().set(QStringLiteral("macMotor"), QStringLiteral("whisper"));
        QVERIFY(p.starten());
        p.liefern(puffer, amplitude);
        // The path is read while the recording runs, to check afterwards that the file has left
        // its place, whether it was moved to the discard folder or deleted.
        const QString aufnahme = p.c->fileBox().file()->url();
        p.c->abbrechen(false);
        QVERIFY(p.ist(Fall::bereit));
        QVERIFY(!QFile::exists(aufnahme));
        QCOMPARE(verworfene().size(), behalten ? 1 : 0);
        const auto hinweis = OverlayFenster::shared().aktuellerHinweis();
        QVERIFY(hinweis);
        QCOMPARE(hinweis->text, behalten ? gesichert : QStringLiteral("Verworfen"));
        // The button to show the recording appears only when there is a file to show.
        QCOMPARE(hinweis->aktion.has_value(), behalten);
        if (behalten) {
            QCOMPARE(hinweis->aktion->titel, QStringLiteral("Aufnahme zeigen"));
            // The name takes its time from the test clock, which has not moved since the discard,
            // so it can be predicted exactly.
            const QString erwartet =
                QStringLiteral("verworfen-") + MacDiktatController::zeitstempel(p.uhr.jetzt()) + QStringLiteral(".m4a");
            QCOMPARE(verworfene().first(), erwartet);
        }
    }

    // The loop does not advance the clock between the rounds, so both discards can ask for the
    // same time-stamped name. Two files at the end prove that the second did not replace the
    // first.
    void zweiVerwuerfeInDerselbenSekundeBleibenBeide()
    {
        UserDefaults::standard().set(QStringLiteral("macMotor"), QStringLiteral("cloud"));
        for (int i = 0; i < 2; ++i) {
            QVERIFY(p.starten());
            p.liefern();
            p.c->abbrechen(false);
        }
        QCOMPARE(verworfene().size(), 2);
    }

    // A discard while Whisper works: the recording the finish closed is the one kept, and the
    // finish, when Whisper returns, leaves it alone.
    void verwerfenWaehrendWhisperBehaeltDieAufnahme()
    {
        // Nothing recognised on the device and Whisper failing: left to itself the finish would
        // rescue the recording.
        p.neu(DiktatPruefstand::standardSkript(QString(), QString()));
        UserDefaults::standard().set(QStringLiteral("macMotor"), QStringLiteral("whisper"));
        p.motoren.whisperIstBereit = true;
        p.motoren.whisperDauer = 10s;
        QVERIFY(p.starten());
        p.liefern(3);
        p.uhr.vorspulen(2s);
        p.c->stoppen();
        QVERIFY(p.ist(Fall::verarbeitet));
        // Whisper already holds the file at this point, so the finish has closed the recording and
        // the discard must take it from letzterMitschnitt().
        QCOMPARE(p.motoren.whisperDateien.size(), 1);
        QVERIFY(p.c->letzterMitschnitt());
        // Confirmed, and the recording is far below 30 s, so it is discarded without a question.
        p.c->abbrechen(true);
        QVERIFY(p.ist(Fall::bereit));
        QCOMPARE(verworfene().size(), 1);
        // Emptied by the discard. The finish that is still waiting for Whisper must find no
        // recording here that it could move or rescue.
        QVERIFY(!p.c->letzterMitschnitt());
        p.uhr.vorspulen(11s);
        QVERIFY(p.ist(Fall::bereit));
        QVERIFY(p.zustellungen.isEmpty());
        // The 11 s step passed the 10 s Whisper takes, so the finish has had its turn: still one
        // discarded file, none rescued and no log entry of a rescue.
        QCOMPARE(verworfene().size(), 1);
        QCOMPARE(p.gerettete(), QStringList());
        QVERIFY(!p.imProtokoll(QStringLiteral("Rettungsnetz")));
    }

    void verworfeneAufraeumen()
    {
        QTemporaryDir ordner;
        const QDateTime jetzt = QDateTime::currentDateTime();
        // Fourteen recordings, one a minute, the oldest 25 hours old; a foreign file beside them.
        for (int i = 0; i < 14; ++i) {
            const QString pfad = ordner.filePath(QStringLiteral("verworfen-%1.m4a").arg(i, 2, 10, QLatin1Char('0')));
            dateiAnlegen(pfad);
            QFile f(pfad);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Recording 00 is 25 hours old, 01 is 59 minutes old and 13 is 47 minutes old, so the
            // order of the names is also the order of age. The time is set after writing, since
            // writing would set it anew.
            const QDateTime zeit = i == 0 ? jetzt.addSecs(-25 * 3600) : jetzt.addSecs(-3600 + i * 60);
            QVERIFY(f.setFileTime(zeit, QFileDevice::FileModificationTime));
        }
        dateiAnlegen(ordner.filePath(QStringLiteral("notiz.txt")));
        MacDiktatController::verworfeneAufraeumen(ordner.path(), jetzt);
        QStringList da = QDir(ordner.path()).entryList(QDir::Files, QDir::Name);
        QVERIFY(da.contains(QStringLiteral("notiz.txt")));
        da.removeAll(QStringLiteral("notiz.txt"));
        // Of fourteen, 00 goes for its age, which leaves thirteen, and 01 goes as the oldest
        // beyond twelve. The text file neither counts nor is removed.
        QCOMPARE(da.size(), 12);
        QCOMPARE(da.first(), QStringLiteral("verworfen-02.m4a")); // 00 too old, 01 beyond twelve

        // Beyond 60,000,000 bytes the oldest go too.
        const QStringList alle = QDir(ordner.path()).entryList({QStringLiteral("*.m4a")}, QDir::Files, QDir::Name);
        // The twelve left are 02 to 13, so mid(9) picks 11, 12 and 13, the newest three.
        for (const QString& name : alle.mid(9)) {
            QFile f(ordner.filePath(name));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(25000000));
        }
        MacDiktatController::verworfeneAufraeumen(ordner.path(), jetzt);
        // Counted from the newest, two files make 50,000,000 bytes and the third would make
        // 75,000,000. It goes, and so does everything older, although those nine files of a few
        // bytes each would still have fitted.
        QCOMPARE(QDir(ordner.path()).entryList({QStringLiteral("*.m4a")}, QDir::Files).size(), 2);
    }

    // Every rescue keeps its own file, also two in the same second; the one slot of earlier
    // versions stays as it was.
    void rettungsnetzBehaeltJedeAufnahme()
    {
        const QString frueher = QDir(Pfade::datenOrdner()).filePath(QStringLiteral("letzte-aufnahme.m4a"));
        dateiAnlegen(frueher, "alt");
        QStringList gerettet;
        for (const QByteArray& inhalt : {QByteArray("eins"), QByteArray("zwei")}) {
            const QString aufnahme =
                QDir(DictationAudioFile::aufnahmeOrdner())
                    .filePath(QStringLiteral("diktat-") + QString::fromLatin1(inhalt) + QStringLiteral(".m4a"));
            dateiAnlegen(aufnahme, inhalt);
            // Moves the recording and returns its new path; the source is gone afterwards while
            // the content stays the same.
            const std::optional<QString> ziel = p.c->rettungsnetz(aufnahme);
            QVERIFY(ziel);
            QVERIFY(!QFile::exists(aufnahme));
            QFile f(*ziel);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), inhalt);
            gerettet.append(QFileInfo(*ziel).fileName());
        }
        // The clock stands still during the loop, so both rescues get the same base name and the
        // second is told apart by "-2".
        const QString basis = QStringLiteral("gerettet-") + MacDiktatController::zeitstempel(p.uhr.jetzt());
        QCOMPARE(gerettet, (QStringList{basis + QStringLiteral(".m4a"), basis + QStringLiteral("-2.m4a")}));
        QCOMPARE(QFileInfo(QDir(MacDiktatController::rettungsOrdner()).filePath(gerettet[0])).absolutePath(),
                 QDir(Pfade::datenOrdner()).filePath(QStringLiteral("gerettet")));
        QFile alt(frueher);
        QVERIFY(alt.open(QIODevice::ReadOnly));
        QCOMPARE(alt.readAll(), QByteArray("alt"));
        QFile::remove(frueher);
    }

    // The newest twenty stay, by their time; the one just rescued always does, however old it is,
    // and files that are no recordings are left alone.
    void rettungsnetzBehaeltDieNeuestenZwanzig()
    {
        const QDir ordner(MacDiktatController::rettungsOrdner());
        QVERIFY(QDir().mkpath(ordner.path()));
        const QDateTime jetzt = QDateTime::currentDateTime();
        // setFileTime() needs an open file, hence the second opening. It has to follow
        // dateiAnlegen(), whose write would otherwise replace the time.
        const auto anlegen = [](const QString& pfad, const QDateTime& zeit) {
            dateiAnlegen(pfad);
            QFile f(pfad);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(zeit, QFileDevice::FileModificationTime));
        };
        // Twenty files fill the limit exactly: 00 is 60 minutes old, 19 is 41 minutes old.
        for (int i = 0; i < 20; ++i)
            anlegen(ordner.filePath(QStringLiteral("gerettet-%1.m4a").arg(i, 2, 10, QLatin1Char('0'))),
                    jetzt.addSecs(-3600 + i * 60));
        dateiAnlegen(ordner.filePath(QStringLiteral("notiz.txt")));

        const QString neu = QDir(DictationAudioFile::aufnahmeOrdner()).filePath(QStringLiteral("diktat-neu.m4a"));
        anlegen(neu, jetzt);
        QVERIFY(p.c->rettungsnetz(neu));
        QStringList da = ordner.entryList({QStringLiteral("*.m4a")}, QDir::Files, QDir::Name);
        QCOMPARE(da.size(), 20);
        // The new one makes twenty-one, so the oldest, 00, had to go.
        QCOMPARE(da.first(), QStringLiteral("gerettet-01.m4a"));

        // A leftover of a crash a day ago, older than all of them.
        const QString alt = QDir(DictationAudioFile::aufnahmeOrdner()).filePath(QStringLiteral("diktat-alt.m4a"));
        anlegen(alt, jetzt.addDays(-1));
        // By age this one would be the first to go, right after being rescued. It is exempt, so 01
        // is removed in its place and the count stays at twenty.
        const std::optional<QString> ziel = p.c->rettungsnetz(alt, jetzt.addDays(-1));
        QVERIFY(ziel && QFile::exists(*ziel));
        da = ordner.entryList({QStringLiteral("*.m4a")}, QDir::Files, QDir::Name);
        QCOMPARE(da.size(), 20);
        QVERIFY(!da.contains(QStringLiteral("gerettet-01.m4a")));
        QVERIFY(QFile::exists(ordner.filePath(QStringLiteral("notiz.txt"))));
    }

    void misslungeneRettungVerliertNichts()
    {
        // "gerettet" is a file, so no folder can be made there: the recording stays where it was,
        // for the next start to try again.
        dateiAnlegen(MacDiktatController::rettungsOrdner(), "frueher");
        const QString aufnahme = QDir(DictationAudioFile::aufnahmeOrdner()).filePath(QStringLiteral("diktat-x.m4a"));
        dateiAnlegen(aufnahme);
        // An empty result means that nothing was moved; the recording must then still be at its
        // old path.
        QCOMPARE(p.c->rettungsnetz(aufnahme), std::nullopt);
        QVERIFY(QFile::exists(aufnahme));
        QFile f(MacDiktatController::rettungsOrdner());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file that blocks the folder must not be overwritten or deleted to make room.
        QCOMPARE(f.readAll(), QByteArray("frueher"));
        QVERIFY(p.imProtokoll(QStringLiteral("Rettungsnetz fehlgeschlagen: ")));
        // A file left at this path would keep later tests from creating the rescue folder.
        QFile::remove(MacDiktatController::rettungsOrdner());
        QFile::remove(aufnahme);
    }

    void misslungenerVerwurfVerliertNichts()
    {
        // "verworfen" is a file, so no folder can be made there.
        dateiAnlegen(MacDiktatController::verworfenOrdner());
        UserDefaults::standard().set(QStringLiteral("macMotor"), QStringLiteral("cloud"));
        QVERIFY(p.starten());
        p.liefern();
        const QString aufnahme = p.c->fileBox().file()->url();
        p.c->abbrechen(false);
        // The recording was audible but could not be moved, so the hint must not promise the 24
        // hours. The file stays where it was recorded.
        QCOMPARE(p.letzterHinweis(), QStringLiteral("Verworfen"));
        QVERIFY(QFile::exists(aufnahme));
        QVERIFY(p.imProtokoll(QStringLiteral("Verwurf-Netz: Übernahme gescheitert — ")));
        QFile::remove(MacDiktatController::verworfenOrdner());
        QFile::remove(aufnahme);
    }

    // ---- End phase ----

    void endphaseHaltezeiten_data()
    {
        QTest::addColumn<QString>("meldung"); // empty: fertig
        QTest::addColumn<int>("ms");
        QTest::addRow("fertig") << QString() << 800;
        QTest::addRow("Fehler") << QStringLiteral("kaputt") << 4000;
        QTest::addRow("Nichts verstanden") << QStringLiteral("Nichts verstanden") << 1500;
    }

    void endphaseHaltezeiten()
    {
        QFETCH(QString, meldung);
        QFETCH(int, ms);
        // An empty message stands for success in this table, so an error without text cannot be a
        // row here; endphaseUndMotorMeldung() covers it.
        const MacDiktatPhase ende = meldung.isEmpty() ? MacDiktatPhase::fertig() : MacDiktatPhase::fehler(meldung);
        p.c->endphase(ende, ms / 1000.0);
        // Checks the limit to the millisecond: with 800 ms the end phase still stands at 799 ms
        // and is back to idle at 800 ms. endphase() takes seconds, the table holds milliseconds.
        p.uhr.vorspulen(std::chrono::milliseconds(ms - 1));
        QCOMPARE(p.phase(), ende);
        p.uhr.vorspulen(1ms);
        QVERIFY(p.ist(Fall::bereit));
    }

    // The first error would end at 4 s. The second comes at 3 s and sets the end to 7 s, so at 4.5
    // s its phase still stands and at 7 s it is idle.
    void endphaseUndMotorMeldung()
    {
        p.c->endphase(MacDiktatPhase::fehler(QStringLiteral("Erste")), 4.0);
        QCOMPARE(p.c->letzteMotorMeldung(), std::optional(QStringLiteral("Erste")));
        // A second error with another text replaces the timer; the first does not reset it.
        p.uhr.vorspulen(3s);
        p.c->endphase(MacDiktatPhase::fehler(QString()), 4.0);
        // An error without text shows as a phase but does not overwrite the last engine message.
        QCOMPARE(p.c->letzteMotorMeldung(), std::optional(QStringLiteral("Erste")));
        p.uhr.vorspulen(1500ms);
        QCOMPARE(p.phase(), MacDiktatPhase::fehler(QString()));
        p.uhr.vorspulen(2500ms);
        QVERIFY(p.ist(Fall::bereit));
        // The message outlives the error phase; the return to idle does not clear it.
        QCOMPARE(p.c->letzteMotorMeldung(), std::optional(QStringLiteral("Erste")));
    }

    void toeneFolgenDerPhase()
    {
        TestKlangspieler spieler;
        MacToene::shared().setSpieler(&spieler);
        UserDefaults::standard().set(QStringLiteral("toeneAktiv"), true);
        // Must come before the dictation, or the change to recording would pass without its tone.
        p.c->toeneStarten();
        QVERIFY(p.diktieren(2.0));
        p.c->endphase(MacDiktatPhase::fehler(QStringLiteral("kaputt")), 4.0);
        QStringList namen;
        for (const auto& [name, lautstaerke] : spieler.gespielt)
            namen.append(name);
        // Exactly three tones, in this order: any other phase passed on the way stays silent. The
        // dereferences require that each of these three phases has a sound.
        QCOMPARE(namen,
                 (QStringList{*MacToene::klang(Tonphase::Fall::nimmtAuf), *MacToene::klang(Tonphase::Fall::fertig),
                              *MacToene::klang(Tonphase::Fall::fehler)}));
        // MacToene is shared and would otherwise keep a pointer to the local player after this
        // test has ended.
        MacToene::shared().setSpieler(nullptr);
    }

    void neuerStartHebtDieRueckkehrAuf()
    {
        p.c->endphase(MacDiktatPhase::fertig(), 0.8);
        QVERIFY(p.starten());
        // The 1 s step passes the 0.8 s after which the old end phase would have returned to idle.
        // If its timer were still alive, it would tear the new recording out of its phase.
        p.uhr.vorspulen(1s);
        QVERIFY(p.ist(Fall::nimmtAuf));
        QVERIFY(!p.c->letzteMotorMeldung());
    }
};

// The class with Q_OBJECT stands in a .cpp file, so its moc output has to be included here, after
// the definition.
WORTFANG_TEST_GUI_MAIN(TestMacDiktatPhasen)
#include "tst_MacDiktatPhasen.moc"
