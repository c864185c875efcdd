#include "TestMain.h"

#include "grund/DiagnoseLog.h"
#include "grund/Fehlerbericht.h"
#include "grund/HauptthreadWache.h"
#include "grund/Pfade.h"

#include <QProcess>

using namespace std::chrono_literals;
using HauptthreadWache::Logik;

class TestHauptthreadWache : public QObject {
    Q_OBJECT

    static constexpr auto t0 = std::chrono::nanoseconds(1000s);
    static bool ohneDebugger() { return false; }
    static bool mitDebugger() { return true; }

private Q_SLOTS:
    void antwortInnerhalbFuenfSekundenBleibtStill()
    {
        Logik l;
        QVERIFY(l.tick(t0, ohneDebugger).pingSenden);
        QVERIFY(!l.antwortVerbuchen(t0, t0 + 10ms));
        const auto s = l.tick(t0 + 5s, ohneDebugger);
        QVERIFY(s.pingSenden); // idle again: a new ping goes out
        QVERIFY(!s.logZeile);
    }

    void meldungEinmalUndErholung()
    {
        Logik l;
        l.tick(t0, ohneDebugger);
        QVERIFY(!l.tick(t0 + 5s, ohneDebugger).logZeile); // exactly 5 s is not more than 5 s
        const auto bericht = l.tick(t0 + 10s + 250ms, ohneDebugger);
        QCOMPARE(bericht.logZeile.value_or(QString()),
                 QStringLiteral("Hauptthread-Wache: Hauptqueue seit 10 s ohne Antwort — kein Stapel im Release — den "
                                "liefert der Absturzbericht, falls es 180 s werden"));
        QVERIFY(!bericht.pingSenden);
        QVERIFY(!l.tick(t0 + 15s, ohneDebugger).logZeile); // once per hang
        QCOMPARE(l.antwortVerbuchen(t0, t0 + 42400ms).value_or(QString()),
                 QStringLiteral("Hauptthread-Wache: Hauptqueue antwortet wieder nach 42 s"));
        QVERIFY(!l.offenerPing());
    }

    void beendenNach180Sekunden()
    {
        Logik l;
        l.tick(t0, ohneDebugger);
        l.tick(t0 + 10s, ohneDebugger);
        QVERIFY(!l.tick(t0 + 180s, ohneDebugger).beenden);
        const auto s = l.tick(t0 + 185s, ohneDebugger);
        QVERIFY(s.beenden);
        QCOMPARE(s.logZeile.value_or(QString()),
                 QStringLiteral("Hauptthread-Wache: Hauptqueue seit 185 s ohne Antwort — Wortfang beendet sich, damit "
                                "der nächste Start frisch beginnt"));
    }

    void ersterBlickNachSchlafSofortBeenden()
    {
        Logik l;
        l.tick(t0, ohneDebugger);
        QVERIFY(l.tick(t0 + 600s, ohneDebugger).beenden);
    }

    void debuggerVerhindertBeendenUndMeldetEinmal()
    {
        Logik l;
        l.tick(t0, mitDebugger);
        const auto erste = l.tick(t0 + 200s, mitDebugger);
        QVERIFY(!erste.beenden);
        QCOMPARE(erste.logZeile.value_or(QString()),
                 QStringLiteral("Hauptthread-Wache: Hauptqueue seit 200 s ohne Antwort — Debugger hängt dran, kein "
                                "Selbstabbruch"));
        QVERIFY(!l.tick(t0 + 205s, mitDebugger).logZeile);
        // No 5 s report was written (the first look was already past 180 s): no recovery line.
        QVERIFY(!l.antwortVerbuchen(t0, t0 + 210s));
        // A second hang may write the note again.
        l.tick(t0 + 300s, mitDebugger);
        QVERIFY(l.tick(t0 + 500s, mitDebugger).logZeile);
    }

    // The watchdog ends a hung program from its own thread; the crash report, as far as the error
    // report quotes it, must still show where the main thread hangs.
    void berichtZeigtDenHaengendenHauptthread()
    {
        QProcess kind;
        kind.start(QStringLiteral(HAENGENDER_HAUPTTHREAD), {});
        QVERIFY(kind.waitForFinished(30000));
        QCOMPARE(kind.exitStatus(), QProcess::CrashExit);
        QVERIFY2(kind.readAllStandardError().contains("Hauptthread-Wache: Test"), "qFatal ohne die letzte Zeile");
        const auto bericht = Fehlerbericht::neuesterAbsturzbericht(Pfade::absturzOrdner(), QStringLiteral("Wortfang"));
        QVERIFY(bericht);
        const QString auszug = DiagnoseLog::absturzAuszug(*bericht);
        QVERIFY2(auszug.contains(QStringLiteral("Signal: 6 (SIGABRT)")), qPrintable(auszug));
        const qsizetype haupt = auszug.indexOf(QStringLiteral("\nHauptthread:\n"));
        const qsizetype eigener = auszug.indexOf(QStringLiteral("\nStapel:\n"));
        QVERIFY2(haupt > 0 && eigener > haupt, qPrintable(auszug));
        QVERIFY2(auszug.mid(haupt, eigener - haupt).contains(QStringLiteral("hauptthreadHaengtFest")),
                 qPrintable(auszug));
    }

    void debuggerErkennung()
    {
        // Under ctest no tracer is attached; under gdb this test is moot.
        QCOMPARE(HauptthreadWache::debuggerHaengtDran(), false);
    }
};

WORTFANG_TEST_MAIN(TestHauptthreadWache)
#include "tst_HauptthreadWache.moc"
