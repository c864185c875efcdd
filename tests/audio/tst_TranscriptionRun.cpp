/*
 * Takes dictation runs from start to final text with a scripted recogniser in place of a real one.
 * Audio goes in through feed(), the script releases its results once enough audio has arrived, and
 * the run joins them into live text for the handler and into the text that finish() or
 * cancelAndSalvageText() returns. Results depend on the amount of audio fed, while a slow finish
 * depends on the test clock, so no test has to wait in real time. The vocabulary handed over at
 * start and the percentage messages of the model download are covered too.
 */
#include "LogLeser.h"
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestUhr.h"

#include "audio/ProzentTakt.h"
#include "audio/SkriptErkenner.h"
#include "audio/TranscriptionRun.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"

#include <QCoroTask>
#include <QMutex>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace std::chrono_literals;
using Zeile = SkriptErkenner::Zeile;
using Text = tl::expected<QString, ErkennerFehler>;
using Start = tl::expected<void, ErkennerFehler>;

namespace {

// 100 ms of a quiet tone in the given format.
PufferRef hundertMs(AudioFormat format = AudioFormat::sprache())
{
    // A tenth of the sample rate is 100 ms: 1600 frames at 16 kHz, 4800 at 48 kHz.
    const auto frames = quint32(format.abtastrate / 10);
    auto p = *AudioPuffer::anlegen(format, frames);
    // Each channel gets the same tone, so mixing stereo down to mono does not cancel it out.
    for (quint32 k = 0; k < format.kanaele; ++k)
        for (quint32 i = 0; i < frames; ++i)
            p.kanal(k)[i] = 0.1f * float(std::sin(i * 0.1));
    p.setLaenge(frames);
    // Shared as const from here on, so content and length have to be set before.
    return std::make_shared<const AudioPuffer>(std::move(p));
}

// Collects what the live-text handler is given, from whatever thread.
struct Mitschnitt {
    QMutex sperre;
    QStringList texte;
    // The handler keeps a bare pointer to this object, which must therefore stay in place for as
    // long as live text can arrive.
    TranscriptionRun::LiveText handler()
    {
        return [this](const QString& t) {
            QMutexLocker l(&sperre);
            texte.append(t);
        };
    }
};

} // namespace

class TestTranscriptionRun : public QObject {
    Q_OBJECT

    TestUhr uhr;
    std::shared_ptr<SkriptErkenner> erkenner;
    std::unique_ptr<SprachErkenner::Ersatz> ersatz;

    // Takes the script by value, so a test may change its own copy afterwards and install it
    // again, as pufferAusserhalbDesLaufsZaehlenNicht() does. A new recogniser also means an empty
    // protocol.
    void skript(SkriptErkenner::Skript s)
    {
        erkenner = std::make_shared<SkriptErkenner>(std::move(s), &uhr);
        // Ends the old replacement before the new one is built; plain assignment would do it the
        // other way round.
        ersatz.reset();
        ersatz = std::make_unique<SprachErkenner::Ersatz>(erkenner);
    }

    // Tells success or failure and drops the error. Tests that look at the error call run.start()
    // themselves.
    static bool starten(TranscriptionRun& run, Mitschnitt& m) { return bool(QCoro::waitFor(run.start(m.handler()))); }

private Q_SLOTS:
    // Vocabulary left over from another test would add a priming line to the log and upset the
    // counts, so settings and log start empty. priming() installs no script of its own and uses
    // the one set here.
    void init()
    {
        standardLeeren();
        LogLeser::leeren();
        skript({});
    }

