#include "DiktatPruefstand.h"
#include "FakeHttpServer.h"
#include "TestMain.h"
#include "TestMitteilungen.h"

#include "audio/DictationAudioFile.h"
#include "diktat/Zwischenablage.h"
#include "grund/Pfade.h"
#include "overlay/OverlayErsatz.h"
#include "overlay/OverlayFenster.h"
#include "overlay/OverlayPanel.h"
#include "verlauf/MacVerlaufStore.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

using Fall = MacDiktatPhase::Fall;

// What an ordinary Linux desktop does to a dictation: an on-device speech model that is not there
// yet (it only feeds the live text of Whisper and the cloud), no accessibility bus (keystrokes need
// none), no XTest at all, failures that must reach the user without an overlay, and the program
// ending in the middle of a dictation or having crashed in one.
class TestMacDiktatDesktop : public QObject {
    Q_OBJECT

    DiktatPruefstand p;
    TestMitteilungen m_mitteilungen;

    static void setzen(const QString& schluessel, const QVariant& wert)
    {
        UserDefaults::standard().set(schluessel, wert);
    }
    static QString ohneModellText(const QString& motor)
    {
        return QStringLiteral("Kein Live-Text, bis das Sprachmodell geladen ist — das Diktat läuft über ") + motor +
               u'.';
    }
    // Waits until the run left `fall`, moving the test clock (the paste's pauses) as real time goes.
    bool bisNicht(Fall fall)
    {
        for (int i = 0; i < 3000 && p.ist(fall); ++i) {
            QTest::qWait(1);
            p.uhr.vorspulen(10ms);
        }
        return !p.ist(fall);
    }
    // A dictation of two buffers and two seconds, stopped and through its processing.
    bool kurzDiktieren()
    {
        if (!p.starten())
            return false;
        p.liefern(2);
        p.uhr.vorspulen(2s);
        p.c->stoppen();
        return bisNicht(Fall::verarbeitet);
    }
    static SkriptErkenner::Skript ohneModell()
    {
        SkriptErkenner::Skript s = DiktatPruefstand::standardSkript();
        s.alleInstalliert = false;
        return s;
    }
    static int zaehlen(const QStringList& liste, const QString& anfang)
    {
        int n = 0;
        for (const QString& s : liste)
            n += s.startsWith(anfang) ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        p.plattformSetzen();
        OverlayErsatz::setDienst(&m_mitteilungen);
    }
    void init()
    {
        p.neu();
        m_mitteilungen.gezeigt.clear();
        MacVerlaufStore::shared().setEintraege({});
    }
    void cleanup()
    {
        p.uhr.vorspulen(10s);
        p.c.reset();
    }

    // ---- Engines that need the on-device model only for the live text ----

    void ohneSprachmodellNimmtDerMotorAuf_data()
    {
        QTest::addColumn<QString>("motor");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::addRow("Cloud") << "cloud"
                               << "Cloud"
                               << "Wolkentext";
        QTest::addRow("Whisper") << "whisper"
                                 << "Whisper"
                                 << "Flüstertext";
    }
    void ohneSprachmodellNimmtDerMotorAuf()
    {
        QFETCH(QString, motor);
        QFETCH(QString, label);
        QFETCH(QString, text);
        p.neu(ohneModell());
        setzen(QStringLiteral("macMotor"), motor);
        p.tresor.eintraege.insert(QStringLiteral("cloud-asr-api-key"), "sk-test");
        p.motoren.cloudErgebnis = text;
        p.motoren.whisperIstBereit = true;
        p.motoren.whisperText = text;

        for (int lauf = 0; lauf < 3; ++lauf) {
            QVERIFY(p.starten());
            // Recording without the recogniser; the model is fetched in the background meanwhile.
            QVERIFY(!p.c->run());
            QCOMPARE(p.motoren.modellPruefungen, lauf + 1);
            p.liefern(2);
            QVERIFY(p.c->liveText().isEmpty());
            p.uhr.vorspulen(2s);
            p.c->stoppen();
            QVERIFY(bisNicht(Fall::verarbeitet));
            QVERIFY2(p.ist(Fall::fertig),
                     qPrintable(QString::number(int(p.c->phase().fall)) + u' ' + p.meldung() + u'\n' +
                                LogLeser::meldungen().mid(LogLeser::meldungen().size() - 7).join(u'\n')));
            QCOMPARE(p.zustellungen.size(), lauf + 1);
            QCOMPARE(p.zustellungen.last().roh, text);
            QCOMPARE(p.zustellungen.last().motorLabel, label);
            p.uhr.vorspulen(1s);
        }
        // Said once, in the overlay and (no overlay panel here) as a notification; logged each time.
        const QString hinweis =
            ohneModellText(label == QStringLiteral("Cloud") ? QStringLiteral("Cloud (eigener Schlüssel)")
                                                            : QStringLiteral("Whisper lokal"));
        QCOMPARE(p.hinweise().count(hinweis), 1);
        QCOMPARE(m_mitteilungen.texte(), QStringList{hinweis});
        QCOMPARE(zaehlen(LogLeser::meldungen(), QStringLiteral("Live-Text fehlt (Sprachmodell noch nicht geladen)")),
                 3);
    }

