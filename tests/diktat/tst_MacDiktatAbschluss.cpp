/*
 * Drives whole dictations through the controller on a clock moved by hand and checks what follows
 * the stop: the delivered text and its engine label, the fallback message, the log, the overlay's
 * hint and whether the recording survives. DiktatPruefstand holds the controller together with its
 * scripted recogniser, the engine doubles, the key store and the clock. A test sets up script,
 * engine and keys first, as the start already uses them, and then mostly calls aufnehmen(), which
 * starts, speaks and stops. Where an engine answers later, p.warten() waits for the processing
 * phase to end before results are compared.
 */
#include "DiktatPruefstand.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

using Fall = MacDiktatPhase::Fall;

namespace {

// Also expected when the recogniser fails with an error instead of hanging, see
// analyzerFehlerOhneLiveText().
const QString hing =
    QStringLiteral("Abschluss der Geräte-Erkennung hing — sichtbarer Live-Text eingefügt, Ende evtl. unvollständig.");
const QString keinTon = QStringLiteral("Wortfang hört keinen Ton — Mikrofon in den Systemeinstellungen prüfen.");

// A recogniser that has shown `live` but needs `dauer` for its finish. The default of 20 s lies
// beyond both deadlines, 8 s and 1.5 s, so the deadline wins. `ende` differs from the live text,
// so a late result would show in what is delivered.
SkriptErkenner::Skript haengend(const QString& live, std::chrono::milliseconds dauer = 20000ms,
                                const QString& ende = QStringLiteral(" hallo welt"))
{
    SkriptErkenner::Skript s = DiktatPruefstand::standardSkript(live, ende);
    s.abschlussDauer = dauer;
    return s;
}

} // namespace

// The first half of the finish: the recogniser's race against its deadline, the recording file,
// the engines and their fallbacks, the file's fate, the one fallback message and the empty result.
// The raw mode keeps the delivered text exactly as recognised.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(CloudTranscriberError)

class TestMacDiktatAbschluss : public QObject {
    Q_OBJECT

    DiktatPruefstand p;

    void setzen(const QString& schluessel, const QVariant& wert) { UserDefaults::standard().set(schluessel, wert); }
    void motor(const QString& kennung) { setzen(QStringLiteral("macMotor"), kennung); }
    // Empty when nothing was delivered, so tables can use an empty text for "no delivery". Only
    // the last delivery is looked at; a test that must rule out a second one checks the size of
    // p.zustellungen itself.
    QString zugestellt() const { return p.zustellungen.isEmpty() ? QString() : p.zustellungen.last().roh; }
    QString motorLabel() const { return p.zustellungen.isEmpty() ? QString() : p.zustellungen.last().motorLabel; }
    bool gerettet() const { return !p.gerettete().isEmpty(); }
    // The hint of a rescued recording, naming the one file rescued last.
    QString gesichert(const QString& kopf) const
    {
        return kopf + QStringLiteral(" — die Aufnahme ist als „") + p.gerettete().value(0) +
               QStringLiteral("“ gesichert.");
    }

    // The text went out from another engine than the chosen one, or from a recording that lacks a
    // part: the recording is kept, and the one hint says why and where it is, with the button that
    // shows it.
    void gesichertGemeldet(const QString& grund) const
    {
        // A failing check leaves this helper, not the test that called it; the test is marked as
        // failed but its remaining lines still run. Exactly one file is expected, so the recording
        // may be neither lost nor kept twice.
        QCOMPARE(p.gerettete().size(), 1);
        const QString name = p.gerettete().first();
        // QFileInfo gives size 0 for a file that does not exist, so this covers both a missing and
        // an empty rescue file.
        QVERIFY(QFileInfo(QDir(MacDiktatController::rettungsOrdner()).filePath(name)).size() > 0);
        const auto hinweis = OverlayFenster::shared().aktuellerHinweis();
        QVERIFY(hinweis);
        QCOMPARE(hinweis->text,
                 grund + QStringLiteral(" Die Aufnahme ist als „") + name + QStringLiteral("“ gesichert."));
        QCOMPARE(hinweis->art, HinweisArt::warnung);
        QVERIFY(hinweis->aktion);
        QCOMPARE(hinweis->aktion->titel, QStringLiteral("Aufnahme zeigen"));
    }

    // Starts, speaks for `sekunden` (or, with no `puffer`, lets them pass without a buffer) and
    // stops; the finish may still wait.
    void aufnehmen(double sekunden, int puffer = 2, float amplitude = 0.4f)
    {
        QVERIFY(p.starten());
        // `puffer` is just a switch between sound and no sound: its number is not passed on. With
        // 0 the clock still moves on, so the controller sees a recording of full length into which
        // the microphone gave nothing.
        if (puffer > 0)
            p.sprechen(sekunden, amplitude);
        else
            p.uhr.vorspulen(std::chrono::milliseconds(qint64(sekunden * 1000)));
        p.c->stoppen();
    }
    // Checks that the final phase lasts exactly `ms`: with 4000 it must still stand after 3999 ms
    // and be back at ready one millisecond later. The clock must not have moved since the phase
    // began, or the first part of the time is already used up and the middle check fails.
    void endphaseDauer(const MacDiktatPhase& erwartet, int ms)
    {
        QCOMPARE(p.phase(), erwartet);
        p.uhr.vorspulen(std::chrono::milliseconds(ms - 1));
        QCOMPARE(p.phase(), erwartet);
        p.uhr.vorspulen(1ms);
        QVERIFY(p.ist(Fall::bereit));
    }

private Q_SLOTS:
    void initTestCase() { p.plattformSetzen(); }
    void init()
    {
        // init() runs before each data row, so no row inherits a controller, a key or a rescued
        // file from the one before.
        p.neu();
        setzen(QStringLiteral("dictation_mode"), QStringLiteral("raw"));
    }
    // The controller holds pointers to the clock, the microphones and the engines of `p`, so it
    // goes while these still exist.
    void cleanup() { p.c.reset(); }

    void geraeteErkennungLiefert()
    {
        aufnehmen(2.0);
        // No clock step and no waiting between stop and result: a recogniser that answers at once
        // finishes the dictation within stoppen().
        QVERIFY(p.ist(Fall::fertig));
        QCOMPARE(zugestellt(), QStringLiteral("hallo welt"));
        QCOMPARE(motorLabel(), QStringLiteral("Apple"));
        QVERIFY(!p.c->letzteMotorMeldung());
        // With the device recogniser chosen no engine needs the recording file, so the log must
        // not mention one.
        QVERIFY(!p.imProtokoll(QStringLiteral("Mitschnitt")));
        QVERIFY(!p.c->run());
        QVERIFY(!p.c->audio());
        // The finished run is no longer reachable through run() or audio(), but it is still parked
        // for a while. After two seconds of the clock the parked run is gone; a count that stays
        // at 1 would mean that runs pile up with each dictation.
        QCOMPARE(p.c->friedhofGroesse(), 1);
        p.uhr.vorspulen(2s);
        QCOMPARE(p.c->friedhofGroesse(), 0);
    }

