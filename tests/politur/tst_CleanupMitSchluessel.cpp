/*
 * Runs cleanup and chat calls with keys from a replaced key store and judges them from outside: by
 * the result, the requests the server received, the remembered error text and the log. init()
 * clears settings and log, starts a new server and points both service addresses at it through the
 * environment. A test then fills the key store, tells the server what to answer and only after
 * that makes the call, since the call reads all of this while it runs. The data-driven slots
 * repeat this path for each row, so request counts start at zero per row but add up within one
 * test.
 */
#include "EndlosServer.h"
#include "KIDienstAntworten.h"
#include "LogLeser.h"
#include "PoliturTestHilfen.h"
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestTresor.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/Keychain.h"
#include "grund/UserDefaults.h"
#include "politur/CleanupService.h"
#include "politur/KIChat.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;
using Antwort = FakeHttpServer::Antwort;
namespace K = KIDienstAntworten;
using namespace PoliturTestHilfen;

namespace {

// A body that is not a JSON object comes back as an empty object, so a broken request shows up as
// a failed comparison in the test and not as a crash.
QJsonObject koerper(const FakeHttpServer::Anfrage& a)
{
    return QJsonDocument::fromJson(a.koerper).object();
}

} // namespace

// The own-key route against stand-ins of OpenAI and Gemini on 127.0.0.1: the requests byte for
// byte, the answers, the failures and their texts, the strict retry, the one retry, the fall-over
// between the two keys and the self-heal; and the chat request.
Q_DECLARE_METATYPE(AndererFehler::Art)

class TestCleanupMitSchluessel : public QObject {
    Q_OBJECT

    TestTresor m_tresor;
    // Optional because the replacement is set up in initTestCase() and not with the class. It is
    // declared after m_tresor, which it is built from, so it is destroyed first.
    std::optional<Keychain::TresorErsatz> m_ersatz;
    // Replaced before each test and each data row, which is what makes the request counts below
    // start at zero. ohneAntwort() also drops it on purpose to free the port.
    std::unique_ptr<FakeHttpServer> m_server;
    // The process-wide settings, the same object the cleanup reads, so a value set here takes
    // effect with the next call and lasts until standardLeeren().
    UserDefaults& s = UserDefaults::standard();

    // Sets the whole content of the key store: the first argument fills the cleanup slot, the
    // second the cloud slot. An empty string leaves the slot without an entry, which is how the
    // tests express a missing key.
    void schluessel(const QString& cleanup, const QString& cloud = QString())
    {
        // Without the clearing, a key from an earlier call in the same test would stay and take
        // part in the fall-over.
        m_tresor.eintraege.clear();
        if (!cleanup.isEmpty())
            m_tresor.eintraege.insert(Keychain::cleanupKonto(), cleanup.toUtf8());
        if (!cloud.isEmpty())
            m_tresor.eintraege.insert(Keychain::cloudKonto(), cloud.toUtf8());
    }
    // Runs one cleanup to its end and returns result or failure. The defaults are a German chat
    // message, so a test names only what differs from that.
    static KIErgebnis<QString> bereinigen(const QString& text = satz, DictationMode modus = DictationMode::message,
                                          const QString& sprache = u"de-DE"_s)
    {
        // waitFor() spins the event loop until the coroutine has finished. The fresh Abbruch is
        // never triggered; abbruchOhneWiederholung() starts the coroutine itself because it has to
        // cancel in the middle.
        return QCoro::waitFor(CleanupService::bereinigenMitSchluessel(text, modus, sprache, Abbruch()));
    }

private Q_SLOTS:
    // Runs once, before the first init(), so no test can reach the key store before it has been
    // replaced.
    void initTestCase() { m_ersatz.emplace(m_tresor); }
    void init()
    {
        // Settings and log are shared by the whole process. A model name, provider or remembered
        // error left by one test would change the next one.
        standardLeeren();
        LogLeser::leeren();
        m_server = std::make_unique<FakeHttpServer>();
        // Has to follow the creation of the server, because the address belongs to this instance.
        // Both services share one server; the tests tell them apart by path and header.
        qputenv("WORTFANG_OPENAI_BASIS", m_server->basis().toString().toUtf8());
        qputenv("WORTFANG_GEMINI_BASIS", m_server->basis().toString().toUtf8());
    }