    // Final pieces are appended for good, while a provisional one is replaced by its successor. At
    // 400 ms the live text is the final " Hallo Welt." plus the provisional " Wie"; at 500 ms "
    // Wie geht's?" takes the place of " Wie".
    void liveTextAusEndgueltigemUndVorlaeufigem()
    {
        SkriptErkenner::Skript s;
        s.ergebnisse = {{100ms, QStringLiteral(" Hallo"), false},
                        {200ms, QStringLiteral(" Hallo Welt"), false},
                        {300ms, QStringLiteral(" Hallo Welt."), true},
                        {400ms, QStringLiteral(" Wie"), false},
                        {500ms, QStringLiteral(" Wie geht's?"), true},
                        {590ms, QStringLiteral(" Gut."), true}}; // the resampler holds back a few samples
        skript(s);
        TranscriptionRun run(QStringLiteral("de_DE"));
        // The locale is normalised by the constructor, before anything is started.
        QCOMPARE(run.sprache(), QStringLiteral("de-DE"));
        Mitschnitt m;
        QVERIFY(starten(run, m));
        // The microphone delivers 48 kHz stereo; the run hands 16 kHz mono on.
        for (int i = 0; i < 6; ++i)
            run.feed(hundertMs(AudioFormat{48000, 2}));
        // Compared right after the last feed() with no waiting in between: a result that has
        // become due reaches the handler before feed() returns.
        QCOMPARE(m.texte,
                 (QStringList{QStringLiteral(" Hallo"), QStringLiteral(" Hallo Welt"), QStringLiteral(" Hallo Welt."),
                              QStringLiteral(" Hallo Welt. Wie"), QStringLiteral(" Hallo Welt. Wie geht's?"),
                              QStringLiteral(" Hallo Welt. Wie geht's? Gut.")}));
        // Six buffers of 100 ms are 600 ms, or 9600 frames at 16 kHz. The 64 frames of tolerance,
        // 4 ms, are for what the resampler still holds back.
        QVERIFY(qAbs(erkenner->eingespeisteFrames() - 9600) <= 64);
        // Live text keeps the leading space of the first piece; the final text is trimmed.
        QCOMPARE(QCoro::waitFor(run.finish()), Text(QStringLiteral("Hallo Welt. Wie geht's? Gut.")));
    }

    void pufferAusserhalbDesLaufsZaehlenNicht()
    {
        SkriptErkenner::Skript s;
        s.ergebnisse = {{0ms, QStringLiteral(" a"), true}};
        skript(s);
        {
            TranscriptionRun run(QStringLiteral("de-DE"));
            run.feed(hundertMs()); // before start
            Mitschnitt m;
            QVERIFY(starten(run, m));
            run.feed(hundertMs());
            // Closing begins with this call and not with waitFor(), so the buffer fed next already
            // comes too late.
            auto fertig = run.finish();
            run.feed(hundertMs()); // finishing has begun
            QCoro::waitFor(fertig);
            // Of three buffers just the middle one counts. They are in 16 kHz mono already, so
            // nothing is resampled and the number is exact.
            QCOMPARE(erkenner->eingespeisteFrames(), qint64(1600));
        }
        {
            TranscriptionRun run(QStringLiteral("de-DE"));
            Mitschnitt m;
            QVERIFY(starten(run, m));
            run.cancel();
            run.feed(hundertMs());
            // The same recogniser counted 1600 frames in the block above. The expected zero relies
            // on the count beginning anew with each run.
            QCOMPARE(erkenner->eingespeisteFrames(), qint64(0));
        }
        s.startFehler = ErkennerFehler::plattform(QStringLiteral("kaputt"));
        skript(s);
        TranscriptionRun run(QStringLiteral("de-DE"));
        Mitschnitt m;
        const Start r = QCoro::waitFor(run.start(m.handler()));
        QVERIFY(!r);
        QCOMPARE(r.error(), ErkennerFehler::plattform(QStringLiteral("kaputt")));
        // A failed start leaves the run as closed to audio as one that was not started.
        run.feed(hundertMs());
        QCOMPARE(erkenner->eingespeisteFrames(), qint64(0));
        QVERIFY(m.texte.isEmpty());
    }

    void ohneFormatKeinStart()
    {
        SkriptErkenner::Skript s;
        s.formatVerfuegbar = false;
        skript(s);
        TranscriptionRun run(QStringLiteral("de-DE"));
        Mitschnitt m;
        const auto r = QCoro::waitFor(run.start(m.handler()));
        QVERIFY(!r);
        QCOMPARE(r.error().fall, std::optional(TranscriberError::audioFormatUnavailable));
        QCOMPARE(r.error().beschreibung(), QStringLiteral("Kein kompatibles Audioformat gefunden."));
        // The missing format is noticed before the recogniser is started, so there is nothing to
        // stop again.
        QVERIFY(!erkenner->protokoll().contains(QStringLiteral("start")));
    }

