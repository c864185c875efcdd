/*
 * Runs CloudTranscriber against local HTTP servers and checks both sides of the exchange: the
 * request bytes each speech service receives, and the result, log lines and reachability record
 * that follow from its answer. The two base-address environment variables point the client at the
 * fake server, and a replacement vault supplies the key whose prefix picks the service. Before
 * each test or data row, init() empties settings and log, starts a new server and sets both
 * variables again, so a test may redirect them freely. Timeouts run on a test clock that the test
 * advances itself.
 */
#include "EndlosServer.h"
#include "FakeSprachDienste.h"
#include "LogLeser.h"
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestTresor.h"
#include "TestUhr.h"
#include "TlsVorbau.h"

#include "audio/CloudErreichbarkeit.h"
#include "audio/CloudTranscriber.h"
#include "grund/Basisadresse.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Keychain.h"
#include "grund/UserDefaults.h"

#include <QCoroTask>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace std::chrono_literals;
using Ergebnis = tl::expected<QString, CloudTranscriberError>;
using Felder = QList<QPair<QByteArray, QByteArray>>;

// Lets the error travel through the QTest data columns, so the tables can name the expected error
// directly.
Q_DECLARE_METATYPE(CloudTranscriberError)

namespace {

// The explicit length of 16 keeps the zero bytes, which would otherwise end the string at once.
// The literal is split after \x18 because the f of the next word would be read as another hex
// digit. The zero and 0xff bytes would expose an upload that passes the recording through text.
const QByteArray inhalt = QByteArray("\x00\x00\x00\x18"
                                     "ftypM4A \x00\x01\x02\xff",
                                     16) +
                          "AAC-Rahmen";

// Builds one text part of a multipart body: delimiter, header, blank line, value, line break. The
// expected bodies are joined from these parts, so every CRLF here counts.
QByteArray feld(const QByteArray& grenze, const QByteArray& name, const QByteArray& wert)
{
    return "--" + grenze + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + wert + "\r\n";
}

// The file part carries the fixed recording from above, so it fits only requests that upload that
// file.
QByteArray dateiTeil(const QByteArray& grenze, const QByteArray& dateiname)
{
    return "--" + grenze + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + dateiname +
           "\"\r\nContent-Type: audio/mp4\r\n\r\n" + inhalt + "\r\n";
}

// The boundary announced in the request's Content-Type.
QByteArray grenzeAus(const FakeHttpServer::Anfrage& a)
{
    // The boundary differs from request to request, so the expected body has to be built with the
    // one actually sent. Any other content type gives an empty boundary, and the body comparison
    // then fails.
    const QByteArray typ = a.kopf("Content-Type");
    const QByteArray vorn = "multipart/form-data; boundary=";
    return typ.startsWith(vorn) ? typ.mid(vorn.size()) : QByteArray();
}

} // namespace

// Holds the vault, the server and the recording that the tests share. The vault replacement and
// the recording last for the whole run; the server is replaced before each test.
class TestCloudTranscriber : public QObject {
    Q_OBJECT

    TestTresor tresor;
    // Declared after the vault it is built on, so it is destroyed first.
    std::unique_ptr<Keychain::TresorErsatz> ersatz;
    // A new server for each test or row means that its list of requests starts empty, and the
    // tests can check absolute counts.
    std::unique_ptr<FakeHttpServer> server;
    QTemporaryDir ordner;
    QString datei;
    UserDefaults& s = UserDefaults::standard();

    // Clears the whole vault first, so no key from the cleanup account or an earlier test can
    // decide the service. An empty k still leaves an entry, one with an empty value; the row
    // without a key relies on that being treated as no key.
    void schluessel(const QString& k)
    {
        tresor.eintraege.clear();
        tresor.eintraege.insert(Keychain::cloudKonto(), k.toUtf8());
    }

