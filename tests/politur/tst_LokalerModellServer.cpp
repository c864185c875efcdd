/*
 * Drives LokalerModellServer against small HTTP servers inside the test process and checks its
 * availability state, its chat requests and the German messages LocalPolishService makes of that
 * state. A typical case writes address and model name into the settings, builds the client on the
 * hand-driven clock m_uhr and polls until the query for the model list has moved the state on from
 * ungeprueft. The 5 s limit and the 30 s recheck pass only when a test winds that clock, while the
 * sockets run in real time; so a case first waits for a request to arrive and then winds. Settings
 * and log are shared and emptied before each case, whereas the clock keeps its time, so it is
 * wound by differences.
 */
#include "EndlosServer.h"
#include "FakeSprachmodellServer.h"
#include "LogLeser.h"
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestUhr.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"
#include "politur/LocalPolishService.h"
#include "politur/linux/LokalerModellServer.h"

#include <QCoroTask>
#include <QTcpServer>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using V = Sprachmodell::Verfuegbarkeit;

// QTest carries the values of a data table by their meta type, and basisadresse_data has a column
// of this type, with nullopt for an address that is turned down.
Q_DECLARE_METATYPE(std::optional<QUrl>)

// The local language-model server as the on-device route sees it: its availability, a cached state
// that never waits on the network, and the shape of its requests.
class TestLokalerModellServer : public QObject {
    Q_OBJECT

    TestUhr m_uhr;

    // Both settings are written on each call, so leaving out the model stores an empty name and a
    // choice made earlier does not survive: after adresseSetzen(x, "b"), adresseSetzen(y) is back
    // to no chosen model.
    static void adresseSetzen(const QString& adresse, const QString& modell = QString())
    {
        UserDefaults::standard().set(Einstellung::lokalesModellAdresse.name(), adresse);
        UserDefaults::standard().set(Einstellung::lokalesModellName.name(), modell);
    }

    // A port on 127.0.0.1 where nothing listens.
    static QString totesZiel()
    {
        // listen() without a port number lets the system pick a free one. The address is built
        // while the socket is still open, because the port number is gone once it is closed; the
        // destructor then closes it on return, and a later connect is refused.
        QTcpServer s;
        s.listen(QHostAddress::LocalHost);
        return u"http://127.0.0.1:%1"_s.arg(s.serverPort());
    }

private Q_SLOTS:
    void init()
    {
        // Qt Test calls init() before each data row as well, so no row starts with the address or
        // the log lines of the one before.
        standardLeeren();
        LogLeser::leeren();
    }

    // Without an address the state is final when the constructor returns: no event loop runs
    // before the comparison, and no timer is left on the clock that would check again later.
    void ohneAdresseSofortUnverfuegbar()
    {
        LokalerModellServer s(m_uhr);
        QCOMPARE(s.verfuegbarkeit(), V::keineAdresse);
        QCOMPARE(m_uhr.laufendeWecker(), 0);
        // The static calls of LocalPolishService below answer for s while ersatz lives. It is
        // declared after s, so it is destroyed first and does not outlast the model it refers to.
        LocalPolishService::ModellErsatz ersatz(s);
        QVERIFY(!LocalPolishService::istVerfuegbar());
        QVERIFY(!LocalPolishService::modellVersuchen());
        QCOMPARE(LocalPolishService::nichtVerfuegbarGrund(),
                 u"Kein lokales Sprachmodell eingerichtet — Adresse eines lokalen Sprachmodell-Servers im Feld "
                 u"„Adresse“ unter Einstellungen → Politur eintragen."_s);
        // No address at all is not told as a fallback: there is no short status for it, while
        // nichtVerfuegbarGrund() still explains what to enter.
        QCOMPARE(LocalPolishService::rueckfallStatus(), std::nullopt);
        // Nothing is sent anywhere: a request fails before any network.
        const auto antwort = QCoro::waitFor(s.antworten({}, u"x"_s, {}, Abbruch::nie()));
        QVERIFY(!antwort);
        QCOMPARE(antwort.error().art, Sprachmodell::Fehler::Art::nichtVerfuegbar);
        // The log stays empty too. An outage of a server that is set up does leave a line, as
        // serverFaelltAusUndKommtWieder expects.
        QVERIFY(LogLeser::meldungen().isEmpty());
    }

