/*
 * Sends text through the static functions of DiagnoseLog and checks what then stands in the log
 * files on disk. Tests write with schreiben() and read back with inhalt(); schreibeDatei() plants
 * files of a chosen size for the rotation cases. Qt Test calls init() before each test function
 * and each data row, so a test finds neither a current nor a previous file. Secrets handed to the
 * log outlive that cleanup, which makes the row order of the masking tests matter. The
 * fehlerKern() rows need no file: they turn a parsed error body into a short text.
 */
#include "TestMain.h"
#include "TestTresor.h"

#include "grund/DiagnoseLog.h"
#include "grund/Keychain.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QThread>

class TestDiagnoseLog : public QObject {
    Q_OBJECT

    static QByteArray inhalt(const QString& pfad)
    {
        QFile f(pfad);
        // A file that can't be opened reads as empty, so a missing log fails the checks that
        // expect text.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void schreibeDatei(const QString& pfad, const QByteArray& bytes)
    {
        // The QFile flushes and closes when it leaves scope, so the log meets the full size on its
        // next write. A failed QVERIFY returns from this helper alone; the calling test runs on.
        QFile f(pfad);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static void aufraeumen()
    {
        QFile::remove(DiagnoseLog::aktuelleDatei());
        QFile::remove(DiagnoseLog::vorherigeDatei());
        // QFile::remove() doesn't delete a directory, and gescheiterteUmbenennungBehaeltDasLog()
        // leaves one with a file in it at this path. Left there, it would block the rotation of
        // later tests.
        QDir(DiagnoseLog::vorherigeDatei()).removeRecursively();
    }

private Q_SLOTS:
    void init() { aufraeumen(); }

    void ersteZeileLegtOrdnerUndDateiAn()
    {
        // The whole folder goes, not just the file, so schreiben() has to create both.
        QDir(QFileInfo(DiagnoseLog::aktuelleDatei()).path()).removeRecursively();
        DiagnoseLog::schreiben(QStringLiteral("Test: erste Zeile"));
        const QByteArray zeilen = inhalt(DiagnoseLog::aktuelleDatei());
        // The stamp has whole seconds and ends in Z. Without the multiline option ^ matches at the
        // very start, so nothing may precede the entry.
        static const QRegularExpression form(
            QStringLiteral(R"(^\[\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}Z\] Test: erste Zeile\n$)"));
        QVERIFY2(form.match(QString::fromUtf8(zeilen)).hasMatch(), zeilen.constData());
        QVERIFY(DiagnoseLog::aktuelleDatei().endsWith(QStringLiteral("/Wortfang/diagnose.log")));
        QVERIFY(DiagnoseLog::vorherigeDatei().endsWith(QStringLiteral("/Wortfang/diagnose-alt.log")));
    }

    void zeilenumbruchBleibtUnveraendert()
    {
        DiagnoseLog::schreiben(QStringLiteral("a\nb — ü"));
        const QString text = QString::fromUtf8(inhalt(DiagnoseLog::aktuelleDatei()));
        QVERIFY(text.endsWith(QStringLiteral("] a\nb — ü\n")));
        // A line break inside a message starts no new entry: the second line carries no stamp of
        // its own, hence a single bracket.
        QCOMPARE(text.count(u'['), 1);
    }

    void rotation_data()
    {
        QTest::addColumn<int>("groesse");
        QTest::addColumn<bool>("rotiert");
        // What counts is the size found before the new line is added. At exactly groessenGrenze
        // the line is still appended, although the file is over the limit afterwards; one byte
        // more and the old content moves away first.
        QTest::addRow("genau an der Grenze") << int(DiagnoseLog::groessenGrenze) << false;
        QTest::addRow("ein Byte darüber") << int(DiagnoseLog::groessenGrenze + 1) << true;
    }
    void rotation()
    {
        QFETCH(int, groesse);
        QFETCH(bool, rotiert);
        const QByteArray alt(groesse, 'x');
        // The older file has content of its own so that both outcomes show: a rotation replaces it
        // with alt, an append leaves it as it was.
        schreibeDatei(DiagnoseLog::vorherigeDatei(), "ganz alt\n");
        schreibeDatei(DiagnoseLog::aktuelleDatei(), alt);
        DiagnoseLog::schreiben(QStringLiteral("neu"));
        const QByteArray jetzt = inhalt(DiagnoseLog::aktuelleDatei());
        if (rotiert) {
            QVERIFY(jetzt.startsWith('[') && jetzt.endsWith("] neu\n"));
            QCOMPARE(jetzt.count('\n'), 1);
            QCOMPARE(inhalt(DiagnoseLog::vorherigeDatei()), alt);
        } else {
            // alt ends without a line break, so the new entry follows directly after the last x.
            QVERIFY(jetzt.startsWith(alt) && jetzt.endsWith("] neu\n"));
            QCOMPARE(inhalt(DiagnoseLog::vorherigeDatei()), QByteArray("ganz alt\n"));
        }
    }

    void rotationOhneAlteDatei()
    {
        // init() has removed the previous file, so the rotation has to work with nothing there to
        // replace.
        schreibeDatei(DiagnoseLog::aktuelleDatei(), QByteArray(DiagnoseLog::groessenGrenze + 10, 'y'));
        DiagnoseLog::schreiben(QStringLiteral("neu"));
        QCOMPARE(inhalt(DiagnoseLog::vorherigeDatei()).size(), DiagnoseLog::groessenGrenze + 10);
        QVERIFY(inhalt(DiagnoseLog::aktuelleDatei()).endsWith("] neu\n"));
    }

    void gescheiterteUmbenennungBehaeltDasLog()
    {
        // A folder in the way of "diagnose-alt.log" makes the move fail; the old lines must stay.
        const QByteArray alt(DiagnoseLog::groessenGrenze + 5, 'z');
        schreibeDatei(DiagnoseLog::aktuelleDatei(), alt);
        QVERIFY(QDir().mkpath(DiagnoseLog::vorherigeDatei()));
        // The file inside keeps the directory from being removed as an empty one.
        schreibeDatei(DiagnoseLog::vorherigeDatei() + QStringLiteral("/blockiert"), "x");
        DiagnoseLog::schreiben(QStringLiteral("trotzdem"));
        const QByteArray jetzt = inhalt(DiagnoseLog::aktuelleDatei());
        // Keeping the old lines ranks above the size limit: after the failed move the new line is
        // appended to the oversized file.
        QVERIFY(jetzt.startsWith(alt));
        QVERIFY(jetzt.endsWith("] trotzdem\n"));
    }

    void gleichzeitigeSchreiberGebenGanzeZeilen()
    {
        constexpr int threads = 8;
        constexpr int jeThread = 200;
        QList<QThread*> liste;
        for (int t = 0; t < threads; ++t) {
            // t is captured by value because the loop goes on changing it; jeThread is constexpr
            // and needs no capture.
            liste.append(QThread::create([t] {
                for (int i = 0; i < jeThread; ++i)
                    DiagnoseLog::schreiben(QStringLiteral("Faden %1 Zeile %2 ").arg(t).arg(i) + QString(40, u'#'));
            }));
        }
        for (QThread* th : liste)
            th->start();
        for (QThread* th : liste) {
            // QThread::create() leaves ownership with the caller, and a QThread must not be
            // destroyed while it runs. Waiting also makes sure that the lines are written before
            // the file is read.
            th->wait();
            delete th;
        }
        const QList<QByteArray> zeilen = inhalt(DiagnoseLog::aktuelleDatei()).split('\n');
        // Each entry ends in a line break, so split() yields one empty piece after the last: 8 *
        // 200 + 1 = 1601. This needs the run to stay within groessenGrenze, as a rotation would
        // carry lines off; at no more than 82 bytes each, 1600 lines come to about 131 kB.
        QCOMPARE(zeilen.size(), threads * jeThread + 1);
        static const QRegularExpression form(QStringLiteral(R"(^\[[^\]]+\] Faden \d Zeile \d+ #{40}$)"));
        // Stops before the empty last piece. The order of the lines is left open, and the single
        // \d for the thread number holds up to ten threads.
        for (qsizetype i = 0; i + 1 < zeilen.size(); ++i)
            QVERIFY2(form.match(QString::fromUtf8(zeilen.at(i))).hasMatch(), zeilen.at(i).constData());
    }

    // A secret the program holds is masked in every line, whatever built the line: a key keeps its
    // first four characters, any other secret shows nothing of itself. Secrets stay remembered from
    // row to row, as in the program.
    void geheimnisseNachWert_data()
    {
        QTest::addColumn<QString>("geheimnis");
        QTest::addColumn<QString>("meldung");
        QTest::addColumn<QString>("erwartet");
        QTest::addRow("Schlüssel") << QStringLiteral("sk-kurz-12345") << QStringLiteral("key sk-kurz-12345 abgelehnt")
                                   << QStringLiteral("key sk-k… abgelehnt");
        QTest::addRow("Passwort") << QStringLiteral("Sommer2026!") << QStringLiteral("WebDAV: Sommer2026! falsch")
                                  << QStringLiteral("WebDAV: … falsch");
        QTest::addRow("kurzer Schlüssel ohne Form")
            << QStringLiteral("q8s7d6f5") << QStringLiteral("Token q8s7d6f5.") << QStringLiteral("Token ….");
        QTest::addRow("mehrmals in einer Zeile")
            << QStringLiteral("Geheim99") << QStringLiteral("a Geheim99 b Geheim99") << QStringLiteral("a … b …");
        // "Sommer2026!" is still remembered from the row above. Were it replaced first, "…-Zusatz"
        // would be left over, so the longer secret has to be masked as a whole.
        QTest::addRow("enthält ein früheres") << QStringLiteral("Sommer2026!-Zusatz")
                                              << QStringLiteral("a Sommer2026!-Zusatz b") << QStringLiteral("a … b");
        // Three characters are too few to be masked, while the eight of "Geheim99" are enough.
        QTest::addRow("zu kurz, um zu zählen")
            << QStringLiteral("abc") << QStringLiteral("abc bleibt") << QStringLiteral("abc bleibt");
    }
    void geheimnisseNachWert()
    {
        QFETCH(QString, geheimnis);
        QFETCH(QString, meldung);
        QFETCH(QString, erwartet);
        DiagnoseLog::geheimnisMerken(geheimnis);
        DiagnoseLog::schreiben(meldung);
        const QString text = QString::fromUtf8(inhalt(DiagnoseLog::aktuelleDatei()));
        QVERIFY2(text.endsWith(QStringLiteral("] ") + erwartet + u'\n'), qPrintable(text));
    }

    // What the secret store hands out or takes in is a secret for the log from then on, whatever
    // line it later turns up in; the token's expiry time is none.
    void schluesselbundWerteMaskiert_data()
    {
        QTest::addColumn<QString>("konto");
        QTest::addColumn<QString>("wert");
        QTest::addColumn<bool>("gespeichert"); // else read
        QTest::addColumn<bool>("maskiert");
        QTest::addRow("Schlüssel gelesen")
            << Keychain::cloudKonto() << QStringLiteral("sk-gelesen-4711") << false << true;
        QTest::addRow("Passwort gespeichert")
            << Keychain::webdavKonto() << QStringLiteral("pw-gespeichert") << true << true;
        QTest::addRow("Token gelesen") << Keychain::chatgptZugangKonto() << QStringLiteral("tok.en.wert") << false
                                       << true;
        // The account decides here, not the look of the value. Each row has its own value because
        // a masked one stays masked for the rest of the process.
        QTest::addRow("Ablauf bleibt") << Keychain::chatgptAblaufKonto() << QStringLiteral("1767225600") << false
                                       << false;
    }
    void schluesselbundWerteMaskiert()
    {
        QFETCH(QString, konto);
        QFETCH(QString, wert);
        QFETCH(bool, gespeichert);
        QFETCH(bool, maskiert);
        TestTresor tresor;
        const Keychain::TresorErsatz ersatz(tresor);
        if (gespeichert) {
            Keychain::speichern(wert, konto);
        } else {
            // Filling the map directly bypasses Keychain, so it is the lesen() call in the next
            // check that makes the value known to the log.
            tresor.eintraege.insert(konto, wert.toUtf8());
            QCOMPARE(Keychain::lesen(konto), std::optional(wert));
        }
        DiagnoseLog::schreiben(QStringLiteral("Antwort: ") + wert);
        QCOMPARE(QString::fromUtf8(inhalt(DiagnoseLog::aktuelleDatei())).contains(wert), !maskiert);
    }

    void fehlerKern_data()
    {
        QTest::addColumn<QByteArray>("koerper");
        QTest::addColumn<QString>("erwartet");
        QTest::addRow("kein Objekt") << QByteArray() << QStringLiteral("ohne Code");
        QTest::addRow("error mit null param")
            << QByteArray(
                   R"({"error":{"code":"invalid_api_key","type":"auth_error","param":null,"message":"Bad key"}})")
            << QStringLiteral("code=invalid_api_key type=auth_error");
        // Both nested objects contribute, error before detail, and the outer status is then left
        // out. QJsonObject sorts its keys, so "status" before "code" is an order fehlerKern() sets
        // itself.
        QTest::addRow("error und detail, oben ignoriert")
            << QByteArray(R"({"error":{"code":"x"},"detail":{"status":"quota_exceeded","code":7},"status":500})")
            << QStringLiteral("code=x status=quota_exceeded code=7");
        QTest::addRow("status als Zahl") << QByteArray(R"({"status":429})") << QStringLiteral("status=429");
        QTest::addRow("oben code type status")
            << QByteArray(R"({"code":"a","type":"b","status":"c"})") << QStringLiteral("code=a type=b status=c");
        // A space, a colon, an umlaut and a length of 65 each rule a value out, which leaves
        // nothing to report.
        QTest::addRow("Leerzeichen, Doppelpunkt, Umlaut, zu lang")
            << QByteArray(R"({"error":{"code":"a b","type":"x:y","param":"Grüße"},"status":")" + QByteArray(65, 'q') +
                          R"("})")
            << QStringLiteral("ohne Code");
        QTest::addRow("genau 64 Zeichen") << QByteArray(R"({"code":")" + QByteArray(64, 'q') + R"("})")
                                          << (QStringLiteral("code=") + QString(64, u'q'));
        QTest::addRow("Bruchzahl und Liste zählen nicht")
            << QByteArray(R"({"code":1.5,"type":["a"],"status":true})") << QStringLiteral("ohne Code");
        QTest::addRow("error ist Text, dann oben")
            << QByteArray(R"({"error":"boom","code":"c1"})") << QStringLiteral("code=c1");
    }
    void fehlerKern()
    {
        QFETCH(QByteArray, koerper);
        QFETCH(QString, erwartet);
        // An empty body stands for no object at all, which differs from an object without fields.
        std::optional<QJsonObject> objekt;
        if (!koerper.isEmpty())
            objekt = QJsonDocument::fromJson(koerper).object();
        QCOMPARE(DiagnoseLog::fehlerKern(objekt), erwartet);
    }
};

WORTFANG_TEST_MAIN(TestDiagnoseLog)
#include "tst_DiagnoseLog.moc"
