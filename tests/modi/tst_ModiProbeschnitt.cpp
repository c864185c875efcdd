#include "../politur/KIDienstAntworten.h"
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestTresor.h"
#include "TestUhr.h"

#include "grund/EigenerModus.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Keychain.h"
#include "grund/UserDefaults.h"
#include "modi/ModiMusterplatte.h"
#include "modi/ModiPoliturWege.h"
#include "politur/CleanupService.h"

#include <memory>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
namespace K = KIDienstAntworten;

namespace {

const QString pruefsatz = u"ich komme morgen um drei ins büro"_s;
const QString poliert = u"Ich komme morgen um drei ins Büro."_s;
const QString pirat = u"wie ein Pirat"_s;
const QString piratText = u"Ahoi, ich komme morgen um drei ins Büro!"_s;
const QString knapp = u"in wenigen Worten"_s;
const QString knappText = u"Morgen um drei im Büro."_s;

EigenerModus eigener(const QString& id, const QString& satz)
{
    return {id, id.toUpper(), satz, u"message"_s};
}

} // namespace

// The bench's probe run on the routes of this build, with the own key and a stand-in of OpenAI's chat
// endpoint on 127.0.0.1: the four bench modes go through the dispatch, the custom modes' sentences
// through the trial clean-up, so a sentence tried twice costs one request and trials in a row keep
// their distance (on a clock that moves only when told).
class TestModiProbeschnitt : public QObject {
    Q_OBJECT

    UserDefaults& s = UserDefaults::standard();
    TestTresor m_tresor;
    std::optional<Keychain::TresorErsatz> m_ersatz;
    std::unique_ptr<FakeHttpServer> m_server;
    TestUhr m_uhr;
    std::optional<CleanupService::UhrErsatz> m_uhrErsatz;

    // The chat requests whose prompt carries this extra sentence, and all of them.
    int anfragenMit(const QString& satz) const
    {
        int n = 0;
        for (const FakeHttpServer::Anfrage& a : m_server->anfragen())
            n += a.pfad == "/v1/chat/completions" && a.koerper.contains(satz.toUtf8()) ? 1 : 0;
        return n;
    }
    int chatAnfragen() const { return anfragenMit(QString()); }

private Q_SLOTS:
    void initTestCase()
    {
        m_ersatz.emplace(m_tresor);
        m_uhrErsatz.emplace(m_uhr);
    }

    void init()
    {
        m_server = std::make_unique<FakeHttpServer>();
        qputenv("WORTFANG_OPENAI_BASIS", m_server->basis().toString().toUtf8());
        m_server->setBehandlung([](const FakeHttpServer::Anfrage& a) {
            if (a.koerper.contains(pirat.toUtf8()))
                return K::openAI(piratText);
            if (a.koerper.contains(knapp.toUtf8()))
                return K::openAI(knappText);
            return K::openAI(poliert);
        });
        standardLeeren();
        CleanupService::probeschnittZuruecksetzen();
        m_tresor.eintraege.clear();
        m_tresor.eintraege.insert(Keychain::cloudKonto(), "sk-test-0000000000001234");
        s.set(Einstellung::macPolitur.name(), u"key"_s);
        s.set(Einstellung::modusPruefsatz.name(), pruefsatz);
    }

    void wiederholterSatzAusDemCacheUndAbstand()
    {
        // Two custom modes with the same base and sentence, then one with another sentence.
        s.set(EigenerModus::schluessel, EigenerModus::alsJson({eigener(u"eins"_s, pirat), eigener(u"zwilling"_s, pirat),
                                                               eigener(u"kurz"_s, u"  "_s + knapp + u" "_s)}));
        ModiMusterplatte platte({&ModiPoliturWege::system(), &m_uhr});
        platte.probeStarten();
        QVERIFY(platte.laeuft());

        // The bench modes, then the first trial at once: nothing sent one before it.
        QTRY_COMPARE(anfragenMit(pirat), 1);
        QCOMPARE(chatAnfragen(), 5);
        // The twin is answered from the cache; the next sentence waits until 2.5 s have passed
        // since the first trial started, and not a moment less.
        QTest::qWait(100);
        QCOMPARE(anfragenMit(knapp), 0);
        m_uhr.vorspulen(2499ms);
        QTest::qWait(100);
        QCOMPARE(anfragenMit(knapp), 0);
        QVERIFY(platte.laeuft());
        m_uhr.vorspulen(1ms);
        QTRY_COMPARE(anfragenMit(knapp), 1);
        QTRY_VERIFY(!platte.laeuft());

        QCOMPARE(anfragenMit(pirat), 1);
        QCOMPARE(chatAnfragen(), 6);
        for (const QString& id : {u"eins"_s, u"zwilling"_s})
            QCOMPARE(platte.ergebnisse().value(id), piratText);
        QCOMPARE(platte.ergebnisse().value(u"kurz"_s), knappText);
        QCOMPARE(platte.ergebnisse().value(u"message"_s), poliert);
        for (const QString& id : {u"message"_s, u"eins"_s, u"zwilling"_s, u"kurz"_s})
            QVERIFY2(!platte.istGrau(id), qPrintable(id));
        QVERIFY(platte.hinweise().isEmpty());

        // A later run of the same sentences asks only for what the cache does not hold: the bench
        // modes again, the trials not at all.
        m_uhr.vorspulen(5s);
        platte.probeStarten();
        QTRY_VERIFY(!platte.laeuft());
        QCOMPARE(chatAnfragen(), 10);
        QCOMPARE(anfragenMit(pirat), 1);
        QCOMPARE(anfragenMit(knapp), 1);
    }

