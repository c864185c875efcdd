#include "EndeZuEnde.h"
#include "LogLeser.h"
#include "TestMain.h"
#include "X11Hilfen.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/Pfade.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

using namespace EndeZuEnde;
using namespace Qt::StringLiterals;

// The real, installed `wortfang` started over a history file it cannot read: the file is put aside
// and the user is told so in the overlay, read back from the accessibility bus. The stores only
// report such a failure; what the user sees depends on the receiver the program installs at start.
class TestSpeicherwarnungEndeZuEnde : public QObject {
    Q_OBJECT

    QTemporaryDir m_ordner;
    Installation m_installation;
    std::unique_ptr<Fensterverwaltung> m_wm;
    std::unique_ptr<QProcess> m_wortfang;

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
        m_wm = std::make_unique<Fensterverwaltung>(m_ordner.path());
        QVERIFY(m_wm->laeuft());
        Einstellung::onboardingErledigt.schreiben(true);
    }

    void cleanupTestCase()
    {
        if (m_wortfang)
            hilfsprogrammBeenden(*m_wortfang, 20000);
        m_wm.reset();
        X11Hilfen::bedienungshilfenSchalten(false);
    }

    void unlesbarerVerlaufErreichtDenNutzer()
    {
        QDir().mkpath(Pfade::datenOrdner());
        const QString datei = Pfade::datenOrdner() + u"/verlauf.json"_s;
        QFile verlauf(datei);
        QVERIFY(verlauf.open(QIODevice::WriteOnly));
        verlauf.write("[{\"id\": \"abgeschnitten");
        verlauf.close();
        LogLeser::leeren();

        m_wortfang = m_installation.starten();
        QVERIFY(m_wortfang->waitForStarted(10000));
        const qint64 pid = m_wortfang->processId();
        const auto gewarnt = [&] {
            return element(pid, Rolle::beschriftung,
                           [](const QString& text) {
                               return text.startsWith(u"Der Verlauf war unlesbar und liegt jetzt in „"_s) &&
                                      text.endsWith(u"“ — Wortfang beginnt einen neuen."_s);
                           })
                .has_value();
        };
        QVERIFY(QTest::qWaitFor(gewarnt, 30000));
        QVERIFY(!QFile::exists(datei));
        QCOMPARE(LogLeser::meldungen().filter(u"MacVerlaufStore: verlauf.json unlesbar ("_s).size(), 1);
    }

    void beenden()
    {
        QVERIFY(m_wortfang);
        QVERIFY(regulaerBeendet(*m_wortfang));
    }
};

WORTFANG_TEST_GUI_MAIN(TestSpeicherwarnungEndeZuEnde)
#include "tst_SpeicherwarnungEndeZuEnde.moc"