    // Text outweighs an error: if finishing fails but something was recognised, that text is the
    // result and the loss shows up in the log. Without text the error is returned. Silence without
    // an error is a success with an empty text.
    void abschluss_data()
    {
        QTest::addColumn<QList<Zeile>>("unterwegs");
        QTest::addColumn<bool>("scheitert");
        QTest::addColumn<QString>("text"); // empty with scheitert: the error comes back
        QTest::addColumn<QString>("logzeile");
        const QList<Zeile> ohne;
        // Joined and trimmed this gives "Grüße aus Köln". The log line counts its 14 characters,
        // not the bytes of its encoding and not the outer spaces. The second piece is provisional
        // and is saved all the same.
        const QList<Zeile> etwas{{0ms, QStringLiteral(" Grüße"), true}, {0ms, QStringLiteral(" aus Köln "), false}};
        QTest::addRow("ohne Text, ohne Fehler") << ohne << false << QString() << QString();
        QTest::addRow("mit Text, ohne Fehler") << etwas << false << QStringLiteral("Grüße aus Köln") << QString();
        QTest::addRow("Fehler, Text gerettet") << etwas << true << QStringLiteral("Grüße aus Köln")
                                               << QStringLiteral("finish(): Abschluss-Fehler, 14 Zeichen gerettet");
        QTest::addRow("Fehler ohne Text") << ohne << true << QString() << QString();
    }

    void abschluss()
    {
        QFETCH(QList<Zeile>, unterwegs);
        QFETCH(bool, scheitert);
        QFETCH(QString, text);
        QFETCH(QString, logzeile);
        SkriptErkenner::Skript s;
        s.ergebnisse = unterwegs;
        if (scheitert)
            s.abschlussFehler = ErkennerFehler::plattform(QStringLiteral("Abschluss ging schief"));
        skript(s);
        TranscriptionRun run(QStringLiteral("de-DE"));
        Mitschnitt m;
        QVERIFY(starten(run, m));
        run.feed(hundertMs());
        const auto r = QCoro::waitFor(run.finish());
        // An empty text alone does not tell the cases apart, since silence without an error is
        // empty too.
        if (scheitert && text.isEmpty()) {
            QVERIFY(!r);
            QCOMPARE(r.error().beschreibung(), QStringLiteral("Abschluss ging schief"));
        } else {
            QCOMPARE(r, Text(text));
        }
        QCOMPARE(LogLeser::meldungen().contains(logzeile), !logzeile.isEmpty());
    }

    // A recogniser that takes eight seconds to finish can be left early. The text so far,
    // provisional part included, is then the regular result and not an error.
    void abschlussAbbrechbar()
    {
        SkriptErkenner::Skript s;
        s.ergebnisse = {{0ms, QStringLiteral(" Bisher"), false}};
        s.abschluss = {{0ms, QStringLiteral(" Spät"), true}};
        s.abschlussDauer = 8s;
        skript(s);
        TranscriptionRun run(QStringLiteral("de-DE"));
        Mitschnitt m;
        QVERIFY(starten(run, m));
        run.feed(hundertMs());
        Abbruch abbruch;
        auto fertig = run.finish(abbruch);
        // 1.5 of 8 seconds: finish() must still be waiting, or the cancellation below would prove
        // nothing.
        uhr.vorspulen(1500ms);
        QVERIFY(!fertig.isReady());
        abbruch.abbrechen();
        QCOMPARE(QCoro::waitFor(fertig), Text(QStringLiteral("Bisher")));
        // Moves the clock to 9.5 seconds, past the point at which " Spät" would have been due.
        uhr.vorspulen(8s);
        QCOMPARE(m.texte, QStringList{QStringLiteral(" Bisher")}); // the late final never arrives
        // Salvaging after the end is allowed and gives the same text again.
        QCOMPARE(run.cancelAndSalvageText(), QStringLiteral("Bisher"));
    }

