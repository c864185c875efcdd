/*
 * Checks the text of the error report, the choice of the newest crash file, the shortening of its
 * contents and, with a real crashing child process, the path from signal to report. The first
 * tests build their own directories with chosen names and times; the last one reads the crash
 * folder that the child writes to.
 */
#include "TestMain.h"

#include "grund/DiagnoseLog.h"
#include "grund/Fehlerbericht.h"
#include "grund/Pfade.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <utime.h>

class TestFehlerbericht : public QObject {
    Q_OBJECT

    static void schreiben(const QString& pfad, const QByteArray& inhalt, qint64 mtime = 0)
    {
        // QVERIFY in this helper returns only from the helper: the test is marked as failed, but
        // its caller carries on.
        QFile f(pfad);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(inhalt);
        // Closed before the time is set, because a later flush would move the modification time
        // again.
        f.close();
        // With mtime 0 the file keeps the time of writing.
        if (mtime > 0) {
            utimbuf zeiten{mtime, mtime};
            QCOMPARE(::utime(QFile::encodeName(pfad).constData(), &zeiten), 0);
        }
    }

private Q_SLOTS:
    void berichtOhneAltesLogUndOhneAbsturz()
    {
        // Sets up the three sources: no older log, at least one line in the current log, and an
        // empty directory without crash files.
        QFile::remove(DiagnoseLog::vorherigeDatei());
        DiagnoseLog::schreiben(QStringLiteral("Test: Zeile"));
        QTemporaryDir leer;
        const QString text =
            Fehlerbericht::erstellen({{QStringLiteral("Version"), QStringLiteral("1.0 (7)")},
                                      {QStringLiteral("Mikrofon"), QStringLiteral("Standard")}},
                                     QDateTime::currentDateTime(), leer.path(), QStringLiteral("Wortfang"));
        // The head has a fixed order, with the caller's pairs in the order given between the
        // creation time and the system details.
        const QStringList zeilen = text.split(u'\n');
        QCOMPARE(zeilen.at(0), QStringLiteral("Wortfang-Fehlerbericht"));
        QVERIFY(zeilen.at(1).startsWith(QStringLiteral("Erstellt: ")));
        QCOMPARE(zeilen.at(2), QStringLiteral("Version: 1.0 (7)"));
        QCOMPARE(zeilen.at(3), QStringLiteral("Mikrofon: Standard"));
        QVERIFY(zeilen.at(4).startsWith(QStringLiteral("System: ")));
        QVERIFY(zeilen.at(5).startsWith(QStringLiteral("Chip: ")));
        QVERIFY(zeilen.at(6).startsWith(QStringLiteral("Modell: ")));
        // The closing bracket "[" ties the log's first entry directly to its heading.
        QVERIFY(text.contains(
            QStringLiteral("===== diagnose-alt.log =====\n(nicht vorhanden)\n\n===== diagnose.log =====\n[")));
        QVERIFY(text.contains(QStringLiteral("] Test: Zeile\n")));
        QVERIFY(text.endsWith(QStringLiteral("===== Letzter Absturzbericht =====\n(keiner von Wortfang in ") +
                              leer.path() + QStringLiteral(")\n")));
    }

    void neuesterBericht()
    {
        QTemporaryDir ordner;
        // Two decoys, one with the wrong prefix and one with the wrong suffix. At 3000 they are
        // newer than every real report below, so ignoring either filter would change the result.
        schreiben(ordner.filePath(QStringLiteral("Anderes-1.absturz")), "x", 3000);
        schreiben(ordner.filePath(QStringLiteral("Wortfang-a.txt")), "x", 3000);
        QVERIFY(!Fehlerbericht::neuesterAbsturzbericht(ordner.path(), QStringLiteral("Wortfang")));
        schreiben(ordner.filePath(QStringLiteral("Wortfang-2026-01-01.absturz")), "alt", 1000);
        schreiben(ordner.filePath(QStringLiteral("Wortfang-2026-01-02.absturz")), "b", 2000);
        // Same time as the file before, so the name decides and 01-03 wins over 01-02.
        schreiben(ordner.filePath(QStringLiteral("Wortfang-2026-01-03.absturz")), "c", 2000);
        QCOMPARE(Fehlerbericht::neuesterAbsturzbericht(ordner.path(), QStringLiteral("Wortfang")).value_or(QString()),
                 ordner.filePath(QStringLiteral("Wortfang-2026-01-03.absturz")));
    }

    void auszug_data()
    {
        QTest::addColumn<QByteArray>("inhalt");
        QTest::addColumn<int>("zeilen");
        QTest::addColumn<bool>("gekuerzt");
        QByteArray hundert;
        for (int i = 0; i < 100; ++i)
            hundert += "Zeile " + QByteArray::number(i) + '\n';
        QByteArray einundsechzig;
        // The newline goes before every line but the first, which gives exactly 61 lines and no
        // trailing one: the largest line count that stays whole.
        for (int i = 0; i < 61; ++i)
            einundsechzig += (i ? "\n" : "") + QByteArray("z");
        QTest::addRow("100 kurze Zeilen") << hundert << 61 << true;
        QTest::addRow("genau 61 ohne Zeilenende") << einundsechzig << 61 << false;
        // One line, but beyond the limit of 8192, so length alone must trigger the shortening.
        QTest::addRow("lang ohne Zeilen") << QByteArray(9000, 'a') << 1 << true;
    }
    void auszug()
    {
        QFETCH(QByteArray, inhalt);
        QFETCH(int, zeilen);
        QFETCH(bool, gekuerzt);
        QTemporaryDir ordner;
        const QString pfad = ordner.filePath(QStringLiteral("Wortfang-x.absturz"));
        schreiben(pfad, inhalt);
        const QString text = DiagnoseLog::absturzAuszug(pfad);
        // The marker starts with its own newline; cutting there keeps an extra empty line out of
        // the count below.
        const qsizetype marke = text.indexOf(QStringLiteral("\n… (gekürzt — die ganze Datei liegt unter "));
        QCOMPARE(marke >= 0, gekuerzt);
        const QString kopf = marke >= 0 ? text.left(marke) : text;
        QCOMPARE(kopf.split(u'\n').size(), zeilen);
        if (inhalt.size() > 8192)
            QCOMPARE(kopf.size(), 8192);
        // A missing file yields a text, not a failure.
        QCOMPARE(DiagnoseLog::absturzAuszug(ordner.filePath(QStringLiteral("fehlt"))),
                 QStringLiteral("(nicht lesbar)"));
    }

    void absturzSchreibtBericht()
    {
        // A child process installs the handler and crashes; the report must name the signal.
        QProcess kind;
        kind.start(QStringLiteral(ABSTURZ_PROGRAMM), {});
        QVERIFY(kind.waitForFinished(20000));
        QCOMPARE(kind.exitStatus(), QProcess::CrashExit);
        const auto bericht = Fehlerbericht::neuesterAbsturzbericht(Pfade::absturzOrdner(), QStringLiteral("Wortfang"));
        // Guards the dereference that follows.
        QVERIFY(bericht);
        const QString auszug = DiagnoseLog::absturzAuszug(*bericht);
        QVERIFY2(auszug.contains(QStringLiteral("Signal: 11 (SIGSEGV)")), qPrintable(auszug));
        QVERIFY(auszug.contains(QStringLiteral("Stapel:")));
        QVERIFY(auszug.contains(QStringLiteral("Prozess: Wortfang")));
    }
};

WORTFANG_TEST_MAIN(TestFehlerbericht)
#include "tst_Fehlerbericht.moc"
