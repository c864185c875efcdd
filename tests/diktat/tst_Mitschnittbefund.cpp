#include "TestMain.h"

#include "diktat/Mitschnittbefund.h"

#include <QTest>

#include <optional>

using Ursache = Mitschnittbefund::Ursache;
using Stoerung = Mitschnittbefund::Stoerung;

Q_DECLARE_METATYPE(std::optional<Mitschnittbefund::Stoerung>)

namespace {

std::optional<Stoerung> beendet(Ursache ursache)
{
    return Stoerung{ursache, true};
}

std::optional<Stoerung> bemerkt(Ursache ursache)
{
    return Stoerung{ursache, false};
}

} // namespace

// What the finish tells about a recording file against the recording: the file's summary (seconds
// held, buffers lost and whether the disk was full), the recording's length and what the audio chain
// noted, weighed into "complete or not" and the one sentence the user reads.
class TestMitschnittbefund : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void befund_data()
    {
        QTest::addColumn<double>("dateiSekunden");
        QTest::addColumn<int>("schreibfehler");
        QTest::addColumn<int>("formatAbweichungen");
        QTest::addColumn<bool>("speicherVoll");
        QTest::addColumn<double>("dauer");
        QTest::addColumn<std::optional<Stoerung>>("stoerung");
        QTest::addColumn<bool>("unvollstaendig");
        QTest::addColumn<QString>("satz");    // empty where the file is complete
        QTest::addColumn<double>("fehlzeit"); // s the chain's streams ran without samples

        const std::optional<Stoerung> keine;
        // The user stopped in the instant before the chain heard of the loss: the file still names it.
        QTest::addRow("40 Schreibfehler, Platte voll, Stopp vor der Kette")
            << 3.0 << 40 << 0 << true << 8.0 << keine << true
            << "Aufnahme unvollständig — 5 s nicht aufgenommen (Speicherplatz voll)." << 0.0;
        QTest::addRow("Platte voll, von der Kette beendet")
            << 3.0 << 40 << 0 << true << 8.0 << beendet(Ursache::speicherVoll) << true
            << "Speicherplatz voll — die Aufnahme endete nach 8 s, davon 5 s nicht aufgenommen." << 0.0;
        QTest::addRow("Platte voll, beendet, der Rest im letzten Fragment")
            << 3.2 << 3 << 0 << true << 4.4 << beendet(Ursache::speicherVoll) << true
            << "Speicherplatz voll — die Aufnahme endete nach 4 s." << 0.0;
        // Nothing reached the file: a length would say nothing, the cause says everything.
        QTest::addRow("Platte schon beim Drücken voll")
            << 0.0 << 1 << 0 << true << 0.1 << beendet(Ursache::speicherVoll) << true
            << "Speicherplatz voll — nichts aufgenommen." << 0.0;
        QTest::addRow("Platte schon beim Drücken voll, Stopp vor der Kette")
            << 0.0 << 2 << 0 << true << 0.3 << keine << true << "Speicherplatz voll — nichts aufgenommen." << 0.0;
        QTest::addRow("Datei nicht schreibbar, Platte nicht voll")
            << 5.0 << 2 << 0 << false << 6.0 << keine << true
            << "Aufnahme unvollständig — 1 s nicht aufgenommen (Aufnahmedatei nicht schreibbar)." << 0.0;
        // What the chain saw first is the cause, not what the file went through after it.
        QTest::addRow("Kette nennt den Tonserver vor der Datei")
            << 4.0 << 6 << 0 << true << 9.0 << bemerkt(Ursache::tonserverWeg) << true
            << "Aufnahme unvollständig — 5 s nicht aufgenommen (Tonserver weggefallen)." << 0.0;
        QTest::addRow("Mikrofon weggefallen, kurz nach dem Drücken")
            << 1.8 << 0 << 0 << false << 1.9 << beendet(Ursache::mikrofonWeg) << true
            << "Mikrofon weggefallen — die Aufnahme endete nach 2 s." << 0.0;
        QTest::addRow("Mikrofon ersetzt, Lücke beim Wechsel")
            << 6.0 << 0 << 0 << false << 9.4 << bemerkt(Ursache::mikrofonWeg) << true
            << "Aufnahme unvollständig — 3 s nicht aufgenommen (Mikrofon weggefallen)." << 0.0;
        QTest::addRow("Lücke ohne bekannte Ursache") << 5.0 << 0 << 0 << false << 8.0 << keine << true
                                                     << "Aufnahme unvollständig — 3 s nicht aufgenommen." << 0.0;
        QTest::addRow("ein verlorener Puffer, kaum Lücke")
            << 7.9 << 1 << 0 << false << 8.0 << keine << true
            << "Aufnahme unvollständig — 1 s nicht aufgenommen (Aufnahmedatei nicht schreibbar)." << 0.0;
        QTest::addRow("vollständig") << 7.5 << 0 << 0 << false << 8.0 << keine << false << QString() << 0.0;
        // Time ran and no samples came, whoever made nothing (a server that stood still and did not
        // make up for it, a source suspended): the user spoke then, and the file lacks it.
        QTest::addRow("Tonserver stand still, Lücke")
            << 5.5 << 0 << 0 << false << 8.0 << bemerkt(Ursache::tonserverWeg) << true
            << "Aufnahme unvollständig — 3 s nicht aufgenommen (Tonserver weggefallen)." << 2.5;
        QTest::addRow("Tonserver stand still, unbemerkt") << 5.5 << 0 << 0 << false << 8.0 << keine << true
                                                          << "Aufnahme unvollständig — 3 s nicht aufgenommen." << 2.5;
        // The chain saw its stream run without samples: a gap is no start latency then, told from
        // half a second on.
        QTest::addRow("Quelle 1 s ausgesetzt") << 7.0 << 0 << 0 << false << 8.0 << keine << true
                                               << "Aufnahme unvollständig — 1 s nicht aufgenommen." << 1.0;
        QTest::addRow("Quelle 0,8 s ausgesetzt, Ende nach dem Stopp mitgenommen")
            << 7.4 << 0 << 0 << false << 8.0 << keine << true << "Aufnahme unvollständig — 1 s nicht aufgenommen."
            << 0.8;
        QTest::addRow("Quelle 4 s ausgesetzt, danach neu gebaut")
            << 4.2 << 0 << 0 << false << 8.5 << keine << true << "Aufnahme unvollständig — 4 s nicht aufgenommen."
            << 4.1;
        // What a stream's latency leaves is no gap, and a shortfall the chain did not see stays within
        // the start's allowance.
        QTest::addRow("Latenz der Kette, nichts fehlt")
            << 8.05 << 0 << 0 << false << 8.0 << keine << false << QString() << 0.15;
        QTest::addRow("Lücke gesehen, Datei hat sie doch")
            << 7.9 << 0 << 0 << false << 8.0 << keine << false << QString() << 0.9;
        QTest::addRow("kurze Fehlzeit, kleine Lücke")
            << 7.6 << 0 << 0 << false << 8.0 << keine << false << QString() << 0.4;
        // After an interruption the chain knows of, a gap is no start latency: it is told from half a
        // second on.
        QTest::addRow("Tonserver neu gestartet, eine Sekunde weg")
            << 7.0 << 0 << 0 << false << 8.2 << bemerkt(Ursache::tonserverWeg) << true
            << "Aufnahme unvollständig — 1 s nicht aufgenommen (Tonserver weggefallen)." << 0.0;
        QTest::addRow("Tonserver kurz weg, kaum Lücke")
            << 7.7 << 0 << 0 << false << 8.0 << bemerkt(Ursache::tonserverWeg) << false << QString() << 0.0;
        QTest::addRow("Ende nie geliefert")
            << 7.8 << 0 << 0 << false << 8.0 << std::optional(Stoerung{Ursache::tonserverWeg, false, true}) << true
            << "Aufnahme unvollständig — 1 s nicht aufgenommen (Tonserver weggefallen)." << 0.0;
        // A cause is named for what went missing after it, not for a gap before it (a new microphone
        // slow to begin, then the server hangs).
        QTest::addRow("Lücke vor der Störung")
            << 4.8 << 0 << 0 << false << 6.5 << std::optional(Stoerung{Ursache::tonserverWeg, false, false, 1.6})
            << true << "Aufnahme unvollständig — 2 s nicht aufgenommen." << 1.6;
        QTest::addRow("Lücke nach der Störung")
            << 4.8 << 0 << 0 << false << 6.5 << std::optional(Stoerung{Ursache::tonserverWeg, false, false, 0.2})
            << true << "Aufnahme unvollständig — 2 s nicht aufgenommen (Tonserver weggefallen)." << 1.6;
        QTest::addRow("Lücke genau an der Grenze")
            << 6.0 << 0 << 0 << false << 8.0 << keine << false << QString() << 0.0;
    }

    void befund()
    {
        QFETCH(double, dateiSekunden);
        QFETCH(int, schreibfehler);
        QFETCH(int, formatAbweichungen);
        QFETCH(bool, speicherVoll);
        QFETCH(double, dauer);
        QFETCH(std::optional<Stoerung>, stoerung);
        QFETCH(bool, unvollstaendig);
        QFETCH(QString, satz);
        QFETCH(double, fehlzeit);
        DictationAudioFile::Bilanz bilanz;
        bilanz.url = QStringLiteral("/tmp/diktat-X.m4a");
        bilanz.sekunden = dateiSekunden;
        bilanz.schreibfehler = schreibfehler;
        bilanz.formatAbweichungen = formatAbweichungen;
        bilanz.geschriebenePuffer = int(dateiSekunden * 12);
        bilanz.speicherVoll = speicherVoll;
        const Mitschnittbefund befund = Mitschnittbefund::pruefen(bilanz, dauer, stoerung, fehlzeit);
        QCOMPARE(befund.unvollstaendig(), unvollstaendig);
        QCOMPARE(befund.leer(), dateiSekunden <= 0);
        QCOMPARE(befund.vorzeitigBeendet(), stoerung && stoerung->beendet);
        if (unvollstaendig)
            QCOMPARE(befund.satz(), satz);
    }
};

WORTFANG_TEST_MAIN(TestMitschnittbefund)
#include "tst_Mitschnittbefund.moc"