    void fristRettetLiveText_data()
    {
        QTest::addColumn<QString>("motor");
        QTest::addColumn<std::optional<QString>>("whisper");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("meldung");
        QTest::addColumn<bool>("rettung");
        // No other engine is involved: the live text "hallo" is delivered, and the message says
        // that its end may be missing. The recording is not kept.
        QTest::addRow("Geräte-Erkennung") << "apple" << std::optional<QString>() << "hallo"
                                          << "Apple" << hing << false;
        // Whisper works from the recording, so the stalled recogniser does not matter here and no
        // message is due.
        QTest::addRow("Whisper liefert") << "whisper" << std::optional<QString>(QStringLiteral("Whisper-Text"))
                                         << "Whisper-Text"
                                         << "Whisper" << QString() << false;
        // No value makes the Whisper double fail. The live text then stands in for it, and the
        // message about Whisper takes the place of the one about the stall: there is one message,
        // not two.
        QTest::addRow("Whisper scheitert") << "whisper" << std::optional<QString>() << "hallo"
                                           << "Apple"
                                           << "Whisper fehlgeschlagen — Geräte-Erkennung verwendet." << true;
    }

    void fristRettetLiveText()
    {
        QFETCH(QString, motor);
        QFETCH(std::optional<QString>, whisper);
        QFETCH(QString, text);
        QFETCH(QString, label);
        QFETCH(QString, meldung);
        QFETCH(bool, rettung);
        p.neu(haengend(QStringLiteral(" hallo")));
        setzen(QStringLiteral("dictation_mode"), QStringLiteral("raw"));
        // The fetched column hides the method of the same name, hence `this`.
        this->motor(motor);
        p.motoren.whisperIstBereit = true;
        p.motoren.whisperText = whisper;
        aufnehmen(2.0);
        QVERIFY(p.ist(Fall::verarbeitet));
        // Two seconds of audible speech get the long deadline of 8 s. It is pinned from both
        // sides: at 7999 ms the finish still waits, at 8000 ms it gives up.
        p.uhr.vorspulen(7999ms);
        QVERIFY(p.ist(Fall::verarbeitet));
        p.uhr.vorspulen(1ms);
        QVERIFY(p.warten([this] { return !p.ist(Fall::verarbeitet); }));
        // The live text is counted without its leading blank: " hallo" has six characters, the log
        // says 5.
        QVERIFY(p.imProtokoll(QStringLiteral(
            "finish()-Frist/Fehler (MacDiktat 408: Analyzer-Abschluss hängt (über 8.0 s)) — 5 Zeichen Live-Text "
            "gerettet")));
        QCOMPARE(zugestellt(), text);
        QCOMPARE(motorLabel(), label);
        QCOMPARE(p.c->letzteMotorMeldung(), meldung.isEmpty() ? std::nullopt : std::optional(meldung));
        QCOMPARE(gerettet(), rettung);
        QVERIFY(!p.c->letzterMitschnitt());
        // The late text of the recogniser does not come afterwards.
        p.uhr.vorspulen(20s);
        QCOMPARE(p.zustellungen.size(), 1);
    }

    void kurzeOderStilleAufnahmeWartetAnderthalbSekunden_data()
    {
        QTest::addColumn<double>("sekunden");
        QTest::addColumn<float>("amplitude");
        // Either reason is enough for the short deadline: 0.3 s is short although it is loud, and
        // 3 s at a level of 0.001 is long enough but silent.
        QTest::addRow("kurz") << 0.3 << 0.4f;
        QTest::addRow("still") << 3.0 << 0.001f;
    }

    void kurzeOderStilleAufnahmeWartetAnderthalbSekunden()
    {
        QFETCH(double, sekunden);
        QFETCH(float, amplitude);
        p.neu(haengend(QStringLiteral(" hallo")));
        setzen(QStringLiteral("dictation_mode"), QStringLiteral("raw"));
        aufnehmen(sekunden, 2, amplitude);
        // Again both sides of the limit, now 1.5 s. The same hanging script keeps 2 s of audible
        // speech waiting for 8 s in fristRettetLiveText(), so the difference comes from length and
        // level alone.
        p.uhr.vorspulen(1499ms);
        QVERIFY(p.ist(Fall::verarbeitet));
        p.uhr.vorspulen(1ms);
        QVERIFY(p.warten([this] { return !p.ist(Fall::verarbeitet); }));
        QVERIFY(p.imProtokoll(QStringLiteral("finish()-Frist/Fehler (MacDiktat 408: Analyzer-Abschluss hängt (über "
                                             "1.5 s))")));
    }

    void analyzerFehlerOhneLiveText()
    {
        // No live text and an error at the finish: the race ends early, but there is nothing to
        // fall back on. The log names the error itself, while the user gets the message of the
        // stall.
        SkriptErkenner::Skript s = DiktatPruefstand::standardSkript(QString(), QString());
        s.abschlussFehler = ErkennerFehler::plattform(QStringLiteral("Analyse abgebrochen"));
        p.neu(s);
        setzen(QStringLiteral("dictation_mode"), QStringLiteral("raw"));
        aufnehmen(2.0);
        QVERIFY(
            p.imProtokoll(QStringLiteral("finish()-Frist/Fehler (Analyse abgebrochen) — kein Live-Text zum Retten")));
        QVERIFY(p.imProtokoll(QStringLiteral("Mac-Diktat leer, Analyzer-Fehler: Analyse abgebrochen")));
        // The stall's message is carried into the empty result.
        endphaseDauer(MacDiktatPhase::fehler(QStringLiteral("Nichts verstanden — ") + hing), 4000);
        QVERIFY(p.zustellungen.isEmpty());
    }