    void rettenUndAbbrechen()
    {
        SkriptErkenner::Skript s;
        s.ergebnisse = {{0ms, QStringLiteral(" Eins."), true}, {100ms, QStringLiteral(" zwei "), false}};
        skript(s);
        {
            // Cancelling without a start, even twice, has to be harmless and leaves an empty text.
            TranscriptionRun nieGestartet(QStringLiteral("de-DE"));
            nieGestartet.cancel();
            nieGestartet.cancel();
            QCOMPARE(nieGestartet.cancelAndSalvageText(), QString());
        }
        TranscriptionRun run(QStringLiteral("de-DE"));
        Mitschnitt m;
        QVERIFY(starten(run, m));
        run.feed(hundertMs());
        QCOMPARE(run.cancelAndSalvageText(), QStringLiteral("Eins. zwei"));
        // The text survives the first salvage, so a second call gets the same answer and not an
        // empty one.
        QCOMPARE(run.cancelAndSalvageText(), QStringLiteral("Eins. zwei"));
        run.feed(hundertMs());
        QCOMPARE(m.texte.size(), 2);
        // Two salvage calls, yet the recogniser is told to stop just once.
        QCOMPARE(erkenner->protokoll().count(QStringLiteral("abgebrochen")), 1);
    }

    // At most 100 terms are handed over. Of 150 the first 100 are kept, in the order in which they
    // were entered.
    void priming_data()
    {
        QTest::addColumn<int>("begriffe");
        QTest::addColumn<int>("uebergeben");
        QTest::addRow("leer") << 0 << 0;
        QTest::addRow("drei") << 3 << 3;
        QTest::addRow("150") << 150 << 100;
    }

    void priming()
    {
        QFETCH(int, begriffe);
        QFETCH(int, uebergeben);
        QStringList wortschatz;
        for (int i = 0; i < begriffe; ++i)
            wortschatz << QStringLiteral("Begriff%1").arg(i);
        // The setting holds one term per line.
        UserDefaults::standard().set(Einstellung::customVocabulary.name(), wortschatz.join(u'\n'));
        TranscriptionRun run(QStringLiteral("de-DE"));
        Mitschnitt m;
        QVERIFY(starten(run, m));
        const QStringList log = LogLeser::meldungen();
        QCOMPARE(erkenner->letzterKontext(), wortschatz.mid(0, uebergeben));
        // Without terms the context step is left out entirely, so the start is the single line in
        // the log.
        if (begriffe == 0) {
            QVERIFY(!erkenner->protokoll().join(u' ').contains(QStringLiteral("kontext")));
            QCOMPARE(log.size(), 1);
        } else {
            QCOMPARE(log.size(), 2);
            QVERIFY2(
                QRegularExpression(QStringLiteral("^Priming: setContext \\d+ ms \\(%1 Begriffe\\)$").arg(uebergeben))
                    .match(log[0])
                    .hasMatch(),
                qPrintable(log[0]));
        }
        // The start is logged after the context, so it is the last line with and without a
        // vocabulary. The milliseconds are measured and differ from run to run, hence a pattern.
        QVERIFY2(QRegularExpression(QStringLiteral("^Priming: analyzer\\.start \\d+ ms \\(Wörterbuch %1\\)$")
                                        .arg(begriffe == 0 ? QStringLiteral("leer") : QStringLiteral("aktiv")))
                     .match(log.last())
                     .hasMatch(),
                 qPrintable(log.last()));
    }

    // Priming is an extra: if the recogniser rejects the terms, the run starts without them and
    // still logs two lines.
    void fehlgeschlagenesPrimingHaeltNichtAuf()
    {
        SkriptErkenner::Skript s;
        s.kontextFehler = ErkennerFehler::plattform(QStringLiteral("kein Kontext"));
        skript(s);
        UserDefaults::standard().set(Einstellung::customVocabulary.name(), QStringLiteral("Wortfang"));
        TranscriptionRun run(QStringLiteral("de-DE"));
        Mitschnitt m;
        QVERIFY(starten(run, m));
        QCOMPARE(LogLeser::meldungen().size(), 2);
    }

