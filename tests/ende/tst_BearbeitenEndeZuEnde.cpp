#include "../politur/FakeSprachmodellServer.h"
#include "EndeZuEnde.h"
#include "LogLeser.h"
#include "PulseTestHilfen.h"
#include "TestMain.h"
#include "X11Hilfen.h"

#include "grund/Einstellungsschluessel.h"
#include "politur/MacPolitur.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

using namespace EndeZuEnde;
using namespace Qt::StringLiterals;
using Antwort = FakeHttpServer::Antwort;

namespace {

const QString auswahl = u"hallo frau meier danke fuer die unterlagen"_s;
const QString gesagt = u"Mach das förmlicher."_s;
const QString anweisung = u"mach das förmlicher"_s;
const QString bearbeitet = u"Sehr geehrte Frau Meier, vielen Dank für die Unterlagen."_s;
const QString fehlschlag = u"Mac-Bearbeiten (FM) fehlgeschlagen: "_s;

int fehlschlaege()
{
    return int(LogLeser::meldungen().filter(fehlschlag).size());
}

} // namespace

// Editing a selection by voice in the real, installed `wortfang` on the default route, with the
// settings pointing at a local language-model server (a scripted stand-in on 127.0.0.1): text
// selected in a target program, the edit hotkey pressed, an instruction spoken, the hotkey again.
// The server's answer replaces the selection; when the server fails (500) or stays silent past the
// edit's limit of 15 s, the target's text stays as it was.
class TestBearbeitenEndeZuEnde : public QObject {
    Q_OBJECT

    QTemporaryDir m_ordner;
    Installation m_installation;
    std::unique_ptr<Fensterverwaltung> m_wm;
    FakeSprachmodellServer m_modell;
    std::unique_ptr<QProcess> m_wortfang;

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

        // The default engine and route, with a language-model server set in the "Politur" tab.
        eingerichtet();
        Einstellung::macMotor.entfernen();
        Einstellung::macPolitur.entfernen();
        Einstellung::lokalesModellAdresse.schreiben(m_modell.adresse());
        // The on-device recogniser has no model on test machines; its script hears the instruction.
        QVERIFY(erkennerSkriptSchreiben(m_ordner.path(), u" mach das"_s, u" "_s + anweisung));

        m_wortfang = m_installation.starten([this] {
            QProcessEnvironment env;
            erkennerSkriptSetzen(env, m_ordner.path());
            return env;
        }());
        QVERIFY(m_wortfang->waitForStarted(10000));
        const qint64 pid = m_wortfang->processId();
        QTRY_COMPARE_WITH_TIMEOUT(busBesitzer(), pid, 30000);
        // Without a tray host the start-up opens the settings window and gives it the focus.
        QTRY_VERIFY_WITH_TIMEOUT(fensterDa(pid, u"Wortfang"_s), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(fensterAktivGemeldet(pid, u"Wortfang"_s), std::optional<bool>(true), 30000);
        // The server's check at start has answered.
        QTRY_VERIFY_WITH_TIMEOUT(m_modell.modellAbfragen() > 0, 30000);
    }

    void cleanupTestCase()
    {
        if (m_wortfang)
            hilfsprogrammBeenden(*m_wortfang, 20000);
        (void)QTest::qWaitFor([] { return busBesitzer() == -1; }, 10000);
        Einstellung::lokalesModellAdresse.entfernen();
        X11Hilfen::bedienungshilfenSchalten(false);
        m_wm.reset();
    }

    void bearbeiten_data()
    {
        QTest::addColumn<QString>("server"); // "gut", "500", "still"
        QTest::addColumn<QString>("erwartet");
        QTest::addRow("die Antwort ersetzt die Auswahl") << u"gut"_s << bearbeitet;
        QTest::addRow("Server antwortet 500") << u"500"_s << auswahl;
        // The one case that waits the real 15 s: the installed program runs on the system clock.
        QTest::addRow("Server schweigt über das Zeitlimit") << u"still"_s << auswahl;
    }

