#include "EndeZuEnde.h"
#include "LogLeser.h"
#include "PulseTestHilfen.h"
#include "TestMain.h"
#include "X11Hilfen.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/Pfade.h"
#include "grund/UserDefaults.h"
#include "verlauf/MacVerlaufEintrag.h"

#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

using namespace EndeZuEnde;

namespace {

const QString einrichten = QStringLiteral("Wortfang einrichten");

QList<MacVerlaufEintrag> verlauf()
{
    QFile f(Pfade::datenOrdner() + QStringLiteral("/verlauf.json"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return MacVerlaufEintrag::dekodieren(f.readAll()).value_or(QList<MacVerlaufEintrag>());
}

} // namespace

// The first start of the installed `wortfang` in a fresh home, from outside the process: the
// onboarding window opens and leaves the focus to a program opened after it, its footer button is
// pressed with real keys, a first dictation through the sound server (scripted recogniser) goes to
// the window's preview instead of being pasted, "Fertig" stores the onboarding as done, and the
// next start opens no onboarding.
class TestOnboardingEndeZuEnde : public QObject {
    Q_OBJECT

    QTemporaryDir m_ordner;
    Installation m_installation;
    std::unique_ptr<Fensterverwaltung> m_wm;
    std::unique_ptr<QProcess> m_wortfang;

    std::unique_ptr<QProcess> starten() const
    {
        QProcessEnvironment env;
        erkennerSkriptSetzen(env, m_ordner.path());
        return m_installation.starten(env);
    }

    void beenden()
    {
        if (!m_wortfang || m_wortfang->state() == QProcess::NotRunning)
            return;
        m_wortfang->terminate();
        if (!m_wortfang->waitForFinished(20000)) {
            m_wortfang->kill();
            m_wortfang->waitForFinished(5000);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!PulseTestHilfen::serverDa() || qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs scripts/testumgebung.sh");
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QVERIFY(m_ordner.isValid());
        QVERIFY(m_installation.ok());
        QVERIFY(X11Hilfen::bedienungshilfenSchalten(true));
        m_wm = std::make_unique<Fensterverwaltung>(m_ordner.path());
        QVERIFY(m_wm->laeuft());

        // A fresh user: nothing stored but the dictation language.
        UserDefaults& s = UserDefaults::standard();
        for (const QString& k : s.storedKeys())
            s.remove(k);
        s.set(Einstellung::languageCode.name(), QStringLiteral("de-DE"));
        QFile::remove(Pfade::datenOrdner() + QStringLiteral("/verlauf.json"));

        QVERIFY(erkennerSkriptSchreiben(m_ordner.path(), QStringLiteral(" hallo das ist"),
                                        QStringLiteral(" Hallo, das ist mein erstes Diktat.")));
        LogLeser::leeren();
    }

    void cleanupTestCase()
    {
        beenden();
        X11Hilfen::bedienungshilfenSchalten(false);
        m_wm.reset();
    }

    void ersterStartMitEinrichtungUndErstemDiktat()
    {
        m_wortfang = starten();
        QVERIFY(m_wortfang->waitForStarted(10000));
        const qint64 pid = m_wortfang->processId();
        QTRY_VERIFY_WITH_TIMEOUT(fensterDa(pid, einrichten), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(fensterAktivGemeldet(pid, einrichten), std::optional<bool>(true), 30000);

        // A program opened after the window (once it has come up and taken the focus) keeps the
        // focus while the window checks the rights once a second.
        Zielprozess ziel;
        QVERIFY(ziel.bereit());
        QVERIFY(X11Hilfen::aktivieren(ziel.pid()));
        QTest::qWait(3500); // several of the window's checks; nothing to wait on but their absence
        QCOMPARE(X11Hilfen::aktiverProzess(), std::optional<qint32>(ziel.pid()));

        // The user comes back to the window; Return presses "Weiter" to the first-recording page.
        QVERIFY(X11Hilfen::aktivieren(qint32(pid)));
        QVERIFY(taste(QStringLiteral("Return")));
        QTRY_COMPARE_WITH_TIMEOUT(zaehlen(QStringLiteral("Onboarding: Seite 2 von 2")), 1, 10000);

        // A first dictation while the window is the active one lands in its preview, not in the
        // program behind it.
        QVERIFY(taste(QStringLiteral("alt+space")));
        QTRY_VERIFY_WITH_TIMEOUT(aufnahmestroeme(pid) > 0, 20000);
        QTest::qWait(500); // the first buffers are in
        QVERIFY(PulseTestHilfen::sprechen(QStringLiteral("Hallo, das ist mein erstes Diktat.")));
        QTest::qWait(300);
        QVERIFY(taste(QStringLiteral("alt+space")));
        QTRY_COMPARE_WITH_TIMEOUT(verlauf().size(), 1, 30000);
        QCOMPARE(verlauf().first().roh, QStringLiteral("Hallo, das ist mein erstes Diktat."));
        QTRY_COMPARE_WITH_TIMEOUT(
            zaehlen(QStringLiteral("Zustellung: Einrichtungsfenster aktiv — Text nur in der Vorschau")), 1, 10000);
        QCOMPARE(ziel.zustand().value(QStringLiteral("zeile")).toString(), QString());
        QCOMPARE(X11Hilfen::aktiverProzess(), std::optional<qint32>(qint32(pid)));

        // "Fertig" closes the window and stores the onboarding as done.
        QVERIFY(taste(QStringLiteral("Return")));
        QTRY_VERIFY_WITH_TIMEOUT(!fensterDa(pid, einrichten), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(UserDefaults::standard().boolean(Einstellung::onboardingErledigt.name()), 10000);
        QCOMPARE(m_wortfang->state(), QProcess::Running);
        beenden();
        QCOMPARE(m_wortfang->exitCode(), 0);
    }

    void naechsterStartOhneEinrichtung()
    {
        QVERIFY(UserDefaults::standard().boolean(Einstellung::onboardingErledigt.name()));
        m_wortfang = starten();
        QVERIFY(m_wortfang->waitForStarted(10000));
        const qint64 pid = m_wortfang->processId();
        QTRY_COMPARE_WITH_TIMEOUT(busBesitzer(), pid, 30000);
        // Without a tray host under Xvfb the start-up opens its own window in place of the tray.
        QTRY_VERIFY_WITH_TIMEOUT(fensterDa(pid, QStringLiteral("Wortfang")), 30000);
        QVERIFY(!fensterDa(pid, einrichten));
        beenden();
    }
};

WORTFANG_TEST_GUI_MAIN(TestOnboardingEndeZuEnde)
#include "tst_OnboardingEndeZuEnde.moc"