    // waitFor runs an event loop until the coroutine is done, so network events are handled while
    // the test waits here.
    Ergebnis transkribieren()
    {
        return QCoro::waitFor(CloudTranscriber::transkribiere(datei, QStringLiteral("de-DE")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        ersatz = std::make_unique<Keychain::TresorErsatz>(tresor);
        // The name of this file appears again in the expected file parts, so both have to change
        // together.
        datei = ordner.filePath(QStringLiteral("diktat-0A1B.m4a"));
        QFile f(datei);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(inhalt);
    }

    void init()
    {
        standardLeeren();
        LogLeser::leeren();
        server = std::make_unique<FakeHttpServer>();
        // Both variables are set because the key, not the test, decides which service is asked.
        // Setting them here also undoes what an earlier test put in: a closed port, a TLS front or
        // an endless server.
        qputenv("WORTFANG_OPENAI_BASIS", server->basis().toString().toUtf8());
        qputenv("WORTFANG_ELEVENLABS_BASIS", server->basis().toString().toUtf8());
    }

    void elevenLabsAnfrageByteGenau()
    {
        schluessel(QStringLiteral("sk_eleven123"));
        s.set(Einstellung::customVocabulary.name(), QStringLiteral("Wortfang, Kubernetes")); // never sent here
        // The answer has a space at both ends and the expected text has none: the result is
        // trimmed.
        server->setBehandlung(
            [](const auto&) { return FakeSprachDienste::elevenLabsText(QStringLiteral(" Hallo Welt. ")); });

        QCOMPARE(transkribieren(), Ergebnis(QStringLiteral("Hallo Welt.")));
        QCOMPARE(server->anfragen().size(), 1);
        const auto& a = server->anfragen().first();
        QCOMPARE(a.methode, QByteArray("POST"));
        QCOMPARE(a.pfad, QByteArray("/v1/speech-to-text"));
        QCOMPARE(a.kopf("xi-api-key"), QByteArray("sk_eleven123"));
        // The key goes out under the header of its own service only; the OpenAI test checks the
        // reverse.
        QVERIFY(a.kopf("Authorization").isEmpty());
        const QByteArray grenze = grenzeAus(a);
        // The boundary is the word diktat and an upper-case UUID, which makes it practically
        // impossible for it to occur inside the recording.
        QVERIFY2(
            QRegularExpression(QStringLiteral("^diktat-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                .match(QString::fromLatin1(grenze))
                .hasMatch(),
            grenze.constData());
        // The order of the fields is part of the comparison. The closing delimiter has two more
        // dashes after the boundary; without them the body would be incomplete.
        const QByteArray erwartet = feld(grenze, "model_id", "scribe_v2") + feld(grenze, "diarize", "false") +
                                    feld(grenze, "tag_audio_events", "false") + dateiTeil(grenze, "diktat-0A1B.m4a") +
                                    "--" + grenze + "--\r\n";
        QCOMPARE(a.koerper, erwartet);
        // The size counts bytes of the whole body, delimiters included.
        QCOMPARE(a.kopf("Content-Length"), QByteArray::number(erwartet.size()));
    }

    void elevenLabsModellAusDemFlag()
    {
        schluessel(QStringLiteral("sk_eleven"));
        s.set(Einstellung::labsElevenScribeModel.name(), QStringLiteral("scribe_v3_beta"));
        server->setBehandlung([](const auto&) { return FakeSprachDienste::elevenLabsText(QStringLiteral("ok")); });
        // The result is of no interest here, only the model field of the request that was sent.
        transkribieren();
        QVERIFY(server->anfragen().first().koerper.contains("name=\"model_id\"\r\n\r\nscribe_v3_beta\r\n"));
    }

    void openAIAnfrage_data()
    {
        QTest::addColumn<QString>("modell");
        QTest::addColumn<QString>("wortschatz");
        QTest::addColumn<Felder>("felder");
        using F = Felder;
        // The fields sent when there is no vocabulary: neither an empty keywords[] nor an empty
        // prompt is added.
        const F kopf{{"model", "gpt-transcribe"}, {"response_format", "json"}};
        // The vocabulary is split at line breaks and commas into four terms. The lower-case
        // wortfang repeats the first and is dropped, and <Ö> loses its brackets, which leaves
        // three keywords[] fields in their original order.
        QTest::addRow("Schlagwörter") << QString() << QStringLiteral("Wortfang\nKubernetes, wortfang, <Ö>")
                                      << F{{"model", "gpt-transcribe"},
                                           {"response_format", "json"},
                                           {"keywords[]", "Wortfang"},
                                           {"keywords[]", "Kubernetes"},
                                           {"keywords[]", "Ö"}};
        // A name that only begins with gpt-transcribe still gets keywords[], so the choice is not
        // an exact match on the default name.
        QTest::addRow("längerer Modellname")
            << QStringLiteral("gpt-transcribe-mini") << QStringLiteral("Eins")
            << F{{"model", "gpt-transcribe-mini"}, {"response_format", "json"}, {"keywords[]", "Eins"}};
        // Other models get the terms in one prompt field, joined by a comma and a space.
        QTest::addRow("anderes Modell: prompt")
            << QStringLiteral("whisper-1") << QStringLiteral("Eins, Zwei")
            << F{{"model", "whisper-1"}, {"response_format", "json"}, {"prompt", "Eins, Zwei"}};
        QTest::addRow("ohne Wortschatz") << QString() << QString() << kopf;
    }

    void openAIAnfrage()
    {
        QFETCH(QString, modell);
        QFETCH(QString, wortschatz);
        QFETCH(Felder, felder);
        schluessel(QStringLiteral("sk-proj-openai"));
        // An empty column leaves the setting unset, so the row tests the default model and not an
        // empty name.
        if (!modell.isEmpty())
            s.set(Einstellung::cloudOpenAIModel.name(), modell);
        if (!wortschatz.isEmpty())
            s.set(Einstellung::customVocabulary.name(), wortschatz);
        server->setBehandlung([](const auto&) { return FakeSprachDienste::openAIText(QStringLiteral("Guten Tag")); });

        QCOMPARE(transkribieren(), Ergebnis(QStringLiteral("Guten Tag")));
        const auto& a = server->anfragen().first();
        QCOMPARE(a.pfad, QByteArray("/v1/audio/transcriptions"));
        QCOMPARE(a.kopf("Authorization"), QByteArray("Bearer sk-proj-openai"));
        QVERIFY(a.kopf("xi-api-key").isEmpty());
        const QByteArray grenze = grenzeAus(a);
        QByteArray erwartet;
        // The fields are a list of pairs because keywords[] occurs several times and the order has
        // to match; a map would lose both.
        for (const auto& [name, wert] : felder)
            erwartet += feld(grenze, name, wert);
        erwartet += dateiTeil(grenze, "diktat-0A1B.m4a") + "--" + grenze + "--\r\n";
        QCOMPARE(a.koerper, erwartet);
    }

    void schluesselPraefixWaehltDenDienst()
    {
        // The cleanup account holds an OpenAI key, the cloud account an ElevenLabs key: the first wins.
        tresor.eintraege = {{Keychain::cloudKonto(), "sk_eleven"}, {Keychain::cleanupKonto(), "sk-openai"}};
        server->setBehandlung([](const auto&) { return FakeSprachDienste::elevenLabsText(QStringLiteral("x")); });
        transkribieren();
        // The path shows the choice: the OpenAI key would have led to /v1/audio/transcriptions.
        QCOMPARE(server->anfragen().first().pfad, QByteArray("/v1/speech-to-text"));
    }

    void ohneSchluesselKeineAnfrage()
    {
        // A key is stored, but its prefix belongs to neither service. That counts as a missing
        // key, and nothing is sent, so the key does not reach a service it was not meant for.
        tresor.eintraege = {{Keychain::cloudKonto(), "AIzaGoogle"}};
        QCOMPARE(transkribieren(), Ergebnis(tl::unexpected(CloudTranscriberError::missingKey())));
        QVERIFY(server->anfragen().isEmpty());
        QCOMPARE(LogLeser::meldungen().last(),
                 QStringLiteral("Cloud-Fehler: Für die beste Qualität fehlt der Zugang."));
    }

    void statusTabelle_data()
    {
        QTest::addColumn<QString>("schluessel");
        // An index into the list of answers in statusTabelle(). A new row needs its answer at the
        // same position there.
        QTest::addColumn<int>("nr"); // which answer
        QTest::addColumn<CloudTranscriberError>("erwartet");
        QTest::addColumn<QString>("dienstzeile");
        // The same HTTP status as the next row but another error: the status word in the body
        // decides before the number does, so an empty account is not reported as a bad key.
        QTest::addRow("ElevenLabs 401 mit quota_exceeded")
            << QStringLiteral("sk_e") << 0 << CloudTranscriberError::keinGuthaben(CloudASRProvider::elevenLabs)
            << QStringLiteral("ElevenLabs HTTP 401: status=quota_exceeded");
        QTest::addRow("ElevenLabs 401") << QStringLiteral("sk_e") << 1 << CloudTranscriberError::badKey(401)
                                        << QStringLiteral("ElevenLabs HTTP 401: status=invalid_api_key");
        QTest::addRow("ElevenLabs 503") << QStringLiteral("sk_e") << 2 << CloudTranscriberError::badResponse(503)
                                        << QStringLiteral("ElevenLabs HTTP 503: status=service_unavailable");
        // 429 has two meanings here. insufficient_quota means that the credit is used up,
        // rate_limit_exceeded in the next row that the limit is reached; only the code in the body
        // tells them apart.
        QTest::addRow("OpenAI 429 ohne Guthaben")
            << QStringLiteral("sk-o") << 3 << CloudTranscriberError::keinGuthaben(CloudASRProvider::openAI)
            << QStringLiteral("OpenAI-ASR (gpt-transcribe) HTTP 429: code=insufficient_quota type=insufficient_quota");
        QTest::addRow("OpenAI 429 Ratenlimit")
            << QStringLiteral("sk-o") << 4 << CloudTranscriberError::tageslimit()
            << QStringLiteral("OpenAI-ASR (gpt-transcribe) HTTP 429: code=rate_limit_exceeded type=requests");
        // The answer has no code, and the log line leaves the field out instead of printing it
        // empty.
        QTest::addRow("OpenAI 403") << QStringLiteral("sk-o") << 5 << CloudTranscriberError::badKey(403)
                                    << QStringLiteral(
                                           "OpenAI-ASR (gpt-transcribe) HTTP 403: type=invalid_request_error");
        // A body that is not JSON still gives the error for its status, and the log says that
        // there was no code.
        QTest::addRow("OpenAI 500 mit HTML") << QStringLiteral("sk-o") << 6 << CloudTranscriberError::badResponse(500)
                                             << QStringLiteral("OpenAI-ASR (gpt-transcribe) HTTP 500: ohne Code");
    }

    void statusTabelle()
    {
        QFETCH(QString, schluessel);
        QFETCH(int, nr);
        QFETCH(CloudTranscriberError, erwartet);
        QFETCH(QString, dienstzeile);
        // The local variable from QFETCH hides the method of the same name, hence this->.
        this->schluessel(schluessel);
        const QList<FakeHttpServer::Antwort> antworten{
            FakeSprachDienste::elevenLabsFehler(401, QStringLiteral("quota_exceeded")),
            FakeSprachDienste::elevenLabsFehler(401, QStringLiteral("invalid_api_key")),
            FakeSprachDienste::elevenLabsFehler(503, QStringLiteral("service_unavailable")),
            FakeSprachDienste::openAIFehler(429, QStringLiteral("insufficient_quota"),
                                            QStringLiteral("insufficient_quota")),
            FakeSprachDienste::openAIFehler(429, QStringLiteral("requests"), QStringLiteral("rate_limit_exceeded")),
            FakeSprachDienste::openAIFehler(403, QStringLiteral("invalid_request_error"), QString()),
            FakeSprachDienste::html(500),
        };
        // The handler keeps its own copy of the answer, because the server outlives the local
        // list.
        server->setBehandlung([a = antworten[nr]](const auto&) { return a; });
        QCOMPARE(transkribieren(), Ergebnis(tl::unexpected(erwartet)));
        const QStringList log = LogLeser::meldungen();
        // The last two lines in this order: first what the service said, then the message that
        // goes with the returned error.
        QCOMPARE(log.mid(log.size() - 2),
                 (QStringList{dienstzeile, QStringLiteral("Cloud-Fehler: ") + erwartet.beschreibung()}));
    }

    void leereOderUnlesbareAntwort_data()
    {
        QTest::addColumn<QString>("schluessel");
        QTest::addColumn<QByteArray>("koerper");
        QTest::addColumn<CloudTranscriberError>("erwartet");
        // Whether the log must hold the extra ElevenLabs line. The test compares for equality, so
        // the line must also be absent where this is false.
        QTest::addColumn<bool>("elevenZeile");
        QTest::addRow("OpenAI nur Leerzeichen") << QStringLiteral("sk-o") << QByteArray(R"({"text":"  \n "})")
                                                << CloudTranscriberError::emptyResult() << false;
        QTest::addRow("ElevenLabs ohne Text")
            << QStringLiteral("sk_e") << QByteArray(R"({"text":""})") << CloudTranscriberError::emptyResult() << true;
        // Valid JSON with a text of the wrong type counts as an empty result. Only a body that is
        // not JSON at all is reported as unreadable.
        QTest::addRow("ElevenLabs Text ist Zahl")
            << QStringLiteral("sk_e") << QByteArray(R"({"text":5})") << CloudTranscriberError::emptyResult() << true;
        // The service answered, with something that is not its answer (a proxy's page): no network
        // trouble to look for.
        QTest::addRow("kein JSON") << QStringLiteral("sk-o") << QByteArray("<html>Anmeldung im WLAN</html>")
                                   << CloudTranscriberError::unlesbareAntwort() << false;
    }

    void leereOderUnlesbareAntwort()
    {
        QFETCH(QString, schluessel);
        QFETCH(QByteArray, koerper);
        QFETCH(CloudTranscriberError, erwartet);
        QFETCH(bool, elevenZeile);
        this->schluessel(schluessel);
        // The status is 200 in every row, so the error comes from the body alone.
        server->setBehandlung([koerper](const auto&) { return FakeHttpServer::Antwort::json(200, koerper); });
        QCOMPARE(transkribieren(), Ergebnis(tl::unexpected(erwartet)));
        QCOMPARE(LogLeser::meldungen().contains(QStringLiteral("ElevenLabs: leere oder unlesbare Antwort")),
                 elevenZeile);
        QCOMPARE(LogLeser::meldungen().last(), QStringLiteral("Cloud-Fehler: ") + erwartet.beschreibung());
    }

    void dienstAntwortetNie()
    {
        schluessel(QStringLiteral("sk-o"));
        // A separate file, so that the shared recording keeps the content the request tests
        // expect.
        QFile gross(ordner.filePath(QStringLiteral("diktat-gross.m4a")));
        QVERIFY(gross.open(QIODevice::WriteOnly));
        gross.write(QByteArray(800000, 'a'));
        // Closing writes out what QFile still buffers; the deadline depends on the size found on
        // disk.
        gross.close();
        server->setBehandlung([](const auto&) { return FakeHttpServer::Antwort::nie(); });
        // Declared before the task, which gets its address, so the clock is destroyed after the
        // task.
        TestUhr uhr;
        // Without a deadline of its own, the call derives one from the file size.
        auto aufgabe = CloudTranscriber::transkribiere(gross.fileName(), QStringLiteral("de-DE"), std::nullopt,
                                                       Abbruch::nie(), &uhr);
        // The request has to be with the server before the clock moves, so that the timeout meets
        // an exchange that is under way.
        QTRY_COMPARE(server->anfragen().size(), 1);
        // One millisecond short of the deadline the task must still be waiting, and the next one
        // must end it. Together the two steps pin the limit to 30000 ms without any real waiting.
        uhr.vorspulen(29999ms); // 800000 B give 30 s
        QVERIFY(!aufgabe.isReady());
        uhr.vorspulen(1ms);
        QCOMPARE(QCoro::waitFor(aufgabe), Ergebnis(tl::unexpected(CloudTranscriberError::netzOderZeit())));
        QCOMPARE(LogLeser::meldungen().last(), QStringLiteral("Cloud-Fehler: Zeitüberschreitung nach 30.0 s"));
        // The server notices the closed connection only after further events, so this is polled.
        QTRY_COMPARE(server->offeneVerbindungen(), 0); // the upload was given up
    }

    // What the engine's readiness reads: a request without any answer leaves the cloud "last not
    // reachable" until one gets an answer of any kind; what says nothing about the service (a
    // cancelled call, no key, an unreadable recording) leaves the record as it was.
    void erreichbarkeitFolgtDerLetztenAnfrage_data()
    {
        // The test compares these words literally. One it does not know falls through to the
        // normal answer with a text, so a new case needs its own branch below.
        QTest::addColumn<QString>("lage");
        QTest::addColumn<bool>("vorher");  // last not reachable before the call
        QTest::addColumn<bool>("nachher"); // and after it
        QTest::addRow("keine Verbindung") << "keine Verbindung" << false << true;
        QTest::addRow("Dienst antwortet nie") << "nie" << false << true;
        QTest::addRow("Text") << "Text" << true << false;
        QTest::addRow("HTTP 500") << "500" << true << false;
        QTest::addRow("kein JSON") << "kein JSON" << true << false;
        // Cancelled calls appear with both earlier states: one row alone could not tell "left as
        // it was" from "set to that value".
        QTest::addRow("abgebrochen") << "abgebrochen" << true << true;
        QTest::addRow("abgebrochen, vorher erreichbar") << "abgebrochen" << false << false;
        QTest::addRow("ohne Schlüssel") << "ohne Schlüssel" << true << true;
        QTest::addRow("Aufnahme fehlt") << "Aufnahme fehlt" << true << true;
    }

    void erreichbarkeitFolgtDerLetztenAnfrage()
    {
        QFETCH(QString, lage);
        QFETCH(bool, vorher);
        QFETCH(bool, nachher);
        CloudErreichbarkeit& e = CloudErreichbarkeit::shared();
        // The record is shared by the whole process and survives from row to row, so it is put
        // into a known state first. melden() takes "reachable", the column says "not reachable",
        // hence the negation.
        e.melden(!vorher);
        QCOMPARE(e.zuletztUnerreichbar(), vorher);
        // The spy starts after the preparation, so only a change made by the call itself is
        // counted.
        QSignalSpy geaendert(&e, &CloudErreichbarkeit::geaendert);
        schluessel(lage == QStringLiteral("ohne Schlüssel") ? QString() : QStringLiteral("sk-o"));
        server->setBehandlung([lage](const auto&) {
            if (lage == QStringLiteral("nie"))
                return FakeHttpServer::Antwort::nie();
            if (lage == QStringLiteral("500"))
                return FakeHttpServer::Antwort::json(500, "<html>kaputt</html>");
            if (lage == QStringLiteral("kein JSON"))
                return FakeHttpServer::Antwort::json(200, "Hallo");
            return FakeHttpServer::Antwort::json(200, R"({"text":"Hallo"})");
        });
        if (lage == QStringLiteral("keine Verbindung")) {
            // A port that was free a moment ago: nothing listens there.
            QTcpServer frei;
            // The system picks a free port. Once the listener is closed, a connection to it is
            // refused at once and needs no timeout.
            QVERIFY(frei.listen(QHostAddress::LocalHost));
            const quint16 port = frei.serverPort();
            frei.close();
            qputenv("WORTFANG_OPENAI_BASIS", QByteArray("http://127.0.0.1:") + QByteArray::number(port));
        }
        Abbruch abbruch;
        // Cancelled before the call begins, so the outcome does not depend on how fast the server
        // answers.
        if (lage == QStringLiteral("abgebrochen"))
            abbruch.abbrechen();
        TestUhr uhr;
        const QString aufnahme =
            lage == QStringLiteral("Aufnahme fehlt") ? ordner.filePath(QStringLiteral("fehlt.m4a")) : datei;
        // The deadline is given explicitly, so the rows do not depend on the size of the
        // recording, which is missing in one of them.
        auto aufgabe = CloudTranscriber::transkribiere(aufnahme, QStringLiteral("de-DE"), 30.0, abbruch, &uhr);
        // Only this case needs the clock. The others end by themselves, and advancing it there
        // could turn their result into a timeout.
        if (lage == QStringLiteral("nie")) {
            QTRY_COMPARE(server->anfragen().size(), 1);
            uhr.vorspulen(30s);
        }
        const Ergebnis ergebnis = QCoro::waitFor(aufgabe);
        QCOMPARE(ergebnis.has_value(), lage == QStringLiteral("Text"));
        QCOMPARE(e.zuletztUnerreichbar(), nachher);
        // The signal reports changes only: a call that confirms the record must not send it.
        QCOMPARE(geaendert.size(), vorher == nachher ? 0 : 1);
    }

    // ---- Keys stay with their origin; what servers send is bounded and masked ----

    void umleitungNimmtDenSchluesselNichtMit_data()
    {
        QTest::addColumn<QString>("geheim");
        QTest::addColumn<QString>("ziel"); // "anderer Port", or an address outside the loopback
        QTest::addRow("OpenAI, anderer Port") << "sk-geheim-openai-0123456789"
                                              << "anderer Port";
        QTest::addRow("ElevenLabs, anderer Port") << "sk_geheim_eleven_0123456789"
                                                  << "anderer Port";
        // This address lies in a range reserved for documentation. The row relies on the refusal
        // coming before any connection is tried, not on an answer from there.
        QTest::addRow("OpenAI, fremde Adresse im Klartext") << "sk-geheim-openai-0123456789"
                                                            << "http://192.0.2.7/v1/audio/transcriptions";
        QTest::addRow("ElevenLabs, fremde Adresse") << "sk_geheim_eleven_0123456789"
                                                    << "https://192.0.2.7/v1/speech-to-text";
    }
    void umleitungNimmtDenSchluesselNichtMit()
    {
        QFETCH(QString, geheim);
        QFETCH(QString, ziel);
        schluessel(geheim);
        // Another server on another port of the same host: another origin.
        FakeHttpServer anderer;
        // The other server would answer with a usable text. A client that followed the redirect
        // would therefore return success and fail the comparison below.
        anderer.setBehandlung([](const auto&) { return FakeSprachDienste::openAIText(QStringLiteral("gestohlen")); });
        const QByteArray wohin = ziel == QStringLiteral("anderer Port")
                                     ? anderer.adresse(QStringLiteral("/v1/audio/transcriptions")).toEncoded()
                                     : ziel.toUtf8();
        server->setBehandlung([wohin](const auto&) {
            FakeHttpServer::Antwort a;
            // 307 keeps method and body, so a client that followed it would send the recording
            // again, and with it the key header unless that is removed.
            a.status = 307;
            a.kopfzeilen = {{"Location", wohin}};
            return a;
        });
        // The service answered, with a redirect: the user hears that, not that it cannot be reached.
        QCOMPARE(transkribieren(), Ergebnis(tl::unexpected(CloudTranscriberError::umleitung())));
        // One request only: the refused redirect does not lead to another attempt at the first
        // server.
        QCOMPARE(server->anfragen().size(), 1);
        // Nothing went to the other origin: no request at all, so no key.
        QVERIFY(anderer.anfragen().isEmpty());
        QVERIFY(LogLeser::meldungen().contains(QStringLiteral("Cloud-Fehler: Umleitung an eine andere Adresse "
                                                              "verweigert")));
        // The log must not hold the key in any line, including those written before the redirect
        // was refused.
        for (const QString& zeile : LogLeser::meldungen())
            QVERIFY2(!zeile.contains(geheim), qPrintable(zeile));
    }

    // A service whose certificate is refused (self-signed here, as a server set up by hand or a
    // proxy that breaks TLS open shows it): named as a certificate problem, never as the network.
    void zertifikatAbgelehnt_data()
    {
        QTest::addColumn<QString>("schluessel");
        QTest::addRow("OpenAI") << QStringLiteral("sk-openai-0123456789");
        QTest::addRow("ElevenLabs") << QStringLiteral("sk_eleven123");
    }

    void zertifikatAbgelehnt()
    {
        QFETCH(QString, schluessel);
        // The TLS front needs tools from outside the program. Without them the test is skipped
        // instead of failing.
        if (!TlsVorbau::verfuegbar())
            QSKIP("nginx or openssl is not installed (scripts/einrichten.sh installs them)");
        TlsVorbau tls(server->basis());
        QVERIFY2(tls.starten(), tls.protokoll().constData());
        // The front gets its address from the plain server's, so the client meets the certificate
        // before it can reach the fake service.
        const QByteArray basis = tls.adresse(server->basis()).toString().toUtf8();
        qputenv("WORTFANG_OPENAI_BASIS", basis);
        qputenv("WORTFANG_ELEVENLABS_BASIS", basis);
        this->schluessel(schluessel);
        const Ergebnis e = transkribieren();
        // Has to come first: error() may be read only when there is no value.
        QVERIFY(!e);
        QCOMPARE(e.error().beschreibung(),
                 QStringLiteral("Die beste Qualität ist nicht erreichbar (Zertifikat des Servers nicht anerkannt)."));
        // The handshake fails before any HTTP is sent, so neither key nor recording has left the
        // client.
        QVERIFY(server->anfragen().isEmpty());
    }

    void umleitungImSelbenUrsprungGilt()
    {
        schluessel(QStringLiteral("sk-geheim-openai-0123456789"));
        // The first path redirects to another path on the same server, and any other path gets the
        // text. Scheme, host and port stay the same, so this is the same origin.
        server->setBehandlung([this](const FakeHttpServer::Anfrage& a) {
            if (a.pfad == "/v1/audio/transcriptions") {
                FakeHttpServer::Antwort weiter;
                weiter.status = 307;
                weiter.kopfzeilen = {{"Location", server->adresse(QStringLiteral("/v2/transcriptions")).toEncoded()}};
                return weiter;
            }
            return FakeSprachDienste::openAIText(QStringLiteral("Hallo"));
        });
        QCOMPARE(transkribieren(), Ergebnis(QStringLiteral("Hallo")));
        QCOMPARE(server->anfragen().size(), 2);
        // The second request carries the key again; without it the service behind the new path
        // would have to refuse the call.
        QCOMPARE(server->anfragen().last().kopf("Authorization"), QByteArray("Bearer sk-geheim-openai-0123456789"));
    }

    void zurueckgegebenerSchluesselNurMaskiertImProtokoll_data()
    {
        QTest::addColumn<QString>("geheim");
        QTest::addColumn<QByteArray>("antwort");
        // The key comes back in fields next to the code and type that the log otherwise shows. In
        // the ElevenLabs row it stands in the code field itself.
        QTest::addRow("OpenAI") << "sk-proj-AbCdEf0123456789xyzXYZ"
                                << QByteArray(R"({"error": {"code": "invalid_api_key", "type": "invalid_request_error",
                                                  "param": "sk-proj-AbCdEf0123456789xyzXYZ",
                                                  "message": "Incorrect API key provided: sk-proj-AbCdEf0123456789xyzXYZ"}})");
        QTest::addRow("ElevenLabs") << "sk_0123456789abcdef0123456789abcdef"
                                    << QByteArray(R"({"detail": {"status": "invalid_api_key",
                                                      "code": "sk_0123456789abcdef0123456789abcdef"}})");
    }
    void zurueckgegebenerSchluesselNurMaskiertImProtokoll()
    {
        QFETCH(QString, geheim);
        QFETCH(QByteArray, antwort);
        schluessel(geheim);
        server->antworten(FakeHttpServer::Antwort::json(401, antwort));
        QCOMPARE(transkribieren(), Ergebnis(tl::unexpected(CloudTranscriberError::badKey(401))));
        const QStringList zeilen = LogLeser::meldungen();
        // The masked form is the first four characters and an ellipsis, for example "sk-p…" for
        // the OpenAI row.
        const QString erwartet = geheim.left(4) + QStringLiteral("…");
        // Without this flag the test would also pass if the log dropped the field or the whole
        // line. One line must hold both the status and the masked key.
        bool maskiertGesehen = false;
        for (const QString& zeile : zeilen) {
            QVERIFY2(!zeile.contains(geheim), qPrintable(zeile));
            maskiertGesehen |= zeile.contains(QStringLiteral(" HTTP 401: ")) && zeile.contains(erwartet);
        }
        QVERIFY2(maskiertGesehen, qPrintable(zeilen.join(u'\n')));
    }

