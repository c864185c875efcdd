#include "EndeZuEnde.h"
#include "FakeHttpServer.h"
#include "FakeModellHub.h"
#include "LogLeser.h"
#include "PulseTestHilfen.h"
#include "TestMain.h"
#include "X11Hilfen.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/Keychain.h"
#include "grund/Pfade.h"
#include "verlauf/MacVerlaufEintrag.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;
using namespace EndeZuEnde;
using Antwort = FakeHttpServer::Antwort;

namespace {

const QString einrichten = u"Wortfang einrichten"_s;
const QString gesagt = u"Hallo, das ist mein erstes Diktat."_s;

QList<MacVerlaufEintrag> verlauf()
{
    QFile f(Pfade::datenOrdner() + u"/verlauf.json"_s);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return MacVerlaufEintrag::dekodieren(f.readAll()).value_or(QList<MacVerlaufEintrag>());
}

// How many lines of the diagnose log begin with `anfang`.
int zeilenMit(const QString& anfang)
{
    int n = 0;
    for (const QString& zeile : LogLeser::meldungen())
        n += zeile.startsWith(anfang);
    return n;
}

// A label of the program whose text contains `teil`.
std::optional<Bedienelement> beschriftung(qint64 pid, const QString& teil)
{
    return element(pid, Rolle::beschriftung, [&](const QString& n) { return n.contains(teil); });
}

// The element brought wholly into view as a user does it in the onboarding window: the mouse
// wheel over the page (its scroll bar sits inside the window's margin, out of the reach of the
// shared helper's wheel at the window's edge).
std::optional<Bedienelement> aufDerSeite(qint64 pid, uint rolle, const QString& name)
{
    for (int schritt = 0; schritt < 40; ++schritt) {
        const std::optional<Bedienelement> e = element(pid, rolle, name);
        if (!e || e->ganzSichtbar())
            return e;
        const QPoint seite(e->fenster.left() + 30, e->fenster.top() + e->fenster.height() / 2);
        const QString rad = e->rechteck.top() > e->sichtbar.top() ? u"5"_s : u"4"_s;
        if (QProcess::execute(u"xdotool"_s, {u"mousemove"_s, u"--sync"_s, QString::number(seite.x()),
                                             QString::number(seite.y()), u"click"_s, rad}) != 0)
            return std::nullopt;
        const bool bewegt = QTest::qWaitFor(
            [&] {
                const auto jetzt = element(pid, rolle, name);
                return jetzt && jetzt->rechteck != e->rechteck;
            },
            5000);
        if (!bewegt)
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

// A first start of the installed `wortfang` on a machine where the model hub cannot be had, as a
// new user meets it: no speech model, no script, a fresh home. The onboarding says before the first
// recording that the model is fetched and how big it is, shows the download's progress in its
// status row, and, when the download fails, says why in German (no host, no library words) and
// offers the ways on; the user takes the cloud with a key and finishes the first recording in the
// window's preview.
class TestErststartEndeZuEnde : public QObject {
    Q_OBJECT

    QTemporaryDir m_ordner;
    Installation m_installation;
    FakeHttpServer m_openai;
    std::unique_ptr<Fensterverwaltung> m_wm;
    std::unique_ptr<QProcess> m_wortfang;

    qint64 pid() const { return m_wortfang->processId(); }

    // A new user: nothing stored, no key, no model, no history, no log.
    static void frisch()
    {
        UserDefaults& s = Einstellung::speicher();
        for (const QString& k : s.storedKeys())
            s.remove(k);
        Keychain::loeschen(Keychain::cloudKonto());
        Keychain::loeschen(Keychain::cleanupKonto());
        QDir(Pfade::datenOrdner() + u"/Spracherkennung"_s).removeRecursively();
        QFile::remove(Pfade::datenOrdner() + u"/verlauf.json"_s);
        LogLeser::leeren();
    }

    void starten(const QUrl& hub)
    {
        QProcessEnvironment env;
        env.insert(u"WORTFANG_MODELL_BASIS"_s, hub.toString());
        env.insert(u"WORTFANG_OPENAI_BASIS"_s, m_openai.basis().toString());
        m_wortfang = m_installation.starten(env);
        QVERIFY(m_wortfang->waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(fensterDa(pid(), einrichten), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(fensterAktivGemeldet(pid(), einrichten), std::optional<bool>(true), 30000);
    }

    void beenden()
    {
        if (!m_wortfang || m_wortfang->state() == QProcess::NotRunning)
            return;
        m_wortfang->terminate();
        QVERIFY(m_wortfang->waitForFinished(20000));
        QCOMPARE(m_wortfang->exitCode(), 0);
    }

    // No text of the window names the server, the address or the network library.
    void keineTechnikWorte()
    {
        for (const QString& wort : {u"huggingface"_s, u"127.0.0.1"_s, u"Host "_s, u"Netzfehler"_s, u"HTTP"_s})
            QVERIFY2(!beschriftung(pid(), wort), qPrintable(wort));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!umgebungDa())
            QSKIP("needs scripts/testumgebung.sh");
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QVERIFY(m_ordner.isValid());
        QVERIFY(m_installation.ok());
        m_openai.setBehandlung([](const FakeHttpServer::Anfrage& a) {
            if (a.pfad == "/v1/audio/transcriptions")
                return Antwort::json(
                    200, QJsonDocument(QJsonObject{{u"text"_s, u"hallo das ist mein erstes diktat"_s}}).toJson());
            if (a.pfad == "/v1/models")
                return Antwort::json(200, R"({"object":"list","data":[]})");
            if (a.pfad == "/v1/chat/completions")
                return Antwort::json(200, R"({"choices":[{"message":{"role":"assistant","content":"hi"}}]})");
            return Antwort::text(404, "");
        });
        QVERIFY(X11Hilfen::bedienungshilfenSchalten(true));
        m_wm = std::make_unique<Fensterverwaltung>(m_ordner.path());
        QVERIFY(m_wm->laeuft());
    }

    void cleanupTestCase()
    {
        if (m_wortfang)
            hilfsprogrammBeenden(*m_wortfang);
        Keychain::loeschen(Keychain::cloudKonto());
        X11Hilfen::bedienungshilfenSchalten(false);
        m_wm.reset();
    }

    void cleanup() { beenden(); }

    // The hub answers, slowly: the welcome page says what comes and shows how far it is; the bytes
    // are not the model, and the status says so in German.
    void downloadMitFortschritt()
    {
        frisch();
        FakeModellHub hub;
        hub.anbieten(u"ggml-base.bin"_s, QByteArray(8 << 20, 'x'), FakeModellHub::Art::langsam);
        hub.langsamBlock = 1 << 16;
        hub.langsamPauseMs = 40;
        starten(hub.hubBasis());
        QVERIFY(beschriftung(pid(), u"ihr Sprachmodell (rund 142 MB) lädt Wortfang dafür einmalig aus dem Netz"_s));
        QTRY_VERIFY_WITH_TIMEOUT(beschriftung(pid(), u"Sprachmodell wird geladen … "_s), 30000);
        QVERIFY(beschriftung(pid(), u" % von rund 142 MB"_s));
        QTRY_VERIFY_WITH_TIMEOUT(
            beschriftung(pid(), u"Sprachmodell nicht geladen — die geladene Datei war unvollständig oder beschädigt"_s),
            60000);
        keineTechnikWorte();
        QCOMPARE(hub.abrufe(u"ggml-base.bin"_s), 1);
    }

    // The hub cannot be reached at all: why, in German, and the ways on; the cloud with the user's
    // key carries the first recording into the window's preview.
    void hubNichtErreichbar()
    {
        frisch();
        QTcpServer frei;
        QVERIFY(frei.listen(QHostAddress::LocalHost));
        const QUrl zu(u"http://127.0.0.1:%1/ggerganov/whisper.cpp/resolve/main"_s.arg(frei.serverPort()));
        frei.close();
        starten(zu);
        const QString warum = u"Sprachmodell nicht geladen — keine Verbindung zum Download-Server"_s;
        QTRY_VERIFY_WITH_TIMEOUT(beschriftung(pid(), warum), 30000);
        keineTechnikWorte();

        // "Weiter" to the first-recording page: the reason stands in the engine row, the ways below.
        QVERIFY(X11Hilfen::aktivieren(qint32(pid())));
        QVERIFY(taste(u"Return"_s));
        QTRY_COMPARE_WITH_TIMEOUT(zaehlen(u"Onboarding: Seite 2 von 2"_s), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(beschriftung(pid(), u"So kommst du trotzdem zum ersten Diktat"_s), 10000);
        QVERIFY(element(pid(), Rolle::knopf, u"Modelldatei wählen …"_s));
        keineTechnikWorte();

        // Once more: the download is tried again and fails the same way.
        const int versuche = zeilenMit(u"Sprachmodell: Download fehlgeschlagen — "_s);
        QVERIFY(versuche >= 1);
        std::optional<Bedienelement> erneut = aufDerSeite(pid(), Rolle::knopf, u"Erneut versuchen"_s);
        QVERIFY(erneut && klicken(*erneut));
        QTRY_VERIFY_WITH_TIMEOUT(zeilenMit(u"Sprachmodell: Download fehlgeschlagen — "_s) > versuche, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(beschriftung(pid(), warum), 20000);

        // The cloud with the user's key; the ways come back with the page's next refresh.
        std::optional<Bedienelement> feld;
        QVERIFY(QTest::qWaitFor(
            [&] { return (feld = aufDerSeite(pid(), Rolle::passwortfeld, u"API-Schlüssel"_s)).has_value(); }, 10000));
        QVERIFY(klicken(*feld));
        QVERIFY(tippen(u"sk-erststart-4711"_s));
        QTRY_COMPARE_WITH_TIMEOUT(zeichenzahl(*feld), std::optional<int>(17), 10000);
        const std::optional<Bedienelement> knopf = aufDerSeite(pid(), Rolle::knopf, u"Sichern & Cloud nutzen"_s);
        QVERIFY(knopf && klicken(*knopf));
        QTRY_VERIFY_WITH_TIMEOUT(beschriftung(pid(), u"Die Cloud-Erkennung ist jetzt dein Motor"_s), 30000);
        QVERIFY(beschriftung(pid(), u"(endet auf …4711)"_s));
        QTRY_COMPARE_WITH_TIMEOUT(Einstellung::macMotor.gespeichert(), std::optional(u"cloud"_s), 10000);

        // The first recording: spoken into the sound server, recognised by the cloud, shown in the
        // window's preview (nothing is pasted while the window is active).
        QVERIFY(X11Hilfen::aktivieren(qint32(pid())));
        QVERIFY(taste(u"alt+space"_s));
        QTRY_VERIFY_WITH_TIMEOUT(aufnahmestroeme(pid()) > 0, 20000);
        QTest::qWait(500); // the first buffers are in
        QVERIFY(PulseTestHilfen::sprechen(gesagt));
        QTest::qWait(300);
        QVERIFY(taste(u"alt+space"_s));
        QTRY_COMPARE_WITH_TIMEOUT(verlauf().size(), 1, 30000);
        QVERIFY(verlauf().first().roh.contains(u"erstes diktat"_s, Qt::CaseInsensitive));
        QTRY_COMPARE_WITH_TIMEOUT(zaehlen(u"Zustellung: Einrichtungsfenster aktiv — Text nur in der Vorschau"_s), 1,
                                  10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            element(pid(), Rolle::beschriftung,
                    [](const QString& n) { return n.contains(u"erstes diktat"_s, Qt::CaseInsensitive); }),
            10000);
        for (const QString& zeile : LogLeser::meldungen())
            QVERIFY2(!zeile.contains(u"sk-erststart-4711"_s), qPrintable(zeile));
    }
};

WORTFANG_TEST_GUI_MAIN(TestErststartEndeZuEnde)
#include "tst_ErststartEndeZuEnde.moc"
