/*
 * Exercises WhisperMac through its public calls with a small generated model, a fake download
 * server, a test clock and a recording sleep lock, so neither a real model nor real waiting time
 * is needed. Each test builds an instance with neu() over the same model folder and settings,
 * triggers ladenFallsNoetig(), and lets the event loop run until istBereit() holds. Several tests
 * build a second instance on the same folder to play a restart of the program. Outcomes are read
 * from status texts, stored settings, files on disk, server request counts and log lines. init()
 * brings folder, server and log back to a known start before each test.
 */
#include "ErkennungsHilfen.h"
#include "FakeModellHub.h"
#include "LogLeser.h"
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestSchlafSperre.h"
#include "TestUhr.h"

#include "audio/DictationAudioFile.h"
#include "audio/ModellDownload.h"
#include "audio/WhisperDecodierung.h"
#include "audio/WhisperMac.h"
#include "audio/linux/WhisperMotor.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Feierabend.h"
#include "grund/Hintergrund.h"
#include "grund/UserDefaults.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <whisper.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

using namespace std::chrono_literals;
using namespace ErkennungsHilfen;

namespace {

// These identifiers serve at once as the stored setting, as the key of downloadFortschritt() and
// as part of the file name ggml-<variant>.bin that ablegen() and schwerLaden() build.
const QString klein = WhisperModellKarte::klein();
const QString turbo = WhisperModellKarte::turbo();

QList<WhisperModellKarte> testkarten()
{
    // The built-in cards with the checksum of the generated model (no real model exists here).
    QList<WhisperModellKarte> karten = WhisperModellKarte::alle();
    // A file is compared with the checksum on its card before it is used. With the built-in
    // checksum the generated model would count as damaged and every load in these tests would
    // fail.
    for (WhisperModellKarte& k : karten)
        k.sha1 = sha1(testmodell());
    return karten;
}

// Gives the model as bytes, so that the fake server can offer it whole and single tests can cut it
// short or spoil it.
QByteArray modellBytes()
{
    QFile f(testmodell());
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Narrow and deep: one window's encoder pass takes seconds on one thread.
QString schweresModell()
{
    // The macro has to come from the build as a string literal, because QStringLiteral pastes its
    // own prefix onto it.
    return QStringLiteral(WORTFANG_TESTMODELL_SCHWER);
}

// A recording of `ms` milliseconds (voice or silence) as the controller would have it.
QString aufnahme(const QString& ordner, int ms, bool stimme)
{
    DictationAudioFile datei(AudioFormat::sprache(), ordner, DictationAudioFile::standardFabrik());
    // The sound is written in pieces of at most 100 ms, each told its offset in seconds. For 50 ms
    // there is one piece of 50 ms at 0.0, for 3000 ms there are 30 pieces, the last one at 2.9.
    for (int i = 0; i < ms; i += 100)
        datei.schreiben(*stueck(std::min(100, ms - i), stimme, i / 1000.0));
    // The path comes from closing the file, so a recording is handed to a test only after its
    // writer is done with it.
    return datei.schliessen().url;
}

} // namespace

// QtTest runs all tests on one object, so these members live on from test to test. init() replaces
// the server and empties the sleep lock's list, but the clock keeps running where the last test
// left it; tests therefore move it by spans and never ask for an absolute time.
class TestWhisperMac : public QObject {
    Q_OBJECT

    QTemporaryDir ordner;
    TestUhr uhr;
    // The list begonnen grows with each lock taken and aktiv() tells how many are still held.
    // Tests check both, since a lock that is never given back would keep the computer awake.
    TestSchlafSperre sperre;
    // Created anew in init(), so request counts start at zero and a behaviour set by one test
    // cannot reach the next.
    std::unique_ptr<FakeModellHub> hub;
    UserDefaults& s = UserDefaults::standard();

    // The default of 8 GiB lies below the 16 GiB from which turbo is recommended, so an instance
    // without a stored choice picks the small variant. Most tests rely on that when they expect
    // `klein`. The environment points at the current server, which is why it is built per call and
    // not kept.
    WhisperMac::Umgebung umgebung(quint64 speicher = 8ULL << 30)
    {
        WhisperMac::Umgebung u;
        u.modellOrdner = ordner.filePath(QStringLiteral("Modelle"));
        u.karten = testkarten();
        u.hubBasis = hub->hubBasis().toString();
        u.arbeitsspeicher = speicher;
        // Time limits count on the test clock and move only through vorspulen(), so ten minutes
        // pass in one call while downloads and computing go on in real time.
        u.uhr = &uhr;
        u.schlafSperre = &sperre;
        u.threads = 2;
        u.temperaturRueckfall = false; // random weights would send the fallback round for seconds
        return u;
    }

    // Calling this twice in one test gives two instances on the same folder and settings. The
    // second one sees what the first left behind, as after a restart.
    std::unique_ptr<WhisperMac> neu(quint64 speicher = 8ULL << 30)
    {
        return std::make_unique<WhisperMac>(umgebung(speicher), s);
    }

    // Puts the model where a finished download would have put it, so that a load finds it locally.
    // The instance is needed because it decides the folder of the variant. A failing QVERIFY
    // leaves only this helper; the calling test goes on.
    void ablegen(WhisperMac& w, const QString& variante)
    {
        QVERIFY(
            modellAblegen(w.variantenOrdner(variante), QStringLiteral("ggml-") + variante + QStringLiteral(".bin")));
    }

    // An instance with the heavy model loaded, computing on `threads` threads.
    void schwerLaden(std::unique_ptr<WhisperMac>& w, int threads)
    {
        WhisperMac::Umgebung u = umgebung();
        u.threads = threads;
        // The heavy model has its own checksum. If the cards kept that of the small test model,
        // the copied file would be judged damaged and replaced by a download of the light one, and
        // the timing tests would lose their slow encoder pass.
        for (WhisperModellKarte& k : u.karten)
            k.sha1 = sha1(schweresModell());
        w = std::make_unique<WhisperMac>(u, s);
        const QString ziel = w->variantenOrdner(klein);
        QVERIFY(QDir().mkpath(ziel));
        QVERIFY(QFile::copy(schweresModell(), ziel + QStringLiteral("/ggml-") + klein + QStringLiteral(".bin")));
        w->ladenFallsNoetig();
        QTRY_VERIFY_WITH_TIMEOUT(w->istBereit(), 30000);
        // The messages of the load are dropped here, so callers can take the first message in the
        // log as the first one of their run.
        LogLeser::leeren();
    }

    // Used where a test wants to show that nothing happens and so has no condition to wait for.
    // Several rounds are needed because handling one event can post the next.
    static void ereignisse()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Texts are compared word for word, including a German language name, so the locale is
        // fixed instead of following the machine.
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        // A failure in initTestCase() makes QtTest skip all tests, so a missing model shows up
        // once and not as a series of timeouts.
        QVERIFY(QFile::exists(testmodell()));
    }

