#include "../politur/KIDienstAntworten.h"
#include "../politur/PoliturTestHilfen.h"
#include "EndeZuEnde.h"
#include "FakeHttpServer.h"
#include "LogLeser.h"
#include "PulseTestHilfen.h"
#include "TestMain.h"
#include "X11Hilfen.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/Keychain.h"
#include "grund/Pfade.h"
#include "politur/ChatGPTAnmeldedaten.h"
#include "politur/ChatGPTAuth.h"
#include "verlauf/MacVerlaufEintrag.h"

#include <QDBusConnection>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <memory>

using namespace Qt::StringLiterals;
using namespace EndeZuEnde;
using Antwort = FakeHttpServer::Antwort;
namespace K = KIDienstAntworten;

namespace {

const QString gesagt = u"Hallo, das ist ein Test der Diktatsteuerung."_s;
const QString verstanden = u"hallo das ist ein test der diktatsteuerung"_s;
const QString mitSchluessel = u"Hallo, das ist ein Test der Diktatsteuerung!"_s;
const QString ueberChatGPT = u"Hallo – das ist ein Test der Diktatsteuerung."_s;
const QString schluessel = u"sk-test-politur-ende"_s;

QList<MacVerlaufEintrag> verlauf()
{
    QFile f(Pfade::datenOrdner() + u"/verlauf.json"_s);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return MacVerlaufEintrag::dekodieren(f.readAll()).value_or(QList<MacVerlaufEintrag>());
}

} // namespace

// The polish for real in the installed `wortfang`: the cloud engine and the polish both answered
// by loopback stand-ins of OpenAI and the ChatGPT backend. A dictation spoken into a target
// program arrives polished with the user's own key; with the polish service failing it arrives shaped
// by the German rules, with the fallback message in the log; after a ChatGPT sign-in through the loopback
// receiver (the browser's redirect played by curl) it arrives polished through the ChatGPT stream.
class TestPoliturEndeZuEnde : public QObject {
    Q_OBJECT

    QTemporaryDir m_ordner;
    Installation m_installation;
    FakeHttpServer m_server;
    std::unique_ptr<Fensterverwaltung> m_wm;
    std::unique_ptr<QProcess> m_wortfang;
    Antwort m_polierAntwort = K::openAI(mitSchluessel);
    QString m_transkript = verstanden;
    quint16 m_empfangsport = PoliturTestHilfen::freierPort();

    QProcessEnvironment umgebung() const
    {
        QProcessEnvironment env;
        for (const char* v : {"WORTFANG_OPENAI_BASIS", "WORTFANG_CHATGPT_BASIS", "WORTFANG_OPENAI_ANMELDUNG_BASIS"})
            env.insert(QString::fromLatin1(v), m_server.basis().toString());
        env.insert(u"WORTFANG_CHATGPT_EMPFANGSPORT"_s, QString::number(m_empfangsport));
        erkennerSkriptSetzen(env, m_ordner.path());
        return env;
    }

    QList<FakeHttpServer::Anfrage> anfragenAn(const QByteArray& zeile) const
    {
        QList<FakeHttpServer::Anfrage> liste;
        for (const auto& a : m_server.anfragen())
            if (a.methode + ' ' + a.pfad == zeile)
                liste.append(a);
        return liste;
    }

    // The key goes once the program has seen its own start-up window lose the focus, as for a user
    // who clicked into the target and then reached for the keys.
    bool diktieren(const QString& erwartet, const QString& sprache = gesagt)
    {
        const qint64 pid = m_wortfang->processId();
        return EndeZuEnde::diktieren(
            pid, sprache, erwartet, [pid] { return fensterAktivGemeldet(pid, u"Wortfang"_s) == std::optional(false); });
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!umgebungDa())
            QSKIP("needs scripts/testumgebung.sh");
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QVERIFY(m_ordner.isValid());
        QVERIFY(m_installation.ok());
        m_server.setBehandlung([this](const FakeHttpServer::Anfrage& a) {
            if (a.pfad == "/v1/audio/transcriptions")
                return Antwort::json(200, K::json({{u"text"_s, m_transkript}}));
            if (a.pfad == "/v1/chat/completions")
                return m_polierAntwort;
            if (a.pfad == "/oauth/token")
                return K::token(K::zugangsToken(u"acc-ende-zu-ende"_s), u"erneuerung-ende"_s, 3600);
            if (a.pfad == "/backend-api/codex/responses")
                return K::strom(ueberChatGPT);
            return Antwort::text(200, "");
        });
        QVERIFY(X11Hilfen::bedienungshilfenSchalten(true));
        m_wm = std::make_unique<Fensterverwaltung>(m_ordner.path());
        QVERIFY(m_wm->laeuft());

