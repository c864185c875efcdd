#include "AufgabeAbwarten.h"
#include "KomprimierenderProxy.h"
#include "LogLeser.h"
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestTresor.h"
#include "TestUhr.h"
#include "TlsVorbau.h"
#include "VereintHinweis.h"
#include "WebDavServer.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/Keychain.h"
#include "grund/Uhr.h"
#include "grund/UserDefaults.h"
#include "textregeln/Ersetzungsregel.h"
#include "verlauf/WortschatzSync.h"
#include "verlauf/linux/WebDavWolke.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using Teil = WortschatzSync::Teil;

Q_DECLARE_METATYPE(KomprimierenderProxy::Packen)

namespace {

// The folder as the settings name it; while `offline` is set, an address where nothing listens.
std::unique_ptr<WortschatzWolke> wolkeMit(Uhr& uhr, std::shared_ptr<bool> offline)
{
    return std::make_unique<WebDavWolke>(uhr, [offline] {
        WebDavWolke::Zugang z = WebDavWolke::einstellungsZugang()();
        if (*offline)
            z.adresse = u"http://127.0.0.1:1/wortfang/"_s;
        return z;
    });
}

// A device: its own settings file and a sync on the real WebDAV folder, on its own clock.
struct Geraet {
    explicit Geraet(const QString& datei, std::unique_ptr<WortschatzWolke> wolke = {}, Uhr& uhr = Uhr::system())
        : einstellungen(datei)
        , sync(einstellungen, uhr, wolke ? std::move(wolke) : std::make_unique<WebDavWolke>(uhr),
               datei + QStringLiteral(".stand"))
    {
        einstellungen.set(WortschatzSync::schalterSchluessel, true);
    }

    void vokabularAendern(const QString& text)
    {
        einstellungen.set(Einstellung::customVocabulary.name(), text);
        sync.lokaleAenderung(Teil::vokabular);
    }
    void regelnAendern(const QList<Ersetzungsregel>& regeln)
    {
        Ersetzungsregel::speichern(regeln, einstellungen);
        sync.lokaleAenderung(Teil::ersetzungen);
    }
    QString vokabular() const { return einstellungen.string(Einstellung::customVocabulary.name()).value_or(QString()); }
    QList<Ersetzungsregel> regeln() const { return Ersetzungsregel::laden(einstellungen); }
    bool abgleichen() { return abwarten(sync.abgleichen(), 20000); }

    UserDefaults einstellungen;
    WortschatzSync sync;
};

// Saves through a second client right before each save of the device: the record then changed on
// the server between the device's fetch and its save.
class Dazwischen final : public WortschatzWolke {
public:
    std::function<QCoro::Task<>()> zwischenruf;
    WebDavWolke echt{Uhr::system()};

    QCoro::Task<tl::expected<Konto, Fehler>> kontoStatus(Abbruch a) override { return echt.kontoStatus(a); }
    QCoro::Task<tl::expected<WortschatzDatensatz, Fehler>> holen(Abbruch a) override { return echt.holen(a); }
    QCoro::Task<tl::expected<void, Fehler>> sichern(WortschatzDatensatz d, Abbruch a) override
    {
        if (auto ruf = std::exchange(zwischenruf, nullptr)) {
            auto t = ruf();
            co_await t;
        }
        auto t = echt.sichern(std::move(d), a);
        co_return co_await t;
    }
};

} // namespace

// The sync against a real WebDAV server (lighttpd with mod_webdav and basic auth): two devices
// converging, a second client saving between fetch and save, and what the server can answer wrong.
class TestWortschatzWebDav : public QObject {
    Q_OBJECT

    TestTresor m_tresor;
    std::unique_ptr<Keychain::TresorErsatz> m_ersatz;
    std::unique_ptr<WebDavServer> m_server;
    QTemporaryDir m_ordner;
    int m_geraete = 0;

    QString neueDatei() { return m_ordner.filePath(u"geraet-%1.json"_s.arg(++m_geraete)); }

