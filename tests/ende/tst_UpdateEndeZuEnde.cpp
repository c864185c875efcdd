#include "EndeZuEnde.h"
#include "FakeHttpServer.h"
#include "LogLeser.h"
#include "TestMain.h"
#include "X11Hilfen.h"

#include "grund/Einstellungsschluessel.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

using namespace EndeZuEnde;
using namespace Qt::StringLiterals;
using Antwort = FakeHttpServer::Antwort;

namespace {

QByteArray feed(const QByteArray& version)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
           "<channel><title>Wortfang</title><item><title>" +
           version + "</title><enclosure url=\"https://example.org/Wortfang-" + version +
           ".AppImage\" length=\"1\" type=\"application/octet-stream\" sparkle:version=\"" + version +
           "\" sparkle:shortVersionString=\"" + version + "\"/></item></channel></rss>";
}

} // namespace

// The update check of the real, installed `wortfang`, against an appcast feed on 127.0.0.1 named
// by WORTFANG_UPDATE_FEED: the user picks "Nach Updates suchen …" from the tray menu (the test plays
// the panel's tray host) and sees each outcome in a window (a new version, none, a feed that cannot
// be reached); a version found and put off leaves the scheduled check running, and the version it
// finds waits in the menu.
class TestUpdateEndeZuEnde : public QObject {
    Q_OBJECT

    QTemporaryDir m_ordner;
    Installation m_installation;
    std::unique_ptr<FakeHttpServer> m_feed = std::make_unique<FakeHttpServer>();
    Infobereich m_infobereich;
    std::unique_ptr<Fensterverwaltung> m_wm;
    std::unique_ptr<QProcess> m_wortfang;

    qint64 pid() const { return m_wortfang->processId(); }

    // The item picked from the tray menu, then the window with `text` on the screen.
    bool waehlenUndSehen(const QString& punkt, const QString& text)
    {
        if (!QTest::qWaitFor([&] { return m_infobereich.waehlen(punkt); }, 20000)) {
            qDebug() << "nicht im Menü:" << punkt;
            return false;
        }
        if (QTest::qWaitFor([&] { return element(pid(), Rolle::beschriftung, text).has_value(); }, 30000))
            return true;
        qDebug() << "Fenster nicht gefunden:" << text << "Fenster da:" << fensterDa(pid(), u"Wortfang"_s)
                 << "Anfragen:" << (m_feed ? m_feed->anfrageZeilen().size() : -1);
        for (const QString& m : LogLeser::meldungen())
            qDebug().noquote() << "Protokoll:" << m;
        return false;
    }

    // The window with `text` closed by its button `knopf`, as the user does it.
    bool schliessen(const QString& text, const QString& knopf)
    {
        const std::optional<Bedienelement> taste = element(pid(), Rolle::knopf, knopf);
        if (!taste || !klicken(*taste))
            return false;
        return QTest::qWaitFor([&] { return !element(pid(), Rolle::beschriftung, text).has_value(); }, 15000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!umgebungDa(Ton::entbehrlich))
            QSKIP("needs scripts/testumgebung.sh");
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QVERIFY(m_ordner.isValid());
        // Qt puts a program on the accessibility bus only while the session has it switched on.
        QVERIFY(X11Hilfen::bedienungshilfenSchalten(true));
        QVERIFY(m_installation.ok());
        QVERIFY(m_infobereich.anmelden());
        m_wm = std::make_unique<Fensterverwaltung>(m_ordner.path());
        QVERIFY(m_wm->laeuft());
        Einstellung::onboardingErledigt.schreiben(true);
        LogLeser::leeren();
    }

    void cleanupTestCase()
    {
        if (m_wortfang)
            hilfsprogrammBeenden(*m_wortfang, 20000);
        m_wm.reset();
        X11Hilfen::bedienungshilfenSchalten(false);
    }

    void jedesErgebnisWirdGezeigt()
    {
        m_feed->antworten(Antwort::text(200, feed("9.9"), "application/rss+xml"));
        QProcessEnvironment env;
        env.insert(u"WORTFANG_UPDATE_FEED"_s, m_feed->adresse(u"/appcast.xml"_s).toString());
        m_wortfang = m_installation.starten(env);
        QVERIFY(m_wortfang->waitForStarted(10000));
        QTRY_COMPARE_WITH_TIMEOUT(m_infobereich.eintraege().size(), 1, 30000);

        // A check the user started that finds a new version: its window, put off with "Später".
        const QString neu = u"Wortfang 9.9 ist verfügbar."_s;
        QVERIFY(waehlenUndSehen(u"Nach Updates suchen …"_s, neu));
        QCOMPARE(m_feed->anfrageZeilen(), QList<QByteArray>{"GET /appcast.xml"});
        QVERIFY(schliessen(neu, u"Später"_s));

        // The scheduled check (a minute after the start) still runs and finds it again: the menu
        // reminds of it, and its item brings the window without asking the feed once more.
        QTRY_COMPARE_WITH_TIMEOUT(m_feed->anfrageZeilen().size(), 2, 90000);
        QTRY_VERIFY_WITH_TIMEOUT(LogLeser::meldungen().contains(u"Update gefunden: 9.9 (9.9)"_s), 10000);
        QVERIFY(waehlenUndSehen(u"Version 9.9 installieren …"_s, neu));
        QCOMPARE(m_feed->anfrageZeilen().size(), 2);
        QVERIFY(schliessen(neu, u"Später"_s));

        // Up to date.
        m_feed->antworten(Antwort::text(200, feed("0.0.1"), "application/rss+xml"));
        const QString aktuell = u"Wortfang ist auf dem neuesten Stand."_s;
        QVERIFY(waehlenUndSehen(u"Nach Updates suchen …"_s, aktuell));
        QCOMPARE(m_feed->anfrageZeilen().size(), 3);
        QVERIFY(schliessen(aktuell, u"OK"_s));

        // The feed cannot be reached: nothing listens at its address any more.
        m_feed.reset();
        const QString fehler = u"Die Suche nach Updates ist fehlgeschlagen."_s;
        QVERIFY(waehlenUndSehen(u"Nach Updates suchen …"_s, fehler));
        QVERIFY(schliessen(fehler, u"OK"_s));
        QCOMPARE(m_wortfang->state(), QProcess::Running);
    }

    void beenden()
    {
        QVERIFY(m_wortfang);
        QVERIFY(regulaerBeendet(*m_wortfang));
    }
};

WORTFANG_TEST_GUI_MAIN(TestUpdateEndeZuEnde)
#include "tst_UpdateEndeZuEnde.moc"
