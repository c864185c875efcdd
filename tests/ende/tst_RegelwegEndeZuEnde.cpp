#include "../politur/FakeSprachmodellServer.h"
#include "EndeZuEnde.h"
#include "LogLeser.h"
#include "PulseTestHilfen.h"
#include "TestMain.h"
#include "X11Hilfen.h"

#include "grund/Einstellungsschluessel.h"

#include <QDBusConnection>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

using namespace EndeZuEnde;
using namespace Qt::StringLiterals;

// The real, installed `wortfang` with the default settings (on-device recogniser, on-device polish
// route) in the test environment: a dictation started and stopped by real key presses while a target
// program has the focus arrives polished by the German rules ("Fragezeichen" as "?") when no language
// model is set up, and by the local model server when the settings point at one.
class TestRegelwegEndeZuEnde : public QObject {
    Q_OBJECT

    QTemporaryDir m_ordner;
    Installation m_installation;
    std::unique_ptr<Fensterverwaltung> m_wm;
    FakeSprachmodellServer m_modellServer;

    // One dictation into a fresh target program with a running `wortfang`; the target's text.
    QString diktieren()
    {
        auto wortfang = m_installation.starten([this] {
            QProcessEnvironment env;
            erkennerSkriptSetzen(env, m_ordner.path());
            return env;
        }());
        if (!wortfang->waitForStarted(10000))
            return u"<nicht gestartet>"_s;
        const qint64 pid = wortfang->processId();
        QString ergebnis;
        [&] {
            QTRY_COMPARE_WITH_TIMEOUT(busBesitzer(), pid, 30000);
            // Without a tray host the start-up opens the settings window; the target gets the focus
            // after it, as a user would click into it once the window has come up and taken it.
            QTRY_VERIFY_WITH_TIMEOUT(fensterDa(pid, u"Wortfang"_s), 30000);
            QTRY_COMPARE_WITH_TIMEOUT(fensterAktivGemeldet(pid, u"Wortfang"_s), std::optional<bool>(true), 30000);
            Zielprozess ziel;
            QVERIFY(ziel.bereit());
            QVERIFY(X11Hilfen::aktivieren(ziel.pid()));
            // The key goes once the program has seen its window lose the focus, as it would for a
            // user who clicked into the target and then reached for the keys.
            QTRY_COMPARE_WITH_TIMEOUT(fensterAktivGemeldet(pid, u"Wortfang"_s), std::optional<bool>(false), 30000);
            QVERIFY(taste(u"alt+space"_s));
            QTRY_VERIFY_WITH_TIMEOUT(aufnahmestroeme(pid) > 0, 20000);
            QTest::qWait(500); // the first buffers are in
            QVERIFY(PulseTestHilfen::sprechen(u"Hallo Welt, wie geht es dir?"_s));
            QTest::qWait(300);
            QVERIFY(taste(u"alt+space"_s));
            QTRY_VERIFY_WITH_TIMEOUT(!ziel.zustand().value(u"zeile"_s).toString().isEmpty(), 60000);
            QTest::qWait(500);
            ergebnis = ziel.zustand().value(u"zeile"_s).toString();
            QTest::qWait(2000); // the user's clipboard comes back before the target goes
        }();
        if (ergebnis.isEmpty()) {
            for (const QString& m : LogLeser::meldungen())
                qDebug().noquote() << "Protokoll:" << m;
        }
        wortfang->terminate();
        if (!wortfang->waitForFinished(20000))
            wortfang->kill();
        (void)QTest::qWaitFor([] { return busBesitzer() == -1; }, 10000);
        return ergebnis;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!umgebungDa())
            QSKIP("needs scripts/testumgebung.sh");
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QVERIFY(m_ordner.isValid());
        QVERIFY(m_installation.ok());
        QVERIFY(X11Hilfen::bedienungshilfenSchalten(true));
        m_wm = std::make_unique<Fensterverwaltung>(m_ordner.path());
        QVERIFY(m_wm->laeuft());

        // A user who finished the onboarding and kept every default: the on-device recogniser and
        // the on-device polish route, no language-model server.
        eingerichtet();
        Einstellung::macMotor.entfernen();
        Einstellung::macPolitur.entfernen();
        Einstellung::lokalesModellAdresse.entfernen();

        // The on-device recogniser has no model on test machines; its script writes what a real
        // recogniser writes for the spoken sentence: the marks as capitalised words.
        QVERIFY(
            erkennerSkriptSchreiben(m_ordner.path(), u" hallo welt"_s, u" hallo welt Fragezeichen wie geht es dir"_s));
    }

    void cleanupTestCase()
    {
        X11Hilfen::bedienungshilfenSchalten(false);
        m_wm.reset();
    }

    void ohneSprachmodellNachRegeln()
    {
        LogLeser::leeren();
        QCOMPARE(diktieren(), u"Hallo welt? Wie geht es dir?"_s);
        // No model set up is the usual state: nothing is sent anywhere.
        QVERIFY(m_modellServer.server.anfragen().isEmpty());
    }

    void mitLokalemSprachmodell()
    {
        m_modellServer.antworten.insert(u"hallo welt"_s, FakeSprachmodellServer::text(u"Hallo, Welt"_s));
        m_modellServer.antworten.insert(u"wie geht es dir"_s, FakeSprachmodellServer::text(u"Wie geht es dir denn?"_s));
        Einstellung::lokalesModellAdresse.schreiben(m_modellServer.adresse());
        LogLeser::leeren();
        QCOMPARE(diktieren(), u"Hallo, Welt? Wie geht es dir denn?"_s);
        QVERIFY(m_modellServer.prompts().contains(u"hallo welt"_s));
        QVERIFY(m_modellServer.prompts().contains(u"wie geht es dir"_s));
        Einstellung::lokalesModellAdresse.entfernen();
    }
};

WORTFANG_TEST_GUI_MAIN(TestRegelwegEndeZuEnde)
#include "tst_RegelwegEndeZuEnde.moc"