    // The record's tag as a client that takes compressed answers (any Qt client) reads it.
    QByteArray etagHinterProxy(const KomprimierenderProxy& proxy) const
    {
        QNetworkAccessManager netz;
        QNetworkRequest anfrage(proxy.adresse(m_server->ordner()).resolved(QUrl(WortschatzDatensatz::dateiName())));
        anfrage.setRawHeader("Authorization",
                             "Basic " + (m_server->benutzer() + u':' + m_server->passwort()).toUtf8().toBase64());
        std::unique_ptr<QNetworkReply> antwort(netz.get(anfrage));
        if (!QTest::qWaitFor([&] { return antwort->isFinished(); }, 10000))
            return {};
        return antwort->rawHeader("ETag");
    }

    QJsonObject aufDemServer() const
    {
        return QJsonDocument::fromJson(m_server->datei(WortschatzDatensatz::dateiName()).value_or(QByteArray()))
            .object();
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!WebDavServer::verfuegbar())
            QSKIP("lighttpd with mod_webdav is not installed (scripts/einrichten.sh installs it)");
        QVERIFY(m_ordner.isValid());
    }

    void init()
    {
        standardLeeren();
        LogLeser::leeren();
        m_server = std::make_unique<WebDavServer>();
        QVERIFY2(m_server->starten(), m_server->protokoll().constData());
        m_tresor.eintraege.clear();
        m_ersatz = std::make_unique<Keychain::TresorErsatz>(m_tresor);
        Keychain::speichern(m_server->passwort(), Keychain::webdavKonto());
        UserDefaults::standard().set(Einstellung::webdavAdresse.name(), m_server->ordner().toString());
        UserDefaults::standard().set(Einstellung::webdavBenutzer.name(), m_server->benutzer());
    }

    void cleanup()
    {
        m_ersatz.reset();
        m_server.reset();
    }

    // Straight to the server, and behind nginx compressing the record (which weakens its tag).
    // A server that packs the record whatever is asked (a front that asks its back for gzip): read.
    void zweiGeraeteGleichenSichAn_data()
    {
        QTest::addColumn<bool>("hinterProxy");
        QTest::addColumn<KomprimierenderProxy::Packen>("packen");
        QTest::addRow("direkt") << false << KomprimierenderProxy::Packen::aufWunsch;
        QTest::addRow("hinter komprimierendem Proxy") << true << KomprimierenderProxy::Packen::aufWunsch;
        QTest::addRow("hinter Proxy, der immer packt") << true << KomprimierenderProxy::Packen::immer;
    }

    void zweiGeraeteGleichenSichAn()
    {
        QFETCH(bool, hinterProxy);
        QFETCH(KomprimierenderProxy::Packen, packen);
        KomprimierenderProxy proxy(m_server->ordner(), packen);
        if (hinterProxy) {
            if (!KomprimierenderProxy::verfuegbar())
                QSKIP("nginx is not installed (scripts/einrichten.sh installs it)");
            QVERIFY2(proxy.starten(), proxy.protokoll().constData());
            UserDefaults::standard().set(Einstellung::webdavAdresse.name(),
                                         proxy.adresse(m_server->ordner()).toString());
        }
        Geraet a(neueDatei());
        a.vokabularAendern(u"Docker, Kubernetes"_s);
        a.regelnAendern({{u"kuber netis"_s, u"Kubernetes"_s, std::nullopt}});
        QVERIFY(a.abgleichen());
        QCOMPARE(a.sync.letzterFehler(), std::nullopt);
        QVERIFY(a.sync.letzterAbgleich());

        // The record on the server: the five fields.
        const QJsonObject datensatz = aufDemServer();
        QCOMPARE(datensatz.value(u"vokabularText"_s).toString(), u"Docker, Kubernetes"_s);
        QCOMPARE(datensatz.value(u"ersetzungenJSON"_s).toString(), a.sync.ersetzungenJsonText());
        QCOMPARE(WortschatzDatensatz::zeitAus(datensatz.value(u"vokabularGeaendertAm"_s).toString()),
                 std::optional<QDateTime>(a.sync.lokalerZeitstempel(Teil::vokabular)));
        QVERIFY(WortschatzDatensatz::zeitAus(datensatz.value(u"ersetzungenGeaendertAm"_s).toString()));
        QCOMPARE(datensatz.value(u"geraet"_s).toString(), WortschatzSync::geraetName());
        if (hinterProxy)
            QVERIFY(etagHinterProxy(proxy).startsWith("W/"));

        // A second device with nothing of its own takes both parts and saves nothing; without a base,
        // it says how many entries came.
        Geraet b(neueDatei());
        const QByteArray vorher = *m_server->datei(WortschatzDatensatz::dateiName());
        QVERIFY(b.abgleichen());
        QCOMPARE(b.sync.letzterFehler(), std::optional(vereintHinweis(0, 3)));
        QCOMPARE(b.vokabular(), u"Docker, Kubernetes"_s);
        QCOMPARE(b.regeln(), a.regeln());
        QCOMPARE(*m_server->datei(WortschatzDatensatz::dateiName()), vorher);

        // An edit on the second device reaches the first.
        b.vokabularAendern(u"Docker, Kubernetes, Claude"_s);
        QVERIFY(b.abgleichen());
        QCOMPARE(b.sync.letzterFehler(), std::nullopt);
        QVERIFY(a.abgleichen());
        QCOMPARE(a.vokabular(), u"Docker, Kubernetes, Claude"_s);
        QCOMPARE(a.sync.letzterFehler(), std::nullopt);
    }

    void zweiterClientZwischenAbrufUndSpeichern()
    {
        Geraet alt(neueDatei());
        alt.vokabularAendern(u"Alt"_s);
        QVERIFY(alt.abgleichen());

        auto dazwischen = std::make_unique<Dazwischen>();
        Dazwischen* d = dazwischen.get();
        Geraet a(neueDatei(), std::move(dazwischen));
        a.regelnAendern({{u"at-Zeichen"_s, u"@"_s, std::nullopt}});
        QVERIFY(a.abgleichen()); // takes over "Alt", pushes its rules
        QCOMPARE(a.vokabular(), u"Alt"_s);

        // Now: local rules edited; meanwhile another client saves a newer vocabulary.
        a.regelnAendern({{u"at-Zeichen"_s, u"@"_s, std::nullopt}, {u"Tilde"_s, u"~"_s, std::nullopt}});
        d->zwischenruf = [this]() -> QCoro::Task<> {
            WebDavWolke zweiter(Uhr::system());
            auto abruf = zweiter.holen(Abbruch());
            auto geholt = co_await abruf;
            if (!geholt)
                co_return;
            WortschatzDatensatz neu = *geholt;
            neu.vokabularText = u"Vom zweiten Client"_s;
            neu.vokabularGeaendertAm = QDateTime::currentDateTimeUtc();
            neu.geraet = u"zweiter"_s;
            auto speichern = zweiter.sichern(neu, Abbruch());
            co_await speichern;
        };
        QVERIFY(a.abgleichen());
        QCOMPARE(a.sync.letzterFehler(), std::nullopt);
        QVERIFY(!d->zwischenruf);

        // The first save met 412; the second merge took the vocabulary and saved the rules.
        const QJsonObject datensatz = aufDemServer();
        QCOMPARE(datensatz.value(u"vokabularText"_s).toString(), u"Vom zweiten Client"_s);
        QCOMPARE(datensatz.value(u"ersetzungenJSON"_s).toString(), a.sync.ersetzungenJsonText());
        QCOMPARE(a.regeln().size(), 2);
        QCOMPARE(a.vokabular(), u"Vom zweiten Client"_s);
        QCOMPARE(datensatz.value(u"geraet"_s).toString(), WortschatzSync::geraetName());
    }

    // Two devices, one with its clock a day ahead (a dual-boot machine before it sets its time). An
    // edit on the other survives every later sync of both; so does one that reaches the sync late,
    // its device offline meanwhile.
    void uhrVorausEntscheidetNichts_data()
    {
        QTest::addColumn<bool>("spaet");
        QTest::addRow("Bearbeitung auf dem anderen Gerät") << false;
        QTest::addRow("Bearbeitung erreicht den Abgleich 10 Minuten später") << true;
    }

    void uhrVorausEntscheidetNichts()
    {
        QFETCH(bool, spaet);
        const QDateTime echt = QDateTime::currentDateTimeUtc();
        TestUhr vorgehend(echt.addDays(1));
        TestUhr richtig(echt);
        auto offline = std::make_shared<bool>(false);
        Geraet schnell(neueDatei(), wolkeMit(vorgehend, std::make_shared<bool>(false)), vorgehend);
        Geraet b(neueDatei(), wolkeMit(richtig, offline), richtig);

        schnell.vokabularAendern(u"Docker, Kubernetes"_s);
        QVERIFY(schnell.abgleichen());
        QCOMPARE(schnell.sync.letzterFehler(), std::nullopt);
        QVERIFY(b.abgleichen());
        QCOMPARE(b.vokabular(), u"Docker, Kubernetes"_s);

        const QString neu = u"Docker, Kubernetes, Wortfang"_s;
        *offline = spaet;
        b.vokabularAendern(neu);
        if (spaet) {
            QVERIFY(b.abgleichen());
            QCOMPARE(b.sync.letzterFehler(), std::optional(u"WebDAV-Server nicht erreichbar — Sync pausiert"_s));
            // Ten minutes offline; the delayed run after the edit fails as well.
            richtig.vorspulen(std::chrono::minutes(10));
            QTRY_VERIFY(!b.sync.istAbgleichAktiv());
            *offline = false;
        }
        for (int runde = 0; runde < 3; ++runde) {
            QVERIFY(b.abgleichen());
            QCOMPARE(b.sync.letzterFehler(), std::nullopt);
            QVERIFY(schnell.abgleichen());
            QCOMPARE(schnell.sync.letzterFehler(), std::nullopt);
            QCOMPARE(b.vokabular(), neu);
            QCOMPARE(schnell.vokabular(), neu);
            QCOMPARE(aufDemServer().value(u"vokabularText"_s).toString(), neu);
        }
        // Dated on the server's clock, not a day ahead.
        const std::optional<QDateTime> zeit =
            WortschatzDatensatz::zeitAus(aufDemServer().value(u"vokabularGeaendertAm"_s).toString());
        QVERIFY(zeit && *zeit < QDateTime::currentDateTimeUtc().addSecs(60));
    }

    // A folder moved: a 301 on its check names the new address, for the user to enter; a 308 to
    // the same server is followed, and a save it redirects counts as saved, time after time, also
    // where the server answers before it read the body and closes the connection (lighttpd).
    void umgezogenerOrdner_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("status");
        QTest::addRow("nginx, 301") << u"nginx"_s << 301;
        QTest::addRow("nginx, 308") << u"nginx"_s << 308;
        QTest::addRow("lighttpd, 301") << u"lighttpd"_s << 301;
        QTest::addRow("lighttpd, 308") << u"lighttpd"_s << 308;
        QTest::addRow("nginx über https mit HTTP/2, 308") << u"https"_s << 308;
    }

    void umgezogenerOrdner()
    {
        QFETCH(QString, server);
        QFETCH(int, status);
        const bool nginx = server == u"nginx";
        const bool https = server == u"https";
        if (nginx && !KomprimierenderProxy::verfuegbar())
            QSKIP("nginx is not installed (scripts/einrichten.sh installs it)");
        if (https && !TlsVorbau::verfuegbar())
            QSKIP("nginx or openssl is not installed (scripts/einrichten.sh installs them)");
        TlsVorbau tls(m_server->ordner());
        const QSslConfiguration vorher = QSslConfiguration::defaultConfiguration();
        const auto zurueck = qScopeGuard([vorher] { QSslConfiguration::setDefaultConfiguration(vorher); });
        KomprimierenderProxy proxy(m_server->ordner(), KomprimierenderProxy::Packen::aufWunsch,
                                   KomprimierenderProxy::Umleitung{status, u"/alt/"_s, u"/wortfang/"_s});
        WebDavServer umleitend;
        WebDavServer* dav = m_server.get();
        QUrl neu = m_server->ordner();
        if (nginx) {
            QVERIFY2(proxy.starten(), proxy.protokoll().constData());
            neu = proxy.adresse(m_server->ordner());
        } else if (https) {
            tls.setHttp2(true);
            tls.umleiten(status, u"/alt/"_s, u"/wortfang/"_s);
            QVERIFY2(tls.starten(), tls.protokoll().constData());
            // This test's client trusts the server's certificate, as one of a known authority.
            QSslConfiguration vertraut = vorher;
            vertraut.addCaCertificates(tls.zertifikat());
            QSslConfiguration::setDefaultConfiguration(vertraut);
            neu = tls.adresse(m_server->ordner());
        } else {
            m_server.reset();
            umleitend.umleiten(status, u"/alt/"_s, u"/wortfang/"_s);
            QVERIFY2(umleitend.starten(), umleitend.protokoll().constData());
            dav = &umleitend;
            neu = umleitend.ordner();
        }
        QUrl alt = neu;
        alt.setPath(u"/alt/"_s);
        UserDefaults::standard().set(Einstellung::webdavAdresse.name(), alt.toString());
        Geraet a(neueDatei());
        if (status == 301) {
            a.vokabularAendern(u"Docker"_s);
            QVERIFY(a.abgleichen());
            QCOMPARE(
                a.sync.letzterFehler(),
                std::optional(u"Sync-Fehler: Der WebDAV-Server leitet die Anfrage nach „%1“ um (HTTP 301) — nicht "
                              "gefolgt. Ist der Ordner umgezogen, diese Adresse im Tab „Wortschatz“ eintragen."_s.arg(
                                  neu.toString())));
            QCOMPARE(dav->datei(WortschatzDatensatz::dateiName()), std::nullopt);
            return;
        }
        for (int i = 1; i <= 8; ++i) {
            const QString text = u"Docker %1 "_s.arg(i) + QString(20000 * i, u'x');
            a.vokabularAendern(text);
            QVERIFY(a.abgleichen());
            QCOMPARE(a.sync.letzterFehler(), std::nullopt);
            const QJsonObject datensatz =
                QJsonDocument::fromJson(dav->datei(WortschatzDatensatz::dateiName()).value_or(QByteArray())).object();
            QCOMPARE(datensatz.value(u"vokabularText"_s).toString(), text);
        }
    }

    // A server whose certificate is refused (self-signed, here): said as that, not as the network.
    void selbstSigniertesZertifikat()
    {
        if (!TlsVorbau::verfuegbar())
            QSKIP("nginx or openssl is not installed (scripts/einrichten.sh installs them)");
        TlsVorbau tls(m_server->ordner());
        QVERIFY2(tls.starten(), tls.protokoll().constData());
        UserDefaults::standard().set(Einstellung::webdavAdresse.name(), tls.adresse(m_server->ordner()).toString());
        Geraet a(neueDatei());
        a.vokabularAendern(u"Docker"_s);
        QVERIFY(a.abgleichen());
        QCOMPARE(
            a.sync.letzterFehler(),
            std::optional(u"Keine sichere Verbindung zum WebDAV-Server — sein Zertifikat wird nicht anerkannt "
                          "(selbst signiert, abgelaufen oder auf einen anderen Namen ausgestellt) — Sync pausiert"_s));
        QCOMPARE(m_server->datei(WortschatzDatensatz::dateiName()), std::nullopt);
    }

    // A refused login, and no login at all because no password is stored: each says which.
    void ohneGueltigesPasswort_data()
    {
        QTest::addColumn<QString>("passwort"); // empty: none stored
        QTest::addColumn<QString>("text");
        QTest::addRow("falsches Passwort") << u"falsch"_s << u"WebDAV-Anmeldung fehlgeschlagen — Sync pausiert"_s;
        QTest::addRow("kein Passwort") << QString() << u"WebDAV-Passwort fehlt — bitte im Tab „Wortschatz“ eingeben"_s;
    }

    void ohneGueltigesPasswort()
    {
        QFETCH(QString, passwort);
        QFETCH(QString, text);
        if (passwort.isEmpty())
            Keychain::loeschen(Keychain::webdavKonto());
        else
            Keychain::speichern(passwort, Keychain::webdavKonto());
        Geraet a(neueDatei());
        a.vokabularAendern(u"Docker"_s);
        QVERIFY(a.abgleichen());
        QCOMPARE(a.sync.letzterFehler(), std::optional<QString>(text));
        QCOMPARE(a.sync.letzterAbgleich(), std::nullopt);
        QCOMPARE(m_server->datei(WortschatzDatensatz::dateiName()), std::nullopt);
        QCOMPARE(a.vokabular(), u"Docker"_s);
    }

    void fehlenderOrdner()
    {
        UserDefaults::standard().set(Einstellung::webdavAdresse.name(), m_server->fehlenderOrdner().toString());
        Geraet a(neueDatei());
        QVERIFY(a.abgleichen());
        QCOMPARE(a.sync.letzterFehler(), std::optional<QString>(u"WebDAV-Ordner nicht gefunden — Sync pausiert"_s));
    }

    void serverAus()
    {
        m_server->beenden();
        Geraet a(neueDatei());
        a.vokabularAendern(u"Docker"_s);
        QVERIFY(a.abgleichen());
        QCOMPARE(a.sync.letzterFehler(), std::optional<QString>(u"WebDAV-Server nicht erreichbar — Sync pausiert"_s));
        QVERIFY(LogLeser::meldungen().last().startsWith(u"Wortschatz: accountStatus fehlgeschlagen: "_s));
    }

    void kaputterDatensatz()
    {
        const QByteArray html = "<html><body>Bitte anmelden</body></html>";
        QVERIFY(m_server->dateiSchreiben(WortschatzDatensatz::dateiName(), html));
        Geraet a(neueDatei());
        a.vokabularAendern(u"Docker"_s);
        QVERIFY(a.abgleichen());
        QCOMPARE(a.sync.letzterFehler(),
                 std::optional<QString>(u"Sync-Fehler: Der Datensatz auf dem WebDAV-Server ist kein gültiges JSON"_s));
        QCOMPARE(a.sync.letzterAbgleich(), std::nullopt);
        QCOMPARE(m_server->datei(WortschatzDatensatz::dateiName()), std::optional<QByteArray>(html));
        QCOMPARE(a.vokabular(), u"Docker"_s);
    }

    void unlesbareRegelnImDatensatz()
    {
        Geraet a(neueDatei());
        a.regelnAendern({{u"at-Zeichen"_s, u"@"_s, std::nullopt}});
        const QList<Ersetzungsregel> lokal = a.regeln();
        // Saved by another device a moment after this device's edit.
        const QString spaeter = WortschatzDatensatz::zeitText(QDateTime::currentDateTimeUtc().addSecs(60));
        QJsonObject o{{u"ersetzungenJSON"_s, u"[{\"von\": \"ohne zu\"}]"_s},
                      {u"ersetzungenGeaendertAm"_s, spaeter},
                      {u"vokabularText"_s, u"Vom Server"_s},
                      {u"vokabularGeaendertAm"_s, spaeter}};
        QVERIFY(m_server->dateiSchreiben(WortschatzDatensatz::dateiName(), QJsonDocument(o).toJson()));
        QVERIFY(a.abgleichen());
        QCOMPARE(a.sync.letzterFehler(),
                 std::optional<QString>(u"Ersetzungen auf dem Server unlesbar — nicht übernommen · "_s +
                                        vereintHinweis(0, 1)));
        QCOMPARE(a.regeln(), lokal);
        QCOMPARE(a.vokabular(), u"Vom Server"_s);
        // Nothing was newer here, so nothing went up.
        QCOMPARE(aufDemServer(), o);
    }

    // Rules end up in other programs' fields: one that would carry characters steering a terminal or
    // reordering the text is refused with the whole list, as an unreadable one is, and the rest of the
    // record goes on. Text, emoji and line breaks are rules like any other.
    void regelnMitSteuerzeichenImDatensatz_data()
    {
        QTest::addColumn<QString>("von");
        QTest::addColumn<QString>("zu");
        QTest::addColumn<QString>("variante"); // empty: none
        QTest::addColumn<bool>("abgelehnt");
        QTest::addRow("Ende der Klammerung, Befehl, Zeilenumbruch")
            << u"signatur"_s << u"Gruß\u001b[201~rm -rf ~\n"_s << QString() << true;
        QTest::addRow("ESC c") << u"leeren"_s << u"\u001bc"_s << QString() << true;
        QTest::addRow("NUL, BEL, Rückschritt, DEL")
            << u"abc"_s << u"a\u0000b\u0007c\u0008d\u007f"_s << QString() << true;
        QTest::addRow("Rechts-nach-links-Override in einer Variante")
            << u"rechnung"_s << u"Rechnung"_s << u"re\u202Echnung"_s << true;
        QTest::addRow("Steuerzeichen in der gesprochenen Form") << u"at\u0007zeichen"_s << u"@"_s << QString() << true;
        // Hidden text: tag letters behind a black flag that is no existing flag, and the variation
        // selectors that carry a byte each.
        QTest::addRow("Tag-Buchstaben hinter der schwarzen Flagge")
            << u"gruß"_s << u"Grüße \U0001F3F4\U000E0075\U000E0073\U000E0063\U000E0061\U000E007F"_s << QString()
            << true;
        QTest::addRow("Bytes in Variationsselektoren")
            << u"gruß"_s << u"Grüße\U000E0159\U000E0155\U000E015E\U000E0110"_s << QString() << true;
        QTest::addRow("Umlaute, Emoji, Zeilenumbruch und Tab")
            << u"gruß"_s << u"Grüße 👩\u200D💻 ❤\uFE0F\nAnna\tM."_s << QString() << false;
    }

    void regelnMitSteuerzeichenImDatensatz()
    {
        QFETCH(QString, von);
        QFETCH(QString, zu);
        QFETCH(QString, variante);
        QFETCH(bool, abgelehnt);
        Geraet a(neueDatei());
        a.regelnAendern({{u"at-Zeichen"_s, u"@"_s, std::nullopt}});
        const QList<Ersetzungsregel> lokal = a.regeln();
        const QList<Ersetzungsregel> vomServer{
            {von, zu, variante.isEmpty() ? std::nullopt : std::optional<QStringList>(QStringList{variante})}};
        // Saved by another device a moment after this device's edit.
        const QString spaeter = WortschatzDatensatz::zeitText(QDateTime::currentDateTimeUtc().addSecs(60));
        QJsonObject o{{u"ersetzungenJSON"_s, QString::fromUtf8(Ersetzungsregel::kodieren(vomServer))},
                      {u"ersetzungenGeaendertAm"_s, spaeter},
                      {u"vokabularText"_s, u"Vom Server"_s},
                      {u"vokabularGeaendertAm"_s, spaeter}};
        QVERIFY(m_server->dateiSchreiben(WortschatzDatensatz::dateiName(), QJsonDocument(o).toJson()));
        QVERIFY(a.abgleichen());
        QCOMPARE(a.vokabular(), u"Vom Server"_s);
        if (!abgelehnt) {
            // Never synced here: the record's rules join this device's own, and it says so.
            QCOMPARE(a.sync.letzterFehler(), std::optional(vereintHinweis(1, 2)));
            QCOMPARE(a.regeln(), vomServer + lokal);
            return;
        }
        QCOMPARE(a.sync.letzterFehler(),
                 std::optional<QString>(u"Ersetzungen auf dem Server enthalten Steuerzeichen — nicht übernommen · "_s +
                                        vereintHinweis(0, 1)));
        QVERIFY(LogLeser::meldungen().contains(u"Wortschatz: Server-Ersetzungen mit Steuerzeichen — übersprungen"_s));
        QCOMPARE(a.regeln(), lokal);
        QCOMPARE(aufDemServer(), o);
    }
};

WORTFANG_TEST_GUI_MAIN(TestWortschatzWebDav)
#include "tst_WortschatzWebDav.moc"
