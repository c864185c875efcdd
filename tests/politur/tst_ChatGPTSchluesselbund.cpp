#include "FakeHttpServer.h"
#include "KIDienstAntworten.h"
#include "PoliturTestHilfen.h"
#include "PrivaterSitzungsbus.h"
#include "SchluesselbundWeg.h"
#include "StandardLeeren.h"
#include "TestMain.h"

#include "grund/Einstellungsschluessel.h"
#include "politur/ChatGPTAnmeldedaten.h"
#include "politur/ChatGPTCleanup.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;
using Verhalten = FakeSchluesselbund::Verhalten;
namespace K = KIDienstAntworten;

Q_DECLARE_METATYPE(Verhalten)

// The ChatGPT login against a keyring double on a private bus that speaks the real wire protocol:
// what a person at the keyring's prompt sees of a login, and of a renewal during a dictation.
class TestChatGPTSchluesselbund : public QObject {
    Q_OBJECT

    PrivaterSitzungsbus m_bus; // before anything in the process touches the session bus

private Q_SLOTS:
    void initTestCase() { QVERIFY(!m_bus.adresse().isEmpty()); }
    void init() { standardLeeren(); }

    // A login on a locked keyring asks for its password once, whatever it writes: one Escape ends
    // it with nothing stored; an unlock lets all four accounts in.
    void anmeldungImGesperrtenSchluesselbund_data()
    {
        QTest::addColumn<Verhalten>("verhalten");
        QTest::addRow("Escape") << Verhalten::verborgen;
        QTest::addRow("entsperrt") << Verhalten::entsperrbar;
    }
    void anmeldungImGesperrtenSchluesselbund()
    {
        QFETCH(Verhalten, verhalten);
        const bool entsperrt = verhalten == Verhalten::entsperrbar;
        SchluesselbundWeg weg;
        weg.bund.setVerhalten(verhalten);
        const ChatGPTAuth::TokenAntwort antwort{K::zugangsToken(u"konto-1"_s), u"erneuerung-1"_s, 4.0e9};
        QCOMPARE(QCoro::waitFor(ChatGPTAnmeldedaten::shared().anmelden(antwort, u"konto-1"_s)), entsperrt);
        QCOMPARE(weg.bund.aufrufe().count(QStringLiteral("Prompt")), 1);
        for (const QString& konto : ChatGPTAnmeldedaten::konten())
            QVERIFY2(weg.bund.wert(konto).has_value() == entsperrt, qPrintable(konto));
    }

    // A renewal the token server refuses for good, during a dictation on a locked keyring: the
    // login ends at once and nobody is asked for the keyring's password (a prompt would unlock it
    // here); the tokens go once the keyring is unlocked in its own dialog.
    void abgelehnteErneuerungFragtNiemanden()
    {
        SchluesselbundWeg weg;
        FakeHttpServer anmeldestelle;
        anmeldestelle.antworten(FakeHttpServer::Antwort::json(400, R"({"error":"invalid_grant"})"));
        for (const char* v : {"WORTFANG_OPENAI_ANMELDUNG_BASIS", "WORTFANG_CHATGPT_BASIS"})
            qputenv(v, anmeldestelle.basis().toString().toUtf8());
        weg.bund.setzen(Keychain::chatgptZugangKonto(), "zugang-alt");
        weg.bund.setzen(Keychain::chatgptErneuerungKonto(), "erneuerung-alt");
        weg.bund.setzen(Keychain::chatgptAblaufKonto(), "1.0"); // expired
        weg.bund.setzen(Keychain::chatgptKontoIdKonto(), "acc");
        // Read while open, as at start; then the keyring locks.
        Keychain::vorlesen(ChatGPTAnmeldedaten::konten());
        weg.bund.setVerhalten(Verhalten::entsperrbar);

        const KIErgebnis<QString> ergebnis =
            QCoro::waitFor(ChatGPTCleanup::bereinigen(PoliturTestHilfen::satz, u"Regeln"_s, Abbruch()));
        QCOMPARE(ergebnis, PoliturTestHilfen::fehler(ChatGPTError::notConnected()));
        QCOMPARE(anmeldestelle.anfrageZeilen(), QList<QByteArray>{"POST /oauth/token"});
        QVERIFY(!weg.bund.aufrufe().contains(QStringLiteral("Prompt")));
        QCOMPARE(ChatGPTAnmeldedaten::stand(), ChatGPTAnmeldedaten::Stand::getrennt);
        for (const QString& konto : ChatGPTAnmeldedaten::konten())
            QVERIFY2(weg.bund.wert(konto), qPrintable(konto));

        weg.bund.setVerhalten(Verhalten::normal);
        weg.bund.entsperren();
        for (const QString& konto : ChatGPTAnmeldedaten::konten())
            QTRY_VERIFY2(!weg.bund.wert(konto), qPrintable(konto));
        // The removal has ended (its read-back included) once the mark is gone.
        QTRY_VERIFY(!Einstellung::chatgptGetrennt.lesen());
        QVERIFY(!weg.bund.aufrufe().contains(QStringLiteral("Prompt")));
    }
};

WORTFANG_TEST_MAIN(TestChatGPTSchluesselbund)
#include "tst_ChatGPTSchluesselbund.moc"