    // Pairs the text of the address field with the base URL made of it. The rows fix which
    // addresses may receive dictated text at all, so a change to basisAus that turns one of the
    // nullopt rows into a URL widens where text can go.
    void basisadresse_data()
    {
        QTest::addColumn<QString>("einstellung");
        QTest::addColumn<std::optional<QUrl>>("basis");
        QTest::addRow("leer") << u"  "_s << std::optional<QUrl>();
        QTest::addRow("loopback") << u"http://127.0.0.1:8080"_s << std::optional(QUrl(u"http://127.0.0.1:8080"_s));
        QTest::addRow("v1 am ende") << u"http://localhost:11434/v1/"_s
                                    << std::optional(QUrl(u"http://localhost:11434"_s));
        QTest::addRow("https") << u"https://modelle.example.org/llm"_s
                               << std::optional(QUrl(u"https://modelle.example.org/llm"_s));
        // Plain http is taken for this machine only. A host in the same private network is still
        // another computer, and the text would cross the wire unencrypted; the row above shows
        // that https to another host is allowed.
        QTest::addRow("http im netz") << u"http://192.168.1.5:8080"_s << std::optional<QUrl>();
        QTest::addRow("ohne schema") << u"127.0.0.1:8080"_s << std::optional<QUrl>();
        QTest::addRow("mit zugangsdaten") << u"http://nutzer:pw@127.0.0.1:8080"_s << std::optional<QUrl>();
    }

    void basisadresse()
    {
        QFETCH(QString, einstellung);
        QFETCH(std::optional<QUrl>, basis);
        QCOMPARE(LokalerModellServer::basisAus(einstellung), basis);
    }

    // A blank field and a forbidden address both give no base URL, but the states differ:
    // keineAdresse stays quiet, adresseUnzulaessig has a fallback status, since the user did mean
    // to use a server. It is known right after construction, without a request.
    void unzulaessigeAdresse()
    {
        adresseSetzen(u"http://192.168.1.5:8080"_s);
        LokalerModellServer s(m_uhr);
        QCOMPARE(s.verfuegbarkeit(), V::adresseUnzulaessig);
        LocalPolishService::ModellErsatz ersatz(s);
        QCOMPARE(LocalPolishService::rueckfallStatus(), u"Adresse des lokalen Sprachmodells nicht erlaubt"_s);
    }

    void pruefungNachAntwort_data()
    {
        QTest::addColumn<QStringList>("modelle");
        QTest::addColumn<QString>("gewaehlt");
        QTest::addColumn<int>("antwort"); // 0: list, 503, 200 as text, -1: dropped
        // The state travels through the table as int and is turned back with V(stand). The column
        // after it is what modellName() must return once that state is reached.
        QTest::addColumn<int>("stand");
        QTest::addColumn<QString>("modell");
        QTest::addRow("erstes modell") << QStringList{u"a"_s, u"b"_s} << QString() << 0 << int(V::verfuegbar) << u"a"_s;
        QTest::addRow("gewaehltes") << QStringList{u"a"_s, u"b"_s} << u"b"_s << 0 << int(V::verfuegbar) << u"b"_s;
        // A name without a tag also finds the entry tagged latest: the setting llama3.2 matches
        // llama3.2:latest, and modellName() then gives the full entry of the list, not the text of
        // the setting.
        QTest::addRow("ollama latest") << QStringList{u"llama3.2:latest"_s} << u"llama3.2"_s << 0 << int(V::verfuegbar)
                                       << u"llama3.2:latest"_s;
        // A chosen model that the server does not list is not replaced by the first one.
        // modellName() keeps "gemma", so that the message can name what was not found.
        QTest::addRow("unbekannt") << QStringList{u"a"_s} << u"gemma"_s << 0 << int(V::modellUnbekannt) << u"gemma"_s;
        QTest::addRow("keines") << QStringList() << QString() << 0 << int(V::keinModell) << QString();
        QTest::addRow("laedt") << QStringList{u"a"_s} << QString() << 503 << int(V::laedt) << QString();
        // Status 200 alone proves nothing: a plain web server answers that way too, so the body
        // has to be a model list.
        QTest::addRow("kein openai") << QStringList{u"a"_s} << QString() << 200 << int(V::keinOpenAIServer)
                                     << QString();
        // A server that wants a key: the client sends none, so the address is not what to check.
        QTest::addRow("schlüssel verlangt")
            << QStringList{u"a"_s} << QString() << 401 << int(V::schluesselVerlangt) << QString();
        QTest::addRow("abgebrochen") << QStringList{u"a"_s} << QString() << -1 << int(V::nichtErreichbar) << QString();
    }