    void whisper_data()
    {
        QTest::addColumn<double>("sekunden");
        QTest::addColumn<bool>("bereit");
        // Tells the two reasons for an engine that is not ready apart: without a value the model
        // is still loading, with one the loading has failed and the log quotes it.
        QTest::addColumn<std::optional<QString>>("ladefehler");
        QTest::addColumn<std::optional<QString>>("ergebnis");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("meldung");
        QTest::addColumn<QString>("protokoll");
        // Whatever kept Whisper from giving the text, the recording is kept for another try.
        QTest::addRow("liefert") << 3.0 << true << std::optional<QString>()
                                 << std::optional<QString>(QStringLiteral("vom Whisper")) << "Whisper" << QString()
                                 << "Mitschnitt an Whisper lokal: ";
        // Half a second is below the limit of 0.7 s, so Whisper is not asked although it is ready.
        // That is no failure: the device text goes out without a message, and the recording is not
        // kept.
        QTest::addRow("unter 0,7 s") << 0.5 << true << std::optional<QString>() << std::optional<QString>() << "Apple"
                                     << QString()
                                     << "WhisperMac übersprungen: Aufnahme < 0,7 s (Halluzinations-Schutz)";
        QTest::addRow("lädt noch") << 3.0 << false << std::optional<QString>() << std::optional<QString>() << "Apple"
                                   << "Whisper lädt noch (nach Start/Update ~2–3 Min) — Geräte-Erkennung verwendet."
                                   << "WhisperMac nicht bereit — Sofort-Zustellung per Geräte-Erkennung, Laden läuft "
                                      "weiter";
        QTest::addRow("Laden gescheitert")
            << 3.0 << false << std::optional<QString>(QStringLiteral("WhisperMac 2: Datei defekt"))
            << std::optional<QString>() << "Apple"
            << "Whisper-Modell konnte nicht geladen werden — Geräte-Erkennung verwendet."
            << "WhisperMac-Laden gescheitert (WhisperMac 2: Datei defekt) — Geräte-Erkennung";
        // An empty answer and no answer are different cases, here a null QString inside the
        // optional and below an optional without value. The user reads the same message for both;
        // the log tells them apart.
        QTest::addRow("leeres Ergebnis") << 3.0 << true << std::optional<QString>() << std::optional<QString>(QString())
                                         << "Apple"
                                         << "Whisper fehlgeschlagen — Geräte-Erkennung verwendet."
                                         << "WhisperMac: LEERES Ergebnis bei 3.0 s Aufnahme — Fallback auf die "
                                            "Geräte-Erkennung";
        QTest::addRow("scheitert") << 3.0 << true << std::optional<QString>() << std::optional<QString>() << "Apple"
                                   << "Whisper fehlgeschlagen — Geräte-Erkennung verwendet."
                                   << "Motor-Rückfall von Whisper lokal: Whisper fehlgeschlagen";
    }

    void whisper()
    {
        QFETCH(double, sekunden);
        QFETCH(bool, bereit);
        QFETCH(std::optional<QString>, ladefehler);
        QFETCH(std::optional<QString>, ergebnis);
        QFETCH(QString, label);
        QFETCH(QString, meldung);
        QFETCH(QString, protokoll);
        motor(QStringLiteral("whisper"));
        p.motoren.whisperIstBereit = bereit;
        p.motoren.ladefehler = ladefehler;
        p.motoren.whisperText = ergebnis;
        aufnehmen(sekunden);
        QVERIFY(p.warten([this] { return !p.ist(Fall::verarbeitet); }));
        QCOMPARE(motorLabel(), label);
        // The label decides which text is expected. `ergebnis` is dereferenced just for the label
        // "Whisper", which the table gives to the one row that has a text; the other rows must
        // deliver what the device recogniser heard.
        QCOMPARE(zugestellt(), label == QStringLiteral("Whisper") ? *ergebnis : QStringLiteral("hallo welt"));
        QCOMPARE(p.c->letzteMotorMeldung(), meldung.isEmpty() ? std::nullopt : std::optional(meldung));
        QVERIFY(p.imProtokoll(protokoll));
        QCOMPARE(p.motoren.whisperLadungen, bereit ? 0 : 2); // at the start and at the finish
        // Whisper was asked once, and a recording of 3 s gets a limit of 60 s. In the rows left
        // out here it must not be asked, as the engine is not ready or the recording is below 0.7
        // s.
        if (bereit && sekunden >= 0.7)
            QCOMPARE(p.motoren.whisperFristen, QList<double>{60.0});
        // A message and a kept recording go together in this table: where another engine stood in,
        // the file must survive, and where Whisper delivered or was skipped on purpose, it must
        // not.
        if (meldung.isEmpty())
            QVERIFY(!gerettet());
        else
            gesichertGemeldet(meldung);
        QVERIFY(!p.c->letzterMitschnitt());
    }

    void whisperLangeAufnahmeBekommtMehrZeit()
    {
        motor(QStringLiteral("whisper"));
        p.motoren.whisperIstBereit = true;
        p.motoren.whisperText = QStringLiteral("lang");
        // The limit needs only the length, not ten minutes of audio to encode.
        QVERIFY(p.starten());
        p.liefern(2);
        // The clock runs ten minutes after just two buffers. The limit comes out as 90 s instead
        // of the 60 s for the 3 s recording in whisper(), so it grows with the length of the
        // recording and not with the amount of sound in the file.
        p.laufen(600s);
        p.c->stoppen();
        QVERIFY(p.warten([this] { return !p.ist(Fall::verarbeitet); }));
        QCOMPARE(p.motoren.whisperFristen, QList<double>{90.0});
    }

    // Whisper on a CPU may take about as long as the speech: the overlay shows how far a run that
    // takes a while has come, from its first window on (told at once, the next report a minute
    // later), and a quick one stays quiet.
    void whisperZeigtSeinenStand_data()
    {
        QTest::addColumn<int>("laufSekunden");
        // The shares of the work the double reports during its run, 0.25 standing for 25 %.
        QTest::addColumn<QList<double>>("schritte");
        QTest::addColumn<QStringList>("hinweise");
        QTest::addRow("langer Lauf") << 120 << QList<double>{0.25, 0.5, 0.75}
                                     << QStringList{QStringLiteral("Whisper: 25 % transkribiert"),
                                                    QStringLiteral("Whisper: 50 % transkribiert"),
                                                    QStringLiteral("Whisper: 75 % transkribiert")};
        QTest::addRow("kurzer Lauf") << 2 << QList<double>{0.25, 0.5, 0.75} << QStringList();
        // A first report of 0.0 is a real state and has to be shown as 0 %, not be taken for "no
        // progress yet".
        QTest::addRow("langes erstes Fenster")
            << 120 << QList<double>{0.0, 0.5}
            << QStringList{QStringLiteral("Whisper: 0 % transkribiert"), QStringLiteral("Whisper: 50 % transkribiert")};
        // The same early report in a run of two seconds: a hint that appears at once and is gone
        // with the result would only flicker, so none is expected.
        QTest::addRow("kurzer Lauf, erstes Fenster sofort") << 2 << QList<double>{0.0, 0.5} << QStringList();
    }