    // Once the model's download has failed, waiting will not bring the live text: the hint at the
    // start says why instead of "until it is loaded", and is told anew although a hint was told.
    void fehlgeschlagenerModellDownloadStehtImHinweis()
    {
        SkriptErkenner::Skript s = DiktatPruefstand::standardSkript();
        s.startFehler = ErkennerFehler::ohneModell();
        p.neu(s);
        setzen(QStringLiteral("macMotor"), QStringLiteral("cloud"));
        p.tresor.eintraege.insert(QStringLiteral("cloud-asr-api-key"), "sk-test");
        p.motoren.cloudErgebnis = QStringLiteral("Wolkentext");
        const QString cloud = QStringLiteral("Cloud (eigener Schlüssel)");
        const QStringList hinweise{
            ohneModellText(cloud),
            QStringLiteral("Kein Live-Text (Download des Sprachmodells fehlgeschlagen: keine Verbindung zum "
                           "Download-Server) — das Diktat läuft über ") +
                cloud + u'.'};
        for (int lauf = 0; lauf < 2; ++lauf) {
            if (lauf == 1) {
                s.startFehler = ErkennerFehler::ohneModell(QStringLiteral("keine Verbindung zum Download-Server"));
                p.erkenner->setSkript(s);
            }
            QVERIFY(kurzDiktieren());
            QVERIFY(p.ist(Fall::fertig));
            QCOMPARE(p.zustellungen.size(), lauf + 1);
            p.uhr.vorspulen(1s);
        }
        QCOMPARE(m_mitteilungen.texte(), hinweise);
    }

    void geraeteErkennungBrauchtIhrModell()
    {
        // The on-device engine still waits for its model; a hub that cannot be reached ends the start,
        // visibly without an overlay, and the tray keeps the message.
        SkriptErkenner::Skript s = ohneModell();
        const QString fehler = QStringLiteral("Sprachmodell nicht geladen: Netzfehler: Connection refused");
        s.downloadFehler = ErkennerFehler::plattform(fehler);
        p.neu(s);
        p.c->diktatStarten();
        QVERIFY(p.warten([this] { return p.ist(Fall::fehler); }));
        QCOMPARE(p.meldung(), fehler);
        QCOMPARE(p.c->letzteMotorMeldung(), std::optional(fehler));
        OverlayFenster::shared().phase(p.phase());
        QCOMPARE(m_mitteilungen.gezeigt.size(), 1);
        QCOMPARE(m_mitteilungen.gezeigt.first().text, fehler);
        QVERIFY(m_mitteilungen.gezeigt.first().dringend);
    }

    // ---- Keystrokes without the accessibility bus ----

    void einfuegenOhneBedienungshilfen()
    {
        // No AT-SPI: the target is known only by its program, as an unknown target is; the paste
        // goes ahead all the same.
        p.c->zustellwegSetzen(nullptr);
        p.hilfen.recht = false;
        p.hilfen.ziel = MacDiktatController::Ziel();
        QVERIFY(kurzDiktieren());
        QVERIFY(p.ist(Fall::fertig));
        QVERIFY(p.tastatur.drucke.contains(TestTastatur::Druck{Tastatur::Taste::einfuegen, false}));
        // The polish may say it has no model here; nothing about keystrokes or the clipboard.
        for (const QString& text : m_mitteilungen.texte())
            QVERIFY2(!text.contains(QStringLiteral("Zwischenablage")) && !text.contains(QStringLiteral("Tasten")),
                     qPrintable(text));
    }

