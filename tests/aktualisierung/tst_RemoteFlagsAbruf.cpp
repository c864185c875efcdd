/*
 * Checks how a remote JSON document of switches and model names becomes stored settings, log lines
 * and calls of a mirror callback, and how version strings are ordered. Some tests hand a document
 * straight to dokumentAnwenden; others run the whole fetch coroutine against a fake server and
 * check that an unusable answer changes nothing. Results are read back from the shared settings
 * store, the captured log and a counter of mirror calls, so all three are emptied before each
 * test. Within a test the order of the documents matters, because log lines and mirror calls
 * depend on what an earlier document left behind.
 */
#include "FakeHttpServer.h"
#include "LogLeser.h"
#include "StandardLeeren.h"
#include "TestMain.h"

#include "aktualisierung/RemoteFlagsAbruf.h"
#include "aktualisierung/Versionsvergleich.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

namespace {

// Text that does not parse, or whose root is not an object, gives an empty object. A typing error
// in a test's document therefore acts like a document without keys instead of failing by itself.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The same store the code under test writes to, so a test can set a user's choice beforehand and
// read the result afterwards.
UserDefaults& s()
{
    return UserDefaults::standard();
}

} // namespace

// m_spiegel counts the calls of the mirror callback that both helpers below pass in; tests compare
// it to see whether a document caused a mirror write.
class TestRemoteFlagsAbruf : public QObject {
    Q_OBJECT

    int m_spiegel = 0;

    // Applies a document without any network. The own version defaults to 2.9, which matters for
    // the keys that depend on a minimum version.
    void anwenden(const char* dokument, const QString& version = QStringLiteral("2.9"))
    {
        RemoteFlags::dokumentAnwenden(json(dokument), version, [this] { ++m_spiegel; });
    }