    void init()
    {
        // Comes before the test builds any instance, because WhisperMac reads its chosen variant
        // from these settings when it is created.
        standardLeeren();
        LogLeser::leeren();
        // A model left by an earlier test would be found locally, and the download tests would
        // then never ask the server.
        QDir(ordner.filePath(QStringLiteral("Modelle"))).removeRecursively();
        hub = std::make_unique<FakeModellHub>();
        // Both variants are offered with the same bytes, matching testkarten(), which puts one
        // checksum on every card.
        hub->anbieten(QStringLiteral("ggml-small.bin"), modellBytes());
        hub->anbieten(QStringLiteral("ggml-large-v3-turbo-q5_0.bin"), modellBytes());
        sperre.begonnen.clear();
    }

    // An empty `gespeichert` means that no setting is stored; an empty `empfehlung` means that the
    // text is not checked in that row.
    void erstellung_data()
    {
        QTest::addColumn<quint64>("speicher");
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<QString>("gewaehlt");
        QTest::addColumn<QString>("empfehlung");
        const QString turboEmpfehlung = QStringLiteral("Empfehlung für diesen Rechner (16 GB RAM): large-v3 Turbo.");
        // 17179869184 is exactly 16 · 2^30. One byte less already gives the small variant, and the
        // text then says 15 GB because the amount is rounded down, not to the nearest number.
        QTest::addRow("16 GiB") << quint64(17179869184ULL) << QString() << turbo << turboEmpfehlung;
        QTest::addRow("ein Byte weniger")
            << quint64(17179869183ULL) << QString() << klein
            << QStringLiteral("Empfehlung für diesen Rechner (15 GB RAM): Whisper small — "
                              "Turbo lohnt erst ab 16 GB.");
        // This row and the next have 8 GiB: a stored choice wins over the recommendation from
        // memory, and an older or foreign identifier is translated to the variant it stands for.
        QTest::addRow("alte Kennung") << quint64(8ULL << 30) << QStringLiteral("large-v3-v20240930_turbo_632MB")
                                      << turbo << QString();
        QTest::addRow("Kennung der Mac-Karte")
            << quint64(8ULL << 30) << QStringLiteral("openai_whisper-small") << klein << QString();
        // An identifier with no card is kept as it is and not replaced by a default, so the user's
        // setting survives.
        QTest::addRow("unbekannt bleibt")
            << quint64(8ULL << 30) << QStringLiteral("medium") << QStringLiteral("medium") << QString();
    }

    void erstellung()
    {
        QFETCH(quint64, speicher);
        QFETCH(QString, gespeichert);
        QFETCH(QString, gewaehlt);
        QFETCH(QString, empfehlung);
        if (!gespeichert.isEmpty())
            s.set(Einstellung::macWhisperModell.name(), gespeichert);
        auto w = neu(speicher);
        QCOMPARE(w->gewaehlteVariante(), gewaehlt);
        // A choice derived from memory is not written to the settings; only an identifier that was
        // already stored is written back in its current form. Without this, the first start would
        // pin the recommendation.
        QCOMPARE(s.string(Einstellung::macWhisperModell.name()),
                 gespeichert.isEmpty() ? std::nullopt : std::optional(gewaehlt));
        QCOMPARE(w->statusText(), QStringLiteral("Kein Whisper-Modell geladen — Modell wählen und laden."));
        QVERIFY(!w->istBereit());
        if (!empfehlung.isEmpty())
            QCOMPARE(w->empfehlungText(), empfehlung);
    }

    void bestandUndSpeicher()
    {
        auto w = neu();
        ablegen(*w, klein);
        // What a download the program was killed in the middle of left behind; the next start
        // takes it away.
        QDir().mkpath(w->variantenOrdner(turbo));
        // Two forms of partial file are laid out, one with a random middle part and one with the
        // plain ending, and the clean-up has to recognise both.
        QVERIFY(QFile::copy(testmodell(), w->modellDatei(turbo) + QStringLiteral(".a1B2c3.part")));
        QVERIFY(QFile::copy(testmodell(), w->modellDatei(klein) + QStringLiteral(".part")));
        // Creating the instance is enough to clear the partial files: the checks follow at once,
        // without a load and without the event loop. The complete small model next to them has to
        // stay.
        auto w2 = neu();
        QCOMPARE(teilDateien(w2->modellDatei(turbo)), QStringList());
        QCOMPARE(teilDateien(w2->modellDatei(klein)), QStringList());
        QCOMPARE(w2->vorhandeneVarianten(), QSet<QString>{klein});
        QVERIFY(w2->belegteBytes() >= QFileInfo(testmodell()).size());
        QCOMPARE(w2->statusText(),
                 QStringLiteral("Whisper small ist heruntergeladen — lädt beim ersten Diktat automatisch."));
        const QString text = w2->speicherText();
        // Only the fixed parts of the text are compared, because the space in use and the free
        // space depend on the machine.
        QVERIFY2(
            text.startsWith(QStringLiteral("Beide Modelle lassen sich gleichzeitig behalten und belegen zusammen rund "
                                           "1062 MB. Derzeit belegt: ")),
            qPrintable(text));
        QVERIFY(text.contains(QStringLiteral(" MB. Frei auf diesem Rechner: ")));
        QVERIFY(text.endsWith(QStringLiteral(". Ein nicht mehr benutztes Modell kann mit „Löschen“ weg.")));
        // The identifier becomes part of a path that is also deleted from. A name that leads out
        // of the model folder or begins with a dot therefore yields an empty path instead of a
        // folder.
        QCOMPARE(w2->variantenOrdner(QStringLiteral("../weg")), QString());
        QCOMPARE(w2->variantenOrdner(QStringLiteral(".versteckt")), QString());
    }