    void pruefungNachAntwort()
    {
        QFETCH(QStringList, modelle);
        QFETCH(QString, gewaehlt);
        QFETCH(int, antwort);
        QFETCH(int, stand);
        QFETCH(QString, modell);
        FakeSprachmodellServer f;
        f.modelle = modelle;
        // modellAntwort takes the place of the model list. In the rows with 0 it stays unset, and
        // the server lists the entries of modelle.
        if (antwort == 503)
            f.modellAntwort = FakeHttpServer::Antwort::json(503, R"({"error":{"message":"Loading model"}})");
        else if (antwort == 200)
            f.modellAntwort = FakeHttpServer::Antwort::text(200, "It works!");
        else if (antwort == 401)
            f.modellAntwort = FakeHttpServer::Antwort::json(401, R"({"error":{"message":"Invalid API Key"}})");
        else if (antwort == -1)
            f.modellAntwort = FakeSprachmodellServer::abgebrochen();
        adresseSetzen(f.adresse(), gewaehlt);
        LokalerModellServer s(m_uhr);
        // The constructor only starts the check. Its answer needs the event loop, which first
        // turns inside the QTRY_COMPARE below, so ungeprueft is certain here.
        QCOMPARE(s.verfuegbarkeit(), V::ungeprueft);
        QTRY_COMPARE(s.verfuegbarkeit(), V(stand));
        QCOMPARE(s.modellName(), modell);
        // Qt sends a GET again once when the connection drops before an answer.
        QCOMPARE(f.modellAbfragen(), antwort == -1 ? 2 : 1);
        QCOMPARE(f.server.anfrageZeilen().first(), "GET /v1/models");
    }

    // Down, then back: the reason within one refresh, available again without a restart.
    void serverFaelltAusUndKommtWieder()
    {
        FakeSprachmodellServer f;
        adresseSetzen(f.adresse());
        LokalerModellServer s(m_uhr);
        QTRY_COMPARE(s.verfuegbarkeit(), V::verfuegbar);

        f.modellAntwort = FakeSprachmodellServer::abgebrochen();
        // The recheck is due after 30 s on the clock. No dictation asks for it, so an outage is
        // noticed even while nobody uses the model.
        m_uhr.vorspulen(30s);
        QTRY_COMPARE(s.verfuegbarkeit(), V::nichtErreichbar);
        LocalPolishService::ModellErsatz ersatz(s);
        QCOMPARE(LocalPolishService::rueckfallStatus(), u"Lokales Sprachmodell nicht erreichbar"_s);
        QVERIFY(LogLeser::meldungen().contains(u"LocalPolish: Sprachmodell-Server nichtErreichbar"_s));

        f.modellAntwort.reset();
        // Counted afresh after the outage, because a dropped GET reaches the server twice. The
        // single additional query below then belongs to the recheck alone.
        const int vorher = f.modellAbfragen();
        m_uhr.vorspulen(30s);
        QTRY_COMPARE(s.verfuegbarkeit(), V::verfuegbar);
        QCOMPARE(f.modellAbfragen(), vorher + 1);
    }

    // A server that takes the request and never answers is there, but silent, after 5 s on the clock.
    void stummerServer()
    {
        FakeSprachmodellServer f;
        f.modellAntwort = FakeHttpServer::Antwort::nie();
        adresseSetzen(f.adresse());
        LokalerModellServer s(m_uhr);
        // The query must have reached the server before the clock is wound; after that 4900 ms and
        // 100 ms add up to exactly the limit of 5000 ms.
        QTRY_COMPARE(f.modellAbfragen(), 1);
        m_uhr.vorspulen(4900ms);
        // Gives a limit that ran out too early the chance to change the state before the
        // comparison; without this turn of the loop the line below would hold in any case.
        QCoreApplication::processEvents();
        QCOMPARE(s.verfuegbarkeit(), V::ungeprueft);
        m_uhr.vorspulen(100ms);
        QTRY_COMPARE(s.verfuegbarkeit(), V::antwortetNicht);
    }

