#include "../politur/KIDienstAntworten.h"
#include "EndeZuEnde.h"
#include "FakeHttpServer.h"
#include "LogLeser.h"
#include "PulseTestHilfen.h"
#include "TestMain.h"
#include "X11Hilfen.h"

#include "diktat/MacDiktatController.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Keychain.h"

#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

using namespace EndeZuEnde;
using namespace Qt::StringLiterals;
using Antwort = FakeHttpServer::Antwort;
namespace K = KIDienstAntworten;

namespace {

const QString schluessel = u"sk-test-rettung-ende"_s;
const QString hinweisAnfang = u"Hinweis: Nichts verstanden — "_s;
// When no recogniser ran at all, the hint does not claim one heard nothing.
const QString ohneErkennungAnfang = u"Hinweis: Keine Erkennung — "_s;

QStringList gerettete()
{
    return QDir(MacDiktatController::rettungsOrdner()).entryList({u"*.m4a"_s}, QDir::Files, QDir::Name);
}

QStringList zeilenMit(const QString& anfang)
{
    QStringList zeilen;
    for (const QString& m : LogLeser::meldungen()) {
        if (m.startsWith(anfang))
            zeilen.append(m);
    }
    return zeilen;
}

} // namespace

// The real, installed `wortfang` with the cloud engine, whose service fails: a dictation that
// ends without text loses nothing. Each one keeps its recording under a name of its own, two in a
// row included; its hint names the file and the real cause, and the log says which engine failed,
// why, and what the on-device recogniser had in its place (here: no model at all, as on a fresh
// machine).
class TestRettungEndeZuEnde : public QObject {
    Q_OBJECT

    QTemporaryDir m_ordner;
    Installation m_installation;
    FakeHttpServer m_server;
    std::unique_ptr<Fensterverwaltung> m_wm;
    std::unique_ptr<QProcess> m_wortfang;
    Antwort m_erkennung = K::openAIFehler(500, u"server_error"_s, QString());

