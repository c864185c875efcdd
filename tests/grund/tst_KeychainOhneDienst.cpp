#include "LogLeser.h"
#include "TestMain.h"

#include "grund/Keychain.h"

#include <QDirIterator>

// Runs on a session bus without any Secret Service: the store says so and nothing lands anywhere.
class TestKeychainOhneDienst : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void klarerFehlerUndNichtsGespeichert()
    {
        QCOMPARE(Keychain::nachschauen(Keychain::cloudKonto()), TresorStatus::keinDienst);
        Keychain::speichern(QStringLiteral("sk-geheim-123"), Keychain::cloudKonto());
        QVERIFY(!Keychain::lesen(Keychain::cloudKonto()));
        QCOMPARE(LogLeser::meldungen().last(), QStringLiteral("Keychain update cloud-asr-api-key: status=-25291"));
        // Never a plain-text fallback: the secret is in no file of this process's folders.
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
            QDirIterator it(QString::fromLocal8Bit(qgetenv(variable)), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile f(it.next());
                QVERIFY(f.open(QIODevice::ReadOnly));
                QVERIFY2(!f.readAll().contains("sk-geheim-123"), qPrintable(f.fileName()));
            }
        }
    }
};

WORTFANG_TEST_MAIN(TestKeychainOhneDienst)
#include "tst_KeychainOhneDienst.moc"
