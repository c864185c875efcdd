#include "LogLeser.h"
#include "TestMain.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/GeheimTresor.h"
#include "grund/Keychain.h"
#include "grund/UserDefaults.h"
#include "grund/linux/SecretServiceTresor.h"

#include <QProcess>

#include <condition_variable>
#include <mutex>

// Runs against the real Secret Service of the test environment (gnome-keyring).
class TestKeychain : public QObject {
    Q_OBJECT

    UserDefaults& s = UserDefaults::standard();

private Q_SLOTS:
    void initTestCase() { QVERIFY2(Keychain::verfuegbar(), "kein Secret Service in der Testumgebung"); }

    void init()
    {
        for (const QString& konto : {Keychain::cloudKonto(), Keychain::cleanupKonto(), Keychain::chatgptAblaufKonto()})
            Keychain::loeschen(konto);
        s.remove(Einstellung::apiKeyAlt.name());
        LogLeser::leeren();
    }

    void speichernLesenAktualisierenLoeschen()
    {
        Keychain::speichern(QStringLiteral("  sk-erster \n"), Keychain::cloudKonto());
        QCOMPARE(Keychain::lesen(Keychain::cloudKonto()), std::optional<QString>(QStringLiteral("sk-erster")));
        QCOMPARE(LogLeser::meldungen(), QStringList{QStringLiteral("Keychain add cloud-asr-api-key: status=0")});
        Keychain::speichern(QStringLiteral("sk-zweiter äöü"), Keychain::cloudKonto());
        QCOMPARE(Keychain::lesen(Keychain::cloudKonto()), std::optional<QString>(QStringLiteral("sk-zweiter äöü")));
        QCOMPARE(LogLeser::meldungen().last(), QStringLiteral("Keychain update cloud-asr-api-key: status=0"));
        QVERIFY(!LogLeser::meldungen().join(u'\n').contains(QStringLiteral("sk-")));
        Keychain::speichern(QStringLiteral(" \n "), Keychain::cloudKonto());
        QVERIFY(!Keychain::lesen(Keychain::cloudKonto()));
        QCOMPARE(Keychain::nachschauen(Keychain::cloudKonto()), TresorStatus::nichtGefunden);
        QCOMPARE(Keychain::loeschen(Keychain::cloudKonto()), TresorStatus::nichtGefunden); // deleting nothing is fine
        Keychain::speichern(QStringLiteral("sk-dritter"), Keychain::cloudKonto());
        QCOMPARE(Keychain::nachschauen(Keychain::cloudKonto()), TresorStatus::ok);
        QCOMPARE(Keychain::loeschen(Keychain::cloudKonto()), TresorStatus::ok);
        QCOMPARE(Keychain::nachschauen(Keychain::cloudKonto()), TresorStatus::nichtGefunden);
    }

    void alterSchluesselWandertInDenTresor()
    {
        s.set(Einstellung::apiKeyAlt.name(), QStringLiteral("sk-legacy"));
        Keychain::migrieren();
        QCOMPARE(Keychain::lesen(Keychain::cleanupKonto()), std::optional<QString>(QStringLiteral("sk-legacy")));
        QVERIFY(!s.contains(Einstellung::apiKeyAlt.name()));
    }

    void vorhandenerSchluesselGewinnt()
    {
        Keychain::speichern(QStringLiteral("sk-vorhanden"), Keychain::cleanupKonto());
        s.set(Einstellung::apiKeyAlt.name(), QStringLiteral("sk-legacy"));
        Keychain::migrieren();
        QCOMPARE(Keychain::lesen(Keychain::cleanupKonto()), std::optional<QString>(QStringLiteral("sk-vorhanden")));
        QVERIFY(!s.contains(Einstellung::apiKeyAlt.name()));
    }

    void ablauf_data()
    {
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<double>("erwartet");
        QTest::addRow("Zahl") << QStringLiteral("1765700000.5") << 1765700000.5;
        QTest::addRow("Exponent") << QStringLiteral("1.5e3") << 1500.0;
        QTest::addRow("Blank vorn") << QStringLiteral(" 5") << 0.0;
        QTest::addRow("Einheit") << QStringLiteral("5s") << 0.0;
        QTest::addRow("Komma") << QStringLiteral("1,5") << 0.0;
        QTest::addRow("fehlt") << QString() << 0.0;
    }
    void ablauf()
    {
        QFETCH(QString, gespeichert);
        QFETCH(double, erwartet);
        if (!gespeichert.isEmpty()) {
            // Stored directly (speichern would trim the blank away).
            Keychain::tresor().hinzufuegen(Keychain::chatgptAblaufKonto(), gespeichert.toUtf8());
        }
        QCOMPARE(Keychain::chatgptAblauf(), erwartet);
    }

    // The time limit passing just as a call returns: the limit's thread cancels the call's
    // cancellable after the call is over, which must still be alive then (the sanitizer build
    // stops at a use after free otherwise). Every call keeps its own outcome.
    void fristLaeuftAbWennDerAufrufEndet()
    {
        SecretServiceTresor tresor(QStringLiteral("de.wortfang.test.frist"), [](std::stop_token ende) {
            std::mutex mutex;
            std::condition_variable_any bedingung;
            std::unique_lock<std::mutex> sperre(mutex);
            bedingung.wait(sperre, ende, [] { return false; });
            return true;
        });
        const QString konto = QStringLiteral("frist");
        QCOMPARE(tresor.hinzufuegen(konto, "geheim"), TresorStatus::ok);
        const GeheimTresor::Gelesen gelesen = tresor.lesen(konto);
        QCOMPARE(gelesen.status, TresorStatus::ok);
        QCOMPARE(gelesen.daten.value_or(QByteArray()), QByteArray("geheim"));
        QCOMPARE(tresor.loeschen(konto), TresorStatus::ok);
        QCOMPARE(tresor.lesen(konto).status, TresorStatus::nichtGefunden);
    }

    // Readers still busy when the process ends (the start-up's warm-up runs on a detached thread):
    // the store is not torn down under them.
    void leserBeimBeenden()
    {
        for (int lauf = 0; lauf < 5; ++lauf) {
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p.start(QStringLiteral(KEYCHAIN_LESER), {});
            QVERIFY(p.waitForFinished(60000));
            QCOMPARE(p.exitStatus(), QProcess::NormalExit);
            QCOMPARE(p.exitCode(), 0);
        }
    }
};

WORTFANG_TEST_MAIN(TestKeychain)
#include "tst_Keychain.moc"