    void skriptAusDerUmgebung()
    {
        QTemporaryDir ordner;
        const QString pfad = ordner.filePath(QStringLiteral("skript.json"));
        QFile f(pfad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The same kind of script as in the other tests, this time as JSON. The piece under
        // abschluss arrives during finish(), and with abschlussMs at 0 the clock need not be moved
        // for it.
        f.write(R"({"ergebnisse": [{"abAudioMs": 100, "text": " Hallo", "endgueltig": true}],
                   "abschluss": [{"text": " Welt.", "endgueltig": true}], "abschlussMs": 0,
                   "sprachen": ["de-DE", "en-US"]})");
        // Closing writes out the buffered content; the recogniser reads the file by its path
        // afterwards.
        f.close();
        // The test's own replacement has to go first, otherwise it would be in use and the
        // variable would have no effect.
        ersatz.reset();
        qputenv("WORTFANG_ERKENNER_SKRIPT", QFile::encodeName(pfad));
        const auto vorher = SprachErkenner::ersetzen(nullptr); // the next use builds the default anew
        // The cast gives null if some other recogniser was built. Within this test the local name
        // hides the member function skript().
        const auto skript = std::dynamic_pointer_cast<SkriptErkenner>(SprachErkenner::aktiv());
        QVERIFY(skript);
        QCOMPARE(skript->skript().sprachen, (QStringList{QStringLiteral("de-DE"), QStringLiteral("en-US")}));
        TranscriptionRun run(QStringLiteral("de-DE"));
        Mitschnitt m;
        QVERIFY(starten(run, m));
        run.feed(hundertMs());
        QCOMPARE(QCoro::waitFor(run.finish()), Text(QStringLiteral("Hallo Welt.")));
        // Removed before the old state is put back, so that a default built later does not look
        // for a script in the deleted folder.
        qunsetenv("WORTFANG_ERKENNER_SKRIPT");
        SprachErkenner::ersetzen(vorher);
        // Valid JSON, but an array at the top level is not a script.
        QVERIFY(!SkriptErkenner::ausJson("[1, 2]"));
    }

    // Shares are rounded to whole percent and reported when the number differs from the one last
    // shown. 0 and 100 are not reported.
    void prozentTakt_data()
    {
        QTest::addColumn<QList<double>>("anteile");
        QTest::addColumn<QStringList>("texte");
        const auto t = [](int p) -> QString {
            return QStringLiteral("Sprachmodell wird geladen … ") + QString::number(p) +
                   QStringLiteral(" % von rund 142 MB");
        };
        QTest::addRow("0 und 100 nie") << QList<double>{0.0, 1.0} << QStringList();
        // Row names are printf formats, so a percent sign is written twice. 0.416 is 41.6 and
        // rounds to 42; the repetition stays silent.
        QTest::addRow("41,6 %% zweimal") << QList<double>{0.416, 0.416} << QStringList{t(42)};
        QTest::addRow("Hälfte rundet auf") << QList<double>{0.005, 0.015} << QStringList{t(1), t(2)};
        // 98.9 gives 99, while 99.9 rounds to 100 and is dropped.
        QTest::addRow("99,9 %% ist 100") << QList<double>{0.989, 0.999} << QStringList{t(99)};
        // The comparison is with the last number only, so falling back from 20 to 10 is reported
        // again.
        QTest::addRow("jeder Wechsel einmal") << QList<double>{0.1, 0.1, 0.2, 0.1} << QStringList{t(10), t(20), t(10)};
    }

    void prozentTakt()
    {
        QFETCH(QList<double>, anteile);
        QFETCH(QStringList, texte);
        // One object for the whole row, because it remembers the number last shown from call to
        // call.
        ProzentTakt takt;
        QStringList gemeldet;
        for (double a : anteile)
            takt.takt(a, [&](const QString& text) { gemeldet.append(text); });
        QCOMPARE(gemeldet, texte);
    }
};

WORTFANG_TEST_MAIN(TestTranscriptionRun)
#include "tst_TranscriptionRun.moc"
