/*
 * Runs the ChatGPT clean-up, its token provider, the stored login and the dispatch inside one
 * process, with a local HTTP server and a replaced keyring in place of the real ones. Before a
 * test, init() empties settings, log, keyring and answer queues, starts a new server and points
 * the service addresses at it. A test then usually stores a login with anmelden(), queues answers
 * in m_backend and m_tokenAntworten, and starts a call, either blocking or alongside. The server's
 * handler takes the queued answers off in order and falls back to defaults once a queue is empty.
 * The checks read the result, the recorded requests, the keyring entries and the log, so queues
 * and keyring state have to be set before the call starts.
 */
#include "EndlosServer.h"
#include "Faktenpaare.h"
#include "KIDienstAntworten.h"
#include "LogLeser.h"
#include "PoliturTestHilfen.h"
#include "SchleusenTresor.h"
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestTresor.h"
#include "TestUhr.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/Keychain.h"
#include "grund/UserDefaults.h"
#include "politur/ChatGPTAnmeldedaten.h"
#include "politur/ChatGPTAuth.h"
#include "politur/ChatGPTCleanup.h"
#include "politur/ChatGPTTokenProvider.h"
#include "politur/CleanupService.h"
#include "politur/LocalPolishService.h"
#include "politur/MacPolitur.h"
#include "textregeln/MiniPolitur.h"
#include "textregeln/StilVorgabe.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrlQuery>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using Antwort = FakeHttpServer::Antwort;
using Zugang = ChatGPTTokenProvider::Zugang;
namespace K = KIDienstAntworten;
using namespace PoliturTestHilfen;

// The ChatGPT route against a stand-in of the backend's event stream and of the sign-in host's
// token endpoint on 127.0.0.1: the request, the events, the token renewal shared by concurrent
// callers, the clean-up's own 14 s, the warm-up, and the dispatch's messages.
class TestChatGPTCleanup : public QObject {
    Q_OBJECT

    TestTresor m_tresor;
    // Installed once in initTestCase() and kept for the whole run. It is built from m_tresor and
    // declared after it, so it is destroyed first and the replacement ends while the keyring it
    // was given still exists.
    std::optional<Keychain::TresorErsatz> m_ersatz;
    // Built anew by init(), so the list of recorded requests starts empty and the request counts
    // in the checks hold for one test or one data row.
    std::unique_ptr<FakeHttpServer> m_server;
    QList<Antwort> m_backend;             // answers of the backend, in order (then a stream of `poliert`)
    QList<Antwort> m_tokenAntworten;      // answers of the token endpoint, in order
    bool m_sperrenBeimTokenAbruf = false; // the keyring locks while the token endpoint is asked
    UserDefaults& s = UserDefaults::standard();

    // Seconds since the epoch with the milliseconds as fraction, 1500 ms giving 1.5. It asks the
    // clean-up's clock and not the system's, so expiry times computed from it follow a clock that
    // a test has put in place with UhrErsatz.
    double jetzt() const { return double(CleanupService::uhr().jetzt().toMSecsSinceEpoch()) / 1000.0; }

    // Writes the entries straight into the keyring's map and so does not go through
    // ChatGPTAnmeldedaten: no disconnect mark is touched and nothing waits. The expiry is stored
    // as text with one decimal, 1000.04 becoming "1000.0". An expiry in the past makes the next
    // call renew first.
    void anmelden(const QString& zugang, double ablauf, const QString& konto = u"konto-1"_s)
    {
        m_tresor.eintraege.insert(Keychain::chatgptZugangKonto(), zugang.toUtf8());
        m_tresor.eintraege.insert(Keychain::chatgptErneuerungKonto(), "erneuerung-1");
        m_tresor.eintraege.insert(Keychain::chatgptAblaufKonto(), QByteArray::number(ablauf, 'f', 1));
        // An empty account id adds no entry, but it does not remove one that is already there.
        if (!konto.isEmpty())
            m_tresor.eintraege.insert(Keychain::chatgptKontoIdKonto(), konto.toUtf8());
    }
    // The requests to one path, in the order they were recorded. Tests with a renewal need this,
    // because the server's own list mixes token requests with clean-up requests and its total
    // would say nothing about either.
    QList<FakeHttpServer::Anfrage> anfragenAn(const QByteArray& pfad) const
    {
        QList<FakeHttpServer::Anfrage> liste;
        for (const auto& a : m_server->anfragen())
            if (a.pfad == pfad)
                liste.append(a);
        return liste;
    }
    // Blocks until the clean-up has finished; waitFor runs an event loop meanwhile, so timers and
    // network replies are still handled. The fresh Abbruch is held by nobody else here, so such a
    // call ends by its answer or its own limits and not by a cancel.
    static KIErgebnis<QString> bereinigen(const QString& text = satz, const QString& entwickler = u"Regeln"_s)
    {
        return QCoro::waitFor(ChatGPTCleanup::bereinigen(text, entwickler, Abbruch()));
    }

private Q_SLOTS:
    // Qt Test calls this once, before the first test, whereas init() below runs before every test
    // function and every data row.
    void initTestCase() { m_ersatz.emplace(m_tresor); }
    void init()
    {
        standardLeeren();
        LogLeser::leeren();
        m_tresor.eintraege.clear();
        m_backend.clear();
        m_tokenAntworten.clear();
        // A check that fails returns from its test at once and can leave the keyring locked.
        // Resetting the status here, and the flag below, keeps one failure from spreading to the
        // tests after it.
        m_tresor.status = TresorStatus::ok;
        m_sperrenBeimTokenAbruf = false;
        m_server = std::make_unique<FakeHttpServer>();
        // The handler reads the members at the time of a request, so a test may refill the queues
        // between two calls. An unexpected clean-up request gets a good stream, while an
        // unexpected token request gets a 500: a renewal that a test did not plan for cannot pass
        // as a success.
        m_server->setBehandlung([this](const FakeHttpServer::Anfrage& a) {
            // The lock falls while the request is being answered: the refresh token could still be
            // read from the keyring, but the new tokens meet a locked one. Locking before the call
            // would test a different case.
            if (a.pfad == "/oauth/token" && m_sperrenBeimTokenAbruf)
                m_tresor.status = TresorStatus::gesperrt;
            if (a.pfad == "/oauth/token")
                return m_tokenAntworten.isEmpty() ? Antwort::json(500, "{}") : m_tokenAntworten.takeFirst();
            if (a.pfad == "/backend-api/codex/responses")
                return m_backend.isEmpty() ? K::strom(poliert) : m_backend.takeFirst();
            return Antwort::json(404, "{}");
        });
        // This has to come after the server is built, as the address belongs to this instance. It
        // also undoes the change endloseAntwort() makes to the first variable, which would
        // otherwise point later tests at a server that is gone.
        for (const char* v : {"WORTFANG_CHATGPT_BASIS", "WORTFANG_OPENAI_ANMELDUNG_BASIS", "WORTFANG_OPENAI_BASIS",
                              "WORTFANG_GEMINI_BASIS"})
            qputenv(v, m_server->basis().toString().toUtf8());
    }

