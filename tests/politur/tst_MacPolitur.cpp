/*
 * Runs the two entry points of MacPolitur, polieren for a dictation and bearbeiten for an edit of
 * selected text, against an HTTP server in the test process that plays the AI service. A case
 * stores the route and a key, prepares the answer, waits for the coroutine and compares text, flag
 * and message. The two fall back differently: a failed polish gives the text shaped by the rules,
 * a failed edit gives the selection unchanged. init() renews settings, keys and server and points
 * the service addresses at it, so it has to run before anything is sent. The cases on long texts
 * also watch Pruefstelle, where answers are judged, and whether the main loop keeps turning.
 */
#include "FakeSprachmodellServer.h"
#include "Faktenpaare.h"
#include "KIDienstAntworten.h"
#include "PoliturTestHilfen.h"
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestTresor.h"
#include "TestUhr.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/Keychain.h"
#include "grund/UserDefaults.h"
#include "politur/CleanupService.h"
#include "politur/LocalPolishService.h"
#include "politur/MacMotor.h"
#include "politur/MacPolitur.h"
#include "politur/Pruefstelle.h"
#include "politur/linux/LokalerModellServer.h"
#include "textregeln/MiniPolitur.h"
#include "textregeln/StilVorgabe.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTimer>

#include <memory>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using Antwort = FakeHttpServer::Antwort;
namespace K = KIDienstAntworten;
using namespace PoliturTestHilfen;

// Both types are columns of data tables below, and QTest carries table values by their meta type.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(MacPolitur)

namespace {

// The shared sentence as the rules of the chat-message mode shape it.
const QString nachRegeln = u"Ich komme morgen um drei ins büro und bringe die unterlagen mit."_s;

} // namespace

// The replaced key store stays in place for the whole run, while its entries, the settings and the
// server are new for each case. What a test changes beyond these it must put back itself.
class TestMacPolitur : public QObject {
    Q_OBJECT

    TestTresor m_tresor;
    // Holds the key store replacement from initTestCase() on. It is declared after m_tresor, which
    // it refers to, so it is destroyed before it.
    std::optional<Keychain::TresorErsatz> m_ersatz;

    // An invalid QVariant stands for a setting that is missing; the rows named "fehlt" rely on
    // that to reach the default.
    static void setzen(const QString& schluessel, const QVariant& wert)
    {
        UserDefaults::standard().set(schluessel, wert);
    }
    // Without a route given, the stored one decides. No style is passed, and the language is fixed
    // to German, so that the rules' result is the same on any machine. waitFor() turns the event
    // loop, so the server in this process can answer meanwhile.
    static MacPolitur::Ergebnis polieren(const QString& text, DictationMode modus,
                                         std::optional<MacPolitur> weg = std::nullopt)
    {
        return QCoro::waitFor(MacPolitur::polieren(text, modus, std::nullopt, weg, QStringLiteral("de-DE")));
    }

    // Renewed in init(), so the request counts in the tests start from zero.
    std::unique_ptr<FakeHttpServer> m_server;

    // Puts the key under the cloud account, the entry the own-key route reads. A test that does
    // not call this runs without a key.
    void schluessel(const QString& k) { m_tresor.eintraege.insert(Keychain::cloudKonto(), k.toUtf8()); }

private Q_SLOTS:
    void initTestCase() { m_ersatz.emplace(m_tresor); }
    void init()
    {
        standardLeeren();
        m_tresor.eintraege.clear();
        // Has to come before the loop below, which passes on the address of this server. The port
        // can differ each time, so the variables are set again for each case.
        m_server = std::make_unique<FakeHttpServer>();
        // Nothing of these tests may reach a real service.
        for (const char* v : {"WORTFANG_OPENAI_BASIS", "WORTFANG_GEMINI_BASIS", "WORTFANG_CHATGPT_BASIS",
                              "WORTFANG_OPENAI_ANMELDUNG_BASIS"})
            qputenv(v, m_server->basis().toString().toUtf8());
    }

    // Only the exact stored word selects an engine: "Apple" with a capital and "whisper " with a
    // trailing blank both end at the default, just as a missing value does.
    void motorAusDerEinstellung_data()
    {
        QTest::addColumn<QVariant>("wert");
        QTest::addColumn<int>("motor");
        QTest::addRow("fehlt") << QVariant() << int(MacMotor::appleLokal);
        QTest::addRow("whisper") << QVariant(QStringLiteral("whisper")) << int(MacMotor::whisperLokal);
        QTest::addRow("cloud") << QVariant(QStringLiteral("cloud")) << int(MacMotor::cloud);
        QTest::addRow("Großbuchstabe") << QVariant(QStringLiteral("Apple")) << int(MacMotor::appleLokal);
        QTest::addRow("Blank am Ende") << QVariant(QStringLiteral("whisper ")) << int(MacMotor::appleLokal);
    }

    void motorAusDerEinstellung()
    {
        QFETCH(QVariant, wert);
        QFETCH(int, motor);
        setzen(QStringLiteral("macMotor"), wert);
        QCOMPARE(MacMotor::aktuell(), MacMotor(MacMotor::Fall(motor)));
    }

    // The stored word for the own-key route is "key", not the name of its case. "byoKey" is
    // therefore an unknown value and falls back to the local route, which sends nothing to a cloud
    // service.
    void wegAusDerEinstellung_data()
    {
        QTest::addColumn<QVariant>("wert");
        QTest::addColumn<int>("weg");
        QTest::addRow("fehlt") << QVariant() << int(MacPolitur::fmLokal);
        QTest::addRow("key") << QVariant(QStringLiteral("key")) << int(MacPolitur::byoKey);
        QTest::addRow("chatgpt") << QVariant(QStringLiteral("chatgpt")) << int(MacPolitur::chatgpt);
        QTest::addRow("Fallname") << QVariant(QStringLiteral("byoKey")) << int(MacPolitur::fmLokal);
    }

    void wegAusDerEinstellung()
    {
        QFETCH(QVariant, wert);
        QFETCH(int, weg);
        setzen(QStringLiteral("macPolitur"), wert);
        QCOMPARE(MacPolitur::aktuell(), MacPolitur(MacPolitur::Fall(weg)));
    }

    void namen()
    {
        QCOMPARE(MacMotor(MacMotor::appleLokal).label(), QStringLiteral("Geräte-Erkennung"));
        QCOMPARE(MacMotor(MacMotor::whisperLokal).label(), QStringLiteral("Whisper lokal"));
        QCOMPARE(MacMotor(MacMotor::cloud).label(), QStringLiteral("Cloud (eigener Schlüssel)"));
        QCOMPARE(MacPolitur(MacPolitur::fmLokal).label(), QStringLiteral("Lokales Sprachmodell"));
        QCOMPARE(MacPolitur(MacPolitur::chatgpt).label(), QStringLiteral("ChatGPT-Abo"));
        // What setzen() writes must be the very word aktuell() understands, or the choice would be
        // lost on the next start; hence the stored text itself is compared.
        MacMotor::setzen(MacMotor::cloud);
        QCOMPARE(UserDefaults::standard().string(Einstellung::macMotor.name()), std::optional(QStringLiteral("cloud")));
        MacPolitur::setzen(MacPolitur::byoKey);
        QCOMPARE(UserDefaults::standard().string(Einstellung::macPolitur.name()), std::optional(QStringLiteral("key")));
    }

