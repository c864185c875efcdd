/*
 * Runs the key test against a local HTTP server and checks the requests it sends, the sentence for
 * the user, the verdict and the log. init starts a new server for each test function and data row
 * and points the three service addresses at it, so a test sets its answers, runs the check and
 * then reads what the server and the log recorded. OpenAI and Gemini keys go through two stages, a
 * model list and then a one-token generation; the second can limit a key but not reject it in the
 * cases here. An ElevenLabs key needs a single request.
 */
#include "KIDienstAntworten.h"
#include "LogLeser.h"
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestUhr.h"

#include "audio/CloudErreichbarkeit.h"
#include "politur/CleanupService.h"
#include "politur/SchluesselTest.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Antwort = FakeHttpServer::Antwort;
namespace K = KIDienstAntworten;

// Lets the verdict be a test column, which QTest::addColumn and QFETCH handle through Qt's
// meta-type system.
Q_DECLARE_METATYPE(SchluesselTest::Ausgang)

namespace {

Antwort ohneAntwort()
{
    Antwort a;
    a.art = Antwort::Art::abbrechen;
    return a;
}

// The connection dropped once the status line is out.
Antwort abgerissen()
{
    // The content is that of a successful answer, so what the row tests is the break and not the
    // body.
    Antwort a = K::openAI(u"Hi"_s);
    a.abbruchNach = 5;
    return a;
}

} // namespace

// The key test's stages against stand-ins of OpenAI, Gemini and ElevenLabs: which requests, and
// which verdict for which answer.
class TestSchluesselTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeHttpServer> m_server;

    // Blocks until the verdict is there. netzwerkfehler calls SchluesselTest::pruefen itself,
    // because it has to move the clock while the check is still running.
    static SchluesselTest::Ergebnis pruefen(const QString& schluessel)
    {
        return QCoro::waitFor(SchluesselTest::pruefen(schluessel, Abbruch()));
    }

