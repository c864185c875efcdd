/*
 * Runs live recognition of synthetic sound against the test model and checks which results come
 * out, in which order and after how many decodes. A test pushes pieces of sound into a stream, the
 * session's worker decodes them and hands provisional and final results to a callback on its own
 * thread, and the test reads these under a lock. The sessions come from one shared recogniser, but
 * each has its own stream. The order is start, deliver, end the stream, then finish, which waits
 * for the last result. A few tests skip the session and check the engine, the timing rules or the
 * language list directly.
 */
#include "ErkennungsHilfen.h"
#include "FakeModellHub.h"
#include "LogLeser.h"
#include "StandardLeeren.h"
#include "TestMain.h"

#include "audio/TranscriptionRun.h"
#include "audio/linux/WhisperMotor.h"
#include "audio/linux/WhisperStromErkenner.h"
#include "audio/linux/WhisperStromSitzung.h"

#include <QCoroTask>
#include <QMutex>
#include <QTemporaryDir>

#include <thread>

using namespace ErkennungsHilfen;
using Ergebnis = ErkennerSitzung::Ergebnis;
using Lauf = tl::expected<QStringList, QString>;

namespace {

// What a session delivered, from its thread.
struct Ergebnisse {
    // The worker appends while the test thread reads, so both sides take this lock before touching
    // the list.
    QMutex sperre;
    QList<Ergebnis> liste;
    // The callback keeps a bare pointer to this object, which must therefore outlive the session.
    // The tests declare it before the session, so the session is destroyed first.
    ErkennerSitzung::ErgebnisRueckruf rueckruf()
    {
        return [this](const Ergebnis& e) {
            QMutexLocker l(&sperre);
            liste.append(e);
        };
    }
    // Hands out a copy, so a test can walk through the results while the worker goes on appending
    // to the list.
    QList<Ergebnis> kopie()
    {
        QMutexLocker l(&sperre);
        return liste;
    }
    qsizetype anzahl() { return kopie().size(); }
};

} // namespace

class TestWhisperStrom : public QObject {
    Q_OBJECT

    QTemporaryDir ordner;
    // Built once in initTestCase and kept for the whole run, so the sessions share one recogniser
    // and its model folder.
    std::shared_ptr<WhisperStromErkenner> erkenner;

    WhisperStromErkenner::Umgebung umgebung(const QString& unterordner)
    {
        WhisperStromErkenner::Umgebung u;
        u.paket.ordner = ordner.filePath(unterordner);
        // The expected checksum is taken from the test model itself, so the two cannot drift apart
        // when the model is exchanged.
        u.paket.sha1 = sha1(testmodell());
        u.paket.hubBasis = QStringLiteral("http://127.0.0.1:9/"); // nothing is downloaded here
        return u;
    }

    // Cuts the time into pieces of 100 ms and passes each one's start in seconds: 2500 ms become
    // 25 pieces from 0.0 to 2.4. The count rounds up, so 250 ms would give three pieces. Nothing
    // waits between pieces, so the sound arrives far faster than it would be spoken, and the start
    // times begin at zero again with each call.
    static void liefern(EingabeStrom& strom, int ms, bool stimme)
    {
        for (int i = 0; i < ms; i += 100)
            strom.liefern(stueck(100, stimme, i / 1000.0));
    }

    // Null means that the start failed. The caller keeps its own reference to the stream, since it
    // still has to deliver sound and end it.
    std::unique_ptr<ErkennerSitzung> gestartet(const QString& tag, std::shared_ptr<EingabeStrom> strom, Ergebnisse& e)
    {
        auto sitzung = erkenner->sitzung(tag);
        const auto r = QCoro::waitFor(sitzung->starten(std::move(strom), e.rueckruf()));
        return r ? std::move(sitzung) : nullptr;
    }