    // Pins down the whole request for a login that is still valid for an hour, so that no renewal
    // comes in between and the clean-up request is the first and only one.
    void anfrageUndStrom()
    {
        anmelden(u"zugang-1"_s, jetzt() + 3600);
        QCOMPARE(bereinigen(satz, u"Die Regeln"_s), KIErgebnis<QString>(poliert));
        QCOMPARE(m_server->anfrageZeilen(), QList<QByteArray>{"POST /backend-api/codex/responses"});
        const auto& a = m_server->anfragen().first();
        QList<QByteArray> eigene;
        // Picks out the headers the route sets itself and drops what the network layer adds, such
        // as the host. QByteArray compares case-sensitively, so the spelling counts, and the list
        // comparison below fixes the order as well.
        for (const auto& [name, wert] : a.kopfzeilen) {
            if (QList<QByteArray>{"Content-Type", "Authorization", "chatgpt-account-id", "OpenAI-Beta", "originator",
                                  "accept"}
                    .contains(name))
                eigene.append(name + ": " + wert);
        }
        QCOMPARE(eigene, (QList<QByteArray>{"Content-Type: application/json", "Authorization: Bearer zugang-1",
                                            "chatgpt-account-id: konto-1", "OpenAI-Beta: responses=experimental",
                                            "originator: codex_cli_rs", "accept: text/event-stream"}));
        const QJsonObject k = QJsonDocument::fromJson(a.koerper).object();
        QCOMPARE(k.value(u"model"_s).toString(), u"gpt-5.4-mini"_s);
        QCOMPARE(k.value(u"store"_s), QJsonValue(false));
        QCOMPARE(k.value(u"stream"_s), QJsonValue(true));
        QVERIFY(
            k.value(u"instructions"_s).toString().startsWith(u"Du bist die Text-Nachbearbeitung der Diktier-App"_s));
        QCOMPARE(k.value(u"include"_s).toArray(), QJsonArray{u"reasoning.encrypted_content"_s});
        QCOMPARE(k.value(u"reasoning"_s).toObject(), (QJsonObject{{u"effort"_s, u"none"_s}}));
        // The rules travel as the developer message and the dictation as the user message after
        // it. The order matters to other checks too: metaAntwort() and bearbeitenUeberChatGPT()
        // look for the prompt at index 0.
        const QJsonArray eingabe = k.value(u"input"_s).toArray();
        const auto nachricht = [](const QString& rolle, const QString& text) {
            return QJsonObject{
                {u"type"_s, u"message"_s},
                {u"role"_s, rolle},
                {u"content"_s, QJsonArray{QJsonObject{{u"type"_s, u"input_text"_s}, {u"text"_s, text}}}}};
        };
        QCOMPARE(eingabe, (QJsonArray{nachricht(u"developer"_s, u"Die Regeln"_s), nachricht(u"user"_s, satz)}));
    }

    // Three settings replace the model, the instructions and the effort that anfrageUndStrom()
    // finds without them. The second call, after one setting was changed, must already carry the
    // change, so the values may not be remembered from the first call.
    void fernVorgaben()
    {
        anmelden(u"zugang-1"_s, jetzt() + 3600);
        s.set(Einstellung::labsChatgptModel.name(), u"gpt-9"_s);
        s.set(Einstellung::labsChatgptInstructions.name(), u"Eigene Anweisung"_s);
        s.set(Einstellung::labsCleanupReasoningEffort.name(), u"low"_s);
        QVERIFY(bereinigen());
        const QJsonObject k = QJsonDocument::fromJson(m_server->anfragen().first().koerper).object();
        QCOMPARE(k.value(u"model"_s).toString(), u"gpt-9"_s);
        QCOMPARE(k.value(u"instructions"_s).toString(), u"Eigene Anweisung"_s);
        QCOMPARE(k.value(u"reasoning"_s).toObject().value(u"effort"_s).toString(), u"low"_s);
        // Empty instructions count as none.
        s.set(Einstellung::labsChatgptInstructions.name(), QString());
        QVERIFY(bereinigen());
        QVERIFY(QJsonDocument::fromJson(m_server->anfragen().last().koerper)
                    .object()
                    .value(u"instructions"_s)
                    .toString()
                    .startsWith(u"Du bist die Text-Nachbearbeitung"_s));
    }

    // Streams that start well and still may not be taken as a polish. The first three deliver text
    // before they go wrong, so a reader that returned whatever had arrived would pass a truncated
    // sentence as the result.
    void stromFehler_data()
    {
        QTest::addColumn<Antwort>("antwort");
        QTest::addColumn<KIFehler>("fehler");
        Antwort abbruch = K::strom(poliert);
        abbruch.abbruchNach = 120; // mid-stream, before the completion event
        QTest::addRow("Abbruch mitten im Strom") << abbruch << KIFehler(ChatGPTStreamAntwort::Fehler::unvollstaendig);
        // The [DONE] line closes the stream but does not confirm the text: without the completion
        // event, "Hallo" counts as unfinished.
        QTest::addRow("DONE ohne Abschluss") << Antwort::inTeilen(200, {K::delta(u"Hallo"_s), "data: [DONE]\n\n"}, 5)
                                             << KIFehler(ChatGPTStreamAntwort::Fehler::unvollstaendig);
        QTest::addRow("Fehlerereignis") << Antwort::inTeilen(
                                               200, {K::delta(u"Hallo"_s), K::ereignis({{u"type"_s, u"error"_s}})}, 5)
                                        << KIFehler(ChatGPTStreamAntwort::Fehler::abgelehnt);
        // This stream ends properly, so it is not unfinished; its text is blank, which is an error
        // of its own and not an empty success.
        QTest::addRow("nur Leerraum") << Antwort::inTeilen(200, {K::delta(u"  "_s), K::abgeschlossen(QString())}, 5)
                                      << KIFehler(ChatGPTStreamAntwort::Fehler::leer);
    }

    void stromFehler()
    {
        QFETCH(Antwort, antwort);
        QFETCH(KIFehler, fehler);
        anmelden(u"zugang-1"_s, jetzt() + 3600);
        m_backend = {antwort};
        QCOMPARE(bereinigen(), KIErgebnis<QString>(tl::unexpected(fehler)));
        // One request in all: a stream that failed is reported and not asked for again, unlike the
        // 401 in nach401ErneuernUndWiederholen().
        QCOMPARE(m_server->anfragen().size(), 1);
    }