    // "Verbindung prüfen" tells the true cause: a server that wants a key is no wrong address, one
    // that answers only after 20 s is running, and only where nothing listens is it to be started.
    void verbindungPruefenSagtDenGrund_data()
    {
        QTest::addColumn<int>("lage"); // 401, 20000: answers after 20 s, 0: nothing listens
        QTest::addColumn<QString>("grund");
        QTest::addRow("schlüssel verlangt")
            << 401
            << u"Der lokale Sprachmodell-Server verlangt einen API-Schlüssel, Wortfang sendet keinen — den Server ohne "
               u"Schlüsselschutz starten."_s;
        QTest::addRow("antwortet nach 20 s")
            << 20000
            << u"Der lokale Sprachmodell-Server nimmt die Verbindung an, antwortet aber nicht innerhalb von 5 Sekunden "
               u"— er ist beschäftigt oder hängt; gleich noch einmal prüfen oder den Server neu starten."_s;
        QTest::addRow("niemand da")
            << 0
            << u"Lokales Sprachmodell nicht erreichbar — Server starten oder das Feld „Adresse“ "
               u"unter Einstellungen → Politur prüfen."_s;
    }

    // Two checks run in each row: the one the new address starts by itself and the one
    // jetztPruefen() makes for the user. The reason compared at the end is the result of the
    // second.
    void verbindungPruefenSagtDenGrund()
    {
        QFETCH(int, lage);
        QFETCH(QString, grund);
        FakeSprachmodellServer f;
        if (lage == 401) {
            f.modellAntwort = FakeHttpServer::Antwort::json(401, R"({"error":{"message":"Invalid API Key"}})");
        } else if (lage == 20000) {
            // The empty list in this answer never counts, because both checks reach their 5 s
            // limit on the test clock before it is sent.
            FakeHttpServer::Antwort spaet = FakeHttpServer::Antwort::json(200, R"({"object":"list","data":[]})");
            spaet.verzoegerungMs = 20000;
            f.modellAntwort = spaet;
        }
        adresseSetzen(lage == 0 ? totesZiel() : f.adresse());
        LokalerModellServer s(m_uhr);
        LocalPolishService::ModellErsatz ersatz(s);
        // The first check of the address, then the user's.
        if (lage == 20000) {
            // The first check has to run into its own limit here; otherwise the state would stay
            // at ungeprueft and the wait below would fail.
            QTRY_COMPARE(f.modellAbfragen(), 1);
            m_uhr.vorspulen(5s);
        }
        QTRY_VERIFY(s.verfuegbarkeit() != V::ungeprueft);
        // The outer optional says whether the coroutine has finished, the inner one is what
        // jetztPruefen() returned. With a single level, "still running" and "no reason given"
        // would look the same.
        std::optional<std::optional<QString>> ergebnis;
        // The target is passed as a parameter and not captured: parameters move into the
        // coroutine's frame, whereas captures live in the lambda object, which is gone after this
        // statement while the coroutine still waits. ergebnis must stay alive until it is filled,
        // which the wait below sees to.
        [](LokalerModellServer&, std::optional<std::optional<QString>>* e) -> QCoro::Task<> {
            *e = co_await LocalPolishService::jetztPruefen();
        }(s, &ergebnis);
        if (lage == 20000) {
            // The second query gets a limit of its own, counted from its own start, so the clock
            // is wound by another 5 s only once that query has arrived.
            QTRY_COMPARE(f.modellAbfragen(), 2);
            m_uhr.vorspulen(5s);
        }
        QTRY_VERIFY(ergebnis.has_value());
        QCOMPARE(*ergebnis, std::optional(grund));
    }

    // A refused connection is known without winding the clock, in contrast to the silent server,
    // which costs the full 5 s and ends as antwortetNicht.
    void verweigerterPort()
    {
        adresseSetzen(totesZiel());
        LokalerModellServer s(m_uhr);
        QTRY_COMPARE(s.verfuegbarkeit(), V::nichtErreichbar);
    }

    // A changed setting is checked at once: the reader never waits for it.
    void einstellungWirktSofort()
    {
        // The client is built before an address exists, so that the states below can only come
        // from its noticing the changed settings.
        LokalerModellServer s(m_uhr);
        QSignalSpy spy(&s, &Sprachmodell::verfuegbarkeitGeaendert);
        FakeSprachmodellServer f;
        adresseSetzen(f.adresse());
        QCOMPARE(s.verfuegbarkeit(), V::ungeprueft);
        QTRY_COMPARE(s.verfuegbarkeit(), V::verfuegbar);
        UserDefaults::standard().set(Einstellung::lokalesModellName.name(), u"fehlt"_s);
        QTRY_COMPARE(s.verfuegbarkeit(), V::modellUnbekannt);
        LocalPolishService::ModellErsatz ersatz(s);
        QCOMPARE(LocalPolishService::nichtVerfuegbarGrund(),
                 u"Der lokale Sprachmodell-Server kennt das Modell „fehlt“ nicht — das Feld „Modell“ unter "
                 u"Einstellungen → Politur prüfen."_s);
        UserDefaults::standard().set(Einstellung::lokalesModellAdresse.name(), QString());
        // Clearing the address works without a turn of the event loop, and the timer of the
        // periodic recheck goes with it.
        QCOMPARE(s.verfuegbarkeit(), V::keineAdresse);
        QCOMPARE(m_uhr.laufendeWecker(), 0);
        // The four changes expected at least are ungeprueft, verfuegbar, modellUnbekannt and
        // keineAdresse. More are allowed, since the new model name may pass through ungeprueft
        // once again.
        QVERIFY(spy.count() >= 4);
    }