    void ladenMitDownload()
    {
        hub->setArt(QStringLiteral("ggml-small.bin"), FakeModellHub::Art::langsam);
        // Blocks of 1 MiB make the download arrive in several steps, which the check for at least
        // three progress reports below needs.
        hub->langsamBlock = 1 << 20;
        // Long enough between blocks that a busy machine still reads them one by one, each with
        // its own progress report, instead of several in one go.
        hub->langsamPauseMs = 40;
        auto w = neu();
        QList<double> anteile;
        QStringList texte;
        // Connected before the load starts, since the first report of 0.0 is expected too.
        connect(w.get(), &WhisperMac::downloadFortschrittGeaendert, this, [&] {
            // value() gives 0.0 for a missing entry. Without this check, a signal sent after the
            // entry is gone would add a 0.0 at the end and break the rising order checked below.
            if (w->downloadFortschritt().contains(klein))
                anteile.append(w->downloadFortschritt().value(klein));
        });
        connect(w.get(), &WhisperMac::statusTextGeaendert, this, [&] { texte.append(w->statusText()); });
        const auto ladung = w->ladenFallsNoetig();
        // Variant and status text are set before ladenFallsNoetig() returns, so the interface can
        // show the load without waiting for an event.
        QCOMPARE(w->ladendeVariante(), std::optional(klein));
        QCOMPARE(w->statusText(), QStringLiteral("Whisper small wird geladen — einmaliger Download …"));
        // A second call during the load hands out the same load. Two loads of one variant would
        // write to the same target file.
        QCOMPARE(w->ladenFallsNoetig(), ladung);
        QTRY_VERIFY_WITH_TIMEOUT(w->istBereit(), 20000);
        QVERIFY(anteile.size() >= 3);
        QCOMPARE(anteile.first(), 0.0);
        // Shares may repeat but never fall, so a progress bar does not jump back.
        QVERIFY(std::is_sorted(anteile.cbegin(), anteile.cend()));
        QVERIFY(std::any_of(texte.cbegin(), texte.cend(), [](const QString& t) {
            return QRegularExpression(QStringLiteral("^Download: \\d+ % — Wortfang lädt im Hintergrund weiter …$"))
                .match(t)
                .hasMatch();
        }));
        QVERIFY(
            texte.contains(QStringLiteral("Whisper small wird vorbereitet — nach Start oder Update ~2–3 Minuten …")));
        QCOMPARE(w->statusText(), QStringLiteral("Whisper small bereit ✓"));
        QVERIFY(w->downloadFortschritt().isEmpty());
        QCOMPARE(w->vorhandeneVarianten(), QSet<QString>{klein});
        QVERIFY(!w->ladendeVariante());
        QCOMPARE(teilDateien(w->modellDatei(klein)), QStringList());
        // One lock under one name covers download and initialisation together, and it is released
        // at the end.
        QCOMPARE(sperre.begonnen, QStringList{QStringLiteral("Whisper-Modell laden")});
        QCOMPARE(sperre.aktiv(), 0);
        // The whole list is compared, so an additional message during a normal load makes this
        // fail as well.
        QCOMPARE(LogLeser::meldungen(), (QStringList{QStringLiteral("WhisperMac: Download beginnt — small"),
                                                     QStringLiteral("WhisperMac: Download fertig, Engine wird "
                                                                    "initialisiert — small"),
                                                     QStringLiteral("WhisperMac: Modell geladen — small")}));
        // Loaded: the finished load is handed out again, nothing is fetched twice.
        QCOMPARE(w->ladenFallsNoetig(), ladung);
        QCOMPARE(hub->abrufe(QStringLiteral("ggml-small.bin")), 1);
    }

    // `art` is a value of FakeModellHub::Art, or -1 for a transfer that ends properly but brings
    // the wrong content. `fehler` is the start of the technical description, `status` the full
    // sentence for the user.
    void downloadScheitert_data()
    {
        QTest::addColumn<int>("art");
        QTest::addColumn<QString>("fehler");
        QTest::addColumn<QString>("status");
        QTest::addRow("falsche Prüfsumme")
            << -1 << QStringLiteral("Download fehlgeschlagen: Prüfsumme stimmt nicht")
            << QStringLiteral("Whisper small konnte nicht geladen werden — die geladene Datei war unvollständig oder "
                              "beschädigt.");
        QTest::addRow("fehlt") << int(FakeModellHub::Art::fehlt) << QStringLiteral("Download fehlgeschlagen: HTTP 404")
                               << QStringLiteral("Whisper small konnte nicht geladen werden — der Download-Server hat "
                                                 "die Datei nicht geliefert (Fehler 404).");
        QTest::addRow("mittendrin abgebrochen")
            << int(FakeModellHub::Art::abgebrochen) << QStringLiteral("Download fehlgeschlagen: Netzfehler")
            << QStringLiteral("Whisper small konnte nicht geladen werden — die Verbindung zum Download-Server brach "
                              "mitten in der Übertragung ab.");
        // Not a cancel: the load is given up and told as the network's failure.
        QTest::addRow("Übertragung steht still")
            << int(FakeModellHub::Art::stockt)
            << QStringLiteral("Download fehlgeschlagen: Netzfehler: keine Daten mehr")
            << QStringLiteral("Whisper small konnte nicht geladen werden — keine Daten mehr vom Download-Server — Netz "
                              "prüfen.");
    }

    void downloadScheitert()
    {
        QFETCH(int, art);
        QFETCH(QString, fehler);
        QFETCH(QString, status);
        // The true beginning followed by 1000 foreign bytes: the transfer itself succeeds, so only
        // the checksum can reveal the damage.
        if (art < 0)
            hub->anbieten(QStringLiteral("ggml-small.bin"), modellBytes().left(100000) + QByteArray(1000, 'x'));
        else
            hub->setArt(QStringLiteral("ggml-small.bin"), FakeModellHub::Art(art));
        // A transfer standing still ends after a moment instead of a minute.
        const auto fristZurueck = [] {
            ModellDownload::naht().stillstandsFrist = ModellDownload::Naht{}.stillstandsFrist;
        };
        // naht() is shared by the whole process. The guard puts the limit back even when a failing
        // check leaves the test early; otherwise later downloads would run with 300 ms.
        const auto zurueck = qScopeGuard(fristZurueck);
        if (art == int(FakeModellHub::Art::stockt))
            ModellDownload::naht().stillstandsFrist = 300ms;
        auto w = neu();
        const auto ladung = w->ladenFallsNoetig();
        // Waits for the load to end and not for istBereit(), which stays false on this path.
        QTRY_VERIFY_WITH_TIMEOUT(!ladung->laeuft(), 20000);
        QVERIFY(!w->istBereit());
        QCOMPARE(w->statusText(), status);
        QVERIFY(w->lastLoadError());
        // Only the beginning is compared, because a description may carry further detail after it,
        // such as the network's own message.
        QVERIFY2(w->lastLoadError()->beschreibung.startsWith(fehler), qPrintable(w->lastLoadError()->beschreibung));
        QCOMPARE(w->letzterFehlschlag(), w->lastLoadError());
        QVERIFY(w->downloadFortschritt().isEmpty());
        QVERIFY(!QFile::exists(w->modellDatei(klein)));
        QCOMPARE(teilDateien(w->modellDatei(klein)), QStringList());
        QCOMPARE(LogLeser::meldungen().last(),
                 QStringLiteral("WhisperMac-Modell-Fehler: ") + w->lastLoadError()->beschreibung);
        QCOMPARE(sperre.aktiv(), 0);
        // Nothing downloads or loads any more: the variant can be deleted.
        w->loescheVariante(klein);
        QCOMPARE(w->statusText(),
                 QStringLiteral("Whisper small gelöscht — das gewählte Modell liegt damit nicht mehr auf der Platte."));
        // The next call starts afresh with a new download; the last failure stands until a load
        // succeeds.
        fristZurueck();
        hub->anbieten(QStringLiteral("ggml-small.bin"), modellBytes());
        const auto zweite = w->ladenFallsNoetig();
        // A failed load is not handed out again, unlike a running or a finished one; otherwise a
        // single network failure would block the model until the next start.
        QVERIFY(zweite != ladung);
        // The two errors differ in their lifetime: lastLoadError() is cleared as soon as a new
        // attempt begins, letzterFehlschlag() only once a load has succeeded.
        QVERIFY(!w->lastLoadError());
        QVERIFY(w->letzterFehlschlag());
        QTRY_VERIFY_WITH_TIMEOUT(w->istBereit(), 20000);
        QVERIFY(!w->letzterFehlschlag());
        // One request by the failed attempt and one by the second: a failure is not retried on its
        // own.
        QCOMPARE(hub->abrufe(QStringLiteral("ggml-small.bin")), 2);
    }