    void whisperZeigtSeinenStand()
    {
        QFETCH(int, laufSekunden);
        QFETCH(QList<double>, schritte);
        QFETCH(QStringList, hinweise);
        motor(QStringLiteral("whisper"));
        p.motoren.whisperIstBereit = true;
        p.motoren.whisperText = QStringLiteral("lang");
        p.motoren.whisperDauer = std::chrono::seconds(laufSekunden);
        p.motoren.whisperFortschritte = schritte;
        aufnehmen(120.0);
        // Moves the clock through the run in quarters: 120 s gives four steps of 30 000 ms, 2 s
        // gives four of 500 ms. Before each step the dictation must still be in processing, so it
        // does not end before the engine does.
        for (int i = 0; i < 4; ++i) {
            QVERIFY(p.ist(Fall::verarbeitet));
            p.uhr.vorspulen(std::chrono::milliseconds(laufSekunden * 250));
        }
        QVERIFY(p.warten([this] { return !p.ist(Fall::verarbeitet); }));
        QCOMPARE(zugestellt(), QStringLiteral("lang"));
        QCOMPARE(motorLabel(), QStringLiteral("Whisper"));
        // The complete list is compared, so a repeated percentage, a wrong order or an additional
        // hint fails as well.
        QCOMPARE(p.hinweise(), hinweise);
    }

    // A discard, and the program's end, stop the Whisper run under way: it does not go on to the end
    // of the recording for nothing.
    void whisperEndetMitDemLauf_data()
    {
        QTest::addColumn<bool>("beenden");
        QTest::addRow("verworfen") << false;
        QTest::addRow("Programmende") << true;
    }

    void whisperEndetMitDemLauf()
    {
        QFETCH(bool, beenden);
        motor(QStringLiteral("whisper"));
        p.motoren.whisperIstBereit = true;
        p.motoren.whisperText = QStringLiteral("lang");
        // Far longer than the 10 s the clock is moved below, so the run is certainly under way
        // when it is broken off.
        p.motoren.whisperDauer = 600s;
        p.motoren.whisperFortschritte = {0.5};
        aufnehmen(120.0);
        p.uhr.vorspulen(10s);
        QVERIFY(p.ist(Fall::verarbeitet));
        // Proves that Whisper has the recording before the run is ended; otherwise the check for
        // the cancelled run would say nothing.
        QCOMPARE(p.motoren.whisperDateien.size(), 1);
        if (beenden)
            p.c->beimBeenden();
        else
            p.c->verwerfen(true);
        // The engine has to notice the end by itself: the clock is not moved on, so a run that
        // simply went on would not reach its end and this wait would fail.
        QVERIFY(p.warten([this] { return p.motoren.whisperAbgebrochen; }));
        QVERIFY(p.zustellungen.isEmpty());
        // Kept as the discard and the end keep a recording.
        QVERIFY(beenden ? gerettet() : !QDir(MacDiktatController::verworfenOrdner()).isEmpty());
    }

    // What the next start says about a recording kept while nobody could be told names what the
    // dictation was doing then: recording, or being processed (here: the Whisper run); for what a
    // crash left behind it does not know, and names neither.
    void naechsterStartNenntDiePhase_data()
    {
        QTest::addColumn<QString>("wann");
        QTest::addColumn<QString>("satz"); // %1: the kept file
        QTest::addRow("während der Aufnahme")
            << "Aufnahme"
            << "Wortfang wurde während einer Aufnahme beendet — die Aufnahme ist als „%1“ gesichert.";
        QTest::addRow("während der Whisper-Transkription")
            << "Verarbeitung"
            << "Wortfang wurde beendet, während ein Diktat verarbeitet wurde — die Aufnahme ist als „%1“ gesichert.";
        QTest::addRow("nach einem Absturz")
            << "Absturz"
            << "Wortfang wurde während eines Diktats beendet — die Aufnahme ist als „%1“ gesichert.";
    }

    // Two controllers take part: the first one ends in one of three ways, the second plays the
    // next start of the program and has to report what the first could not.
    void naechsterStartNenntDiePhase()
    {
        QFETCH(QString, wann);
        QFETCH(QString, satz);
        motor(QStringLiteral("whisper"));
        p.motoren.whisperIstBereit = true;
        p.motoren.whisperText = QStringLiteral("lang");
        p.motoren.whisperDauer = 600s;
        QVERIFY(p.starten());
        p.sprechen(3.0);
        if (wann == QStringLiteral("Aufnahme")) {
            p.c->beimBeenden();
        } else if (wann == QStringLiteral("Verarbeitung")) {
            p.c->stoppen();
            p.uhr.vorspulen(1s);
            QVERIFY(p.ist(Fall::verarbeitet));
            QCOMPARE(p.motoren.whisperDateien.size(), 1);
            p.c->beimBeenden();
        } else {
            // The process ends without a word: the recording stays where it was written.
            const QString datei = p.c->fileBox().file()->bilanz().url;
            // The copy gets a name of its own beside the running recording, so it is still there
            // when the controller clears up its own file. For the next start it looks like a
            // recording nobody finished.
            const QString liegen = QDir(DictationAudioFile::aufnahmeOrdner())
                                       .filePath(QStringLiteral("diktat-absturz-") + QFileInfo(datei).fileName());
            QVERIFY(QFile::copy(datei, liegen));
            p.c->verwerfen(false);
        }
        // The old controller has to be gone before the next start is played, as both would work
        // with the same folders and the same platform doubles.
        p.c.reset();
        const QStringList vorher = p.gerettete();
        // Both orderly ends have rescued the recording already. After the crash nothing is rescued
        // yet; that is left to the next start.
        QCOMPARE(vorher.size(), wann == QStringLiteral("Absturz") ? 0 : 1);

        // The next start.
        p.c = std::make_unique<MacDiktatController>(
            MacDiktatController::Umgebung{&p.uhr, &p.mikrofone, &p.motoren, [] { return false; }});
        // This comes first: a recording left behind by a crash has to be rescued before the report
        // can name it. Where the old controller had rescued it already, the count below must stay
        // at 1.
        p.c->liegengebliebeneRetten();
        p.c->ungemeldeteMelden();
        QCOMPARE(p.gerettete().size(), 1);
        const auto hinweis = OverlayFenster::shared().aktuellerHinweis();
        QVERIFY(hinweis);
        QCOMPARE(hinweis->text, satz.arg(p.gerettete().first()));
        QVERIFY(hinweis->aktion);
        QCOMPARE(hinweis->aktion->titel, QStringLiteral("Aufnahme zeigen"));
        // Told once.
        OverlayFenster::shared().verlaufLeeren();
        p.c->ungemeldeteMelden();
        QVERIFY(!OverlayFenster::shared().aktuellerHinweis());
    }