    // One request: the session as system message and example turns, the prompt last, greedy.
    void anfrage()
    {
        FakeSprachmodellServer f;
        f.standard = FakeSprachmodellServer::text(u"Hallo Welt."_s);
        adresseSetzen(f.adresse(), u"testmodell"_s);
        LokalerModellServer s(m_uhr);
        QTRY_COMPARE(s.verfuegbarkeit(), V::verfuegbar);
        // The session holds the instruction and pairs of raw and cleaned text. Each pair becomes a
        // user and an assistant turn, so one pair makes 1 + 2 + 1 = 4 messages together with the
        // system message and the prompt.
        const LocalPolishService::Sitzung sitzung{u"Anweisung"_s, {{u"roh eins"_s, u"Sauber eins."_s}}};
        const auto antwort =
            QCoro::waitFor(s.antworten(sitzung, u"hallo welt"_s, LocalPolishService::optionen(), Abbruch::nie()));
        QCOMPARE(antwort.value(), (Modellantwort{u"Hallo Welt."_s, u"stop"_s}));
        const QJsonObject koerper = f.chatAnfragen().first();
        QCOMPARE(koerper[u"model"_s].toString(), u"testmodell"_s);
        QCOMPARE(koerper[u"temperature"_s].toDouble(), 0.0);
        QCOMPARE(koerper[u"top_k"_s].toInt(), 1);
        QVERIFY(koerper.contains(u"seed"_s));
        // The default of true makes a missing field fail as well: "stream" must be sent, and as
        // false, because the answer is read as one JSON body.
        QCOMPARE(koerper[u"stream"_s].toBool(true), false);
        // No length limit goes out with a real request, since a cut answer would be no use. Only
        // the prewarm sets max_tokens.
        QVERIFY(!koerper.contains(u"max_tokens"_s));
        const QJsonArray n = koerper[u"messages"_s].toArray();
        QCOMPARE(n.size(), 4);
        QCOMPARE(n[0][u"role"_s].toString(), u"system"_s);
        QCOMPARE(n[0][u"content"_s].toString(), u"Anweisung"_s);
        QCOMPARE(n[1][u"role"_s].toString(), u"user"_s);
        QCOMPARE(n[1][u"content"_s].toString(), u"roh eins"_s);
        QCOMPARE(n[2][u"role"_s].toString(), u"assistant"_s);
        QCOMPARE(n[2][u"content"_s].toString(), u"Sauber eins."_s);
        QCOMPARE(n[3][u"content"_s].toString(), u"hallo welt"_s);
        QCOMPARE(f.server.anfragen().last().kopf("Content-Type"), "application/json");
    }

    // Right after the start or a change of the address, before the first check has named a model,
    // a request and a prewarm wait for it: no "model": "" goes out, which a server that needs the
    // name refuses.
    void ersteAnfrageWartetAufDiePruefung_data()
    {
        QTest::addColumn<QStringList>("modelle");
        QTest::addColumn<bool>("wechsel");   // the address changes after a first check elsewhere
        QTest::addColumn<QString>("modell"); // the name sent; empty: nothing sent
        QTest::addRow("nach dem start") << QStringList{u"a"_s, u"b"_s} << false << u"a"_s;
        QTest::addRow("nach adresswechsel") << QStringList{u"c"_s} << true << u"c"_s;
        QTest::addRow("server ohne modell") << QStringList() << false << QString();
    }

