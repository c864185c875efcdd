#include "SchleusenTresor.h"
#include "TestMain.h"

#include "grund/TresorZwischenspeicher.h"

#include <future>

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

    // A read that was on its way while the account was written or removed keeps nothing: the
    // next read gives what the store holds now, never the older answer.
    void ueberholteAntwortWirdNichtGemerkt_data()
    {
        QTest::addColumn<bool>("loeschen");
        QTest::addRow("Trennen während des Lesens") << true;
        QTest::addRow("Sichern während des Lesens") << false;
    }
    void ueberholteAntwortWirdNichtGemerkt()
    {
        QFETCH(bool, loeschen);
        const QString konto = QStringLiteral("chatgpt-refresh-token");
        SchleusenTresor innen;
        innen.innen.eintraege.insert(konto, "alt");
        TresorZwischenspeicher tresor(innen);
        innen.anhalten(SchleusenTresor::Art::lesen);
        auto vorlesen = std::async(std::launch::async, [&] { return tresor.lesen(konto); });
        innen.angekommen();
        if (loeschen)
            QCOMPARE(tresor.loeschen(konto), TresorStatus::ok);
        else
            QCOMPARE(tresor.aktualisieren(konto, "neu"), TresorStatus::ok);
        innen.oeffnen();
        QCOMPARE(vorlesen.get().daten, std::optional<QByteArray>("alt"));
        const GeheimTresor::Gelesen danach = tresor.lesen(konto);
        QCOMPARE(danach.daten, loeschen ? std::nullopt : std::optional<QByteArray>("neu"));
        QCOMPARE(danach.daten, innen.innen.eintraege.contains(konto)
                                   ? std::optional<QByteArray>(innen.innen.eintraege.value(konto))
                                   : std::nullopt);
    }

    // Two saves of one account on two threads: what is kept is what the store holds after both.
    void zweiSchreiberBleibenInReihe()
    {
        const QString konto = QStringLiteral("cloud-asr-api-key");
        SchleusenTresor innen;
        innen.innen.eintraege.insert(konto, "alt");
        TresorZwischenspeicher tresor(innen);
        innen.anhalten(SchleusenTresor::Art::schreiben);
        auto erster = std::async(std::launch::async, [&] { return tresor.aktualisieren(konto, "eins"); });
        innen.angekommen();
        auto zweiter = std::async(std::launch::async, [&] { return tresor.aktualisieren(konto, "zwei"); });
        QTest::qWait(100);
        innen.oeffnen();
        QCOMPARE(erster.get(), TresorStatus::ok);
        QCOMPARE(zweiter.get(), TresorStatus::ok);
        QCOMPARE(innen.innen.eintraege.value(konto), QByteArray("zwei"));
        QCOMPARE(tresor.lesen(konto).daten, std::optional<QByteArray>("zwei"));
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