    // The answer is wrapped in line breaks and spaces and must come back trimmed. The custom
    // vocabulary is set first so that it becomes part of the system prompt compared below.
    void openAIAnfrageUndAntwort()
    {
        schluessel(u"sk-test-openai"_s);
        s.set(Einstellung::customVocabulary.name(), u"Wortfang"_s);
        m_server->antworten(K::openAI(u"\n  "_s + poliert + u"  \n"_s));
        QCOMPARE(bereinigen(), KIErgebnis<QString>(poliert));

        QCOMPARE(m_server->anfrageZeilen(), QList<QByteArray>{"POST /v1/chat/completions"});
        const auto& a = m_server->anfragen().first();
        QCOMPARE(a.kopf("Authorization"), QByteArray("Bearer sk-test-openai"));
        QCOMPARE(a.kopf("Content-Type"), QByteArray("application/json"));
        // The key travels in the header of its own service and must not appear in the other one's.
        QVERIFY(a.kopf("x-goog-api-key").isEmpty());
        const QJsonObject k = koerper(a);
        // QJsonObject returns its keys sorted, so this one comparison also proves that no further
        // field is sent.
        QCOMPARE(k.keys(), (QStringList{u"messages"_s, u"model"_s, u"temperature"_s}));
        QCOMPARE(k.value(u"model"_s).toString(), u"gpt-4o-mini"_s);
        QCOMPARE(k.value(u"temperature"_s).toDouble(), 0.2);
        const QJsonArray n = k.value(u"messages"_s).toArray();
        QCOMPARE(n.size(), 2);
        QCOMPARE(n[0].toObject().value(u"role"_s).toString(), u"system"_s);
        // The expected prompt is built here from the same settings, with the strict flag off
        // because this is a first attempt. Its wording is covered by the prompt tests.
        QCOMPARE(n[0].toObject().value(u"content"_s).toString(),
                 CleanupService::promptZusaetze(DictationMode::message, false, std::nullopt, u"de-DE"_s));
        QCOMPARE(n[1].toObject(), (QJsonObject{{u"role"_s, u"user"_s}, {u"content"_s, satz}}));
    }

    // For this model the temperature field must be missing altogether; a null or a default value
    // would fail the check as well.
    void openAIModellOhneTemperatur()
    {
        schluessel(u"sk-a"_s);
        s.set(Einstellung::cleanupOpenAIModel.name(), u"gpt-5-nano"_s);
        m_server->antworten(K::openAI(poliert));
        QVERIFY(bereinigen());
        const QJsonObject k = koerper(m_server->anfragen().first());
        QCOMPARE(k.value(u"model"_s).toString(), u"gpt-5-nano"_s);
        QVERIFY(!k.contains(u"temperature"_s));
    }

    // The key sits only in the cloud slot, so this also shows that the second slot serves when the
    // cleanup slot has no entry.
    void geminiAnfrageUndAntwort()
    {
        schluessel(QString(), u"AIzaTestGoogle"_s);
        m_server->antworten(K::gemini(poliert));
        QCOMPARE(bereinigen(satz, DictationMode::email), KIErgebnis<QString>(poliert));
        QCOMPARE(m_server->anfrageZeilen(),
                 QList<QByteArray>{"POST /v1beta/models/gemini-3.1-flash-lite:generateContent"});
        const auto& a = m_server->anfragen().first();
        QCOMPARE(a.kopf("x-goog-api-key"), QByteArray("AIzaTestGoogle"));
        QVERIFY(a.kopf("Authorization").isEmpty());
        // The complete body is compared, so an added, missing or renamed field fails. The mode
        // reaches the service only through the prompt text, here the one for e-mail.
        const QJsonObject erwartet{
            {u"systemInstruction"_s,
             QJsonObject{{u"parts"_s, QJsonArray{QJsonObject{
                                          {u"text"_s, CleanupService::promptZusaetze(DictationMode::email, false,
                                                                                     std::nullopt, u"de-DE"_s)}}}}}},
            {u"contents"_s,
             QJsonArray{QJsonObject{{u"role"_s, u"user"_s}, {u"parts"_s, QJsonArray{QJsonObject{{u"text"_s, satz}}}}}}},
            {u"generationConfig"_s, QJsonObject{{u"temperature"_s, 0.2}}}};
        QCOMPARE(koerper(a), erwartet);
    }

