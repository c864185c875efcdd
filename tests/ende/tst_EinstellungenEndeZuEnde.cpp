#include "EndeZuEnde.h"
#include "FakeHttpServer.h"
#include "LogLeser.h"
#include "PulseTestHilfen.h"
#include "TestMain.h"
#include "X11Hilfen.h"

#include "grund/Keychain.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;
using namespace EndeZuEnde;
using Antwort = FakeHttpServer::Antwort;

namespace {

const QString gesagt = u"Hallo, das ist ein Test der Diktatsteuerung."_s;
const QString verstanden = u"hallo das ist ein test der diktatsteuerung"_s;
// What the default polish route makes of it without a language model: the German rules.
const QString eingefuegt = u"Hallo das ist ein test der diktatsteuerung."_s;
const QString fenstertitel = u"Wortfang-Einstellungen"_s;

// The key as another program of the session reads it from the Secret Service.
std::optional<QString> imSchluesselbund(const QString& konto)
{
    QProcess werkzeug;
    werkzeug.start(u"secret-tool"_s, {u"lookup"_s, u"service"_s, Keychain::dienst(), u"account"_s, konto});
    if (!werkzeug.waitForFinished(20000) || werkzeug.exitStatus() != QProcess::NormalExit || werkzeug.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(werkzeug.readAllStandardOutput());
}

} // namespace

// The settings window of the real, installed `wortfang`, opened the way a user opens it: from the
// tray menu's "Einstellungen …" (the test plays the desktop panel's tray host), the tab "Erkennung"
// clicked, a key typed into its field by real key presses and "Sichern & testen" clicked. The key
// reaches the Secret Service and the provider's test (a loopback stand-in of OpenAI), and the next
// dictation sends exactly that key; a key replaced the same way is the one the dictation after
// that sends.
class TestEinstellungenEndeZuEnde : public QObject {
    Q_OBJECT

    QTemporaryDir m_ordner;
    Installation m_installation;
    FakeHttpServer m_server;
    Infobereich m_infobereich;
    std::unique_ptr<Fensterverwaltung> m_wm;
    std::unique_ptr<QProcess> m_wortfang;

    qint64 pid() const { return m_wortfang->processId(); }

    QList<FakeHttpServer::Anfrage> anfragenAn(const QByteArray& zeile) const
    {
        QList<FakeHttpServer::Anfrage> liste;
        for (const auto& a : m_server.anfragen())
            if (a.methode + ' ' + a.pfad == zeile)
                liste.append(a);
        return liste;
    }

    // The window to the front from the tray, the engine tab shown.
    bool erkennungOeffnen()
    {
        if (!QTest::qWaitFor([&] { return m_infobereich.waehlen(u"Einstellungen …"_s); }, 20000))
            return false;
        // Shown and given the keyboard, as a window the user asked for.
        if (!QTest::qWaitFor(
                [&] {
                    return fensterDa(pid(), fenstertitel) &&
                           X11Hilfen::aktiverProzess() == std::optional<qint32>(qint32(pid()));
                },
                15000))
            return false;
        // The tab is found once the window's elements are on the accessibility bus.
        std::optional<Bedienelement> reiter;
        if (!QTest::qWaitFor([&] { return (reiter = element(pid(), Rolle::seitenreiter, u"Erkennung"_s)).has_value(); },
                             20000))
            return false;
        return klicken(*reiter) &&
               QTest::qWaitFor([&] { return element(pid(), Rolle::passwortfeld, u"API-Schlüssel"_s).has_value(); },
                               10000);
    }

    // What a user does with a new key: clicks into the field, selects what is there, types the key
    // over it, clicks "Sichern & testen"; true once the tab shows the test's result for it.
    bool schluesselEingeben(const QString& schluessel)
    {
        const std::optional<Bedienelement> feld = insBild(pid(), Rolle::passwortfeld, u"API-Schlüssel"_s);
        if (!feld || !klicken(*feld) || !taste(u"ctrl+a"_s) || !tippen(schluessel))
            return false;
        if (!QTest::qWaitFor([&] { return zeichenzahl(*feld) == std::optional<int>(int(schluessel.size())); }, 10000))
            return false;
        const std::optional<Bedienelement> knopf = insBild(pid(), Rolle::knopf, u"Sichern & testen"_s);
        if (!knopf || !klicken(*knopf))
            return false;
        const QString ergebnis = u"Schlüssel gültig und einsatzbereit (endet auf …"_s + schluessel.right(4) + u")"_s;
        return QTest::qWaitFor([&] { return element(pid(), Rolle::beschriftung, ergebnis).has_value(); }, 30000);
    }

    bool diktieren(const QString& erwartet) { return EndeZuEnde::diktieren(pid(), gesagt, erwartet); }

