#include "EndeZuEnde.h"
#include "LogLeser.h"
#include "PulseTestHilfen.h"
#include "TestMain.h"
#include "X11Hilfen.h"

#include "audio/DictationAudioFile.h"
#include "diktat/AblageElement.h"
#include "diktat/MacDiktatController.h"
#include "grund/Einstellungsschluessel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <csignal>
#include <memory>
#include <optional>

using namespace EndeZuEnde;
using namespace Qt::StringLiterals;

// The real, installed `wortfang` on a desktop with a tray (trayer, an XEmbed host), ended in the
// middle of a recording the ways a desktop ends it: "Beenden" in its tray menu (opened with the left
// click), the session's SIGTERM (also what a second start sends a copy it replaces), SIGHUP at logout
// or when its terminal closes, Ctrl+C, and a crash (SIGKILL stands in for it). A recording is never
// lost: an orderly end keeps it at once with the rescued recordings and says so in the log; after a
// crash the next start takes it out of the recording folder, also after a reboot has emptied the
// runtime folder. And a paste whose target has not fetched its text yet is waited for: the user's
// clipboard, not the dictation, is what a clipboard manager keeps.
class TestBeendenEndeZuEnde : public QObject {
    Q_OBJECT

    QTemporaryDir m_ordner;
    Installation m_installation;
    std::unique_ptr<Fensterverwaltung> m_wm;
    std::unique_ptr<XembedInfobereich> m_tray;
    std::unique_ptr<QProcess> m_wortfang;

    std::unique_ptr<QProcess> starten(const QString& laufzeitOrdner = QString()) const
    {
        QProcessEnvironment env = programmUmgebung(m_ordner.path());
        if (!laufzeitOrdner.isEmpty())
            env.insert(u"XDG_RUNTIME_DIR"_s, laufzeitOrdner);
        return m_installation.starten(env);
    }
    static QStringList liegende()
    {
        return QDir(DictationAudioFile::aufnahmeOrdner()).entryList({u"diktat-*.m4a"_s}, QDir::Files);
    }
    static QStringList gerettete()
    {
        return QDir(MacDiktatController::rettungsOrdner()).entryList({u"*.m4a"_s}, QDir::Files);
    }
    // The one rescued recording holds audio.
    static bool einsGerettet()
    {
        const QStringList da = gerettete();
        return da.size() == 1 && QFileInfo(QDir(MacDiktatController::rettungsOrdner()).filePath(da.first())).size() > 0;
    }
    // The hint of the next start for the recording kept as `name`, as the log has it.
    static QString gemeldet(const QString& name)
    {
        return u"Hinweis: Wortfang wurde während einer Aufnahme beendet — die Aufnahme ist als „"_s + name +
               u"“ gesichert."_s;
    }
    // The same for what a crash left: what the dictation was doing then is not known.
    static QString nachAbsturzGemeldet(const QString& name)
    {
        return u"Hinweis: Wortfang wurde während eines Diktats beendet — die Aufnahme ist als „"_s + name +
               u"“ gesichert."_s;
    }
    static void protokollZeigen()
    {
        for (const QString& m : LogLeser::meldungen())
            qDebug().noquote() << "Protokoll:" << m;
    }

    // Starts the program and a recording with its hotkey; false when either does not come.
    bool aufnehmen()
    {
        m_wortfang = starten();
        if (!m_wortfang->waitForStarted(10000))
            return false;
        const qint64 pid = m_wortfang->processId();
        if (!QTest::qWaitFor(kuerzelBereit, 30000))
            return false;
        if (!taste(u"alt+space"_s))
            return false;
        if (!QTest::qWaitFor([pid] { return aufnahmestroeme(pid) > 0; }, 20000))
            return false;
        QTest::qWait(1500); // a second and more in the file
        return true;
    }

    // An event of a helper program, by its name.
    static auto ist(const QString& name)
    {
        return [name](const QJsonObject& e) { return e.value(u"ereignis"_s).toString() == name; };
    }