    void anbieterNachFormUndEinstellung()
    {
        // A key of neither form goes to Gemini unless "provider" says OpenAI.
        schluessel(u"freierSchluessel"_s);
        // The server keeps giving this answer until another is set, so the answer format has to be
        // switched together with the provider expected next.
        m_server->antworten(K::gemini(poliert));
        QVERIFY(bereinigen());
        s.set(Einstellung::provider.name(), u"OpenAI"_s);
        m_server->antworten(K::openAI(poliert));
        QVERIFY(bereinigen());
        QCOMPARE(m_server->anfrageZeilen(),
                 (QList<QByteArray>{"POST /v1beta/models/gemini-3.1-flash-lite:generateContent",
                                    "POST /v1/chat/completions"}));
        // The model name cannot leave its path segment.
        s.remove(Einstellung::provider.name());
        // The slashes and the question mark are percent-encoded while the dots stay: ../../v1/x?y
        // becomes ..%2F..%2Fv1%2Fx%3Fy. Unencoded, the name would change the path and begin a
        // query.
        s.set(Einstellung::cleanupGeminiModel.name(), u"../../v1/x?y"_s);
        m_server->antworten(K::gemini(poliert));
        QVERIFY(bereinigen());
        QCOMPARE(m_server->anfrageZeilen().last(),
                 QByteArray("POST /v1beta/models/..%2F..%2Fv1%2Fx%3Fy:generateContent"));
    }

    void ohneSchluessel()
    {
        // A key starting with sk_ and an underscore is not used for the cleanup, unlike one
        // starting with sk- and a hyphen. With no other key the call fails as a 401 without
        // sending a request, and no error is remembered.
        schluessel(QString(), u"sk_nurElevenLabs"_s);
        QCOMPARE(bereinigen(), fehler(CleanupError::badKey(401)));
        QVERIFY(m_server->anfragen().isEmpty());
        QVERIFY(!s.string(Einstellung::letzterKiFehler.name()));
    }

    void fehlerTabelle_data()
    {
        // The form of the key selects the service for a row: sk- leads to OpenAI, AIza to Gemini.
        // The other columns are the server's answer, the expected failure, the text kept for the
        // user and the one log line.
        QTest::addColumn<QString>("key");
        QTest::addColumn<Antwort>("antwort");
        QTest::addColumn<KIFehler>("fehler");
        QTest::addColumn<QString>("gemerkt");
        QTest::addColumn<QString>("protokoll");
        const QString ungueltig = u"Schlüssel ungültig — in den Einstellungen testen"_s;
        const QString limit = u"Tageslimit erreicht — später erneut"_s;
        // The status 429 alone does not decide: with insufficient_quota it means used-up credit,
        // with rate_limit_exceeded further down it means the daily limit, and the user reads a
        // different text for each.
        QTest::addRow("OpenAI 429 ohne Guthaben")
            << u"sk-a"_s << K::openAIFehler(429, u"insufficient_quota"_s, u"insufficient_quota"_s)
            << KIFehler(CleanupError::keinGuthaben())
            << u"OpenAI-Guthaben aufgebraucht — bitte im OpenAI-Konto aufladen"_s
            << u"Cleanup OpenAI HTTP 429: code=insufficient_quota type=insufficient_quota (application/json, 131 Bytes)"_s;
        QTest::addRow("OpenAI 401")
            << u"sk-a"_s << K::openAIFehler(401, u"invalid_request_error"_s, u"invalid_api_key"_s)
            << KIFehler(CleanupError::badKey(401)) << ungueltig
            << u"Cleanup OpenAI HTTP 401: code=invalid_api_key type=invalid_request_error (application/json, 131 "
               u"Bytes)"_s;
        // Without an error code the log line leaves out the code part and names the type alone.
        QTest::addRow("OpenAI 403")
            << u"sk-a"_s << K::openAIFehler(403, u"permission_error"_s, QString())
            << KIFehler(CleanupError::badKey(403)) << ungueltig
            << u"Cleanup OpenAI HTTP 403: type=permission_error (application/json, 113 Bytes)"_s;
        QTest::addRow("OpenAI 429")
            << u"sk-a"_s << K::openAIFehler(429, u"requests"_s, u"rate_limit_exceeded"_s)
            << KIFehler(CleanupError::tageslimit()) << limit
            << u"Cleanup OpenAI HTTP 429: code=rate_limit_exceeded type=requests (application/json, 122 Bytes)"_s;
        // The body contains text shaped like a key. The log reports only its type and its length
        // of 34 bytes, never the text itself.
        QTest::addRow("OpenAI 404") << u"sk-a"_s << Antwort::text(404, "nicht da: sk-proj-abcdefghijklmnop")
                                    << KIFehler(CleanupError::badResponse(404)) << u"OpenAI antwortete mit Fehler 404"_s
                                    << u"Cleanup OpenAI HTTP 404: ohne Code (text/plain, 34 Bytes)"_s;
        // A 400 counts as a bad key only with the reason API_KEY_INVALID. The next row has the
        // same status without that reason and ends as a plain bad response.
        QTest::addRow("Gemini 400 Schlüssel")
            << u"AIzaG"_s << K::geminiFehler(400, u"INVALID_ARGUMENT"_s, u"API_KEY_INVALID"_s)
            << KIFehler(CleanupError::badKey(400)) << ungueltig
            << u"Cleanup Gemini HTTP 400: code=400 (application/json, 119 Bytes)"_s;
        QTest::addRow("Gemini 400 anderes")
            << u"AIzaG"_s << K::geminiFehler(400, u"INVALID_ARGUMENT"_s) << KIFehler(CleanupError::badResponse(400))
            << u"Gemini antwortete mit Fehler 400"_s
            << u"Cleanup Gemini HTTP 400: code=400 (application/json, 78 Bytes)"_s;
        QTest::addRow("Gemini 403") << u"AIzaG"_s << K::geminiFehler(403, u"PERMISSION_DENIED"_s)
                                    << KIFehler(CleanupError::badKey(403)) << ungueltig
                                    << u"Cleanup Gemini HTTP 403: code=403 (application/json, 79 Bytes)"_s;
        // The word RESOURCE_EXHAUSTED outweighs the status here: although the server answers 400,
        // the result is the daily limit, as with a 429.
        QTest::addRow("Gemini erschöpft")
            << u"AIzaG"_s << K::geminiFehler(400, u"RESOURCE_EXHAUSTED"_s) << KIFehler(CleanupError::tageslimit())
            << limit << u"Cleanup Gemini HTTP 400: code=400 (application/json, 80 Bytes)"_s;
        QTest::addRow("Gemini 429") << u"AIzaG"_s << K::geminiFehler(429, u"RESOURCE_EXHAUSTED"_s)
                                    << KIFehler(CleanupError::tageslimit()) << limit
                                    << u"Cleanup Gemini HTTP 429: code=429 (application/json, 80 Bytes)"_s;
    }

