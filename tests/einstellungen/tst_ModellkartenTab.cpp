// The engine tab's state and rules: saving and testing the key (trimmed, announced, tested, its
// tail; an empty field removes only the key it showed; bad keys and a refusing secret store change
// nothing), the language support and its texts, the Whisper card's rows and status.
#include "EinstellungsPruefstand.h"
#include "FakeHttpServer.h"
#include "FakeSchluesselbund.h"
#include "PrivaterSitzungsbus.h"
#include "SchluesselbundWeg.h"
#include "TestMain.h"

#include "einstellungen/ModellkartenTab.h"
#include "einstellungen/SchluesselFeld.h"
#include "einstellungen/Schluesselablage.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/SchluesselNachricht.h"

#include <QGuiApplication>
#include <QLocale>
#include <QSignalSpy>
#include <QTcpServer>

using Stand = Statuszeile::Stand;
using Unterstuetzung = ModellkartenTab::Unterstuetzung;
using Zeile = ModellkartenTab::WhisperZeile;

Q_DECLARE_METATYPE(Unterstuetzung)
Q_DECLARE_METATYPE(WhisperLage)
Q_DECLARE_METATYPE(Stand)
Q_DECLARE_METATYPE(MacMotor)
Q_DECLARE_METATYPE(TresorStatus)
Q_DECLARE_METATYPE(FakeHttpServer::Antwort)

namespace {

// Initialised before main() runs, so that the tables below can name both models without looking
// them up again.
const QString klein = WhisperModellKarte::klein();
const QString turbo = WhisperModellKarte::turbo();

// The variant must be one that finden() knows, because its result is dereferenced without a test.
// The callers here pass klein and turbo.
WhisperModellKarte karte(const QString& variante)
{
    return *WhisperModellKarte::finden(variante);
}

} // namespace

// QtTest runs the private slots and feeds a slot X from its partner X_data, once per row. A failed
// QCOMPARE or QVERIFY returns from the slot at once, so whatever has to be undone is tied to a
// scope and not written at the end.
class TestModellkartenTab : public QObject {
    Q_OBJECT

    PrivaterSitzungsbus m_bus; // the desktop keyring's double lives there
    // Declared after the bus, so it is built after it and torn down before it. The tests share
    // this one object, and init() gives them a fresh state.
    EinstellungsPruefstand p;
    // The same settings the tab writes to. The tests on language and engine read their choice back
    // from here, not from the tab.
    UserDefaults& s = UserDefaults::standard();