    // Starts the program and dictates "hallo welt" into a new target that answers its Ctrl+V only
    // after `ms`; returns once the keystroke has reached the target, which is busy then.
    void diktierenInsBeschaeftigteZiel(std::optional<Zielprozess>& ziel, int ms)
    {
        m_wortfang = starten();
        QVERIFY(m_wortfang->waitForStarted(10000));
        const qint64 pid = m_wortfang->processId();
        ziel.emplace();
        QVERIFY(ziel->bereit());
        QVERIFY(X11Hilfen::aktivieren(ziel->pid()));
        ziel->befehl({{u"befehl"_s, u"spaet"_s}, {u"ms"_s, ms}, {u"einmal"_s, true}});
        QVERIFY(QTest::qWaitFor(kuerzelBereit, 30000));
        QVERIFY(taste(u"alt+space"_s));
        QVERIFY(QTest::qWaitFor([pid] { return aufnahmestroeme(pid) > 0; }, 20000));
        QTest::qWait(500);
        QVERIFY(PulseTestHilfen::sprechen(u"hallo welt"_s));
        QTest::qWait(300);
        QVERIFY(taste(u"alt+space"_s));
        if (!ziel->warteAuf(ist(u"spaet"_s), 60000))
            protokollZeigen();
        QVERIFY(ziel->warteAuf(ist(u"spaet"_s), 0));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!umgebungDa())
            QSKIP("needs scripts/testumgebung.sh");
        QVERIFY(m_ordner.isValid());
        QVERIFY(m_installation.ok());
        m_wm = std::make_unique<Fensterverwaltung>(m_ordner.path());
        QVERIFY(m_wm->laeuft());
        m_tray = std::make_unique<XembedInfobereich>();
        QVERIFY(m_tray->laeuft());
        // The overlay's button is read on the accessibility bus.
        QVERIFY(X11Hilfen::bedienungshilfenSchalten(true));
        // The cloud engine records a file beside the recogniser; no key is needed to record.
        eingerichtet(u"cloud"_s);
        QVERIFY(erkennerSkriptSchreiben(m_ordner.path(), u" hallo"_s, u" hallo welt"_s));
    }

    void init()
    {
        LogLeser::leeren();
        QDir(MacDiktatController::rettungsOrdner()).removeRecursively();
        for (const QString& datei : liegende())
            QFile::remove(QDir(DictationAudioFile::aufnahmeOrdner()).filePath(datei));
    }

    void cleanup()
    {
        if (m_wortfang && m_wortfang->state() != QProcess::NotRunning) {
            m_wortfang->kill();
            m_wortfang->waitForFinished(5000);
        }
        m_wortfang.reset();
        QTRY_COMPARE_WITH_TIMEOUT(busBesitzer(), qint64(-1), 10000);
    }

    void cleanupTestCase()
    {
        X11Hilfen::bedienungshilfenSchalten(false);
        m_tray.reset();
        m_wm.reset();
    }

    void signalWaehrendDerAufnahme_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("name");
        QTest::addRow("SIGTERM") << int(SIGTERM) << u"SIGTERM"_s;
        QTest::addRow("SIGHUP") << int(SIGHUP) << u"SIGHUP"_s;
        QTest::addRow("SIGINT") << int(SIGINT) << u"SIGINT"_s;
    }
    void signalWaehrendDerAufnahme()
    {
        QFETCH(int, signal);
        QFETCH(QString, name);
        QVERIFY(aufnehmen());
        ::kill(pid_t(m_wortfang->processId()), signal);
        QVERIFY(m_wortfang->waitForFinished(20000));
        QCOMPARE(m_wortfang->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_wortfang->exitCode(), 0);
        if (!zeileDa(u"Beenden während der Aufnahme: Aufnahme gesichert als gerettet-"_s))
            protokollZeigen();
        QVERIFY(zeileDa(u"Signal "_s + name + u": Wortfang wird beendet"_s));
        QVERIFY(einsGerettet());
        QVERIFY(zeileDa(u"Beenden während der Aufnahme: Aufnahme gesichert als "_s + gerettete().first() + u" ("_s));
        QCOMPARE(liegende(), QStringList());
    }

    void trayMenueBeendenWaehrendDerAufnahme()
    {
        QVERIFY(aufnehmen());
        const qint64 pid = m_wortfang->processId();
        QTRY_VERIFY_WITH_TIMEOUT(zeileDa(u"Start: Menü-Symbol gezeigt ("_s), 10000);
        std::optional<QPoint> symbol;
        QTRY_VERIFY_WITH_TIMEOUT((symbol = traySymbol(pid)).has_value(), 10000);
        QVERIFY(!menueOffen(pid));
        // The left click opens the menu, as the right one does.
        QVERIFY(klicken(*symbol));
        QTRY_VERIFY_WITH_TIMEOUT(menueOffen(pid), 10000);
        // "Beenden" is the menu's last item: up from the top reaches it.
        QVERIFY(taste(u"Up"_s));
        QVERIFY(taste(u"Return"_s));
        QVERIFY(m_wortfang->waitForFinished(20000));
        QCOMPARE(m_wortfang->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_wortfang->exitCode(), 0);
        if (!zeileDa(u"Beenden während der Aufnahme: Aufnahme gesichert als gerettet-"_s))
            protokollZeigen();
        QVERIFY(einsGerettet());
        QVERIFY(zeileDa(u"Beenden während der Aufnahme: Aufnahme gesichert als "_s + gerettete().first() + u" ("_s));
        QCOMPARE(liegende(), QStringList());
    }

    // The user learns of it: the next start says once that the recording was kept, with the button
    // that shows it; the start after that says nothing more.
    void naechsterStartMeldetDieAufnahmeEinmal()
    {
        QVERIFY(aufnehmen());
        ::kill(pid_t(m_wortfang->processId()), SIGTERM);
        QVERIFY(m_wortfang->waitForFinished(20000));
        QCOMPARE(m_wortfang->exitCode(), 0);
        QVERIFY(einsGerettet());
        const QString hinweis = gemeldet(gerettete().first());
        QCOMPARE(zaehlen(hinweis), 0);

        m_wortfang = starten();
        QVERIFY(m_wortfang->waitForStarted(10000));
        const qint64 pid = m_wortfang->processId();
        if (!QTest::qWaitFor([&] { return zaehlen(hinweis) > 0; }, 30000))
            protokollZeigen();
        QCOMPARE(zaehlen(hinweis), 1);
        QTRY_VERIFY_WITH_TIMEOUT(element(pid, Rolle::knopf, u"Aufnahme zeigen"_s), 10000);
        m_wortfang->terminate();
        QVERIFY(m_wortfang->waitForFinished(20000));
        QCOMPARE(m_wortfang->exitCode(), 0);

        m_wortfang = starten();
        QVERIFY(m_wortfang->waitForStarted(10000));
        // Its start-up has run past the controller's set-up (the third of this case).
        QTRY_COMPARE_WITH_TIMEOUT(zaehlen(u"Start: installierte Kopie ~/.local/bin/wortfang"_s), 3, 30000);
        QTest::qWait(1000);
        QCOMPARE(zaehlen(hinweis), 1);
        QVERIFY(!element(m_wortfang->processId(), Rolle::knopf, u"Aufnahme zeigen"_s));
        QVERIFY(einsGerettet());
    }

    void absturzWaehrendDerAufnahme()
    {
        QVERIFY(aufnehmen());
        // The file is written in fragments: the crash comes once one holds audio.
        QTRY_VERIFY_WITH_TIMEOUT(!DictationAudioFile::liegengeblieben().isEmpty(), 20000);
        ::kill(pid_t(m_wortfang->processId()), SIGKILL);
        QVERIFY(m_wortfang->waitForFinished(10000));
        QCOMPARE(liegende().size(), 1);
        QCOMPARE(gerettete(), QStringList());

        // The next start, after a reboot (a fresh, empty runtime folder), keeps it where an orderly
        // end would have.
        QTemporaryDir laufzeit;
        QVERIFY(laufzeit.isValid());
        QVERIFY(QFile::setPermissions(laufzeit.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        m_wortfang = starten(laufzeit.path());
        QVERIFY(m_wortfang->waitForStarted(10000));
        if (!QTest::qWaitFor([] { return zeileDa(u"Aufnahme eines abgebrochenen Laufs ("_s); }, 30000))
            protokollZeigen();
        QVERIFY(zeileDa(u"Aufnahme eines abgebrochenen Laufs ("_s));
        QVERIFY(einsGerettet());
        QVERIFY(zeileDa(u"Aufnahme eines abgebrochenen Laufs ("_s, u") gesichert als "_s + gerettete().first()));
        QCOMPARE(liegende(), QStringList());
        // And says so, with the button that shows it.
        QTRY_COMPARE_WITH_TIMEOUT(zaehlen(nachAbsturzGemeldet(gerettete().first())), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(element(m_wortfang->processId(), Rolle::knopf, u"Aufnahme zeigen"_s), 10000);
        m_wortfang->terminate();
        QVERIFY(m_wortfang->waitForFinished(20000));
        QCOMPARE(m_wortfang->exitCode(), 0);
    }

    // The session's SIGTERM comes while the dictation's paste waits for a target busy for 3 s, in
    // the prompt mode that presses Return after a paste, with a clipboard manager running. The end
    // waits for the target, which gets the dictation; no Return follows; and what the manager keeps
    // when the program has gone is the user's own clipboard, not the dictation.
    void beendenWaehrendDasZielNochNichtAbgeholtHat()
    {
        // The defaults' on-device engine and rules: the text comes from the recogniser's script.
        Einstellung::macMotor.entfernen();
        Einstellung::dictationMode.schreiben(u"ai_prompt"_s);
        Einstellung::autoSendPrompt.schreiben(true);
        const auto zurueck = qScopeGuard([] {
            Einstellung::macMotor.schreiben(u"cloud"_s);
            Einstellung::dictationMode.entfernen();
            Einstellung::autoSendPrompt.entfernen();
        });
        Zielprozess verwalter({u"--sichert"_s, u"1"_s}, false);
        QVERIFY(verwalter.bereit());
        Zielprozess nutzer({}, false);
        QVERIFY(nutzer.bereit());
        AblageElement inhalt;
        inhalt.setzen(u"text/plain"_s, QByteArrayLiteral("Nutzertext"));
        inhalt.setzen(u"image/png"_s, QByteArray("\x89PNG\r\n\x1a\nbild", 12));
        QVERIFY(nutzer.ablageSetzen(inhalt));

        std::optional<Zielprozess> ziel;
        diktierenInsBeschaeftigteZiel(ziel, 3000);
        if (QTest::currentTestFailed())
            return;
        const qint64 pid = m_wortfang->processId();
        ::kill(pid_t(pid), SIGTERM);
        QVERIFY(m_wortfang->waitForFinished(20000));
        QCOMPARE(m_wortfang->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_wortfang->exitCode(), 0);
        if (!zeileDa(u"Programmende wartet bis zu "_s))
            protokollZeigen();
        QVERIFY(zeileDa(u"Programmende wartet bis zu "_s));

        // The target has answered its keystroke: the dictation, and no Return after it.
        QVERIFY(ziel->warteAuf(ist(u"wach"_s), 10000));
        QTest::qWait(500);
        const QString text = ziel->zustand().value(u"zeile"_s).toString();
        QVERIFY2(text.contains(u"welt"_s, Qt::CaseInsensitive), qPrintable(text));
        const QList<QJsonObject> ereignisse = ziel->ereignisse();
        for (const QJsonObject& e : ereignisse)
            QVERIFY(e.value(u"ereignis"_s) != u"return"_s);
        // The manager took over the user's content at the exit and holds it now.
        QVERIFY(verwalter.warteAuf(ist(u"gesichert"_s), 5000));
        QCOMPARE(X11Hilfen::ablageDaten(u"UTF8_STRING"_s), std::optional<QByteArray>("Nutzertext"));
        QVERIFY(X11Hilfen::ablageTypen().contains(u"image/png"_s));
    }

    // The session's SIGTERM comes while a discarded paste holds the clipboard with nothing to paste:
    // its target, busy for 6 s, may still answer the keystroke. The end says how long it waits for
    // that, and ends when that has passed, not seconds later; the target gets nothing, and the
    // manager keeps the user's content.
    void beendenWaehrendEinVerworfenesEinfuegenWartet()
    {
        Einstellung::macMotor.entfernen();
        const auto zurueck = qScopeGuard([] { Einstellung::macMotor.schreiben(u"cloud"_s); });
        Zielprozess verwalter({u"--sichert"_s, u"1"_s}, false);
        QVERIFY(verwalter.bereit());
        Zielprozess nutzer({}, false);
        QVERIFY(nutzer.bereit());
        AblageElement inhalt;
        inhalt.setzen(u"text/plain"_s, QByteArrayLiteral("Nutzertext"));
        QVERIFY(nutzer.ablageSetzen(inhalt));

        std::optional<Zielprozess> ziel;
        diktierenInsBeschaeftigteZiel(ziel, 6000);
        if (QTest::currentTestFailed())
            return;
        const qint64 pid = m_wortfang->processId();
        // The cancel key while the text is processed asks first; the second press discards.
        QVERIFY(taste(u"Escape"_s));
        QTest::qWait(300);
        QVERIFY(taste(u"Escape"_s));
        QVERIFY(QTest::qWaitFor([] { return zeileDa(u"Einfügen verworfen"_s); }, 10000));
        QTest::qWait(300);
        QElapsedTimer uhr;
        uhr.start();
        ::kill(pid_t(pid), SIGTERM);
        QVERIFY(m_wortfang->waitForFinished(20000));
        const qint64 gedauert = uhr.elapsed();
        QCOMPARE(m_wortfang->exitStatus(), QProcess::NormalExit);
        double angesagt = -1;
        for (const QString& zeile : LogLeser::meldungen()) {
            if (zeile.startsWith(u"Programmende wartet bis zu "_s))
                angesagt = zeile.section(u' ', 4, 4).toDouble();
        }
        if (angesagt < 0)
            protokollZeigen();
        QVERIFY(angesagt >= 0);
        qInfo("ended %lld ms after the signal, %.1f s announced", gedauert, angesagt);
        QVERIFY2(double(gedauert) / 1000.0 < angesagt + 1.5,
                 qPrintable(QString::number(gedauert) + u" ms after the signal, "_s + QString::number(angesagt) +
                            u" s announced"_s));
        QVERIFY(ziel->warteAuf(ist(u"wach"_s), 10000));
        QTest::qWait(500);
        QCOMPARE(ziel->zustand().value(u"zeile"_s).toString(), QString());
        QVERIFY(verwalter.warteAuf(ist(u"gesichert"_s), 5000));
        QCOMPARE(X11Hilfen::ablageDaten(u"UTF8_STRING"_s), std::optional<QByteArray>("Nutzertext"));
    }
};

WORTFANG_TEST_GUI_MAIN(TestBeendenEndeZuEnde)
#include "tst_BeendenEndeZuEnde.moc"