    // Builds up the stored entries step by step on one key store, so each check depends on what
    // was inserted before it.
    void bereitschaft()
    {
        QVERIFY(!MacPolitur::bereit(MacPolitur::chatgpt));
        m_tresor.eintraege.insert(QStringLiteral("chatgpt-refresh-token"), "token");
        QVERIFY(MacPolitur::bereit(MacPolitur::chatgpt));
        // The switch outranks the login: the token is still stored, yet the route is no longer
        // ready.
        setzen(QStringLiteral("labs.chatgptConnect"), false);
        QVERIFY(!MacPolitur::bereit(MacPolitur::chatgpt));
        // An ElevenLabs key serves only the recogniser.
        m_tresor.eintraege.insert(QStringLiteral("cloud-asr-api-key"), "sk_eleven");
        QVERIFY(!MacPolitur::bereit(MacPolitur::byoKey));
        m_tresor.eintraege.insert(QStringLiteral("cleanup-api-key"), "sk-openai");
        QVERIFY(MacPolitur::bereit(MacPolitur::byoKey));
        // The keys and logins inserted above do nothing for the local route; it has no server
        // address here and stays not ready.
        QVERIFY(!MacPolitur::bereit(MacPolitur::fmLokal));
    }

    // The routes in these rows have neither login nor key nor model. Any attempt to use them would
    // leave a message in the result, so its absence shows that the route was not tried.
    void rohUndLeerBleibenUnberuehrt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("modus");
        QTest::addColumn<int>("weg");
        QTest::addRow("roh über ChatGPT ohne Anmeldung")
            << "hallo welt" << int(DictationMode::raw) << int(MacPolitur::chatgpt);
        QTest::addRow("roh über das lokale Modell")
            << "hallo welt" << int(DictationMode::raw) << int(MacPolitur::fmLokal);
        QTest::addRow("leerer Text") << "" << int(DictationMode::note) << int(MacPolitur::byoKey);
    }

    void rohUndLeerBleibenUnberuehrt()
    {
        QFETCH(QString, text);
        QFETCH(int, modus);
        QFETCH(int, weg);
        const auto e = polieren(text, DictationMode(DictationMode::Fall(modus)), MacPolitur(MacPolitur::Fall(weg)));
        // Not polished and yet no message: nothing was meant to be polished, so there is nothing
        // to explain to the user.
        QCOMPARE(e, (MacPolitur::Ergebnis{text, false, std::nullopt}));
    }

    void routenOhneVerbindung_data()
    {
        QTest::addColumn<QVariant>("gespeichert");
        QTest::addColumn<bool>("token");
        QTest::addColumn<bool>("gesperrt"); // a locked keyring holds the key or the login
        QTest::addColumn<QString>("meldung");
        QTest::addRow("ChatGPT") << QVariant(QStringLiteral("chatgpt")) << false << false
                                 << "ChatGPT nicht verbunden — nur Regeln angewendet";
        QTest::addRow("ChatGPT angemeldet, aber aus der Ferne abgeschaltet")
            << QVariant(QStringLiteral("chatgpt")) << true << false
            << "ChatGPT nicht verbunden — nur Regeln angewendet";
        QTest::addRow("eigener Schlüssel") << QVariant(QStringLiteral("key")) << false << false
                                           << "Kein API-Schlüssel hinterlegt — nur Regeln angewendet";
        // A locked keyring is told as locked, never as a missing key or login.
        QTest::addRow("ChatGPT, Schlüsselbund gesperrt")
            << QVariant(QStringLiteral("chatgpt")) << true << true
            << "Schlüsselbund gesperrt (ChatGPT-Anmeldung nicht lesbar) — nur Regeln angewendet";
        QTest::addRow("eigener Schlüssel, Schlüsselbund gesperrt")
            << QVariant(QStringLiteral("key")) << false << true
            << "Schlüsselbund gesperrt (API-Schlüssel nicht lesbar) — nur Regeln angewendet";
    }

    void routenOhneVerbindung()
    {
        QFETCH(QVariant, gespeichert);
        QFETCH(bool, token);
        QFETCH(bool, gesperrt);
        QFETCH(QString, meldung);
        setzen(QStringLiteral("macPolitur"), gespeichert);
        // With a token stored, the connect switch gets the value of gesperrt. In the unlocked row
        // it is off, and that is why ChatGPT counts as not connected; in the locked row it is on,
        // so that the lock is the only thing in the way.
        if (token) {
            m_tresor.eintraege.insert(QStringLiteral("chatgpt-refresh-token"), "token");
            setzen(QStringLiteral("labs.chatgptConnect"), gesperrt);
        }
        // The entry exists, but the status makes the key store refuse to read it. That is how a
        // key behind a lock differs from a key that was never stored.
        if (gesperrt) {
            m_tresor.eintraege.insert(Keychain::cloudKonto(), "sk-gesperrt");
            m_tresor.status = TresorStatus::gesperrt;
        }
        // QCOMPARE leaves the function when it fails, so the status is put back by a guard and not
        // by a last line. init() clears only the entries; a lock left behind would spoil the tests
        // that follow.
        const auto entsperren = qScopeGuard([this] { m_tresor.status = TresorStatus::ok; });
        // A single blank is a text, so it reaches the route; the rules leave it as it is.
        const QList<std::pair<QString, QString>> texte{
            {u"hallo welt das ist ein test"_s, u"Hallo welt das ist ein test."_s}, {u" "_s, u" "_s}};
        // Both texts run through the same route and must carry the same message. The blank is
        // neither raw mode nor empty text, so it is not let past early the way those are.
        for (const auto& [text, regeln] : texte) {
            const auto e = polieren(text, DictationMode::message);
            QCOMPARE(e.poliert, false);
            QCOMPARE(e.meldung, std::optional(meldung));
            QCOMPARE(e.text, regeln);
        }
    }

    // Whatever keeps a cloud route from polishing, the dictation arrives shaped by the mode's
    // German rules and its style's form rules, never as the raw words.
    void wolkenwegFaelltAufRegeln_data()
    {
        // The expected text is what the rules make of the spoken words, with the spoken word
        // "Fragezeichen" turned into its mark. Mode and style decide about its shape, the cause of
        // the failure only about the message.
        QTest::addColumn<QString>("weg");
        QTest::addColumn<QString>("schluessel"); // empty: none stored
        QTest::addColumn<Antwort>("antwort");
        QTest::addColumn<int>("modus");
        QTest::addColumn<QVariant>("stil"); // the test bench's style; invalid: none
        QTest::addColumn<QString>("gesprochen");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("meldung");
        const QString hallo = u"Hallo Welt Fragezeichen"_s;
        const Antwort fehler500 = K::openAIFehler(500, u"server_error"_s, QString());
        QTest::addRow("Serverfehler") << "key"
                                      << "sk-test" << fehler500 << int(DictationMode::message) << QVariant() << hallo
                                      << "Hallo Welt?"
                                      << "KI-Dienst antwortete mit Fehler 500 — nur Regeln angewendet";
        QTest::addRow("Meta-Antwort") << "key"
                                      << "sk-test" << K::openAI(u"Als KI kann ich dabei nicht helfen."_s)
                                      << int(DictationMode::message) << QVariant() << hallo << "Hallo Welt?"
                                      << "KI antwortete statt zu bereinigen — nur Regeln angewendet";
        // The server error in this row is never fetched, since without a key no request goes out.
        // The message names the missing key and not the error.
        QTest::addRow("kein Schlüssel") << "key" << QString() << fehler500 << int(DictationMode::note) << QVariant()
                                        << hallo << "Hallo Welt?"
                                        << "Kein API-Schlüssel hinterlegt — nur Regeln angewendet";
        QTest::addRow("ChatGPT nicht verbunden") << "chatgpt" << QString() << fehler500 << int(DictationMode::aiPrompt)
                                                 << QVariant() << hallo << "Hallo Welt?"
                                                 << "ChatGPT nicht verbunden — nur Regeln angewendet";
        // The style handed in for this one call shapes the fallback too: the same words that give
        // "Hallo Welt?" above come out in lower case, although the mode is the same.
        QTest::addRow("Stil des Prüfstands") << "key"
                                             << "sk-test" << fehler500 << int(DictationMode::message)
                                             << QVariant(u"alles klein"_s) << hallo << "hallo welt?"
                                             << "KI-Dienst antwortete mit Fehler 500 — nur Regeln angewendet";
        QTest::addRow("Stil des eigenen Modus")
            << "key" << QString() << fehler500 << int(DictationMode::custom) << QVariant() << hallo << "hallo welt?"
            << "Kein API-Schlüssel hinterlegt — nur Regeln angewendet";
        // The e-mail mode lays out greeting, body and closing as paragraphs even without a model:
        // "hallo anna Komma" becomes a line of its own, and "viele grüße bernd" is split into
        // closing and name.
        QTest::addRow("E-Mail") << "key"
                                << "sk-test" << fehler500 << int(DictationMode::email) << QVariant()
                                << u"hallo anna Komma wie geht es dir Fragezeichen viele grüße bernd"_s
                                << u"Hallo Anna,\n\nwie geht es dir?\n\nViele Grüße\nBernd"_s
                                << "KI-Dienst antwortete mit Fehler 500 — nur Regeln angewendet";
    }

    void wolkenwegFaelltAufRegeln()
    {
        QFETCH(QString, weg);
        QFETCH(QString, schluessel);
        QFETCH(Antwort, antwort);
        QFETCH(int, modus);
        QFETCH(QVariant, stil);
        QFETCH(QString, gesprochen);
        QFETCH(QString, text);
        QFETCH(QString, meldung);
        // The fetched variable hides the method of the same name, which is why the call below goes
        // through this.
        if (!schluessel.isEmpty())
            this->schluessel(schluessel);
        // Stored in each row, but it may show only where the mode is custom. The message and note
        // rows still expect capitals, which proves that the stored style does not leak into them.
        setzen(u"customStyle"_s, u"alles klein"_s);
        m_server->antworten(antwort);
        const auto e = QCoro::waitFor(MacPolitur::polieren(
            gesprochen, DictationMode(DictationMode::Fall(modus)),
            stil.isValid() ? std::optional(stil.toString()) : std::nullopt, MacPolitur::aus(weg), u"de-DE"_s));
        QCOMPARE(e.text, text);
        QVERIFY(!e.poliert);
        QCOMPARE(e.meldung, std::optional(meldung));
    }

    // The local route: the rule road without a model, quietly when none is set up, with the reason
    // when one is set up but cannot answer; the model's text when it can.
    void lokalerWeg_data()
    {
        // The words in this column choose how the server is prepared before the client is built,
        // or, for "weg", taken away afterwards.
        QTest::addColumn<QString>("server"); // "": none set, "tot", "weg" (after its check), "fehler", "gut"
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("poliert");
        QTest::addColumn<std::optional<QString>>("meldung");
        using O = std::optional<QString>;
        // The rules' version can be told from the model's: the noun "welt" keeps its small letter
        // and the second sentence ends with a question mark, whereas the model's answer writes
        // "Welt" and a full stop.
        const QString regeln = QStringLiteral("Hallo welt? Wie geht es dir, alles gut?");
        QTest::addRow("kein server") << QString() << regeln << false << O();
        QTest::addRow("server aus") << QStringLiteral("tot") << regeln << false
                                    << O(QStringLiteral(
                                           "Lokales Sprachmodell nicht erreichbar — nur Regeln angewendet"));
        QTest::addRow("server geht weg") << QStringLiteral("weg") << regeln << false
                                         << O(QStringLiteral(
                                                "Lokales Sprachmodell nicht erreichbar — nur Regeln angewendet"));
        QTest::addRow("modell scheitert")
            << QStringLiteral("fehler") << regeln << false
            << O(QStringLiteral("KI-Politur auf dem Gerät fehlgeschlagen — nur Regeln angewendet"));
        QTest::addRow("modell poliert") << QStringLiteral("gut")
                                        << QStringLiteral("Hallo Welt? Wie geht es dir, alles gut.") << true << O();
    }

    void lokalerWeg()
    {
        QFETCH(QString, server);
        QFETCH(QString, text);
        QFETCH(bool, poliert);
        QFETCH(std::optional<QString>, meldung);
        TestUhr uhr;
        // Owned by pointer so that the row "weg" can destroy the server. The reference fake is
        // invalid from then on, so nothing after the reset may use it in that row.
        auto besitz = std::make_unique<FakeSprachmodellServer>();
        FakeSprachmodellServer& fake = *besitz;
        if (server == QStringLiteral("tot"))
            fake.modellAntwort = FakeSprachmodellServer::abgebrochen();
        else if (server == QStringLiteral("fehler"))
            fake.standard = FakeHttpServer::Antwort::json(500, R"({"error":{"message":"x"}})");
        if (server == QStringLiteral("gut")) {
            // The dictation reaches the model in two pieces, split at the spoken "Fragezeichen",
            // and each has its own answer. The first answer carries no mark; the question mark in
            // "Hallo Welt?" is put back when the pieces are joined.
            fake.antworten.insert(QStringLiteral("hallo welt"),
                                  FakeSprachmodellServer::text(QStringLiteral("Hallo Welt")));
            fake.antworten.insert(QStringLiteral("wie geht es dir Komma alles gut"),
                                  FakeSprachmodellServer::text(QStringLiteral("Wie geht es dir, alles gut.")));
        }
        if (!server.isEmpty())
            setzen(QStringLiteral("lokalesModellAdresse"), fake.adresse());
        LokalerModellServer modell(uhr);
        LocalPolishService::ModellErsatz ersatz(modell);
        // The first check has to be over. Without this the row "weg" would not show a server that
        // was found available and then vanished.
        QTRY_VERIFY(modell.verfuegbarkeit() != Sprachmodell::Verfuegbarkeit::ungeprueft);
        // Gone between its last check and this dictation: nothing listens at the address.
        if (server == QStringLiteral("weg"))
            besitz.reset();
        const auto e =
            polieren(QStringLiteral("hallo welt Fragezeichen wie geht es dir Komma alles gut"), DictationMode::message);
        QCOMPARE(e.text, text);
        QCOMPARE(e.poliert, poliert);
        QCOMPARE(e.meldung, meldung);
        // The server did run in this row, but its address was never stored, so it must not have
        // been asked even for its model list.
        if (server.isEmpty())
            QVERIFY(besitz->server.anfragen().isEmpty());
    }

    // Both places are replaced, not just the first, so a text that names the iOS settings twice is
    // right throughout.
    void systemeinstellungenStatt()
    {
        QCOMPARE(MacPolitur::systemeinstellungenStatt(
                     QStringLiteral("iOS-Einstellungen öffnen, dann iOS-Einstellungen schließen")),
                 QStringLiteral("Systemeinstellungen öffnen, dann Systemeinstellungen schließen"));
    }

    // The rows also fix the order of the checks. An empty instruction is reported before the
    // missing login, while a single blank counts as an instruction and gets as far as the missing
    // key.
    void bearbeiten_data()
    {
        QTest::addColumn<QVariant>("weg");
        QTest::addColumn<QString>("anweisung");
        QTest::addColumn<std::optional<QString>>("meldung");
        using O = std::optional<QString>;
        QTest::addRow("leere Anweisung") << QVariant(QStringLiteral("chatgpt")) << ""
                                         << O(QStringLiteral("Keine Anweisung verstanden — nichts ersetzt."));
        QTest::addRow("lokales Modell")
            << QVariant() << "förmlicher"
            << O(QStringLiteral("Kein lokales Sprachmodell eingerichtet — Adresse eines lokalen Sprachmodell-Servers "
                                "im Feld „Adresse“ unter Einstellungen → Politur eintragen."));
        QTest::addRow("ChatGPT") << QVariant(QStringLiteral("chatgpt")) << "förmlicher"
                                 << O(QStringLiteral("ChatGPT nicht verbunden — nichts ersetzt."));
        QTest::addRow("Schlüssel") << QVariant(QStringLiteral("key")) << " "
                                   << O(QStringLiteral("Kein API-Schlüssel hinterlegt — nichts ersetzt."));
    }

    void bearbeiten()
    {
        QFETCH(QVariant, weg);
        QFETCH(QString, anweisung);
        QFETCH(std::optional<QString>, meldung);
        setzen(QStringLiteral("macPolitur"), weg);
        const auto e = QCoro::waitFor(MacPolitur::bearbeiten(QStringLiteral("Hallo Anna"), anweisung));
        // The selection comes back as it was, with the flag false. A caller that replaces text
        // only when the flag is set leaves the user's document alone.
        QCOMPARE(e, (MacPolitur::Bearbeitung{QStringLiteral("Hallo Anna"), false, meldung}));
    }
    void hindernisse()
    {
        using Art = MacPolitur::Hindernis::Art;
        // value() throws when there is no obstacle, so this helper fits only routes that are
        // expected to be blocked. The free ones are checked with a negation further down.
        const auto art = [](MacPolitur w) { return MacPolitur::hindernis(w).value().art; };
        QCOMPARE(art(MacPolitur::fmLokal), Art::lokalesModell);
        QCOMPARE(art(MacPolitur::chatgpt), Art::chatgptNichtVerbunden);
        QCOMPARE(art(MacPolitur::byoKey), Art::keinSchluessel);
        // A key of another form than the "sk-" ones in the other tests; it clears the obstacle of
        // the own-key route just the same.
        schluessel(u"AIzaGoogle"_s);
        m_tresor.eintraege.insert(u"chatgpt-refresh-token"_s, "token");
        QVERIFY(!MacPolitur::hindernis(MacPolitur::byoKey));
        QVERIFY(!MacPolitur::hindernis(MacPolitur::chatgpt));
        // An access token alone is no login.
        m_tresor.eintraege.remove(u"chatgpt-refresh-token"_s);
        m_tresor.eintraege.insert(u"chatgpt-access-token"_s, "zugang");
        QCOMPARE(art(MacPolitur::chatgpt), Art::chatgptNichtVerbunden);
    }

    // The same answer is fetched twice, first with the route given and then with the stored one,
    // so two requests at the end mean one for each polish and no repetition.
    void polierenMitSchluessel()
    {
        schluessel(u"sk-test"_s);
        m_server->antworten(K::openAI(poliert));
        QCOMPARE(polieren(satz, DictationMode::note, MacPolitur::byoKey),
                 (MacPolitur::Ergebnis{poliert, true, std::nullopt}));
        // The stored route when none is given.
        setzen(u"macPolitur"_s, u"key"_s);
        QCOMPARE(polieren(satz, DictationMode::message).text, poliert);
        QCOMPARE(m_server->anfragen().size(), 2);
    }

    // Each row pairs one way an answer can go wrong with the words the user reads. The cause is
    // named as precisely as it is known; answers that cannot be read or that changed a fact share
    // the general message.
    void polierMeldungen_data()
    {
        QTest::addColumn<Antwort>("antwort");
        QTest::addColumn<QString>("meldung");
        QTest::addRow("Schlüssel abgelehnt")
            << K::openAIFehler(401, u"invalid_request_error"_s, u"invalid_api_key"_s)
            << u"Schlüssel ungültig — in den Einstellungen testen — nur Regeln angewendet"_s;
        QTest::addRow("Tageslimit") << K::openAIFehler(429, u"requests"_s, u"rate_limit_exceeded"_s)
                                    << u"Tageslimit erreicht — später erneut — nur Regeln angewendet"_s;
        QTest::addRow("Serverfehler") << K::openAIFehler(500, u"server_error"_s, QString())
                                      << u"KI-Dienst antwortete mit Fehler 500 — nur Regeln angewendet"_s;
        // Status and JSON are in order here, but blanks are no text: an answer is judged after
        // trimming, or the dictation would be replaced by nothing.
        QTest::addRow("nur Leerzeichen") << K::openAI(u"   "_s)
                                         << u"KI-Dienst lieferte kein Ergebnis — nur Regeln angewendet"_s;
        QTest::addRow("Meta-Antwort") << K::openAI(u"Als KI kann ich dabei nicht helfen."_s)
                                      << u"KI antwortete statt zu bereinigen — nur Regeln angewendet"_s;
        QTest::addRow("kein JSON") << Antwort::text(200, "Wartungsarbeiten")
                                   << u"KI-Politur fehlgeschlagen — nur Regeln angewendet"_s;
        Antwort weg;
        weg.art = Antwort::Art::abbrechen;
        QTest::addRow("keine Antwort") << weg << u"Keine Verbindung zum KI-Dienst — nur Regeln angewendet"_s;
        // The service answered, but nothing to take: told as what came, never as the network.
        Antwort riesig = Antwort::json(200, QByteArray(3 * 1024 * 1024, 'x'));
        riesig.art = Antwort::Art::langsam;
        QTest::addRow("zu groß") << riesig << u"KI-Dienst schickte eine zu große Antwort — nur Regeln angewendet"_s;
        Antwort umleitung = Antwort::text(307, "");
        umleitung.kopfzeilen.append(
            qMakePair(QByteArray("Location"), QByteArray("http://192.0.2.7/v1/chat/completions")));
        QTest::addRow("Umleitung weg")
            << umleitung << u"KI-Dienst schickte eine Umleitung statt einer Antwort — nur Regeln angewendet"_s;
        // Cut off by the service: half a polish is no polish.
        QTest::addRow("abgeschnitten") << K::openAI(u"Ich komme morgen um drei ins Büro und"_s, u"length"_s)
                                       << u"Politur unvollständig — nur Regeln angewendet"_s;
        QTest::addRow("vom Filter beendet")
            << K::openAI(poliert, u"content_filter"_s) << u"Politur unvollständig — nur Regeln angewendet"_s;
        // The sentence is fluent and of the right length, but "drei" has become "vier". A time
        // that is wrong without anyone noticing is worse than a text shaped only by rules.
        QTest::addRow("Zahl geändert") << K::openAI(
                                              u"Ich komme morgen um vier ins Büro und bringe die Unterlagen mit."_s)
                                       << u"KI-Politur fehlgeschlagen — nur Regeln angewendet"_s;
        // Once the thinking is taken out nothing is left, so this is told as an empty result, in
        // the same words as the row of blanks.
        QTest::addRow("nur Denken") << K::openAI(u"<think>Der Nutzer kommt morgen ins Büro.</think>"_s)
                                    << u"KI-Dienst lieferte kein Ergebnis — nur Regeln angewendet"_s;
    }

    void polierMeldungen()
    {
        QFETCH(Antwort, antwort);
        QFETCH(QString, meldung);
        schluessel(u"sk-test"_s);
        m_server->antworten(antwort);
        // The fallback text is the same in each row; only the message depends on what went wrong.
        QCOMPARE(polieren(satz, DictationMode::message, MacPolitur::byoKey),
                 (MacPolitur::Ergebnis{nachRegeln, false, meldung}));
    }

    // The numbers and negations of the dictation are facts on the own-key route too: an answer
    // that changed or dropped one gives the rule polish; one that only writes them differently
    // goes out. Not retried: the model was asked and answered.
    void fakten_data()
    {
        QTest::addColumn<QString>("gesprochen");
        QTest::addColumn<QString>("antwort");
        QTest::addColumn<bool>("erhalten");
        // The cases come from a table in a shared header, so one added there is run here as well.
        // Their names appear as row names in the test output.
        for (const Faktenfall& f : faktenFaelle())
            QTest::addRow("%s", f.name) << f.gesprochen << f.antwort << f.erhalten;
    }

    void fakten()
    {
        QFETCH(QString, gesprochen);
        QFETCH(QString, antwort);
        QFETCH(bool, erhalten);
        schluessel(u"sk-test"_s);
        m_server->antworten(K::openAI(antwort));
        const MacPolitur::Ergebnis e = polieren(gesprochen, DictationMode::message, MacPolitur::byoKey);
        // A kept answer must go out word for word, without the rules touching it again. A refused
        // one leaves no trace: the text is made from the spoken words, not from the answer.
        if (erhalten)
            QCOMPARE(e, (MacPolitur::Ergebnis{antwort, true, std::nullopt}));
        else
            QCOMPARE(e, (MacPolitur::Ergebnis{PoliturNachbereitung::miniPoliturSaetze(gesprochen, u"de-DE"_s), false,
                                              u"KI-Politur fehlgeschlagen — nur Regeln angewendet"_s}));
        // Holds for both outcomes. A refused answer does not send the dictation out a second time,
        // which would cost the user time and a paid request.
        QCOMPARE(m_server->anfragen().size(), 1);
    }

    // A sample of the generated pairs through the real dispatch on this route: no changed fact goes
    // out, under 2 % of the faithful answers are turned down.
    void erzeugtePaare()
    {
        schluessel(u"sk-test"_s);
        // The callback takes one pair through the whole route and returns true only if the model's
        // text went out unchanged. An answer that was replaced by the rules' text counts as turned
        // down.
        const Faktenpaare::Bilanz b =
            Faktenpaare::bilanz(Faktenpaare::stichprobe(8), [this](const Faktenpaare::Paar& p) {
                // Set anew for each pair, since the server has to give the answer that belongs to
                // these spoken words.
                m_server->antworten(K::openAI(p.antwort));
                const MacPolitur::Ergebnis e = polieren(p.gesprochen, DictationMode::message, MacPolitur::byoKey);
                return e.poliert && e.text == p.antwort;
            });
        Faktenpaare::melden(b, u"eigener Schlüssel"_s);
        QCOMPARE(b.durchgelassen.size(), 0);
        // The two limits pull against each other: refusing everything would meet the line above,
        // and letting everything through would meet this one. Only together do they pin the check
        // down.
        QVERIFY2(b.ablehnQuote() < 2.0, qPrintable(b.zeile(u"eigener Schlüssel"_s)));
    }

    // An answer far longer than the dictation went round again; an e-mail with its dictated frame
    // did not.
    void schleife_data()
    {
        QTest::addColumn<bool>("mail");
        QTest::addColumn<QString>("gesprochen");
        QTest::addColumn<QString>("antwort");
        QTest::addColumn<bool>("geht");
        for (const Schleifenfall& f : schleifenFaelle())
            QTest::addRow("%s", f.name) << f.mail << f.gesprochen << f.antwort << f.geht;
    }

    void schleife()
    {
        QFETCH(bool, mail);
        QFETCH(QString, gesprochen);
        QFETCH(QString, antwort);
        QFETCH(bool, geht);
        schluessel(u"sk-test"_s);
        m_server->antworten(K::openAI(antwort));
        // The mode is part of the case, because a dictated greeting and closing make an e-mail
        // longer without the model having repeated itself.
        const DictationMode modus = mail ? DictationMode::email : DictationMode::message;
        const MacPolitur::Ergebnis e = polieren(gesprochen, modus, MacPolitur::byoKey);
        QCOMPARE(e.poliert, geht);
        // When the row is refused, the text is again made from the spoken words; no shortened form
        // of the answer is tried.
        QCOMPARE(e.text, geht ? antwort : PoliturNachbereitung::miniPoliturSaetze(gesprochen, u"de-DE"_s));
    }

    // A model that went on for a megabyte: its answer is read and judged off the main thread, whose
    // loop keeps turning all the while (the hotkeys, the overlay, a discard are served), and it
    // ends as the rules' work, since it is none of the dictation.
    void megabyteAntwort_data()
    {
        QTest::addColumn<QString>("antwort");
        const auto wiederholt = [](QString text, const QString& stueck) {
            // Appends until a million characters are reached. "Hallo Welt? 1" has 13, so 499994
            // pieces of two characters bring it to 1000001; the other two rows end at the same
            // length. Each is one unbroken chain of digits and separators, the costliest shape for
            // a search for numbers.
            while (text.size() < 1'000'000)
                text += stueck;
            return text;
        };
        QTest::addRow("Hallo Welt 1.1.1") << wiederholt(u"Hallo Welt? 1"_s, u".1"_s);
        QTest::addRow("12,12,12") << wiederholt(u"12"_s, u",12"_s);
        QTest::addRow("1:1:1") << wiederholt(u"1"_s, u":1"_s);
    }

    void megabyteAntwort()
    {
        QFETCH(QString, antwort);
        schluessel(u"sk-test"_s);
        m_server->antworten(K::openAI(antwort));
        const QString gesprochen = u"wir treffen uns um halb drei mit zwanzig leuten"_s;
        bool gedreht = false;
        QTimer takt;
        // The timer can fire only when the main loop turns, and it looks at the count of running
        // checks at that moment. gedreht therefore becomes true only if a tick fell into the time
        // of the check, not while the answer was still on its way.
        connect(&takt, &QTimer::timeout, this,
                [&gedreht] { gedreht = gedreht || Pruefstelle::gemeinsam().laufend() > 0; });
        takt.start(1);
        const MacPolitur::Ergebnis e = polieren(gesprochen, DictationMode::message, MacPolitur::byoKey);
        takt.stop();
        // Without this the test would also pass if the answer were judged on the main thread, just
        // with a frozen interface in between.
        QVERIFY2(gedreht, "the main loop stood still while the answer was judged");
        // Turned down as a meta answer or for the facts it lost: the rules' polish with its message.
        QCOMPARE(e.poliert, false);
        QCOMPARE(e.text, PoliturNachbereitung::miniPoliturSaetze(gesprochen, u"de-DE"_s));
        QVERIFY(e.meldung.has_value());
    }

    // A long run behind the dictation, with numbers or without any: turned down by its length in
    // characters, the rules' polish goes out.
    void anhang_data() { anhangTabelle(); }

    // The table is shared with other tests; here the whole result is compared, so the message has
    // to be the general one and not that of a meta answer.
    void anhang()
    {
        QFETCH(QString, gesprochen);
        QFETCH(QString, antwort);
        schluessel(u"sk-test"_s);
        m_server->antworten(K::openAI(antwort));
        QCOMPARE(polieren(gesprochen, DictationMode::message, MacPolitur::byoKey),
                 (MacPolitur::Ergebnis{PoliturNachbereitung::miniPoliturSaetze(gesprochen, u"de-DE"_s), false,
                                       u"KI-Politur fehlgeschlagen — nur Regeln angewendet"_s}));
        QCOMPARE(m_server->anfragen().size(), 1);
    }

    // The dispatch's 20 s on the project clock, and a discard that ends it at once.
    void zeitlimitUndVerwerfen()
    {
        TestUhr uhr;
        // Must be in place before the polish starts, since the dispatch measures its limit on this
        // clock. It is declared after uhr and so gives the clock up before uhr is destroyed.
        CleanupService::UhrErsatz ersatz(uhr);
        schluessel(u"sk-test"_s);
        m_server->antworten(Antwort::nie());

        std::optional<MacPolitur::Ergebnis> e;
        // The wait runs beside the test and puts the result into e when it comes. A plain
        // waitFor() would block here for good, as the server never answers and nobody would wind
        // the clock.
        nebenherWarten(
            MacPolitur::polieren(satz, DictationMode::message, std::nullopt, MacPolitur::byoKey, u"de-DE"_s, Abbruch()),
            &e);
        QTRY_COMPARE(m_server->anfragen().size(), 1);
        uhr.vorspulen(19900ms);
        // 20 ms of real time let a limit that ran out too early show itself. The clock stands at
        // 19900 ms, and the 100 ms below complete the 20000.
        QTest::qWait(20);
        QVERIFY(!e);
        uhr.vorspulen(100ms);
        QTRY_VERIFY(e.has_value());
        QCOMPARE(*e, (MacPolitur::Ergebnis{nachRegeln, false,
                                           u"Zeitlimit überschritten — Netz zu langsam — nur Regeln angewendet"_s}));

        const Abbruch verwerfen;
        // Emptied so that the wait further down can only be met by the second polish and not by
        // the result of the first.
        e.reset();
        nebenherWarten(
            MacPolitur::polieren(satz, DictationMode::message, std::nullopt, MacPolitur::byoKey, u"de-DE"_s, verwerfen),
            &e);
        // The count goes on from the first polish, so 2 means that the second request has arrived
        // and the discard will meet it under way.
        QTRY_COMPARE(m_server->anfragen().size(), 2);
        verwerfen.abbrechen();
        QTRY_VERIFY(e.has_value());
        QVERIFY(!e->poliert);
        // Time for a request that a retry might still send. The count below must stay at 2, since
        // a discarded dictation is not to be sent again.
        QTest::qWait(50);
        QCOMPARE(m_server->anfragen().size(), 2);
        // The discard also closes the connection, so that the service does not go on working for
        // an answer nobody wants.
        QTRY_COMPARE(m_server->offeneVerbindungen(), 0);
    }

    // An edit of a long selection, discarded while its answer is checked: nothing is replaced, its
    // check is asked to stop and stops, and the next dictation's polish is checked at once beside
    // it and goes out as the model's work (no time limit, no "Netz zu langsam").
    void verworfeneBearbeitungHaeltNichtsAuf()
    {
        setzen(u"macPolitur"_s, u"key"_s);
        schluessel(u"sk-test"_s);
        // Phone numbers, each written anew by the answer: every number of the selection is looked
        // for in the answer.
        QString auswahl;
        QString antwort;
        // Each round adds 27 characters to the selection, so 22223 rounds are needed, with the
        // numbers running from 2000000 to 2022222. They are all different, so no match can stand
        // in for another and the check has real work to do.
        for (int i = 0; auswahl.size() < 600'000; ++i) {
            auswahl += u"Ruf bitte 0171 %1 an. "_s.arg(2000000 + i);
            // The same digits without the blank after the prefix: no number is lost, each is only
            // written differently, so the check cannot stop early at a missing one.
            antwort += u"Ruf bitte 0171%1 an. "_s.arg(2000000 + i);
        }
        // The answers are given out in order, the first to the edit and the second to the polish
        // below. That polish must not send before the edit's request has been answered, or the two
        // would be swapped.
        m_server->skript({K::openAI(antwort), K::openAI(poliert)});

        const Abbruch verwerfen;
        std::optional<MacPolitur::Bearbeitung> bearbeitung;
        nebenherWarten(MacPolitur::bearbeiten(auswahl, u"Schreib die Nummern mit Bindestrich"_s, verwerfen),
                       &bearbeitung);
        // Ends when a check is running or when the edit is already done; the next line tells the
        // two apart, because an edit that has finished could no longer be discarded. The longer
        // limit leaves time to transfer and parse the large answer.
        QTRY_VERIFY_WITH_TIMEOUT(Pruefstelle::gemeinsam().laufend() > 0 || bearbeitung.has_value(), 30000);
        QVERIFY2(!bearbeitung.has_value(), "the check ended before it could be discarded");
        verwerfen.abbrechen();
        QTRY_VERIFY(bearbeitung.has_value());
        // No message comes with it: the user discarded the edit and needs no reason.
        QCOMPARE(*bearbeitung, (MacPolitur::Bearbeitung{auswahl, false, std::nullopt}));

        // Sent right after the discard, while the old check may still be winding down. If it had
        // to wait for that one, it would come late or end with the rules' text.
        const MacPolitur::Ergebnis e = polieren(satz, DictationMode::message, MacPolitur::byoKey);
        QCOMPARE(e, (MacPolitur::Ergebnis{poliert, true, std::nullopt}));
        // Asking a check to stop is not enough; the count falls to zero only when it has really
        // ended and no longer takes up a thread.
        QTRY_COMPARE(Pruefstelle::gemeinsam().laufend(), 0);
        QCOMPARE(m_server->anfragen().size(), 2);
    }

    // A recognised text of megabytes (a broken or hostile recogniser, within its cap) takes the rule
    // road on a thread of its own: the main loop keeps turning all the while, on the local route
    // without a model and after a cloud route that failed; what the rules make of it is unchanged.
    void langerTextHaeltDieHauptschleifeNicht_data()
    {
        QTest::addColumn<MacPolitur>("weg");
        QTest::addRow("lokal ohne Modell") << MacPolitur(MacPolitur::fmLokal);
        QTest::addRow("eigener Schlüssel gescheitert") << MacPolitur(MacPolitur::byoKey);
    }

    void langerTextHaeltDieHauptschleifeNicht()
    {
        QFETCH(MacPolitur, weg);
        // Built once for both rows. The sentence has 70 characters, so 57143 repetitions make
        // 4000010.
        static const QString text = [] {
            QString t;
            while (t.size() < 4'000'000)
                t += u"ich komme morgen um drei ins büro und bringe die unterlagen mit punkt "_s;
            return t;
        }();
        // Worked out on the main thread before the measurement starts, so that this long pass does
        // not count as a standstill of the loop.
        static const QString regeln = PoliturNachbereitung::miniPoliturSaetze(text, u"de-DE"_s);
        schluessel(u"sk-test"_s);
        // Only the own-key row fetches this error, and it is what sends that row to the rules. The
        // local row has no server address and takes the rules straight away.
        m_server->antworten(K::openAIFehler(500, u"server_error"_s, QString()));

        PoliturTestHilfen::Stillstandsmesser messer;
        const MacPolitur::Ergebnis e = polieren(text, DictationMode::message, weg);
        // Read directly after the polish, before the report is written and the long texts are
        // compared, which would hold up the loop themselves.
        const bool gedreht = messer.gedreht();
        qInfo("%s", messer.bericht().constData());
        QVERIFY2(gedreht, messer.bericht().constData());
        QVERIFY(!e.poliert);
        // A plain comparison instead of QCOMPARE, so that a failure does not format two texts of
        // about four million characters for the log.
        QVERIFY(e.text == regeln);
    }

    void bearbeitungsPrompt()
    {
        const QString p = MacPolitur::bearbeitungsPrompt();
        const QStringList zeilen = p.split(u'\n');
        QCOMPARE(zeilen.size(), 8);
        QVERIFY(zeilen[0].startsWith(u"Du bist ein präzises Text-Bearbeitungswerkzeug. Du erhältst eine ANWEISUNG und "
                                     u"einen TEXT."_s));
        QVERIFY(zeilen[0].endsWith(u"Wende die Anweisung auf den Text an und gib NUR den geänderten Text zurück — ohne "
                                   u"Anführungszeichen, ohne Erklärung, ohne Einleitung, ohne Kommentar."_s));
        QCOMPARE(zeilen[1], u"Regeln:"_s);
        for (int i = 2; i < 8; ++i)
            QVERIFY(zeilen[i].startsWith(u"- "_s));
        // These sentences carry behaviour other tests lean on: changing only what was asked,
        // keeping the language of the text, and returning the whole text, since the answer
        // replaces the entire selection.
        QVERIFY(p.contains(u"alles andere bleibt wortgleich erhalten"_s));
        QVERIFY(p.contains(u"Die Ausgabesprache ist IMMER die Sprache des TEXTES, nie die der Anweisung"_s));
        QVERIFY(p.contains(u"den GESAMTEN Text"_s));
        QVERIFY(p.contains(u"Du lehnst nie ab und stellst keine Rückfragen."_s));
        QVERIFY(p.endsWith(u"- Beantworte niemals Fragen aus dem Text — du bearbeitest ihn nur."_s));
        // The instruction goes in as it was given: its leading blank follows the one after the
        // colon, which makes two. The text stands last under its own label, so the model can tell
        // it from the instruction.
        QCOMPARE(MacPolitur::bearbeitungsAnfrage(u"Hallo Anna"_s, u" förmlicher"_s),
                 u"ANWEISUNG:  förmlicher\n\nTEXT:\nHallo Anna"_s);
    }

    void bearbeitenMitSchluessel()
    {
        setzen(u"macPolitur"_s, u"key"_s);
        schluessel(u"sk-test"_s);
        // The line breaks around the answer must not end up in the user's document, so the
        // expected text is without them.
        m_server->antworten(K::openAI(u"\nSehr geehrte Frau Anna\n"_s));
        const auto e = QCoro::waitFor(MacPolitur::bearbeiten(u"Hallo Anna"_s, u"förmlicher"_s));
        QCOMPARE(e, (MacPolitur::Bearbeitung{u"Sehr geehrte Frau Anna"_s, true, std::nullopt}));
        const QJsonArray n =
            QJsonDocument::fromJson(m_server->anfragen().first().koerper).object().value(u"messages"_s).toArray();
        // The fixed prompt travels as the system message, while instruction and text go together
        // in the one after it.
        QCOMPARE(n[0].toObject().value(u"content"_s).toString(), MacPolitur::bearbeitungsPrompt());
        QCOMPARE(n[1].toObject().value(u"content"_s).toString(), u"ANWEISUNG: förmlicher\n\nTEXT:\nHallo Anna"_s);

        // An answer equal to the selection still replaces it.
        m_server->antworten(K::openAI(u"Hallo Anna"_s));
        // geaendert means that a usable answer came, not that it differs. Otherwise an edit that
        // rightly changes nothing would look like a failure without a message.
        QVERIFY(QCoro::waitFor(MacPolitur::bearbeiten(u"Hallo Anna"_s, u"lass es so"_s)).geaendert);
    }

    void bearbeitenMeldungen_data()
    {
        QTest::addColumn<Antwort>("antwort");
        QTest::addColumn<QString>("meldung");
        // Trimmed, this answer is empty. Taking it would delete the user's selection, so it is
        // told as no result.
        QTest::addRow("nur Zeilenumbrüche") << K::openAI(u"\n\n"_s) << u"KI lieferte kein Ergebnis — nichts ersetzt."_s;
        QTest::addRow("Ablehnung") << K::openAI(u"Tut mir leid, das kann ich nicht."_s)
                                   << u"KI antwortete statt zu bearbeiten — nichts ersetzt."_s;
        // A refused permission is told as an invalid key, like the 401 of the polish table: in
        // both cases the key is what the user has to look at.
        QTest::addRow("Schlüssel") << K::openAIFehler(403, u"permission_error"_s, QString())
                                   << u"Schlüssel ungültig — in den Einstellungen testen — nichts ersetzt"_s;
        QTest::addRow("kein JSON") << Antwort::text(200, "Wartung")
                                   << u"KI-Bearbeitung fehlgeschlagen — nichts ersetzt"_s;
    }

    void bearbeitenMeldungen()
    {
        QFETCH(Antwort, antwort);
        QFETCH(QString, meldung);
        setzen(u"macPolitur"_s, u"key"_s);
        schluessel(u"sk-test"_s);
        m_server->antworten(antwort);
        // The selection contains a question, so an answer that replies to it instead of editing it
        // would be wrong as well; whatever goes wrong, it is returned to the letter.
        const auto e = QCoro::waitFor(MacPolitur::bearbeiten(u"Hallo Anna, wie geht es dir?"_s, u"förmlicher"_s));
        QCOMPARE(e, (MacPolitur::Bearbeitung{u"Hallo Anna, wie geht es dir?"_s, false, meldung}));
        // The edit sends once: no retry, no second key.
        QCOMPARE(m_server->anfragen().size(), 1);
    }

    // An edit's answer is judged the way a polish is: its thinking goes, a cut-off answer or one
    // that lost a number or a negation of the selection replaces nothing. What the instruction asks
    // to change, and a translation, may write them anew.
    void bearbeitenGeprueft_data()
    {
        QTest::addColumn<QString>("anweisung");
        QTest::addColumn<Antwort>("antwort");
        QTest::addColumn<QString>("ersetzt"); // empty: nothing replaced
        QTest::addColumn<QString>("meldung");
        // The faithful version changes the wording but keeps both facts of the selection, the 1250
        // and the "nicht". The refused rows each break one of the two.
        const QString foermlich = u"Die Rechnung über 1250 Euro ist noch nicht beglichen."_s;
        QTest::addRow("treu") << u"förmlicher"_s << K::openAI(foermlich) << foermlich << QString();
        // A refused edit says why.
        QTest::addRow("Betrag vertauscht")
            << u"förmlicher"_s << K::openAI(u"Die Rechnung über 1520 Euro ist noch nicht beglichen."_s) << QString()
            << u"KI hätte eine Zahl verloren oder verändert — nichts ersetzt."_s;
        QTest::addRow("Verneinung fehlt")
            << u"förmlicher"_s << K::openAI(u"Die Rechnung über 1250 Euro ist beglichen."_s) << QString()
            << u"KI hätte eine Verneinung verloren oder verändert — nichts ersetzt."_s;
        // The amount is kept, only the end is missing. The finish reason "length" decides, so a
        // translation cut off after "has" is not put in place of the whole sentence.
        QTest::addRow("abgeschnitten") << u"übersetze ins Englische"_s
                                       << K::openAI(u"The invoice for 1,250 euros has"_s, u"length"_s) << QString()
                                       << u"KI-Antwort unvollständig — nichts ersetzt."_s;
        // The 1250 is gone, but the instruction itself asks for 1300, so the loss is wanted.
        // "nicht" is still there, as the instruction says nothing about it.
        QTest::addRow("Betrag auf Anweisung")
            << u"setz den Betrag auf 1300 Euro"_s << K::openAI(u"Die Rechnung über 1300 Euro ist noch nicht bezahlt."_s)
            << u"Die Rechnung über 1300 Euro ist noch nicht bezahlt."_s << QString();
        // 1,250 with an English separator counts as the same amount as 1250, and "not" stands for
        // "nicht". Both facts live on in another language.
        QTest::addRow("übersetzt") << u"übersetze ins Englische"_s
                                   << K::openAI(u"The invoice for 1,250 euros has not been paid yet."_s)
                                   << u"The invoice for 1,250 euros has not been paid yet."_s << QString();
        QTest::addRow("Denken davor") << u"förmlicher"_s
                                      << K::openAI(u"<think>\nDer Nutzer will es förmlicher.\n</think>\n\n"_s +
                                                   foermlich)
                                      << foermlich << QString();
        QTest::addRow("nur Denken") << u"förmlicher"_s
                                    << K::openAI(u"<think>Der Nutzer will es förmlicher, ohne den Betrag.</think>"_s)
                                    << QString() << u"KI lieferte kein Ergebnis — nichts ersetzt."_s;
    }

    void bearbeitenGeprueft()
    {
        QFETCH(QString, anweisung);
        QFETCH(Antwort, antwort);
        QFETCH(QString, ersetzt);
        QFETCH(QString, meldung);
        const QString auswahl = u"Die Rechnung über 1250 Euro ist noch nicht bezahlt."_s;
        setzen(u"macPolitur"_s, u"key"_s);
        schluessel(u"sk-test"_s);
        m_server->antworten(antwort);
        const auto e = QCoro::waitFor(MacPolitur::bearbeiten(auswahl, anweisung));
        // For a refused row the message matters; for a taken one it has to be absent, so the empty
        // column is not compared there.
        if (ersetzt.isEmpty())
            QCOMPARE(e, (MacPolitur::Bearbeitung{auswahl, false, meldung}));
        else
            QCOMPARE(e, (MacPolitur::Bearbeitung{ersetzt, true, std::nullopt}));
    }

    // An instruction to shorten, delete or rephrase lets go of what it removes; a fact put in
    // another's place or a negation turned round replaces nothing, and the message says which.
    void bearbeitungsfaelle_data() { bearbeitungsTabelle(); }

    // The expected text comes from the table and not from the answer, so a row can tell a
    // replacement that was allowed from one that was not, with the reason in its last column.
    void bearbeitungsfaelle()
    {
        QFETCH(QString, auswahl);
        QFETCH(QString, anweisung);
        QFETCH(QString, antwort);
        QFETCH(QString, ersetzt);
        QFETCH(QString, meldung);
        setzen(u"macPolitur"_s, u"key"_s);
        schluessel(u"sk-test"_s);
        m_server->antworten(K::openAI(antwort));
        const auto e = QCoro::waitFor(MacPolitur::bearbeiten(auswahl, anweisung));
        if (ersetzt.isEmpty())
            QCOMPARE(e, (MacPolitur::Bearbeitung{auswahl, false, meldung}));
        else
            QCOMPARE(e, (MacPolitur::Bearbeitung{ersetzt, true, std::nullopt}));
    }

    // The user's own mode on this route: what its style sentence asks to leave out may go; a loop,
    // an answer cut off, another number or a negation turned round is not the polish.
    void eigenerModus_data()
    {
        // The style sentence is part of each case, since the same omission can be asked for by one
        // style and be a loss under another.
        QTest::addColumn<QString>("stil");
        QTest::addColumn<QString>("gesprochen");
        QTest::addColumn<QString>("antwort");
        QTest::addColumn<QString>("ende");
        QTest::addColumn<bool>("geht");
        for (const Eigenmodusfall& f : eigenmodusFaelle())
            QTest::addRow("%s", f.name) << f.stil << f.gesprochen << f.antwort << f.ende << f.geht;
    }

    void eigenerModus()
    {
        QFETCH(QString, stil);
        QFETCH(QString, gesprochen);
        QFETCH(QString, antwort);
        QFETCH(QString, ende);
        QFETCH(bool, geht);
        // The custom mode reads its style from the settings, so it has to be stored before the
        // polish starts; polieren() here hands over none.
        setzen(Einstellung::customStyle.name(), stil);
        schluessel(u"sk-test"_s);
        // An empty column stands for an ordinary end. Other values give the service's reason for
        // stopping, such as "length" for an answer cut off.
        m_server->antworten(K::openAI(antwort, ende.isEmpty() ? u"stop"_s : ende));
        const MacPolitur::Ergebnis e = polieren(gesprochen, DictationMode::custom, MacPolitur::byoKey);
        QCOMPARE(e.poliert, geht);
        // The fallback takes the style into account as well, unlike the plain rule polish used in
        // the tests above: what the user's own mode says about form holds even without the model.
        QCOMPARE(e.text, geht ? antwort
                              : LocalPolishService::regelPolitur(gesprochen, DictationMode::custom, u"de-DE"_s,
                                                                 StilVorgabe(stil)));
    }

    // The thinking of a server that sends only the end of its block never reaches the polish.
    void denkenOhneAnfang()
    {
        schluessel(u"sk-test"_s);
        // The qualified name is needed: inside the class the bare one means this test method and
        // not the prepared answer in the helper namespace.
        m_server->antworten(K::openAI(PoliturTestHilfen::denkenOhneAnfang));
        QCOMPARE(polieren(satz, DictationMode::message, MacPolitur::byoKey),
                 (MacPolitur::Ergebnis{poliert, true, std::nullopt}));
    }

    void bearbeitenZeitlimit()
    {
        TestUhr uhr;
        CleanupService::UhrErsatz ersatz(uhr);
        setzen(u"macPolitur"_s, u"key"_s);
        schluessel(u"sk-test"_s);
        m_server->antworten(Antwort::nie());
        // Stays empty until the edit ends, so the wait below can tell a result from an edit that
        // is still running.
        std::optional<MacPolitur::Bearbeitung> e;
        nebenherWarten(MacPolitur::bearbeiten(u"Hallo Anna"_s, u"förmlicher"_s, Abbruch()), &e);
        QTRY_COMPARE(m_server->anfragen().size(), 1);
        // The edit has the same 20 s limit as the polish. It is wound only after the request has
        // arrived, so the limit strikes while the answer is being waited for.
        uhr.vorspulen(20s);
        QTRY_VERIFY(e.has_value());
        QCOMPARE(*e, (MacPolitur::Bearbeitung{u"Hallo Anna"_s, false,
                                              u"Zeitlimit überschritten — Netz zu langsam — nichts ersetzt"_s}));
    }
};

// As the class with Q_OBJECT is declared in this source file, its generated moc code is included
// after it, where the class is complete.
WORTFANG_TEST_MAIN(TestMacPolitur)
#include "tst_MacPolitur.moc"