    void whisperNurBlanksRettetDieAufnahme()
    {
        motor(QStringLiteral("whisper"));
        p.motoren.whisperIstBereit = true;
        // Blanks are not the empty answer from the table of whisper(): there the device text
        // "hallo welt" stands in. Here Whisper's answer counts, nothing is left of it after
        // trimming, so nothing is delivered although the device recogniser had a text, and the
        // recording is kept.
        p.motoren.whisperText = QStringLiteral("   ");
        aufnehmen(3.0);
        QVERIFY(p.zustellungen.isEmpty());
        QVERIFY(gerettet());
        const auto hinweis = OverlayFenster::shared().aktuellerHinweis();
        QCOMPARE(p.gerettete().size(), 1);
        QCOMPARE(hinweis->text, gesichert(QStringLiteral("Nichts verstanden")));
        QVERIFY(p.imProtokoll(QStringLiteral("Hinweis: ") + hinweis->text));
        QVERIFY(p.imProtokoll(QStringLiteral("Rettungsnetz: Aufnahme gesichert als ") + p.gerettete().value(0)));
        QCOMPARE(hinweis->aktion->titel, QStringLiteral("Aufnahme zeigen"));
        // The phase carries no text of its own because the hint already says everything. It stays
        // for 4 s instead of the 1.5 s of an empty result without a rescued file.
        endphaseDauer(MacDiktatPhase::fehler(QString()), 4000);
    }

    void zuKurzOhneTextRettetDieAufnahme()
    {
        // Differs from the row "unter 0,7 s" of whisper() in one point: the device recogniser has
        // no text either. With nothing to deliver, the recording is kept and the hint gives its
        // length as the reason.
        p.neu(DiktatPruefstand::standardSkript(QString(), QString()));
        motor(QStringLiteral("whisper"));
        p.motoren.whisperIstBereit = true;
        aufnehmen(0.5);
        QVERIFY(gerettet());
        QCOMPARE(p.letzterHinweis(), gesichert(QStringLiteral("Aufnahme zu kurz (unter 0,7 s)")));
        endphaseDauer(MacDiktatPhase::fehler(QString()), 4000);
    }

    void cloud_data()
    {
        QTest::addColumn<QString>("konto");
        QTest::addColumn<QString>("schluessel");
        // False makes the cloud double answer with `fehler`, and the recording is then expected to
        // be kept. Rows in which the cloud is not asked at all are true as well, since nothing has
        // failed there.
        QTest::addColumn<bool>("gelingt");
        QTest::addColumn<CloudTranscriberError>("fehler"); // when it does not
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("meldung");
        const QString schluessel = QStringLiteral("cloud-asr-api-key");
        // Fills the error column in the rows that do not use it.
        const CloudTranscriberError egal = CloudTranscriberError::badResponse(500);
        QTest::addRow("liefert") << schluessel << "sk-test" << true << egal << "Cloud" << QString();
        // Each failure the on-device text stands in for keeps the recording for another try.
        QTest::addRow("scheitert (HTML-Seite)")
            << schluessel << "sk-test" << false << CloudTranscriberError::badResponse(500) << "Apple"
            << "Die beste Qualität ist nicht erreichbar (Fehler 500) — Geräte-Erkennung verwendet.";
        QTest::addRow("zu groß")
            << schluessel << "sk-test" << false << CloudTranscriberError::badResponse(413) << "Apple"
            << "Die beste Qualität ist nicht erreichbar (Fehler 413) — Geräte-Erkennung verwendet.";
        QTest::addRow("leere Antwort") << schluessel << "sk-test" << false << CloudTranscriberError::emptyResult()
                                       << "Apple"
                                       << "Die beste Qualität hat nichts verstanden — Geräte-Erkennung verwendet.";
        QTest::addRow("Tageslimit") << schluessel << "sk-test" << false << CloudTranscriberError::tageslimit()
                                    << "Apple"
                                    << "Tageslimit erreicht — später erneut — Geräte-Erkennung verwendet.";
        QTest::addRow("Zeit abgelaufen")
            << schluessel << "sk-test" << false << CloudTranscriberError::netzOderZeit() << "Apple"
            << "Die beste Qualität ist nicht erreichbar (Netz prüfen) — Geräte-Erkennung verwendet.";
        QTest::addRow("Antwort kein JSON")
            << schluessel << "sk-test" << false << CloudTranscriberError::unlesbareAntwort() << "Apple"
            << "Die beste Qualität hat keine lesbare Antwort geschickt — Geräte-Erkennung verwendet.";
        // Without a key for it the cloud was never asked: nothing failed.
        QTest::addRow("kein Schlüssel") << QString() << QString() << true << egal << "Apple"
                                        << "Cloud-Erkennung ist an, aber der API-Schlüssel fehlt — Geräte-Erkennung "
                                           "verwendet.";
        // The key lies under another account than the one for the recognition. The message has to
        // differ from the one for a missing key, or the user would look for a key that is plainly
        // there.
        QTest::addRow("Schlüssel nur für die Politur")
            << "cleanup-api-key"
            << "AIzaTest" << true << egal << "Apple"
            << "Der hinterlegte Schlüssel bedient nur die Politur, nicht die Cloud-Erkennung — Geräte-Erkennung "
               "verwendet.";
    }

    void cloud()
    {
        QFETCH(QString, konto);
        QFETCH(QString, schluessel);
        QFETCH(bool, gelingt);
        QFETCH(CloudTranscriberError, fehler);
        QFETCH(QString, label);
        QFETCH(QString, meldung);
        motor(QStringLiteral("cloud"));
        if (!konto.isEmpty())
            p.tresor.eintraege.insert(konto, schluessel.toUtf8());
        // Both branches have to be of the same type for the conditional, so the text is wrapped
        // explicitly and the error converts to it.
        p.motoren.cloudErgebnis = gelingt ? tl::expected<QString, CloudTranscriberError>(QStringLiteral("Wolkentext"))
                                          : tl::unexpected(fehler);
        aufnehmen(2.0);
        QVERIFY(p.warten([this] { return !p.ist(Fall::verarbeitet); }));
        QCOMPARE(motorLabel(), label);
        QCOMPARE(zugestellt(),
                 label == QStringLiteral("Cloud") ? QStringLiteral("Wolkentext") : QStringLiteral("hallo welt"));
        // Whether the cloud was asked follows from the key: "sk-test" leads to one file sent, the
        // polish key and the empty key to none.
        QCOMPARE(p.motoren.cloudDateien.size(), schluessel.startsWith(QStringLiteral("sk-")) ? 1 : 0);
        QCOMPARE(p.c->letzteMotorMeldung(), meldung.isEmpty() ? std::nullopt : std::optional(meldung));
        // Where the cloud failed, the hint has to name the kept file too, which
        // gesichertGemeldet() checks. Otherwise the hint, if there is one, is the bare message
        // without any file name.
        if (!gelingt) {
            gesichertGemeldet(meldung);
        } else {
            if (!meldung.isEmpty())
                QCOMPARE(p.letzterHinweis(), meldung);
            // The recording is deleted once the text is delivered.
            QVERIFY(!gerettet());
        }
        // The file that was sent is gone from its old place in every row: it was deleted after the
        // delivery or kept under a new name in the rescue folder.
        for (const QString& datei : p.motoren.cloudDateien)
            QVERIFY(!QFile::exists(datei));
    }