    // One fetch from the fake server, waited for until it ended.
    void abrufen(FakeHttpServer& server, std::chrono::milliseconds zeitlimit = std::chrono::milliseconds(8000))
    {
        RemoteFlags::Abruf abruf;
        abruf.adresse = server.adresse(QStringLiteral("/labs.json"));
        abruf.eigeneVersion = QStringLiteral("2.9");
        abruf.zeitlimit = zeitlimit;
        abruf.spiegelSchreiben = [this] { ++m_spiegel; };
        // The fake server is reached over plain http, which a fetch refuses without this switch;
        // see httpNurMitTestSchalter.
        abruf.httpFuerTestErlaubt = true;
        bool fertig = false;
        // The lambda captures nothing and takes its data as parameters: the closure is destroyed
        // at the end of this statement, while the coroutine may still be suspended. Parameters are
        // kept in the coroutine's own frame, captures would not be.
        [](RemoteFlags::Abruf a, bool& f) -> QCoro::Task<> {
            co_await RemoteFlags::abrufen(std::move(a));
            f = true;
        }(std::move(abruf), fertig);
        // Longer than the fetch's default limit of 8 seconds, so a hanging fetch ends by its own
        // time limit before this wait gives up.
        QTRY_VERIFY_WITH_TIMEOUT(fertig, 15000);
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row. Several tests compare the
    // complete log or expect an empty store, so leftovers from an earlier row would make them
    // fail.
    void init()
    {
        standardLeeren();
        LogLeser::leeren();
        m_spiegel = 0;
    }

    // The expected value is the sign of a compared with b. Parts between the dots count as
    // numbers, so 10 is above 9 and 010 equals 10, and a version with an extra part is the larger
    // one.
    void versionsvergleich_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("ergebnis");
        QTest::addRow("zehn nach neun") << "2.10"
                                        << "2.9" << 1;
        QTest::addRow("gleich") << "2.10"
                                << "2.10" << 0;
        QTest::addRow("kuerzer ist kleiner") << "2.10"
                                             << "2.10.1" << -1;
        QTest::addRow("fuehrende Nullen") << "2.010"
                                          << "2.10" << 0;
        // An empty version ranks below a real one, which keeps features with a minimum version off
        // when the own version is unknown.
        QTest::addRow("leere eigene Version") << "1.0"
                                              << "" << 1;
        QTest::addRow("Buchstaben zeichenweise") << "2.0b"
                                                 << "2.0a" << 1;
        // The second part is too large for a signed 64-bit integer, so a comparison that converts
        // it to one would go wrong here.
        QTest::addRow("lange Zahl") << "1.100000000000000000001"
                                    << "1.99" << 1;
    }
    void versionsvergleich()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, ergebnis);
        QCOMPARE(Versionsvergleich::vergleichen(a, b), ergebnis);
        // Swapping the sides must flip the sign, so each row also covers the opposite case; 0
        // stays 0.
        QCOMPARE(Versionsvergleich::vergleichen(b, a), -ergebnis);
    }

    void textSchluesselSpeichernUndProtokollieren_data()
    {
        QTest::addColumn<QString>("schluessel");
        QTest::addColumn<QString>("vorgabe");
        QTest::addRow("chatgptModel") << "chatgptModel"
                                      << "gpt-5.4-mini";
        QTest::addRow("elevenScribeModel") << "elevenScribeModel"
                                           << "scribe_v2";
        QTest::addRow("cleanupReasoningEffort") << "cleanupReasoningEffort"
                                                << "none";
    }
    void textSchluesselSpeichernUndProtokollieren()
    {
        QFETCH(QString, schluessel);
        QFETCH(QString, vorgabe);
        // Applies a document with just this one key. The mirror callback is left empty, which
        // dokumentAnwenden has to accept.
        const auto dok = [&](const QString& wert) {
            QJsonObject o;
            o.insert(schluessel, wert);
            RemoteFlags::dokumentAnwenden(o, QStringLiteral("1"), {});
        };
        dok(vorgabe); // the default as received: nothing stored
        QVERIFY(!s().isStored(QStringLiteral("labs.") + schluessel));
        dok(QString()); // empty: ignored
        QVERIFY(!s().isStored(QStringLiteral("labs.") + schluessel));
        dok(QStringLiteral("medium"));
        QCOMPARE(s().string(QStringLiteral("labs.") + schluessel), QStringLiteral("medium"));
        // The same value again is no change. Of the four documents only the first "medium" may
        // leave a log line.
        dok(QStringLiteral("medium"));
        QCOMPARE(LogLeser::meldungen().filter(schluessel),
                 QStringList{QStringLiteral("RemoteFlags: ") + schluessel + QStringLiteral(" → medium")});
    }

    // A number for a text, a text for a switch and null are all treated as if the key were absent:
    // nothing is stored, and without a change of chatgptConnect the mirror is not written.
    void fremdeTypenZaehlenAlsFehlend()
    {
        anwenden(R"({"chatgptModel": 5, "chatgptConnect": "false", "chatgptInstructions": null})");
        QVERIFY(!s().isStored(Einstellung::labsChatgptModel.name()));
        QVERIFY(!s().isStored(Einstellung::labsChatgptConnect.name()));
        QVERIFY(!s().isStored(Einstellung::labsChatgptInstructions.name()));
        QCOMPARE(m_spiegel, 0);
    }

    // A user's stored choice of "gpt-transcribe" is removed when the document brings a new
    // default, so that it no longer overrides that default. Any other choice, here "whisper-1",
    // survives the next change of default.
    void transkriptionsModellNimmtAlteVorgabeDesNutzersMit()
    {
        s().set(Einstellung::cloudOpenAIModel.name(), QStringLiteral("gpt-transcribe"));
        anwenden(R"({"cloudTranscribeModel": "gpt-transcribe-2"})");
        QCOMPARE(s().string(Einstellung::labsCloudTranscribeModel.name()), QStringLiteral("gpt-transcribe-2"));
        QVERIFY(!s().isStored(Einstellung::cloudOpenAIModel.name()));
        const QStringList zeilen = LogLeser::meldungen();
        QVERIFY(zeilen.contains(QStringLiteral("RemoteFlags: cloudTranscribeModel → gpt-transcribe-2")));
        QVERIFY(
            zeilen.contains(QStringLiteral("RemoteFlags: eigene Modellwahl gpt-transcribe auf Default zurückgesetzt")));

        // A real choice of the user stays.
        s().set(Einstellung::cloudOpenAIModel.name(), QStringLiteral("whisper-1"));
        anwenden(R"({"cloudTranscribeModel": "gpt-transcribe-3"})");
        QCOMPARE(s().string(Einstellung::cloudOpenAIModel.name()), QStringLiteral("whisper-1"));
    }

    // The log may tell that the instructions changed and how long they are, but not what they say.
    // An empty text means the built-in instructions: with nothing stored it is no change, after a
    // stored text it removes the key and is logged.
    void instruktionenOhneTextImLog()
    {
        anwenden(R"({"chatgptInstructions": ""})");
        QVERIFY(LogLeser::meldungen().filter(QStringLiteral("chatgptInstructions")).isEmpty());

        // "Zeichen" counts what a reader sees: the family emoji is one.
        anwenden(R"({"chatgptInstructions": "Geheim 👨‍👩‍👧"})");
        QCOMPARE(RemoteFlags::chatgptInstructions(), QStringLiteral("Geheim 👨‍👩‍👧"));
        // Repeats the stored text, which must not add a second line to the two expected below.
        anwenden(R"({"chatgptInstructions": "Geheim 👨‍👩‍👧"})");
        anwenden(R"({"chatgptInstructions": ""})");
        QVERIFY(!s().isStored(Einstellung::labsChatgptInstructions.name()));
        // Six letters, a space and one emoji make 8. QString::size() would give 15, because the
        // emoji alone takes 8 UTF-16 units: three surrogate pairs and two joiners.
        QCOMPARE(LogLeser::meldungen().filter(QStringLiteral("chatgptInstructions")),
                 (QStringList{QStringLiteral("RemoteFlags: chatgptInstructions → Ersatztext (8 Zeichen)"),
                              QStringLiteral("RemoteFlags: chatgptInstructions → eingebaute Instruktion")}));
        QVERIFY(LogLeser::meldungen().filter(QStringLiteral("Geheim")).isEmpty());
    }

    // The switch is on when the document holds a real true, names a non-empty minimum version and
    // the own version is at least that. With a minimum of 2.10, version 2.9 stays off and 2.10.1
    // is on; an equal version is enough.
    void monetarisierung_data()
    {
        QTest::addColumn<QString>("dokument");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("an");
        QTest::addRow("zehn ist mehr als neun") << R"({"monetarisierung": true, "monetarisierungFassung": "2.10"})"
                                                << "2.9" << false;
        QTest::addRow("ab 2.10.1") << R"({"monetarisierung": true, "monetarisierungFassung": "2.10"})"
                                   << "2.10.1" << true;
        QTest::addRow("gleiche Fassung") << R"({"monetarisierung": true, "monetarisierungFassung": "2.9"})"
                                         << "2.9" << true;
        QTest::addRow("ohne Fassung") << R"({"monetarisierung": true})"
                                      << "2.9" << false;
        QTest::addRow("leere Fassung") << R"({"monetarisierung": true, "monetarisierungFassung": ""})"
                                       << "2.9" << false;
        QTest::addRow("Schalter aus") << R"({"monetarisierung": false, "monetarisierungFassung": "1"})"
                                      << "2.9" << false;
        QTest::addRow("Schalter als Text") << R"({"monetarisierung": "true", "monetarisierungFassung": "1"})"
                                           << "2.9" << false;
        QTest::addRow("eigene Version leer") << R"({"monetarisierung": true, "monetarisierungFassung": "1"})"
                                             << "" << false;
    }
    void monetarisierung()
    {
        QFETCH(QString, dokument);
        QFETCH(QString, version);
        QFETCH(bool, an);
        RemoteFlags::dokumentAnwenden(QJsonDocument::fromJson(dokument.toUtf8()).object(), version, {});
        QCOMPARE(RemoteFlags::monetarisierung(), an);
        // The mirror copy is written on every successful fetch, also when off.
        QCOMPARE(s().switchValue(Einstellung::kontingentVerkauf.name()), std::optional<bool>(an));
        // After init the switch counts as off, so a result of off is no change and leaves no line.
        QCOMPARE(LogLeser::meldungen().filter(QStringLiteral("monetarisierung")).size(), an ? 1 : 0);
    }

    // A missing key turns this switch off again, unlike chatgptConnect, which keeps its last value
    // when the key is missing.
    void monetarisierungWirdBeiJedemAbrufNeuBerechnet()
    {
        anwenden(R"({"monetarisierung": true, "monetarisierungFassung": "1.0"})");
        QVERIFY(RemoteFlags::monetarisierung());
        anwenden(R"({})");
        QVERIFY(!RemoteFlags::monetarisierung());
        QCOMPARE(LogLeser::meldungen().filter(QStringLiteral("monetarisierung")),
                 (QStringList{QStringLiteral("RemoteFlags: monetarisierung → true"),
                              QStringLiteral("RemoteFlags: monetarisierung → false")}));
    }

    // The unknown word is stored as received and replaced when it is read, so the getter gives
    // "none" while the store still holds "extreme".
    void unbekannterAufwandGiltAlsNone()
    {
        anwenden(R"({"cleanupReasoningEffort": "extreme"})");
        QCOMPARE(s().string(Einstellung::labsCleanupReasoningEffort.name()), QStringLiteral("extreme"));
        QCOMPARE(RemoteFlags::cleanupReasoningEffort(), QStringLiteral("none"));
        // Drops what the first document logged. The effort in effect was already "none", so the
        // explicit "none" that follows must stay silent.
        LogLeser::leeren();
        anwenden(R"({"cleanupReasoningEffort": "none"})");
        QVERIFY(LogLeser::meldungen().filter(QStringLiteral("cleanupReasoningEffort")).isEmpty());
    }

    // The connection counts as on until a document says otherwise, so the first false is already a
    // change. The counter goes to 1 there, stays at 1 for the repeated false and the document
    // without the key, and reaches 2 when true arrives.
    void verbindungSchaltetUndSchreibtSpiegelNurBeiWechsel()
    {
        anwenden(R"({"chatgptConnect": false})");
        QVERIFY(!RemoteFlags::chatgptConnect());
        QCOMPARE(m_spiegel, 1);
        anwenden(R"({"chatgptConnect": false})");
        QCOMPARE(m_spiegel, 1);
        // Missing: the switch stays off.
        anwenden(R"({"chatgptModel": "x"})");
        QVERIFY(!RemoteFlags::chatgptConnect());
        anwenden(R"({"chatgptConnect": true})");
        QVERIFY(RemoteFlags::chatgptConnect());
        QCOMPARE(m_spiegel, 2);
        QCOMPARE(LogLeser::meldungen().filter(QStringLiteral("chatgptConnect")),
                 (QStringList{QStringLiteral("RemoteFlags: chatgptConnect → false"),
                              QStringLiteral("RemoteFlags: chatgptConnect → true")}));
    }

    void abrufMitStatus200WirdAngewendet()
    {
        FakeHttpServer server;
        server.antworten(FakeHttpServer::Antwort::json(200, R"({"chatgptModel": "gpt-neu", "chatgptConnect": false})"));
        abrufen(server);
        QCOMPARE(server.anfrageZeilen(), QList<QByteArray>{"GET /labs.json"});
        QCOMPARE(RemoteFlags::chatgptModel(), QStringLiteral("gpt-neu"));
        // The one mirror call comes from chatgptConnect going from on to off; the new model name
        // alone would not cause it.
        QCOMPARE(m_spiegel, 1);
    }

    // The 500 row carries a usable document, so its status alone must rule it out. The list is
    // valid JSON with the wrong root, and the last row lacks just the closing brace, so half a
    // document must not be applied in part.
    void andereAntwortenAendernNichts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("koerper");
        QTest::addRow("304") << 304 << QByteArray();
        QTest::addRow("500") << 500 << QByteArray(R"({"chatgptModel": "gpt-neu"})");
        QTest::addRow("Liste") << 200 << QByteArray(R"([{"chatgptModel": "gpt-neu"}])");
        QTest::addRow("kein JSON") << 200 << QByteArray("<html>chatgptModel</html>");
        QTest::addRow("abgeschnitten") << 200 << QByteArray(R"({"chatgptModel": "gpt-neu")");
    }
    void andereAntwortenAendernNichts()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, koerper);
        FakeHttpServer server;
        server.antworten(FakeHttpServer::Antwort::json(status, koerper));
        abrufen(server);
        // Proves that the request really went out; otherwise the empty store and log below would
        // also pass for a fetch that never started.
        QCOMPARE(server.anfrageZeilen().size(), 1);
        // An empty store also shows that the document was not applied at all, since applying one
        // writes the mirror value for monetarisierung even when it is off.
        QVERIFY(s().storedKeys().isEmpty());
        QVERIFY(LogLeser::meldungen().isEmpty());
    }

    // Checks the default limit by value and the behaviour with a short one: the server accepts the
    // request but never answers, so the fetch can end only through its 300 ms limit, without
    // storing or logging anything.
    void zeitlimitBeendetDenAbrufStill()
    {
        QCOMPARE(RemoteFlags::Abruf{}.zeitlimit, std::chrono::milliseconds(8000));
        FakeHttpServer server;
        server.antworten(FakeHttpServer::Antwort::nie());
        abrufen(server, std::chrono::milliseconds(300));
        QCOMPARE(server.anfrageZeilen().size(), 1);
        QVERIFY(s().storedKeys().isEmpty());
        QVERIFY(LogLeser::meldungen().isEmpty());
    }

    void httpNurMitTestSchalter()
    {
        FakeHttpServer server;
        server.antworten(FakeHttpServer::Antwort::json(200, R"({"chatgptModel": "gpt-neu"})"));
        // Leaves httpFuerTestErlaubt at its default. The coroutine must still finish normally,
        // just without sending a request.
        RemoteFlags::Abruf abruf;
        abruf.adresse = server.adresse(QStringLiteral("/labs.json"));
        bool fertig = false;
        [](RemoteFlags::Abruf a, bool& f) -> QCoro::Task<> {
            co_await RemoteFlags::abrufen(std::move(a));
            f = true;
        }(std::move(abruf), fertig);
        QTRY_VERIFY(fertig);
        // Gives a request that was sent after all time to reach the server before its list is
        // checked.
        QTest::qWait(100);
        QVERIFY(server.anfrageZeilen().isEmpty());
        QVERIFY(!s().isStored(Einstellung::labsChatgptModel.name()));
    }

    // In a build without a web site there is no address to fetch from. Two calls of standardAbruf
    // and one fetch without arguments must together leave a single log line, not one for each
    // attempt.
    void ohneWebseiteKeinAbrufUndEineZeile()
    {
        if (!QStringLiteral(WORTFANG_WEBSEITE).isEmpty())
            QSKIP("built with a web site");
        QVERIFY(!RemoteFlags::standardAbruf());
        QVERIFY(!RemoteFlags::standardAbruf());
        bool fertig = false;
        [](bool& f) -> QCoro::Task<> {
            co_await RemoteFlags::abrufen();
            f = true;
        }(fertig);
        // Checked without waiting: with nothing to fetch, the coroutine has to run to its end
        // before the call returns.
        QVERIFY(fertig);
        QCOMPARE(LogLeser::meldungen(),
                 QStringList{QStringLiteral("RemoteFlags: keine Webseite eingestellt — kein Abruf")});
    }
};

WORTFANG_TEST_MAIN(TestRemoteFlagsAbruf)
#include "tst_RemoteFlagsAbruf.moc"
