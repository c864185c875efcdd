#include "EndeZuEnde.h"
#include "LogLeser.h"
#include "TestMain.h"
#include "TestMitteilungsServer.h"

#include "grund/Einstellungsschluessel.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

using namespace EndeZuEnde;
using namespace Qt::StringLiterals;

// The real, installed `wortfang` started under openbox with its stock key bindings, which hold
// Alt+Space for the window menu: the default hotkey cannot be grabbed, and the user learns it at once
// from a desktop notification naming the window manager, read back here from the notification
// server the test runs on a session bus of its own.
class TestStartmeldungEndeZuEnde : public QObject {
    Q_OBJECT

    QTemporaryDir m_ordner;
    Installation m_installation;
    TestMitteilungsServer m_server;
    std::unique_ptr<Fensterverwaltung> m_wm;
    std::unique_ptr<QProcess> m_wortfang;

private Q_SLOTS:
    void initTestCase()
    {
        if (!umgebungDa(Ton::entbehrlich))
            QSKIP("needs scripts/testumgebung.sh");
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QVERIFY(m_ordner.isValid());
        QVERIFY(m_installation.ok());
        QVERIFY(m_server.starten());
        m_wm = std::make_unique<Fensterverwaltung>(m_ordner.path(), Fensterverwaltung::Belegung::standard);
        QVERIFY(m_wm->laeuft());
        Einstellung::onboardingErledigt.schreiben(true);
        LogLeser::leeren();
    }

    void cleanupTestCase()
    {
        if (m_wortfang)
            hilfsprogrammBeenden(*m_wortfang, 20000);
        m_wm.reset();
    }

    void belegtesKuerzelWirdGemeldet()
    {
        m_wortfang = m_installation.starten();
        QVERIFY(m_wortfang->waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!m_server.empfangen.isEmpty(), 30000);
        const TestMitteilungsServer::Empfangen& m = m_server.empfangen.first();
        QCOMPARE(m.text, u"Alt+Leertaste ist schon belegt — vermutlich vom Fensterverwalter (Openbox). Wähle in den "
                         u"Einstellungen unter „Diktat“ ein anderes Kürzel."_s);
        QCOMPARE(m.programm, u"Wortfang"_s);
        bool geloggt = false;
        for (const QString& zeile : LogLeser::meldungen())
            geloggt = geloggt || zeile.startsWith(u"Start: Diktat-Kürzel Alt+Leertaste belegt ("_s);
        QVERIFY(geloggt);
        // Once, not again while the program runs on.
        QTest::qWait(1000);
        QCOMPARE(m_server.texte().count(m.text), 1);
    }
};

WORTFANG_TEST_GUI_MAIN(TestStartmeldungEndeZuEnde)
#include "tst_StartmeldungEndeZuEnde.moc"