    void abgeschnittenesModellWirdNeuGeladen()
    {
        auto w = neu();
        QDir().mkpath(w->variantenOrdner(klein));
        QFile kurz(w->modellDatei(klein));
        QVERIFY(kurz.open(QIODevice::WriteOnly));
        kurz.write(modellBytes().left(4)); // only the magic: whisper.cpp would take it for a model
        kurz.close();
        auto w2 = neu();
        w2->ladenFallsNoetig();
        // The file exists, so the load begins as a local one and the text speaks of preparing, not
        // of downloading. The damage is found only when the checksum has been computed.
        QCOMPARE(w2->statusText(),
                 QStringLiteral("Whisper small wird vorbereitet — nach Start oder Update ~2–3 Minuten …"));
        QTRY_VERIFY_WITH_TIMEOUT(w2->istBereit(), 20000);
        // Just the first three messages are compared; those of the following successful download
        // are covered by ladenMitDownload().
        QCOMPARE(LogLeser::meldungen().mid(0, 3),
                 (QStringList{QStringLiteral("WhisperMac: lokales Modell gefunden, Engine wird initialisiert — small"),
                              QStringLiteral("WhisperMac: lokales Modell defekt (Prüfsumme stimmt nicht) — lade neu"),
                              QStringLiteral("WhisperMac: Download beginnt — small")}));
        // The damaged file has been replaced at its final path, so the next start finds a sound
        // model.
        QCOMPARE(sha1(w2->modellDatei(klein)), sha1(testmodell()));
    }

    void lokalesModellOhneDownload()
    {
        auto w = neu();
        ablegen(*w, klein);
        w->ladenFallsNoetig();
        QTRY_VERIFY_WITH_TIMEOUT(w->istBereit(), 20000);
        // Not a single request: checking the local file needs only the checksum on the card, so
        // loading works without a network.
        QCOMPARE(hub->anfragen().size(), 0);
        QVERIFY(w->loadedKit()->mehrsprachig());
    }

    void ladeFristMeldetHaengen()
    {
        auto w = neu();
        ablegen(*w, klein);
        const auto ladung = w->ladenFallsNoetig();
        QCoreApplication::processEvents(); // the load and its watch begin
        QCOMPARE(sperre.aktiv(), 1);
        // One second short of the limit of 600 s nothing may be reported yet; the next second
        // reaches it. No event loop runs between the two calls, so a result from the background
        // cannot slip in.
        uhr.vorspulen(599s);
        QVERIFY(!w->lastLoadError());
        uhr.vorspulen(1s); // the initialisation has not come back to the main thread yet
        QCOMPARE(w->lastLoadError(), std::optional(WhisperFehler::haengt()));
        QCOMPARE(w->letzterFehlschlag(), std::optional(WhisperFehler::haengt()));
        QCOMPARE(w->statusText(), QStringLiteral("Laden hängt (über 10 Minuten) — Wortfang neu starten."));
        // The lock is given back when the limit passes although the load goes on, so a load that
        // never returns cannot keep the computer awake.
        QCOMPARE(sperre.aktiv(), 0);
        QVERIFY(LogLeser::meldungen().contains(QStringLiteral(
            "WhisperMac: Lade-Frist überschritten (10 min) — Lauf bleibt gültig, kein Zweitlauf: small")));
        // The hanging load still counts as running. Starting another one would put a second engine
        // beside the first.
        QCOMPARE(w->ladenFallsNoetig(), ladung); // no second load
        QCOMPARE(w->ladendeVariante(), std::optional(klein));
        // The load finishes after all: ready, both errors gone.
        QTRY_VERIFY_WITH_TIMEOUT(w->istBereit(), 20000);
        QVERIFY(!w->lastLoadError() && !w->letzterFehlschlag());
        QCOMPARE(w->statusText(), QStringLiteral("Whisper small bereit ✓"));
    }

    void laufenderDownloadWirdNieGemeldet()
    {
        // The server takes the request and leaves it unanswered until nachreichen(), which holds
        // the download open for as long as the test likes.
        hub->setBehandlung([](const FakeHttpServer::Anfrage&) { return FakeHttpServer::Antwort::nie(); });
        auto w = neu();
        w->ladenFallsNoetig();
        QTRY_COMPARE(hub->anfragen().size(), 1);
        // The default of -1 tells a missing entry apart from a download that stands at 0.0.
        QCOMPARE(w->downloadFortschritt().value(klein, -1), 0.0);
        // 50 steps of 30 s are 1500 s, well over the 600 s after which ladeFristMeldetHaengen()
        // sees an error. Time spent downloading must not count towards that limit, as a slow line
        // can take longer.
        for (int i = 0; i < 50; ++i) // 25 minutes
            uhr.vorspulen(30s);
        QVERIFY(!w->lastLoadError());
        FakeHttpServer::Antwort rest;
        rest.koerper = modellBytes();
        hub->nachreichen(rest);
        QTRY_VERIFY_WITH_TIMEOUT(w->istBereit(), 20000);
        // The watch now waits ten more minutes, then finds the model loaded and reports nothing.
        uhr.vorspulen(30s);
        // The one alarm left is that of the watch. The count of zero after 600 s shows that the
        // watch ends itself and does not go on waking up after the load.
        QCOMPARE(uhr.laufendeWecker(), 1);
        uhr.vorspulen(600s);
        QCOMPARE(uhr.laufendeWecker(), 0);
        QVERIFY(!w->lastLoadError());
    }