    // A stream that never ends, at the network's full speed: read no further than its cap (the
    // stream's 4 MiB, an error text's 4000 characters), and the cap named in the log.
    void endloseAntwort_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<KIFehler>("fehler");
        QTest::addColumn<QString>("protokoll");
        const QString zuGross = u"ChatGPT-Cleanup: Antwort größer als 4 MiB — abgebrochen"_s;
        // The block is what the server repeats. Complete events without a completion let the text
        // grow; a line without a line break never yields an event, so there the limit has to hold
        // for the bytes not yet split into lines; the 502 takes the path that reads an error text.
        QTest::addRow("Ereignisse ohne Abschluss")
            << 200 << K::delta(u"Hallo "_s) << KIFehler(ChatGPTStreamAntwort::Fehler::unvollstaendig) << zuGross;
        QTest::addRow("eine Zeile ohne Ende")
            << 200 << QByteArray(4096, 'x') << KIFehler(ChatGPTStreamAntwort::Fehler::unvollstaendig) << zuGross;
        QTest::addRow("Fehlertext ohne Ende") << 502 << QByteArray("rate ") << KIFehler(ChatGPTError::badResponse(502))
                                              << u"ChatGPT-Cleanup HTTP 502: ohne Code"_s;
    }
    void endloseAntwort()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, block);
        QFETCH(KIFehler, fehler);
        QFETCH(QString, protokoll);
        anmelden(u"zugang-1"_s, jetzt() + 3600);
        // The factory takes the type, a start and the block to repeat, but no status, so the
        // status of the row is set afterwards and before the server is built from the answer.
        EndlosServer::Antwort antwort = EndlosServer::Antwort::endlos("text/event-stream", "", block);
        antwort.status = status;
        EndlosServer endlos(antwort);
        qputenv("WORTFANG_CHATGPT_BASIS", endlos.basis().toString().toUtf8());
        // Created right before the call, so that the growth read afterwards belongs to reading the
        // answer and not to setting up the server or the login.
        const Speicherspitze spitze;
        if (!spitze.verfuegbar())
            QSKIP("no /proc/self/clear_refs to measure the peak");
        QCOMPARE(bereinigen(), KIErgebnis<QString>(tl::unexpected(fehler)));
        // Read before the log messages are joined below, since those strings take memory of their
        // own.
        const qint64 zuwachs = spitze.zuwachs();
        qInfo("peak growth %lld KiB, %lld KiB sent", zuwachs / 1024, endlos.gesendet() / 1024);
        // The bound is the 4 MiB cap, 4194304 bytes, plus the helper's allowance. It holds for the
        // error text row too, which should stay far below it.
        QVERIFY2(zuwachs < 4 * 1024 * 1024 + Speicherspitze::spielraum, qPrintable(QString::number(zuwachs)));
        QVERIFY2(LogLeser::meldungen().contains(protokoll), qPrintable(LogLeser::meldungen().join(u'\n')));
        // Running into the cap must not lead to a second attempt, which would read the same
        // endless answer again.
        QCOMPARE(endlos.anfragen(), 1);
    }

    void zeilenUeberTeilgrenzen()
    {
        // Events split anywhere, CR LF endings, comments and non-JSON lines between them.
        anmelden(u"zugang-1"_s, jetzt() + 3600);
        const QByteArray ganz = ": ping\r\ndata: kein json\r\n\r\n" + K::delta(u"Grüß "_s) + K::delta(u"Gott."_s) +
                                K::abgeschlossen(QString());
        QList<QByteArray> teile;
        // Cuts every 7 bytes without regard to lines or events. The very first cut already falls
        // between CR and LF: ": ping" fills bytes 0 to 5, the CR is byte 6 and ends the first
        // piece, the LF opens the second. A reader that ends a line only when both arrive together
        // would fail here. For the last piece mid() returns what is left.
        for (qsizetype i = 0; i < ganz.size(); i += 7)
            teile.append(ganz.mid(i, 7));
        m_backend = {Antwort::inTeilen(200, teile, 1)};
        // The completion event carries an empty text here, so the result can only come from the
        // two deltas, joined in order.
        QCOMPARE(bereinigen(), KIErgebnis<QString>(u"Grüß Gott."_s));
    }

    void abschlussBeendetDasLesen()
    {
        // The stream never ends by itself; the completion event is enough.
        anmelden(u"zugang-1"_s, jetzt() + 3600);
        // Delta and completion share the first piece, so the answer is complete before the comment
        // lines that follow. A reader waiting for the connection to close would hang on them.
        m_backend = {
            Antwort::inTeilen(200, {K::delta(u"Fertig."_s) + K::abgeschlossen(QString()), ": a\n", ": b\n"}, 60000)};
        QCOMPARE(bereinigen(), KIErgebnis<QString>(u"Fertig."_s));
    }

    // An access token alone is not a login. With no expiry stored it would have to be renewed, as
    // the row "ohne Ablauf" of erneuerungsGrenze() shows, but there is no refresh token to do it
    // with, so the call must fail before it contacts either endpoint.
    void ohneAnmeldung()
    {
        m_tresor.eintraege.insert(Keychain::chatgptZugangKonto(), "nur-zugang");
        QCOMPARE(bereinigen(), fehler(ChatGPTError::notConnected()));
        QVERIFY(m_server->anfragen().isEmpty());
    }

    // The whole way of a renewal: the stored token ran out 10 s ago, so the token endpoint is
    // asked first, and the clean-up request then carries the new token. The answer also brings a
    // new refresh token and another account, and both must replace the stored ones.
    void abgelaufenesTokenWirdErneuert()
    {
        anmelden(u"alt"_s, jetzt() - 10);
        const QString neu = K::zugangsToken(u"konto-2"_s);
        m_tokenAntworten = {K::token(neu, u"erneuerung-2"_s, 3600)};
        QCOMPARE(bereinigen(), KIErgebnis<QString>(poliert));
        QCOMPARE(m_server->anfrageZeilen(),
                 (QList<QByteArray>{"POST /oauth/token", "POST /backend-api/codex/responses"}));
        const QUrlQuery form(QString::fromUtf8(m_server->anfragen().first().koerper));
        QCOMPARE(form.queryItemValue(u"grant_type"_s), u"refresh_token"_s);
        QCOMPARE(form.queryItemValue(u"refresh_token"_s), u"erneuerung-1"_s);
        QCOMPARE(form.queryItemValue(u"client_id"_s), ChatGPTAuth::clientID());
        QCOMPARE(m_server->anfragen().first().kopf("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(m_server->anfragen().last().kopf("Authorization"), "Bearer " + neu.toUtf8());
        // The account is the one inside the new access token and not the stored konto-1; a request
        // with the new token and the old account would not match.
        QCOMPARE(m_server->anfragen().last().kopf("chatgpt-account-id"), QByteArray("konto-2"));
        QCOMPARE(m_tresor.eintraege.value(Keychain::chatgptErneuerungKonto()), QByteArray("erneuerung-2"));
        QCOMPARE(m_tresor.eintraege.value(Keychain::chatgptKontoIdKonto()), QByteArray("konto-2"));
        // The expiry is stored as a point in time, the moment of the answer plus 3600 s. The real
        // clock runs on until this check, hence the tolerance of 5 s.
        QVERIFY(qAbs(Keychain::chatgptAblauf() - (jetzt() + 3600)) < 5);
    }

    // A token is renewed when 60 s or less remain, so exactly 60 still renews and 61 does not. The
    // -1 is no distance but tells the test to remove the expiry entry; a token of unknown age is
    // treated as run out.
    void erneuerungsGrenze_data()
    {
        QTest::addColumn<double>("abstand");
        QTest::addColumn<bool>("erneuert");
        QTest::addRow("genau 60 s") << 60.0 << true;
        QTest::addRow("61 s") << 61.0 << false;
        QTest::addRow("ohne Ablauf") << -1.0 << true;
    }

    void erneuerungsGrenze()
    {
        QFETCH(double, abstand);
        QFETCH(bool, erneuert);
        TestUhr uhr;
        // The clock has to be replaced before anmelden(), because jetzt() reads it. With the real
        // clock, the time between storing the login and checking it would turn the 61 s into less
        // and blur the limit.
        CleanupService::UhrErsatz ersatz(uhr);
        anmelden(u"zugang"_s, jetzt() + abstand);
        if (abstand < 0)
            m_tresor.eintraege.remove(Keychain::chatgptAblaufKonto());
        // Queued for all rows; where no renewal is due it stays unused, and the request count
        // below shows it.
        m_tokenAntworten = {K::token(K::zugangsToken(QString()), u"erneuerung-2"_s, 3600)};
        // Asks the provider directly, so no clean-up request takes part and the account it hands
        // out can be checked.
        const auto z = QCoro::waitFor(ChatGPTTokenProvider::shared().gueltigesToken());
        QVERIFY(z);
        QCOMPARE(anfragenAn("/oauth/token").size(), erneuert ? 1 : 0);
        // A renewed token without an account id keeps the stored one.
        QCOMPARE(z->konto, u"konto-1"_s);
    }

    // A refresh token refused for good ends the login. When the keyring locks just then, its
    // tokens stay until it opens again, but the login is over all the same: nothing is sent with
    // them, also after the keyring opened, and they go at the next chance.
    void endgueltigeAblehnung_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("gesperrt");
        // These codes from the token endpoint are final. Others, such as the 500 in
        // voruebergehenderFehler() or the 503 in nach401ErneuernUndWiederholen(), leave the login
        // in place.
        for (int status : {400, 401, 402, 403})
            QTest::addRow("%d", status) << status << false;
        QTest::addRow("400, Schlüsselbund dabei gesperrt") << 400 << true;
    }

    void endgueltigeAblehnung()
    {
        QFETCH(int, status);
        QFETCH(bool, gesperrt);
        LogLeser::leeren();
        anmelden(u"alt"_s, jetzt() - 10);
        // Set by hand so that the check for "not connected" further down proves a change and does
        // not merely find the initial state.
        ChatGPTAuth::shared().setIsConnected(true);
        m_tokenAntworten = {Antwort::json(status, R"({"error":"invalid_grant"})")};
        m_sperrenBeimTokenAbruf = gesperrt;
        QCOMPARE(bereinigen(), fehler(ChatGPTError::notConnected()));
        // One comparison for both cases: with the keyring open no entry may remain, with the
        // keyring locked all of them must still be there.
        for (const QString& konto : ChatGPTAnmeldedaten::konten())
            QVERIFY2(m_tresor.eintraege.contains(konto) == gesperrt, qPrintable(konto));
        // Opened before the remaining checks on purpose. From here on the old tokens are readable
        // again in the locked row, so if the later calls send nothing, it is because the login has
        // ended and not because the keyring refuses.
        m_tresor.status = TresorStatus::ok;
        QVERIFY(!ChatGPTAuth::shared().isConnected());
        QCOMPARE(ChatGPTAuth::shared().status(),
                 std::optional(u"ChatGPT-Anmeldung abgelaufen — bitte neu verbinden."_s));
        QVERIFY(ChatGPTAuth::shared().statusIstFehler());
        QVERIFY(LogLeser::meldungen().contains(
            u"ChatGPT-Auth: Refresh endgültig abgelehnt (HTTP %1) — Verbindung getrennt"_s.arg(status)));
        QCOMPARE(s.boolean(Einstellung::kbBigModel.name()), false);
        // Later calls send nothing.
        QCOMPARE(bereinigen(), fehler(ChatGPTError::notConnected()));
        // Asking for a renewal outright must be turned away as well, not just a call that first
        // looks at the expiry. The count below stays at the one refused request.
        QCOMPARE(QCoro::waitFor(ChatGPTTokenProvider::shared().erneuern()), std::nullopt);
        QCOMPARE(m_server->anfragen().size(), 1);
        // Makes up for the removal the locked keyring prevented. In the rows where everything is
        // gone already it must succeed just the same, and in both cases the mark of a pending
        // disconnect must be cleared afterwards.
        QVERIFY(QCoro::waitFor(ChatGPTAnmeldedaten::shared().aufraeumen()));
        for (const QString& konto : ChatGPTAnmeldedaten::konten())
            QVERIFY2(!m_tresor.eintraege.contains(konto), qPrintable(konto));
        QVERIFY(!s.contains(Einstellung::chatgptGetrennt.name()));
    }

    // "Trennen", or a new login, while a renewal waits for the token endpoint: the renewal's answer
    // stores nothing and hands out nothing. After "Trennen" the removal holds and no request
    // carries a token; after the login only its own token is sent.
    void wechselWaehrendDerErneuerung_data()
    {
        QTest::addColumn<bool>("trennen"); // else a new login
        QTest::addRow("Trennen") << true;
        QTest::addRow("neue Anmeldung") << false;
    }
    void wechselWaehrendDerErneuerung()
    {
        QFETCH(bool, trennen);
        anmelden(u"alt"_s, jetzt() - 10);
        // The token request is left open until nachreichen() answers it, which gives the test a
        // definite moment in the middle of the renewal.
        m_tokenAntworten = {Antwort::nie()};
        // Two layers: the outer optional is filled once the call has finished, the inner one tells
        // whether it handed out a token. "Finished without a token" and "still running" can
        // therefore be told apart.
        std::optional<std::optional<Zugang>> zugang;
        nebenherWarten(ChatGPTTokenProvider::shared().gueltigesToken(), &zugang);
        // The change of login may start only after the token request has reached the server;
        // earlier, the renewal might not yet have read the old refresh token and the test would
        // miss the overlap.
        QTRY_COMPARE(anfragenAn("/oauth/token").size(), 1);
        const QString neu = K::zugangsToken(u"konto-2"_s);
        if (trennen) {
            QVERIFY(QCoro::waitFor(ChatGPTAnmeldedaten::shared().trennen()));
            QVERIFY(!s.contains(Einstellung::chatgptGetrennt.name()));
        } else {
            QVERIFY(QCoro::waitFor(ChatGPTAnmeldedaten::shared().anmelden(
                ChatGPTAuth::TokenAntwort{neu, u"erneuerung-3"_s, jetzt() + 3600}, u"konto-2"_s)));
        }

        // The late answer is valid in itself, with a token, a refresh token and an hour to live.
        // Nothing but the change of login in the meantime can be the reason for dropping it.
        m_server->nachreichen(K::token(K::zugangsToken(u"konto-1"_s), u"erneuerung-2"_s, 3600));
        QTRY_VERIFY(zugang.has_value());
        QCOMPARE(*zugang, std::nullopt);
        if (!trennen) {
            // The login's erneuerung-3 has to survive; the late answer would have put erneuerung-2
            // over it and so broken the new login at its next renewal.
            QCOMPARE(m_tresor.eintraege.value(Keychain::chatgptErneuerungKonto()), QByteArray("erneuerung-3"));
            QCOMPARE(bereinigen(), KIErgebnis<QString>(poliert));
            QCOMPARE(anfragenAn("/backend-api/codex/responses").last().kopf("Authorization"), "Bearer " + neu.toUtf8());
            return;
        }
        // After the disconnect the late answer must not bring entries back. An empty keyring alone
        // would not be enough, so the state and a further clean-up call are checked as well.
        for (const QString& konto : ChatGPTAnmeldedaten::konten())
            QVERIFY2(!m_tresor.eintraege.contains(konto), qPrintable(konto));
        QCOMPARE(ChatGPTAnmeldedaten::stand(), ChatGPTAnmeldedaten::Stand::getrennt);
        QCOMPARE(bereinigen(), fehler(ChatGPTError::notConnected()));
        QVERIFY(anfragenAn("/backend-api/codex/responses").isEmpty());
    }

    // A renewal while the keyring is locked: the new tokens are kept in memory and used (the token
    // server may have retired the old refresh token), and stored once the keyring opens; the next
    // renewal sends the new refresh token.
    void erneuerungImGesperrtenSchluesselbund()
    {
        anmelden(u"alt"_s, jetzt() - 10);
        const QString neu = K::zugangsToken(u"konto-1"_s);
        m_tokenAntworten = {K::token(neu, u"erneuerung-2"_s, 3600)};
        m_sperrenBeimTokenAbruf = true;
        QCOMPARE(bereinigen(), KIErgebnis<QString>(poliert));
        QCOMPARE(m_tresor.eintraege.value(Keychain::chatgptErneuerungKonto()), QByteArray("erneuerung-1"));
        // Still locked: the next dictation takes the kept login, without a renewal.
        QCOMPARE(ChatGPTAnmeldedaten::stand(), ChatGPTAnmeldedaten::Stand::verbunden);
        QCOMPARE(bereinigen(), KIErgebnis<QString>(poliert));
        // Still one token request after two clean-ups. Reading only the keyring would find the
        // old, expired token and renew again, with a refresh token that has already been used.
        QCOMPARE(anfragenAn("/oauth/token").size(), 1);
        QCOMPARE(anfragenAn("/backend-api/codex/responses").last().kopf("Authorization"), "Bearer " + neu.toUtf8());

        // The flag has to be cleared along with the status, or the renewal at the end of this test
        // would lock the keyring again. aufraeumen() then writes the tokens held in memory.
        m_sperrenBeimTokenAbruf = false;
        m_tresor.status = TresorStatus::ok;
        QVERIFY(QCoro::waitFor(ChatGPTAnmeldedaten::shared().aufraeumen()));
        QCOMPARE(m_tresor.eintraege.value(Keychain::chatgptErneuerungKonto()), QByteArray("erneuerung-2"));
        QCOMPARE(m_tresor.eintraege.value(Keychain::chatgptZugangKonto()), neu.toUtf8());

        // Only the expiry is moved into the past. That forces another renewal, and its form shows
        // which refresh token is used now: the stored erneuerung-2 and not the first one.
        m_tresor.eintraege.insert(Keychain::chatgptAblaufKonto(), QByteArray::number(jetzt() - 10, 'f', 1));
        m_tokenAntworten = {K::token(K::zugangsToken(u"konto-1"_s), u"erneuerung-3"_s, 3600)};
        QCOMPARE(bereinigen(), KIErgebnis<QString>(poliert));
        QCOMPARE(
            QUrlQuery(QString::fromUtf8(anfragenAn("/oauth/token").last().koerper)).queryItemValue(u"refresh_token"_s),
            u"erneuerung-2"_s);
    }

    // A renewal held in memory while the keyring stays locked, and the keyring opens without a word
    // to anyone listening: when the program ends, the renewal is tried once more and stored. Still
    // locked at the end, it stays out of the keyring, and the log says so.
    void beendenSichertDieErneuerung_data()
    {
        QTest::addColumn<bool>("offen");
        QTest::addRow("Schlüsselbund offen") << true;
        QTest::addRow("Schlüsselbund noch gesperrt") << false;
    }
    void beendenSichertDieErneuerung()
    {
        QFETCH(bool, offen);
        anmelden(u"alt"_s, jetzt() - 10);
        const QString neu = K::zugangsToken(u"konto-1"_s);
        m_tokenAntworten = {K::token(neu, u"erneuerung-2"_s, 3600)};
        m_sperrenBeimTokenAbruf = true;
        QCOMPARE(bereinigen(), KIErgebnis<QString>(poliert));
        QCOMPARE(m_tresor.eintraege.value(Keychain::chatgptErneuerungKonto()), QByteArray("erneuerung-1"));
        // The flag is cleared in both rows, but the status stays locked unless the row opens it.
        // Nothing calls aufraeumen() here, so until the loop ends the renewal exists in memory
        // alone.
        m_sperrenBeimTokenAbruf = false;
        if (offen)
            m_tresor.status = TresorStatus::ok;

        // The program's end, as the application's loop runs into it.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        // exec() blocks, so the quit is queued before it and carried out as soon as the loop runs.
        // On the way out Qt emits aboutToQuit, the usual place for last work; calling quit()
        // without a running loop would not go through this.
        QCoreApplication::exec();

        QCOMPARE(m_tresor.eintraege.value(Keychain::chatgptErneuerungKonto()),
                 QByteArray(offen ? "erneuerung-2" : "erneuerung-1"));
        if (offen) {
            QCOMPARE(m_tresor.eintraege.value(Keychain::chatgptZugangKonto()), neu.toUtf8());
            QVERIFY(LogLeser::meldungen().contains(u"ChatGPT-Auth: erneuerte Anmeldung beim Beenden gesichert"_s));
        } else {
            QVERIFY(LogLeser::meldungen().contains(
                u"ChatGPT-Auth: erneuerte Anmeldung beim Beenden nicht gesichert — der Schlüsselbund nahm sie nicht; "
                "womöglich ist nach dem nächsten Start eine neue Anmeldung nötig"_s));
            // What the next start finds: the renewal is not held by anything on disk.
            m_tresor.status = TresorStatus::ok;
            QVERIFY(QCoro::waitFor(ChatGPTAnmeldedaten::shared().aufraeumen()));
        }
    }

    // A login whose tokens are being written while the removal a disconnect left behind comes
    // round: the two take turns, and the login keeps its tokens.
    void anmeldungUndAufraeumenNacheinander()
    {
        // The login is valid for another hour, so the entries can only disappear through the
        // disconnect and not through a failed renewal.
        anmelden(u"alt"_s, jetzt() + 3600);
        m_tresor.status = TresorStatus::gesperrt;
        // Returns false because the locked keyring keeps the entries. The mark chatgptGetrennt
        // stays set and carries the open removal, which the rest of this test brings together with
        // a new login.
        QVERIFY(!QCoro::waitFor(ChatGPTAnmeldedaten::shared().trennen()));
        m_tresor.status = TresorStatus::ok;
        QVERIFY(s.boolean(Einstellung::chatgptGetrennt.name()));

        SchleusenTresor schleuse;
        // The gate has a keyring of its own inside, so the entries are copied over for the pending
        // removal to find something. The replacement is declared after the gate and therefore ends
        // before it.
        schleuse.innen.eintraege = m_tresor.eintraege;
        const Keychain::TresorErsatz ersatz(schleuse);
        schleuse.anhalten(SchleusenTresor::Art::schreiben);
        const ChatGPTAuth::TokenAntwort neu{K::zugangsToken(u"konto-2"_s), u"erneuerung-2"_s, jetzt() + 3600};
        std::optional<bool> angemeldet;
        std::optional<bool> aufgeraeumt;
        nebenherWarten(ChatGPTAnmeldedaten::shared().anmelden(neu, u"konto-2"_s), &angemeldet);
        // Waits until the login's write is held at the gate. Only then is the clean-up started, so
        // that it surely meets a login that is half done.
        schleuse.angekommen();
        nebenherWarten(ChatGPTAnmeldedaten::shared().aufraeumen(), &aufgeraeumt);
        // Gives the clean-up time to overtake the held write, if it could. Opening the gate at
        // once would let both pass one after the other by chance, and the test would show nothing.
        QTest::qWait(100);
        schleuse.oeffnen();
        QTRY_VERIFY(angemeldet && aufgeraeumt);
        QVERIFY(*angemeldet);
        // Had the removal run after the login's write, these entries would be missing; had it run
        // in between, some of them would.
        QCOMPARE(schleuse.innen.eintraege.value(Keychain::chatgptErneuerungKonto()), QByteArray("erneuerung-2"));
        QCOMPARE(schleuse.innen.eintraege.value(Keychain::chatgptKontoIdKonto()), QByteArray("konto-2"));
        QVERIFY(!s.contains(Einstellung::chatgptGetrennt.name()));
        QCOMPARE(ChatGPTAnmeldedaten::stand(), ChatGPTAnmeldedaten::Stand::verbunden);
    }

    // A disconnect whose tokens a locked keyring kept, then a new login: the login ends the
    // disconnect, and its token is the one sent. A login that fails (the keyring still locked)
    // leaves the disconnect standing: its removal happens once the keyring opens.
    void anmeldungNachTrennungImGesperrtenSchluesselbund_data()
    {
        QTest::addColumn<bool>("gelingt");
        QTest::addRow("Anmeldung gelingt") << true;
        QTest::addRow("Anmeldung scheitert, dann entsperrt") << false;
    }
    void anmeldungNachTrennungImGesperrtenSchluesselbund()
    {
        QFETCH(bool, gelingt);
        anmelden(u"alt"_s, jetzt() + 3600);
        m_tresor.status = TresorStatus::gesperrt;
        QVERIFY(!QCoro::waitFor(ChatGPTAnmeldedaten::shared().trennen()));
        if (gelingt)
            m_tresor.status = TresorStatus::ok;
        // Opening the keyring does not bring the login back. The old tokens are readable again in
        // the successful row, yet the mark from the disconnect decides.
        QCOMPARE(ChatGPTAnmeldedaten::stand(), ChatGPTAnmeldedaten::Stand::getrennt);
        const QString neu = K::zugangsToken(u"konto-2"_s);
        QCOMPARE(QCoro::waitFor(ChatGPTAnmeldedaten::shared().anmelden(
                     ChatGPTAuth::TokenAntwort{neu, u"erneuerung-2"_s, jetzt() + 3600}, u"konto-2"_s)),
                 gelingt);
        // The failed login must not have cleared the mark, since the old tokens still lie in the
        // keyring with an hour to run. Once the keyring is open, aufraeumen() carries out the
        // removal, and a clean-up afterwards finds no login.
        if (!gelingt) {
            m_tresor.status = TresorStatus::ok;
            QVERIFY(QCoro::waitFor(ChatGPTAnmeldedaten::shared().aufraeumen()));
            for (const QString& konto : ChatGPTAnmeldedaten::konten())
                QVERIFY2(!m_tresor.eintraege.contains(konto), qPrintable(konto));
            QVERIFY(!s.contains(Einstellung::chatgptGetrennt.name()));
            QCOMPARE(bereinigen(), fehler(ChatGPTError::notConnected()));
            return;
        }
        QVERIFY(!s.contains(Einstellung::chatgptGetrennt.name()));
        QCOMPARE(ChatGPTAnmeldedaten::stand(), ChatGPTAnmeldedaten::Stand::verbunden);
        QCOMPARE(bereinigen(), KIErgebnis<QString>(poliert));
        QCOMPARE(anfragenAn("/backend-api/codex/responses").last().kopf("Authorization"), "Bearer " + neu.toUtf8());
    }

    void voruebergehenderFehler_data()
    {
        QTest::addColumn<Antwort>("antwort");
        QTest::addColumn<QString>("protokoll");
        QTest::addRow("500") << Antwort::json(500, "{}")
                             << u"ChatGPT-Auth: Refresh fehlgeschlagen: Login nicht abgeschlossen (HTTP 500)."_s;
        // A 200 is not enough: the answer must also bring a refresh token. Storing this one would
        // lose the means to renew the login, so it counts as a failure and the old tokens stay.
        QTest::addRow("ohne refresh_token")
            << Antwort::json(200, R"({"access_token":"a","expires_in":3600})")
            << u"ChatGPT-Auth: Refresh fehlgeschlagen: Login nicht abgeschlossen (HTTP 200)."_s;
        // Cut off after a few bytes, so the failure is one of the connection and not a status. Its
        // wording comes from the network layer, which is why the expected text is only the
        // beginning of the message and the check uses startsWith().
        Antwort abgerissen = K::token(u"a"_s, u"r"_s, 3600);
        abgerissen.abbruchNach = 5;
        QTest::addRow("abgerissen") << abgerissen << u"ChatGPT-Auth: Refresh fehlgeschlagen: "_s;
    }

    void voruebergehenderFehler()
    {
        QFETCH(Antwort, antwort);
        QFETCH(QString, protokoll);
        anmelden(u"alt"_s, jetzt() - 10);
        // One answer for each of the two calls, so that the second attempt meets the same failure
        // and not the handler's default.
        m_tokenAntworten = {antwort, antwort};
        QCOMPARE(QCoro::waitFor(ChatGPTTokenProvider::shared().gueltigesToken()), std::nullopt);
        // After a passing failure the login has to stay complete, or the user would have to sign
        // in again because of a short outage.
        QCOMPARE(m_tresor.eintraege.value(Keychain::chatgptErneuerungKonto()), QByteArray("erneuerung-1"));
        QCOMPARE(m_tresor.eintraege.value(Keychain::chatgptZugangKonto()), QByteArray("alt"));
        QVERIFY2(LogLeser::meldungen().last().startsWith(protokoll), qPrintable(LogLeser::meldungen().last()));
        // The next call tries again.
        QCOMPARE(QCoro::waitFor(ChatGPTTokenProvider::shared().gueltigesToken()), std::nullopt);
        QCOMPARE(anfragenAn("/oauth/token").size(), 2);
    }

    void gleichzeitigEineErneuerung()
    {
        anmelden(u"alt"_s, jetzt() - 10);
        Antwort langsam = K::token(K::zugangsToken(u"konto-1"_s), u"erneuerung-2"_s, 3600);
        // The delay keeps the renewal open while the second caller arrives. Only one answer is
        // queued: a second token request would get the default 500 and that caller would end up
        // without a token.
        langsam.verzoegerungMs = 200;
        m_tokenAntworten = {langsam};
        std::optional<std::optional<Zugang>> a, b;
        nebenherWarten(ChatGPTTokenProvider::shared().gueltigesToken(), &a);
        nebenherWarten(ChatGPTTokenProvider::shared().gueltigesToken(), &b);
        QTRY_VERIFY(a && b);
        QVERIFY(*a && *b);
        QCOMPARE((*a)->token, (*b)->token);
        QCOMPARE((*a)->konto, (*b)->konto);
        QCOMPARE(anfragenAn("/oauth/token").size(), 1);
    }

    void nach401ErneuernUndWiederholen()
    {
        // By its expiry the token is still good for an hour, so no renewal happens beforehand and
        // only the 401 can set it off. The repeated request finds the queue empty and gets the
        // default stream.
        anmelden(u"alt"_s, jetzt() + 3600);
        m_backend = {Antwort::json(401, R"({"detail":"token expired"})")};
        m_tokenAntworten = {K::token(K::zugangsToken(u"konto-1"_s), u"erneuerung-2"_s, 3600)};
        QCOMPARE(bereinigen(), KIErgebnis<QString>(poliert));
        QCOMPARE(m_server->anfrageZeilen(), (QList<QByteArray>{"POST /backend-api/codex/responses", "POST /oauth/token",
                                                               "POST /backend-api/codex/responses"}));

        // A second 401 after the retry is passed on; one renewal only.
        m_backend = {Antwort::json(401, "{}"), Antwort::json(401, "{}")};
        m_tokenAntworten = {K::token(K::zugangsToken(u"konto-1"_s), u"erneuerung-3"_s, 3600)};
        QCOMPARE(bereinigen(), fehler(ChatGPTError::badResponse(401)));
        // Two in all, one from the first part and one from this one. The second 401 does not start
        // a further renewal, which would otherwise repeat for as long as the backend refuses.
        QCOMPARE(anfragenAn("/oauth/token").size(), 2);
        QCOMPARE(letzterFehler(), u"ChatGPT-Verbindung abgelaufen — in den Einstellungen neu verbinden"_s);

        // A renewal that gives nothing.
        m_backend = {Antwort::json(401, "{}")};
        m_tokenAntworten = {Antwort::json(503, "{}")};
        // The 503 ends the attempt but not the login, hence a failed renewal and not "not
        // connected" as in endgueltigeAblehnung().
        QCOMPARE(bereinigen(), fehler(ChatGPTError::refreshFailed()));
    }

    void fehlerantworten_data()
    {
        QTest::addColumn<Antwort>("antwort");
        QTest::addColumn<QString>("gemerkt");
        QTest::addColumn<QStringList>("protokoll");
        const QString kontingent = u"ChatGPT-Kontingent erschöpft — später erneut oder Schlüssel nutzen"_s;
        // A 403 has two meanings, and the body decides. With rate_limit in it the quota is used
        // up, as with a 429; without it, as in the row "403", the connection has expired and the
        // user is told to connect again.
        QTest::addRow("403 rate_limit")
            << Antwort::json(403, R"({"error":{"type":"rate_limit","code":"rate_limit_exceeded"}})") << kontingent
            << QStringList{u"ChatGPT-Cleanup HTTP 403: code=rate_limit_exceeded type=rate_limit"_s};
        QTest::addRow("429") << Antwort::text(429, "slow down") << kontingent
                             << QStringList{u"ChatGPT-Cleanup HTTP 429: ohne Code"_s};
        QTest::addRow("403") << Antwort::json(403, R"({"detail":{"code":"forbidden"}})")
                             << u"ChatGPT-Verbindung abgelaufen — in den Einstellungen neu verbinden"_s
                             << QStringList{u"ChatGPT-Cleanup HTTP 403: code=forbidden"_s};
        // For a 400 a second line names the model, the effort and whether the instructions are the
        // built-in ones, the values the settings in fernVorgaben() can change. The service's own
        // wording does not appear in the log; without a code it says "ohne Code".
        QTest::addRow("400") << Antwort::json(400, R"({"detail":"Unsupported model"})")
                             << u"ChatGPT antwortete mit Fehler 400"_s
                             << QStringList{u"ChatGPT-Cleanup HTTP 400: ohne Code"_s,
                                            u"ChatGPT-Cleanup: 400 mit Modell gpt-5.4-mini, effort none, Instruktion "
                                            u"eingebaut"_s};
        // The telling word stands behind 100000 other characters, beyond what is read of an error
        // text, so the answer is judged by its status alone.
        QTest::addRow("riesiger Fehlertext")
            << Antwort::text(502, QByteArray(100000, 'x') + "rate_limit") << u"ChatGPT antwortete mit Fehler 502"_s
            << QStringList{u"ChatGPT-Cleanup HTTP 502: ohne Code"_s};
    }

    void fehlerantworten()
    {
        QFETCH(Antwort, antwort);
        QFETCH(QString, gemerkt);
        QFETCH(QStringList, protokoll);
        anmelden(u"zugang"_s, jetzt() + 3600);
        m_backend = {antwort};
        const int status = antwort.status;
        QCOMPARE(bereinigen(), fehler(ChatGPTError::badResponse(status)));
        QCOMPARE(m_server->anfragen().size(), 1);
        QCOMPARE(letzterFehler(), gemerkt);
        // Compares the whole log and not just one line, so an additional message fails too. This
        // relies on init() having emptied it.
        QCOMPARE(LogLeser::meldungen(), protokoll);
    }

    // The clean-up route: its own 14 s, inside the dispatch's 20 s; a meta answer refused.
    void vierzehnSekunden()
    {
        TestUhr uhr;
        CleanupService::UhrErsatz ersatz(uhr);
        anmelden(u"zugang"_s, jetzt() + 3600);
        // A piece of text and then a comment line, after which nothing more comes in useful time:
        // the call can only end by its limit, and "Hallo" must not come out as the result.
        m_backend = {Antwort::inTeilen(200, {K::delta(u"Hallo"_s), ": warte\n"}, 600000)};
        std::optional<MacPolitur::Ergebnis> e;
        nebenherWarten(MacPolitur::polieren(satz, DictationMode::message, std::nullopt, MacPolitur::chatgpt, u"de-DE"_s,
                                            Abbruch()),
                       &e);
        // The clock may be moved only after the request is on its way; moved earlier, the limit
        // might not be running yet and the call would wait for a further 14 s that never pass.
        QTRY_COMPARE(m_server->anfragen().size(), 1);
        // Exactly 14 s and no more, which is below the dispatch's 20 s. If the result is there
        // now, it was the clean-up's own limit that ended the call.
        uhr.vorspulen(14s);
        QTRY_VERIFY(e.has_value());
        // The dispatch's rule road takes the words' place.
        QCOMPARE(*e, (MacPolitur::Ergebnis{u"Ich komme morgen um drei ins büro und bringe die unterlagen mit."_s, false,
                                           u"Politur unvollständig — nur Regeln angewendet"_s}));
    }

    void wirklicherAbbruchBleibtAbbruch()
    {
        anmelden(u"zugang"_s, jetzt() + 3600);
        m_backend = {Antwort::nie()};
        const Abbruch abbruch;
        std::optional<KIErgebnis<QString>> e;
        // Calls the clean-up itself and not the dispatch, which would turn the error into a
        // message. The cancel must come back as such and not as a time-out or an unfinished
        // stream.
        nebenherWarten(CleanupService::bereinigenUeberChatGPT(satz, DictationMode::message, u"de-DE"_s, abbruch), &e);
        QTRY_COMPARE(m_server->anfragen().size(), 1);
        abbruch.abbrechen();
        QTRY_VERIFY(e.has_value());
        QCOMPARE(*e, fehler(Abgebrochen{}));
    }

    void metaAntwort()
    {
        anmelden(u"zugang"_s, jetzt() + 3600);
        const QString antwort = u"Als KI kann ich dabei nicht helfen."_s;
        // The second answer serves two purposes: a second attempt would fetch it and show in the
        // request count, and otherwise it remains for the call in the custom mode.
        m_backend = {K::strom(antwort), K::strom(u"Ahoi, Landratten!"_s)};
        const auto e =
            QCoro::waitFor(CleanupService::bereinigenUeberChatGPT(satz, DictationMode::message, u"de-DE"_s, Abbruch()));
        QCOMPARE(e, fehler(CleanupError::refused()));
        QCOMPARE(m_server->anfragen().size(), 1); // no second attempt on this route
        QCOMPARE(letzterFehler(), u"ChatGPT antwortete statt zu bereinigen — Roh-Transkript verwendet"_s);
        QVERIFY(LogLeser::meldungen().contains(u"Cleanup (ChatGPT): Meta-Antwort erkannt — Rohtext-Fallback"_s));
        // In the custom mode only the phrases count.
        s.set(Einstellung::customStyle.name(), u"Wie ein Pirat."_s);
        // The pirate's sentence has nothing in common with the dictation and is still accepted,
        // since a style of the user's own may change the wording completely.
        QCOMPARE(
            QCoro::waitFor(CleanupService::bereinigenUeberChatGPT(satz, DictationMode::custom, u"de-DE"_s, Abbruch())),
            KIErgebnis<QString>(u"Ahoi, Landratten!"_s));
        const QJsonObject k = QJsonDocument::fromJson(m_server->anfragen().last().koerper).object();
        QCOMPARE(k.value(u"input"_s)
                     .toArray()[0]
                     .toObject()
                     .value(u"content"_s)
                     .toArray()[0]
                     .toObject()
                     .value(u"text"_s)
                     .toString(),
                 CleanupService::promptZusaetze(DictationMode::custom, false, std::nullopt, u"de-DE"_s));
    }

    void dispatchMeldungen()
    {
        // Blocks for one polish of the same sentence, so the steps below differ only in login,
        // setting and queued answer. They build on each other and their order matters.
        const auto polieren = [] {
            return QCoro::waitFor(
                MacPolitur::polieren(satz, DictationMode::message, std::nullopt, MacPolitur::chatgpt, u"de-DE"_s));
        };
        QCOMPARE(polieren(),
                 (MacPolitur::Ergebnis{u"Ich komme morgen um drei ins büro und bringe die unterlagen mit."_s, false,
                                       u"ChatGPT nicht verbunden — nur Regeln angewendet"_s}));
        anmelden(u"zugang"_s, jetzt() + 3600);
        // The login is stored, yet the switch takes precedence and the message is the same as
        // without a login. Removing the setting again brings back the default, with which the next
        // call succeeds.
        s.set(Einstellung::labsChatgptConnect.name(), false);
        QCOMPARE(polieren().meldung, std::optional(u"ChatGPT nicht verbunden — nur Regeln angewendet"_s));
        s.remove(Einstellung::labsChatgptConnect.name());
        QCOMPARE(polieren(), (MacPolitur::Ergebnis{poliert, true, std::nullopt}));
        // The service's own failure event inside a 200 counts as an unfinished polish, whereas the
        // HTTP error after it counts as a failed one; the user reads different messages.
        m_backend = {Antwort::inTeilen(200, {K::ereignis({{u"type"_s, u"response.failed"_s}})}, 5)};
        QCOMPARE(polieren().meldung, std::optional(u"Politur unvollständig — nur Regeln angewendet"_s));
        m_backend = {Antwort::json(500, "{}")};
        QCOMPARE(polieren().meldung, std::optional(u"KI-Politur fehlgeschlagen — nur Regeln angewendet"_s));
    }

    // The numbers and negations of the dictation are facts on this route too: a stream that
    // changed or dropped one gives the rule polish; one that only writes them differently goes out.
    void fakten_data()
    {
        QTest::addColumn<QString>("gesprochen");
        QTest::addColumn<QString>("antwort");
        QTest::addColumn<bool>("erhalten");
        // The cases come from the shared helper and are not written down here, so this route is
        // held to the same table as whoever else uses it.
        for (const Faktenfall& f : faktenFaelle())
            QTest::addRow("%s", f.name) << f.gesprochen << f.antwort << f.erhalten;
    }

    void fakten()
    {
        QFETCH(QString, gesprochen);
        QFETCH(QString, antwort);
        QFETCH(bool, erhalten);
        anmelden(u"zugang"_s, jetzt() + 3600);
        m_backend = {K::strom(antwort)};
        const auto e = QCoro::waitFor(
            MacPolitur::polieren(gesprochen, DictationMode::message, std::nullopt, MacPolitur::chatgpt, u"de-DE"_s));
        // A kept answer goes out word for word. Otherwise the expected text is computed from the
        // spoken sentence with the rule polish, so nothing of the refused answer may show through.
        if (erhalten)
            QCOMPARE(e, (MacPolitur::Ergebnis{antwort, true, std::nullopt}));
        else
            QCOMPARE(e, (MacPolitur::Ergebnis{PoliturNachbereitung::miniPoliturSaetze(gesprochen, u"de-DE"_s), false,
                                              u"KI-Politur fehlgeschlagen — nur Regeln angewendet"_s}));
    }

    // A long run behind the dictation, with numbers or without any: turned down by its length in
    // characters, the rules' polish goes out.
    void anhang_data() { anhangTabelle(); }

    void anhang()
    {
        QFETCH(QString, gesprochen);
        QFETCH(QString, antwort);
        anmelden(u"zugang"_s, jetzt() + 3600);
        // The text once, in deltas: a megabyte of emoji stays within the stream's cap.
        const qsizetype mitte = antwort.size() / 2;
        // The two halves complement each other, a length of 7 giving 3 and 4, and the completion
        // event carries no text, so the long answer is transmitted a single time.
        m_backend = {
            Antwort::inTeilen(200,
                              {K::ereignis({{u"type"_s, u"response.created"_s}}), K::delta(antwort.left(mitte)),
                               K::delta(antwort.mid(mitte)), K::abgeschlossen(QString()), "data: [DONE]\n\n"},
                              5)};
        const auto e = QCoro::waitFor(
            MacPolitur::polieren(gesprochen, DictationMode::message, std::nullopt, MacPolitur::chatgpt, u"de-DE"_s));
        QCOMPARE(e, (MacPolitur::Ergebnis{PoliturNachbereitung::miniPoliturSaetze(gesprochen, u"de-DE"_s), false,
                                          u"KI-Politur fehlgeschlagen — nur Regeln angewendet"_s}));
    }

    // A sample of the generated pairs through the real dispatch on this route: no changed fact goes
    // out, under 2 % of the faithful answers are turned down.
    void erzeugtePaare()
    {
        anmelden(u"zugang"_s, jetzt() + 3600);
        const Faktenpaare::Bilanz b =
            Faktenpaare::bilanz(Faktenpaare::stichprobe(8), [this](const Faktenpaare::Paar& p) {
                // Replaced for each pair, and the call right after it takes the answer off, so the
                // pairs cannot get mixed up although login and server are shared by all of them.
                m_backend = {K::strom(p.antwort)};
                const auto e = QCoro::waitFor(MacPolitur::polieren(p.gesprochen, DictationMode::message, std::nullopt,
                                                                   MacPolitur::chatgpt, u"de-DE"_s));
                // Let through means both polished and unchanged; an answer that was altered on the
                // way does not count as passed.
                return e.poliert && e.text == p.antwort;
            });
        Faktenpaare::melden(b, u"ChatGPT"_s);
        QCOMPARE(b.durchgelassen.size(), 0);
        QVERIFY2(b.ablehnQuote() < 2.0, qPrintable(b.zeile(u"ChatGPT"_s)));
    }

    // An instruction to shorten, delete or rephrase lets go of what it removes; a fact put in
    // another's place or a negation turned round replaces nothing, and the message says which.
    void bearbeitungsfaelle_data() { bearbeitungsTabelle(); }

    void bearbeitungsfaelle()
    {
        QFETCH(QString, auswahl);
        QFETCH(QString, anweisung);
        QFETCH(QString, antwort);
        QFETCH(QString, ersetzt);
        QFETCH(QString, meldung);
        // bearbeiten() takes no route as an argument, unlike polieren(), so the setting has to
        // choose ChatGPT. init() has emptied the settings, which is why it is set for each row.
        s.set(Einstellung::macPolitur.name(), u"chatgpt"_s);
        anmelden(u"zugang"_s, jetzt() + 3600);
        m_backend = {K::strom(antwort)};
        const auto e = QCoro::waitFor(MacPolitur::bearbeiten(auswahl, anweisung));
        // An empty expected text stands for "nothing is replaced": the selection comes back as it
        // was, together with the message that gives the reason.
        if (ersetzt.isEmpty())
            QCOMPARE(e, (MacPolitur::Bearbeitung{auswahl, false, meldung}));
        else
            QCOMPARE(e, (MacPolitur::Bearbeitung{ersetzt, true, std::nullopt}));
    }

    // The user's own mode on this route: what its style sentence asks to leave out may go; a loop,
    // a stream that did not end, another number or a negation turned round is not the polish.
    void eigenerModus_data()
    {
        QTest::addColumn<QString>("stil");
        QTest::addColumn<QString>("gesprochen");
        QTest::addColumn<Antwort>("antwort");
        QTest::addColumn<QString>("text"); // what the model wrote
        QTest::addColumn<bool>("geht");
        // The model's text is kept in a column next to the stream that carries it, because the
        // test compares the result with the text and cannot read it back from the answer. Cases
        // ending in "length" close with response.incomplete, though their text arrives in full.
        for (const Eigenmodusfall& f : eigenmodusFaelle()) {
            // A stream the service marks unfinished.
            const Antwort a =
                f.ende == u"length"
                    ? Antwort::inTeilen(200,
                                        {K::ereignis({{u"type"_s, u"response.created"_s}}), K::delta(f.antwort),
                                         K::ereignis({{u"type"_s, u"response.incomplete"_s}})},
                                        5)
                    : K::strom(f.antwort);
            QTest::addRow("%s", f.name) << f.stil << f.gesprochen << a << f.antwort << f.geht;
        }
    }

    void eigenerModus()
    {
        QFETCH(QString, stil);
        QFETCH(QString, gesprochen);
        QFETCH(Antwort, antwort);
        QFETCH(QString, text);
        QFETCH(bool, geht);
        // The style must be set before the call, as the custom mode works with it. For a refused
        // answer it is needed again below, where the rules' polish is computed with the same
        // style.
        s.set(Einstellung::customStyle.name(), stil);
        anmelden(u"zugang"_s, jetzt() + 3600);
        m_backend = {antwort};
        const auto e = QCoro::waitFor(
            MacPolitur::polieren(gesprochen, DictationMode::custom, std::nullopt, MacPolitur::chatgpt, u"de-DE"_s));
        QCOMPARE(e.poliert, geht);
        QCOMPARE(e.text, geht ? text
                              : LocalPolishService::regelPolitur(gesprochen, DictationMode::custom, u"de-DE"_s,
                                                                 StilVorgabe(stil)));
    }

    // The thinking of a model whose block's start the service kept never reaches the polish.
    void denkenOhneAnfang()
    {
        anmelden(u"zugang"_s, jetzt() + 3600);
        // The qualified name is necessary: inside the class the plain name would mean this test
        // function and not the helper's text.
        m_backend = {K::strom(PoliturTestHilfen::denkenOhneAnfang)};
        QCOMPARE(QCoro::waitFor(
                     MacPolitur::polieren(satz, DictationMode::message, std::nullopt, MacPolitur::chatgpt, u"de-DE"_s)),
                 (MacPolitur::Ergebnis{poliert, true, std::nullopt}));
    }

    void bearbeitenUeberChatGPT()
    {
        s.set(Einstellung::macPolitur.name(), u"chatgpt"_s);
        anmelden(u"zugang"_s, jetzt() + 3600);
        m_backend = {K::strom(u"Sehr geehrte Anna"_s)};
        // Here the prompt for editing takes the place of the rules, and the user message joins
        // instruction and selection under headings, so that the model can tell what to change from
        // what to do.
        const auto e = QCoro::waitFor(MacPolitur::bearbeiten(u"Hallo Anna"_s, u"förmlicher"_s));
        QCOMPARE(e, (MacPolitur::Bearbeitung{u"Sehr geehrte Anna"_s, true, std::nullopt}));
        const QJsonArray eingabe =
            QJsonDocument::fromJson(m_server->anfragen().first().koerper).object().value(u"input"_s).toArray();
        const auto text = [&](int i) {
            return eingabe[i].toObject().value(u"content"_s).toArray()[0].toObject().value(u"text"_s).toString();
        };
        QCOMPARE(text(0), MacPolitur::bearbeitungsPrompt());
        QCOMPARE(text(1), u"ANWEISUNG: förmlicher\n\nTEXT:\nHallo Anna"_s);

        // With the route switched off the message says that nothing was replaced, not that the
        // rules were applied as it does after a dictation: an edit has no rule polish to fall back
        // on.
        s.set(Einstellung::labsChatgptConnect.name(), false);
        QCOMPARE(QCoro::waitFor(MacPolitur::bearbeiten(u"Hallo Anna"_s, u"förmlicher"_s)).meldung,
                 std::optional(u"ChatGPT nicht verbunden — nichts ersetzt."_s));
    }

    void vorwaermen()
    {
        const QUrl backend = m_server->adresse(u"/backend-api/"_s);
        const QUrl modelle = m_server->adresse(u"/v1/models"_s);
        const QUrl gemini = m_server->adresse(u"/"_s);
        // Two keys of the same service give one address, so the same host is not warmed up twice.
        // Below, the key "frei" adds no address and without a usable login the backend is left
        // out.
        QCOMPARE(CleanupService::vorwaermAdressen(true, {u"sk-a"_s, u"sk-b"_s}), (QList<QUrl>{backend, modelle}));
        QCOMPARE(CleanupService::vorwaermAdressen(false, {u"AIzaG"_s, u"frei"_s}), QList<QUrl>{gemini});
        QVERIFY(CleanupService::vorwaermAdressen(false, {}).isEmpty());

        m_server->antworten(Antwort::text(200, "ok"));
        anmelden(u"zugang"_s, jetzt() + 3600);
        m_tresor.eintraege.insert(Keychain::cleanupKonto(), "sk-a");
        m_tresor.eintraege.insert(Keychain::cloudKonto(), "sk-b");
        CleanupService::verbindungVorwaermen();
        QTRY_COMPARE(m_server->anfragen().size(), 2);
        QList<QByteArray> zeilen = m_server->anfrageZeilen();
        // Both requests run at the same time and may arrive in either order, hence the sorting
        // before the comparison.
        std::sort(zeilen.begin(), zeilen.end());
        QCOMPARE(zeilen, (QList<QByteArray>{"HEAD /backend-api/", "HEAD /v1/models"}));
        // Warming up only needs the connection, so neither token nor key may travel with it.
        for (const auto& a : m_server->anfragen())
            QVERIFY(a.kopf("Authorization").isEmpty());

        // No route usable: nothing is sent.
        m_tresor.eintraege.clear();
        CleanupService::verbindungVorwaermen();
        // There is no event to wait for when nothing should happen, so a fixed time has to pass
        // before the count can show that no request was added.
        QTest::qWait(200);
        QCOMPARE(m_server->anfragen().size(), 2);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the code moc
// generates for it has to be included after the class; without the include the build fails at
// linking.
WORTFANG_TEST_MAIN(TestChatGPTCleanup)
#include "tst_ChatGPTCleanup.moc"