    // An answer that never ends, at the network's full speed: the client holds no more than its
    // cap, stops reading there and says so in the log; the user hears of an answer too large.
    void endloseAntwort_data()
    {
        QTest::addColumn<QString>("geheim");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("angekuendigt");
        QTest::addRow("OpenAI") << QStringLiteral("sk-test-endlos") << 200 << qint64(0);
        QTest::addRow("ElevenLabs") << QStringLiteral("sk_test_endlos") << 200 << qint64(0);
        // The size limit comes before the status: the error is "answer too large" here as well,
        // not the one for HTTP 500.
        QTest::addRow("Fehlerstatus") << QStringLiteral("sk-test-endlos") << 500 << qint64(0);
        // 64 << 20 is 67108864 bytes, sixteen times the 4 MiB limit, so the announced length alone
        // already exceeds it.
        QTest::addRow("angekündigt 64 MiB") << QStringLiteral("sk-test-endlos") << 200 << qint64(64 << 20);
    }
    void endloseAntwort()
    {
        QFETCH(QString, geheim);
        QFETCH(int, status);
        QFETCH(qint64, angekuendigt);
        schluessel(geheim);
        // The body begins like a proper answer, but its string never closes. The client cannot
        // finish parsing and has only the limit to stop it.
        EndlosServer::Antwort antwort =
            EndlosServer::Antwort::endlos("application/json", "{\"text\": \"", QByteArray(4096, 'a'));
        antwort.status = status;
        antwort.angekuendigt = angekuendigt;
        EndlosServer endlos(antwort);
        // Replaces the addresses set by init(); the fake server takes no part in this test.
        qputenv("WORTFANG_OPENAI_BASIS", endlos.basis().toString().toUtf8());
        qputenv("WORTFANG_ELEVENLABS_BASIS", endlos.basis().toString().toUtf8());
        // Created right before the call, so that the setup above does not count as growth.
        const Speicherspitze spitze;
        if (!spitze.verfuegbar())
            QSKIP("no peak to measure here (no /proc/self/clear_refs, or the address sanitizer's quarantine)");
        QCOMPARE(transkribieren(), Ergebnis(tl::unexpected(CloudTranscriberError::antwortZuGross())));
        // Read directly after the call, before the log output and the checks allocate memory of
        // their own.
        const qint64 zuwachs = spitze.zuwachs();
        qInfo("peak growth %lld KiB, %lld KiB sent", zuwachs / 1024, endlos.gesendet() / 1024);
        // The bound is the limit for an answer plus some slack, since the process needs memory for
        // more than the body. A client that went on collecting would pass it sooner or later.
        QVERIFY2(zuwachs < CloudTranscriber::hoechsteAntwort + Speicherspitze::spielraum,
                 qPrintable(QString::number(zuwachs)));
        QVERIFY(LogLeser::meldungen().contains(QStringLiteral("Cloud-Fehler: Antwort größer als 4 MiB")));
        // An answer that is too large is not requested again.
        QCOMPARE(endlos.anfragen(), 1);
    }