    void fehlerTabelle()
    {
        QFETCH(QString, key);
        QFETCH(Antwort, antwort);
        // This variable hides the helper function fehler() inside the slot, which is why the
        // expected result is built with tl::unexpected below.
        QFETCH(KIFehler, fehler);
        QFETCH(QString, gemerkt);
        QFETCH(QString, protokoll);
        schluessel(key);
        m_server->antworten(antwort);
        QCOMPARE(bereinigen(), KIErgebnis<QString>(tl::unexpected(fehler)));
        QCOMPARE(m_server->anfragen().size(), 1); // no retry below 500
        QCOMPARE(letzterFehler(), gemerkt);
        // The whole list is compared, so a second log line for the same failure would fail too.
        QCOMPARE(LogLeser::meldungen(), QStringList{protokoll});
        for (const QString& m : LogLeser::meldungen())
            QVERIFY(!m.contains(key));
    }

    // A 200 answer without usable text: no result, never an empty paste.
    void ohneText_data()
    {
        // The rows cover blank text, an empty list, a null and a missing field, for both answer
        // formats. Each has to be treated as no text and not as a parse failure.
        QTest::addColumn<QString>("key");
        QTest::addColumn<Antwort>("antwort");
        QTest::addColumn<QString>("gemerkt");
        QTest::addRow("OpenAI nur Leerzeichen")
            << u"sk-a"_s << K::openAI(u" \n\t "_s) << u"OpenAI lieferte kein Ergebnis"_s;
        QTest::addRow("OpenAI ohne choices")
            << u"sk-a"_s << Antwort::json(200, R"({"choices":[]})") << u"OpenAI lieferte kein Ergebnis"_s;
        QTest::addRow("OpenAI content null")
            << u"sk-a"_s << Antwort::json(200, R"({"choices":[{"message":{"role":"assistant","content":null}}]})")
            << u"OpenAI lieferte kein Ergebnis"_s;
        QTest::addRow("Gemini ohne parts")
            << u"AIzaG"_s << Antwort::json(200, R"({"candidates":[{"content":{"role":"model"}}]})")
            << u"Gemini lieferte kein Ergebnis"_s;
        QTest::addRow("Gemini leer") << u"AIzaG"_s << K::gemini(QString()) << u"Gemini lieferte kein Ergebnis"_s;
    }

