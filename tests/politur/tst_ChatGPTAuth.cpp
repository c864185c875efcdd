/*
 * These tests play the browser and the user against the shared login object and look at what it
 * sends, shows and stores. anmeldungStarten() publishes an address with a fresh state and code
 * challenge and opens the receiver on m_port; a callback over a real socket or a pasted text
 * brings the code back, FakeHttpServer answers the exchange, and the tokens end up in m_tresor.
 * The login object lives as long as the process, so init() resets what one test would hand to the
 * next, and the first test depends on its place in the class.
 */
#include "KIDienstAntworten.h"
#include "LogLeser.h"
#include "PoliturTestHilfen.h"
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestTresor.h"
#include "TestUhr.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/Keychain.h"
#include "grund/UserDefaults.h"
#include "politur/ChatGPTAuth.h"
#include "politur/CleanupService.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using Antwort = FakeHttpServer::Antwort;
using Eingabe = ChatGPTAuth::Eingabe;
namespace K = KIDienstAntworten;

// addColumn() and QFETCH carry values as QVariant, so both types must be known to the meta type
// system before the class uses them.
Q_DECLARE_METATYPE(ChatGPTAuth::Eingabe)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The page texts are compared literally with the body the receiver sends, so a change of wording
// there has to be repeated here. This one is expected only where the exchange went through and the
// account was stored.
const QString erfolg = u"✅ Verbunden! Du kannst zu Wortfang zurückkehren."_s;
const QString gescheitert = u"Anmeldung nicht abgeschlossen — bitte in Wortfang erneut versuchen."_s;
// For requests that are no callback at all, as opposed to a callback that failed.
const QString unerwartet = u"Wortfang: unerwartete Anfrage."_s;

// What a browser gets from the receiver for one request: the whole answer once the receiver
// closed the connection, empty when it closed without one.
QByteArray anfragen(quint16 port, const QByteArray& anfrage)
{
    QTcpSocket s;
    // The port is the one the receiver took from the environment; waitForConnected() below needs
    // no event loop, unlike the wait for the answer further down.
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(5000))
        return "keine Verbindung";
    s.write(anfrage);
    QByteArray antwort;
    // Collects the bytes while the spy below waits. The answer counts as complete when the other
    // side closes, not when a length is reached.
    QObject::connect(&s, &QTcpSocket::readyRead, &s, [&] { antwort += s.readAll(); });
    QSignalSpy zu(&s, &QTcpSocket::disconnected);
    // wait() runs the event loop, which lets a receiver living in this thread work;
    // waitForDisconnected() would not. A connection still open after 10 s gives "offen", which
    // matches no expected page and so fails the comparison.
    if (!zu.wait(10000))
        return "offen";
    antwort += s.readAll();
    return antwort;
}

// The query goes into the request line as it is, so callers must pass it already fit for an
// address. The Host header keeps 1455 although the connection goes to m_port, and the callback is
// expected to be accepted all the same.
QByteArray rueckruf(const QString& abfrage)
{
    return "GET /auth/callback?" + abfrage.toUtf8() +
           " HTTP/1.1\r\nHost: localhost:1455\r\nUser-Agent: Mozilla/5.0\r\nAccept: text/html\r\n\r\n";
}

// Without a body tag the whole text comes back: both searches give -1, so a is 0 and the length
// -1, which mid() reads as "to the end". "offen" or "keine Verbindung" therefore shows up readably
// in a failed comparison.
QString seitenText(const QByteArray& antwort)
{
    const QString text = QString::fromUtf8(antwort);
    // Searching for '>' from the body tag on skips its attributes. In "<body x>Hi</body>" a is 8,
    // the 'H', and the length is 10 - 8 = 2.
    const qsizetype a = text.indexOf(u'>', text.indexOf(u"<body"_s)) + 1;
    return text.mid(a, text.indexOf(u"</body>"_s) - a);
}

} // namespace

// The ChatGPT login: PKCE and the authorize address, the code exchange, the loopback receiver with
// a browser's requests on a free port, and the paste fallback, against a stand-in of the sign-in
// host's token endpoint.
class TestChatGPTAuth : public QObject {
    Q_OBJECT

    TestTresor m_tresor;
    // Empty until initTestCase() fills it. Declared after m_tresor, so it is destroyed first and
    // the store outlives the replacement that uses it.
    std::optional<Keychain::TresorErsatz> m_ersatz;
    // Made anew by init(), so the list of received requests starts empty in each test.
    std::unique_ptr<FakeHttpServer> m_server;
    // Made only once the secret store is replaced: it reads the login at creation.
    static ChatGPTAuth& auth() { return ChatGPTAuth::shared(); }
    UserDefaults& s = UserDefaults::standard();
    quint16 m_port = 0;