    // The cast is unchecked: pass only sessions that a WhisperStromErkenner made.
    static int dekodierungen(const ErkennerSitzung& s)
    {
        return static_cast<const WhisperStromSitzung&>(s).dekodierungen();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QFile::exists(testmodell()));
        // The model must lie in the folder named by the settings under the name the recogniser
        // looks for, because the hub address set there serves nothing.
        QVERIFY(modellAblegen(ordner.filePath(QStringLiteral("strom")), QStringLiteral("ggml-base.bin")));
        erkenner = std::make_shared<WhisperStromErkenner>(umgebung(QStringLiteral("strom")));
    }

    void init() { LogLeser::leeren(); }

    void vorlaeufigDannEndgueltigNachDerPause()
    {
        auto strom = std::make_shared<EingabeStrom>();
        Ergebnisse e;
        auto sitzung = gestartet(QStringLiteral("de-DE"), strom, e);
        QVERIFY(sitzung);
        liefern(*strom, 2500, true);
        // Wait for a result before sending the pause. If speech and pause arrived together, the
        // first result could already be final and the check for a provisional one would fail.
        QTRY_VERIFY_WITH_TIMEOUT(e.anzahl() >= 1, 20000);
        liefern(*strom, 1000, false); // a pause settles the window
        QTRY_VERIFY_WITH_TIMEOUT(!e.kopie().isEmpty() && e.kopie().last().endgueltig, 20000);
        const QList<Ergebnis> liste = e.kopie();
        QVERIFY(!liste.first().endgueltig);
        for (const Ergebnis& r : liste) {
            // Exactly one leading space and some text after it, so that the texts of successive
            // windows can be joined without running together or doubling the gap.
            QVERIFY2(r.text.startsWith(u' ') && !r.text.startsWith(QStringLiteral("  ")), qPrintable(r.text));
            QVERIFY(r.text.size() > 1);
        }
        // What follows the pause is a new window.
        liefern(*strom, 1500, true);
        strom->beenden();
        QVERIFY(QCoro::waitFor(sitzung->abschliessen(Abbruch::nie())));
        QVERIFY(e.kopie().last().endgueltig);
        // One final result comes from the pause and the other from finishing; provisional ones are
        // not counted.
        QCOMPARE(std::count_if(e.kopie().cbegin(), e.kopie().cend(), [](const Ergebnis& r) { return r.endgueltig; }),
                 2);
    }

    void abschlussDekodiertNurDenRest()
    {
        auto strom = std::make_shared<EingabeStrom>();
        Ergebnisse e;
        auto sitzung = gestartet(QStringLiteral("de-DE"), strom, e);
        liefern(*strom, 1000, true);
        QTRY_COMPARE_WITH_TIMEOUT(e.anzahl(), 1, 20000);
        // The volatile result covers all audio so far: finishing now needs no decode at all.
        const int vorher = dekodierungen(*sitzung);
        strom->beenden();
        QVERIFY(QCoro::waitFor(sitzung->abschliessen(Abbruch::nie())));
        QCOMPARE(dekodierungen(*sitzung), vorher);
        // The provisional text is delivered again unchanged, now marked final.
        QCOMPARE(e.kopie().last(), (Ergebnis{e.kopie().first().text, true}));

        auto strom2 = std::make_shared<EingabeStrom>();
        Ergebnisse e2;
        auto zweite = gestartet(QStringLiteral("de-DE"), strom2, e2);
        liefern(*strom2, 1000, true);
        QTRY_COMPARE_WITH_TIMEOUT(e2.anzahl(), 1, 20000);
        // Half a step of sound is too little for another provisional update, so the counter read
        // next stays put until finishing decodes this tail.
        liefern(*strom2, 500, true);
        const int davor = dekodierungen(*zweite);
        strom2->beenden();
        QVERIFY(QCoro::waitFor(zweite->abschliessen(Abbruch::nie())));
        QCOMPARE(dekodierungen(*zweite), davor + 1); // the tail, once
        QVERIFY(e2.kopie().last().endgueltig);
    }

    void stilleWirdNieDekodiert()
    {
        auto strom = std::make_shared<EingabeStrom>();
        Ergebnisse e;
        auto sitzung = gestartet(QStringLiteral("de-DE"), strom, e);
        // Twelve seconds exceed the full window of 10 s, so even a window filled with silence must
        // pass without a decode.
        liefern(*strom, 12000, false);
        strom->beenden();
        QVERIFY(QCoro::waitFor(sitzung->abschliessen(Abbruch::nie())));
        QCOMPARE(dekodierungen(*sitzung), 0);
        QVERIFY(e.kopie().isEmpty());
    }

    // Japanese is written without spaces between words, so the leading space expected for German
    // must be absent here.
    void ohneWortgrenzenKeinLeerzeichen()
    {
        auto strom = std::make_shared<EingabeStrom>();
        Ergebnisse e;
        auto sitzung = gestartet(QStringLiteral("ja-JP"), strom, e);
        liefern(*strom, 1200, true);
        strom->beenden();
        QVERIFY(QCoro::waitFor(sitzung->abschliessen(Abbruch::nie())));
        QVERIFY(!e.kopie().isEmpty());
        QVERIFY(!e.kopie().last().text.startsWith(u' '));
    }

    void abbrechenHaeltDenArbeiterAn()
    {
        auto strom = std::make_shared<EingabeStrom>();
        Ergebnisse e;
        auto sitzung = gestartet(QStringLiteral("de-DE"), strom, e);
        liefern(*strom, 1000, true);
        QTRY_VERIFY_WITH_TIMEOUT(dekodierungen(*sitzung) >= 1, 20000);
        sitzung->ergebnisseAbbrechen();
        const qsizetype bisher = e.anzahl();
        // Five seconds of speech would bring further updates if the worker were still running.
        liefern(*strom, 5000, true);
        strom->beenden();
        // The worker has stopped: finishing returns at once and nothing more is decoded or delivered.
        QVERIFY(QCoro::waitFor(sitzung->abschliessen(Abbruch::nie())));
        const int danach = dekodierungen(*sitzung);
        // Gives a worker that had not stopped time to show itself in the counters compared below.
        QTest::qWait(300);
        QCOMPARE(dekodierungen(*sitzung), danach);
        QCOMPARE(e.anzahl(), bisher);
    }

    void abbruchSchnittInWhisper()
    {
        auto motor = WhisperMotor::laden(testmodell());
        QVERIFY(motor);
        // Thirty seconds at 16000 samples per second, 480000 samples, so that the decode is still
        // running when the flag is set. The loop fills them with a sine of about 127 Hz (0.05 ×
        // 16000 / 2π).
        std::vector<float> proben(16000 * 30);
        for (std::size_t i = 0; i < proben.size(); ++i)
            proben[i] = float(0.2 * std::sin(double(i) * 0.05));
        WhisperMotor::Optionen o;
        o.sprache = QStringLiteral("de");
        o.temperaturSchritt = 0;
        // Set before the call: the engine must report the abort instead of a text.
        std::atomic<bool> abbruch{true};
        QCOMPARE((*motor)->transkribieren(proben, o, &abbruch), Lauf(tl::unexpected(QStringLiteral("abgebrochen"))));
        // Set while whisper.cpp works: it stops at its next step.
        abbruch = false;
        std::thread setzer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            abbruch = true;
        });
        const auto r = (*motor)->transkribieren(proben, o, &abbruch);
        // Join before comparing: a failed QCOMPARE leaves the function at once, and destroying a
        // thread that is still joinable ends the program.
        setzer.join();
        QCOMPARE(r, Lauf(tl::unexpected(QStringLiteral("abgebrochen"))));
    }

    // What arrives during an update is delivered from the result callback, which runs on the
    // session's worker right after the decode: so the worker's next intake is exactly that. One
    // step of audio per update keeps up and the window grows to its full 10 s; three steps per
    // update fall behind and the window is settled at the shorter limit well before the end.
    void rueckstandKuerztDasFenster_data()
    {
        QTest::addColumn<int>("proUpdateMs");
        QTest::addColumn<bool>("vorDemEndeEndgueltig");
        QTest::addRow("hält Schritt") << 1000 << false;
        QTest::addRow("fällt zurück") << 3000 << true;
    }

    void rueckstandKuerztDasFenster()
    {
        QFETCH(int, proUpdateMs);
        QFETCH(bool, vorDemEndeEndgueltig);
        auto strom = std::make_shared<EingabeStrom>();
        QMutex sperre;
        QList<Ergebnis> liste;
        // Starts at 1000 because the loop after the start delivers the first second; the callback
        // counts on from there.
        int geliefertMs = 1000;
        auto sitzung = erkenner->sitzung(QStringLiteral("de-DE"));
        const auto r = QCoro::waitFor(sitzung->starten(strom, [&](const Ergebnis& e) {
            QMutexLocker l(&sperre);
            liste.append(e);
            // With 1000 ms per update the total climbs from 1000 to 8000 in seven updates; with
            // 3000 ms it goes 4000, 7000, 10000 in three. Stopping at 8 s keeps the first case
            // below the full window of 10 s, so nothing settles there before the end.
            if (!e.endgueltig && geliefertMs < 8000) {
                for (int i = 0; i < proUpdateMs; i += 100, geliefertMs += 100)
                    strom->liefern(stueck(100, true, geliefertMs / 1000.0));
            }
        }));
        QVERIFY(r);
        for (int i = 0; i < 1000; i += 100)
            strom->liefern(stueck(100, true, i / 1000.0));
        // Ends as soon as a window was settled early or all the sound was delivered, whichever
        // comes first.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QMutexLocker l(&sperre);
                return !liste.isEmpty() && (liste.last().endgueltig || geliefertMs >= 8000);
            }(),
            60000);
        strom->beenden();
        QVERIFY(QCoro::waitFor(sitzung->abschliessen(Abbruch::nie())));
        QMutexLocker l(&sperre);
        QVERIFY(!liste.isEmpty() && liste.last().endgueltig);
        const auto endgueltige =
            std::count_if(liste.cbegin(), liste.cend(), [](const Ergebnis& e) { return e.endgueltig; });
        // Finishing itself yields one final result, so more than one shows that a window was
        // settled before the end.
        QCOMPARE(endgueltige > 1, vorDemEndeEndgueltig);
    }

    void taktImRueckstand()
    {
        const WhisperStromSitzung::Takt voll;
        // Exactly one step of waiting sound is the normal load; 1600 samples more, 100 ms at 16
        // kHz, already count as falling behind.
        QVERIFY(!WhisperStromSitzung::imRueckstand(voll, voll.volatil));
        QVERIFY(WhisperStromSitzung::imRueckstand(voll, voll.volatil + 1600));
        const WhisperStromSitzung::Takt kurz = WhisperStromSitzung::taktFuer(voll, true);
        QCOMPARE(kurz.fenster, voll.kurzesFenster);
        QVERIFY(kurz.schnittBereich < kurz.fenster);
        // One encoder position covers 320 samples (whisper's 30 s, 480000 samples, over 1500
        // positions), so a window of 10 s would need at least 500. A smaller context would cut off
        // the end of the window.
        QVERIFY(kurz.audioKontext * 320 >= kurz.fenster); // the encoder still sees the whole window
        QVERIFY(kurz.audioKontext < voll.audioKontext);
        QCOMPARE(WhisperStromSitzung::taktFuer(voll, false).fenster, voll.fenster);
        // Live threads follow the machine, within bounds.
        const WhisperMotor::Optionen o = WhisperStromSitzung::fensterOptionen(16000, voll, 1500, {}, {});
        QVERIFY(o.threads >= 1 && o.threads <= 4);
    }

    void laufMitWhisperUndLiveText()
    {
        // Puts the shared recogniser in place for the run below; declared first, it outlasts the
        // run.
        SprachErkenner::Ersatz ersatz(erkenner);
        TranscriptionRun run(QStringLiteral("de_DE"));
        QMutex sperre;
        QStringList live;
        QVERIFY(QCoro::waitFor(run.start([&](const QString& t) {
            QMutexLocker l(&sperre);
            live.append(t);
        })));
        for (int i = 0; i < 15; ++i)
            run.feed(stueck(100, true, i / 10.0));
        const auto text = QCoro::waitFor(run.finish());
        QVERIFY(text);
        QVERIFY(!text->isEmpty());
        QMutexLocker l(&sperre);
        QVERIFY(!live.isEmpty());
        // The last live text must already be the result. It is trimmed because whisper's text
        // begins with a space.
        QCOMPARE(live.last().trimmed(), *text);
    }

    void sprachliste()
    {
        const QStringList& liste = WhisperStromErkenner::sprachListe();
        for (const char* tag :
             {"de-DE", "de-AT", "de-CH", "en-US", "en-GB", "fr-FR", "nb-NO", "jv-ID", "fil-PH", "zh-CN"})
            QVERIFY2(liste.contains(QString::fromLatin1(tag)), tag);
        // The main region of a language has to come before its other regions.
        QVERIFY(liste.indexOf(QStringLiteral("de-DE")) < liste.indexOf(QStringLiteral("de-AT")));
        QVERIFY(liste.indexOf(QStringLiteral("en-US")) < liste.indexOf(QStringLiteral("en-AU")));
        QVERIFY(!liste.contains(QStringLiteral("no-NO")));
        // A set drops duplicates, so equal sizes mean that no tag is listed twice.
        QCOMPARE(QSet<QString>(liste.cbegin(), liste.cend()).size(), liste.size());
        QVERIFY(WhisperMotor::kenntSprache(QStringLiteral("de")));
        QVERIFY(!WhisperMotor::kenntSprache(QStringLiteral("german")));
        // The order follows whisper.cpp's own language numbers: en 0, zh 1, de 2.
        QCOMPARE(WhisperMotor::sprachen().indexOf(QStringLiteral("de")), 2);
    }
};

WORTFANG_TEST_MAIN(TestWhisperStrom)
#include "tst_WhisperStrom.moc"