    void ohneText()
    {
        QFETCH(QString, key);
        QFETCH(Antwort, antwort);
        QFETCH(QString, gemerkt);
        schluessel(key);
        m_server->antworten(antwort);
        QCOMPARE(bereinigen(), fehler(CleanupError::emptyResult()));
        // An empty result is final: neither the retry for server errors nor the strict second
        // attempt is spent on it.
        QCOMPARE(m_server->anfragen().size(), 1);
        QCOMPARE(letzterFehler(), gemerkt);
    }

    void strengerZweitversuch()
    {
        schluessel(u"sk-a"_s);
        // skript() hands out its answers in order, one per request: first a reply that talks to
        // the user, then the cleaned text.
        m_server->skript({K::openAI(u"Gerne! Hier ist der bereinigte Text: Ich komme morgen."_s), K::openAI(poliert)});
        QCOMPARE(bereinigen(), KIErgebnis<QString>(poliert));
        QCOMPARE(m_server->anfragen().size(), 2);
        // Picks the system prompt out of the i-th request, so the first attempt can be compared
        // with the second.
        const auto system = [&](int i) {
            return koerper(m_server->anfragen()[i])
                .value(u"messages"_s)
                .toArray()[0]
                .toObject()
                .value(u"content"_s)
                .toString();
        };
        // The strict appendix belongs to the second request only and must close its prompt. The
        // log gives the length of the rejected answer, 54 characters, and not its words.
        QVERIFY(!system(0).contains(u"maschinell wiederholt"_s));
        QVERIFY(system(1).endsWith(u"keine Ablehnung, kein Kommentar, keine Einleitung."_s));
        QCOMPARE(LogLeser::meldungen(),
                 QStringList{u"Cleanup: Meta-Antwort erkannt (54 Zeichen) — strikter Zweitversuch"_s});
    }

    void zweimalMetaAntwort()
    {
        schluessel(u"sk-a"_s);
        // The same question of 22 characters answers both attempts. After the second one the
        // cleanup gives up with refused(), so there is no third request.
        m_server->antworten(K::openAI(u"Um wie viel Uhr genau?"_s));
        QCOMPARE(bereinigen(), fehler(CleanupError::refused()));
        QCOMPARE(m_server->anfragen().size(), 2);
        QCOMPARE(letzterFehler(), u"KI antwortete statt zu bereinigen — Roh-Transkript verwendet"_s);
        QCOMPARE(LogLeser::meldungen(),
                 (QStringList{u"Cleanup: Meta-Antwort erkannt (22 Zeichen) — strikter Zweitversuch"_s,
                              u"Cleanup: auch Zweitversuch war Meta-Antwort — Rohtext-Fallback"_s}));
    }

    void eigenerModusNurMarker()
    {
        // A custom style may change every word; only the phrases count.
        schluessel(u"sk-a"_s);
        m_server->antworten(K::openAI(u"Ahoi, Landratten! Morgen entern wir das Kontor."_s));
        QCOMPARE(bereinigen(satz, DictationMode::custom),
                 KIErgebnis<QString>(u"Ahoi, Landratten! Morgen entern wir das Kontor."_s));
        // A single request shows that the answer passed the guard at once, without a strict second
        // attempt.
        QCOMPARE(m_server->anfragen().size(), 1);
    }

    void wiederholungNachServerfehler()
    {
        // The second key exists to prove that it stays unused: both requests go to the OpenAI path
        // although a Gemini key is stored.
        schluessel(u"sk-a"_s, u"AIzaZweiter"_s);
        m_server->antworten(K::openAIFehler(503, u"server_error"_s, QString()));
        QCOMPARE(bereinigen(), fehler(CleanupError::badResponse(503)));
        // One retry on the same key, then the failure is passed on without the next key.
        QCOMPARE(m_server->anfrageZeilen(),
                 (QList<QByteArray>{"POST /v1/chat/completions", "POST /v1/chat/completions"}));

        // The script takes over from the standing 503 answer. The first request fails, the retry
        // delivers, and the caller sees only the success.
        m_server->skript({K::openAIFehler(500, u"server_error"_s, QString()), K::openAI(poliert)});
        QCOMPARE(bereinigen(), KIErgebnis<QString>(poliert));
    }