    void ersteAnfrageWartetAufDiePruefung()
    {
        QFETCH(QStringList, modelle);
        QFETCH(bool, wechsel);
        QFETCH(QString, modell);
        FakeSprachmodellServer f;
        f.modelle = modelle;
        f.standard = FakeSprachmodellServer::text(u"Hallo."_s);
        // Stands for the address used before the change. It keeps its default list, whose model is
        // testmodell, so a name or a request carried over from it would be noticed.
        FakeSprachmodellServer vorher;
        adresseSetzen(wechsel ? vorher.adresse() : f.adresse());
        LokalerModellServer s(m_uhr);
        if (wechsel) {
            QTRY_COMPARE(s.verfuegbarkeit(), V::verfuegbar);
            QCOMPARE(s.modellName(), u"testmodell"_s);
            adresseSetzen(f.adresse());
        }
        QCOMPARE(s.verfuegbarkeit(), V::ungeprueft);
        // Prewarm and request are both started while no model name is known. Neither is dropped:
        // they go out once the check has named a model, which is why two chat requests are
        // expected further down.
        s.vorwaermen({u"Anweisung"_s, {}});
        const auto antwort = QCoro::waitFor(s.antworten({}, u"x"_s, {}, Abbruch::nie()));
        if (modell.isEmpty()) {
            // A list without entries ends the wait with a failure and not with a request: the
            // check did succeed, but left no name to send.
            QCOMPARE(antwort.error().art, Sprachmodell::Fehler::Art::nichtVerfuegbar);
            QCOMPARE(s.verfuegbarkeit(), V::keinModell);
            QVERIFY(f.chatAnfragen().isEmpty());
            return;
        }
        QCOMPARE(antwort.value().text, u"Hallo."_s);
        // The prewarm is not awaited, so it may reach the server later than the answer to the
        // request comes back; hence the repeated comparison.
        QTRY_COMPARE(f.chatAnfragen().size(), 2);
        for (const QJsonObject& koerper : f.chatAnfragen())
            QCOMPARE(koerper[u"model"_s].toString(), modell);
        QVERIFY(vorher.chatAnfragen().isEmpty());
    }

    // The wait ends with the check's own limit when the server stays silent.
    void wartenEndetMitDerPruefung()
    {
        FakeSprachmodellServer f;
        f.modellAntwort = FakeHttpServer::Antwort::nie();
        adresseSetzen(f.adresse());
        LokalerModellServer s(m_uhr);
        // The call runs up to its wait for the check and returns. It must not be awaited yet: the
        // clock stands still until it is wound below, so waiting here would never end.
        auto anfrage = s.antworten({}, u"x"_s, {}, Abbruch::nie());
        QTRY_COMPARE(f.modellAbfragen(), 1);
        m_uhr.vorspulen(5s);
        const auto antwort = QCoro::waitFor(anfrage);
        QCOMPARE(antwort.error().art, Sprachmodell::Fehler::Art::nichtVerfuegbar);
        QCOMPARE(s.verfuegbarkeit(), V::antwortetNicht);
        QVERIFY(f.chatAnfragen().isEmpty());
    }

    // A failed request starts a check. The state changes at once only on the server's own word
    // about itself; one answer that broke off or came malformed leaves it to the check, so the next
    // segment still asks.
    void fehlerUndStand_data()
    {
        QTest::addColumn<int>("art"); // status, or -1 dropped, -2 not JSON, -3 broken off mid-body
        QTest::addColumn<int>("stand");
        QTest::addRow("laedt") << 503 << int(V::laedt);
        QTest::addRow("modell fehlt") << 404 << int(V::modellUnbekannt);
        QTest::addRow("serverfehler") << 500 << int(V::verfuegbar);
        QTest::addRow("abgebrochen") << -1 << int(V::verfuegbar);
        QTest::addRow("kein json") << -2 << int(V::verfuegbar);
        QTest::addRow("mitten im koerper") << -3 << int(V::verfuegbar);
    }