    // The key in the store, the provider's test asked with it, and the next dictation sending it.
    void schluesselGilt(const QString& schluessel)
    {
        const QByteArray kopf = "Bearer " + schluessel.toUtf8();
        QCOMPARE(imSchluesselbund(Keychain::cloudKonto()), std::optional(schluessel));
        // Both stages of the provider's test, with this key.
        for (const QByteArray& zeile : {QByteArray("GET /v1/models"), QByteArray("POST /v1/chat/completions")}) {
            const auto anfragen = anfragenAn(zeile);
            QVERIFY2(!anfragen.isEmpty(), zeile.constData());
            QCOMPARE(anfragen.constLast().kopf("Authorization"), kopf);
        }

        const qsizetype vorher = anfragenAn("POST /v1/audio/transcriptions").size();
        QVERIFY(diktieren(eingefuegt));
        const auto aufnahmen = anfragenAn("POST /v1/audio/transcriptions");
        QCOMPARE(aufnahmen.size(), vorher + 1);
        QCOMPARE(aufnahmen.constLast().kopf("Authorization"), kopf);
        for (const QString& zeile : LogLeser::meldungen())
            QVERIFY2(!zeile.contains(schluessel), qPrintable(zeile));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!umgebungDa())
            QSKIP("needs scripts/testumgebung.sh");
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QVERIFY(m_ordner.isValid());
        QVERIFY(m_installation.ok());
        m_server.setBehandlung([](const FakeHttpServer::Anfrage& a) {
            if (a.pfad == "/v1/audio/transcriptions")
                return Antwort::json(200, QJsonDocument(QJsonObject{{u"text"_s, verstanden}}).toJson());
            if (a.pfad == "/v1/models")
                return Antwort::json(200, R"({"object":"list","data":[]})");
            if (a.pfad == "/v1/chat/completions")
                return Antwort::json(200, R"({"choices":[{"message":{"role":"assistant","content":"hi"}}]})");
            return Antwort::text(200, "");
        });
        QVERIFY(m_infobereich.anmelden());
        // The user has granted the accessibility right: Wortfang may type, and its window is read.
        QVERIFY(X11Hilfen::bedienungshilfenSchalten(true));
        m_wm = std::make_unique<Fensterverwaltung>(m_ordner.path());
        QVERIFY(m_wm->laeuft());

        // The cloud engine chosen, and no key anywhere yet.
        eingerichtet(u"cloud"_s);
        Keychain::loeschen(Keychain::cloudKonto());
        Keychain::loeschen(Keychain::cleanupKonto());
        QCOMPARE(imSchluesselbund(Keychain::cloudKonto()), std::nullopt);

        QVERIFY(erkennerSkriptSchreiben(m_ordner.path(), u" hallo das ist"_s, u" hallo das ist ein test"_s));
        LogLeser::leeren();
    }

    void cleanupTestCase()
    {
        if (m_wortfang)
            hilfsprogrammBeenden(*m_wortfang);
        Keychain::loeschen(Keychain::cloudKonto());
        X11Hilfen::bedienungshilfenSchalten(false);
        m_wm.reset();
    }

    void start()
    {
        m_wortfang = m_installation.starten(programmUmgebung(m_ordner.path(), m_server.basis()));
        QVERIFY(m_wortfang->waitForStarted(10000));
        QTRY_COMPARE_WITH_TIMEOUT(busBesitzer(), pid(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(m_infobereich.eintraege().size(), 1, 30000);
        // With a tray, the start opens no window of its own.
        QCOMPARE(zaehlen(u"Menü-Symbol: kein Infobereich gefunden — Einstellungsfenster geöffnet"_s), 0);
        QVERIFY(!fensterDa(pid(), fenstertitel));
    }

    void schluesselUeberDasFenster()
    {
        QVERIFY(m_wortfang && m_wortfang->state() == QProcess::Running);
        QVERIFY(erkennungOeffnen());
        QVERIFY(schluesselEingeben(u"sk-ende-erster-4711"_s));
        schluesselGilt(u"sk-ende-erster-4711"_s);
    }

    // The program keeps keys it has read in memory; a key replaced through the window is the one
    // the next dictation sends, not the one read before.
    void ersetzterSchluesselGiltAbDemNaechstenDiktat()
    {
        QVERIFY(m_wortfang && m_wortfang->state() == QProcess::Running);
        QVERIFY(erkennungOeffnen());
        QCOMPARE(fensterZahl(pid(), fenstertitel), 1);
        QVERIFY(schluesselEingeben(u"sk-ende-zweiter-0815"_s));
        schluesselGilt(u"sk-ende-zweiter-0815"_s);
    }

    void beenden()
    {
        QVERIFY(m_wortfang);
        QVERIFY(regulaerBeendet(*m_wortfang));
    }
};

WORTFANG_TEST_GUI_MAIN(TestEinstellungenEndeZuEnde)
#include "tst_EinstellungenEndeZuEnde.moc"
