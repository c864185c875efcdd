// The error report's promise, "keine Diktate": against servers that echo every request back,
// headers and body, in their error answers, the diagnose log (and the report built from it) holds
// neither the dictated text nor the vocabulary nor the secret the request carried, whichever client
// logged the failure.
#include "AufgabeAbwarten.h"
#include "FakeHttpServer.h"
#include "LogLeser.h"
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestTresor.h"
#include "TestUhr.h"

#include "audio/CloudTranscriber.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Fehlerbericht.h"
#include "grund/Keychain.h"
#include "grund/UserDefaults.h"
#include "politur/ChatGPTCleanup.h"
#include "politur/CleanupService.h"
#include "politur/LocalPolishService.h"
#include "politur/SchluesselTest.h"
#include "politur/linux/LokalerModellServer.h"
#include "verlauf/linux/WebDavWolke.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <map>

using namespace Qt::StringLiterals;
using Antwort = FakeHttpServer::Antwort;

namespace {

// Both texts contain "Albers", so a single search in the log covers the dictation and the
// vocabulary.
const QString diktat = u"Treffen mit Frau Albers am Dienstag"_s;
const QString vokabel = u"Quellwerk-Albers"_s;

// Every text in a JSON value.
QStringList texte(const QJsonValue& wert)
{
    // Collects values at any depth but not the keys of objects. Numbers, booleans and null add
    // nothing.
    QStringList liste;
    if (wert.isString())
        liste.append(wert.toString());
    else if (wert.isArray())
        for (const QJsonValue& v : wert.toArray())
            liste += texte(v);
    else if (wert.isObject())
        for (const QJsonValue& v : wert.toObject())
            liste += texte(v);
    return liste;
}

// The user's input in a chat request: the texts of the last message whose role is "user".
QString eingabe(const QJsonValue& wert)
{
    // Searches depth first, and a later find replaces an earlier one. For messages with the roles
    // system, user, assistant and user, the text of the second user message is returned; without
    // any user message the result is empty.
    QString letzte;
    const auto nehmen = [&letzte](const QString& gefunden) {
        if (!gefunden.isEmpty())
            letzte = gefunden;
    };
    if (wert.isArray()) {
        for (const QJsonValue& v : wert.toArray())
            nehmen(eingabe(v));
    } else if (wert.isObject()) {
        const QJsonObject o = wert.toObject();
        // Returns every text of the message, the role included. QJsonObject goes through its keys
        // in sorted order, so {"role":"user","content":"Hallo"} becomes "Hallo user".
        if (o.value(u"role"_s) == u"user"_s)
            return texte(o).join(u' ');
        for (const QJsonValue& v : o)
            nehmen(eingabe(v));
    }
    return letzte;
}

// The request as a server that echoes it sends it back: the user's input first (or the body when
// it is no chat request), then every header, then the whole body.
QByteArray echo(const FakeHttpServer::Anfrage& a)
{
    // A body that is no JSON gives a null document, whose array() is empty. The search then finds
    // nothing, and the whole body takes the place of the user's input.
    const QJsonDocument d = QJsonDocument::fromJson(a.koerper);
    const QString text = eingabe(d.isObject() ? QJsonValue(d.object()) : QJsonValue(d.array()));
    // The input stands at the very front, so even a log line that keeps only the beginning of an
    // answer would show it.
    QByteArray antwort =
        "Fehler bei Eingabe: " + (text.isEmpty() ? a.koerper : text.toUtf8()) + '\n' + a.methode + ' ' + a.pfad + '\n';
    // The headers go back too, as that is where a request can carry its key or login.
    for (const auto& [name, wert] : a.kopfzeilen)
        antwort += name + ": " + wert + '\n';
    return antwort + a.koerper;
}

} // namespace

// Each row runs one client against a server that sends its request back, and the client must fail
// there or turn the answer down. The client's method checks that outcome and leaves the secrets it
// used in `m_geheim`; nichtsDavonImProtokoll() then searches the log and the report for them.
class TestProtokollOhneInhalt : public QObject {
    Q_OBJECT

    TestTresor m_tresor;
    // Filled in initTestCase() and kept for all rows. Declared after `m_tresor`, so it is
    // destroyed before the store it was given.
    std::optional<Keychain::TresorErsatz> m_ersatz;
    TestUhr m_uhr;
    QTemporaryDir m_ordner;
    QStringList m_geheim; // the secrets the row's request carried

    // The dictated text, the vocabulary and every given secret: nowhere in the log, nor in the
    // error report, not even in part beyond a key's first four characters.
    void nichtsDavonImProtokoll(const QStringList& geheim)
    {
        const QString log = LogLeser::meldungen().join(u'\n');
        const QString bericht =
            Fehlerbericht::erstellen({}, QDateTime::currentDateTime(), m_ordner.path(), u"wortfang"_s);
        // An empty log would pass every search below and prove nothing.
        QVERIFY2(!LogLeser::meldungen().isEmpty(), "the failure left no log line");
        for (const QString& text : {log, bericht}) {
            QVERIFY2(!text.contains(u"Albers"_s), qPrintable(log));
            // A log may show the start of a key, but nothing after it: for "sk-Geheim-kurz1" the
            // text searched for is "eheim-kurz1". Secrets used here must be longer than four
            // characters, since an empty rest is found in every text.
            for (const QString& g : geheim)
                QVERIFY2(!text.contains(g.mid(4)), qPrintable(log));
        }
    }

