/*
 * Runs CleanupService::probeschnitt against a scripted HTTP server, with a test key store and a
 * clock the tests move themselves. Before each test, init() empties the settings and the key
 * store, puts in a new clock and server, and resets the trial-run state, which would otherwise
 * outlive a test. Most tests go through schnitt(), which moves the clock past the spacing; those
 * that measure time start the coroutine themselves and move the clock step by step. What counts is
 * the returned Probeschnitt, the number and content of requests the server saw, and the last
 * stored AI error.
 */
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

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using Antwort = FakeHttpServer::Antwort;
using Probeschnitt = CleanupService::Probeschnitt;
using Art = Probeschnitt::Art;
namespace K = KIDienstAntworten;
using namespace PoliturTestHilfen;

namespace {

const QString probe = u"ich komme morgen um drei ins büro"_s;

} // namespace

// The trial run of the modes window: its outcomes, its cache and the spacing of its requests, on
// the project clock against a stand-in of OpenAI.
class TestProbeschnitt : public QObject {
    Q_OBJECT

    TestTresor m_tresor;
    std::optional<Keychain::TresorErsatz> m_ersatz;
    // Made anew for each test, so request counts start at zero.
    std::unique_ptr<FakeHttpServer> m_server;
    std::unique_ptr<TestUhr> m_uhr;
    // Built on *m_uhr and declared after it, so it is destroyed before the clock it uses.
    std::unique_ptr<CleanupService::UhrErsatz> m_uhrErsatz;
    UserDefaults& s = UserDefaults::standard();

    // Runs one trial to its end and returns the outcome, moving the test clock only while no
    // result is there. A cached or refused trial that finishes at once leaves the clock where it
    // was.
    Probeschnitt schnitt(const QString& text, const QString& zusatz = QString(),
                         DictationMode modus = DictationMode::note)
    {
        std::optional<Probeschnitt> e;
        nebenherWarten(CleanupService::probeschnitt(text, modus, zusatz), &e);
        // Past any spacing; the requests themselves need no time of the test clock.
        for (int i = 0; i < 3 && !e; ++i) {
            // Real time for the event loop, so the coroutine can reach its wait before the clock
            // moves. Three rounds give 3 s, more than the 2.5 s spacing.
            QTest::qWait(10);
            m_uhr->vorspulen(1s);
        }
        // A hang comes back with a text of its own, so it can't pass for the plain "nichts" that
        // some tests expect.
        if (!QTest::qWaitFor([&] { return e.has_value(); }, 10000))
            return Probeschnitt{Art::nichts, u"hängt"_s};
        return *e;
    }

private Q_SLOTS:
    void initTestCase() { m_ersatz.emplace(m_tresor); }
    void init()
    {
        standardLeeren();
        m_tresor.eintraege.clear();
        m_tresor.eintraege.insert(Keychain::cloudKonto(), "sk-test");
        // The replacement goes before the clock it was built on is exchanged in the next line.
        m_uhrErsatz.reset();
        m_uhr = std::make_unique<TestUhr>();
        m_uhrErsatz = std::make_unique<CleanupService::UhrErsatz>(*m_uhr);
        CleanupService::probeschnittZuruecksetzen();
        m_server = std::make_unique<FakeHttpServer>();
        m_server->antworten(K::openAI(u"Ich komme morgen um drei ins Büro."_s));
        // Both services lead to the same server, so only the request path tells them apart.
        qputenv("WORTFANG_OPENAI_BASIS", m_server->basis().toString().toUtf8());
        qputenv("WORTFANG_CHATGPT_BASIS", m_server->basis().toString().toUtf8());
    }

    void ergebnisUndAnfrage()
    {
        // Differs from the addition passed below; the expected prompt is built from the passed
        // one, trimmed.
        s.set(u"styleAddon.note"_s, u"gespeichert"_s);
        s.set(Einstellung::letzterKiFehler.name(), u"alt"_s);
        QCOMPARE(schnitt(u"  "_s + probe + u" "_s, u" Als Liste. "_s),
                 (Probeschnitt{Art::ergebnis, u"Ich komme morgen um drei ins Büro."_s}));
        const QJsonArray n =
            QJsonDocument::fromJson(m_server->anfragen().first().koerper).object().value(u"messages"_s).toArray();
        QCOMPARE(n[0].toObject().value(u"content"_s).toString(),
                 CleanupService::promptZusaetze(DictationMode::note, false, u"Als Liste."_s, u"de-DE"_s));
        QCOMPARE(n[1].toObject().value(u"content"_s).toString(), probe);
        // A successful trial clears the error left from before.
        QVERIFY(!s.string(Einstellung::letzterKiFehler.name()));
    }

    void nichtsUndKeinWeg()
    {
        QCOMPARE(schnitt(u" \n "_s), (Probeschnitt{Art::nichts, std::nullopt}));
        QCOMPARE(schnitt(probe), (Probeschnitt{Art::ergebnis, u"Ich komme morgen um drei ins Büro."_s}));
        m_tresor.eintraege.clear();
        // Even a cached sample needs a way.
        QCOMPARE(schnitt(probe), (Probeschnitt{Art::keinWeg, std::nullopt}));
        // Only the middle call reached the server; the blank sample and the one without a key sent
        // nothing.
        QCOMPARE(m_server->anfragen().size(), 1);
    }