    void einloesenAbwarten() { QTRY_VERIFY(auth().status() != std::optional(u"Verbinde …"_s)); }
    // Looks at the stored renewal token and not at isConnected(), which can still be true from an
    // earlier login in the same test.
    bool angemeldet() const { return m_tresor.eintraege.contains(Keychain::chatgptErneuerungKonto()); }

private Q_SLOTS:
    void initTestCase()
    {
        // Has to come before the first call of auth(), which init() makes: the login object is
        // created there and would otherwise read the real secret store.
        m_ersatz.emplace(m_tresor);
        m_port = PoliturTestHilfen::freierPort();
        // Receiver and redirect address both follow this variable, so the tests need no fixed port
        // to be free.
        qputenv("WORTFANG_CHATGPT_EMPFANGSPORT", QByteArray::number(m_port));
    }
    void init()
    {
        standardLeeren();
        LogLeser::leeren();
        m_tresor.eintraege.clear();
        // The shared object keeps its state from the test before. Without this, isConnectedChanged
        // would not fire in a later login and the checks for "not connected" would fail.
        auth().setIsConnected(false);
        m_server = std::make_unique<FakeHttpServer>();
        // The default answer is a complete one: a token with an account ID, a renewal token and a
        // lifetime. Tests of failures replace it with another call of antworten().
        m_server->antworten(K::token(K::zugangsToken(u"acc-12345678-9"_s), u"erneuerung"_s, 3600));
        // The server is a new one with its own address, so the variable must be set again for each
        // test.
        qputenv("WORTFANG_OPENAI_ANMELDUNG_BASIS", m_server->basis().toString().toUtf8());
    }
    // Runs also after a failed check, which leaves the test function early, and so frees m_port
    // for the next test.
    void cleanup() { auth().empfaengerStoppen(); }

    // Must run first: the paste field used before any login was started in this process.
    void einloesenOhneVersuch()
    {
        // Qt Test runs the slots in the order of their declaration, and a later place would find
        // the shared object with an attempt already started. waitFor() runs an event loop until
        // the coroutine is done and returns its result.
        QVERIFY(!QCoro::waitFor(auth().codeEinloesen(u"code"_s)));
        QCOMPARE(auth().status(),
                 std::optional(u"Bitte zuerst „Bei ChatGPT anmelden“ antippen und den Login durchlaufen."_s));
        QVERIFY(auth().statusIstFehler());
        QVERIFY(m_server->anfragen().isEmpty());
    }

    void pkce()
    {
        const QRegularExpression url(u"^[A-Za-z0-9_-]+$"_s);
        for (int i = 0; i < 20; ++i) {
            const QString v = zufallsStringURLSicher(64);
            const QString z = zufallsStringURLSicher(16);
            // The argument counts random bytes, not characters. Base64 without padding turns 64
            // bytes into 86 characters (64 × 4 / 3, rounded up) and 16 bytes into 22.
            QCOMPARE(v.size(), 86);
            QCOMPARE(z.size(), 22);
            QVERIFY(url.match(v).hasMatch() && url.match(z).hasMatch());
        }
        QVERIFY(zufallsStringURLSicher(64) != zufallsStringURLSicher(64));
        // The example of RFC 7636, appendix B.
        QCOMPARE(ChatGPTAuth::codeChallenge(u"dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"_s),
                 u"E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"_s);
    }

    void autorisierungsAdresse()
    {
        const QUrl a = ChatGPTAuth::autorisierungsAdresse(u"CHALLENGE"_s, u"STATE"_s);
        QCOMPARE(a.path(), u"/oauth/authorize"_s);
        // arg() replaces only the lowest place marker, here %1. The %20 in the scope would count
        // as a marker too, so a second arg() on this string would overwrite the encoded blanks.
        const QString erwartet =
            u"response_type=code&client_id=app_EMoamEEZ73f0CkXaXp7hrann&redirect_uri=http://localhost:%1/auth/"
            u"callback&scope=openid%20profile%20email%20offline_access&code_challenge=CHALLENGE&code_challenge_method="
            u"S256&state=STATE&id_token_add_organizations=true&codex_cli_simplified_flow=true&originator=codex_cli_rs"_s
                .arg(m_port);
        // FullyEncoded keeps the %20 visible. Comparing the whole string also fixes the order of
        // the items, not only their values.
        QCOMPARE(a.query(QUrl::FullyEncoded), erwartet);
        QCOMPARE(ChatGPTAuth::redirectURI(), u"http://localhost:%1/auth/callback"_s.arg(m_port));
    }

