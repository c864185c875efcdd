// The shared status vocabulary: the engine's readiness, the key sentence, the spoken state names and
// the interface's quotation marks.
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestTresor.h"

#include "einstellungen/Schluessellage.h"
#include "einstellungen/Statuszeile.h"
#include "grund/Keychain.h"

#include <QLocale>

using Stand = Statuszeile::Stand;
using Bereitschaft = std::optional<Statuszeile::Bereitschaft>;
using Lage = Statuszeile::Motorlage;
using Zustand = AppleModellStatus::Zustand;

// Checks the words the settings show for the engine's state and the stored keys. The table tests
// build a Lage by hand, pass it to motorBereitschaft and compare the result with an optional,
// where an empty one means ready and nothing to report. The key tests put entries into tresor and
// let the real Keychain reads find them there, so the replacement made in initTestCase must exist
// before any of them runs. The types are registered as metatypes because the table columns carry
// them as values.
Q_DECLARE_METATYPE(Lage)
Q_DECLARE_METATYPE(Bereitschaft)
Q_DECLARE_METATYPE(MacMotor)

namespace {

const QString klein = QStringLiteral("small");
const QString turbo = QStringLiteral("large-v3-turbo-q5_0");

// Sets the Whisper part alone; the device, key and cloud parts keep their defaults, so a row
// differs from its neighbours in nothing but what it spells out.
Lage whisper(WhisperLage w)
{
    Lage l;
    l.whisper = std::move(w);
    return l;
}

// Returns the optional rather than the plain struct: a table cell must have exactly the type of
// its column, and "erwartet" is declared as the optional.
Bereitschaft b(Stand stand, const QString& text)
{
    return Statuszeile::Bereitschaft{stand, text};
}

} // namespace

class TestStatuszeile : public QObject {
    Q_OBJECT

    TestTresor tresor;
    // Declared after tresor and so destroyed before it; the replacement never outlives the store
    // it was given.
    std::unique_ptr<Keychain::TresorErsatz> ersatz;

private Q_SLOTS:
    void initTestCase()
    {
        // Pins the default locale, so text formatted by it does not depend on the machine running
        // the test.
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        ersatz = std::make_unique<Keychain::TresorErsatz>(tresor);
    }
    void init()
    {
        // Runs before each table row, not just once per function. Without the clearing, the row
        // "nichts" in schluesselText would still find the Gemini key of the row before it.
        standardLeeren();
        tresor.eintraege.clear();
    }