        eingerichtet(u"cloud"_s);
        Einstellung::macPolitur.schreiben(u"key"_s);
        // The chat-message mode: settings written before the first start count as an existing
        // installation, whose old default was the AI-prompt mode.
        Einstellung::dictationMode.schreiben(u"message"_s);
        Keychain::speichern(schluessel, Keychain::cloudKonto());
        for (const QString& konto : {Keychain::chatgptZugangKonto(), Keychain::chatgptErneuerungKonto(),
                                     Keychain::chatgptAblaufKonto(), Keychain::chatgptKontoIdKonto()})
            Keychain::loeschen(konto);

        QVERIFY(erkennerSkriptSchreiben(m_ordner.path(), u" hallo das ist"_s, u" hallo das ist ein test"_s));
        LogLeser::leeren();
    }

    void cleanupTestCase()
    {
        if (m_wortfang)
            hilfsprogrammBeenden(*m_wortfang);
        Keychain::loeschen(Keychain::cloudKonto());
        Keychain::loeschenBestaetigt(ChatGPTAnmeldedaten::konten());
        X11Hilfen::bedienungshilfenSchalten(false);
        m_wm.reset();
    }

    // The ChatGPT login, before the program starts: the receiver on its port, the browser's
    // redirect to it played by curl, the code exchanged with the stand-in sign-in host, the tokens
    // in the keyring where the program will find them.
    void chatgptAnmeldung()
    {
        qputenv("WORTFANG_OPENAI_ANMELDUNG_BASIS", m_server.basis().toString().toUtf8());
        qputenv("WORTFANG_CHATGPT_EMPFANGSPORT", QByteArray::number(m_empfangsport));
        ChatGPTAuth& auth = ChatGPTAuth::shared();
        auth.anmeldungStarten();
        QVERIFY(auth.empfaengerLaeuft());
        const QUrlQuery anmeldung(auth.pendingAuthURL());
        const QString rueckruf = anmeldung.queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded) +
                                 u"?code=ac_ende&state="_s + anmeldung.queryItemValue(u"state"_s);
        QProcess browser;
        browser.start(u"curl"_s, {u"-sS"_s, u"--max-time"_s, u"30"_s, rueckruf});
        QTRY_COMPARE_WITH_TIMEOUT(browser.state(), QProcess::NotRunning, 40000);
        QCOMPARE(browser.exitCode(), 0);
        QVERIFY(QString::fromUtf8(browser.readAllStandardOutput()).contains(u"✅ Verbunden!"_s));
        QVERIFY(auth.isConnected());
        QVERIFY(!auth.empfaengerLaeuft());
        QCOMPARE(anfragenAn("POST /oauth/token").size(), 1);
        QCOMPARE(Keychain::lesen(Keychain::chatgptKontoIdKonto()), std::optional(u"acc-ende-zu-ende"_s));
        QVERIFY(ChatGPTAuth::hatRefreshToken());
    }

    void startUndVorwaermen()
    {
        m_wortfang = m_installation.starten(umgebung());
        QVERIFY(m_wortfang->waitForStarted(10000));
        QTRY_COMPARE_WITH_TIMEOUT(busBesitzer(), m_wortfang->processId(), 30000);
        // Without a tray host the start-up opens the settings window and gives it the focus; the
        // targets take it over only after that.
        QTRY_VERIFY_WITH_TIMEOUT(fensterDa(m_wortfang->processId(), u"Wortfang"_s), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(fensterAktivGemeldet(m_wortfang->processId(), u"Wortfang"_s), std::optional(true),
                                  30000);
        // Both usable routes' connections are opened at start.
        QTRY_COMPARE_WITH_TIMEOUT(anfragenAn("HEAD /v1/models").size(), 1, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(anfragenAn("HEAD /backend-api/").size(), 1, 10000);
    }

    void mitEigenemSchluesselPoliert()
    {
        QVERIFY(m_wortfang && m_wortfang->state() == QProcess::Running);
        QVERIFY(diktieren(mitSchluessel));

        const auto politur = anfragenAn("POST /v1/chat/completions");
        QCOMPARE(politur.size(), 1);
        QCOMPARE(politur.first().kopf("Authorization"), "Bearer " + schluessel.toUtf8());
        const QJsonArray n = QJsonDocument::fromJson(politur.first().koerper).object().value(u"messages"_s).toArray();
        QVERIFY(n[0].toObject().value(u"content"_s).toString().contains(u"Kontext: eine Chat-Nachricht."_s));
        QCOMPARE(n[1].toObject().value(u"content"_s).toString(), verstanden);

        QTRY_COMPARE_WITH_TIMEOUT(verlauf().size(), 1, 10000);
        QCOMPARE(verlauf().first().roh, verstanden);
        QCOMPARE(verlauf().first().poliert, std::optional(mitSchluessel));
        QTRY_VERIFY_WITH_TIMEOUT(LogLeser::meldungen().filter(u"Politur key: "_s).size() == 1, 10000);
    }

    // The polish service failing: the dictation arrives shaped by the German rules ("Fragezeichen"
    // as "?"), not as the recognised words, and the message says so.
    void politurFaelltAufRegeln()
    {
        m_polierAntwort = K::openAIFehler(500, u"server_error"_s, QString());
        m_transkript = u"Hallo Welt Fragezeichen"_s;
        QVERIFY(diktieren(u"Hallo Welt?"_s, u"Hallo Welt?"_s));
        // One retry, then the rules, and the reason in the log.
        QCOMPARE(anfragenAn("POST /v1/chat/completions").size(), 3);
        QCOMPARE(anfragenAn("POST /v1/chat/completions").last().koerper.count("Hallo Welt Fragezeichen"), 1);
        const QStringList log = LogLeser::meldungen();
        QCOMPARE(log.filter(u"Cleanup OpenAI HTTP 500: type=server_error"_s).size(), 2);
        QCOMPARE(log.filter(u"Politur-Rückfall: key → "_s).size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(
            LogLeser::meldungen().count(u"Hinweis: KI-Dienst antwortete mit Fehler 500 — nur Regeln angewendet"_s), 1,
            10000);
        for (const QString& zeile : LogLeser::meldungen())
            QVERIFY2(!zeile.contains(schluessel), qPrintable(zeile));
        QTRY_COMPARE_WITH_TIMEOUT(verlauf().size(), 2, 10000);
        QCOMPARE(verlauf().first().roh, u"Hallo Welt Fragezeichen"_s);
        QCOMPARE(verlauf().first().poliert, std::optional(u"Hallo Welt?"_s));
        m_transkript = verstanden;
    }

    void ueberChatGPTPoliert()
    {
        Einstellung::macPolitur.schreiben(u"chatgpt"_s);
        QVERIFY(diktieren(ueberChatGPT));
        const auto strom = anfragenAn("POST /backend-api/codex/responses");
        QCOMPARE(strom.size(), 1);
        QVERIFY(strom.first().kopf("Authorization").startsWith("Bearer ey"));
        QCOMPARE(strom.first().kopf("chatgpt-account-id"), QByteArray("acc-ende-zu-ende"));
        const QJsonArray eingabe = QJsonDocument::fromJson(strom.first().koerper).object().value(u"input"_s).toArray();
        QCOMPARE(eingabe[1].toObject().value(u"content"_s).toArray()[0].toObject().value(u"text"_s).toString(),
                 verstanden);
        QTRY_COMPARE_WITH_TIMEOUT(verlauf().size(), 3, 10000);
        QCOMPARE(verlauf().first().poliert, std::optional(ueberChatGPT));
    }

    void beenden()
    {
        QVERIFY(m_wortfang);
        m_wortfang->terminate();
        QVERIFY(m_wortfang->waitForFinished(20000));
        QCOMPARE(m_wortfang->exitCode(), 0);
    }
};

WORTFANG_TEST_GUI_MAIN(TestPoliturEndeZuEnde)
#include "tst_PoliturEndeZuEnde.moc"