    void zeitlimitEinesEigenenModus()
    {
        // The first trial never gets its answer: after the trial's 20 s on the clock the run goes
        // on with the next mode and publishes what it has, saying which mode ran out of time.
        m_server->setBehandlung([](const FakeHttpServer::Anfrage& a) {
            if (a.koerper.contains(pirat.toUtf8()))
                return FakeHttpServer::Antwort::nie();
            if (a.koerper.contains(knapp.toUtf8()))
                return K::openAI(knappText);
            return K::openAI(poliert);
        });
        s.set(EigenerModus::schluessel, EigenerModus::alsJson({eigener(u"eins"_s, pirat), eigener(u"kurz"_s, knapp)}));
        ModiMusterplatte platte({&ModiPoliturWege::system(), &m_uhr});
        platte.probeStarten();
        QTRY_COMPARE(anfragenMit(pirat), 1);
        QCOMPARE(platte.fortschritt(), 4);
        m_uhr.vorspulen(19999ms);
        QTest::qWait(100);
        QVERIFY(platte.laeuft());
        QCOMPARE(anfragenMit(knapp), 0);
        m_uhr.vorspulen(1ms);
        QTRY_VERIFY(!platte.laeuft());

        QCOMPARE(platte.fortschritt(), 6);
        QCOMPARE(anfragenMit(knapp), 1);
        for (const DictationMode modus : ModiMusterplatte::bankModi())
            QVERIFY2(!platte.istGrau(modus.kennung()), qPrintable(modus.kennung()));
        QCOMPARE(platte.ergebnisse().value(u"message"_s), poliert);
        QCOMPARE(platte.ergebnisse().value(u"kurz"_s), knappText);
        QVERIFY(!platte.istGrau(u"kurz"_s));
        QCOMPARE(platte.ergebnisse().value(u"eins"_s), ModiMusterplatte::keineAntwortText());
        QVERIFY(platte.istGrau(u"eins"_s));
        QCOMPARE(platte.hinweise(), QStringList{ModiMusterplatte::zeitAbgelaufenText(u"EINS"_s)});
        QVERIFY(!platte.veraltet());
    }

    void abgelehnterSchluesselAlsHinweis()
    {
        // The key works for nothing: every request is refused. The bench modes and the trial each
        // say why, the examples stay grey, and nothing refused is kept for the next run.
        m_server->antworten(K::openAIFehler(401, u"invalid_request_error"_s, u"invalid_api_key"_s));
        s.set(EigenerModus::schluessel, EigenerModus::alsJson({eigener(u"eins"_s, pirat)}));
        ModiMusterplatte platte({&ModiPoliturWege::system(), &m_uhr});
        platte.probeStarten();
        QTRY_VERIFY(!platte.laeuft());
        QCOMPARE(anfragenMit(pirat), 1);
        QVERIFY(platte.istGrau(u"eins"_s));
        QVERIFY2(platte.hinweise().contains(u"Schlüssel ungültig — in den Einstellungen testen"_s),
                 qPrintable(platte.hinweise().join(u" | "_s)));

        m_uhr.vorspulen(5s);
        platte.probeStarten();
        QTRY_VERIFY(!platte.laeuft());
        QCOMPARE(anfragenMit(pirat), 2);
    }
};

WORTFANG_TEST_MAIN(TestModiProbeschnitt)
#include "tst_ModiProbeschnitt.moc"