    void ohneXTestBleibtDerTextSichtbarInDerZwischenablage()
    {
        p.c->zustellwegSetzen(nullptr);
        p.tastatur.vorhanden = false;
        QVERIFY(kurzDiktieren());
        QVERIFY(p.ist(Fall::fehler));
        QVERIFY(p.tastatur.drucke.isEmpty());
        QCOMPARE(p.ablage.inhalt(), Zwischenablage::fuerNutzer(QStringLiteral("Hallo welt.")));
        const QString warnung = QStringLiteral("Wortfang kann hier keine Tasten senden (XTest fehlt) — der Text liegt "
                                               "in der Zwischenablage (mit Strg+V einfügen).");
        // The overlay's warning, a notification without an overlay, and the tray's second line.
        QCOMPARE(p.letzterHinweis(), warnung);
        QCOMPARE(m_mitteilungen.texte(), QStringList{warnung});
        QCOMPARE(p.c->letzteMotorMeldung(), std::optional(warnung));
    }

    void mitOverlayKeineMitteilung()
    {
        // An overlay with a panel to show (here one that never gets made) keeps its warnings.
        OverlayFenster overlay(Uhr::system());
        OverlayFenster::Anbindung anbindung;
        anbindung.panelFabrik = [](OverlayFenster&) { return std::unique_ptr<OverlayPanel>(); };
        overlay.anbinden(std::move(anbindung));
        overlay.hinweis(QStringLiteral("Warnung im Overlay"), HinweisArt::warnung);
        QVERIFY(m_mitteilungen.gezeigt.isEmpty());
    }

    // ---- The end of the program in the middle of a dictation ----

    void beendenWaehrendDerAufnahme_data()
    {
        QTest::addColumn<QString>("motor");
        QTest::addColumn<bool>("verarbeitung");
        QTest::addColumn<bool>("politur"); // the quit comes while the own-key polish waits
        QTest::addRow("Cloud, Aufnahme") << "cloud" << false << false;
        QTest::addRow("Cloud, Verarbeitung") << "cloud" << true << false;
        QTest::addRow("Geräte-Erkennung, Aufnahme") << "apple" << false << false;
        QTest::addRow("Cloud, Politur") << "cloud" << true << true;
        QTest::addRow("Geräte-Erkennung, Politur") << "apple" << true << true;
    }
    void beendenWaehrendDerAufnahme()
    {
        QFETCH(QString, motor);
        QFETCH(bool, verarbeitung);
        QFETCH(bool, politur);
        setzen(QStringLiteral("macMotor"), motor);
        p.tresor.eintraege.insert(QStringLiteral("cloud-asr-api-key"), "sk-test");
        FakeHttpServer server;
        const QByteArray basis = qgetenv("WORTFANG_OPENAI_BASIS");
        if (politur) {
            // A polish with the user's key that never answers.
            setzen(QStringLiteral("macPolitur"), QStringLiteral("key"));
            setzen(QStringLiteral("dictation_mode"), QStringLiteral("message"));
            p.tresor.eintraege.insert(QStringLiteral("cleanup-api-key"), "sk-politur");
            server.antworten(FakeHttpServer::Antwort::nie());
            qputenv("WORTFANG_OPENAI_BASIS", server.basis().toString().toUtf8());
            p.motoren.cloudErgebnis = QStringLiteral("Wolkentext");
        } else {
            p.motoren.cloudDauer = 60s;
        }
        QVERIFY(p.starten());
        if (politur) {
            p.sprechen(3.0);
        } else {
            p.liefern(8);
            p.uhr.vorspulen(3s);
        }
        if (politur) {
            p.c->stoppen();
            QVERIFY(p.warten([&server] { return server.anfragen().size() == 1; }));
            QVERIFY(p.ist(Fall::verarbeitet));
        } else if (verarbeitung) {
            p.c->stoppen();
            QVERIFY(p.warten([this] { return p.c->letzterMitschnitt().has_value(); }));
        }
        QCOMPARE(p.gerettete(), QStringList());

        p.c->beimBeenden();
        qputenv("WORTFANG_OPENAI_BASIS", basis);
        const QString phase = verarbeitung ? QStringLiteral("Verarbeitung") : QStringLiteral("Aufnahme");
        if (politur) {
            // The finished transcript is in the history, under the engine that gave it.
            const QString text =
                motor == QStringLiteral("cloud") ? QStringLiteral("Wolkentext") : QStringLiteral("hallo welt");
            QCOMPARE(MacVerlaufStore::shared().eintraege().size(), 1);
            QCOMPARE(MacVerlaufStore::shared().eintraege().first().roh, text);
            QCOMPARE(MacVerlaufStore::shared().eintraege().first().motorLabel,
                     motor == QStringLiteral("cloud") ? QStringLiteral("Cloud") : QStringLiteral("Apple"));
            QVERIFY(p.imProtokoll(QStringLiteral("Beenden während der Verarbeitung: Transkript (") +
                                  QString::number(text.size()) + QStringLiteral(" Zeichen) im Verlauf gesichert")));
            // The recording the text came from is kept as well, until the history held it.
            QCOMPARE(p.gerettete().size(), motor == QStringLiteral("cloud") ? 1 : 0);
        } else if (motor == QStringLiteral("cloud")) {
            QCOMPARE(p.gerettete().size(), 1);
            QVERIFY(QFileInfo(QDir(MacDiktatController::rettungsOrdner()).filePath(p.gerettete().first())).size() > 0);
            QVERIFY(p.imProtokoll(QStringLiteral("Beenden während der ") + phase +
                                  QStringLiteral(": Aufnahme gesichert als ") + p.gerettete().first() +
                                  QStringLiteral(" (")));
            QVERIFY(QDir(DictationAudioFile::aufnahmeOrdner()).entryList({QStringLiteral("diktat-*.m4a")}).isEmpty());
        } else {
            // The on-device engine records no file: what was recognised goes into the history.
            QCOMPARE(MacVerlaufStore::shared().eintraege().size(), 1);
            QCOMPARE(MacVerlaufStore::shared().eintraege().first().roh, QStringLiteral("hallo welt"));
            // Stored under the engine's id, as every delivery stores it; the history shows its label.
            QCOMPARE(MacVerlaufStore::shared().eintraege().first().motorLabel, QStringLiteral("Apple"));
            QVERIFY(p.imProtokoll(QStringLiteral("Beenden während der Aufnahme: Live-Text (10 Zeichen) im Verlauf "
                                                 "gesichert")));
        }
        // Nothing of the run acts afterwards.
        const int zustellungen = p.zustellungen.size();
        p.uhr.vorspulen(120s);
        p.abarbeiten();
        QCOMPARE(p.zustellungen.size(), zustellungen);
    }