    // Reads the bench's store directly, past the tab, so that a test sees what was really saved
    // and not what the tab believes. It knows nothing of the keyring in SchluesselbundWeg; tests
    // with that one ask bund.wert().
    std::optional<QString> gespeichert(const QString& konto) const
    {
        // An absent account must stay distinct from one holding an empty key: value() alone gives
        // an empty byte array for both.
        if (!p.tresor.eintraege.contains(konto))
            return std::nullopt;
        return QString::fromUtf8(p.tresor.eintraege.value(konto));
    }

private Q_SLOTS:
    // Pinned to German so that text depending on the locale does not change with the machine the
    // tests run on.
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("de_DE"))); }
    // QtTest calls this before each test function and before each row of a table, so one row's
    // keys, scripts and recorded calls do not reach the next.
    void init() { p.neu(); }

    // The blanks in front and the line break behind must be gone everywhere at once: in the store,
    // in the field and in what the key check receives. The bench's check succeeds unless a test
    // scripts p.pruefung.
    void sichernTrimmtMeldetUndTestet()
    {
        ModellkartenTab tab(p.umgebung());
        // The notice object is shared by the whole process, and a spy counts only from its
        // creation on. It is therefore made right before the action whose notices matter.
        QSignalSpy nachricht(&SchluesselNachricht::shared(), &SchluesselNachricht::wortfangSchluesselGeaendert);
        tab.schluesselEingabeGeaendert(QStringLiteral("  sk-proj-abcdef1234\n"));
        // waitFor() keeps the event loop turning until saving and testing are both finished, so
        // the comparisons below see the final state.
        QCoro::waitFor(tab.sichernUndTesten());
        QCOMPARE(gespeichert(Keychain::cloudKonto()), std::optional<QString>(QStringLiteral("sk-proj-abcdef1234")));
        QCOMPARE(tab.cloudSchluessel(), QStringLiteral("sk-proj-abcdef1234"));
        QCOMPARE(nachricht.count(), 1);
        QCOMPARE(p.geprueft, QStringList{QStringLiteral("sk-proj-abcdef1234")});
        QCOMPARE(tab.cloudTestErgebnis(),
                 std::optional<QString>(QStringLiteral("Schlüssel funktioniert. (endet auf …1234)")));
        QVERIFY(tab.cloudTestOK());
        QVERIFY(!tab.cloudTestLaeuft());
        QCOMPARE(tab.schluesselStand(), Stand::gut);
        // Two statements in one row: what the key can do, and that the engine chosen at the start
        // of the test, the device recogniser, does not use it for recognition.
        QCOMPARE(tab.schluesselText(), QStringLiteral("Schlüssel hinterlegt — bedient Erkennung und Politur. Gewählt "
                                                      "ist aber „Geräte-Erkennung“: für die Erkennung mit diesem "
                                                      "Schlüssel die Cloud-Erkennung wählen."));

        // Any edit hides the result at once.
        tab.schluesselEingabeGeaendert(QStringLiteral("sk-proj-abcdef123"));
        // The result spoke for the key ending in 1234. With its last character gone the field
        // holds another key, and leaving the old success there would vouch for one that was never
        // tested.
        QCOMPARE(tab.cloudTestErgebnis(), std::nullopt);
        QVERIFY(!tab.cloudTestOK());
    }

    // A key saved for recognition carries the dictations only with the cloud engine chosen; the key
    // row says so while another engine is chosen, and follows the choice.
    void schluesselUndGewaehlterMotor_data()
    {
        QTest::addColumn<QString>("motor");
        QTest::addColumn<bool>("modellFehlt");
        QTest::addColumn<QString>("schluessel");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Stand>("stand");
        const QString beides = QStringLiteral("Schlüssel hinterlegt — bedient Erkennung und Politur.");
        // Starts with a blank because it is appended to a finished sentence. The test further down
        // cuts the text at these same opening words, so both places have to change together.
        const QString wahl = QStringLiteral(" Gewählt ist aber „%1“: für die Erkennung mit diesem Schlüssel die "
                                            "Cloud-Erkennung wählen.");
        // Combines the hint with a missing device model: the wording about the key has to stay the
        // same although that engine cannot work at the moment.
        QTest::addRow("Geräte-Erkennung ohne Modell")
            << QStringLiteral("apple") << true << QStringLiteral("sk-proj-abcdef1234")
            << beides + wahl.arg(QStringLiteral("Geräte-Erkennung")) << Stand::gut;
        // The sk_ prefix with an underscore marks a key that recognises but does not polish. The
        // first sentence differs from the sk- case, yet the hint about the engine still follows.
        QTest::addRow("Whisper lokal, ElevenLabs")
            << QStringLiteral("whisper") << false << QStringLiteral("sk_abcdef1234")
            << QStringLiteral("Schlüssel hinterlegt — bedient die Erkennung, nicht die Politur.") +
                   wahl.arg(QStringLiteral("Whisper lokal"))
            << Stand::gut;
        QTest::addRow("Cloud-Erkennung") << QStringLiteral("cloud") << false << QStringLiteral("sk-proj-abcdef1234")
                                         << beides << Stand::gut;
        // A key that cannot recognise has nothing to offer the engine choice.
        QTest::addRow("Gemini, Geräte-Erkennung")
            << QStringLiteral("apple") << false << QStringLiteral("AIzaSyabcdef1234")
            << QStringLiteral("Schlüssel hinterlegt — bedient die Politur, nicht die Cloud-Erkennung.") << Stand::offen;
    }
    void schluesselUndGewaehlterMotor()
    {
        QFETCH(QString, motor);
        QFETCH(bool, modellFehlt);
        QFETCH(QString, schluessel);
        QFETCH(QString, text);
        QFETCH(Stand, stand);
        // Written before the tab is built, so the tab starts with this engine instead of changing
        // to it.
        Einstellung::macMotor.schreiben(motor);
        if (modellFehlt) {
            SkriptErkenner::Skript sk;
            // Both settings are needed: the model is not installed, and fetching it fails.
            // pruefen() then makes the device recogniser run into that error.
            sk.alleInstalliert = false;
            sk.downloadFehler =
                ErkennerFehler::modellNichtGeladen(QStringLiteral("keine Verbindung zum Download-Server"));
            p.erkenner->setSkript(sk);
            p.apple->pruefen();
        }
        ModellkartenTab tab(p.umgebung());
        // The check ends asynchronously. Without waiting for it, the key could be saved while the
        // model's state is still open, and the row would not test what its name says.
        if (modellFehlt)
            QTRY_VERIFY(tab.auswegZeigen());
        tab.schluesselEingabeGeaendert(schluessel);
        QCoro::waitFor(tab.sichernUndTesten());
        // The key check succeeds in all four rows, also for the Gemini key. That row still expects
        // Stand::offen, since the state of the key row depends on what the key can serve and not
        // on the check alone.
        QVERIFY(tab.cloudTestOK());
        QCOMPARE(tab.schluesselText(), text);
        QCOMPARE(tab.schluesselStand(), stand);

        // The row follows the engine choice: with the cloud chosen it is the key's sentence alone.
        QSignalSpy neu(&tab, &ModellkartenTab::geaendert);
        tab.motorWaehlen(MacMotor::cloud);
        // With the cloud already chosen, choosing it again changes nothing, so there is no signal
        // to wait for.
        if (motor != u"cloud")
            QTRY_VERIFY(neu.count() > 0);
        // section() returns the part in front of the separator, or the whole string where the
        // separator does not occur. The device row is thus reduced to its first sentence, while
        // the Gemini row, which has no hint, must keep its text unchanged.
        QCOMPARE(tab.schluesselText(), text.section(QStringLiteral(" Gewählt ist aber "), 0, 0));
    }

    // A key the provider refuses stays stored. The refusal is only shown, with the key's last four
    // characters, and the person decides whether to replace it.
    void fehlschlagBleibtGesichert()
    {
        // The number is the kind of outcome: 0 counts as a success, while 1 and 2 leave
        // cloudTestOK() false. Here 1 goes with a refusal by the provider.
        p.pruefung = {QStringLiteral("Schlüssel abgelehnt (HTTP 401)."), 1};
        ModellkartenTab tab(p.umgebung());
        tab.schluesselEingabeGeaendert(QStringLiteral("sk-falsch9876"));
        QCoro::waitFor(tab.sichernUndTesten());
        QCOMPARE(gespeichert(Keychain::cloudKonto()), std::optional<QString>(QStringLiteral("sk-falsch9876")));
        QCOMPARE(tab.cloudTestErgebnis(),
                 std::optional<QString>(QStringLiteral("Schlüssel abgelehnt (HTTP 401). (endet auf …9876)")));
        QVERIFY(!tab.cloudTestOK());
    }

    // "Sichern & testen" with the program's own key test, asked of a stand-in of the provider: the
    // stored key goes to both stages, and only a usable key counts as tested.
    void sichernUndTestenBeimDienst_data()
    {
        QTest::addColumn<QString>("basis"); // empty: the stand-in; "frei": a port nothing listens on
        QTest::addColumn<QList<FakeHttpServer::Antwort>>("antworten");
        QTest::addColumn<QString>("ergebnis");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("anfragen");
        using A = FakeHttpServer::Antwort;
        // The answers are served in this order: the model list for the first stage, a chat
        // completion for the second.
        const A liste = A::json(200, R"({"object":"list","data":[]})");
        const A antwort = A::json(200, R"({"choices":[{"message":{"role":"assistant","content":"Hi"}}]})");
        QTest::addRow("einsatzbereit") << QString() << QList<A>{liste, antwort}
                                       << QStringLiteral("Schlüssel gültig und einsatzbereit (endet auf …4321)") << true
                                       << 2;
        // A 401 on the first request ends the test. One answer is scripted and one request is
        // expected, so a second stage after a refusal would fail the row.
        QTest::addRow("abgelehnt")
            << QString() << QList<A>{A::json(401, R"({"error":{"code":"invalid_api_key"}})")}
            << QStringLiteral("Der Dienst lehnt den Schlüssel ab (HTTP 401) — bitte neu erzeugen und vollständig "
                              "einfügen. (endet auf …4321)")
            << false << 1;
        // The list still succeeds and only the completion meets the exhausted quota. That is why
        // the text calls the key valid and yet the result is not OK.
        QTest::addRow("ohne Guthaben")
            << QString() << QList<A>{liste, A::json(429, R"({"error":{"code":"insufficient_quota"}})")}
            << QStringLiteral("Schlüssel gültig, aber kein Guthaben auf dem Konto — im OpenAI-Konto aufladen (endet "
                              "auf …4321)")
            << false << 2;
        // No answer at all: German words without the host, and the key stored but not checked.
        QTest::addRow("keine Verbindung")
            << QStringLiteral("frei") << QList<A>{}
            << QStringLiteral("Schlüssel gesichert, aber nicht geprüft: keine Verbindung zu OpenAI. (endet auf …4321)")
            << false << 0;
        // The top-level domain .invalid is reserved and never resolves, so this row reaches the
        // name lookup error without depending on a real host.
        QTest::addRow("Server nicht gefunden")
            << QStringLiteral("https://gibt-es-nicht.invalid") << QList<A>{}
            << QStringLiteral("Schlüssel gesichert, aber nicht geprüft: keine Verbindung zu OpenAI — der Server wurde "
                              "nicht gefunden, Netz prüfen. (endet auf …4321)")
            << false << 0;
    }
    void sichernUndTestenBeimDienst()
    {
        QFETCH(QString, basis);
        QFETCH(QList<FakeHttpServer::Antwort>, antworten);
        QFETCH(QString, ergebnis);
        QFETCH(bool, ok);
        QFETCH(int, anfragen);
        FakeHttpServer server;
        server.skript(antworten);
        if (basis.isEmpty()) {
            basis = server.basis().toString();
        } else if (basis == u"frei") {
            // Listening without a port number lets the system pick a free one, which serverPort()
            // then reports. The server closes at the end of this block, so the connection made
            // later is refused.
            QTcpServer frei;
            QVERIFY(frei.listen(QHostAddress::LocalHost));
            basis = QStringLiteral("http://127.0.0.1:%1").arg(frei.serverPort());
        }
        qputenv("WORTFANG_OPENAI_BASIS", basis.toUtf8());
        // Runs on a failed comparison as well. Otherwise the variable would stay set and later
        // tests in this process could ask a server that no longer exists.
        const auto zurueck = qScopeGuard([] { qunsetenv("WORTFANG_OPENAI_BASIS"); });
        EinstellungsUmgebung umgebung = p.umgebung();
        // Swaps only the key check for the program's own, in a copy of the bench's environment.
        // The store remains the bench's, as the next comparisons rely on it.
        umgebung.anbindungen.schluesselPruefen = Anbindungen::system().schluesselPruefen;
        ModellkartenTab tab(umgebung);
        tab.schluesselEingabeGeaendert(QStringLiteral(" sk-proj-abcd4321 "));
        QCoro::waitFor(tab.sichernUndTesten());
        QCOMPARE(gespeichert(Keychain::cloudKonto()), std::optional<QString>(QStringLiteral("sk-proj-abcd4321")));
        QCOMPARE(tab.cloudTestErgebnis(), std::optional<QString>(ergebnis));
        QCOMPARE(tab.cloudTestOK(), ok);
        QVERIFY(!tab.cloudTestLaeuft());
        // A key that was stored but could not be checked shows as a problem too, just like a
        // refused one. Only a test that went through gives Stand::gut.
        QCOMPARE(tab.schluesselStand(), ok ? Stand::gut : Stand::problem);
        // The host from the last row must not leak into the message. The other rows satisfy this
        // trivially.
        QVERIFY(!tab.cloudTestErgebnis()->contains(u"gibt-es-nicht"));
        QCOMPARE(server.anfragen().size(), anfragen);
        // Both stages must send the trimmed key; the field was filled with blanks around it. For
        // the rows without a connection the list is empty and the loop does nothing.
        for (const FakeHttpServer::Anfrage& a : server.anfragen())
            QCOMPARE(a.kopf("Authorization"), QByteArray("Bearer sk-proj-abcd4321"));
    }

    // An empty field removes the key it showed, if that is still what is stored, and the older
    // polish account only where it held the same key. A key stored elsewhere after the tab opened
    // (the set-up window's field announces it) stands in the field; one it never showed, it does
    // not remove.
    void leeresFeld_data()
    {
        QTest::addColumn<QByteArray>("erkennung"); // the recognition account when the tab opens
        QTest::addColumn<QByteArray>("politur");   // the older polish account
        QTest::addColumn<QByteArray>("anderswo");  // stored after the tab opened
        QTest::addColumn<bool>("angekuendigt");    // by another field, which announces it
        QTest::addColumn<bool>("leeren");          // the user empties the field before saving
        QTest::addColumn<QByteArray>("erkennungDanach");
        QTest::addColumn<QByteArray>("politurDanach");
        QTest::addColumn<QString>("meldung"); // the start of the result line
        const QByteArray k = "sk-alt-1111";
        const QByteArray gemini = "AIzaSyPolitur2222";
        const QByteArray neu = "sk-proj-neu3333";
        const QString kein = QStringLiteral("Kein Schlüssel eingetragen.");
        // The older account holds the same key as the one being removed. If it stayed there, the
        // key would still be in use after the person had deleted it.
        QTest::addRow("gleicher Schlüssel in beiden Konten")
            << k << k << QByteArray() << false << true << QByteArray() << QByteArray() << kein;
        QTest::addRow("anderer Schlüssel im älteren Konto")
            << k << gemini << QByteArray() << false << true << QByteArray() << gemini << kein;
        // The field shows the recognition account only, so it is empty although a polish key
        // exists. Saving it must not touch that key, because the person never saw it here.
        QTest::addRow("nur das ältere Konto, Feld leer")
            << QByteArray() << gemini << QByteArray() << false << true << QByteArray() << gemini << kein;
        QTest::addRow("anderswo gesichert, das Feld folgt")
            << QByteArray() << QByteArray() << neu << true << false << neu << QByteArray()
            << QStringLiteral("Schlüssel funktioniert.");
        // The field showed k, but neu has taken its place in the store unnoticed. Nothing is
        // removed then: neu stays, and so does k in the older account.
        QTest::addRow("anderswo gesichert, ohne Ankündigung")
            << k << k << neu << false << true << neu << k << QStringLiteral("Inzwischen ist ein anderer Schlüssel");
    }
    void leeresFeld()
    {
        QFETCH(QByteArray, erkennung);
        QFETCH(QByteArray, politur);
        QFETCH(QByteArray, anderswo);
        QFETCH(bool, angekuendigt);
        QFETCH(bool, leeren);
        QFETCH(QByteArray, erkennungDanach);
        QFETCH(QByteArray, politurDanach);
        QFETCH(QString, meldung);
        // An empty column means that the account does not exist. Inserting it regardless would
        // create an entry with an empty key, which is another state.
        if (!erkennung.isEmpty())
            p.tresor.eintraege.insert(Keychain::cloudKonto(), erkennung);
        if (!politur.isEmpty())
            p.tresor.eintraege.insert(Keychain::cleanupKonto(), politur);
        ModellkartenTab tab(p.umgebung());
        QCOMPARE(tab.cloudSchluessel(), QString::fromUtf8(erkennung));
        if (angekuendigt) {
            // Plays the second field, which shares the store and the notice object with the tab
            // but is otherwise independent of it.
            SchluesselFeld einrichtung(p.umgebung().anbindungen.schluesselPruefen, SchluesselFeld::Leer::behaelt);
            einrichtung.eingabeGeaendert(QString::fromUtf8(anderswo));
            QVERIFY(QCoro::waitFor(einrichtung.sichernUndTesten()));
            // The tab learns of the other key through the notice and reads it later, so the
            // comparison has to wait.
            QTRY_COMPARE(tab.cloudSchluessel(), QString::fromUtf8(anderswo));
        } else if (!anderswo.isEmpty()) {
            // Goes past the fields straight into the store. No notice is sent, and the tab keeps
            // showing the key it read when it opened.
            p.tresor.eintraege.insert(Keychain::cloudKonto(), anderswo);
        }
        // Blanks only, since a field that is empty after trimming has to count as emptied.
        if (leeren)
            tab.schluesselEingabeGeaendert(QStringLiteral("   "));
        p.pruefung = {leeren ? QStringLiteral("Kein Schlüssel eingetragen.")
                             : QStringLiteral("Schlüssel funktioniert."),
                      leeren ? 2 : 0};
        // Created after the other field has saved, so that field's own notice is not counted here.
        QSignalSpy nachricht(&SchluesselNachricht::shared(), &SchluesselNachricht::wortfangSchluesselGeaendert);
        QCoro::waitFor(tab.sichernUndTesten());
        QCOMPARE(gespeichert(Keychain::cloudKonto()),
                 erkennungDanach.isEmpty() ? std::nullopt : std::optional(QString::fromUtf8(erkennungDanach)));
        QCOMPARE(gespeichert(Keychain::cleanupKonto()),
                 politurDanach.isEmpty() ? std::nullopt : std::optional(QString::fromUtf8(politurDanach)));
        QVERIFY2(tab.cloudTestErgebnis().value_or(QString()).startsWith(meldung),
                 qPrintable(tab.cloudTestErgebnis().value_or(QString())));
        // Exactly one notice is expected in all three of these rows, whether the save cleared both
        // accounts, one, or neither.
        if (erkennungDanach.isEmpty()) {
            // Neither account keeps it, so the own-key route cannot bring it back.
            QCOMPARE(nachricht.count(), 1);
            QVERIFY(!tab.cloudTestOK());
            // The key row looks at both accounts. With the Gemini key left in the older one it
            // reports polish only, although the field itself is empty.
            QCOMPARE(tab.schluesselText(), politurDanach.isEmpty()
                                               ? QStringLiteral("Kein Schlüssel hinterlegt.")
                                               : QStringLiteral("Schlüssel hinterlegt — bedient die Politur, nicht "
                                                                "die Cloud-Erkennung."));
        } else {
            // The key stored elsewhere stays and stands in the field.
            QCOMPARE(tab.cloudSchluessel(), QString::fromUtf8(erkennungDanach));
        }
    }

    void testErgebnisText_data()
    {
        QTest::addColumn<QString>("meldung");
        // The kind of outcome as in p.pruefung. Of the kinds listed here, only 0 brings the extra
        // words about a key that cannot recognise.
        QTest::addColumn<int>("art");
        QTest::addColumn<QString>("schluessel");
        QTest::addColumn<QString>("text");
        QTest::addRow("leer") << QStringLiteral("Kein Schlüssel eingetragen.") << 2 << QString()
                              << QStringLiteral("Kein Schlüssel eingetragen.");
        QTest::addRow("OpenAI gut") << QStringLiteral("OK.") << 0 << QStringLiteral("sk-12345678")
                                    << QStringLiteral("OK. (endet auf …5678)");
        // The extra words stand between the message and the tail: the key works, but not for what
        // this tab is mainly about.
        QTest::addRow("Gemini gut")
            << QStringLiteral("OK.") << 0 << QStringLiteral("AIzaSyABCD")
            << QStringLiteral("OK. — bedient aber nur die Politur, nicht die Cloud-Erkennung; dafür gehört hier sk-… "
                              "(OpenAI) oder sk_… (ElevenLabs) hin. (endet auf …ABCD)");
        QTest::addRow("Gemini abgelehnt: kein Zusatz")
            << QStringLiteral("Abgelehnt.") << 1 << QStringLiteral("AIzaSyABCD")
            << QStringLiteral("Abgelehnt. (endet auf …ABCD)");
        // The shortest key that gets a tail: four of its five characters are shown and one stays
        // hidden. With four characters the tail would be the whole key, as the next row has it.
        QTest::addRow("fünf Zeichen") << QStringLiteral("M") << 2 << QStringLiteral("abcde")
                                      << QStringLiteral("M (endet auf …bcde)");
        // Too short for a tail that hides anything: no tail, never the whole key.
        QTest::addRow("vier Zeichen") << QStringLiteral("M") << 2 << QStringLiteral("abcd") << QStringLiteral("M");
    }
    void testErgebnisText()
    {
        QFETCH(QString, meldung);
        QFETCH(int, art);
        QFETCH(QString, schluessel);
        QTEST(ModellkartenTab::testErgebnisText(meldung, art, schluessel), "text");
    }

    void schlechteSchluesselAendernNichts_data()
    {
        QTest::addColumn<QString>("eingabe");
        // Trimming only takes blanks off the ends. This one remains inside the key, so the key has
        // to be refused rather than repaired.
        QTest::addRow("Leerzeichen innen") << QStringLiteral("sk-abc def");
        QTest::addRow("Zeilenumbruch innen") << QStringLiteral("sk-abc\ndef");
        QTest::addRow("Tabulator innen") << QStringLiteral("sk-abc\tdef");
        QTest::addRow("10000 Zeichen") << QStringLiteral("sk-") + QString(10000, u'x');
        QTest::addRow("Steuerzeichen") << QStringLiteral("sk-abc") + QChar(0x07) + QStringLiteral("def");
        // Stored, such a key would serve nothing while the row said none was there.
        QTest::addRow("kein Anbieter-Präfix") << QStringLiteral("ungueltig123");
        // The prefixes are compared with their case: SK- is not taken for sk-.
        QTest::addRow("Präfix nur ähnlich") << QStringLiteral("SK-abcdef1234");
    }
    void schlechteSchluesselAendernNichts()
    {
        QFETCH(QString, eingabe);
        // A key that is already there shows that a refused entry neither overwrites nor removes
        // it.
        p.tresor.eintraege.insert(Keychain::cloudKonto(), "sk-vorher-2222");
        ModellkartenTab tab(p.umgebung());
        QSignalSpy nachricht(&SchluesselNachricht::shared(), &SchluesselNachricht::wortfangSchluesselGeaendert);
        tab.schluesselEingabeGeaendert(eingabe);
        QCoro::waitFor(tab.sichernUndTesten());
        QCOMPARE(gespeichert(Keychain::cloudKonto()), std::optional<QString>(QStringLiteral("sk-vorher-2222")));
        QCOMPARE(nachricht.count(), 0);
        // The refusal comes before the check, so a malformed key never goes out to a provider.
        QVERIFY(p.geprueft.isEmpty());
        // Asked separately, because the comparison with schluesselFehler() below would also hold
        // if both sides had no value.
        QVERIFY(tab.cloudTestErgebnis().has_value());
        QVERIFY(!tab.cloudTestOK());
        QCOMPARE(tab.cloudTestErgebnis(), Schluesselablage::schluesselFehler(eingabe.trimmed()));
        // The field keeps what was typed; nothing of it is lost.
        QCOMPARE(tab.cloudSchluessel(), eingabe.trimmed());
    }

    void schluesselbundGesperrt_data()
    {
        QTest::addColumn<TresorStatus>("status");
        QTest::addRow("gesperrt") << TresorStatus::gesperrt;
        QTest::addRow("kein Dienst") << TresorStatus::keinDienst;
    }
    void schluesselbundGesperrt()
    {
        QFETCH(TresorStatus, status);
        p.tresor.eintraege.insert(Keychain::cloudKonto(), "sk-vorher-2222");
        ModellkartenTab tab(p.umgebung());
        // Locked only after the tab has opened and read the old key. The save is therefore the
        // first step to meet the refusing store.
        p.tresor.status = status;
        QSignalSpy nachricht(&SchluesselNachricht::shared(), &SchluesselNachricht::wortfangSchluesselGeaendert);
        tab.schluesselEingabeGeaendert(QStringLiteral("sk-neu-3333"));
        QCoro::waitFor(tab.sichernUndTesten());
        // Both reasons, a locked store and no service at all, lead to the same text.
        QCOMPARE(tab.cloudTestErgebnis(), std::optional(Schluesselablage::nichtErreichbarText()));
        QCOMPARE(nachricht.count(), 0);
        p.tresor.status = TresorStatus::ok;
        QCOMPARE(gespeichert(Keychain::cloudKonto()), std::optional<QString>(QStringLiteral("sk-vorher-2222")));
    }

    // A keyring with no collection to take a key (GNOME Keyring started without its login keyring):
    // the save asks for a new one through the keyring's prompt. Answered, the key is stored there;
    // cancelled, the tab says that nothing was stored because no keyring was made, not that one is
    // locked.
    void ohneSchluesselbundGesichert_data()
    {
        QTest::addColumn<bool>("angelegt");
        QTest::addRow("Prompt beantwortet") << true;
        QTest::addRow("Prompt abgebrochen") << false;
    }
    void ohneSchluesselbundGesichert()
    {
        QFETCH(bool, angelegt);
        // While this object lives, the tab's key access goes to the faked keyring in weg.bund and
        // not to p.tresor. It is declared before the tab so that it also outlives it.
        SchluesselbundWeg weg;
        weg.bund.setOhneSammlung(true);
        // In this test entsperrbar plays the answered prompt and verborgen the cancelled one.
        weg.bund.setVerhalten(angelegt ? FakeSchluesselbund::Verhalten::entsperrbar
                                       : FakeSchluesselbund::Verhalten::verborgen);
        ModellkartenTab tab(p.umgebung());
        tab.schluesselEingabeGeaendert(QStringLiteral("sk-neu-4444"));
        QCoro::waitFor(tab.sichernUndTesten());
        // One click may ask only once. A second prompt, say from a repeated attempt to store,
        // would fail here in both rows.
        QCOMPARE(weg.bund.aufrufe().count(QStringLiteral("Prompt")), 1);
        QCOMPARE(weg.bund.wert(Keychain::cloudKonto()),
                 angelegt ? std::optional<QByteArray>("sk-neu-4444") : std::nullopt);
        if (angelegt)
            return;
        QCOMPARE(tab.cloudTestErgebnis(),
                 std::optional(QStringLiteral(
                     "Kein Schlüsselbund angelegt — nichts gesichert. Der Secret Service hat noch keinen Schlüsselbund "
                     "für neue Einträge; erneut sichern und im Fenster, das dann fragt, ein Passwort für den neuen "
                     "vergeben.")));
        QVERIFY(p.geprueft.isEmpty());
    }

    // The desktop's keyring locked, its unlock prompt cancelled (libsecret's lookup finds no secret
    // and no error, its clear deletes nothing): emptying the key field removes nothing and says the
    // keyring is locked, and nothing says that no key is stored. A field left empty because the
    // keyring could not be read removes nothing once it can: it shows the key instead.
    void schluesselBeiGesperrtemSchluesselbund_data()
    {
        QTest::addColumn<bool>("vorDerSperreGeoeffnet");
        QTest::addColumn<bool>("listet"); // the keyring lists its locked items (GNOME Keyring) or not (KeePassXC)
        // Crosses both kinds of keyring with both opening times, which makes four rows. The suffix
        // keeps their names distinct.
        for (const bool listet : {true, false}) {
            const char* art = listet ? "" : ", listet Gesperrtes nicht";
            QTest::addRow("Feld zeigt den Schlüssel%s", art) << true << listet;
            QTest::addRow("Feld leer, weil gesperrt%s", art) << false << listet;
        }
    }
    void schluesselBeiGesperrtemSchluesselbund()
    {
        QFETCH(bool, vorDerSperreGeoeffnet);
        QFETCH(bool, listet);
        SchluesselbundWeg weg;
        FakeSchluesselbund& bund = weg.bund;
        bund.setListetGesperrte(listet);
        const QString schluessel = QStringLiteral("sk-alt-1111");
        bund.setzen(Keychain::cloudKonto(), schluessel.toUtf8());
        // The same key in both accounts is the case in which a removal would clear both, so the
        // checks below can show that neither was touched.
        bund.setzen(Keychain::cleanupKonto(), schluessel.toUtf8());
        // An optional, because the rows differ in whether the tab is built before the keyring
        // locks or after it.
        std::optional<ModellkartenTab> tab;
        if (vorDerSperreGeoeffnet)
            tab.emplace(p.umgebung());
        bund.setVerhalten(FakeSchluesselbund::Verhalten::verborgen);
        if (!tab) {
            tab.emplace(p.umgebung());
            // A key is stored, but the tab could not read it. The field is empty for that reason,
            // and the key row has to say so instead of reporting that there is no key.
            QCOMPARE(tab->cloudSchluessel(), QString());
            QCOMPARE(
                tab->schluesselText(),
                QStringLiteral("Schlüsselbund gesperrt — ob ein Schlüssel hinterlegt ist, lässt sich nicht lesen."));
        }
        tab->schluesselEingabeGeaendert(QString());
        QCoro::waitFor(tab->sichernUndTesten());
        QCOMPARE(tab->cloudTestErgebnis(), std::optional(Schluesselablage::nichtErreichbarText()));
        QVERIFY(p.geprueft.isEmpty());
        QVERIFY(bund.aufrufe().contains(QStringLiteral("Prompt")));
        // Stricter than comparing the values alone: not even an attempt to delete may have reached
        // the keyring.
        QVERIFY(!bund.aufrufe().contains(QStringLiteral("Delete")));
        QCOMPARE(bund.wert(Keychain::cloudKonto()), std::optional(schluessel.toUtf8()));
        QCOMPARE(bund.wert(Keychain::cleanupKonto()), std::optional(schluessel.toUtf8()));
        QVERIFY(tab->schluesselText() != QStringLiteral("Kein Schlüssel hinterlegt."));

        bund.setVerhalten(FakeSchluesselbund::Verhalten::normal);
        bund.entsperren();
        // The rest concerns the field that never showed the key. In the other case the person
        // emptied a field that did show it, and saving again would be a real request to remove it.
        if (vorDerSperreGeoeffnet)
            return;
        // Saved again without an edit, now with the keyring readable. The field is still empty,
        // but it never showed the stored key, so the key is shown and kept.
        QCoro::waitFor(tab->sichernUndTesten());
        QCOMPARE(tab->cloudSchluessel(), schluessel);
        QVERIFY(tab->cloudTestErgebnis()->contains(QStringLiteral("nichts entfernt")));
        QCOMPARE(bund.wert(Keychain::cloudKonto()), std::optional(schluessel.toUtf8()));
        QVERIFY(p.geprueft.isEmpty());
    }

    // A key saved while the keyring is locked: its prompt asks for the password, and the save waits
    // for the person, past the keyring's time limit, saying so; the password typed, the key is
    // stored and tested with that one click. Escape in the prompt: nothing is saved.
    void sichernWartetAufDenPrompt_data()
    {
        QTest::addColumn<bool>("entsperrt");
        QTest::addRow("Passwort eingegeben") << true;
        QTest::addRow("Escape") << false;
    }
    void sichernWartetAufDenPrompt()
    {
        QFETCH(bool, entsperrt);
        // A limit of 300 ms, against which the test later waits 800 ms. The save must survive that
        // limit while the prompt is open.
        SchluesselbundWeg weg(std::chrono::milliseconds(300));
        FakeSchluesselbund& bund = weg.bund;
        bund.setzen(Keychain::cloudKonto(), "sk-alt-1111");
        bund.setVerhalten(FakeSchluesselbund::Verhalten::wartet);
        ModellkartenTab tab(p.umgebung());
        tab.schluesselEingabeGeaendert(QStringLiteral("sk-neu-2222"));
        std::optional<bool> fertig;
        // Starts the save without waiting for it, so the test can act while the prompt is open.
        // The tab and the flag are passed as parameters because those are kept in the coroutine's
        // frame. Captures would belong to the lambda object, which is gone at the end of this
        // statement.
        [](ModellkartenTab& t, std::optional<bool>* f) -> QCoro::Task<> {
            co_await t.sichernUndTesten();
            *f = true;
        }(tab, &fertig);
        // The prompt has to be open before the waiting time starts, or the 800 ms would partly
        // measure the way to it.
        QTRY_VERIFY(bund.aufrufe().contains(QStringLiteral("Prompt")));
        QTest::qWait(800);
        // Still running after 800 ms: the save neither gave up at the 300 ms limit nor reported an
        // error, and the tab says what it is waiting for.
        QVERIFY(!fertig);
        QVERIFY(tab.wartetAufSchluesselbund());
        if (entsperrt)
            bund.entsperren();
        else
            bund.promptAbweisen();
        QTRY_VERIFY(fertig);
        QVERIFY(!tab.wartetAufSchluesselbund());
        QCOMPARE(bund.wert(Keychain::cloudKonto()),
                 std::optional<QByteArray>(entsperrt ? "sk-neu-2222" : "sk-alt-1111"));
        // One check for one click after the password, none after Escape: a key that was not stored
        // is not tested either.
        QCOMPARE(p.geprueft, entsperrt ? QStringList{QStringLiteral("sk-neu-2222")} : QStringList());
        if (!entsperrt)
            QCOMPARE(tab.cloudTestErgebnis(), std::optional(Schluesselablage::nichtErreichbarText()));
    }

    // While the device recogniser's model cannot be fetched, its card offers the download once more
    // and a model file; a file taken says so, a file refused says why.
    void geraetekarteBeiFehlendemModell()
    {
        ModellkartenTab tab(p.umgebung());
        // The bench starts with the model in place, so the card offers no other ways yet.
        QVERIFY(!tab.auswegZeigen());
        SkriptErkenner::Skript sk;
        sk.alleInstalliert = false;
        sk.downloadFehler = ErkennerFehler::modellNichtGeladen(QStringLiteral("keine Verbindung zum Download-Server"));
        p.erkenner->setSkript(sk);
        p.apple->pruefen();
        QTRY_VERIFY(tab.auswegZeigen());
        QCOMPARE(tab.geraeteStatus(),
                 std::make_pair(Stand::problem,
                                QStringLiteral("Sprachmodell nicht geladen — keine Verbindung zum Download-Server")));

        p.dialoge.datei = QStringLiteral("/home/ich/Downloads/ggml-base.bin");
        QCoro::waitFor(tab.ausweg().dateiWaehlen());
        QCOMPARE(p.uebernommen, QStringList{QStringLiteral("/home/ich/Downloads/ggml-base.bin")});
        QCOMPARE(tab.ausweg().meldung(),
                 std::optional<QString>(QStringLiteral("Sprachmodell übernommen — die Geräte-Erkennung ist gleich "
                                                       "bereit.")));
        // From here on the takeover fails with a write error. The same file is chosen again, so
        // the new message can only come from that.
        p.uebernahme = tl::unexpected(ModellUebernahme::Fehler{ModellUebernahme::Fehler::Art::schreiben, {}});
        QCoro::waitFor(tab.ausweg().dateiWaehlen());
        QCOMPARE(tab.ausweg().meldung(),
                 std::optional<QString>(
                     QStringLiteral("Die Datei ließ sich nicht ablegen — freien Platz prüfen; nichts übernommen.")));
        QVERIFY(tab.ausweg().meldungIstFehler());

        // Once more: the check runs again and, the model now there, the ways go.
        p.erkenner->setSkript(SkriptErkenner::Skript{});
        // The recogniser's script was reset just before, so this attempt finds the model. In the
        // other order it would run into the old error again.
        tab.ausweg().erneutVersuchen();
        // Checked without waiting: the ways out disappear as soon as the retry begins, not only
        // once it has succeeded.
        QVERIFY(!tab.auswegZeigen());
        QCOMPARE(tab.ausweg().meldung(),
                 std::optional<QString>(QStringLiteral("Das Sprachmodell wird erneut geholt …")));
        QTRY_COMPARE(tab.geraeteStatus(), std::make_pair(Stand::gut, QStringLiteral("Sprachmodell bereit")));
        // The card says how the retry ended.
        QTRY_COMPARE(tab.ausweg().meldung(),
                     std::optional<QString>(QStringLiteral("Sprachmodell geladen — die Geräte-Erkennung ist bereit.")));
    }

    void sprachUnterstuetzung_data()
    {
        QTest::addColumn<MacMotor>("motor");
        QTest::addColumn<QString>("kennung");
        QTest::addColumn<bool>("listeDa");
        QTest::addColumn<QString>("variante");
        QTest::addColumn<Unterstuetzung>("ergebnis");
        const QString de = QStringLiteral("de-DE");
        // Without the list it is unknown what the device can do, so the answer is open and not a
        // no, even for German.
        QTest::addRow("Gerät, Liste fehlt")
            << MacMotor(MacMotor::appleLokal) << de << false << klein << Unterstuetzung::offen;
        QTest::addRow("Gerät, Deutsch") << MacMotor(MacMotor::appleLokal) << de << true << klein << Unterstuetzung::ja;
        QTest::addRow("Gerät, Klingonisch")
            << MacMotor(MacMotor::appleLokal) << QStringLiteral("tlh-001") << true << klein << Unterstuetzung::nein;
        QTest::addRow("Whisper, Deutsch")
            << MacMotor(MacMotor::whisperLokal) << de << true << klein << Unterstuetzung::ja;
        QTest::addRow("Whisper, Klingonisch")
            << MacMotor(MacMotor::whisperLokal) << QStringLiteral("tlh") << true << klein << Unterstuetzung::nein;
        // A language the other two engines turn down, and no list either: for the cloud the answer
        // is still yes.
        QTest::addRow("Cloud immer") << MacMotor(MacMotor::cloud) << QStringLiteral("tlh") << false << klein
                                     << Unterstuetzung::ja;
    }
    void sprachUnterstuetzung()
    {
        QFETCH(MacMotor, motor);
        QFETCH(QString, kennung);
        QFETCH(bool, listeDa);
        QFETCH(QString, variante);
        // No list and an empty list are different things: nullopt means that it is not known yet,
        // while a set without the language means no.
        const std::optional<QSet<QString>> liste =
            listeDa ? std::optional(QSet<QString>{QStringLiteral("de-DE"), QStringLiteral("en-US")}) : std::nullopt;
        QTEST(ModellkartenTab::sprachUnterstuetzung(motor, kennung, liste, variante), "ergebnis");
    }

    void sprachTexte()
    {
        const QString name = QStringLiteral("Deutsch (Deutschland)");
        QCOMPARE(ModellkartenTab::sprachStatus(MacMotor::cloud, Unterstuetzung::ja, name),
                 std::make_pair(Stand::gut, QStringLiteral("Cloud (eigener Schlüssel) kann Deutsch (Deutschland)")));
        QCOMPARE(ModellkartenTab::sprachStatus(MacMotor::appleLokal, Unterstuetzung::nein, name),
                 std::make_pair(Stand::problem, QStringLiteral("Geräte-Erkennung kann Deutsch (Deutschland) nicht")));
        QCOMPARE(ModellkartenTab::sprachStatus(MacMotor::appleLokal, Unterstuetzung::offen, name).first, Stand::laeuft);
        QVERIFY(ModellkartenTab::sprachFussnote(MacMotor::cloud, Unterstuetzung::ja, name, std::nullopt)
                    .startsWith(QStringLiteral("Die Cloud-Erkennung bestimmt die Sprache selbst")));
        // A note that is passed in replaces the usual footnote entirely; it is not appended to it.
        QCOMPARE(ModellkartenTab::sprachFussnote(MacMotor::whisperLokal, Unterstuetzung::ja, name,
                                                 QStringLiteral("Hinweis")),
                 QStringLiteral("Hinweis"));
        // The footnote names the language in all three states and must not speak of a Mac, as this
        // program runs on another desktop.
        for (const Unterstuetzung u : {Unterstuetzung::offen, Unterstuetzung::ja, Unterstuetzung::nein}) {
            const QString text = ModellkartenTab::sprachFussnote(MacMotor::appleLokal, u, name, std::nullopt);
            QVERIFY(text.contains(name));
            QVERIFY(!text.contains(QStringLiteral("macOS")));
            QVERIFY(!text.contains(QStringLiteral("Mac ")));
        }
    }

    void spracheWechselnPrueftDasModell()
    {
        ModellkartenTab tab(p.umgebung());
        tab.setSprache(QStringLiteral("en-US"));
        QCOMPARE(s.string(Einstellung::languageCode.name()), std::optional<QString>(QStringLiteral("en-US")));
        // Compared before the event loop runs: changing the language has to put the model into its
        // checking state at once, so that the old result does not stand for the new language.
        QCOMPARE(p.apple->zustand(), AppleModellStatus::Zustand::laedt(AppleModellStatus::pruefText()));
        p.abarbeiten();
        QTRY_COMPARE(p.apple->zustand().art, AppleModellStatus::Zustand::Art::bereit);
        QCOMPARE(tab.geraeteStatus(), std::make_pair(Stand::gut, QStringLiteral("Sprachmodell bereit")));
    }

    void motorWahl()
    {
        ModellkartenTab tab(p.umgebung());
        QSignalSpy neu(&tab, &ModellkartenTab::geaendert);
        tab.motorWaehlen(MacMotor::cloud);
        p.abarbeiten();
        QCOMPARE(s.string(Einstellung::macMotor.name()), std::optional<QString>(QStringLiteral("cloud")));
        // At least one signal, not exactly one, since the choice touches several rows and the
        // number of signals is not part of the rule.
        QVERIFY(neu.count() >= 1);
        QCOMPARE(tab.sprachStatus().first, Stand::gut);
        QCOMPARE(tab.schluesselStand(), Stand::problem); // cloud chosen, no key
    }

    void whisperZeilen_data()
    {
        // The fields follow by position, as the rows show: running downloads with their share, the
        // chosen model, the one being loaded, those on disk, whether Whisper is ready, and whether
        // loading failed. The last is false throughout.
        QTest::addColumn<WhisperLage>("lage");
        QTest::addColumn<MacMotor>("motor");
        QTest::addColumn<int>("abzeichen");
        QTest::addColumn<QString>("knoepfe"); // L laden, A auswählen, X löschen
        QTest::addColumn<int>("zeile");
        using A = Zeile::Abzeichen;
        using F = Zeile::Fortschrittszeile;
        const MacMotor w = MacMotor::whisperLokal;
        const MacMotor a = MacMotor::appleLokal;
        // While its own download runs the model offers no button at all. It has no badge either,
        // although it is chosen and Whisper is the engine, because it is not on disk yet.
        QTest::addRow("lädt herunter") << WhisperLage{{{klein, 0.3}}, klein, {}, {}, false, false, false} << w
                                       << int(A::keins) << QString() << int(F::balken);
        QTest::addRow("wird vorbereitet") << WhisperLage{{}, klein, klein, {klein}, false, false, false} << w
                                          << int(A::aktiv) << QString() << int(F::vorbereitung);
        // Differs from the row before only in the error. The badge stays, but the line about the
        // preparation goes.
        QTest::addRow("wird geladen, mit Fehler") << WhisperLage{{}, klein, klein, {klein}, false, true, false} << w
                                                  << int(A::aktiv) << QString() << int(F::keine);
        QTest::addRow("nicht auf der Platte") << WhisperLage{{}, turbo, {}, {}, false, false, false} << w
                                              << int(A::keins) << QStringLiteral("L") << int(F::keine);
        QTest::addRow("auf der Platte, nicht gewählt") << WhisperLage{{}, turbo, {}, {klein}, false, false, false} << w
                                                       << int(A::geladen) << QStringLiteral("AX") << int(F::keine);
        // Chosen, but another engine is at work: the badge says chosen and not active. There is no
        // button to choose it again, only the one to delete it.
        QTest::addRow("gewählt, anderer Motor") << WhisperLage{{}, klein, {}, {klein}, false, false, false} << a
                                                << int(A::gewaehlt) << QStringLiteral("X") << int(F::keine);
        QTest::addRow("gewählt, Whisper aktiv") << WhisperLage{{}, klein, {}, {klein}, true, false, false} << w
                                                << int(A::aktiv) << QStringLiteral("X") << int(F::keine);
    }
    void whisperZeilen()
    {
        QFETCH(WhisperLage, lage);
        QFETCH(MacMotor, motor);
        const Zeile z = ModellkartenTab::whisperZeile(karte(klein), lage, motor);
        QTEST(int(z.abzeichen), "abzeichen");
        // The letters are added in a fixed order, so one string comparison covers all three
        // buttons, including those that must be missing.
        QString knoepfe;
        if (z.ladenKnopf)
            knoepfe += u'L';
        if (z.auswaehlenKnopf)
            knoepfe += u'A';
        if (z.loeschenKnopf)
            knoepfe += u'X';
        QTEST(knoepfe, "knoepfe");
        QTEST(int(z.zeile), "zeile");
        // The other model keeps its buttons while this one loads.
        const Zeile andere = ModellkartenTab::whisperZeile(karte(turbo), lage, motor);
        // Turbo is not on disk in these rows, whatever klein is doing, and it must never end up
        // without a button.
        QVERIFY(andere.ladenKnopf || andere.auswaehlenKnopf || andere.loeschenKnopf);
    }

    void whisperStand_data()
    {
        QTest::addColumn<WhisperLage>("lage");
        QTest::addColumn<MacMotor>("motor");
        QTest::addColumn<Stand>("stand");
        // The error wins over the loading that is still noted: the same state without it gives
        // Stand::laeuft two rows further down.
        QTest::addRow("lädt mit Fehler") << WhisperLage{{}, klein, klein, {}, false, true, false}
                                         << MacMotor(MacMotor::whisperLokal) << Stand::problem;
        // The download is for turbo while klein is chosen and the device recogniser is the engine.
        // It still counts for the card as a whole.
        QTest::addRow("irgendein Download") << WhisperLage{{{turbo, 0.1}}, klein, {}, {}, false, false, false}
                                            << MacMotor(MacMotor::appleLokal) << Stand::laeuft;
        QTest::addRow("lädt") << WhisperLage{{}, klein, klein, {}, false, false, false}
                              << MacMotor(MacMotor::appleLokal) << Stand::laeuft;
        QTest::addRow("gewählt vorhanden")
            << WhisperLage{{}, klein, {}, {klein}, false, false, false} << MacMotor(MacMotor::appleLokal) << Stand::gut;
        // The same missing model as in the next row. It is a problem only where Whisper is the
        // engine; with the cloud chosen nothing depends on it.
        QTest::addRow("fehlt, Whisper gewählt") << WhisperLage{{}, klein, {}, {}, false, false, false}
                                                << MacMotor(MacMotor::whisperLokal) << Stand::problem;
        QTest::addRow("fehlt, anderer Motor")
            << WhisperLage{{}, klein, {}, {}, false, false, false} << MacMotor(MacMotor::cloud) << Stand::offen;
    }
    void whisperStand()
    {
        QFETCH(WhisperLage, lage);
        QFETCH(MacMotor, motor);
        QTEST(ModellkartenTab::whisperStand(lage, motor), "stand");
    }

    void ladeFortschritt()
    {
        QCOMPARE(ModellkartenTab::ladeFortschrittText(0), QStringLiteral("Lädt … 0 %"));
        // Cut off, not rounded: 0.999 gives 99 %, so the text does not claim 100 % before the
        // download is complete.
        QCOMPARE(ModellkartenTab::ladeFortschrittText(0.999), QStringLiteral("Lädt … 99 %"));
        QCOMPARE(ModellkartenTab::ladeFortschrittText(0.42), QStringLiteral("Lädt … 42 %"));
    }

    void whisperFussnote()
    {
        ModellkartenTab tab(p.umgebung());
        const QString fuss = tab.whisperFussnote();
        // The memory size is fixed in the expected text, so it must not vary with the machine the
        // test runs on.
        QVERIFY(fuss.startsWith(QStringLiteral("Empfehlung für diesen Rechner (8 GB RAM)")));
        QVERIFY(fuss.contains(QStringLiteral("entscheidet der Punkt in der Überschrift.\n\nBeide Modelle")));
    }
};

// The .moc include after this line is needed because the Q_OBJECT class is defined in a .cpp file.
// Through that generated code QtTest finds the slots and their _data partners.
WORTFANG_TEST_GUI_MAIN(TestModellkartenTab)
#include "tst_ModellkartenTab.moc"