    void motorBereitschaft_data()
    {
        QTest::addColumn<MacMotor>("motor");
        QTest::addColumn<Lage>("lage");
        QTest::addColumn<Bereitschaft>("erwartet");
        const MacMotor apple = MacMotor::appleLokal;
        const MacMotor w = MacMotor::whisperLokal;
        const MacMotor cloud = MacMotor::cloud;
        const QString vorbereitet = QStringLiteral("Modell wird vorbereitet (nach Start oder Update ~2–3 Minuten)");

        // One Lage serves all the device rows. Each row stores its own copy when it is added, so
        // changing l afterwards leaves the earlier rows alone.
        Lage l;
        l.apple = Zustand{};
        QTest::addRow("Gerät unbekannt") << apple << l
                                         << b(Stand::laeuft, QStringLiteral("Modellstatus wird geprüft …"));
        // The expected value is the empty optional: a ready engine has no state and no text of its
        // own.
        l.apple = Zustand{Zustand::Art::bereit, {}, false};
        QTest::addRow("Gerät bereit") << apple << l << Bereitschaft();
        // An empty reason selects the general sentence with the promise to try again.
        l.apple = Zustand::fehler(QString());
        QTest::addRow("Gerät Fehler ohne Grund")
            << apple << l
            << b(Stand::problem,
                 QStringLiteral("Sprachmodell nicht bereit — Wortfang versucht es beim ersten Diktat erneut."));
        // The reason the check knows stands in place of the promise to try again.
        l.apple =
            Zustand::fehler(QStringLiteral("Sprachmodell nicht geladen — keine Verbindung zum Download-Server"), true);
        QTest::addRow("Gerät Fehler mit Grund")
            << apple << l
            << b(Stand::problem, QStringLiteral("Sprachmodell nicht geladen — keine Verbindung zum Download-Server"));
        l.apple = Zustand::laedt(QStringLiteral("Lädt 12 %"));
        QTest::addRow("Gerät lädt: der Text unverändert")
            << apple << l << b(Stand::laeuft, QStringLiteral("Lädt 12 %"));

        // Progress is a fraction stored per model: 0.42 for the chosen model becomes "42 %".
        QTest::newRow("Whisper lädt herunter: 42 Prozent")
            << w << whisper({{{klein, 0.42}}, klein, {}, {}, false, false, false})
            << b(Stand::laeuft, QStringLiteral("Modell wird geladen (42 %)"));
        // The percentage is cut off, not rounded: 0.999 is 99.9 %, and rounding would announce 100
        // % while the download is still running.
        QTest::newRow("Whisper lädt herunter: 0,999 wird 99 Prozent")
            << w << whisper({{{klein, 0.999}}, klein, {}, {}, false, false, false})
            << b(Stand::laeuft, QStringLiteral("Modell wird geladen (99 %)"));
        // An entry of 0.0 still counts as a running download. The entry's presence decides, not
        // its value; with no entry for the chosen model the text would be "Modell nicht geladen".
        QTest::newRow("Whisper lädt herunter: 0 Prozent")
            << w << whisper({{{klein, 0.0}}, klein, {}, {}, false, false, false})
            << b(Stand::laeuft, QStringLiteral("Modell wird geladen (0 %)"));
        // Progress of the other model does not count; the next lines decide.
        QTest::addRow("Fortschritt nur des anderen Modells")
            << w << whisper({{{turbo, 0.5}}, klein, {}, {}, false, false, false})
            << b(Stand::problem, QStringLiteral("Modell nicht geladen (Tab „Erkennung“)"));
        QTest::addRow("Whisper wird vorbereitet")
            << w << whisper({{}, klein, klein, {klein}, false, false, false}) << b(Stand::laeuft, vorbereitet);
        // Differs from the row above in one flag: a load error outranks the preparation, so the
        // state turns from laeuft to problem.
        QTest::addRow("vorbereitet nach einem Ladefehler")
            << w << whisper({{}, klein, klein, {klein}, false, true, false})
            << b(Stand::problem, QStringLiteral("Modell konnte nicht geladen werden (Tab „Erkennung“)"));
        // Another model on disk does not help: turbo is there, but klein is the chosen one.
        QTest::addRow("nicht heruntergeladen, nichts läuft")
            << w << whisper({{}, klein, {}, {turbo}, false, false, false})
            << b(Stand::problem, QStringLiteral("Modell nicht geladen (Tab „Erkennung“)"));
        // Ready wins over an old error.
        QTest::addRow("bereit trotz altem Fehler")
            << w << whisper({{}, klein, {}, {klein}, true, true, true}) << Bereitschaft();
        // The last flag alone gives the same sentence as the load error flag two rows up from
        // here, so either one is enough to report the failure.
        QTest::addRow("früherer Fehlschlag")
            << w << whisper({{}, klein, {}, {klein}, false, false, true})
            << b(Stand::problem, QStringLiteral("Modell konnte nicht geladen werden (Tab „Erkennung“)"));
        // Without an error, a model that is present but not yet loaded gets the same text as one
        // being prepared, not a problem.
        QTest::addRow("vorhanden, nicht geladen, ohne Fehler")
            << w << whisper({{}, klein, {}, {klein}, false, false, false}) << b(Stand::laeuft, vorbereitet);

        Lage k;
        // The first value says that a key serves recognition, the second that one serves the
        // cleanup; the rows below go through the pairs.
        k.schluessel = {true, false};
        QTest::addRow("Cloud mit Erkennungsschlüssel") << cloud << k << Bereitschaft();
        // A key is not enough when the last request got no answer.
        k.cloudUnerreichbar = true;
        QTest::addRow("Cloud mit Schlüssel, zuletzt nicht erreichbar")
            << cloud << k << b(Stand::problem, QStringLiteral("zuletzt nicht erreichbar (Netz prüfen)"));
        // k carries over from row to row. Left at true, the flag would mix a second problem into
        // the key rows that follow.
        k.cloudUnerreichbar = false;
        k.schluessel = {false, false};
        QTest::addRow("Cloud ohne Schlüssel")
            << cloud << k << b(Stand::problem, QStringLiteral("kein Schlüssel (Tab „Erkennung“)"));
        k.schluessel = {false, true};
        QTest::addRow("Cloud nur mit Politurschlüssel")
            << cloud << k << b(Stand::problem, QStringLiteral("Schlüssel bedient nur die Politur (Tab „Erkennung“)"));
    }
    void motorBereitschaft()
    {
        QFETCH(MacMotor, motor);
        QFETCH(Lage, lage);
        QTEST(Statuszeile::motorBereitschaft(motor, lage), "erwartet");
    }