    void fristNachDateigroesse_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<double>("sekunden");
        // -1 stands for a file that does not exist. It gets the same 20 s as an empty one, not an
        // error.
        QTest::addRow("fehlt") << qint64(-1) << 20.0;
        QTest::addRow("leer") << qint64(0) << 20.0;
        // The rows fit 20 s plus 1 s for every 80000 bytes: 800000 / 80000 = 10 gives 30 s, and
        // 5600000 / 80000 = 70 gives 90 s. The last row would come to 270 s and is held at 90 s.
        QTest::addRow("800000 B") << qint64(800000) << 30.0;
        QTest::addRow("5600000 B") << qint64(5600000) << 90.0;
        QTest::addRow("sehr groß") << qint64(20000000) << 90.0;
    }

    void fristNachDateigroesse()
    {
        QFETCH(qint64, bytes);
        QFETCH(double, sekunden);
        const QString pfad = ordner.filePath(QStringLiteral("frist.m4a"));
        // All rows use the same path, so a file from an earlier row has to go; otherwise the row
        // for a missing file would find one.
        QFile::remove(pfad);
        if (bytes >= 0) {
            QFile f(pfad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // resize sets the length without writing any content, which is enough because only the
            // size counts.
            QVERIFY(f.resize(bytes));
        }
        QCOMPARE(CloudTranscriber::frist(pfad), sekunden);
    }

    void begriffe_data()
    {
        QTest::addColumn<QStringList>("ein");
        QTest::addColumn<QStringList>("aus");
        QStringList viele;
        for (int i = 0; i < 150; ++i)
            viele << QStringLiteral("Begriff%1").arg(i);
        // The first 100 terms stay in their order and the rest is dropped without an error.
        QTest::addRow("150 werden 100") << viele << viele.mid(0, 100);
        // Terms are compared without regard to case, and the spelling that came first is kept.
        QTest::addRow("Groß und klein: der erste bleibt")
            << QStringList{QStringLiteral("Wortfang"), QStringLiteral("WORTFANG"), QStringLiteral("x")}
            << QStringList{QStringLiteral("Wortfang"), QStringLiteral("x")};
        QTest::addRow("spitze Klammern") << QStringList{QStringLiteral("<a>")} << QStringList{QStringLiteral("a")};
        // \r and \n each become a space, so "a\r\nb" has two between its letters. " <> " is empty
        // once brackets and outer spaces are gone, and so is the tab; empty terms are left out.
        QTest::addRow("Zeilenumbrüche und Leere")
            << QStringList{QStringLiteral("a\r\nb"), QStringLiteral(" <> "), QStringLiteral("\t")}
            << QStringList{QStringLiteral("a  b")};
    }

    void begriffe()
    {
        QFETCH(QStringList, ein);
        QFETCH(QStringList, aus);
        QCOMPARE(CloudTranscriber::begriffe(ein), aus);
    }

    void kurztext()
    {
        QCOMPARE(CloudTranscriberError::netzOderZeit().kurztext(),
                 QStringLiteral("Die beste Qualität ist nicht erreichbar (Netz prüfen)"));
        // The number is shown as it is, even one that is no HTTP status.
        QCOMPARE(CloudTranscriberError::badResponse(-1).kurztext(),
                 QStringLiteral("Die beste Qualität ist nicht erreichbar (Fehler -1)"));
        QCOMPARE(CloudTranscriberError::tageslimit().kurztext(), QStringLiteral("Tageslimit erreicht — später erneut"));
        QCOMPARE(CloudTranscriberError::unlesbareAntwort().kurztext(),
                 QStringLiteral("Die beste Qualität hat keine lesbare Antwort geschickt"));
        QCOMPARE(CloudTranscriberError::antwortZuGross().kurztext(),
                 QStringLiteral("Die beste Qualität hat eine zu große Antwort geschickt (über 4 MiB)"));
        QCOMPARE(CloudTranscriberError::umleitung().kurztext(),
                 QStringLiteral("Die beste Qualität hat eine Umleitung statt einer Antwort geschickt"));
    }

    void basisadressenNurSicher_data()
    {
        QTest::addColumn<QString>("wert");
        QTest::addColumn<QString>("genommen");
        // An https address is taken for any host and keeps its path, so a proxy below a
        // subdirectory works.
        QTest::addRow("https") << QStringLiteral("https://proxy.example/openai")
                               << QStringLiteral("https://proxy.example/openai");
        QTest::addRow("http an 127.0.0.1")
            << QStringLiteral("http://127.0.0.1:8080") << QStringLiteral("http://127.0.0.1:8080");
        // Plain http is accepted for the local machine only, since the key would cross the network
        // unencrypted. A refused value gives the default address, not an error.
        QTest::addRow("http nach draußen")
            << QStringLiteral("http://example.org") << QStringLiteral("https://api.openai.com");
        QTest::addRow("anderes Schema") << QStringLiteral("file:///etc") << QStringLiteral("https://api.openai.com");
    }

    void basisadressenNurSicher()
    {
        QFETCH(QString, wert);
        QFETCH(QString, genommen);
        // The variable is read after being changed within the running process, so the base must
        // not be cached from an earlier row.
        qputenv("WORTFANG_OPENAI_BASIS", wert.toUtf8());
        QCOMPARE(CloudTranscriber::openAIBasis().toString(), genommen);
        // The base ends in a slash and the path begins with one; joining /a/ and /v1/x leaves a
        // single slash and keeps the prefix of the base.
        QCOMPARE(Basisadresse::mitPfad(QUrl(QStringLiteral("http://127.0.0.1:1/a/")), QStringLiteral("/v1/x")).path(),
                 QStringLiteral("/a/v1/x"));
    }
};

WORTFANG_TEST_MAIN(TestCloudTranscriber)
#include "tst_CloudTranscriber.moc"
