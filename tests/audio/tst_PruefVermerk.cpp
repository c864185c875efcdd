// The checksum note beside a model: used while the file keeps its size and time, never trusted
// beyond them, and never for another expected checksum.
#include "KleinesDateisystem.h"
#include "LogLeser.h"
#include "TestMain.h"
#include "audio/PruefVermerk.h"
#include "audio/Pruefsumme.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

namespace {

const QByteArray inhalt = QByteArray(300000, 'w') + QByteArrayLiteral("ende");

QByteArray sha1Von(const QByteArray& b)
{
    return QCryptographicHash::hash(b, QCryptographicHash::Sha1).toHex();
}

bool schreiben(const QString& pfad, const QByteArray& daten, const QDateTime& zeit)
{
    QFile f(pfad);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(daten) != daten.size())
        return false;
    f.close();
    QFile z(pfad);
    return z.open(QIODevice::ReadWrite) && z.setFileTime(zeit, QFileDevice::FileModificationTime);
}

} // namespace

class TestPruefVermerk : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // First: without root a user namespace is only granted while the process has one thread.
    void vollePlatteBehaeltDenVermerk()
    {
        KleinesDateisystem platte;
        if (!platte.bereit())
            QSKIP(qPrintable(platte.grund()));
        const QString modell = platte.pfad() + QStringLiteral("/ggml-klein.bin");
        const QByteArray klein = inhalt.left(20000);
        QVERIFY(schreiben(modell, klein, QDateTime::currentDateTime().addSecs(-60)));
        PruefVermerk::merken(modell, sha1Von(klein));
        QFile f(PruefVermerk::datei(modell));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray vorher = f.readAll();
        f.close();
        QVERIFY(platte.fuellen());
        LogLeser::leeren();

        // A second download of the same variant, noted on a full disk.
        PruefVermerk::merken(modell, sha1Von("eine andere Fassung"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), vorher);
        const QString zeile =
            QStringLiteral("Prüfvermerk: ggml-klein.bin.geprueft nicht geschrieben: ") + qt_error_string(ENOSPC);
        QCOMPARE(LogLeser::meldungen().filter(zeile), QStringList{zeile});
    }

    // After a confirmed check the file is changed in one way; what the next check says shows
    // whether the note was used (it can only say "good" for bytes it never read) or not.
    void naechstePruefung_data()
    {
        QTest::addColumn<QString>("aenderung");
        QTest::addColumn<bool>("erwartet");
        QTest::addColumn<bool>("vermerkDanach");
        // Same size and time: the note stands, so even changed bytes are not read again.
        QTest::addRow("gleich gross, gleiche Zeit") << "bytes" << true << true;
        QTest::addRow("anders gross") << "kuerzer" << false << false;
        QTest::addRow("neue Zeit, gleiche Bytes") << "zeit" << true << true;
        QTest::addRow("neue Zeit, andere Bytes") << "bytesUndZeit" << false << false;
        QTest::addRow("Vermerk unlesbar") << "vermerkKaputt" << true << true;
        QTest::addRow("anderer erwarteter Wert") << "andererWert" << false << false;
    }

    void naechstePruefung()
    {
        QFETCH(QString, aenderung);
        QFETCH(bool, erwartet);
        QFETCH(bool, vermerkDanach);
        QTemporaryDir ordner;
        const QString modell = ordner.filePath(QStringLiteral("ggml-base.bin"));
        const QDateTime zeit = QDateTime::currentDateTime().addSecs(-3600);
        QVERIFY(schreiben(modell, inhalt, zeit));
        const QByteArray sha1 = sha1Von(inhalt);
        QVERIFY(!QFile::exists(PruefVermerk::datei(modell)));
        QVERIFY(PruefVermerk::stimmt(modell, sha1.toUpper()));
        QVERIFY(QFile::exists(PruefVermerk::datei(modell)));

        QByteArray anders = inhalt;
        anders[10] = 'x';
        QByteArray frage = sha1;
        if (aenderung == QLatin1String("bytes"))
            QVERIFY(schreiben(modell, anders, zeit));
        else if (aenderung == QLatin1String("kuerzer"))
            QVERIFY(schreiben(modell, inhalt.left(1000), zeit));
        else if (aenderung == QLatin1String("zeit"))
            QVERIFY(schreiben(modell, inhalt, zeit.addSecs(60)));
        else if (aenderung == QLatin1String("bytesUndZeit"))
            QVERIFY(schreiben(modell, anders, zeit.addSecs(60)));
        else if (aenderung == QLatin1String("vermerkKaputt"))
            QVERIFY(schreiben(PruefVermerk::datei(modell), QByteArrayLiteral("{\"sha1\": 1"), zeit));
        else if (aenderung == QLatin1String("andererWert"))
            frage = sha1Von(anders);

        QCOMPARE(PruefVermerk::stimmt(modell, frage), erwartet);
        QCOMPARE(QFile::exists(PruefVermerk::datei(modell)), vermerkDanach);
        // A note is only ever written for bytes that were read and matched.
        if (vermerkDanach && aenderung != QLatin1String("bytes"))
            QCOMPARE(Pruefsumme::sha1(modell), std::optional(sha1));
    }

    void downloadVermerktOhneLesen()
    {
        QTemporaryDir ordner;
        const QString modell = ordner.filePath(QStringLiteral("ggml-base.bin"));
        QVERIFY(schreiben(modell, inhalt, QDateTime::currentDateTime()));
        // What the download checked on the way in is taken as it is.
        PruefVermerk::merken(modell, sha1Von(inhalt));
        QByteArray anders = inhalt;
        anders[0] = 'x';
        const QDateTime zeit = QFileInfo(modell).lastModified();
        QVERIFY(schreiben(modell, anders, zeit));
        QVERIFY(PruefVermerk::stimmt(modell, sha1Von(inhalt)));
        // A missing file or no expected value is never good.
        QVERIFY(!PruefVermerk::stimmt(ordner.filePath(QStringLiteral("fehlt.bin")), sha1Von(inhalt)));
        QVERIFY(!PruefVermerk::stimmt(modell, QByteArray()));
    }
};

WORTFANG_TEST_MAIN(TestPruefVermerk)
#include "tst_PruefVermerk.moc"