    // Three things follow in order: the failed request, the state it leaves, and a second request
    // that shows whether this state still lets anything through.
    void fehlerUndStand()
    {
        QFETCH(int, art);
        QFETCH(int, stand);
        FakeSprachmodellServer f;
        adresseSetzen(f.adresse());
        LokalerModellServer s(m_uhr);
        QTRY_COMPARE(s.verfuegbarkeit(), V::verfuegbar);
        // The check that follows answers slowly, so the state the failure set can be seen.
        f.modellAntwort = FakeHttpServer::Antwort::nie();
        if (art == -1) {
            f.standard = FakeSprachmodellServer::abgebrochen();
        } else if (art == -2) {
            f.standard = FakeHttpServer::Antwort::text(200, "<html>hallo</html>", "text/html");
        } else if (art == -3) {
            f.standard = FakeSprachmodellServer::text(u"Hallo Welt, wie geht es?"_s);
            f.standard->abbruchNach = 10;
        } else {
            // The body is the same for 503, 404 and 500, so the different states in the table come
            // from the status code alone.
            f.standard = FakeHttpServer::Antwort::json(art, "{\"error\":{\"message\":\"model 'x' not found\"}}");
        }
        const auto antwort = QCoro::waitFor(s.antworten({}, u"x"_s, {}, Abbruch::nie()));
        QVERIFY(!antwort);
        QCOMPARE(s.verfuegbarkeit(), V(stand));
        // Two queries in all: the one from the start and the one the failure set off. The second
        // never gets an answer, so the state below stays the one the failed request left.
        QTRY_COMPARE(f.modellAbfragen(), 2);
        // A request while the check runs goes out as long as the state allows it.
        const int vorher = int(f.chatAnfragen().size());
        QVERIFY(!QCoro::waitFor(s.antworten({}, u"y"_s, {}, Abbruch::nie())));
        // With 503 the state is laedt and the second request is turned down before the network, so
        // the count stays. With 500 the state is still verfuegbar, and the request goes out even
        // though it fails again.
        QCOMPARE(int(f.chatAnfragen().size()) > vorher, V(stand) == V::verfuegbar);
    }

    // An answer that never ends, at the network's full speed: no more than the cap is held, the
    // request fails naming it; a model list without end is no model server.
    void endloseAntwort_data()
    {
        QTest::addColumn<QByteArray>("endlos"); // the path answered without end
        QTest::addColumn<int>("stand");
        QTest::addRow("Modellliste") << QByteArray("/v1/models") << int(V::keinOpenAIServer);
        QTest::addRow("Chat") << QByteArray("/v1/chat/completions") << int(V::verfuegbar);
    }
    void endloseAntwort()
    {
        QFETCH(QByteArray, endlos);
        QFETCH(int, stand);
        // Only the path of the row gets the endless answer, the start of a JSON list followed by
        // the same entry over and over. The other path gets a short, closed list, so that the chat
        // row first reaches verfuegbar.
        EndlosServer server([endlos](const QByteArray&, const QByteArray& pfad) {
            if (pfad == endlos)
                return EndlosServer::Antwort::endlos("application/json", R"({"data":[)", R"({"id":"modell"},)");
            return EndlosServer::Antwort::fertig(200, "application/json", R"({"data":[{"id":"testmodell"}]})");
        });
        // Set up before the client is built, so that the growth covers everything the client holds
        // while it reads.
        const Speicherspitze spitze;
        if (!spitze.verfuegbar())
            QSKIP("no /proc/self/clear_refs to measure the peak");
        adresseSetzen(server.basis().toString());
        LokalerModellServer s(m_uhr);
        QTRY_COMPARE(s.verfuegbarkeit(), V(stand));
        if (endlos == "/v1/chat/completions") {
            const auto antwort = QCoro::waitFor(s.antworten({}, u"x"_s, {}, Abbruch::nie()));
            QVERIFY(!antwort);
            QCOMPARE(antwort.error().art, Sprachmodell::Fehler::Art::zuGross);
            QCOMPARE(antwort.error().text, u"Antwort größer als 2 MiB"_s);
        } else {
            QVERIFY(LogLeser::meldungen().contains(u"LocalPolish: /v1/models: Antwort größer als 2 MiB"_s));
        }
        const qint64 zuwachs = spitze.zuwachs();
        qInfo("peak growth %lld KiB, %lld KiB sent", zuwachs / 1024, server.gesendet() / 1024);
        // The bound is 2 * 1024 * 1024 = 2097152 bytes plus an allowance for whatever else the
        // process needs. Without a cap the growth would follow the amount sent, which the line
        // above prints beside it.
        QVERIFY2(zuwachs < 2 * 1024 * 1024 + Speicherspitze::spielraum, qPrintable(QString::number(zuwachs)));
    }