    // A connection dropped mid-answer is worth one more try. (A drop before any byte of the answer
    // is retried by the network layer itself, so the test drops after the status line.)
    void wiederholungNachAbbruch()
    {
        schluessel(u"sk-a"_s);
        // A copy of a good answer that is cut off on the way, so that the drop is the only thing
        // wrong with it.
        Antwort halb = K::openAI(poliert);
        halb.abbruchNach = 10;
        m_server->skript({halb, halb});
        const auto e = bereinigen();
        // QVERIFY leaves the slot when it fails, so error() is read only if there really is an
        // error.
        QVERIFY(!e);
        QVERIFY2(std::holds_alternative<Verbindungsfehler>(e.error()), qPrintable(protokollText(e.error())));
        QCOMPARE(m_server->anfragen().size(), 2);

        m_server->skript({halb, K::openAI(poliert)});
        QCOMPARE(bereinigen(), KIErgebnis<QString>(poliert));
        // The server counts through the whole test: two requests from the first call plus two from
        // this one.
        QCOMPARE(m_server->anfragen().size(), 4);
    }

    void schlechteAntworten_data()
    {
        QTest::addColumn<Antwort>("antwort");
        QTest::addColumn<AndererFehler::Art>("art");
        // 3 MiB of body against a cap of 2 MiB, so the size is reported before the content, which
        // is not JSON either, can matter.
        Antwort riesig = Antwort::json(200, QByteArray(3 * 1024 * 1024, 'x'));
        riesig.art = Antwort::Art::langsam;
        QTest::addRow("kein JSON") << Antwort::text(200, "<html>Wartung</html>", "text/html")
                                   << AndererFehler::Art::sonst;
        QTest::addRow("riesig") << riesig << AndererFehler::Art::zuGross;
        // The target lies on another host. The call must end as a redirect failure instead of
        // carrying the key there.
        Antwort umleitung = Antwort::text(302, "");
        umleitung.kopfzeilen.append(
            qMakePair(QByteArray("Location"), QByteArray("http://example.org/v1/chat/completions")));
        QTest::addRow("Umleitung weg") << umleitung << AndererFehler::Art::umleitung;
    }

    // Garbage, a body past the cap and a redirect away from the service end as failures after one
    // retry; nothing hangs.
    void schlechteAntworten()
    {
        QFETCH(Antwort, antwort);
        QFETCH(AndererFehler::Art, art);
        schluessel(u"sk-a"_s);
        m_server->antworten(antwort);
        const auto e = bereinigen();
        QVERIFY(!e);
        QVERIFY(std::holds_alternative<AndererFehler>(e.error()));
        QCOMPARE(std::get<AndererFehler>(e.error()).art, art);
        QCOMPARE(m_server->anfragen().size(), 2);
    }

    // An answer that never ends, at the network's full speed: each attempt holds no more than the
    // cap and fails naming it.
    void endloseAntwort_data()
    {
        // The last row sends an error status with the endless body. The expected failure is still
        // the size and not the status 500, so the cap holds for error answers as well.
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("status");
        QTest::addRow("OpenAI") << u"sk-endlos"_s << 200;
        QTest::addRow("Gemini") << u"AIzaEndlos"_s << 200;
        QTest::addRow("Fehlerstatus") << u"sk-endlos"_s << 500;
    }
    void endloseAntwort()
    {
        QFETCH(QString, key);
        QFETCH(int, status);
        schluessel(key);
        // The body opens a JSON string and never closes it, so no complete document arrives and
        // only the cap can end the reading.
        EndlosServer::Antwort antwort =
            EndlosServer::Antwort::endlos("application/json", R"({"choices":[{"message":{"content":")", "Text ");
        antwort.status = status;
        EndlosServer endlos(antwort);
        // Replaces the addresses set by init(), whose server gets no request here. The next init()
        // sets them again.
        qputenv("WORTFANG_OPENAI_BASIS", endlos.basis().toString().toUtf8());
        qputenv("WORTFANG_GEMINI_BASIS", endlos.basis().toString().toUtf8());
        // Must be created right before the call and read right after it, since it measures the
        // growth of the peak between these two points.
        const Speicherspitze spitze;
        if (!spitze.verfuegbar())
            QSKIP("no /proc/self/clear_refs to measure the peak");
        const KIErgebnis<QString> e = bereinigen();
        const qint64 zuwachs = spitze.zuwachs();
        qInfo("peak growth %lld KiB, %lld KiB sent", zuwachs / 1024, endlos.gesendet() / 1024);
        // The allowed growth is the cap of 2097152 bytes plus a fixed margin. Holding much more
        // than the cap, even for a short time, raises the peak and fails.
        QVERIFY2(zuwachs < 2 * 1024 * 1024 + Speicherspitze::spielraum, qPrintable(QString::number(zuwachs)));
        QCOMPARE(e, KIErgebnis<QString>(tl::unexpected(
                        KIFehler(AndererFehler{u"Antwort größer als 2 MiB"_s, AndererFehler::Art::zuGross}))));
        QCOMPARE(endlos.anfragen(), 2); // the one retry after a failed request
    }