    // Each client's request against its echo server, failing there; the secrets it carried are
    // left in `m_geheim`.

    // The own key of no known form (the mask of key shapes does not know it) goes to Gemini.
    void politurMitSchluessel()
    {
        const QString geheim = u"kurz-Geheim-42"_s;
        m_tresor.eintraege.insert(Keychain::cleanupKonto(), geheim.toUtf8());
        FakeHttpServer server;
        server.setBehandlung([](const FakeHttpServer::Anfrage& a) { return Antwort::text(400, echo(a)); });
        // Set anew in each row that uses it, because every server has an address of its own and
        // ends with the method.
        qputenv("WORTFANG_GEMINI_BASIS", server.basis().toString().toUtf8());
        QVERIFY(!QCoro::waitFor(
            CleanupService::bereinigenMitSchluessel(diktat, DictationMode::message, u"de-DE"_s, Abbruch())));
        QVERIFY(!server.anfragen().isEmpty());
        // Makes sure the request really carried the dictated text; otherwise its absence from the
        // log would say nothing.
        QVERIFY(server.anfragen().first().koerper.contains("Albers"));
        m_geheim = {geheim};
    }

    void politurUeberChatGPT()
    {
        const QString geheim = u"zugang-Geheim-42"_s;
        m_tresor.eintraege.insert(Keychain::chatgptZugangKonto(), geheim.toUtf8());
        m_tresor.eintraege.insert(Keychain::chatgptErneuerungKonto(), "erneuerung-Geheim-7");
        // An hour ahead, in seconds since the epoch, so the access token counts as valid. The
        // single request checked below shows that no renewal was sent first.
        m_tresor.eintraege.insert(Keychain::chatgptAblaufKonto(),
                                  QByteArray::number(QDateTime::currentSecsSinceEpoch() + 3600));
        m_tresor.eintraege.insert(Keychain::chatgptKontoIdKonto(), "konto-1");
        FakeHttpServer server;
        server.setBehandlung([](const FakeHttpServer::Anfrage& a) { return Antwort::text(400, echo(a)); });
        qputenv("WORTFANG_CHATGPT_BASIS", server.basis().toString().toUtf8());
        QVERIFY(!QCoro::waitFor(ChatGPTCleanup::bereinigen(diktat, u"Regeln"_s, Abbruch())));
        QCOMPARE(server.anfragen().size(), 1);
        // The renewal token is searched for as well, although this request did not need it.
        m_geheim = {geheim, u"erneuerung-Geheim-7"_s};
    }

    void lokalesSprachmodell()
    {
        FakeHttpServer server;
        server.setBehandlung([](const FakeHttpServer::Anfrage& a) {
            // The model list must succeed, or the model would never become available and the
            // polish would not be tried. Every other path fails with the echo.
            if (a.pfad == "/v1/models")
                return Antwort::json(200, R"({"data":[{"id":"testmodell"}]})");
            return Antwort::text(500, echo(a));
        });
        // The address is set before the model server object is built below.
        UserDefaults::standard().set(Einstellung::lokalesModellAdresse.name(), server.basis().toString());
        LokalerModellServer modell(m_uhr);
        // Availability is found out in the background, hence the polling.
        QTRY_COMPARE(modell.verfuegbarkeit(), Sprachmodell::Verfuegbarkeit::verfuegbar);
        const LocalPolishService::ModellErsatz ersatz(modell);
        const auto ergebnis =
            QCoro::waitFor(LocalPolishService::polieren(diktat, DictationMode::message, 10, u"de-DE"_s));
        QVERIFY(!ergebnis.poliert);
        // At least one request for the model list and one for the polish. This client has no
        // secret, so `m_geheim` stays empty and only the dictated text and the vocabulary are
        // searched for.
        QVERIFY(server.anfragen().size() >= 2);
    }

