/*
 * Checks how the factory defaults are applied at start to a fresh installation and to an existing
 * one. An installation counts as existing if a history file is there or the store already holds
 * certain settings. It then gets the old defaults written down, but only where the user has no
 * value yet. Each test prepares these traces, calls anwenden and compares the stored keys and the
 * log lines.
 */
#include "LogLeser.h"
#include "TestMain.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"
#include "grund/Werksvorgaben.h"

#include <QFile>
#include <QTemporaryDir>

class TestWerksvorgaben : public QObject {
    Q_OBJECT

    QTemporaryDir m_ordner;
    // Raised before use, so the first store gets s1.json and no two tests of a run share one.
    int m_nr = 0;
    QString verlauf() const { return m_ordner.filePath(QStringLiteral("verlauf.json")); }
    std::unique_ptr<UserDefaults> frischerSpeicher()
    {
        return std::make_unique<UserDefaults>(m_ordner.filePath(QStringLiteral("s%1.json").arg(++m_nr)));
    }

private Q_SLOTS:
    void init()
    {
        LogLeser::leeren();
        // The mere presence of this file makes an installation an existing one, so one left by an
        // earlier test would spoil frischeInstallation.
        QFile::remove(verlauf());
    }

    void frischeInstallation()
    {
        auto s = frischerSpeicher();
        QVERIFY(!Werksvorgaben::anwenden(*s, verlauf()));
        QVERIFY(!Werksvorgaben::bestand());
        // Only the two marks that the work is done are stored, no default values.
        QCOMPARE(s->storedKeys(),
                 (QStringList{QStringLiteral("modusAutomatikGesichert"), QStringLiteral("werksvorgabenGesichert")}));
        QVERIFY(LogLeser::meldungen().isEmpty());
    }

    void bestandMitVerlaufAllein()
    {
        auto s = frischerSpeicher();
        QFile f(verlauf());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // An empty list is enough, as no entry is needed to count as existing.
        f.write("[]");
        f.close();
        QVERIFY(Werksvorgaben::anwenden(*s, verlauf()));
        QCOMPARE(s->switchValue(Einstellung::mitschriftAus.name()), std::optional<bool>(false));
        QCOMPARE(s->switchValue(Einstellung::mitschriftHerkunftAus.name()), std::optional<bool>(false));
        QCOMPARE(s->string(Einstellung::dictationMode.name()), std::optional<QString>(QStringLiteral("ai_prompt")));
        QCOMPARE(s->switchValue(Einstellung::modusAutomatikBrowser.name()), std::optional<bool>(true));
        QCOMPARE(LogLeser::meldungen(),
                 (QStringList{QStringLiteral("Werksvorgaben: Bestandsinstallation, Browser-Tab-Erkennung eingeschaltet "
                                             "(modusAutomatikBrowser)"),
                              QStringLiteral("Werksvorgaben: Bestandsinstallation, alte Vorgaben gesichert — "
                                             "mitschriftAus, mitschriftHerkunftAus, dictation_mode")}));
        // A second start writes and logs nothing.
        const QVariantMap vorher = s->storedValues();
        // Emptied so that the check below sees only what the second start logs.
        LogLeser::leeren();
        QVERIFY(Werksvorgaben::anwenden(*s, verlauf()));
        QCOMPARE(s->storedValues(), vorher);
        QVERIFY(LogLeser::meldungen().isEmpty());
    }

    // A transcript the user switched off stays off, and browser tab detection is not switched on
    // either.
    void bestandMitAbgeschalteterMitschrift()
    {
        auto s = frischerSpeicher();
        s->set(Einstellung::onboardingErledigt.name(), true);
        s->set(Einstellung::mitschriftAus.name(), true);
        Werksvorgaben::anwenden(*s, verlauf());
        QVERIFY(!s->contains(Einstellung::modusAutomatikBrowser.name()));
        QCOMPARE(s->switchValue(Einstellung::mitschriftAus.name()), std::optional<bool>(true));
    }

    // The three values to be secured are all set, so none is left to write. last() is used because
    // the line about browser tab detection can come before this one.
    void bestandMitAllenWerten()
    {
        auto s = frischerSpeicher();
        s->set(Einstellung::macMotor.name(), QStringLiteral("apple"));
        s->set(Einstellung::mitschriftAus.name(), false);
        s->set(Einstellung::mitschriftHerkunftAus.name(), false);
        s->set(Einstellung::dictationMode.name(), QStringLiteral("note"));
        Werksvorgaben::anwenden(*s, verlauf());
        QCOMPARE(LogLeser::meldungen().last(),
                 QStringLiteral("Werksvorgaben: Bestandsinstallation, alte Vorgaben gesichert — nichts zu schreiben"));
    }
};

WORTFANG_TEST_MAIN(TestWerksvorgaben)
#include "tst_Werksvorgaben.moc"