    void cacheUndAbstand()
    {
        std::optional<Probeschnitt> e;
        nebenherWarten(CleanupService::probeschnitt(probe, DictationMode::note, QString()), &e);
        QTRY_VERIFY(e.has_value());
        QCOMPARE(m_server->anfragen().size(), 1);

        // The same sample again: from the cache at once, no wait.
        e.reset();
        nebenherWarten(CleanupService::probeschnitt(probe, DictationMode::note, QString()), &e);
        // Checked without running the event loop: a cached result must be there when the call
        // returns.
        QVERIFY(e.has_value());
        QCOMPARE(e->art, Art::ergebnis);

        // Another sample 1 s later waits for the rest of the 2.5 s.
        m_uhr->vorspulen(1s);
        e.reset();
        nebenherWarten(CleanupService::probeschnitt(probe + u" heute"_s, DictationMode::note, QString()), &e);
        QTest::qWait(50);
        QCOMPARE(m_server->anfragen().size(), 1);
        // 1000 + 1499 = 2499 ms since the first request, still one short of the spacing; the next
        // millisecond lets the second request out.
        m_uhr->vorspulen(1499ms);
        QTest::qWait(50);
        QCOMPARE(m_server->anfragen().size(), 1);
        m_uhr->vorspulen(1ms);
        QTRY_COMPARE(m_server->anfragen().size(), 2);
        QTRY_VERIFY(e.has_value());
    }

    void volleCacheWirdGeleert()
    {
        // Samples 0 to 23 fill the cache exactly, each with a request of its own.
        for (int i = 0; i < 24; ++i)
            QCOMPARE(schnitt(probe + u" "_s + QString::number(i)).art, Art::ergebnis);
        QCOMPARE(m_server->anfragen().size(), 24);
        QCOMPARE(schnitt(probe + u" 3"_s).art, Art::ergebnis);
        QCOMPARE(m_server->anfragen().size(), 24);              // cached
        QCOMPARE(schnitt(probe + u" 24"_s).art, Art::ergebnis); // the 25th empties the cache
        QCOMPARE(schnitt(probe + u" 3"_s).art, Art::ergebnis);
        // 24 to fill, one for sample 24, one for sample 3, which went with the emptying. Sample 24
        // was stored after it, so asking again below adds none.
        QCOMPARE(m_server->anfragen().size(), 26);
        QCOMPARE(schnitt(probe + u" 24"_s).art, Art::ergebnis);
        QCOMPARE(m_server->anfragen().size(), 26);
    }

    // Each case uses another sample, so none can be answered from the cache. Only the blank answer
    // puts its message in the result; the other two leave theirs just in the stored error.
    void fehler()
    {
        m_server->antworten(K::openAI(u"  "_s));
        QCOMPARE(schnitt(probe), (Probeschnitt{Art::fehler, u"KI-Dienst lieferte kein Ergebnis"_s}));
        QCOMPARE(letzterFehler(), u"KI-Dienst lieferte kein Ergebnis"_s);

        m_server->antworten(K::openAI(u"Als KI kann ich dabei nicht helfen."_s));
        QCOMPARE(schnitt(probe + u"!"_s), (Probeschnitt{Art::fehler, std::nullopt}));
        QCOMPARE(letzterFehler(), u"KI antwortete statt zu bereinigen — Probeschnitt verworfen"_s);

        m_server->antworten(Antwort::text(200, "kaputt"));
        QCOMPARE(schnitt(probe + u"?"_s), (Probeschnitt{Art::fehler, std::nullopt}));
        QCOMPARE(letzterFehler(), u"Probeschnitt fehlgeschlagen"_s);
    }

    void zeitlimit()
    {
        m_server->antworten(Antwort::nie());
        s.set(Einstellung::letzterKiFehler.name(), u"vorher"_s);
        std::optional<Probeschnitt> e;
        nebenherWarten(CleanupService::probeschnitt(probe, DictationMode::note, QString()), &e);
        // The request must be out before the clock moves, so that the 20 s pass while the answer
        // is pending.
        QTRY_COMPARE(m_server->anfragen().size(), 1);
        m_uhr->vorspulen(20s);
        QTRY_VERIFY(e.has_value());
        QCOMPARE(*e, (Probeschnitt{Art::nichts, std::nullopt}));
        // Running out of time counts as no result, not as an error: the stored one stays.
        QCOMPARE(s.string(Einstellung::letzterKiFehler.name()), std::optional(u"vorher"_s));
    }

    void schluesselVorChatGPT()
    {
        // Key and login entry are both present here; the path below shows that the key wins.
        m_tresor.eintraege.insert(Keychain::chatgptErneuerungKonto(), "r");
        QCOMPARE(schnitt(probe).art, Art::ergebnis);
        QCOMPARE(m_server->anfrageZeilen(), QList<QByteArray>{"POST /v1/chat/completions"});

        // Without a key the ChatGPT login serves.
        m_tresor.eintraege.remove(Keychain::cloudKonto());
        m_tresor.eintraege.insert(Keychain::chatgptZugangKonto(), "zugang");
        // Expiry as seconds since the epoch in text, one hour ahead on the test clock, so the
        // access entry is still valid when the trial runs.
        m_tresor.eintraege.insert(
            Keychain::chatgptAblaufKonto(),
            QByteArray::number(double(m_uhr->jetzt().toMSecsSinceEpoch()) / 1000.0 + 3600, 'f', 1));
        m_server->antworten(K::strom(u"Ich komme morgen."_s));
        // A new sample, since the earlier one could come from the cache without showing which way
        // was taken.
        QCOMPARE(schnitt(u"ich komme morgen"_s), (Probeschnitt{Art::ergebnis, u"Ich komme morgen."_s}));
        QCOMPARE(m_server->anfrageZeilen().last(), QByteArray("POST /backend-api/codex/responses"));
    }
};

WORTFANG_TEST_MAIN(TestProbeschnitt)
#include "tst_Probeschnitt.moc"