    // The cloud's reachability against the on-device recogniser's model: the text comes from
    // whichever engine could give it, and a failure says what happened, including that nothing
    // could stand in for the cloud when the on-device recogniser had no model.
    void cloudErreichbarkeitUndGeraetemodell_data()
    {
        QTest::addColumn<bool>("erreichbar");
        QTest::addColumn<bool>("modell");
        QTest::addColumn<QString>("text");    // delivered; empty: nothing
        QTest::addColumn<QString>("meldung"); // the fallback message; empty: none
        const QString netz = QStringLiteral("Die beste Qualität ist nicht erreichbar (Netz prüfen)");
        QTest::addRow("erreichbar, Modell da") << true << true << "Wolkentext" << QString();
        // Without its model the device recogniser does not start, but the recording does and
        // reaches the cloud. The user gets the text and needs no message, as nothing had to stand
        // in.
        QTest::addRow("erreichbar, Modell fehlt") << true << false << "Wolkentext" << QString();
        QTest::addRow("nicht erreichbar, Modell da")
            << false << true << "hallo welt" << netz + QStringLiteral(" — Geräte-Erkennung verwendet.");
        QTest::addRow("nicht erreichbar, Modell fehlt")
            << false << false << QString()
            << netz + QStringLiteral(" — die Geräte-Erkennung konnte nicht einspringen (Sprachmodell noch nicht "
                                     "geladen).");
    }

    void cloudErreichbarkeitUndGeraetemodell()
    {
        QFETCH(bool, erreichbar);
        QFETCH(bool, modell);
        QFETCH(QString, text);
        QFETCH(QString, meldung);
        SkriptErkenner::Skript s = DiktatPruefstand::standardSkript();
        // The recogniser fails right at the start, yet aufnehmen() expects the dictation to start:
        // a missing model must not stop a recording that another engine can use.
        if (!modell)
            s.startFehler = ErkennerFehler::ohneModell();
        p.neu(s);
        motor(QStringLiteral("cloud"));
        p.tresor.eintraege.insert(QStringLiteral("cloud-asr-api-key"), "sk-test");
        p.motoren.cloudErgebnis = erreichbar
                                      ? tl::expected<QString, CloudTranscriberError>(QStringLiteral("Wolkentext"))
                                      : tl::unexpected(CloudTranscriberError::netzOderZeit());
        aufnehmen(3.0);
        QVERIFY(p.warten([this] { return !p.ist(Fall::verarbeitet); }));
        // The cloud was asked exactly once in each of the four rows, so an unreachable service is
        // found out by trying, and a missing model does not keep the recording from being sent.
        QCOMPARE(p.motoren.cloudDateien.size(), 1);
        QCOMPARE(zugestellt(), text);
        // With a text, the message stands alone or with the name of the file. Without one, the
        // hint below puts the head "Keine Erkennung" in front of it.
        if (!text.isEmpty()) {
            QCOMPARE(p.c->letzteMotorMeldung(), meldung.isEmpty() ? std::nullopt : std::optional(meldung));
            QCOMPARE(motorLabel(), erreichbar ? QStringLiteral("Cloud") : QStringLiteral("Apple"));
            if (erreichbar)
                QVERIFY(!gerettet());
            else
                gesichertGemeldet(meldung);
            return;
        }
        // Nothing was recognised by anyone: the hint says so, why, and where the recording is.
        QCOMPARE(p.gerettete().size(), 1);
        QCOMPARE(p.letzterHinweis(), QStringLiteral("Keine Erkennung — ") + meldung +
                                         QStringLiteral(" Die Aufnahme ist als „") + p.gerettete().first() +
                                         QStringLiteral("“ gesichert."));
        QVERIFY(!p.letzterHinweis().contains(QStringLiteral("Geräte-Erkennung verwendet")));
    }