    void bearbeiten()
    {
        QFETCH(QString, server);
        QFETCH(QString, erwartet);
        QVERIFY(m_wortfang && m_wortfang->state() == QProcess::Running);
        const qint64 pid = m_wortfang->processId();
        m_modell.standard = server == u"gut"   ? FakeSprachmodellServer::text(u"\n"_s + bearbeitet + u"\n"_s)
                            : server == u"500" ? Antwort::json(500, R"({"error":{"message":"kaputt"}})")
                                               : Antwort::nie();
        const qsizetype anfragenVorher = m_modell.chatAnfragen().size();
        const int fehlschlaegeVorher = fehlschlaege();

        // The text selected in the target, which has the focus.
        Zielprozess ziel;
        QVERIFY(ziel.bereit());
        ziel.befehl({{u"befehl"_s, u"text"_s}, {u"feld"_s, u"zeile"_s}, {u"text"_s, auswahl}});
        ziel.befehl({{u"befehl"_s, u"auswahl"_s},
                     {u"feld"_s, u"zeile"_s},
                     {u"anfang"_s, 0},
                     {u"laenge"_s, int(auswahl.size())}});
        QVERIFY(ziel.warteAufText(u"zeile"_s, auswahl));
        QVERIFY(X11Hilfen::aktivieren(ziel.pid()));
        QTRY_COMPARE_WITH_TIMEOUT(fensterAktivGemeldet(pid, u"Wortfang"_s), std::optional<bool>(false), 30000);

        // The edit key, the instruction spoken, the edit key again.
        QVERIFY(taste(u"ctrl+alt+space"_s));
        if (!QTest::qWaitFor([pid] { return aufnahmestroeme(pid) > 0; }, 20000)) {
            for (const QString& m : LogLeser::meldungen())
                qDebug().noquote() << "Protokoll:" << m;
            QFAIL("the edit key started no recording");
        }
        QTest::qWait(500); // the first buffers are in
        QVERIFY(PulseTestHilfen::sprechen(gesagt));
        QTest::qWait(300);
        QVERIFY(taste(u"ctrl+alt+space"_s));

        // One request to the local server: the edit prompt, then the instruction with the selection.
        QTRY_COMPARE_WITH_TIMEOUT(m_modell.chatAnfragen().size(), anfragenVorher + 1, 30000);
        const QJsonObject anfrage = m_modell.chatAnfragen().last();
        const QJsonArray nachrichten = anfrage.value(u"messages"_s).toArray();
        QCOMPARE(nachrichten.size(), 2);
        QCOMPARE(nachrichten[0].toObject().value(u"content"_s).toString(), MacPolitur::bearbeitungsPrompt());
        QCOMPARE(nachrichten[1].toObject().value(u"content"_s).toString(),
                 MacPolitur::bearbeitungsAnfrage(auswahl, anweisung));
        QCOMPARE(anfrage.value(u"temperature"_s).toDouble(), 0.3);

        if (erwartet == bearbeitet) {
            QVERIFY(ziel.warteAufText(u"zeile"_s, bearbeitet, 30000));
            QCOMPARE(fehlschlaege(), fehlschlaegeVorher);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(fehlschlaege(), fehlschlaegeVorher + 1, 40000);
            QTest::qWait(1000); // a paste would have arrived by now
        }
        QTRY_COMPARE_WITH_TIMEOUT(aufnahmestroeme(pid), 0, 10000);
        QCOMPARE(ziel.zustand().value(u"zeile"_s).toString(), erwartet);
        // Nothing else was ever in the field: a failed edit pastes nothing, not even for a moment.
        for (const QJsonObject& e : ziel.ereignisse()) {
            if (e.value(u"ereignis"_s) == u"text"_s && e.value(u"feld"_s) == u"zeile"_s) {
                const QString text = e.value(u"text"_s).toString();
                QVERIFY2(text == auswahl || text == erwartet, qPrintable(text));
            }
        }
        if (server == u"still") {
            // The request given up at the limit, not left hanging.
            QTRY_COMPARE_WITH_TIMEOUT(m_modell.server.offeneVerbindungen(), 0, 10000);
            QVERIFY(LogLeser::meldungen().contains(fehlschlag + u"Zeitlimit von 15 s überschritten"_s));
        }
        QTest::qWait(2000); // the user's clipboard comes back before the target goes
    }
};

WORTFANG_TEST_GUI_MAIN(TestBearbeitenEndeZuEnde)
#include "tst_BearbeitenEndeZuEnde.moc"
