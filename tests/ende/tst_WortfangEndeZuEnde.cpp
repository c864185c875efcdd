#include "EndeZuEnde.h"
#include "LogLeser.h"
#include "PulseTestHilfen.h"
#include "TestMain.h"
#include "TestTranskriptionsServer.h"
#include "X11Hilfen.h"

#include "grund/Keychain.h"
#include "grund/Pfade.h"
#include "verlauf/MacVerlaufEintrag.h"

#include <QDBusConnection>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString gesagt = QStringLiteral("Hallo, das ist ein Test der Diktatsteuerung.");
const QByteArray verstanden = "hallo das ist ein test der diktatsteuerung";
// What the default polish route makes of it without a language model: the German rules.
const QString eingefuegt = QStringLiteral("Hallo das ist ein test der diktatsteuerung.");

} // namespace

using namespace EndeZuEnde;

// The real `wortfang`, installed as the README's start command installs it, in the test
// environment: it knows itself installed, single instance, the fallback window without a tray host, a dictation started
// and stopped by real key presses while a target program has the focus, the spoken sentence recorded through the sound
// server, transcribed by the cloud engine (a loopback stand-in of OpenAI's endpoint), pasted into the target and kept
// in the history.
class TestWortfangEndeZuEnde : public QObject {
    Q_OBJECT

    QTemporaryDir m_ordner;
    Installation m_installation;
    TestTranskriptionsServer m_server;
    std::unique_ptr<Fensterverwaltung> m_wm;
    std::unique_ptr<QProcess> m_wortfang;