    void andereVarianteWaehrendDesDownloads()
    {
        hub->setArt(QStringLiteral("ggml-small.bin"), FakeModellHub::Art::langsam);
        // Small blocks of 64 KiB stretch the download, so the switch below falls into its middle.
        hub->langsamBlock = 65536;
        auto w = neu();
        const auto erste = w->ladenFallsNoetig();
        // Waits for a share above zero, so bytes have really arrived and a partial file has to be
        // cleared away by the switch.
        QTRY_VERIFY(w->downloadFortschritt().value(klein, 0) > 0);
        const int generation = w->ladeGeneration();
        w->waehleVariante(turbo);
        QCOMPARE(s.string(Einstellung::macWhisperModell.name()), std::optional(turbo));
        // The number grows with the change of variant, while waehlenUndLoeschen() shows that an
        // ignored choice leaves it alone.
        QVERIFY(w->ladeGeneration() > generation);
        QTRY_VERIFY(!erste->laeuft());
        // The abandoned load ends with an error marked as a cancel. That mark is what keeps it
        // from being shown to the user as a failure.
        QVERIFY(erste->ergebnis()->error().abgebrochen);
        QTRY_VERIFY_WITH_TIMEOUT(w->istBereit(), 20000);
        // Late progress reports of the abandoned download may still be queued. They have to be
        // handled before the checks, or the checks would prove nothing.
        ereignisse();
        // Neither the failure text nor an error of the abandoned load, and no entry brought back
        // by a late progress report: the abandoned variant can be deleted.
        QVERIFY(!w->letzterFehlschlag() && !w->lastLoadError());
        QVERIFY(!w->downloadFortschritt().contains(klein));
        QCOMPARE(teilDateien(w->modellDatei(klein)), QStringList());
        QCOMPARE(w->geladeneVariante(), std::optional(turbo));
        QCOMPARE(sperre.aktiv(), 0);
    }

    void waehlenUndLoeschen()
    {
        auto w = neu();
        ablegen(*w, klein);
        ablegen(*w, turbo);
        // The instance under test is created after both files are in place and so takes stock of
        // them at its start.
        auto w2 = neu();
        const int vorher = w2->ladeGeneration();
        // There is no card for this identifier, so the choice is ignored: the generation stays the
        // same and no load begins.
        w2->waehleVariante(QStringLiteral("medium"));
        QCOMPARE(w2->ladeGeneration(), vorher);
        QVERIFY(!w2->ladendeVariante());
        w2->waehleVariante(klein); // already chosen: only loads
        QTRY_VERIFY_WITH_TIMEOUT(w2->istBereit(), 20000);
        // Deleting the variant that is not loaded leaves the loaded engine working.
        w2->loescheVariante(turbo);
        QVERIFY(w2->istBereit());
        QCOMPARE(w2->statusText(),
                 QStringLiteral("Whisper large-v3 Turbo gelöscht. Whisper small ist heruntergeladen."));
        // Deleting the loaded variant also lets go of the engine, so istBereit() cannot hold for a
        // model whose file is gone.
        w2->loescheVariante(klein);
        QVERIFY(!w2->istBereit());
        QVERIFY(!w2->loadedKit());
        QCOMPARE(w2->statusText(),
                 QStringLiteral("Whisper small gelöscht — das gewählte Modell liegt damit nicht mehr auf "
                                "der Platte."));
        QVERIFY(w2->vorhandeneVarianten().isEmpty());
        QCOMPARE(w2->belegteBytes(), 0);
    }

    void loeschenWaehrendDesLadensNicht()
    {
        hub->setArt(QStringLiteral("ggml-small.bin"), FakeModellHub::Art::langsam);
        hub->langsamBlock = 65536;
        auto w = neu();
        w->ladenFallsNoetig();
        QTRY_VERIFY(w->downloadFortschritt().contains(klein));
        // The request is ignored while this variant is loading. Deleting now would take the folder
        // away from under the running download; the load has to reach its end undisturbed.
        w->loescheVariante(klein);
        QVERIFY(w->ladendeVariante());
        QTRY_VERIFY_WITH_TIMEOUT(w->istBereit(), 30000);
    }

    void motorwechsel()
    {
        // Whisper has to be the stored engine before the instance is created, so that the later
        // change to another one is a real switch away from it.
        s.set(Einstellung::macMotor.name(), QStringLiteral("whisper"));
        auto w = neu();
        ablegen(*w, klein);
        w->ladenFallsNoetig();
        QTRY_VERIFY_WITH_TIMEOUT(w->istBereit(), 20000);
        s.set(Einstellung::macMotor.name(), QStringLiteral("cloud"));
        // The instance reacts to the setting by itself, without a call from the test, and gives
        // the memory of the model back. The file stays on the disk, as the status text says.
        QTRY_VERIFY(!w->istBereit());
        QVERIFY(LogLeser::meldungen().contains(QStringLiteral("WhisperMac: Motor gewechselt — Modell wird entladen")));
        QCOMPARE(w->statusText(),
                 QStringLiteral("Whisper small ist heruntergeladen — lädt, sobald Whisper wieder der Motor ist."));
        s.set(Einstellung::macMotor.name(), QStringLiteral("whisper"));
        // There is no state to wait for here: the test shows that no load follows, so it gives the
        // change a few rounds of events to take effect.
        ereignisse();
        QVERIFY(!w->ladendeVariante()); // switching back loads nothing by itself
        LogLeser::leeren();
        s.set(Einstellung::macMotor.name(), QStringLiteral("apple"));
        ereignisse();
        QVERIFY(LogLeser::meldungen().isEmpty()); // nothing was loaded, nothing to unload
    }

    void sprachHinweis()
    {
        auto w = neu();
        QVERIFY(!w->sprachHinweis());
        s.set(Einstellung::languageCode.name(), QStringLiteral("ga-IE"));
        // The hint follows the changed setting through the event loop, hence the waiting check.
        // Without a language setting there is no hint.
        QTRY_VERIFY(w->sprachHinweis());
        QCOMPARE(*w->sprachHinweis(),
                 QStringLiteral("Whisper kennt Irisch nicht als eigene Sprache — Wortfang lässt das "
                                "Modell die Sprache dann selbst bestimmen. Verlässlicher ist hier die "
                                "Geräte-Erkennung."));
    }

