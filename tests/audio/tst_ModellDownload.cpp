// A model download's part file on its way to the disk. On a disk that fills up, every byte that
// does not reach the disk fails the download, whether the first write meets the full disk, only
// the last block does, or only the final flush or close of the file tells it (as a network file
// system or a failing disk does); the part file goes, an older model stays as it was, and nothing
// is noted as checked. While the final flush of a checked file takes its time, neither a new run
// for the same model, nor the program's end, nor the sweep of a copy that starts meanwhile costs
// the model: each run removes only its own part file and holds it until the rename, and a quit
// waits for the flush and the rename.
#include "FakeModellHub.h"
#include "KleinesDateisystem.h"
#include "TestMain.h"

#include "audio/ModellDownload.h"
#include "audio/PruefVermerk.h"
#include "grund/Feierabend.h"
#include "grund/Uhr.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSemaphore>
#include <QStorageInfo>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <memory>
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

QByteArray modellVon(qint64 groesse)
{
    QByteArray modell(int(groesse), 'm');
    for (int i = 0; i < modell.size(); i += 997)
        modell[i] = char(i % 251);
    return modell;
}

// The part files in a folder (of one model's file), whatever a run named them.
QStringList teile(const QString& ordner, const QString& datei = QString())
{
    return QDir(ordner).entryList({datei + QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
}

// A clock that moves only while it is read: each look costs a quarter of a second. A wait measured
// on it has taken as long as it looked, whatever the machine's speed; where nothing waits on it,
// no time passes at all.
class Zeitraffer final : public Uhr {
public:
    std::chrono::nanoseconds monoton() const override
    {
        return std::chrono::nanoseconds(
            m_ns.fetch_add(std::chrono::nanoseconds(std::chrono::milliseconds(250)).count()));
    }
    QDateTime jetzt() const override { return QDateTime::fromMSecsSinceEpoch(m_ns.load() / 1000000, Qt::UTC); }
    std::unique_ptr<Wecker> wecker() override { return Uhr::system().wecker(); }

    // What it shows, without moving it.
    std::chrono::nanoseconds stand() const { return std::chrono::nanoseconds(m_ns.load()); }

private:
    mutable std::atomic<qint64> m_ns{0};
};

// The final flush of the first part file that gets there, held on the pool until the test lets it
// go, or, on a disk that takes `dauer` of the clock `uhr`, until that much has passed on it: a slow
// disk at the moment that matters.
struct GehaltenesSichern {
    QSemaphore erreicht;
    QSemaphore freigabe;
    std::atomic<int> aufrufe{0};
    const Zeitraffer* uhr = nullptr;
    std::chrono::seconds dauer{0};

    static std::shared_ptr<GehaltenesSichern> einsetzen(const Zeitraffer* uhr = nullptr,
                                                        std::chrono::seconds dauer = std::chrono::seconds(0))
    {
        auto halt = std::make_shared<GehaltenesSichern>();
        halt->uhr = uhr;
        halt->dauer = dauer;
        ModellDownload::naht().sichern = [halt](int fd) {
            if (halt->aufrufe.fetch_add(1) == 0) {
                halt->erreicht.release();
                while (!halt->freigabe.tryAcquire(1, 10))
                    if (halt->uhr && halt->uhr->stand() >= halt->dauer)
                        break;
            }
            return ::fdatasync(fd);
        };
        return halt;
    }
};

} // namespace

class TestModellDownload : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Last: the row "Beenden beim Sichern" ends the program for good.
    void teilDatei_data()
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
        // A copy of the program starts while this one (ending) closes and renames its checked file:
        // the new copy's sweep of stale part files leaves that file alone.
        QTest::addRow("Aufräumen beim Umbenennen") << "aufraeumen" << true;
        // The user picks another model and this one again while the first run's file is forced out:
        // that run is given up, and a new run for the same file begins.
        QTest::addRow("neuer Lauf beim Sichern") << "neuerLauf" << true;
        // The program ends while one checked model is forced out and another is still coming.
        QTest::addRow("Beenden beim Sichern") << "beenden" << true;
    }

    void teilDatei()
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
        const QString ordner = QFileInfo(ziel).absolutePath();
        const qint64 frei = QStorageInfo(platte.pfad()).bytesAvailable();
        if (lage == QStringLiteral("neuerLauf"))
            return neuerLaufBeimSichern(ziel, modellVon(frei / 4));
        if (lage == QStringLiteral("beenden"))
            return beendenBeimSichern(ziel, modellVon(frei / 4));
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
        // The part files the sweep found and left, -1 before it ran.
        auto beimAufraeumen = std::make_shared<std::atomic<int>>(-1);
        if (lage == QStringLiteral("aufraeumen"))
            ModellDownload::naht().schliessen = [ordner, beimAufraeumen](int fd) {
                const int ergebnis = ::close(fd);
                ModellDownload::resteEntfernen(ordner);
                beimAufraeumen->store(int(teile(ordner).size()));
                return ergebnis;
            };
        qint64 groesse = 0;
        if (lage == QStringLiteral("passt") || lage == QStringLiteral("sichern") ||
            lage == QStringLiteral("schliessen") || lage == QStringLiteral("aufraeumen"))
            groesse = frei / 2;
        else if (lage == QStringLiteral("weit"))
            groesse = frei * 3;
        else if (lage == QStringLiteral("Rest"))
            groesse = frei + 100;
        else {
            groesse = 10000;
            QVERIFY(platte.fuellen());
        }
        const QByteArray modell = modellVon(groesse);

        FakeModellHub hub;
        hub.anbieten(QStringLiteral("ggml-klein.bin"), modell);
        const QUrl adresse = ModellDownload::hubAdresse(QStringLiteral("klein"), hub.hubBasis().toString());
        auto aufgabe = ModellDownload::laden(adresse, ziel, sha1Von(modell), groesse, {}, Abbruch::nie());
        const tl::expected<void, ModellDownload::Fehler> ergebnis = QCoro::waitFor(aufgabe);

        QCOMPARE(teile(ordner), QStringList());
        if (gelingt) {
            QVERIFY2(ergebnis.has_value(), qPrintable(ergebnis ? QString() : ergebnis.error().text));
            QCOMPARE(lesen(ziel), modell);
            QVERIFY(QFile::exists(PruefVermerk::datei(ziel)));
            if (lage == QStringLiteral("aufraeumen"))
                QCOMPARE(beimAufraeumen->load(), 1);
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

private:
    void neuerLaufBeimSichern(const QString& ziel, const QByteArray& modell)
    {
        const QString ordner = QFileInfo(ziel).absolutePath();
        const auto halt = GehaltenesSichern::einsetzen();
        FakeModellHub hub;
        hub.anbieten(QStringLiteral("ggml-klein.bin"), modell);
        const QUrl adresse = ModellDownload::hubAdresse(QStringLiteral("klein"), hub.hubBasis().toString());
        Abbruch alterLauf;
        auto erster = ModellDownload::laden(adresse, ziel, sha1Von(modell), modell.size(), {}, alterLauf);
        QTRY_VERIFY(halt->erreicht.available() > 0);

        alterLauf.abbrechen();
        // The new run's answer waits on the server until the old run has ended.
        hub.skript({FakeHttpServer::Antwort::nie()});
        auto zweiter = ModellDownload::laden(adresse, ziel, sha1Von(modell), modell.size(), {}, Abbruch::nie());
        QTRY_COMPARE(hub.abrufe(QStringLiteral("ggml-klein.bin")), 2);
        halt->freigabe.release();
        const auto alt = QCoro::waitFor(erster);
        QVERIFY(!alt && alt.error().abgebrochen);
        // The old run took its own part file away, and only that one; a sweep of stale part files
        // leaves the running download's file alone too.
        QCOMPARE(teile(ordner).size(), 1);
        ModellDownload::resteEntfernen(ordner);
        QCOMPARE(teile(ordner).size(), 1);
        QCOMPARE(lesen(ziel), altesModell);

        FakeHttpServer::Antwort ganz;
        ganz.koerper = modell;
        hub.nachreichen(ganz);
        const auto neu = QCoro::waitFor(zweiter);
        QVERIFY2(neu.has_value(), qPrintable(neu ? QString() : neu.error().text));
        QCOMPARE(lesen(ziel), modell);
        QVERIFY(QFile::exists(PruefVermerk::datei(ziel)));
        QCOMPARE(teile(ordner), QStringList());
    }

    // Ends the program (Feierabend) for the rest of the run. The flush takes 2 s of the clock the
    // end measures its wait on, so they pass only while the end waits: an end that did not wait
    // would be over before the model could be in its place.
    void beendenBeimSichern(const QString& ziel, const QByteArray& modell)
    {
        const QString ordner = QFileInfo(ziel).absolutePath();
        Zeitraffer uhr;
        ModellDownload::naht().uhr = &uhr;
        const auto halt = GehaltenesSichern::einsetzen(&uhr, std::chrono::seconds(2));
        // Should the test fail before the flush went through, the pool is not kept waiting for ever.
        const auto los = qScopeGuard([halt] { halt->freigabe.release(); });
        FakeModellHub hub;
        hub.anbieten(QStringLiteral("ggml-klein.bin"), modell);
        // The other model sends 1000 bytes, then nothing more.
        const QByteArray anderes = modellVon(20000);
        const QString anderesZiel = ordner + QStringLiteral("/ggml-anderes.bin");
        hub.anbieten(QStringLiteral("ggml-anderes.bin"), anderes, FakeModellHub::Art::stockt);
        // What an earlier program, killed in the middle of a download, left behind.
        const QString liegengeblieben = ordner + QStringLiteral("/ggml-frueher.bin.part");
        {
            QFile f(liegengeblieben);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(modell.left(5000)) == 5000);
        }

        auto fertig =
            ModellDownload::laden(ModellDownload::hubAdresse(QStringLiteral("klein"), hub.hubBasis().toString()), ziel,
                                  sha1Von(modell), modell.size(), {}, Abbruch::nie());
        QTRY_VERIFY(halt->erreicht.available() > 0);
        auto kommt =
            ModellDownload::laden(ModellDownload::hubAdresse(QStringLiteral("anderes"), hub.hubBasis().toString()),
                                  anderesZiel, sha1Von(anderes), anderes.size(), {}, Abbruch::nie());
        // Its first bytes are in its part file.
        QTRY_VERIFY(!teile(ordner, QStringLiteral("ggml-anderes.bin")).isEmpty() &&
                    QFileInfo(ordner + u'/' + teile(ordner, QStringLiteral("ggml-anderes.bin")).first()).size() > 0);

        QCOMPARE(uhr.stand().count(), qint64(0)); // no time has passed: the flush is still held
        Feierabend::ausrufen();
        // The checked model is in its place under its own name, noted as checked: the next start
        // loads it instead of downloading it again.
        QCOMPARE(lesen(ziel), modell);
        QVERIFY(PruefVermerk::stimmt(ziel, sha1Von(modell)));
        const auto r = QCoro::waitFor(fertig);
        QVERIFY2(r.has_value(), qPrintable(r ? QString() : r.error().text));
        const auto abgebrochen = QCoro::waitFor(kommt);
        QVERIFY(!abgebrochen && abgebrochen.error().abgebrochen);
        QVERIFY(!QFile::exists(anderesZiel));
        QCOMPARE(teile(ordner, QStringLiteral("ggml-anderes.bin")), QStringList());
        // The next start sweeps what no download writes.
        ModellDownload::resteEntfernen(ordner);
        QCOMPARE(teile(ordner), QStringList());
        QCOMPARE(lesen(ziel), modell);
    }
};

WORTFANG_TEST_MAIN(TestModellDownload)
#include "tst_ModellDownload.moc"
