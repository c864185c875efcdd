#include "../kurzbefehle/TestTastenGreifer.h"
#include "FakeHttpServer.h"
#include "TestMain.h"
#include "TestPoliturWege.h"
#include "ZustellDiktat.h"

#include "aktualisierung/WortfangUpdater.h"
#include "app/WortfangMenue.h"
#include "grund/EigenerModus.h"
#include "grund/Einstellungen.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Keychain.h"
#include "kurzbefehle/Kurzbefehle.h"
#include "modi/ModiTabZustand.h"
#include "modi/ModusRad.h"
#include "modi/ansicht/ModiAnlegenKnopf.h"
#include "modi/ansicht/ModiNamensfeld.h"
#include "modi/ansicht/ModiSpalte.h"
#include "modi/ansicht/ModiTab.h"
#include "modi/ansicht/ModiTextfeld.h"
#include "verlauf/MacVerlaufStore.h"

#include <QApplication>
#include <QTemporaryDir>

using namespace std::chrono_literals;
using Punkt = WortfangMenue::Punkt;

namespace {

const QString satz = QStringLiteral("wie ein Pirat");

// The mode picker's entries of the tray menu.
QList<Punkt> modusEintraege(const QList<Punkt>& punkte)
{
    for (const Punkt& p : punkte) {
        if (p.art == Punkt::Art::untermenue && !p.eintraege.isEmpty() &&
            p.eintraege.first().wert == std::optional<QString>(QStringLiteral("message")))
            return p.eintraege;
    }
    return {};
}

} // namespace

// A custom mode made in the modes tab reaches the rest of the application: the tray menu and the
// mode wheel offer it, choosing it makes it the active mode, and a dictation in it hands its
// sentence to the polish route (the prompt that reaches a stand-in of OpenAI's chat endpoint).
class TestModiEinbindung : public QObject {
    Q_OBJECT

    DiktatPruefstand p;
    TestPoliturWege m_wege;
    QTemporaryDir m_ordner;
    TestTastenGreifer m_greifer;
    FakeHttpServer m_server;

private Q_SLOTS:
    void initTestCase()
    {
        p.plattformSetzen();
        qputenv("WORTFANG_OPENAI_BASIS", m_server.basis().toString().toUtf8());
    }

    void eigenerModusBisInsDiktat()
    {
        p.neu();
        UserDefaults& s = UserDefaults::standard();

        // Made in the tab, as a user would: add, name, sentence.
        auto tab = std::make_unique<ModiTab>(ModiMusterplatte::Dienste{&m_wege, &p.uhr}, p.c.get());
        tab->resize(560, 900);
        tab->show();
        QTest::mouseClick(tab->anlegenKnopf(), Qt::LeftButton);
        const QString id = tab->zustand().platte().eigene().first().id;
        QTest::keyClicks(tab->karte(id)->namensfeld(), QStringLiteral("team"));
        QTest::keyClicks(tab->karte(id)->satzfeld(), satz);
        tab->hide();
        tab.reset();

        // Offered by the menu and the mode wheel.
        Kurzbefehle kurz(s, m_greifer);
        MacVerlaufStore verlauf(m_ordner.filePath(QStringLiteral("verlauf.json")));
        WortfangUpdater updater;
        WortfangMenue menue(*p.c, {&verlauf, &updater, &kurz, &p.uhr, [](MacMotor) { return std::nullopt; }, {}},
                            WortfangMenue::Handlungen{});
        bool imMenue = false;
        for (const Punkt& e : modusEintraege(menue.punkte()))
            imMenue |= e.wert == std::optional<QString>(id) && e.text == QStringLiteral("TEAM");
        QVERIFY(imMenue);
        bool imRad = false;
        for (const ModusRad::Speiche& sp : ModusRad::grundSpeichen())
            imRad |= sp.kennung == id && sp.name == QStringLiteral("TEAM");
        QVERIFY(imRad);

        // Chosen in the menu, it is the active mode and its sentence is the style of its base.
        menue.ausfuehren(WortfangMenue::Befehl::modusWaehlen, id);
        QCOMPARE(EigenerModus::aktiver(&s)->id, id);
        QCOMPARE(Einstellungen::stilFuerModus(DictationMode::message), satz);

        // A dictation on the own-key route.
        s.set(Einstellung::macPolitur.name(), QStringLiteral("key"));
        p.tresor.eintraege.insert(Keychain::cloudKonto(), "sk-test-0000000000001234");
        m_server.setBehandlung([](const FakeHttpServer::Anfrage&) {
            return FakeHttpServer::Antwort::json(
                200, R"({"id":"x","object":"chat.completion","choices":[{"index":0,"message":{"role":"assistant",)"
                     R"("content":"Hallo Welt."},"finish_reason":"stop"}]})");
        });
        QVERIFY(mitZustellungDiktieren(p));
        QVERIFY2(!m_server.anfragen().isEmpty(), "the own-key route sent no polish request");
        bool mitSatz = false;
        for (const FakeHttpServer::Anfrage& a : m_server.anfragen())
            mitSatz |= a.koerper.contains(satz.toUtf8());
        QVERIFY(mitSatz);
    }
};

WORTFANG_TEST_WIDGET_MAIN(TestModiEinbindung)
#include "tst_ModiEinbindung.moc"
