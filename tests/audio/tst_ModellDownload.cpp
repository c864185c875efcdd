// A model download onto a disk that fills up: every byte that does not reach the disk fails the
// download, whether the first write meets the full disk, only the last block does, or only the
// final flush or close of the file tells it (as a network file system or a failing disk does);
// the part file goes, an older model stays as it was, and nothing is noted as checked.
#include "FakeModellHub.h"
#include "KleinesDateisystem.h"
#include "TestMain.h"

#include "audio/ModellDownload.h"
#include "audio/PruefVermerk.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QTest>

#include <cerrno>
#include <unistd.h>

namespace {

const QByteArray altesModell = QByteArrayLiteral("das Modell, das schon da war");

QByteArray sha1Von(const QByteArray& b)
{
    return QCryptographicHash::hash(b, QCryptographicHash::Sha1).toHex();
}

QByteArray lesen(const QString& pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestModellDownload : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void vollePlatte_data()
    {
        QTest::addColumn<QString>("lage");
        QTest::addColumn<bool>("gelingt");
        QTest::addRow("passt") << "passt" << true;
        QTest::addRow("weit zu gross") << "weit" << false;
        // The file fits but for its last 100 bytes: only the end of the transfer meets the full disk.
        QTest::addRow("nur der Rest passt nicht") << "Rest" << false;
        QTest::addRow("Platte schon voll") << "voll" << false;
        // Every write went through; only forcing the file out, or closing it, reports the loss.
        QTest::addRow("Sichern meldet EIO") << "sichern" << false;
        QTest::addRow("Schließen meldet EIO") << "schliessen" << false;
    }

    void vollePlatte()
    {
        QFETCH(QString, lage);
        QFETCH(bool, gelingt);
        KleinesDateisystem platte(160);
        if (!platte.bereit())
            QSKIP(qPrintable(platte.grund()));
        const QString ziel = platte.pfad() + QStringLiteral("/Modelle/ggml-klein.bin");
        QVERIFY(QDir().mkpath(QFileInfo(ziel).absolutePath()));
        {
            QFile alt(ziel);
            QVERIFY(alt.open(QIODevice::WriteOnly) && alt.write(altesModell) == altesModell.size());
        }
        const auto zurueck = qScopeGuard([] { ModellDownload::naht() = ModellDownload::Naht{}; });
        if (lage == QStringLiteral("sichern"))
            ModellDownload::naht().sichern = [](int) {
                errno = EIO;
                return -1;
            };
        if (lage == QStringLiteral("schliessen"))
            ModellDownload::naht().schliessen = [](int fd) {
                ::close(fd);
                errno = EIO;
                return -1;
            };
        const qint64 frei = QStorageInfo(platte.pfad()).bytesAvailable();
        qint64 groesse = 0;
        if (lage == QStringLiteral("passt") || lage == QStringLiteral("sichern") ||
            lage == QStringLiteral("schliessen"))
            groesse = frei / 2;
        else if (lage == QStringLiteral("weit"))
            groesse = frei * 3;
        else if (lage == QStringLiteral("Rest"))
            groesse = frei + 100;
        else {
            groesse = 10000;
            QVERIFY(platte.fuellen());
        }
        QByteArray modell(int(groesse), 'm');
        for (int i = 0; i < modell.size(); i += 997)
            modell[i] = char(i % 251);

        FakeModellHub hub;
        hub.anbieten(QStringLiteral("ggml-klein.bin"), modell);
        const QUrl adresse = ModellDownload::hubAdresse(QStringLiteral("klein"), hub.hubBasis().toString());
        auto aufgabe = ModellDownload::laden(adresse, ziel, sha1Von(modell), groesse, {}, Abbruch::nie());
        const tl::expected<void, ModellDownload::Fehler> ergebnis = QCoro::waitFor(aufgabe);

        QVERIFY(!QFile::exists(ziel + QStringLiteral(".part")));
        if (gelingt) {
            QVERIFY2(ergebnis.has_value(), qPrintable(ergebnis ? QString() : ergebnis.error().text));
            QCOMPARE(lesen(ziel), modell);
            QVERIFY(QFile::exists(PruefVermerk::datei(ziel)));
            return;
        }
        QVERIFY(!ergebnis);
        QCOMPARE(ergebnis.error().art, ModellDownload::Fehler::Art::schreiben);
        QVERIFY2(ergebnis.error().text.startsWith(QStringLiteral("Schreibfehler beim Download: ")),
                 qPrintable(ergebnis.error().text));
        QCOMPARE(ModellDownload::ursache(ergebnis.error()),
                 QStringLiteral("die Datei ließ sich nicht speichern — freien Platz prüfen"));
        QCOMPARE(lesen(ziel), altesModell);
        QVERIFY(!QFile::exists(PruefVermerk::datei(ziel)));
    }
};

WORTFANG_TEST_MAIN(TestModellDownload)
#include "tst_ModellDownload.moc"