    std::unique_ptr<QProcess> starten() const
    {
        return m_installation.starten(programmUmgebung(m_ordner.path(), m_server.basis()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!umgebungDa())
            QSKIP("needs scripts/testumgebung.sh");
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QVERIFY(m_ordner.isValid());
        QVERIFY(m_installation.ok());
        // Desktops find it by its desktop file, which starts the installed copy.
        QFile desktop(m_installation.desktopDatei());
        QVERIFY(desktop.open(QIODevice::ReadOnly));
        const QByteArray zeile = "\nExec=" + QFile::encodeName(m_installation.programm()) + "\n";
        QVERIFY(desktop.readAll().contains(zeile));
        m_server.antwortText = verstanden;
        QVERIFY(m_server.starten());
        // The user has granted the accessibility right (the AT-SPI bus is on): Wortfang may type.
        QVERIFY(X11Hilfen::bedienungshilfenSchalten(true));
        m_wm = std::make_unique<Fensterverwaltung>(m_ordner.path());
        QVERIFY(m_wm->laeuft());

        // The settings as a user who finished the onboarding and chose the cloud engine would have
        // them, the key stored by the application's own keychain code.
        eingerichtet(QStringLiteral("cloud"));
        Keychain::speichern(QStringLiteral("sk-test-ende-zu-ende"), QStringLiteral("cloud-asr-api-key"));
        QCOMPARE(Keychain::lesen(QStringLiteral("cloud-asr-api-key")),
                 std::optional<QString>(QStringLiteral("sk-test-ende-zu-ende")));

        // The on-device recogniser has no model on test machines; its script gives the live text.
        QVERIFY(erkennerSkriptSchreiben(m_ordner.path(), QStringLiteral(" hallo das ist"),
                                        QStringLiteral(" hallo das ist ein test")));
        LogLeser::leeren();
    }

    void cleanupTestCase()
    {
        if (m_wortfang)
            hilfsprogrammBeenden(*m_wortfang);
        Keychain::loeschen(QStringLiteral("cloud-asr-api-key"));
        X11Hilfen::bedienungshilfenSchalten(false);
        m_wm.reset();
    }

    void startEinzelInstanzUndErsatzfenster()
    {
        m_wortfang = starten();
        QVERIFY(m_wortfang->waitForStarted(10000));
        const qint64 pid = m_wortfang->processId();
        QTRY_COMPARE_WITH_TIMEOUT(busBesitzer(), pid, 30000);
        // The log names the home as "~".
        QTRY_COMPARE_WITH_TIMEOUT(zaehlen(QStringLiteral("Start: installierte Kopie ~/.local/bin/wortfang")), 1, 30000);

        // No tray host under Xvfb: the start-up opens the own settings window and says so once.
        const QString ohneMenue =
            QStringLiteral("Menü-Symbol: kein Infobereich gefunden — Einstellungsfenster geöffnet");
        QTRY_COMPARE_WITH_TIMEOUT(zaehlen(ohneMenue), 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(fensterDa(pid, QStringLiteral("Wortfang")), 10000);
        QCOMPARE(zaehlen(QStringLiteral("Einstellungen: showSettingsWindow: ohne Fenster — eigenes Fenster geöffnet")),
                 1);

        // A second start hands over and ends; the first one stays.
        auto zweiter = starten();
        QVERIFY(zweiter->waitForFinished(30000));
        QCOMPARE(zweiter->exitStatus(), QProcess::NormalExit);
        QCOMPARE(zweiter->exitCode(), 0);
        QCOMPARE(m_wortfang->state(), QProcess::Running);
        QCOMPARE(busBesitzer(), pid);
        QTRY_COMPARE_WITH_TIMEOUT(zaehlen(QStringLiteral("Start: Einstellungen angefragt (zweiter Start)")), 1, 10000);
        QCOMPARE(zaehlen(ohneMenue), 1);
        // The window brought to the front has the focus before the next step gives it to a target.
        QTRY_COMPARE_WITH_TIMEOUT(fensterAktivGemeldet(pid, QStringLiteral("Wortfang")), std::optional<bool>(true),
                                  30000);
    }

    void diktatPerTasteInsZielprogramm()
    {
        QVERIFY(m_wortfang && m_wortfang->state() == QProcess::Running);
        Zielprozess ziel;
        QVERIFY(ziel.bereit());
        QVERIFY(X11Hilfen::aktivieren(ziel.pid()));
        // The key goes once the program has seen its window lose the focus.
        QTRY_COMPARE_WITH_TIMEOUT(fensterAktivGemeldet(m_wortfang->processId(), QStringLiteral("Wortfang")),
                                  std::optional<bool>(false), 30000);
        QCOMPARE(aufnahmestroeme(m_wortfang->processId()), 0);

        QVERIFY(taste(QStringLiteral("alt+space")));
        QTRY_VERIFY_WITH_TIMEOUT(aufnahmestroeme(m_wortfang->processId()) > 0, 20000);
        QTest::qWait(500); // the first buffers are in
        QVERIFY(PulseTestHilfen::sprechen(gesagt));
        QTest::qWait(300);
        QVERIFY(taste(QStringLiteral("alt+space")));

        const bool angekommen = ziel.warteAufText(QStringLiteral("zeile"), eingefuegt, 60000);
        if (!angekommen) {
            for (const QString& m : LogLeser::meldungen())
                qDebug().noquote() << "Protokoll:" << m;
            for (const QJsonObject& e : ziel.ereignisse())
                qDebug() << e;
        }
        QVERIFY(angekommen);
        QTRY_COMPARE_WITH_TIMEOUT(aufnahmestroeme(m_wortfang->processId()), 0, 10000);
        QCOMPARE(ziel.zustand().value(QStringLiteral("zeile")).toString(), eingefuegt);

        // The cloud engine got the recording with the key from the keychain.
        // (The polish may ask the same server afterwards; the recording went once.)
        QList<TestTranskriptionsServer::Anfrage> aufnahmen;
        for (const TestTranskriptionsServer::Anfrage& a : m_server.anfragen())
            if (a.kopf.startsWith("POST /v1/audio/transcriptions "))
                aufnahmen.append(a);
        QCOMPARE(aufnahmen.size(), 1);
        const QByteArray kopf = aufnahmen.first().kopf;
        QVERIFY(kopf.startsWith("POST /v1/audio/transcriptions "));
        QVERIFY(kopf.contains("Bearer sk-test-ende-zu-ende"));
        QVERIFY(m_server.datei().mid(4, 4) == "ftyp");

        // The history file holds the dictation.
        const QString verlauf = Pfade::datenOrdner() + QStringLiteral("/verlauf.json");
        const auto eintraege = [&]() -> QList<MacVerlaufEintrag> {
            QFile f(verlauf);
            if (!f.open(QIODevice::ReadOnly))
                return {};
            return MacVerlaufEintrag::dekodieren(f.readAll()).value_or(QList<MacVerlaufEintrag>());
        };
        QTRY_COMPARE_WITH_TIMEOUT(eintraege().size(), 1, 10000);
        QCOMPARE(eintraege().first().roh, QString::fromUtf8(verstanden));
        QCOMPARE(eintraege().first().motorLabel, QStringLiteral("Cloud"));
        QTest::qWait(2000); // the user's clipboard comes back before the target goes
    }

    void zielGeschlossenWaehrendDerAufnahme()
    {
        // The user closes the target window while speaking. Nothing is typed into whatever comes
        // to the front; the text waits on the clipboard and in the history, the overlay says so,
        // and the log tells the truth.
        QVERIFY(m_wortfang && m_wortfang->state() == QProcess::Running);
        const qint64 pid = m_wortfang->processId();
        auto ziel = std::make_unique<Zielprozess>();
        QVERIFY(ziel->bereit());
        QVERIFY(X11Hilfen::aktivieren(ziel->pid()));
        const QString weg = QStringLiteral("Einfügen abgelehnt: Ziel nicht mehr da");
        const int abgelehnt = zaehlen(weg);

        QVERIFY(taste(QStringLiteral("alt+space")));
        QTRY_VERIFY_WITH_TIMEOUT(aufnahmestroeme(pid) > 0, 20000);
        QTest::qWait(500); // the first buffers are in
        QVERIFY(PulseTestHilfen::sprechen(gesagt));
        ziel.reset(); // the window closes, its program ends
        QVERIFY(taste(QStringLiteral("alt+space")));

        QTRY_COMPARE_WITH_TIMEOUT(zaehlen(weg), abgelehnt + 1, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(aufnahmestroeme(pid), 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!LogLeser::meldungen().filter(QStringLiteral("Tempo: ")).isEmpty(), 10000);
        const QString tempo = LogLeser::meldungen().filter(QStringLiteral("Tempo: ")).last();
        QVERIFY2(tempo.contains(QStringLiteral(" · nicht eingefügt · ")), qPrintable(tempo));
        QCOMPARE(X11Hilfen::ablageDaten(QStringLiteral("UTF8_STRING")), std::optional<QByteArray>(eingefuegt.toUtf8()));
        const QString hinweis =
            QStringLiteral("Ziel nicht mehr da — der Text liegt in der Zwischenablage und im Verlauf.");
        QTRY_VERIFY_WITH_TIMEOUT(element(pid, Rolle::beschriftung, hinweis).has_value(), 10000);
        // Nothing comes back over the text later.
        QTest::qWait(2000);
        QCOMPARE(X11Hilfen::ablageDaten(QStringLiteral("UTF8_STRING")), std::optional<QByteArray>(eingefuegt.toUtf8()));
    }

    void beendenUeberDieEreignisschleife()
    {
        QVERIFY(m_wortfang);
        QVERIFY(regulaerBeendet(*m_wortfang));
        QTRY_COMPARE_WITH_TIMEOUT(busBesitzer(), qint64(-1), 10000);
    }
};

WORTFANG_TEST_GUI_MAIN(TestWortfangEndeZuEnde)
#include "tst_WortfangEndeZuEnde.moc"