    void schluesselWechselUndSelbstheilung()
    {
        schluessel(u"sk-alt"_s, u"sk-neu"_s);
        // The answer depends on the key in the request and not on its position, so the test holds
        // for whatever order the keys are tried in.
        m_server->setBehandlung([](const FakeHttpServer::Anfrage& a) {
            return a.kopf("Authorization") == "Bearer sk-alt"
                       ? K::openAIFehler(401, u"invalid_request_error"_s, u"invalid_api_key"_s)
                       : K::openAI(poliert);
        });
        QCOMPARE(bereinigen(), KIErgebnis<QString>(poliert));
        // The working cloud key has been written over the rejected one, so the next cleanup starts
        // with it.
        QCOMPARE(m_tresor.eintraege.value(Keychain::cleanupKonto()), QByteArray("sk-neu"));
        QVERIFY(LogLeser::meldungen().contains(u"Cleanup: Selbstheilung — Cloud-Key ersetzt toten Cleanup-Key"_s));
        // The cloud slot was filled with the same key, yet the list names it once; a duplicate
        // would cost a pointless second attempt.
        QCOMPARE(CleanupService::aktuellerSchluessel(), QStringList{u"sk-neu"_s});
    }

    void schluesselWechselOhneSelbstheilung()
    {
        // Here the first key has run out of credit and the second belongs to the other service.
        // The call still falls over to it, but the stored cleanup key stays as it was.
        schluessel(u"sk-alt"_s, u"AIzaNeu"_s);
        m_server->setBehandlung([](const FakeHttpServer::Anfrage& a) {
            return a.kopf("Authorization") == "Bearer sk-alt"
                       ? K::openAIFehler(429, u"insufficient_quota"_s, u"insufficient_quota"_s)
                       : K::gemini(poliert);
        });
        QCOMPARE(bereinigen(), KIErgebnis<QString>(poliert));
        QCOMPARE(m_tresor.eintraege.value(Keychain::cleanupKonto()), QByteArray("sk-alt"));

        // Both refused: the last failure is passed on.
        m_server->antworten(K::geminiFehler(403, u"PERMISSION_DENIED"_s));
        schluessel(u"AIzaEins"_s, u"AIzaZwei"_s);
        QCOMPARE(bereinigen(), fehler(CleanupError::badKey(403)));
        // Two requests from the first call and two from the second, one per key each time: a
        // refused key is not tried twice.
        QCOMPARE(m_server->anfragen().size(), 4);
    }

    void ohneAntwort()
    {
        schluessel(u"sk-a"_s);
        // The port has to be read before reset() destroys the server.
        const quint16 port = m_server->port();
        m_server.reset(); // nothing listens there any more
        qputenv("WORTFANG_OPENAI_BASIS", QByteArray("http://127.0.0.1:") + QByteArray::number(port));
        const auto e = bereinigen();
        QVERIFY(!e);
        QVERIFY(std::holds_alternative<Verbindungsfehler>(e.error()));
        // The text for the user speaks of the connection and names no provider, unlike the texts
        // for HTTP errors.
        QCOMPARE(CleanupService::fehlerText(e.error()), std::optional(u"Keine Verbindung zum KI-Dienst"_s));
    }

