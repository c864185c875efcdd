#include "FakeHttpServer.h"
#include "KIDienstAntworten.h"
#include "LogLeser.h"
#include "StandardLeeren.h"
#include "TestMain.h"

#include "grund/Keychain.h"
#include "politur/ChatGPTAnmeldedaten.h"
#include "politur/ChatGPTTokenProvider.h"

#include <QCoroTask>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

using namespace Qt::StringLiterals;
namespace K = KIDienstAntworten;

namespace {

QDBusObjectPath login()
{
    return QDBusObjectPath(u"/org/freedesktop/secrets/collection/login"_s);
}

QDBusMessage dienstNachricht(const QString& schnittstelle, const QString& methode)
{
    return QDBusMessage::createMethodCall(u"org.freedesktop.secrets"_s, u"/org/freedesktop/secrets"_s, schnittstelle,
                                          methode);
}

bool sperren()
{
    QDBusMessage m = dienstNachricht(u"org.freedesktop.Secret.Service"_s, u"Lock"_s);
    m.setArguments({QVariant::fromValue(QList<QDBusObjectPath>{login()})});
    return QDBusConnection::sessionBus().call(m).type() == QDBusMessage::ReplyMessage;
}

// With the test session's password, through GNOME Keyring's own interface, as its unlock dialog or
// the login screen does it: no prompt, no call of this program's.
bool entsperren()
{
    QDBusMessage oeffnen = dienstNachricht(u"org.freedesktop.Secret.Service"_s, u"OpenSession"_s);
    oeffnen.setArguments({u"plain"_s, QVariant::fromValue(QDBusVariant(QString()))});
    const QDBusMessage sitzung = QDBusConnection::sessionBus().call(oeffnen);
    if (sitzung.type() != QDBusMessage::ReplyMessage || sitzung.arguments().size() != 2)
        return false;
    QDBusArgument geheim;
    geheim.beginStructure();
    geheim << sitzung.arguments().at(1).value<QDBusObjectPath>() << QByteArray() << QByteArray("wortfang-test")
           << u"text/plain"_s;
    geheim.endStructure();
    QDBusMessage m =
        dienstNachricht(u"org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"_s, u"UnlockWithMasterPassword"_s);
    m.setArguments({QVariant::fromValue(login()), QVariant::fromValue(geheim)});
    return QDBusConnection::sessionBus().call(m).type() == QDBusMessage::ReplyMessage;
}

// What the keyring itself holds now, past what the program keeps in memory.
QByteArray imSchluesselbund(const QString& konto)
{
    return Keychain::tresor().nachfragen(konto).daten.value_or(QByteArray());
}

} // namespace

// A ChatGPT renewal during a dictation while the keyring is locked, against the real Secret
// Service of the test environment (GNOME Keyring): the token server rotates the refresh token, the
// new tokens are held in memory. Then the keyring is unlocked from outside, with no settings window
// and nothing of the login's window state ever made: the rotated tokens are stored.
class TestChatGPTErneuerungEntsperrt : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(Keychain::nachschauen(u"gibt-es-nicht"_s) == TresorStatus::nichtGefunden,
                 "kein Secret Service in der Testumgebung");
    }

    void init()
    {
        standardLeeren();
        LogLeser::leeren();
    }

    void cleanup()
    {
        entsperren();
        for (const QString& konto : ChatGPTAnmeldedaten::konten())
            Keychain::loeschen(konto);
    }

    void erneuerungWirdBeimEntsperrenGesichert()
    {
        FakeHttpServer anmeldestelle;
        const QString neu = K::zugangsToken(u"konto-1"_s);
        anmeldestelle.antworten(K::token(neu, u"erneuerung-2"_s, 3600));
        qputenv("WORTFANG_OPENAI_ANMELDUNG_BASIS", anmeldestelle.basis().toString().toUtf8());
        Keychain::speichern(u"zugang-alt"_s, Keychain::chatgptZugangKonto());
        Keychain::speichern(u"erneuerung-alt"_s, Keychain::chatgptErneuerungKonto());
        Keychain::speichern(u"1.0"_s, Keychain::chatgptAblaufKonto());
        Keychain::speichern(u"konto-1"_s, Keychain::chatgptKontoIdKonto());
        // Read while open, as at start; then the keyring locks.
        Keychain::vorlesen(ChatGPTAnmeldedaten::konten());
        QVERIFY(sperren());

        const std::optional<ChatGPTTokenProvider::Zugang> zugang =
            QCoro::waitFor(ChatGPTTokenProvider::shared().gueltigesToken());
        QVERIFY(zugang);
        QCOMPARE(zugang->token, neu);
        QCOMPARE(anmeldestelle.anfrageZeilen(), QList<QByteArray>{"POST /oauth/token"});
        // The keyring took nothing: the renewal is held in memory.
        QVERIFY(LogLeser::meldungen().filter(u"Keychain update chatgpt-access-token: status=0"_s).isEmpty());

        // Opened from outside: the rotated tokens go in, without anyone asking.
        QVERIFY(entsperren());
        QTRY_COMPARE_WITH_TIMEOUT(imSchluesselbund(Keychain::chatgptErneuerungKonto()), QByteArray("erneuerung-2"),
                                  10000);
        QCOMPARE(imSchluesselbund(Keychain::chatgptZugangKonto()), neu.toUtf8());
        QCOMPARE(ChatGPTAnmeldedaten::stand(), ChatGPTAnmeldedaten::Stand::verbunden);
    }
};

WORTFANG_TEST_MAIN(TestChatGPTErneuerungEntsperrt)
#include "tst_ChatGPTErneuerungEntsperrt.moc"