    // A run without text whose chosen engine failed: the recording is kept under its own name, the
    // hint names the file and why the engine could not give the text, and the log says which engine
    // failed, why, and what the on-device recogniser had in its place. Without a run of the
    // on-device recogniser the hint does not claim it was used. An engine that listened and heard
    // no words did not fail: the hint says nothing was understood.
    void ohneTextMitMotorRueckfall_data()
    {
        QTest::addColumn<QString>("motor");
        QTest::addColumn<QString>("konto");
        QTest::addColumn<QString>("schluessel");
        QTest::addColumn<CloudTranscriberError>("cloudFehler");
        QTest::addColumn<std::optional<QString>>("whisperText"); // none: Whisper still loads
        QTest::addColumn<bool>("ohneLauf");
        // The words put in front of the reason. Empty where the reason itself already says that
        // nothing was understood, so the hint does not say it twice.
        QTest::addColumn<QString>("kopf");
        QTest::addColumn<QString>("ursache");
        QTest::addColumn<QString>("ersatz"); // the log's account of the on-device recogniser
        const QString ablehnung = QStringLiteral("Die beste Qualität hat den Zugang abgelehnt (Fehler 401)");
        // The usual cloud error of this table. It also fills the column in rows where the cloud is
        // not asked, for want of a usable key or because Whisper is chosen.
        const CloudTranscriberError abgelehnt = CloudTranscriberError::badKey(401);
        const std::optional<QString> laedt;
        const QString keine = QStringLiteral("Keine Erkennung");
        const QString nichts = QStringLiteral("Nichts verstanden");
        const QString ohneModell = QStringLiteral("ohne Lauf (Sprachmodell noch nicht geladen)");
        QTest::addRow("Schlüssel abgelehnt, Geräte-Erkennung ohne Modell")
            << "cloud"
            << "cloud-asr-api-key"
            << "sk-abgelehnt" << abgelehnt << laedt << true << keine << ablehnung << ohneModell;
        QTest::addRow("Schlüssel abgelehnt, Geräte-Erkennung ohne Text")
            << "cloud"
            << "cloud-asr-api-key"
            << "sk-abgelehnt" << abgelehnt << laedt << false << nichts << ablehnung << "kein Text";
        QTest::addRow("kein Schlüssel") << "cloud" << QString() << QString() << abgelehnt << laedt << true << keine
                                        << "Cloud-Erkennung ist an, aber der API-Schlüssel fehlt" << ohneModell;
        // A stored key is not missing: the message says what is wrong with it.
        QTest::addRow("Schlüssel keines Erkennungsdienstes")
            << "cloud"
            << "cloud-asr-api-key"
            << "mein-schluessel" << abgelehnt << laedt << true << keine
            << "Der hinterlegte API-Schlüssel passt zu keinem Erkennungsdienst (OpenAI: „sk-…“, ElevenLabs: „sk_…“)"
            << ohneModell;
        // The cloud listened and heard nothing, so "Keine Erkennung" would be wrong even though
        // the device recogniser did not run. The reason stands without a head.
        QTest::addRow("Cloud hört nichts, Geräte-Erkennung ohne Modell")
            << "cloud"
            << "cloud-asr-api-key"
            << "sk-test" << CloudTranscriberError::emptyResult() << laedt << true << QString()
            << "Die beste Qualität hat nichts verstanden" << ohneModell;
        QTest::addRow("Cloud hört nichts, Geräte-Erkennung ohne Text")
            << "cloud"
            << "cloud-asr-api-key"
            << "sk-test" << CloudTranscriberError::emptyResult() << laedt << false << QString()
            << "Die beste Qualität hat nichts verstanden"
            << "kein Text";
        QTest::addRow("Whisper lädt noch") << "whisper" << QString() << QString() << abgelehnt << laedt << false
                                           << nichts << "Whisper lädt noch (nach Start/Update ~2–3 Min)"
                                           << "kein Text";
        // Neither engine has listened: one still loads, the other has no model. So the head is
        // "Keine Erkennung", while the row above, where the device recogniser ran, has "Nichts
        // verstanden".
        QTest::addRow("Whisper lädt noch, Geräte-Erkennung ohne Modell")
            << "whisper" << QString() << QString() << abgelehnt << laedt << true << keine
            << "Whisper lädt noch (nach Start/Update ~2–3 Min)" << ohneModell;
        // An empty text, not a missing one: Whisper is ready and has listened, which makes the
        // head "Nichts verstanden" although the device recogniser had no model.
        QTest::addRow("Whisper hört nichts, Geräte-Erkennung ohne Modell")
            << "whisper" << QString() << QString() << abgelehnt << std::optional<QString>(QString()) << true << nichts
            << "Whisper fehlgeschlagen" << ohneModell;
    }

    void ohneTextMitMotorRueckfall()
    {
        QFETCH(QString, motor);
        QFETCH(QString, konto);
        QFETCH(QString, schluessel);
        QFETCH(CloudTranscriberError, cloudFehler);
        QFETCH(std::optional<QString>, whisperText);
        QFETCH(bool, ohneLauf);
        QFETCH(QString, kopf);
        QFETCH(QString, ursache);
        QFETCH(QString, ersatz);
        SkriptErkenner::Skript s = DiktatPruefstand::standardSkript(QString(), QString());
        if (ohneLauf)
            s.startFehler = ErkennerFehler::ohneModell();
        p.neu(s);
        this->motor(motor);
        if (!konto.isEmpty())
            p.tresor.eintraege.insert(konto, schluessel.toUtf8());
        p.motoren.cloudErgebnis = tl::unexpected(cloudFehler);
        // One column sets two things: without a value Whisper is still loading, with one it is
        // ready and answers with that text. Cloud rows leave it empty, as they do not use Whisper.
        p.motoren.whisperIstBereit = whisperText.has_value();
        p.motoren.whisperText = whisperText;
        aufnehmen(7.0);
        QVERIFY(p.warten([this] { return !p.ist(Fall::verarbeitet); }));
        QVERIFY(p.zustellungen.isEmpty());
        QCOMPARE(p.gerettete().size(), 1);
        // The reason has two halves. The first comes from the chosen engine; the second tells what
        // became of the device recogniser, either that it could not start or that it was used,
        // even where it found no text.
        const QString grund =
            ursache + (ohneLauf ? QStringLiteral(" — die Geräte-Erkennung konnte nicht einspringen (Sprachmodell "
                                                 "noch nicht geladen).")
                                : QStringLiteral(" — Geräte-Erkennung verwendet."));
        // A reason that says nothing was understood is not headed by the same words.
        const QString erwartet = (kopf.isEmpty() ? QString() : kopf + QStringLiteral(" — ")) + grund +
                                 QStringLiteral(" Die Aufnahme ist als „") + p.gerettete().first() +
                                 QStringLiteral("“ gesichert.");
        const auto gezeigt = OverlayFenster::shared().aktuellerHinweis();
        QVERIFY(gezeigt);
        QCOMPARE(gezeigt->text, erwartet);
        QCOMPARE(gezeigt->art, HinweisArt::warnung);
        QCOMPARE(gezeigt->aktion->titel, QStringLiteral("Aufnahme zeigen"));
        const QString label = motor == QStringLiteral("cloud") ? QStringLiteral("Cloud (eigener Schlüssel)")
                                                               : QStringLiteral("Whisper lokal");
        // The log has to hold the reason in the same words as the hint, followed by what the
        // device recogniser had to offer: "kein Text" if it ran, otherwise why it did not.
        QVERIFY(p.imProtokoll(QStringLiteral("Motor-Rückfall von ") + label + QStringLiteral(": ") + grund +
                              QStringLiteral(" · Geräte-Erkennung: ") + ersatz));
        QVERIFY(p.imProtokoll(QStringLiteral("Hinweis: ") + erwartet));
        endphaseDauer(MacDiktatPhase::fehler(QString()), 4000);
    }