    // A record that is no record: a JSON list of the vocabulary, with the request's login in it.
    void wortschatzUeberWebDav()
    {
        const QString passwort = u"webdav-Passwort-7"_s;
        m_tresor.eintraege.insert(Keychain::webdavKonto(), passwort.toUtf8());
        FakeHttpServer server;
        server.setBehandlung([](const FakeHttpServer::Anfrage& a) {
            // The PROPFIND gets a proper answer with an ETag, so the client goes on to fetch the
            // content and meets the list below.
            if (a.methode == "PROPFIND")
                return Antwort::text(207,
                                     "<d:multistatus xmlns:d=\"DAV:\"><d:getetag>\"1\"</d:getetag></d:multistatus>",
                                     "application/xml");
            // Status 200 and well-formed JSON: the failure comes from reading the content, not
            // from HTTP, and the echo is one string inside the list.
            const QJsonArray liste{vokabel, diktat, QString::fromUtf8(echo(a))};
            return Antwort::json(200, QJsonDocument(liste).toJson());
        });
        UserDefaults::standard().set(Einstellung::webdavAdresse.name(), server.adresse(u"/dav"_s).toString());
        UserDefaults::standard().set(Einstellung::webdavBenutzer.name(), u"anna"_s);
        WebDavWolke wolke(m_uhr);
        const auto geholt = abwarten(wolke.holen(Abbruch()));
        // The call came back, but with no record in it.
        QVERIFY(geholt && !*geholt);
        // HTTP Basic sends user and password joined by a colon in Base64. The plain password does
        // not occur in that form, so both are searched for.
        const QString anmeldung = QString::fromLatin1((u"anna:"_s + passwort).toUtf8().toBase64());
        m_geheim = {passwort, anmeldung};
    }

    void transkription()
    {
        const QString geheim = u"sk-Geheim-kurz1"_s;
        m_tresor.eintraege.insert(Keychain::cloudKonto(), geheim.toUtf8());
        FakeHttpServer server;
        server.setBehandlung([](const FakeHttpServer::Anfrage& a) { return Antwort::text(400, echo(a)); });
        qputenv("WORTFANG_OPENAI_BASIS", server.basis().toString().toUtf8());
        const QString datei = m_ordner.filePath(u"aufnahme.m4a"_s);
        QFile f(datei);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The dictated text is written into the recording's bytes, so the upload carries it and
        // the echo returns it. Closing the file afterwards writes it out before the client reads
        // it.
        f.write("ftypM4A " + diktat.toUtf8());
        f.close();
        QVERIFY(!QCoro::waitFor(CloudTranscriber::transkribiere(datei, u"de-DE"_s)));
        QVERIFY(server.anfragen().first().koerper.contains("Albers"));
        m_geheim = {geheim};
    }

    void schluesselTest()
    {
        const QString geheim = u"sk-Geheim-kurz2"_s;
        FakeHttpServer server;
        server.setBehandlung([](const FakeHttpServer::Anfrage& a) {
            if (a.pfad == "/v1/models")
                return Antwort::json(200, R"({"data":[]})");
            // A key test sends no dictation, so the server adds the text to its answer itself.
            return Antwort::text(401, echo(a) + " " + diktat.toUtf8());
        });
        qputenv("WORTFANG_OPENAI_BASIS", server.basis().toString().toUtf8());
        const auto ergebnis = QCoro::waitFor(SchluesselTest::pruefen(geheim, Abbruch()));
        // The key counts as valid although every path but the model list answers 401.
        QCOMPARE(ergebnis.ausgang, SchluesselTest::Ausgang::gueltig);
        m_geheim = {geheim};
    }

private Q_SLOTS:
    void initTestCase() { m_ersatz.emplace(m_tresor); }
    // The log is emptied so that only this row's lines are searched, and the keys so that no other
    // client's entries remain. The vocabulary is set last, as standardLeeren() would wipe it.
    void init()
    {
        standardLeeren();
        LogLeser::leeren();
        m_tresor.eintraege.clear();
        UserDefaults::standard().set(Einstellung::customVocabulary.name(), vokabel);
    }

    void ohneInhalt_data()
    {
        QTest::addColumn<QString>("client");
        // The names are also the keys of the map in ohneInhalt(). A new client needs an entry in
        // both places with the same spelling, as at() throws on an unknown name.
        for (const char* client : {"Politur mit Schlüssel", "Politur über ChatGPT", "lokales Sprachmodell",
                                   "Wortschatz über WebDAV", "Transkription", "Schlüsseltest"})
            QTest::newRow(client) << QString::fromUtf8(client);
    }
    void ohneInhalt()
    {
        QFETCH(QString, client);
        const std::map<QString, void (TestProtokollOhneInhalt::*)()> clients{
            {u"Politur mit Schlüssel"_s, &TestProtokollOhneInhalt::politurMitSchluessel},
            {u"Politur über ChatGPT"_s, &TestProtokollOhneInhalt::politurUeberChatGPT},
            {u"lokales Sprachmodell"_s, &TestProtokollOhneInhalt::lokalesSprachmodell},
            {u"Wortschatz über WebDAV"_s, &TestProtokollOhneInhalt::wortschatzUeberWebDav},
            {u"Transkription"_s, &TestProtokollOhneInhalt::transkription},
            {u"Schlüsseltest"_s, &TestProtokollOhneInhalt::schluesselTest}};
        // Cleared here because a client without a secret does not set it and would inherit the
        // previous row's.
        m_geheim.clear();
        (this->*clients.at(client))();
        // A failed QVERIFY inside the client's method leaves only that method, so the failure has
        // to be asked for here before going on.
        if (QTest::currentTestFailed())
            return;
        nichtsDavonImProtokoll(m_geheim);
    }
};

WORTFANG_TEST_MAIN(TestProtokollOhneInhalt)
#include "tst_ProtokollOhneInhalt.moc"