    // The provider rule on the real key reads: the prefix decides which job a stored key serves.
    void schluesselText_data()
    {
        QTest::addColumn<QString>("cloud");
        QTest::addColumn<QString>("cleanup");
        QTest::addColumn<QString>("text");
        // One key stored twice is still one key: the sentence stays in the singular and names both
        // jobs.
        QTest::addRow("OpenAI in beiden Konten zählt einmal")
            << QStringLiteral("sk-abc123") << QStringLiteral("sk-abc123")
            << QStringLiteral("Schlüssel hinterlegt — bedient Erkennung und Politur.");
        // The account does not decide. "sk_" with an underscore serves recognition only, even from
        // the cleanup account, while "sk-" with a hyphen serves both.
        QTest::addRow("ElevenLabs nur im alten Konto")
            << QString() << QStringLiteral("sk_eleven")
            << QStringLiteral("Schlüssel hinterlegt — bedient die Erkennung, nicht die Politur.");
        QTest::addRow("Gemini im Erkennungskonto")
            << QStringLiteral("AIzaSyGemini") << QString()
            << QStringLiteral("Schlüssel hinterlegt — bedient die Politur, nicht die Cloud-Erkennung.");
        QTest::addRow("nichts") << QString() << QString() << QStringLiteral("Kein Schlüssel hinterlegt.");
    }
    void schluesselText()
    {
        QFETCH(QString, cloud);
        QFETCH(QString, cleanup);
        // An empty cell leaves the account without an entry instead of storing an empty key.
        if (!cloud.isEmpty())
            tresor.eintraege.insert(Keychain::cloudKonto(), cloud.toUtf8());
        if (!cleanup.isEmpty())
            tresor.eintraege.insert(Keychain::cleanupKonto(), cleanup.toUtf8());
        // Both overloads must agree: this one reads the keys itself, the next is handed a
        // Schluessellage read beforehand.
        QTEST(Statuszeile::schluesselText(), "text");
        QTEST(Statuszeile::schluesselText(Schluessellage::lesen()), "text");
    }

    // The same case as the last cloud row above, but with no Lage passed in: here the call has to
    // find the stored key and apply the prefix rule by itself.
    void cloudMitNurGeminiIstProblem()
    {
        tresor.eintraege.insert(Keychain::cloudKonto(), "AIzaSyGemini");
        QCOMPARE(Statuszeile::motorBereitschaft(MacMotor::cloud),
                 b(Stand::problem, QStringLiteral("Schlüssel bedient nur die Politur (Tab „Erkennung“)")));
    }

    void bezeichnungen()
    {
        QCOMPARE(Statuszeile::bezeichnung(Stand::gut), QStringLiteral("Erledigt"));
        QCOMPARE(Statuszeile::bezeichnung(Stand::laeuft), QStringLiteral("Läuft"));
        QCOMPARE(Statuszeile::bezeichnung(Stand::problem), QStringLiteral("Problem"));
        QCOMPARE(Statuszeile::bezeichnung(Stand::offen), QStringLiteral("Offen"));
    }

    void anfuehrung()
    {
        // The opening mark sits low and the closing one high, as German sets them; angefuehrt puts
        // this pair around a text.
        QCOMPARE(Statuszeile::uiAnfuehrung().first, QStringLiteral("„"));
        QCOMPARE(Statuszeile::uiAnfuehrung().second, QStringLiteral("“"));
        QCOMPARE(Statuszeile::angefuehrt(QStringLiteral("Notiz")), QStringLiteral("„Notiz“"));
    }
};

WORTFANG_TEST_MAIN(TestStatuszeile)
#include "tst_Statuszeile.moc"