    void zweiFehlschlaegeBehaltenBeideAufnahmen()
    {
        p.neu(DiktatPruefstand::standardSkript(QString(), QString()));
        motor(QStringLiteral("cloud"));
        p.tresor.eintraege.insert(QStringLiteral("cloud-asr-api-key"), "sk-test");
        p.motoren.cloudErgebnis = tl::unexpected(CloudTranscriberError::netzOderZeit());
        for (int i = 1; i <= 2; ++i) {
            aufnehmen(3.0);
            QVERIFY(p.warten([this] { return !p.ist(Fall::verarbeitet); }));
            QCOMPARE(p.gerettete().size(), i);
            // Sits out the error phase of 4 s, so the controller is ready again and the second
            // aufnehmen() can start.
            p.uhr.vorspulen(4s);
        }
        const QStringList dateien = p.gerettete();
        QCOMPARE(p.motoren.cloudDateien.size(), 2);
        // Each the recording sent to the cloud, under a name of its own.
        for (const QString& name : dateien) {
            QVERIFY(name.startsWith(QStringLiteral("gerettet-")));
            QVERIFY(QFileInfo(QDir(MacDiktatController::rettungsOrdner()).filePath(name)).size() > 0);
        }
        QVERIFY(dateien[0] != dateien[1]);
        for (const QString& gesendet : p.motoren.cloudDateien)
            QVERIFY(!QFile::exists(gesendet));
        QStringList hinweise;
        // Other hints may have been shown in between; just the ones about a run without text are
        // kept, in the order in which they appeared.
        for (const QString& h : p.hinweise()) {
            if (h.startsWith(QStringLiteral("Nichts verstanden")))
                hinweise.append(h);
        }
        QCOMPARE(hinweise.size(), 2);
        // Each hint names the file of its own run. If the second recording had replaced the first,
        // or if both hints named the same file, one of these two checks would fail.
        QVERIFY(hinweise[0].contains(dateien[0]));
        QVERIFY(hinweise[1].contains(dateien[1]));
    }

    void mitschnittDauerWeichtAb_data()
    {
        QTest::addColumn<double>("sekunden");
        QTest::addColumn<bool>("gemeldet");
        QTest::addRow("10 s Aufnahme, kaum Datei") << 10.0 << true;
        QTest::addRow("1 s wird nie verglichen") << 1.0 << false;
    }

    void mitschnittDauerWeichtAb()
    {
        QFETCH(double, sekunden);
        QFETCH(bool, gemeldet);
        motor(QStringLiteral("cloud"));
        p.tresor.eintraege.insert(QStringLiteral("cloud-asr-api-key"), "sk-test");
        p.motoren.cloudErgebnis = QStringLiteral("Wolkentext");
        QVERIFY(p.starten());
        // One buffer, then the clock runs on without sound. The file holds 0.1 s while the
        // recording lasted 10 s, which is the mismatch to be logged.
        p.liefern(1);
        p.laufen(std::chrono::milliseconds(qint64(sekunden * 1000)));
        p.c->stoppen();
        QVERIFY(p.warten([this] { return !p.ist(Fall::verarbeitet); }));
        QCOMPARE(p.imProtokoll(QStringLiteral("Mitschnitt-Dauer weicht ab: Datei 0.1 s gegen 10.0 s Aufnahme")),
                 gemeldet);
        // The mismatch is logged but does not stop anything: the recording goes to the cloud in
        // both rows.
        QVERIFY(p.imProtokoll(QStringLiteral("Mitschnitt an Cloud (eigener Schlüssel): ")));
    }

    void stilleWache()
    {
        motor(QStringLiteral("whisper"));
        p.motoren.whisperIstBereit = true;
        // A text for a recording without sound. Its eight letters are what the log counts as
        // discarded below.
        p.motoren.whisperText = QStringLiteral("erfunden");
        // A level of 0.002 stays below the limit of 0.01 but is not zero: buffers did arrive, so
        // this is not the case of a dead microphone.
        aufnehmen(3.0, 2, 0.002f);
        QVERIFY(p.warten([this] { return !p.ist(Fall::verarbeitet); }));
        QVERIFY(p.zustellungen.isEmpty());
        // The measured level stands in the middle of the line, so the line is found by its
        // beginning and checked at its end, with no need to know the exact value.
        const QString zeile = p.protokollZeile(QStringLiteral("Stille-Wache: Spitzenpegel "));
        QVERIFY(zeile.endsWith(QStringLiteral(" unter 0.01 — verworfen: 8 Zeichen")));
        // Silence is not worth another try, so the recording is not kept, unlike after blanks from
        // a recording with sound in whisperNurBlanksRettetDieAufnahme().
        QVERIFY(!gerettet());
        endphaseDauer(MacDiktatPhase::fehler(QStringLiteral("Nichts verstanden")), 1500);
    }

    void leeresErgebnis_data()
    {
        QTest::addColumn<QString>("motor");
        QTest::addColumn<int>("puffer");
        QTest::addColumn<double>("sekunden");
        QTest::addColumn<QString>("meldung");
        QTest::addColumn<int>("ms");
        QTest::addRow("nichts verstanden") << "apple" << 2 << 2.0 << "Nichts verstanden" << 1500;
        // Five seconds without a single buffer point to the microphone, so the message says so and
        // stays for 4 s.
        QTest::addRow("kein Ton") << "apple" << 0 << 5.0 << keinTon << 4000;
        // After half a second a missing buffer proves nothing yet, so the usual message is enough.
        QTest::addRow("kein Puffer, kurz") << "apple" << 0 << 0.5 << "Nichts verstanden" << 1500;
        // The same half second with Whisper chosen: the message names the length, but there is no
        // sound to keep and so no file to mention.
        QTest::addRow("Whisper, kein Puffer, kurz") << "whisper" << 0 << 0.5 << "Aufnahme zu kurz" << 1500;
        // The missing key is not mentioned here: without a buffer there is nothing that could have
        // been sent.
        QTest::addRow("Cloud ohne Schlüssel, kein Puffer") << "cloud" << 0 << 0.5 << "Nichts verstanden" << 1500;
    }

    void leeresErgebnis()
    {
        QFETCH(QString, motor);
        QFETCH(int, puffer);
        QFETCH(double, sekunden);
        QFETCH(QString, meldung);
        QFETCH(int, ms);
        p.neu(DiktatPruefstand::standardSkript(QString(), QString()));
        setzen(QStringLiteral("dictation_mode"), QStringLiteral("raw"));
        this->motor(motor);
        aufnehmen(sekunden, puffer);
        QVERIFY(p.warten([this] { return !p.ist(Fall::verarbeitet); }));
        QVERIFY(p.zustellungen.isEmpty());
        // The live text must be empty after the end, so nothing of a fruitless dictation stays
        // visible.
        QCOMPARE(p.c->liveText(), QString());
        // With no buffer at all the recogniser's finish is skipped instead of being left to run
        // into its deadline. The length is logged with one decimal: 5.0 becomes "5.0", 0.5 becomes
        // "0.5".
        if (puffer == 0)
            QVERIFY(p.imProtokoll(QStringLiteral("Abschluss übersprungen: kein einziger Puffer in ") +
                                  QString::number(sekunden, 'f', 1) +
                                  QStringLiteral(" s Aufnahme — der Analyzer hat nichts zu finalisieren")));
        QVERIFY(!gerettet());
        endphaseDauer(MacDiktatPhase::fehler(meldung), ms);
    }
};

WORTFANG_TEST_GUI_MAIN(TestMacDiktatAbschluss)
#include "tst_MacDiktatAbschluss.moc"
