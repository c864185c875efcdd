#include "EndlosServer.h"
#include "ErkennungsHilfen.h"
#include "FakeModellHub.h"
#include "LogLeser.h"
#include "StandardLeeren.h"
#include "TestMain.h"

#include "audio/AppleModellStatus.h"
#include "audio/ModellDownload.h"
#include "audio/PruefVermerk.h"
#include "audio/Spracherkennung.h"
#include "audio/linux/WhisperSprachpaket.h"
#include "audio/linux/WhisperStromErkenner.h"
#include "grund/Uhr.h"
#include "grund/UserDefaults.h"

#include <QCoroTask>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace ErkennungsHilfen;

namespace {

QByteArray modellBytes()
{
    QFile f(testmodell());
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

// The speech asset of the whisper.cpp recogniser: download with progress, checksum, load, and the
// bookkeeping of reserved languages, through the routines that prepare a dictation language.
class TestWhisperSprachpaket : public QObject {
    Q_OBJECT

    QTemporaryDir ordner;
    std::unique_ptr<FakeModellHub> hub;
    std::shared_ptr<WhisperStromErkenner> erkenner;
    std::unique_ptr<SprachErkenner::Ersatz> ersatz;
    int nummer = 0;

    WhisperSprachpaket& paket() { return erkenner->paket(); }
    QStringList teile() { return teilDateien(paket().modellDatei()); }

    void neuerErkenner(int maxReservierungen = 5)
    {
        WhisperStromErkenner::Umgebung u;
        u.paket.ordner = ordner.filePath(QStringLiteral("paket%1").arg(++nummer));
        u.paket.sha1 = sha1(testmodell());
        u.paket.ungefaehreBytes = QFileInfo(testmodell()).size();
        u.paket.maxReservierungen = maxReservierungen;
        erkenner = std::make_shared<WhisperStromErkenner>(u);
        ersatz.reset();
        ersatz = std::make_unique<SprachErkenner::Ersatz>(erkenner);
    }

private Q_SLOTS:
    void init()
    {
        standardLeeren();
        LogLeser::leeren();
        hub = std::make_unique<FakeModellHub>();
        hub->anbieten(QStringLiteral("ggml-base.bin"), modellBytes(), FakeModellHub::Art::langsam);
        hub->langsamBlock = 1 << 19;
        hub->langsamPauseMs = 20;
        qputenv("WORTFANG_MODELL_BASIS", hub->hubBasis().toString().toUtf8());
        neuerErkenner();
    }

    void installationMitFortschritt()
    {
        QStringList texte;
        const auto r = QCoro::waitFor(Spracherkennung::vorbereiten(QStringLiteral("de_AT"), false,
                                                                   [&](const QString& t, bool) { texte.append(t); }));
        QVERIFY(r);
        QCOMPARE(texte.value(0),
                 QStringLiteral("Das Sprachmodell (rund 142 MB) wird einmalig geladen — am besten im WLAN."));
        QVERIFY(texte.size() >= 3);
        QVERIFY(texte.last().startsWith(QStringLiteral("Sprachmodell wird geladen … ")));
        QVERIFY(texte.last().endsWith(QStringLiteral(" % von rund 142 MB")));
        QCOMPARE(sha1(paket().modellDatei()), sha1(testmodell()));
        QCOMPARE(teile(), QStringList());
        // The download checked the bytes: a later start need not read them again.
        QVERIFY(QFile::exists(PruefVermerk::datei(paket().modellDatei())));
        QCOMPARE(QCoro::waitFor(paket().reservierteSprachen()), QStringList{QStringLiteral("de-AT")});
        // Every language shares the one model: a second language downloads nothing.
        texte.clear();
        QVERIFY(QCoro::waitFor(Spracherkennung::vorbereiten(QStringLiteral("fr-FR"), false,
                                                            [&](const QString& t, bool) { texte.append(t); })));
        QVERIFY(texte.isEmpty());
        QCOMPARE(hub->abrufe(QStringLiteral("ggml-base.bin")), 1);
        // Loaded once and kept: every later dictation gets the same model, none loads it again.
        const auto erstes = QCoro::waitFor(paket().modell());
        QVERIFY(erstes && *erstes);
        for (int i = 0; i < 3; ++i) {
            const auto wieder = QCoro::waitFor(paket().modell());
            QVERIFY(wieder);
            QCOMPARE(wieder->get(), erstes->get());
        }
    }

    // Whatever goes wrong, the status says it in German without the network library's words or
    // the address; the log keeps those. Nothing is left behind and nothing is reserved.
    void downloadScheitert_data()
    {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<QString>("grund");
        QTest::addColumn<QString>("protokoll");
        QTest::addRow("Server nicht erreichbar") << "zu"
                                                 << "keine Verbindung zum Download-Server"
                                                 << "Netzfehler: Connection refused";
        QTest::addRow("Datei fehlt") << "fehlt"
                                     << "der Download-Server hat die Datei nicht geliefert (Fehler 404)"
                                     << "HTTP 404";
        QTest::addRow("verfälscht") << "verfaelscht"
                                    << "die geladene Datei war unvollständig oder beschädigt"
                                    << "Prüfsumme stimmt nicht";
        QTest::addRow("Verbindung bricht ab") << "abgebrochen"
                                              << "die Verbindung zum Download-Server brach mitten in der Übertragung ab"
                                              << "Netzfehler: ";
        // The program did not cancel it: the transfer limit ended it, a failure of the network.
        QTest::addRow("Übertragung steht still") << "stockt"
                                                 << "keine Daten mehr vom Download-Server — Netz prüfen"
                                                 << "Netzfehler: keine Daten mehr";
    }
    void downloadScheitert()
    {
        QFETCH(QString, fall);
        QFETCH(QString, grund);
        QFETCH(QString, protokoll);
        if (fall == u"zu") {
            // A port that was free a moment ago: nothing answers there.
            QTcpServer frei;
            QVERIFY(frei.listen(QHostAddress::LocalHost));
            const quint16 port = frei.serverPort();
            frei.close();
            qputenv("WORTFANG_MODELL_BASIS",
                    QStringLiteral("http://127.0.0.1:%1/ggerganov/whisper.cpp/resolve/main").arg(port).toUtf8());
        } else if (fall == u"fehlt") {
            hub->setArt(QStringLiteral("ggml-base.bin"), FakeModellHub::Art::fehlt);
        } else if (fall == u"verfaelscht") {
            hub->anbieten(QStringLiteral("ggml-base.bin"), modellBytes().left(50000));
        } else if (fall == u"stockt") {
            hub->setArt(QStringLiteral("ggml-base.bin"), FakeModellHub::Art::stockt);
        } else {
            hub->setArt(QStringLiteral("ggml-base.bin"), FakeModellHub::Art::abgebrochen);
        }
        // A transfer standing still ends after a moment instead of a minute.
        const auto zurueck = qScopeGuard([] { ModellDownload::naht() = ModellDownload::Naht{}; });
        if (fall == u"stockt")
            ModellDownload::naht().stillstandsFrist = std::chrono::milliseconds(300);
        // Before any download failed, a dictation without one only hears that the model is missing.
        const auto vorher = QCoro::waitFor(Spracherkennung::vorbereitenOhneDownload(QStringLiteral("de-DE")));
        QVERIFY(!vorher);
        QCOMPARE(vorher.error().kurztext(), QStringLiteral("Sprachmodell noch nicht geladen"));
        AppleModellStatus status(Uhr::system(), UserDefaults::standard());
        status.pruefen();
        QTRY_COMPARE_WITH_TIMEOUT(status.zustand().art, AppleModellStatus::Zustand::Art::fehler, 20000);
        QCOMPARE(status.zustand(),
                 AppleModellStatus::Zustand::fehler(QStringLiteral("Sprachmodell nicht geladen — ") + grund, true));
        for (const char* technik : {"http", "127.0.0.1", "Netzfehler", "HTTP", "Host", "Prüfsumme"})
            QVERIFY2(!status.zustand().text.contains(QLatin1String(technik)), technik);
        const QStringList log = LogLeser::meldungen();
        QVERIFY2(log.value(0).startsWith(QStringLiteral("Sprachmodell: Download fehlgeschlagen — ") + protokoll),
                 qPrintable(log.join(u'\n')));
        QVERIFY(!QFile::exists(paket().modellDatei()));
        QCOMPARE(teile(), QStringList());
        QVERIFY(QCoro::waitFor(paket().reservierteSprachen()).isEmpty()); // a failed install reserves nothing

        // The dictation's own preparation says the same, with the ways on.
        const auto r = QCoro::waitFor(Spracherkennung::vorbereiten(QStringLiteral("de-DE"), true, {}));
        QVERIFY(!r);
        QCOMPARE(r.error().modellGrund, grund);
        QVERIFY(r.error().beschreibung().contains(QStringLiteral("Einstellungen → Erkennung")));

        // A dictation that does not download tells why the model is missing: its download failed.
        const auto ohne = QCoro::waitFor(Spracherkennung::vorbereitenOhneDownload(QStringLiteral("de-DE")));
        QVERIFY(!ohne);
        QVERIFY(ohne.error().modellFehlt);
        QCOMPARE(ohne.error().kurztext(), QStringLiteral("Download des Sprachmodells fehlgeschlagen: ") + grund);
        QCOMPARE(hub->abrufe(QStringLiteral("ggml-base.bin")), fall == u"zu" ? 0 : 2);
    }

    void zuGrosseAntwortWirdAbgebrochen_data()
    {
        QTest::addColumn<bool>("mitLaenge");
        QTest::addRow("Länge über der Grenze angekündigt") << true;
        QTest::addRow("ohne Länge, wächst über die Grenze") << false;
    }
    void zuGrosseAntwortWirdAbgebrochen()
    {
        // A broken or hostile hub cannot fill the disk: the model card's size (plus a margin) bounds
        // what is written.
        QFETCH(bool, mitLaenge);
        const qint64 grenze = ModellDownload::hoechstens(QFileInfo(testmodell()).size());
        QByteArray riesig = modellBytes();
        riesig.append(QByteArray(grenze - riesig.size() + 1024 * 1024, '\0'));
        hub->setBehandlung([riesig, mitLaenge](const FakeHttpServer::Anfrage&) {
            FakeHttpServer::Antwort a;
            a.koerper = riesig;
            a.art = FakeHttpServer::Antwort::Art::langsam;
            a.blockGroesse = 1 << 20;
            a.pauseMs = 5;
            a.ohneLaenge = !mitLaenge;
            return a;
        });
        const auto r = QCoro::waitFor(Spracherkennung::vorbereiten(QStringLiteral("de-DE"), true, {}));
        QVERIFY(!r);
        QCOMPARE(r.error().modellGrund, QStringLiteral("die geladene Datei war unvollständig oder beschädigt"));
        QVERIFY(LogLeser::meldungen().value(0).startsWith(
            QStringLiteral("Sprachmodell: Download fehlgeschlagen — Antwort größer als erwartet")));
        QVERIFY(!QFile::exists(paket().modellDatei()));
        QCOMPARE(teile(), QStringList());
    }

    // A hub whose answer never ends, at the network's full speed: the download stops at the model
    // card's size (plus its margin), says so, keeps no part file and holds no more than a block in
    // memory while it writes.
    void endloseAntwort_data()
    {
        QTest::addColumn<qint64>("angekuendigt");
        QTest::addRow("ohne Länge") << qint64(0);
        QTest::addRow("mit Länge über der Grenze") << qint64(10) * 1024 * 1024 * 1024;
    }
    void endloseAntwort()
    {
        QFETCH(qint64, angekuendigt);
        EndlosServer::Antwort antwort =
            EndlosServer::Antwort::endlos("application/octet-stream", "ggml", QByteArray(65536, '\x5a'));
        antwort.angekuendigt = angekuendigt;
        EndlosServer endlos(antwort);
        qputenv("WORTFANG_MODELL_BASIS", endlos.basis().toString().toUtf8());
        const Speicherspitze spitze;
        if (!spitze.verfuegbar())
            QSKIP("no peak to measure here (no /proc/self/clear_refs, or the address sanitizer's quarantine)");
        const auto r = QCoro::waitFor(Spracherkennung::vorbereiten(QStringLiteral("de-DE"), true, {}));
        const qint64 zuwachs = spitze.zuwachs();
        qInfo("peak growth %lld KiB, %lld KiB sent", zuwachs / 1024, endlos.gesendet() / 1024);
        QVERIFY2(zuwachs < Speicherspitze::spielraum, qPrintable(QString::number(zuwachs)));
        QVERIFY(!r);
        // More bytes than the model card's size are no model: told as a damaged download.
        QCOMPARE(r.error().beschreibung(),
                 QStringLiteral("Sprachmodell nicht geladen — die geladene Datei war unvollständig oder beschädigt. "
                                "Weiter unter Einstellungen → Erkennung: erneut versuchen, eine Modelldatei wählen "
                                "oder die Cloud-Erkennung mit eigenem Schlüssel."));
        QVERIFY(!QFile::exists(paket().modellDatei()));
        QCOMPARE(teile(), QStringList());
    }

    void gleichzeitigeVorbereitungenTeilenEinenDownload()
    {
        // The launch check and a dictation start may ask at once: one transfer, one file.
        auto erste = Spracherkennung::vorbereiten(QStringLiteral("de-DE"), true, {});
        auto zweite = Spracherkennung::vorbereiten(QStringLiteral("en-US"), true, {});
        QVERIFY(QCoro::waitFor(std::move(erste)));
        QVERIFY(QCoro::waitFor(std::move(zweite)));
        QCOMPARE(hub->abrufe(QStringLiteral("ggml-base.bin")), 1);
        QCOMPARE(sha1(paket().modellDatei()), sha1(testmodell()));
    }

    void abgeschnittenesModellWirdNichtGeladen()
    {
        QDir().mkpath(QFileInfo(paket().modellDatei()).absolutePath());
        QFile kurz(paket().modellDatei());
        QVERIFY(kurz.open(QIODevice::WriteOnly));
        kurz.write(modellBytes().left(4));
        kurz.close();
        const auto m = QCoro::waitFor(paket().modell());
        QVERIFY(!m);
        QCOMPARE(m.error().fall, std::optional(TranscriberError::notAvailableOnDevice));
        // Preparing the language fetches the model again over it.
        QVERIFY(QCoro::waitFor(Spracherkennung::vorbereiten(QStringLiteral("de-DE"), true, {})));
        QCOMPARE(sha1(paket().modellDatei()), sha1(testmodell()));
        QVERIFY(QCoro::waitFor(paket().modell()));
    }

    // What a download the program was killed in the middle of left behind: the next start takes
    // it away.
    void liegengebliebenerTeilGehtBeimStart()
    {
        QVERIFY(QFile::copy(testmodell(), paket().modellDatei() + QStringLiteral(".a1B2c3.part")));
        QCOMPARE(teile().size(), 1);
        WhisperSprachpaket::Umgebung u;
        u.ordner = QFileInfo(paket().modellDatei()).absolutePath();
        const auto naechsterStart = std::make_shared<WhisperSprachpaket>(u);
        QCOMPARE(teile(), QStringList());
    }

    void reservierungenMitGrenze()
    {
        neuerErkenner(2);
        QVERIFY(modellAblegen(QFileInfo(paket().modellDatei()).absolutePath(), QStringLiteral("ggml-base.bin")));
        for (const char* tag : {"de-DE", "fr-FR", "it-IT"})
            QVERIFY(QCoro::waitFor(Spracherkennung::vorbereiten(QString::fromLatin1(tag), true, {})));
        QCOMPARE(QCoro::waitFor(paket().reservierteSprachen()),
                 (QStringList{QStringLiteral("fr-FR"), QStringLiteral("it-IT")}));
        QCOMPARE(LogLeser::meldungen(), QStringList{QStringLiteral("Sprachplatz: de-DE freigeben → ok")});
        QCOMPARE(*QCoro::waitFor(paket().reservieren(QStringLiteral("es-ES"))), false);
        QCOMPARE(QCoro::waitFor(paket().freigeben(QStringLiteral("es-ES"))), false);
        QCOMPARE(hub->anfragen().size(), 0);
    }
};

WORTFANG_TEST_MAIN(TestWhisperSprachpaket)
#include "tst_WhisperSprachpaket.moc"
