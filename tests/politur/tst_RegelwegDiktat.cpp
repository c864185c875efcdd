/*
 * Plays scripted dictations through DiktatPruefstand and checks the last delivered package, its
 * raw and polished text, together with the notices shown. Each test first calls sagt, which hands
 * the script to p.neu, then sets what it needs and calls diktieren; paket() has something to
 * return after that. The test bench p is shared by the tests, and its controller is dropped after
 * each one.
 */
#include "DiktatPruefstand.h"
#include "FakeSprachmodellServer.h"
#include "TestMain.h"

#include "grund/Einstellungsschluessel.h"
#include "politur/LocalPolishService.h"
#include "politur/linux/LokalerModellServer.h"
#include "textregeln/MailStuecke.h"

#include <QGuiApplication>

using namespace Qt::StringLiterals;
using Fall = MacDiktatPhase::Fall;

// Whole dictations on the scripted recogniser with the default settings (on-device route, no
// language model): the controller delivers rule-polished text, quietly; with a model server that is
// set up but down, with the reason the rules were used.
class TestRegelwegDiktat : public QObject {
    Q_OBJECT

    DiktatPruefstand p;

    // The text goes in with a leading blank in both arguments; nachricht expects the raw text of
    // the package without it.
    void sagt(const QString& text) { p.neu(DiktatPruefstand::standardSkript(u' ' + text, u' ' + text)); }
    // last() needs a non-empty list, so call this after a dictation that has delivered.
    const MacDiktatController::Zustellpaket& paket() const { return p.zustellungen.last(); }

private Q_SLOTS:
    void initTestCase() { p.plattformSetzen(); }
    void cleanup() { p.c.reset(); }

    void nachricht()
    {
        sagt(u"hallo welt Fragezeichen wie geht es dir Komma alles gut"_s);
        QVERIFY(p.diktieren(2.0));
        QVERIFY(p.ist(Fall::fertig));
        QCOMPARE(paket().roh, u"hallo welt Fragezeichen wie geht es dir Komma alles gut"_s);
        QCOMPARE(paket().poliert, u"Hallo welt? Wie geht es dir, alles gut?"_s);
        // No model set up is the usual state: no message.
        QVERIFY(p.hinweise().isEmpty());
        QCOMPARE(p.c->letzteMotorMeldung(), std::nullopt);
    }

    void mail()
    {
        sagt(u"Hallo Anna Komma ich komme morgen Punkt Viele Grüße Tom"_s);
        UserDefaults::standard().set(Einstellung::dictationMode.name(), u"email"_s);
        QVERIFY(p.diktieren(2.0));
        // Checked before the dereference below. The expected text goes through the same formatter
        // with the role that was delivered, so the comparison holds for whichever role that is.
        QVERIFY(paket().rolle);
        QCOMPARE(paket().poliert,
                 MailStuecke::formatieren(u"Hallo Anna,\n\nich komme morgen.\n\nViele Grüße\nTom"_s, *paket().rolle));
        QVERIFY(p.hinweise().isEmpty());
    }

    void serverAus()
    {
        sagt(u"ich bin gleich da Punkt bis dann"_s);
        FakeSprachmodellServer fake;
        // The address is set, so a model counts as set up, but its requests are broken off.
        fake.modellAntwort = FakeSprachmodellServer::abgebrochen();
        UserDefaults::standard().set(Einstellung::lokalesModellAdresse.name(), fake.adresse());
        LokalerModellServer modell(p.uhr);
        LocalPolishService::ModellErsatz ersatz(modell);
        // The server's state is found out asynchronously. QTRY_COMPARE keeps the event loop
        // running until it is known, so the dictation below starts with the model already marked
        // as unreachable.
        QTRY_COMPARE(modell.verfuegbarkeit(), Sprachmodell::Verfuegbarkeit::nichtErreichbar);
        QVERIFY(p.diktieren(2.0));
        QCOMPARE(paket().poliert, u"Ich bin gleich da. Bis dann."_s);
        const QString meldung = u"Lokales Sprachmodell nicht erreichbar — nur Regeln angewendet"_s;
        QCOMPARE(p.letzterHinweis(), meldung);
        // The same sentence must reach the user as a notice and stay readable at the controller.
        QCOMPARE(p.c->letzteMotorMeldung(), std::optional(meldung));
    }
};

WORTFANG_TEST_GUI_MAIN(TestRegelwegDiktat)
#include "tst_RegelwegDiktat.moc"