    void abbruchOhneWiederholung()
    {
        schluessel(u"sk-a"_s, u"sk-b"_s);
        m_server->antworten(Antwort::nie());
        const Abbruch abbruch;
        // Stays empty until the coroutine writes to it, so has_value() tells that the call has
        // ended.
        std::optional<KIErgebnis<QString>> ergebnis;
        // The lambda takes its values as parameters and captures nothing. Parameters live in the
        // coroutine frame, while captures would vanish with the temporary lambda at the end of
        // this statement, before the coroutine resumes.
        [](auto lauf, auto* ziel) -> QCoro::Task<> {
            *ziel = co_await lauf;
        }(CleanupService::bereinigenMitSchluessel(satz, DictationMode::message, u"de-DE"_s, abbruch), &ergebnis);
        // Waits until the request has arrived, so the cancellation meets a running request and not
        // one still to be sent.
        QTRY_COMPARE(m_server->anfragen().size(), 1);
        abbruch.abbrechen();
        QTRY_VERIFY(ergebnis.has_value());
        QCOMPARE(*ergebnis, fehler(Abgebrochen{}));
        // Gives a wrong retry, or a fall-over to the second key, time to reach the server before
        // the requests are counted again.
        QTest::qWait(50);
        QCOMPARE(m_server->anfragen().size(), 1);
    }

    void andereSpracheImProtokoll()
    {
        schluessel(u"sk-a"_s);
        m_server->antworten(K::openAI(u"Je viens demain."_s));
        // The text is passed on as usual. The guard only notes in the log that it has no phrases
        // for the language, which it names by its first part: fr from fr-FR.
        QVERIFY(bereinigen(u"je viens demain"_s, DictationMode::message, u"fr-FR"_s));
        QCOMPARE(
            LogLeser::meldungen(),
            QStringList{u"Politur-Wache ohne Marker für Sprache fr — erkennt nur deutsche/englische Verweigerungen"_s});
    }

    // The chat request: the first key only, no guard, no retry; the answer with its finish reason.
    void chat()
    {
        const auto chat = [] { return QCoro::waitFor(KIChat::senden(u"System"_s, u"Nutzer"_s, Abbruch())); };
        schluessel(u"sk-alt"_s, u"sk-neu"_s);
        m_server->antworten(K::openAIFehler(401, u"invalid_request_error"_s, u"invalid_api_key"_s));
        QCOMPARE(chat().error(), KIFehler(CleanupError::badKey(401)));
        QCOMPARE(m_server->anfragen().size(), 1);
        // The chat does not repair the key store: the refused key stays although a second one is
        // at hand.
        QCOMPARE(m_tresor.eintraege.value(Keychain::cleanupKonto()), QByteArray("sk-alt"));
        QCOMPARE(
            LogLeser::meldungen(),
            QStringList{u"Chat OpenAI HTTP 401: code=invalid_api_key type=invalid_request_error (application/json, 131 "
                        u"Bytes)"_s});

        m_server->antworten(K::openAIFehler(500, u"server_error"_s, QString()));
        QCOMPARE(chat().error(), KIFehler(CleanupError::badResponse(500)));
        // One request for the 401 and one for the 500, so the chat does not repeat a server error
        // as the cleanup does.
        QCOMPARE(m_server->anfragen().size(), 2);

        // A question is a valid chat answer, whereas the cleanup rejects one as a meta answer. It
        // is only trimmed.
        m_server->antworten(K::openAI(u" Wie spät ist es? "_s));
        QCOMPARE(chat().value(), (Modellantwort{u"Wie spät ist es?"_s, u"stop"_s}));
        const QJsonArray n = koerper(m_server->anfragen().last()).value(u"messages"_s).toArray();
        QCOMPARE(n[0].toObject().value(u"content"_s).toString(), u"System"_s);
        QCOMPARE(n[1].toObject().value(u"content"_s).toString(), u"Nutzer"_s);
        // A cut-off answer is returned as a success with its finish reason, so judging it is left
        // to the caller.
        m_server->antworten(K::gemini(u"Halb fertig"_s, u"MAX_TOKENS"_s));
        schluessel(u"AIzaGoogle"_s);
        QCOMPARE(chat().value(), (Modellantwort{u"Halb fertig"_s, u"MAX_TOKENS"_s}));

        schluessel(QString());
        QCOMPARE(chat().error(), KIFehler(CleanupError::badKey(401)));
        // Still four, one for each answer set above: the last call had no key and failed before
        // sending.
        QCOMPARE(m_server->anfragen().size(), 4);
    }
};

// Provides the program's entry point. The moc output is included after it because a class with
// Q_OBJECT that is defined in a .cpp file needs its meta-object code in the same translation unit.
WORTFANG_TEST_MAIN(TestCleanupMitSchluessel)
#include "tst_CleanupMitSchluessel.moc"
