#include "EndeZuEnde.h"
#include "LogLeser.h"
#include "TestMain.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/Pfade.h"
#include "verlauf/MacVerlaufEintrag.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <memory>

using namespace EndeZuEnde;
using namespace Qt::StringLiterals;

// The history window of the real, installed `wortfang`, opened the way a user opens it: through the
// item "Verlauf …" of the tray menu, which the desktop's panel shows from the menu the application
// exports on the session bus. Runs on a session bus of its own, where the test is the panel.
class TestVerlaufEndeZuEnde : public QObject {
    Q_OBJECT

    QTemporaryDir m_ordner;
    Installation m_installation;
    Infobereich m_host;
    std::unique_ptr<Fensterverwaltung> m_wm;
    std::unique_ptr<QProcess> m_wortfang;

private Q_SLOTS:
    void initTestCase()
    {
        if (!umgebungDa(Ton::entbehrlich))
            QSKIP("needs scripts/testumgebung.sh");
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.isConnected());
        QVERIFY(m_ordner.isValid());
        QVERIFY(m_installation.ok());
        QVERIFY(m_host.anmelden());
        m_wm = std::make_unique<Fensterverwaltung>(m_ordner.path());
        QVERIFY(m_wm->laeuft());

        Einstellung::onboardingErledigt.schreiben(true);
        // A dictation from an earlier session, in the history file of the data folder.
        const MacVerlaufEintrag eintrag{QUuid::createUuid(),
                                        QDateTime::currentDateTimeUtc(),
                                        u"hallo aus dem verlauf"_s,
                                        u"Hallo aus dem Verlauf."_s,
                                        u"Apple"_s,
                                        u"message"_s,
                                        u"de-DE"_s};
        QDir().mkpath(Pfade::datenOrdner());
        QFile verlauf(Pfade::datenOrdner() + u"/verlauf.json"_s);
        QVERIFY(verlauf.open(QIODevice::WriteOnly));
        verlauf.write(MacVerlaufEintrag::kodieren({eintrag}));
        verlauf.close();
        LogLeser::leeren();
    }

    void cleanupTestCase()
    {
        if (m_wortfang)
            hilfsprogrammBeenden(*m_wortfang, 10000);
        m_wm.reset();
    }

    void verlaufAusDemTrayMenue()
    {
        m_wortfang = m_installation.starten();
        QVERIFY(m_wortfang->waitForStarted(10000));
        const qint64 pid = m_wortfang->processId();

        // The tray icon comes up on the panel: no fallback window.
        QTRY_COMPARE_WITH_TIMEOUT(m_host.eintraege().size(), 1, 30000);
        const QString dienst = m_host.eintraege().first();
        QDBusInterface symbol(dienst, u"/StatusNotifierItem"_s, u"org.kde.StatusNotifierItem"_s,
                              QDBusConnection::sessionBus());
        QVERIFY(symbol.isValid());
        const QString menuePfad = symbol.property("Menu").value<QDBusObjectPath>().path();
        QVERIFY(!menuePfad.isEmpty());
        QCOMPARE(zaehlen(u"Menü-Symbol: kein Infobereich gefunden — Einstellungsfenster geöffnet"_s), 0);
        // The start counts the icon as shown once the panel's watcher has announced it.
        QTRY_COMPARE_WITH_TIMEOUT(LogLeser::meldungen().filter(u"Start: Menü-Symbol gezeigt ("_s).size(), 1, 10000);
        QVERIFY(!fensterDa(pid, u"Verlauf"_s));

        // The panel asks for the menu and the user picks "Verlauf …".
        const auto waehlen = [&] { return m_host.waehlen(u"Verlauf …"_s); };
        QVERIFY(QTest::qWaitFor(waehlen, 20000));
        QTRY_VERIFY_WITH_TIMEOUT(fensterDa(pid, u"Verlauf"_s), 15000);

        // Picked again: the same window comes to the front, no second one.
        QVERIFY(waehlen());
        QTest::qWait(500);
        QCOMPARE(fensterZahl(pid, u"Verlauf"_s), 1);
        QCOMPARE(m_wortfang->state(), QProcess::Running);
        QCOMPARE(zaehlen(u"Menü: Verlauf nicht verbunden"_s), 0);
    }

    void beenden()
    {
        QVERIFY(m_wortfang);
        QVERIFY(regulaerBeendet(*m_wortfang));
    }
};

WORTFANG_TEST_GUI_MAIN(TestVerlaufEndeZuEnde)
#include "tst_VerlaufEndeZuEnde.moc"
