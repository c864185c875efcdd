#include "TestMain.h"

#include "ErkennungsHilfen.h"
#include "audio/linux/ModellLeser.h"
#include "audio/linux/WhisperMotor.h"

#include <QTemporaryDir>

#include <whisper.h>

// The model reader splits large reads over several threads; whatever the split, whisper.cpp must
// get the file's bytes in order, see the end where its own reader does, and a file that ends too
// early must not pass for a model.
class TestModellLeser : public QObject {
    Q_OBJECT

    QTemporaryDir ordner;

    // Bytes that differ at every position, so a part read to the wrong place shows.
    static QByteArray muster(qsizetype laenge)
    {
        QByteArray b(laenge, Qt::Uninitialized);
        quint32 x = 2463534242u;
        for (qsizetype i = 0; i < laenge; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            b[i] = char(x);
        }
        return b;
    }

    QString datei(const QByteArray& inhalt)
    {
        static int n = 0;
        const QString pfad = ordner.filePath(QStringLiteral("modell-%1.bin").arg(++n));
        QFile f(pfad);
        if (!f.open(QIODevice::WriteOnly) || f.write(inhalt) != inhalt.size())
            return {};
        return pfad;
    }

private Q_SLOTS:
    void lesenInTeilen_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<QList<int>>("schritte");
        const qsizetype mb = 1 << 20;
        // Small header fields, a read just under the split, large reads with a ragged last part.
        const QList<int> gemischt{4, 4, 4, 12, int(2 * mb - 1), int(3 * mb + 777), 4, int(5 * mb), 31};
        QTest::newRow("ein Thread") << 1 << gemischt;
        QTest::newRow("vier Threads") << 4 << gemischt;
        QTest::newRow("eine große Lesung") << 3 << QList<int>{int(9 * mb + 5)};
        QTest::newRow("viele kleine Felder") << 4 << QList<int>(60000, 7);
    }

    void lesenInTeilen()
    {
        QFETCH(int, threads);
        QFETCH(QList<int>, schritte);
        qsizetype summe = 0;
        for (int s : schritte)
            summe += s;
        const QByteArray inhalt = muster(summe);
        auto leser = ModellLeser::oeffnen(datei(inhalt), threads);
        QVERIFY(leser);
        whisper_model_loader l = leser->loader();
        qsizetype pos = 0;
        for (int s : schritte) {
            QByteArray ziel(s, '\xAA');
            QCOMPARE(l.read(l.context, ziel.data(), std::size_t(s)), std::size_t(s));
            QVERIFY2(ziel == inhalt.mid(pos, s), qPrintable(QStringLiteral("Lesung ab %1").arg(pos)));
            QVERIFY(!l.eof(l.context));
            pos += s;
        }
        // whisper.cpp's closing probe: three header fields past the end, then the question.
        for (int i = 0; i < 3; ++i) {
            std::int32_t feld = -1;
            l.read(l.context, &feld, sizeof feld);
            QCOMPARE(feld, 0);
        }
        QVERIFY(l.eof(l.context));
        QVERIFY(!leser->abgeschnitten());
    }

    void dateiEndetZuFrueh_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("lesung"); // read from the start of a 3 MiB + 10 B file
        QTest::addColumn<int>("danach"); // then one more read of this size
        const int drei = 3 << 20;
        QTest::newRow("große Lesung über das Ende") << 4 << drei + 100 << 0;
        QTest::newRow("kleine Lesung über das Ende") << 1 << drei + 14 << 0;
        QTest::newRow("Gewichte nach dem Ende") << 4 << drei + 10 << 4096;
    }

    void dateiEndetZuFrueh()
    {
        QFETCH(int, threads);
        QFETCH(int, lesung);
        QFETCH(int, danach);
        const QByteArray inhalt = muster((3 << 20) + 10);
        auto leser = ModellLeser::oeffnen(datei(inhalt), threads);
        QVERIFY(leser);
        whisper_model_loader l = leser->loader();
        QByteArray ziel(lesung, '\xAA');
        l.read(l.context, ziel.data(), std::size_t(lesung));
        QVERIFY(ziel.startsWith(inhalt));
        QCOMPARE(ziel.mid(inhalt.size()), QByteArray(lesung - inhalt.size(), '\0'));
        if (danach > 0) {
            QByteArray rest(danach, '\xAA');
            l.read(l.context, rest.data(), std::size_t(danach));
            QCOMPARE(rest, QByteArray(danach, '\0'));
        }
        QVERIFY(l.eof(l.context));
        QVERIFY(leser->abgeschnitten());
    }

    void keineDatei()
    {
        QVERIFY(!ModellLeser::oeffnen(ordner.filePath(QStringLiteral("fehlt.bin")), 4));
        QVERIFY(!ModellLeser::oeffnen(ordner.path(), 4)); // a folder is no model
    }

    void motorLaedtGanzesModellUndWeistAbgeschnittenesAb()
    {
        QFile quelle(ErkennungsHilfen::testmodell());
        QVERIFY(quelle.open(QIODevice::ReadOnly));
        const QByteArray modell = quelle.readAll();
        QVERIFY(modell.size() > 1024);

        const auto ganz = WhisperMotor::laden(datei(modell));
        QVERIFY2(ganz, qPrintable(ganz ? QString() : ganz.error()));
        QVERIFY((*ganz)->mehrsprachig());

        // Cut inside the last weights: whisper.cpp's own reader would take this for a model.
        const auto kurz = WhisperMotor::laden(datei(modell.left(modell.size() - 100)));
        QVERIFY(!kurz);
        QCOMPARE(kurz.error(), QStringLiteral("Modelldatei ist unvollständig"));

        const auto fehlt = WhisperMotor::laden(ordner.filePath(QStringLiteral("fehlt.bin")));
        QVERIFY(!fehlt);
        QCOMPARE(fehlt.error(), QStringLiteral("Modelldatei nicht lesbar"));
    }
};

WORTFANG_TEST_MAIN(TestModellLeser)
#include "tst_ModellLeser.moc"