    // A server that answers a chat request with a redirect (to itself, without end; or away from
    // this machine): the request fails as what it is, and the log says so.
    void umleitungStattAntwort_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("ziel"); // empty: the same address
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("anfragen");
        const QString schleife = u"Umleitung im Kreis — nicht weiter gefolgt"_s;
        QTest::addRow("schleife 307") << 307 << QString() << schleife << 1;
        QTest::addRow("schleife 308") << 308 << QString() << schleife << 1;
        QTest::addRow("weg vom rechner") << 307 << u"http://192.0.2.7/v1/chat/completions"_s
                                         << u"Umleitung an eine andere Adresse verweigert"_s << 1;
    }
    void umleitungStattAntwort()
    {
        QFETCH(int, status);
        QFETCH(QString, ziel);
        QFETCH(QString, text);
        QFETCH(int, anfragen);
        FakeSprachmodellServer f;
        adresseSetzen(f.adresse());
        LokalerModellServer s(m_uhr);
        QTRY_COMPARE(s.verfuegbarkeit(), V::verfuegbar);
        FakeHttpServer::Antwort umleitung = FakeHttpServer::Antwort::text(status, {});
        umleitung.kopfzeilen.append(
            {"Location", ziel.isEmpty() ? f.server.adresse(u"/v1/chat/completions"_s).toEncoded() : ziel.toUtf8()});
        f.standard = umleitung;
        const auto antwort = QCoro::waitFor(s.antworten({}, u"x"_s, {}, Abbruch::nie()));
        QVERIFY(!antwort);
        QCOMPARE(antwort.error().art, Sprachmodell::Fehler::Art::umleitung);
        QCOMPARE(antwort.error().text, text);
        // A count of 1 shows that the redirect was not followed even once; the dictated text is
        // not sent a second time.
        QCOMPARE(int(f.chatAnfragen().size()), anfragen);
        // One request said nothing about the server: the check that follows finds it as before.
        QTRY_COMPARE(f.modellAbfragen(), 2);
        QCOMPARE(s.verfuegbarkeit(), V::verfuegbar);
    }

    // Nothing listens at the address any more: unreachable at once, and nothing more is sent.
    void verweigerteAnfrage()
    {
        // Held by pointer so that the server can be taken down in the middle of the test while the
        // client lives on.
        auto f = std::make_unique<FakeSprachmodellServer>();
        adresseSetzen(f->adresse());
        LokalerModellServer s(m_uhr);
        QTRY_COMPARE(s.verfuegbarkeit(), V::verfuegbar);
        f.reset();
        const auto antwort = QCoro::waitFor(s.antworten({}, u"x"_s, {}, Abbruch::nie()));
        QCOMPARE(antwort.error().art, Sprachmodell::Fehler::Art::keineVerbindung);
        QCOMPARE(s.verfuegbarkeit(), V::nichtErreichbar);
        // The two failures differ in kind: the first request tried to connect and was refused, the
        // second is turned down because of the state, without trying.
        QCOMPARE(QCoro::waitFor(s.antworten({}, u"x"_s, {}, Abbruch::nie())).error().art,
                 Sprachmodell::Fehler::Art::nichtVerfuegbar);
    }

    void abbruchBeendetDieAnfrage()
    {
        FakeSprachmodellServer f;
        f.standard = FakeHttpServer::Antwort::nie();
        adresseSetzen(f.adresse());
        LokalerModellServer s(m_uhr);
        QTRY_COMPARE(s.verfuegbarkeit(), V::verfuegbar);
        Abbruch abbruch;
        auto t = s.antworten({}, u"x"_s, {}, abbruch);
        // The cancellation has to meet a request that is under way, so the prompt must have
        // arrived first. Cancelled earlier, it might never have been sent.
        QTRY_COMPARE(f.prompts().size(), 1);
        abbruch.abbrechen();
        const auto antwort = QCoro::waitFor(t);
        QCOMPARE(antwort.error().art, Sprachmodell::Fehler::Art::abgebrochen);
        // The user's cancellation says nothing about the server, so unlike a refused connection it
        // leaves the state alone.
        QCOMPARE(s.verfuegbarkeit(), V::verfuegbar);
    }

    void vorwaermenIstEinToken()
    {
        FakeSprachmodellServer f;
        f.standard = FakeSprachmodellServer::text(u"."_s);
        adresseSetzen(f.adresse());
        LokalerModellServer s(m_uhr);
        QTRY_COMPARE(s.verfuegbarkeit(), V::verfuegbar);
        // The prewarm sends the session's instruction ahead of a dictation. Nobody reads its
        // answer, so one token is enough to make the server take in the prompt.
        s.vorwaermen({u"Anweisung"_s, {}});
        QTRY_COMPARE(f.chatAnfragen().size(), 1);
        QCOMPARE(f.chatAnfragen().first()[u"max_tokens"_s].toInt(), 1);
    }
};

// The class with Q_OBJECT is declared in a source file, so the generated moc code has to be
// included here, after the class is complete.
WORTFANG_TEST_MAIN(TestLokalerModellServer)
#include "tst_LokalerModellServer.moc"