    // Starts the program, with the scripted on-device recogniser or, without it, the real one
    // (which finds no model and cannot fetch one); waits until its start-up window had the focus.
    void starten(bool mitSkript)
    {
        QProcessEnvironment env;
        env.insert(u"WORTFANG_OPENAI_BASIS"_s, m_server.basis().toString());
        env.insert(u"WORTFANG_MODELL_BASIS"_s, m_server.basis().toString());
        if (mitSkript)
            erkennerSkriptSetzen(env, m_ordner.path());
        m_wortfang = m_installation.starten(env);
        QVERIFY(m_wortfang->waitForStarted(10000));
        const qint64 pid = m_wortfang->processId();
        QTRY_COMPARE_WITH_TIMEOUT(busBesitzer(), pid, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(fensterDa(pid, u"Wortfang"_s), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(fensterAktivGemeldet(pid, u"Wortfang"_s), std::optional(true), 30000);
    }

    void beenden()
    {
        if (!m_wortfang)
            return;
        m_wortfang->terminate();
        if (!m_wortfang->waitForFinished(20000))
            m_wortfang->kill();
        m_wortfang.reset();
        (void)QTest::qWaitFor([] { return busBesitzer() == -1; }, 10000);
    }

    // One dictation into a target program that ends without text: true once its hint is in the log
    // and the microphone is free again.
    bool ohneTextDiktieren()
    {
        const qint64 pid = m_wortfang->processId();
        const auto ohneText = [] { return zeilenMit(hinweisAnfang).size() + zeilenMit(ohneErkennungAnfang).size(); };
        const qsizetype vorher = ohneText();
        Zielprozess ziel;
        if (!ziel.bereit() || !X11Hilfen::aktivieren(ziel.pid()))
            return false;
        if (!QTest::qWaitFor([pid] { return fensterAktivGemeldet(pid, u"Wortfang"_s) == std::optional(false); }, 30000))
            return false;
        if (!taste(u"alt+space"_s) || !QTest::qWaitFor([pid] { return aufnahmestroeme(pid) > 0; }, 20000))
            return false;
        QTest::qWait(500); // the first buffers are in
        if (!PulseTestHilfen::sprechen(u"Hallo, ist da jemand?"_s))
            return false;
        QTest::qWait(300);
        if (!taste(u"alt+space"_s))
            return false;
        const bool gemeldet = QTest::qWaitFor([&] { return ohneText() > vorher; }, 60000);
        if (!gemeldet) {
            for (const QString& m : LogLeser::meldungen())
                qDebug().noquote() << "Protokoll:" << m;
        }
        return gemeldet && QTest::qWaitFor([pid] { return aufnahmestroeme(pid) == 0; }, 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!umgebungDa())
            QSKIP("needs scripts/testumgebung.sh");
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QVERIFY(m_ordner.isValid());
        QVERIFY(m_installation.ok());
        // The cloud recogniser as the test says; the model hub has nothing.
        m_server.setBehandlung([this](const FakeHttpServer::Anfrage& a) {
            if (a.pfad == "/v1/audio/transcriptions")
                return m_erkennung;
            if (a.pfad.contains("/resolve/"))
                return Antwort::text(404, "Entry not found");
            return Antwort::text(200, "");
        });
        QVERIFY(X11Hilfen::bedienungshilfenSchalten(true));
        m_wm = std::make_unique<Fensterverwaltung>(m_ordner.path());
        QVERIFY(m_wm->laeuft());

        eingerichtet(u"cloud"_s);
        Einstellung::dictationMode.schreiben(u"message"_s);
        Keychain::speichern(schluessel, Keychain::cloudKonto());
        // The on-device recogniser hears nothing in this dictation.
        QVERIFY(erkennerSkriptSchreiben(m_ordner.path(), QString(), QString()));
        QDir(MacDiktatController::rettungsOrdner()).removeRecursively();
    }

    void cleanup() { beenden(); }

    void cleanupTestCase()
    {
        Keychain::loeschen(Keychain::cloudKonto());
        X11Hilfen::bedienungshilfenSchalten(false);
        m_wm.reset();
    }

    // The service is down twice in a row: both recordings stay, each named in its own hint.
    void zweiFehlschlaegeBehaltenBeideAufnahmen()
    {
        LogLeser::leeren();
        starten(true);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(ohneTextDiktieren());
        QVERIFY(ohneTextDiktieren());

        const QStringList dateien = gerettete();
        QCOMPARE(dateien.size(), 2);
        QVERIFY(dateien[0] != dateien[1]);
        for (const QString& name : dateien)
            QVERIFY(QFileInfo(QDir(MacDiktatController::rettungsOrdner()).filePath(name)).size() > 0);
        const QString grund = u"Die beste Qualität ist nicht erreichbar (Fehler 500) — Geräte-Erkennung verwendet."_s;
        const QStringList hinweise = zeilenMit(hinweisAnfang);
        QCOMPARE(hinweise.size(), 2);
        for (int i = 0; i < 2; ++i)
            QCOMPARE(hinweise[i],
                     hinweisAnfang + grund + u" Die Aufnahme ist als „"_s + dateien[i] + u"“ gesichert."_s);
        QCOMPARE(LogLeser::meldungen().count(u"Motor-Rückfall von Cloud (eigener Schlüssel): "_s + grund +
                                             u" · Geräte-Erkennung: kein Text"_s),
                 2);
    }

    // A key the service refuses, and no on-device model to stand in: the hint and the log name
    // both, the key itself appears nowhere.
    void unbrauchbarerSchluesselNenntDenGrund()
    {
        QDir(MacDiktatController::rettungsOrdner()).removeRecursively();
        m_erkennung = K::openAIFehler(401, u"invalid_request_error"_s, u"invalid_api_key"_s);
        LogLeser::leeren();
        starten(false);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(ohneTextDiktieren());

        const QStringList dateien = gerettete();
        QCOMPARE(dateien.size(), 1);
        // Nothing stood in for the cloud: the hint does not claim the on-device recogniser was used.
        const QString grund = u"Die beste Qualität hat den Zugang abgelehnt (Fehler 401) — die Geräte-Erkennung "
                              u"konnte nicht einspringen ("_s;
        const QStringList hinweise = zeilenMit(ohneErkennungAnfang + grund);
        QCOMPARE(hinweise.size(), 1);
        QVERIFY2(hinweise[0].endsWith(u"). Die Aufnahme ist als „"_s + dateien[0] + u"“ gesichert."_s),
                 qPrintable(hinweise[0]));
        const QStringList rueckfall = zeilenMit(u"Motor-Rückfall von Cloud (eigener Schlüssel): "_s + grund);
        QVERIFY(rueckfall.value(0).contains(u" · Geräte-Erkennung: ohne Lauf ("_s));
        QCOMPARE(rueckfall.size(), 1);
        for (const QString& zeile : LogLeser::meldungen())
            QVERIFY2(!zeile.contains(schluessel), qPrintable(zeile));
    }
};

WORTFANG_TEST_GUI_MAIN(TestRettungEndeZuEnde)
#include "tst_RettungEndeZuEnde.moc"