private Q_SLOTS:
    void init()
    {
        standardLeeren();
        // The tests count log lines, so lines from an earlier row must be gone.
        LogLeser::leeren();
        m_server = std::make_unique<FakeHttpServer>();
        // The variables are set again for each row because each row has a new server, whose
        // address may differ.
        for (const char* v : {"WORTFANG_OPENAI_BASIS", "WORTFANG_GEMINI_BASIS", "WORTFANG_ELEVENLABS_BASIS"})
            qputenv(v, m_server->basis().toString().toUtf8());
    }

    void ohneAnfrage_data()
    {
        QTest::addColumn<QString>("schluessel");
        QTest::addColumn<QString>("text");
        // Blanks and line breaks are no key: after trimming nothing is left, and that gets its own
        // sentence instead of the one about the format.
        QTest::addRow("leer") << u" \n "_s << u"Kein Schlüssel eingetragen."_s;
        QTest::addRow("fremde Form")
            << u"xai-123"_s << u"Unbekanntes Format — erwartet sk-… (OpenAI), AIza… (Gemini) oder sk_… (ElevenLabs)."_s;
    }

    void ohneAnfrage()
    {
        QFETCH(QString, schluessel);
        QFETCH(QString, text);
        // The extra parentheses are needed because the preprocessor would otherwise split the
        // macro's arguments at the comma inside the braces.
        QCOMPARE(pruefen(schluessel), (SchluesselTest::Ergebnis{text, SchluesselTest::Ausgang::abgelehnt}));
        // A key that matches no known prefix must not be sent to any of the services, so the check
        // ends before the first request.
        QVERIFY(m_server->anfragen().isEmpty());
    }

    void openAIBeideStufen()
    {
        // Answers are used up in order: the first for the model list, the second for the
        // generation.
        m_server->skript({Antwort::json(200, R"({"object":"list","data":[]})"), K::openAI(u"Hi"_s)});
        // Pasted keys often bring blanks and a line break along. The Authorization header below
        // shows that they are cut off before sending.
        QCOMPARE(pruefen(u"  sk-test-key \n"_s),
                 (SchluesselTest::Ergebnis{u"Schlüssel gültig und einsatzbereit"_s, SchluesselTest::Ausgang::gueltig}));
        QCOMPARE(m_server->anfrageZeilen(), (QList<QByteArray>{"GET /v1/models", "POST /v1/chat/completions"}));
        QCOMPARE(m_server->anfragen()[0].kopf("Authorization"), QByteArray("Bearer sk-test-key"));
        // Compared as JSON objects, so the order of the fields in the sent text doesn't matter.
        // max_tokens 1 keeps the answer, and with it the cost of a test, as small as possible.
        QCOMPARE(QJsonDocument::fromJson(m_server->anfragen()[1].koerper).object(),
                 (QJsonObject{{u"model"_s, u"gpt-4o-mini"_s},
                              {u"messages"_s, QJsonArray{QJsonObject{{u"role"_s, u"user"_s}, {u"content"_s, u"hi"_s}}}},
                              {u"max_tokens"_s, 1}}));
    }

    void geminiBeideStufen()
    {
        // Same two stages as for OpenAI, but the key travels in a header of its own and the model
        // is named in the path instead of the body.
        m_server->skript({Antwort::json(200, R"({"models":[]})"), K::gemini(u"Hi"_s)});
        QCOMPARE(pruefen(u"AIzaTest"_s).ausgang, SchluesselTest::Ausgang::gueltig);
        QCOMPARE(
            m_server->anfrageZeilen(),
            (QList<QByteArray>{"GET /v1beta/models", "POST /v1beta/models/gemini-3.1-flash-lite:generateContent"}));
        QCOMPARE(m_server->anfragen()[0].kopf("x-goog-api-key"), QByteArray("AIzaTest"));
        QCOMPARE(QJsonDocument::fromJson(m_server->anfragen()[1].koerper).object(),
                 (QJsonObject{{u"contents"_s,
                               QJsonArray{QJsonObject{{u"role"_s, u"user"_s},
                                                      {u"parts"_s, QJsonArray{QJsonObject{{u"text"_s, u"hi"_s}}}}}}},
                              {u"generationConfig"_s, QJsonObject{{u"maxOutputTokens"_s, 1}}}}));
    }

    void stufen_data()
    {
        QTest::addColumn<QString>("schluessel");
        QTest::addColumn<Antwort>("eins");
        QTest::addColumn<Antwort>("zwei");
        QTest::addColumn<QString>("text");
        QTest::addColumn<SchluesselTest::Ausgang>("ausgang");
        // An empty protokoll means that nothing at all may be logged, not that the log is ignored.
        QTest::addColumn<QString>("protokoll");
        using A = SchluesselTest::Ausgang;
        const Antwort ok = Antwort::json(200, "{}");
        const QString openAIQuote = u"Schlüssel gültig, aber kein Guthaben auf dem Konto — im OpenAI-Konto aufladen"_s;
        const QString googleQuote = u"Schlüssel gültig, aber Kontingent erschöpft — Tageslimit oder kein Guthaben; "
                                    u"später erneut testen oder im Google-Konto aufladen"_s;
        // A 401 alone doesn't reject the key; the error code is looked at first. Here it says the
        // quota is used up, so the key counts as valid but limited. The next row has the same
        // status with invalid_api_key and is rejected. Antwort() fills the second column where the
        // first stage already decides.
        QTest::addRow("OpenAI 401 ohne Guthaben")
            << u"sk-a"_s << K::openAIFehler(401, u"insufficient_quota"_s, u"insufficient_quota"_s) << Antwort()
            << openAIQuote << A::eingeschraenkt << QString();
        QTest::addRow("abgelehnt") << u"sk-a"_s
                                   << K::openAIFehler(401, u"invalid_request_error"_s, u"invalid_api_key"_s)
                                   << Antwort()
                                   << u"Der Dienst lehnt den Schlüssel ab (HTTP 401) — bitte neu erzeugen und "
                                      u"vollständig einfügen."_s
                                   << A::abgelehnt << QString();
        // Being slowed down shows that the key was accepted, so the verdict is limited rather than
        // an error, and the second stage is left out.
        QTest::addRow("Stufe 1 gebremst")
            << u"sk-a"_s << K::openAIFehler(429, u"requests"_s, u"rate_limit_exceeded"_s) << Antwort()
            << u"Schlüssel gültig, aber gerade ausgebremst (Anfragelimit) — später erneut testen"_s << A::eingeschraenkt
            << QString();
        // A gateway error says nothing about the key, hence fehler and not abgelehnt.
        QTest::addRow("Stufe 1 unerwartet") << u"AIzaG"_s << Antwort::text(502, "Bad Gateway") << Antwort()
                                            << u"Unerwartete Antwort (HTTP 502)."_s << A::fehler << QString();
        // Stage 1 has accepted the key, so a 403 in stage 2 just means that polishing isn't
        // allowed with it. The verdict stays valid with a remark, and the log gets status, code,
        // content type and size.
        QTest::addRow("Stufe 2 verboten")
            << u"AIzaG"_s << ok << K::geminiFehler(403, u"PERMISSION_DENIED"_s)
            << u"Schlüssel gültig (keine Berechtigung für die KI-Politur — für die "
               u"Cloud-Erkennung reicht er)"_s
            << A::gueltig << u"Schlüsseltest Stufe 2 abgelehnt (HTTP 403): code=403 (application/json, 79 Bytes)"_s;
        // The code RESOURCE_EXHAUSTED decides, not the status: this row with 400 and the next with
        // 429 end in the same sentence and verdict.
        QTest::addRow("Stufe 2 erschöpft") << u"AIzaG"_s << ok << K::geminiFehler(400, u"RESOURCE_EXHAUSTED"_s)
                                           << googleQuote << A::eingeschraenkt << QString();
        QTest::addRow("Stufe 2 gebremst") << u"AIzaG"_s << ok << K::geminiFehler(429, u"RESOURCE_EXHAUSTED"_s)
                                          << googleQuote << A::eingeschraenkt << QString();
        // The log names the size of the body, not its words, so a key repeated by the service
        // doesn't get there. The 30 bytes are 6 for "model " and 24 for the key-like part.
        QTest::addRow("Stufe 2 unklar")
            << u"sk-a"_s << ok << Antwort::text(404, "model sk-abcdefghijklmnopqrstu")
            << u"Schlüssel gültig (Guthaben nicht prüfbar)"_s << A::gueltig
            << u"Schlüsseltest Stufe 2 unklar (HTTP 404): ohne Code (text/plain, 30 Bytes)"_s;
        // A lost connection in stage 2 doesn't take back what stage 1 showed, and unlike one in
        // stage 1 it leaves no log line.
        QTest::addRow("Stufe 2 unerreichbar")
            << u"sk-a"_s << ok << abgerissen() << u"Schlüssel gültig (Guthaben nicht prüfbar)"_s << A::gueltig
            << QString();
    }

    void stufen()
    {
        QFETCH(QString, schluessel);
        QFETCH(Antwort, eins);
        QFETCH(Antwort, zwei);
        QFETCH(QString, text);
        QFETCH(SchluesselTest::Ausgang, ausgang);
        QFETCH(QString, protokoll);
        m_server->skript({eins, zwei});
        QCOMPARE(pruefen(schluessel), (SchluesselTest::Ergebnis{text, ausgang}));
        const QStringList zeilen = LogLeser::meldungen();
        if (protokoll.isEmpty()) {
            // On failure the unexpected lines themselves are printed, not just the fact that there
            // were some.
            QVERIFY2(zeilen.isEmpty(), qPrintable(zeilen.join(u'|')));
        } else {
            QCOMPARE(zeilen.size(), 1);
            QCOMPARE(zeilen.first(), protokoll);
        }
    }

    // No answer: the key is stored but unchecked, and the user is told why. The request's own 40 s
    // limit is no refused connection.
    void netzwerkfehler_data()
    {
        QTest::addColumn<Antwort>("antwort");
        QTest::addColumn<bool>("fristAbwarten"); // the clock runs past the request's 40 s
        QTest::addColumn<QString>("text");
        QTest::addRow("keine Verbindung")
            << ohneAntwort() << false << u"Schlüssel gesichert, aber nicht geprüft: keine Verbindung zu OpenAI."_s;
        // The server takes the request and stays silent, so the time limit has to end it. The user
        // reads of a missing answer, not of a refused connection.
        QTest::addRow("keine Antwort in 40 s")
            << Antwort::nie() << true
            << u"Schlüssel gesichert, aber nicht geprüft: keine Antwort in der Zeit — Verbindung zu OpenAI prüfen."_s;
        // An answer came, but not one to take: said as what it was, never as no connection.
        Antwort weg = Antwort::text(307, {});
        // The target lies outside the test server. The row expects the redirect to be reported as
        // such instead of being followed with the key.
        weg.kopfzeilen.append(qMakePair(QByteArray("Location"), QByteArray("http://192.0.2.7/v1/models")));
        QTest::addRow("Umleitung weg")
            << weg << false
            << u"Schlüssel gesichert, aber nicht geprüft: über die Verbindung zu OpenAI kam eine Umleitung statt einer "
               u"Antwort."_s;
        // The status is 200, but the body of 3 MiB (3,145,728 bytes) is over what the check
        // accepts, so it must not pass as a valid key.
        QTest::addRow("zu groß") << Antwort::json(200, QByteArray(3 * 1024 * 1024, 'x')) << false
                                 << u"Schlüssel gesichert, aber nicht geprüft: über die Verbindung zu OpenAI kam eine "
                                    u"zu große Antwort."_s;
    }

    void netzwerkfehler()
    {
        QFETCH(Antwort, antwort);
        QFETCH(bool, fristAbwarten);
        QFETCH(QString, text);
        TestUhr uhr;
        // Puts the test clock in place for this function. Locals are destroyed in reverse order,
        // so the replacement ends before the clock it refers to.
        CleanupService::UhrErsatz ersatz(uhr);
        m_server->antworten(antwort);
        // A QCoro task starts running when called, not when awaited, so the request is under way
        // while the test goes on.
        auto pruefung = SchluesselTest::pruefen(u"sk-a"_s, Abbruch());
        if (fristAbwarten) {
            // The clock may move only once the request has arrived. Moved earlier, the time would
            // pass before the limit had begun to count.
            QTRY_VERIFY(!m_server->anfragen().isEmpty());
            // Reaches exactly the 40 s limit without any real waiting.
            uhr.vorspulen(40s);
        }
        const auto e = QCoro::waitFor(pruefung);
        QCOMPARE(e.ausgang, SchluesselTest::Ausgang::fehler);
        // German for the user; the network library's words only in the log.
        QCOMPARE(e.text, text);
        const QStringList zeilen = LogLeser::meldungen();
        // One line for the whole check, so neither a repeated request nor a later stage may add
        // another.
        QCOMPARE(zeilen.size(), 1);
        QVERIFY2(zeilen.first().startsWith(u"Schlüsseltest ohne Antwort: "_s), qPrintable(zeilen.first()));
    }

    // Any answer of the cloud engine's services, whatever it says about the key, ends "zuletzt
    // nicht erreichbar"; no answer, or one from Gemini (polish only), leaves it.
    void cloudWiederErreicht_data()
    {
        QTest::addColumn<QString>("schluessel");
        QTest::addColumn<QList<Antwort>>("antworten");
        // The state expected after the check: false where an answer has cleared it, true where it
        // must remain.
        QTest::addColumn<bool>("unerreichbar");
        const Antwort ok = Antwort::json(200, "{}");
        QTest::addRow("OpenAI gültig") << u"sk-a"_s << QList<Antwort>{ok, K::openAI(u"Hi"_s)} << false;
        QTest::addRow("OpenAI abgelehnt")
            << u"sk-a"_s << QList<Antwort>{K::openAIFehler(401, u"invalid_request_error"_s, u"invalid_api_key"_s)}
            << false;
        QTest::addRow("OpenAI unerwartet") << u"sk-a"_s << QList<Antwort>{Antwort::text(502, "Bad Gateway")} << false;
        QTest::addRow("ElevenLabs abgelehnt")
            << u"sk_eleven"_s << QList<Antwort>{Antwort::json(401, R"({"detail":{"status":"invalid_api_key"}})")}
            << false;
        // Both stages succeed here and the state still stays, because Gemini answers tell nothing
        // about the cloud recognition.
        QTest::addRow("Gemini") << u"AIzaG"_s << QList<Antwort>{ok, K::gemini(u"Hi"_s)} << true;
        QTest::addRow("ohne Antwort") << u"sk-a"_s << QList<Antwort>{ohneAntwort()} << true;
    }

    void cloudWiederErreicht()
    {
        QFETCH(QString, schluessel);
        QFETCH(QList<Antwort>, antworten);
        QFETCH(bool, unerreichbar);
        CloudErreichbarkeit& e = CloudErreichbarkeit::shared();
        // Each row starts as unreachable; otherwise an expected false would prove nothing.
        e.melden(false);
        // Qt sends a request again once when the connection drops before an answer.
        m_server->antworten(antworten.last());
        // The script covers the planned requests in order. A repeated one finds the last answer
        // again through the line above, so in the row without an answer the second attempt fails
        // as well.
        m_server->skript(antworten);
        (void)pruefen(schluessel);
        QCOMPARE(e.zuletztUnerreichbar(), unerreichbar);
        // The object is shared by the whole process, so it is set back to reachable for the tests
        // that follow.
        e.melden(true);
    }

    void elevenLabs_data()
    {
        QTest::addColumn<Antwort>("antwort");
        QTest::addColumn<QString>("text");
        QTest::addColumn<SchluesselTest::Ausgang>("ausgang");
        using A = SchluesselTest::Ausgang;
        // Takes the bare fields without a comma at either end, since the fixed part already ends
        // in one. The first row becomes
        // {"subscription":{"tier":"creator","character_count":1200,"character_limit":10000}}.
        const auto abo = [](const QByteArray& inhalt) {
            return Antwort::json(200, R"({"subscription":{"tier":"creator",)" + inhalt + "}}");
        };
        QTest::addRow("Guthaben") << abo(R"("character_count":1200,"character_limit":10000)")
                                  << u"Schlüssel gültig — Guthaben: 1200 von 10000 Zeichen"_s << A::gueltig;
        // Count equal to limit already means used up; nothing has to go over it.
        QTest::addRow("aufgebraucht") << abo(R"("character_count":10000,"character_limit":10000)")
                                      << u"Schlüssel gültig, aber Guthaben aufgebraucht: 10000 von 10000 Zeichen — im "
                                         u"ElevenLabs-Konto aufladen"_s
                                      << A::eingeschraenkt;
        // With a limit of 0 a plain comparison, 0 against 0, would report used-up credit. The
        // figures are left out instead, and the key counts as ready.
        QTest::addRow("Grenze 0") << abo(R"("character_count":0,"character_limit":0)")
                                  << u"Schlüssel gültig und einsatzbereit"_s << A::gueltig;
        // The answer is an array where an object is usual. Missing figures don't count against the
        // key: the 200 is enough.
        QTest::addRow("ohne Felder") << Antwort::json(200, "[]") << u"Schlüssel gültig und einsatzbereit"_s
                                     << A::gueltig;
        // As with OpenAI, the reason inside a 401 decides: quota_exceeded means a valid key
        // without credit, invalid_api_key in the next row a rejected one.
        QTest::addRow("401 Kontingent")
            << Antwort::json(401, R"({"detail":{"status":"quota_exceeded"}})")
            << u"Schlüssel gültig, aber Guthaben aufgebraucht — im ElevenLabs-Konto aufladen"_s << A::eingeschraenkt;
        QTest::addRow("401") << Antwort::json(401, R"({"detail":{"status":"invalid_api_key"}})")
                             << u"Der Dienst lehnt den Schlüssel ab (HTTP 401) — bitte neu erzeugen und vollständig "
                                u"einfügen."_s
                             << A::abgelehnt;
        QTest::addRow("500") << Antwort::text(500, "oops") << u"Unerwartete Antwort (HTTP 500)."_s << A::fehler;
    }

    void elevenLabs()
    {
        QFETCH(Antwort, antwort);
        QFETCH(QString, text);
        QFETCH(SchluesselTest::Ausgang, ausgang);
        m_server->antworten(antwort);
        QCOMPARE(pruefen(u"sk_eleven"_s), (SchluesselTest::Ergebnis{text, ausgang}));
        // Exactly one request: the account query covers key and credit together, so there is no
        // second stage.
        QCOMPARE(m_server->anfrageZeilen(), QList<QByteArray>{"GET /v1/user"});
        QCOMPARE(m_server->anfragen().first().kopf("xi-api-key"), QByteArray("sk_eleven"));
    }
};

WORTFANG_TEST_MAIN(TestSchluesselTest)
#include "tst_SchluesselTest.moc"