    // The region is dropped and the language translated to the code that Whisper's list uses, for
    // example nb-NO to no. The rows iw, in, ji and mo are the older codes for he, id, yi and ro. A
    // three-letter code such as yue must not be cut to two letters.
    void whisperSprache_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("whisper"); // empty: none
        QTest::addRow("nb") << QStringLiteral("nb-NO") << QStringLiteral("no");
        QTest::addRow("fil") << QStringLiteral("fil-PH") << QStringLiteral("tl");
        QTest::addRow("jv") << QStringLiteral("jv") << QStringLiteral("jw");
        QTest::addRow("iw") << QStringLiteral("iw-IL") << QStringLiteral("he");
        QTest::addRow("in") << QStringLiteral("in") << QStringLiteral("id");
        QTest::addRow("ji") << QStringLiteral("ji") << QStringLiteral("yi");
        QTest::addRow("mo") << QStringLiteral("mo") << QStringLiteral("ro");
        QTest::addRow("de") << QStringLiteral("de-CH") << QStringLiteral("de");
        QTest::addRow("yue") << QStringLiteral("yue-HK") << QStringLiteral("yue");
        // Irish is not in Whisper's list. The result is no language at all, not a similar one, and
        // the model then determines it itself.
        QTest::addRow("unbekannt") << QStringLiteral("ga-IE") << QString();
    }

    void whisperSprache()
    {
        QFETCH(QString, code);
        QFETCH(QString, whisper);
        QCOMPARE(WhisperMac::whisperSprache(code), whisper.isEmpty() ? std::nullopt : std::optional(whisper));
    }

    void optionen()
    {
        // The last argument switches the fallback to higher temperatures: with true the step is
        // 0.2, with false it is 0.0 as checked below, which leaves a single round at temperature
        // 0.0.
        const WhisperMotor::Optionen o = WhisperDecodierung::optionen(QStringLiteral("no"), 3, true);
        QCOMPARE(o.sprache, std::optional(QStringLiteral("no")));
        QCOMPARE(o.temperatur, 0.0f);
        QCOMPARE(o.temperaturSchritt, 0.2f);
        QCOMPARE(o.kandidaten, 5);
        QCOMPARE(o.entropieSchwelle, 2.4f);
        QCOMPARE(o.logProbSchwelle, -1.0f);
        QCOMPARE(o.keineSpracheSchwelle, 0.6f);
        QVERIFY(!o.leerUnterdruecken && !o.nichtSprachlichesUnterdruecken);
        QVERIFY(!o.ohneZeitmarken && !o.einSegment);
        QCOMPARE(o.maxTokens, 224);
        QCOMPARE(o.audioKontext, 0);
        QVERIFY(o.prompt.isEmpty());
        QCOMPARE(o.threads, 3);
        QVERIFY(!WhisperDecodierung::optionen(std::nullopt, 2, false).sprache);
        QCOMPARE(WhisperDecodierung::optionen(std::nullopt, 2, false).temperaturSchritt, 0.0f);
        // The leading space and the closing full stop belong to the prompt. They affect how the
        // tokenizer splits it, which leererTextMitDiagnose() depends on when it counts the tokens
        // of this same text.
        QCOMPARE(WhisperDecodierung::promptText({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}),
                 QStringLiteral(" Fachbegriffe: A, B, C."));
    }

    // Threads for a run from the cores the process may use and the one-minute load: a whole
    // recording takes the idle cores, the live updates at most half the cores; never below 1 or
    // above 4; an unknown load counts as idle.
    void threadWahl_data()
    {
        QTest::addColumn<WhisperMotor::Einsatz>("einsatz");
        QTest::addColumn<int>("kerne");
        QTest::addColumn<std::optional<double>>("last");
        QTest::addColumn<int>("threads");
        const auto aufnahme = WhisperMotor::Einsatz::aufnahme;
        const auto live = WhisperMotor::Einsatz::live;
        // Left empty on purpose: it stands for a load that could not be read, as opposed to a load
        // of 0.0.
        const std::optional<double> unbekannt;
        QTest::newRow("aufnahme 8 kerne ruhig") << aufnahme << 8 << std::optional(0.1) << 4;
        QTest::newRow("aufnahme 2 kerne ruhig") << aufnahme << 2 << std::optional(0.0) << 2;
        QTest::newRow("aufnahme 3 kerne, last unbekannt") << aufnahme << 3 << unbekannt << 3;
        QTest::newRow("aufnahme 1 kern") << aufnahme << 1 << std::optional(0.0) << 1;
        // 8 − 5.6 leaves 2.4 idle cores and gives 2 threads; in the next row 6 − 3.4 leaves 2.6
        // and gives 3. The idle cores are thus rounded to the nearest number, not cut off.
        QTest::newRow("aufnahme 8 kerne, 5.6 belegt") << aufnahme << 8 << std::optional(5.6) << 2;
        QTest::newRow("aufnahme 6 kerne, 3.4 belegt") << aufnahme << 6 << std::optional(3.4) << 3;
        QTest::newRow("aufnahme 8 kerne, überlastet") << aufnahme << 8 << std::optional(12.0) << 1;
        // 16 − 10 leaves 6 idle cores, but the upper bound of 4 applies.
        QTest::newRow("aufnahme 16 kerne, 10 belegt") << aufnahme << 16 << std::optional(10.0) << 4;
        QTest::newRow("aufnahme kerne unbekannt") << aufnahme << 0 << unbekannt << 1;
        QTest::newRow("live 8 kerne ruhig") << live << 8 << std::optional(0.0) << 4;
        QTest::newRow("live 4 kerne ruhig") << live << 4 << std::optional(0.0) << 2;
        QTest::newRow("live 2 kerne ruhig") << live << 2 << std::optional(0.0) << 1;
        QTest::newRow("live 1 kern") << live << 1 << unbekannt << 1;
        // Half of 8 cores would allow 4, but only 2.4 are idle, so 2 is the result: the smaller
        // number wins. In the next row half of 16 is 8 and 3 cores are idle, which gives 3.
        QTest::newRow("live 8 kerne, 5.6 belegt") << live << 8 << std::optional(5.6) << 2;
        QTest::newRow("live 16 kerne, 13 belegt") << live << 16 << std::optional(13.0) << 3;
        // 6 − 9 is negative, and the lower bound still grants one thread.
        QTest::newRow("live 6 kerne, überlastet") << live << 6 << std::optional(9.0) << 1;
    }

    void threadWahl()
    {
        QFETCH(WhisperMotor::Einsatz, einsatz);
        QFETCH(int, kerne);
        QFETCH(std::optional<double>, last);
        QFETCH(int, threads);
        QCOMPARE(WhisperMotor::threads(einsatz, kerne, last), threads);
    }

    void transkription()
    {
        auto w = neu();
        const QString datei = aufnahme(ordner.path(), 3000, true);
        // Without a model the result is empty at once and tells the caller to use the device's
        // recognition. That differs from an empty string, which means that Whisper ran and heard
        // nothing.
        QCOMPARE(QCoro::waitFor(w->transkribiere(datei, QStringLiteral("de-DE"), 60)), std::optional<QString>());
        QCOMPARE(
            LogLeser::meldungen().last(),
            QStringLiteral("WhisperMac: Modell beim Transkriptions-Aufruf nicht (mehr) bereit — Geräte-Erkennung"));
        ablegen(*w, klein);
        w->ladenFallsNoetig();
        QTRY_VERIFY_WITH_TIMEOUT(w->istBereit(), 20000);
        LogLeser::leeren();
        const auto text = QCoro::waitFor(w->transkribiere(datei, QStringLiteral("de-DE"), 60));
        QVERIFY(text && !text->isEmpty());
        QCOMPARE(*text, text->trimmed());
        // A successful run leaves no message, so a line in the log always points to something
        // unusual here.
        QVERIFY(LogLeser::meldungen().isEmpty());
        // A language unknown to Whisper is no reason to fail: text still comes back, along with
        // one message.
        QVERIFY(QCoro::waitFor(w->transkribiere(datei, QStringLiteral("ga-IE"), 60)));
        QCOMPARE(LogLeser::meldungen(),
                 QStringList{QStringLiteral(
                     "WhisperMac: „ga-IE“ ist Whisper nicht als Sprache bekannt — Modell bestimmt selbst")});
        // Another variant chosen meanwhile: no longer ready.
        s.set(Einstellung::macWhisperModell.name(), turbo);
        auto w2 = neu();
        QVERIFY(!QCoro::waitFor(w2->transkribiere(datei, QStringLiteral("de-DE"), 60)));
    }

    // The limit is for a run that has stalled. Three windows that each take seconds (on the test
    // clock a minute goes by every second, far more than the limit in all) go to their end and tell
    // their progress from the first window on; a run that stands still (its recording cannot be
    // read: a pipe nobody writes to) is cut after the limit.
    void fristNurFuerStillstand_data()
    {
        QTest::addColumn<bool>("haengt");
        QTest::addRow("drei Fenster, langsam, aber voran") << false;
        QTest::addRow("Aufnahme hängt") << true;
    }

    void fristNurFuerStillstand()
    {
        QFETCH(bool, haengt);
        std::unique_ptr<WhisperMac> w;
        // A single thread makes each window last seconds, so that the clock can be moved several
        // times within the run.
        schwerLaden(w, 1);
        // The checks inside the helper return only from the helper. Without this question the test
        // would go on with an instance that is missing or not ready.
        if (QTest::currentTestFailed())
            return;
        // 90000 ms are three of Whisper's windows of 30 s each.
        const QString datei =
            haengt ? ordner.filePath(QStringLiteral("diktat-haengt.m4a")) : aufnahme(ordner.path(), 90000, true);
        if (haengt) {
            // mkfifo() fails if the name is already taken, for example by a leftover of an earlier
            // run.
            QFile::remove(datei);
            QCOMPARE(::mkfifo(QFile::encodeName(datei).constData(), 0600), 0);
        }
        QList<double> berichte;
        // Notes for every report how often the clock had been moved by then. This proves later
        // that the first report came at the beginning and not after the first window.
        QList<int> vorgespultBeiBericht;
        int vorgespult = 0;
        // The callback refers to local variables of this test, so the run has to be over before
        // the test leaves; waitFor() below sees to that.
        auto lauf = w->transkribiere(datei, QStringLiteral("de-DE"), 60, Abbruch::nie(), [&](double anteil) {
            berichte.append(anteil);
            vorgespultBeiBericht.append(vorgespult);
        });
        std::thread schreiber;
        QElapsedTimer echt;
        echt.start();
        if (haengt) {
            // Real time for the run to reach the blocking read before the clock jumps 61 s, just
            // over the limit of 60 s.
            QTest::qWait(300);
            uhr.vorspulen(61s);
            // The run is cut; its reader waits for the pipe until a writer comes and goes.
            schreiber = std::thread([pfad = QFile::encodeName(datei)] { ::close(::open(pfad.constData(), O_WRONLY)); });
        } else {
            // The clock stands still until the first report. Moving it earlier would count the
            // reading of the recording as a standstill and would spoil the check that the first
            // report came at zero moves.
            QTRY_VERIFY_WITH_TIMEOUT(!berichte.isEmpty(), 30000);
            QElapsedTimer takt;
            takt.start();
            while (!lauf.isReady() && echt.elapsed() < 120000) {
                // Waits with a running event loop, through which reports and the result reach this
                // thread. The bound of 120 s in real time keeps a stuck run from spinning here for
                // ever.
                QTest::qWait(20);
                if (takt.elapsed() >= 1000) {
                    takt.restart();
                    // A single jump is longer than the limit of 60 s, so a watch that measured the
                    // whole run would cut it at the first one.
                    uhr.vorspulen(61s);
                    ++vorgespult;
                }
            }
        }
        const std::optional<QString> text = QCoro::waitFor(lauf);
        // A std::thread that is destroyed while joinable ends the process. In the row without a
        // pipe none was started and there is nothing to join.
        if (schreiber.joinable())
            schreiber.join();
        qInfo("%lld reports, the clock moved %d minutes, %lld ms", qlonglong(berichte.size()), vorgespult,
              qlonglong(echt.elapsed()));
        if (haengt) {
            QCOMPARE(text, std::optional<QString>());
            QVERIFY(berichte.isEmpty());
            QCOMPARE(LogLeser::meldungen().value(0),
                     QStringLiteral("WhisperMac-Fehler: seit 60.0 s kein Fortschritt (bei 0 %) — Transkription "
                                    "abgebrochen"));
        } else {
            QVERIFY(text && !text->isEmpty());
            // Two moves are 122 s on the clock, twice the limit, and the text still came back.
            QVERIFY(vorgespult > 1); // more than the limit went by on the clock
            QCOMPARE(berichte.value(0), 0.0);
            QCOMPARE(vorgespultBeiBericht.value(0), 0); // told as the first window began
            QVERIFY(berichte.size() >= 3);
            QCOMPARE(berichte.last(), 1.0);
            QVERIFY(std::is_sorted(berichte.cbegin(), berichte.cend()));
            QVERIFY2(LogLeser::meldungen().isEmpty(), qPrintable(LogLeser::meldungen().join(u'\n')));
        }
    }

    void leererTextMitDiagnose_data()
    {
        QTest::addColumn<QString>("wortschatz");
        QTest::addColumn<bool>("mitPrompt");
        QTest::addRow("ohne Wortschatz") << QString() << false;
        // Comma and line break both separate terms, so this gives three of them. The umlaut takes
        // two bytes in UTF-8 and so tests the conversion for the tokenizer as well.
        QTest::addRow("drei Begriffe") << QStringLiteral("Wortfang, Kubernetes\nÄrztekammer") << true;
    }

    void leererTextMitDiagnose()
    {
        QFETCH(QString, wortschatz);
        QFETCH(bool, mitPrompt);
        if (!wortschatz.isEmpty())
            s.set(Einstellung::customVocabulary.name(), wortschatz);
        auto w = neu();
        ablegen(*w, klein);
        w->ladenFallsNoetig();
        QTRY_VERIFY_WITH_TIMEOUT(w->istBereit(), 20000);
        LogLeser::leeren();
        // Under 100 ms whisper.cpp finds nothing to decode.
        const QString kurz = aufnahme(ordner.path(), 50, true);
        // An empty string, not an empty optional: the run went through and found no speech, so the
        // caller does not take it for a failure.
        QCOMPARE(QCoro::waitFor(w->transkribiere(kurz, QStringLiteral("de-DE"), 60)),
                 std::optional<QString>(QString()));

        int erwartet = 0;
        // The expected number is computed from the test model's own vocabulary instead of written
        // down, so it stays right when the model is generated anew.
        if (mitPrompt) {
            // Counted with whisper.cpp's tokenizer: every token below the first special token.
            whisper_context_params p = whisper_context_default_params();
            p.use_gpu = false;
            whisper_context* k = whisper_init_from_file_with_params(QFile::encodeName(testmodell()).constData(), p);
            const QByteArray text =
                WhisperDecodierung::promptText(
                    {QStringLiteral("Wortfang"), QStringLiteral("Kubernetes"), QStringLiteral("Ärztekammer")})
                    .toUtf8();
            // whisper_tokenize() returns a negative number if the space does not suffice. The loop
            // would then count nothing and the check for more than 10 would fail, instead of a
            // wrong number being compared.
            std::vector<whisper_token> tokens(512);
            const int n = whisper_tokenize(k, text.constData(), tokens.data(), int(tokens.size()));
            for (int i = 0; i < n; ++i)
                erwartet += tokens[std::size_t(i)] < whisper_token_eot(k) ? 1 : 0;
            whisper_free(k);
            QVERIFY(erwartet > 10);
        }
        const QString zeile = LogLeser::meldungen().value(0);
        // Without a vocabulary the line begins with „0 Segmente, 0 Prompt-Token, Audio: “; with
        // one, the counted number appears and the prompt is marked as suspended.
        const QString vorn = QStringLiteral("WhisperMac: leerer Text — 0 Segmente, %1 Prompt-Token%2, Audio: ")
                                 .arg(erwartet)
                                 .arg(mitPrompt ? QStringLiteral(" (ausgesetzt)") : QString());
        QVERIFY2(zeile.startsWith(vorn), qPrintable(zeile));
        // Length and size depend on the audio encoder, so only their form is checked: two decimals
        // for the seconds and whole bytes.
        QVERIFY2(QRegularExpression(QStringLiteral("Audio: 0\\.\\d\\d s, \\d+ B$")).match(zeile).hasMatch(),
                 qPrintable(zeile));
    }

    void unlesbareAufnahme()
    {
        auto w = neu();
        ablegen(*w, klein);
        w->ladenFallsNoetig();
        QTRY_VERIFY_WITH_TIMEOUT(w->istBereit(), 20000);
        const QString kaputt = ordner.filePath(QStringLiteral("diktat-kaputt.m4a"));
        QFile f(kaputt);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("hallo");
        // Closing writes the five bytes out of the buffer; before that the file could still look
        // empty to the reader and to the size shown below.
        f.close();
        LogLeser::leeren();
        QCOMPARE(QCoro::waitFor(w->transkribiere(kaputt, QStringLiteral("de-DE"), 60)), std::optional<QString>());
        QVERIFY(LogLeser::meldungen().value(0).startsWith(QStringLiteral("WhisperMac-Fehler: ")));
        // The size is given even when the content cannot be decoded, here 5 bytes for „hallo“.
        // Only a file that does not exist has no size to tell.
        QCOMPARE(WhisperDecodierung::audioDiagnose(kaputt), QStringLiteral("nicht lesbar (5 B)"));
        QCOMPARE(WhisperDecodierung::audioDiagnose(ordner.filePath(QStringLiteral("fehlt.m4a"))),
                 QStringLiteral("nicht lesbar (Größe unbekannt)"));
    }

    // A discard or the program's end stops whisper.cpp inside a window's encoder pass (on a CPU it
    // may take a minute) within one of its operations, not at the end of the pass: the engine is idle
    // about a second later. The program's end comes last of all: it holds for the rest of this
    // process.
    void stoppImEncoderpass_data()
    {
        // The order of the rows matters, as does the place of this test: QtTest runs tests in the
        // order of their declaration, so a new one that transcribes belongs above it.
        QTest::addColumn<bool>("programmende");
        QTest::addRow("verworfen") << false;
        QTest::addRow("Programmende") << true;
    }

    void stoppImEncoderpass()
    {
        QFETCH(bool, programmende);
        std::unique_ptr<WhisperMac> w;
        // One thread keeps the encoder pass long enough that a stop waiting for its end would
        // clearly miss the limit of one second below.
        schwerLaden(w, 1);
        if (QTest::currentTestFailed())
            return;
        // 30 s fill exactly one window, so the stop falls into the first and only encoder pass.
        const QString datei = aufnahme(ordner.path(), 30000, true);
        const Abbruch abbruch;
        QList<double> berichte;
        auto lauf = w->transkribiere(datei, QStringLiteral("de-DE"), 60, abbruch,
                                     [&berichte](double anteil) { berichte.append(anteil); });
        // The first window begins; its encoder pass takes seconds from here.
        QTRY_VERIFY_WITH_TIMEOUT(!berichte.isEmpty(), 30000);
        // The first report comes as the window begins; a little later the run is well inside the
        // encoder pass and not still in front of it.
        QTest::qWait(300);
        QElapsedTimer bisZumEnde;
        bisZumEnde.start();
        if (programmende)
            Feierabend::ausrufen();
        else
            abbruch.abbrechen();
        // The event loop runs meanwhile, as in the program: a discard reaches the run through it.
        QTRY_VERIFY_WITH_TIMEOUT(hintergrundPool().activeThreadCount() == 0, 20000);
        const qint64 ms = bisZumEnde.elapsed();
        QCOMPARE(QCoro::waitFor(lauf), std::optional<QString>());
        qInfo("the engine was idle %lld ms after the stop", qlonglong(ms));
        QVERIFY2(ms < 1000, qPrintable(QString::number(ms)));
        // Only the report from the beginning of the window exists: the pass was broken off, and no
        // share was reported for work that was not done.
        QCOMPARE(berichte, QList<double>{0.0});
        QCOMPARE(LogLeser::meldungen().value(0), QStringLiteral("WhisperMac: Transkription abgebrochen bei 0 %"));
    }
};

WORTFANG_TEST_MAIN(TestWhisperMac)
#include "tst_WhisperMac.moc"
