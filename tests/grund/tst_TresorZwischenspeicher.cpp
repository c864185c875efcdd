#include "TestMain.h"
#include "TestTresor.h"

#include "grund/TresorZwischenspeicher.h"

// The keys kept in memory: the store is asked once per account, writes and deletes through the
// cache keep it right, unclear answers are asked again, and `vergessen` starts afresh.
class TestTresorZwischenspeicher : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void einmalGelesenDannAusDemSpeicher()
    {
        TestTresor innen;
        innen.eintraege.insert(QStringLiteral("cloud-asr-api-key"), "sk-eins");
        TresorZwischenspeicher tresor(innen);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(tresor.lesen(QStringLiteral("cloud-asr-api-key")).daten, std::optional<QByteArray>("sk-eins"));
            QCOMPARE(tresor.lesen(QStringLiteral("chatgpt-refresh-token")).status, TresorStatus::nichtGefunden);
        }
        QCOMPARE(innen.lesevorgaenge, 2);
    }

    void schreibenUndLoeschenHaltenIhnRichtig()
    {
        TestTresor innen;
        TresorZwischenspeicher tresor(innen);
        const QString konto = QStringLiteral("cloud-asr-api-key");
        QCOMPARE(tresor.lesen(konto).status, TresorStatus::nichtGefunden);
        QCOMPARE(tresor.hinzufuegen(konto, "sk-neu"), TresorStatus::ok);
        QCOMPARE(tresor.lesen(konto).daten, std::optional<QByteArray>("sk-neu"));
        QCOMPARE(tresor.aktualisieren(konto, "sk-neuer"), TresorStatus::ok);
        QCOMPARE(tresor.lesen(konto).daten, std::optional<QByteArray>("sk-neuer"));
        QCOMPARE(tresor.loeschen(konto), TresorStatus::ok);
        QCOMPARE(tresor.lesen(konto).status, TresorStatus::nichtGefunden);
        QCOMPARE(innen.lesevorgaenge, 1);

        // A write the store refused leaves nothing behind that the store does not hold.
        innen.status = TresorStatus::gesperrt;
        QCOMPARE(tresor.hinzufuegen(konto, "sk-verloren"), TresorStatus::gesperrt);
        innen.status = TresorStatus::ok;
        QCOMPARE(tresor.lesen(konto).status, TresorStatus::nichtGefunden);
        QCOMPARE(innen.lesevorgaenge, 2);
    }

    void unklareAntwortenWerdenNeuGefragt()
    {
        TestTresor innen;
        innen.eintraege.insert(QStringLiteral("k"), "wert");
        innen.status = TresorStatus::gesperrt;
        TresorZwischenspeicher tresor(innen);
        QCOMPARE(tresor.lesen(QStringLiteral("k")).status, TresorStatus::gesperrt);
        innen.status = TresorStatus::ok; // the user unlocked the keyring
        QCOMPARE(tresor.lesen(QStringLiteral("k")).daten, std::optional<QByteArray>("wert"));
        QCOMPARE(innen.lesevorgaenge, 2);
    }

    // A kept answer is what the store said then: reads keep using it, `nachfragen` asks the store
    // itself, and an unclear answer there drops what was kept.
    void nachfragenFragtDenTresorSelbst()
    {
        TestTresor innen;
        innen.eintraege.insert(QStringLiteral("k"), "wert");
        TresorZwischenspeicher tresor(innen);
        QCOMPARE(tresor.lesen(QStringLiteral("probe")).status, TresorStatus::nichtGefunden);
        QCOMPARE(tresor.lesen(QStringLiteral("k")).daten, std::optional<QByteArray>("wert"));
        innen.status = TresorStatus::gesperrt; // the keyring locked since
        QCOMPARE(tresor.lesen(QStringLiteral("probe")).status, TresorStatus::nichtGefunden);
        QCOMPARE(innen.lesevorgaenge, 2);
        QCOMPARE(tresor.nachfragen(QStringLiteral("probe")).status, TresorStatus::gesperrt);
        QCOMPARE(tresor.nachfragen(QStringLiteral("k")).status, TresorStatus::gesperrt);
        QCOMPARE(innen.lesevorgaenge, 4);

        innen.status = TresorStatus::ok; // unlocked again
        QVERIFY(!tresor.gemerkt(QStringLiteral("k")));
        QCOMPARE(tresor.nachfragen(QStringLiteral("k")).daten, std::optional<QByteArray>("wert"));
        QCOMPARE(tresor.lesen(QStringLiteral("k")).daten, std::optional<QByteArray>("wert"));
        QCOMPARE(innen.lesevorgaenge, 5);
    }

    void vergessenFragtNeu()
    {
        TestTresor innen;
        innen.eintraege.insert(QStringLiteral("k"), "alt");
        TresorZwischenspeicher tresor(innen);
        QCOMPARE(tresor.lesen(QStringLiteral("k")).daten, std::optional<QByteArray>("alt"));
        innen.eintraege.insert(QStringLiteral("k"), "anderswo geändert");
        QCOMPARE(tresor.lesen(QStringLiteral("k")).daten, std::optional<QByteArray>("alt"));
        tresor.vergessen();
        QCOMPARE(tresor.lesen(QStringLiteral("k")).daten, std::optional<QByteArray>("anderswo geändert"));
    }
};

WORTFANG_TEST_MAIN(TestTresorZwischenspeicher)
#include "tst_TresorZwischenspeicher.moc"