    void formular()
    {
        // In this form even '-', '_', '.' and '~' are percent-encoded, a blank is %20 and not '+',
        // and ä becomes its two UTF-8 bytes. The pairs come back as a list, not yet joined with
        // '&'.
        QCOMPARE(formularKodieren({{u"code"_s, u"a-b_c.d:e/f g+h~ä"_s}, {u"x"_s, u"1"_s}}),
                 (QStringList{u"code=a%2Db%5Fc%2Ed%3Ae%2Ff%20g%2Bh%7E%C3%A4"_s, u"x=1"_s}));
    }

    void kontoID_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<std::optional<QString>>("konto");
        // The rows after this one fail at successive steps: the claim is missing, the token lacks
        // its third part, the middle part is no Base64, or what it holds is no JSON. Each must
        // give an empty optional and not an empty string.
        QTest::addRow("mit Konto") << K::zugangsToken(u"acc-1"_s) << std::optional(u"acc-1"_s);
        QTest::addRow("ohne Anspruch") << K::zugangsToken(QString()) << std::optional<QString>();
        QTest::addRow("zwei Teile") << u"abc.def"_s << std::optional<QString>();
        QTest::addRow("kein Base64") << u"a.@@@.c"_s << std::optional<QString>();
        QTest::addRow("kein JSON") << u"a.bm9qc29u.c"_s << std::optional<QString>();
    }

    void kontoID()
    {
        QFETCH(QString, token);
        QFETCH(std::optional<QString>, konto);
        QCOMPARE(ChatGPTAuth::kontoIDAusJWT(token), konto);
    }

    void eingabe_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Eingabe>("eingabe");
        // The last value tells a pasted address (true) from a bare code (false). einfuegen() shows
        // why it matters: an address without a state is refused, a bare code is not.
        const auto e = [](std::optional<QString> c, std::optional<QString> st, bool a) { return Eingabe{c, st, a}; };
        QTest::addRow("Adresse") << u" http://localhost:1455/auth/callback?code=C1&state=S1 \n"_s
                                 << e(u"C1"_s, u"S1"_s, true);
        QTest::addRow("Adresse ohne state")
            << u"http://localhost:1455/auth/callback?code=C1"_s << e(u"C1"_s, std::nullopt, true);
        // The fragment of an address is not taken for a state, although '#' separates code and
        // state in the short form below.
        QTest::addRow("Adresse ohne code") << u"http://localhost:1455/auth/callback?state=S1#x"_s << Eingabe{};
        // The %20 decodes to a blank, which counts as no code.
        QTest::addRow("Adresse mit leerem code") << u"http://localhost/auth/callback?code=%20&state=S"_s << Eingabe{};
        QTest::addRow("nur code") << u"  C2  "_s << e(u"C2"_s, std::nullopt, false);
        QTest::addRow("code und state") << u"C2#S2"_s << e(u"C2"_s, u"S2"_s, false);
        // A '#' promises a state, so an empty one voids the whole input and does not leave "C2" as
        // a bare code. A second '#' does the same.
        QTest::addRow("Raute ohne state") << u"C2#"_s << Eingabe{};
        QTest::addRow("zwei Rauten") << u"C2#S2#S3"_s << Eingabe{};
        QTest::addRow("leer") << u" \n"_s << Eingabe{};
    }

    void eingabe()
    {
        QFETCH(QString, text);
        QFETCH(Eingabe, eingabe);
        QCOMPARE(ChatGPTAuth::codeAusEingabe(text), eingabe);
    }

    void anmeldungUeberDenEmpfaenger()
    {
        // Created before the login starts, so that the count of 1 further down covers the whole
        // attempt.
        QSignalSpy verbunden(&auth(), &ChatGPTAuth::isConnectedChanged);
        auth().anmeldungStarten();
        QVERIFY(auth().empfaengerLaeuft());
        QCOMPARE(auth().empfaengerPort(), m_port);
        const QUrlQuery adresse(auth().pendingAuthURL());
        QCOMPARE(adresse.queryItemValue(u"state"_s), *auth().state());
        // Only the challenge is in the address; the verifier it was made from first leaves the
        // process with the exchange.
        QCOMPARE(adresse.queryItemValue(u"code_challenge"_s), ChatGPTAuth::codeChallenge(*auth().verifier()));

        // The browser asks for the site icon first.
        const QByteArray symbol = anfragen(m_port, "GET /favicon.ico HTTP/1.1\r\nHost: localhost\r\n\r\n");
        QVERIFY(symbol.startsWith("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"));
        QCOMPARE(seitenText(symbol), unerwartet);
        // A stray request is answered but must not end the attempt or trigger an exchange.
        QVERIFY(auth().empfaengerLaeuft());
        QVERIFY(m_server->anfragen().isEmpty());

        // The page depends on the outcome of the exchange, so once it has arrived the checks below
        // need no further waiting.
        const QByteArray seite = anfragen(m_port, rueckruf(u"code=ac_CODE-1&state="_s + *auth().state()));
        QCOMPARE(seitenText(seite), erfolg);
        const qsizetype leer = seite.indexOf("\r\n\r\n");
        // The length counts the bytes after the blank line: with leer at 100 and 350 bytes in all,
        // 350 - 100 - 4 = 246.
        QVERIFY(seite.contains(QByteArray("Content-Length: " + QByteArray::number(seite.size() - leer - 4) + "\r\n")));
        QVERIFY(seite.contains("Connection: close\r\n"));

        // The exchange as a form POST with this attempt's values.
        QCOMPARE(m_server->anfrageZeilen(), QList<QByteArray>{"POST /oauth/token"});
        const QUrlQuery form(QString::fromUtf8(m_server->anfragen().first().koerper));
        QCOMPARE(form.queryItemValue(u"grant_type"_s), u"authorization_code"_s);
        // FullyDecoded turns percent codes such as %3A back into characters, as the form encodes
        // nearly every special character.
        QCOMPARE(form.queryItemValue(u"code"_s, QUrl::FullyDecoded), u"ac_CODE-1"_s);
        QCOMPARE(form.queryItemValue(u"code_verifier"_s, QUrl::FullyDecoded), *auth().verifier());
        QCOMPARE(form.queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded), ChatGPTAuth::redirectURI());
        QCOMPARE(form.queryItemValue(u"client_id"_s, QUrl::FullyDecoded), ChatGPTAuth::clientID());

        QVERIFY(auth().isConnected());
        QCOMPARE(verbunden.size(), 1);
        QCOMPARE(auth().status(), std::nullopt);
        // Success closes the receiver and withdraws the address; after a failure both stay, see
        // tauschScheitert().
        QVERIFY(!auth().empfaengerLaeuft());
        QVERIFY(auth().pendingAuthURL().isEmpty());
        QCOMPARE(m_tresor.eintraege.value(Keychain::chatgptKontoIdKonto()), QByteArray("acc-12345678-9"));
        QCOMPARE(m_tresor.eintraege.value(Keychain::chatgptErneuerungKonto()), QByteArray("erneuerung"));
        QVERIFY(Keychain::chatgptAblauf() > 0);
        QVERIFY(ChatGPTAuth::hatRefreshToken());
        // A successful login also switches this setting on.
        QCOMPARE(s.boolean(Einstellung::kbBigModel.name()), true);
        // The log shows only the first eight characters of the account ID.
        QVERIFY(LogLeser::meldungen().contains(u"ChatGPT-Auth: verbunden (Account acc-1234…)"_s));
        // The port is free again.
        QTRY_VERIFY(QTcpServer().listen(QHostAddress::LocalHost, m_port));
    }

    // Only a callback with a code and this attempt's state reaches the exchange. "STATE" stands for
    // the attempt's own state.
    void falscherState_data()
    {
        QTest::addColumn<QString>("abfrage");
        QTest::addRow("fremder state") << u"code=C&state=fremd"_s;
        QTest::addRow("code ohne state") << u"code=C"_s;
        QTest::addRow("leerer state") << u"code=C&state="_s;
        QTest::addRow("ohne code (abgelehnt)") << u"error=access_denied&state=STATE"_s;
    }
    void falscherState()
    {
        QFETCH(QString, abfrage);
        auth().anmeldungStarten();
        // The state exists only after anmeldungStarten(), so the table has to use a placeholder.
        abfrage.replace(u"STATE"_s, *auth().state());
        QCOMPARE(seitenText(anfragen(m_port, rueckruf(abfrage))), gescheitert);
        QCOMPARE(auth().status(), std::optional(u"Login-Antwort passte nicht zum laufenden Versuch — bitte erneut."_s));
        QVERIFY(auth().statusIstFehler());
        QVERIFY(m_server->anfragen().isEmpty());
        QVERIFY(!auth().isConnected());
        // A wrong callback must not use up the attempt, or any page calling this port could end a
        // login under way.
        QVERIFY(auth().empfaengerLaeuft());
        // A later right answer still completes the attempt.
        QCOMPARE(seitenText(anfragen(m_port, rueckruf(u"code=C&state="_s + *auth().state()))), erfolg);
        QVERIFY(auth().isConnected());
    }

    // The browser is told "Verbunden!" only when the tokens are stored.
    void tauschScheitert_data()
    {
        QTest::addColumn<Antwort>("antwort");
        QTest::addColumn<QString>("status");
        QTest::addRow("400") << Antwort::json(400, R"({"error":"invalid_grant"})")
                             << u"Verbindung fehlgeschlagen (Login nicht abgeschlossen (HTTP 400).) — bitte erneut "
                                u"versuchen."_s;
        // Status 200 alone is not enough: without a lifetime the answer counts as failed, and the
        // message then names HTTP 200.
        QTest::addRow("ohne Ablauf") << Antwort::json(200, R"({"access_token":"a.b.c","refresh_token":"r"})")
                                     << u"Verbindung fehlgeschlagen (Login nicht abgeschlossen (HTTP 200).) — bitte "
                                        u"erneut versuchen."_s;
        // Here the exchange itself succeeds and the missing account ID is what stops the login.
        QTest::addRow("ohne Konto-ID") << K::token(K::zugangsToken(QString()), u"r"_s, 3600)
                                       << u"Dieses Konto liefert keine ChatGPT-Konto-ID (braucht ein aktives "
                                          u"ChatGPT-Abo, z. B. Plus) — Verbindung nicht möglich."_s;
        QTest::addRow("kein JWT")
            << K::token(u"kein-jwt"_s, u"r"_s, 3600)
            << u"Dieses Konto liefert keine ChatGPT-Konto-ID (braucht ein aktives ChatGPT-Abo, z. B. "
               u"Plus) — Verbindung nicht möglich."_s;
    }

    void tauschScheitert()
    {
        QFETCH(Antwort, antwort);
        QFETCH(QString, status);
        m_server->antworten(antwort);
        auth().anmeldungStarten();
        QCOMPARE(seitenText(anfragen(m_port, rueckruf(u"code=C&state="_s + *auth().state()))), gescheitert);
        QCOMPARE(auth().status(), std::optional(status));
        QVERIFY(auth().statusIstFehler());
        QVERIFY(!auth().isConnected());
        // Nothing may be stored in part, not even the renewal token "r" that three of the answers
        // contain.
        QVERIFY(m_tresor.eintraege.isEmpty());
        // The attempt stays open for another try.
        QVERIFY(auth().empfaengerLaeuft());
        QVERIFY(!auth().pendingAuthURL().isEmpty());
    }

    void schlechteAnfragen()
    {
        auth().anmeldungStarten();
        QCOMPARE(seitenText(anfragen(m_port, "POST /anders HTTP/1.1\r\n\r\n")), unerwartet);
        QCOMPARE(seitenText(anfragen(m_port, "Unsinn\r\n\r\n")), unerwartet);
        // Without a blank line the headers never end, so the receiver must give up by size.
        // Running out of time would close the connection without a page, as with the slow one
        // below.
        QCOMPARE(seitenText(anfragen(m_port, QByteArray(20000, 'A'))), unerwartet);
        // The two bytes are not valid UTF-8; such a request is closed without any answer.
        QCOMPARE(anfragen(m_port, "GET /auth/callback?code=\xff\xfe HTTP/1.1\r\n\r\n"), QByteArray());

        // Two connections at once, one of them slow: the other is answered, the slow one is closed
        // after its time.
        TestUhr uhr;
        // Must be in place before the slow connection opens, so that its time limit runs on the
        // test clock and not on real time.
        CleanupService::UhrErsatz ersatz(uhr);
        QTcpSocket langsam;
        langsam.connectToHost(QHostAddress::LocalHost, m_port);
        QVERIFY(langsam.waitForConnected(5000));
        langsam.write("GET /auth/call");
        QCOMPARE(seitenText(anfragen(m_port, "GET /robots.txt HTTP/1.1\r\n\r\n")), unerwartet);
        QSignalSpy zu(&langsam, &QTcpSocket::disconnected);
        // Real time passes here, the test clock stands still: the receiver gets to read the half
        // request but has no reason to close yet.
        QTest::qWait(50);
        QCOMPARE(zu.size(), 0);
        uhr.vorspulen(10s);
        QTRY_COMPARE(zu.size(), 1);
        QVERIFY(langsam.readAll().isEmpty());
        QVERIFY(m_server->anfragen().isEmpty());
        QVERIFY(auth().empfaengerLaeuft());
    }

    void zweiteAnmeldungGibtDenPortFrei()
    {
        auth().anmeldungStarten();
        const QString alterState = *auth().state();
        const QString alterVerifier = *auth().verifier();
        // The first receiver still holds m_port, so it must let go before the second one can
        // listen on the same port.
        auth().anmeldungStarten();
        QVERIFY(auth().empfaengerLaeuft());
        QCOMPARE(auth().empfaengerPort(), m_port);
        QVERIFY(*auth().state() != alterState);
        QVERIFY(*auth().verifier() != alterVerifier);
        // A browser tab left over from the first attempt brings the old state and must not
        // complete the second.
        QCOMPARE(seitenText(anfragen(m_port, rueckruf(u"code=C&state="_s + alterState))), gescheitert);
        QVERIFY(m_server->anfragen().isEmpty());
    }

    void besetzterPort()
    {
        QTcpServer besetzt;
        // The port is taken before the login starts, so the receiver's own listen() fails.
        QVERIFY(besetzt.listen(QHostAddress::LocalHost, m_port));
        auth().anmeldungStarten();
        QVERIFY(!auth().empfaengerLaeuft());
        QCOMPARE(auth().status(), std::optional(u"Der lokale Empfänger konnte nicht starten — nach dem Login bitte die "
                                                u"Adresszeile kopieren und unten einfügen."_s));
        // The address is published all the same, with its ten items.
        QCOMPARE(QUrlQuery(auth().pendingAuthURL()).queryItems().size(), 10);
        // first() works because init() emptied the log, so the failed start must be the first
        // message of this test.
        QVERIFY(LogLeser::meldungen().first().startsWith(u"ChatGPT-Auth: Listener-Start fehlgeschlagen: "_s));
        // The paste fallback finishes it.
        QCoro::waitFor(auth().eingefuegtenCodeEinloesen(u"CODE#"_s + *auth().state()));
        QVERIFY(auth().isConnected());
    }

    void einfuegen()
    {
        auth().anmeldungStarten();
        const QString state = *auth().state();
        const QString basis = u"http://localhost:1455/auth/callback?code=C"_s;

        // The order matters: three refused inputs come first, so the single request counted after
        // the fourth shows that none of them reached the exchange or ended the attempt.
        QCoro::waitFor(auth().eingefuegtenCodeEinloesen(basis));
        QCOMPARE(auth().status(),
                 std::optional(u"Anmeldelink unvollständig — bitte den vollständigen Link oder Code einfügen."_s));
        QCoro::waitFor(auth().eingefuegtenCodeEinloesen(u"C#"_s));
        QCOMPARE(auth().status(),
                 std::optional(u"Anmeldelink unvollständig — bitte den vollständigen Link oder Code einfügen."_s));
        QCoro::waitFor(auth().eingefuegtenCodeEinloesen(basis + u"&state=anders"_s));
        QCOMPARE(auth().status(),
                 std::optional(u"Der eingefügte Link gehört zu einem anderen Login-Versuch — bitte noch "
                               u"einmal auf „Bei ChatGPT anmelden“ tippen."_s));
        QVERIFY(m_server->anfragen().isEmpty());

        QCoro::waitFor(auth().eingefuegtenCodeEinloesen(basis + u"&state="_s + state));
        QVERIFY(auth().isConnected());
        QCOMPARE(m_server->anfragen().size(), 1);

        // A bare code needs no state.
        auth().anmeldungStarten();
        // Leftovers of the first login would satisfy angemeldet() at the end, so they go before
        // the second exchange.
        m_tresor.eintraege.clear();
        QCoro::waitFor(auth().eingefuegtenCodeEinloesen(u"  NUR-CODE \n"_s));
        // last(), because the server still holds the request of the first login.
        QCOMPARE(QUrlQuery(QString::fromUtf8(m_server->anfragen().last().koerper)).queryItemValue(u"code"_s),
                 u"NUR-CODE"_s);
        QVERIFY(angemeldet());
    }
};

WORTFANG_TEST_MAIN(TestChatGPTAuth)
#include "tst_ChatGPTAuth.moc"