    // At launch every recording a crashed run left behind is kept with the rescued ones, named for
    // when it was last written: in the recording folder and in the runtime folder where earlier
    // versions recorded. What holds no audio goes with the clean-up.
    void liegengebliebeneAufnahmenWerdenBeimStartGesichert()
    {
        const AudioFormat format = p.mikrofone.format;
        const auto aufnehmen = [&](const QString& ordner, int puffer) {
            DictationAudioFile datei(format, ordner, DictationAudioFile::standardFabrik());
            for (int i = 0; i < puffer; ++i)
                datei.schreiben(AudioTestHilfen::sinus(format, 4096));
            const DictationAudioFile::Bilanz bilanz = datei.schliessen();
            // Older than the clean-up's hour: only the rescue keeps it.
            const QDateTime zeit = QDateTime::currentDateTime().addSecs(-7200 + puffer);
            QFile f(bilanz.url);
            if (f.open(QIODevice::ReadWrite))
                f.setFileTime(zeit, QFileDevice::FileModificationTime);
            return std::pair{bilanz, zeit};
        };
        const auto [leer, leerZeit] = aufnehmen(DictationAudioFile::aufnahmeOrdner(), 0);
        const auto [hier, hierZeit] = aufnehmen(DictationAudioFile::aufnahmeOrdner(), 20);
        const auto [frueher, frueherZeit] = aufnehmen(DictationAudioFile::frueherOrdner(), 21);
        QVERIFY(hier.sekunden > 1.0);

        p.c->einrichten();
        const QStringList erwartet{
            QStringLiteral("gerettet-") + MacDiktatController::zeitstempel(hierZeit) + QStringLiteral(".m4a"),
            QStringLiteral("gerettet-") + MacDiktatController::zeitstempel(frueherZeit) + QStringLiteral(".m4a")};
        QCOMPARE(p.gerettete(), erwartet);
        const QDir ordner(MacDiktatController::rettungsOrdner());
        QCOMPARE(QFileInfo(ordner.filePath(erwartet[0])).size(), hier.bytes);
        QCOMPARE(QFileInfo(ordner.filePath(erwartet[1])).size(), frueher.bytes);
        for (const auto& b : {leer, hier, frueher})
            QVERIFY(!QFile::exists(b.url));
        int zeilen = 0;
        for (const QString& m : LogLeser::meldungen())
            zeilen += m.startsWith(QStringLiteral("Aufnahme eines abgebrochenen Laufs (")) ? 1 : 0;
        QCOMPARE(zeilen, 2);
    }
};

WORTFANG_TEST_GUI_MAIN(TestMacDiktatDesktop)
#include "tst_MacDiktatDesktop.moc"
