/*
 * Drives WebDavWolke with real HTTP requests to a server on this machine and compares both sides:
 * the result the caller gets and the requests the server received. Before each test the settings
 * are cleared, a password is stored, a new fake server is started and its address is written to
 * the settings. A test then scripts the answers, builds a WebDavWolke and runs its coroutines to
 * the end with abwarten(). Time limits run on a test clock that is moved by hand. One test puts a
 * whole WortschatzSync on top to check that conditional saves protect versions the device has not
 * read.
 */
#include "AufgabeAbwarten.h"
#include "EndlosServer.h"
#include "FakeHttpServer.h"
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestTresor.h"
#include "TestUhr.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/Keychain.h"
#include "grund/UserDefaults.h"
#include "verlauf/WortschatzSync.h"
#include "verlauf/linux/WebDavWolke.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Antwort = FakeHttpServer::Antwort;
using Fehlerart = WortschatzWolke::Fehlerart;
using Konto = WortschatzWolke::Konto;

namespace {

// The record file inside the folder that init() configures. The expected request lines are built
// from it.
const QString pfad = u"/dav/wortschatz-v1.json"_s;

// Builds the 207 answer for one file. The tag goes into the XML as given, so callers pass the
// double quotes that belong to an ETag, as in "\"1\"", and an empty argument gives an empty
// getetag element.
Antwort propfind(const QByteArray& etag)
{
    Antwort a = Antwort::text(207,
                              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<D:multistatus xmlns:D=\"DAV:\"><D:response>"
                              "<D:href>/dav/wortschatz-v1.json</D:href><D:propstat><D:prop><D:getetag>" +
                                  etag +
                                  "</D:getetag></D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat>"
                                  "</D:response></D:multistatus>\n",
                              "application/xml; charset=utf-8");
    return a;
}

// A complete record in which just the vocabulary varies, so a test can tell by that text which
// answer it got. The tag is not part of the JSON; it travels in headers and PROPFIND answers.
QByteArray datensatzJson(const QString& vokabular)
{
    return QJsonDocument(QJsonObject{{u"vokabularText"_s, vokabular},
                                     {u"vokabularGeaendertAm"_s, u"2026-03-02T10:00:00.250Z"_s},
                                     {u"ersetzungenJSON"_s, u"[]"_s},
                                     {u"ersetzungenGeaendertAm"_s, u"2026-03-01T10:00:00.000Z"_s},
                                     {u"geraet"_s, u"laptop"_s}})
        .toJson();
}

// Without a tag the ETag header is left out altogether, which forces the client to take the
// version from PROPFIND. The content type is deliberately not JSON, so reading the record can't
// depend on it.
Antwort get(const QByteArray& koerper, const QByteArray& etag = {})
{
    Antwort a = Antwort::text(200, koerper, "application/octet-stream");
    if (!etag.isEmpty())
        a.kopfzeilen.append({"ETag", etag});
    return a;
}

// A same-origin redirect, as a server in maintenance or read-only mode answers.
Antwort umleitung(int status, const QByteArray& ziel)
{
    // The callers pass a bare path as the target. The messages they expect name the full address,
    // so the client has to resolve the path against the request's own address.
    Antwort a = Antwort::text(status, "");
    a.kopfzeilen.append({"Location", ziel});
    return a;
}

Antwort wartungsseite()
{
    // The status is 200, so a client that followed a redirect to this page would see success and
    // not an error.
    return Antwort::text(200, "<html><body>Wartungsmodus</body></html>", "text/html");
}

} // namespace

// Makes the answer type known to the meta-type system, which the test data columns rely on. The
// macro has to stand outside every namespace.
Q_DECLARE_METATYPE(FakeHttpServer::Antwort)

// The WebDAV layer of the sync against the shared fake server: the requests it sends (methods,
// headers, the login), how it reads the version tag, and every answer it cannot use.
class TestWebDavWolke : public QObject {
    Q_OBJECT

    TestTresor m_tresor;
    // Made from m_tresor before the first Keychain call of a test and dropped in cleanup().
    // m_tresor is declared earlier and so outlives it.
    std::unique_ptr<Keychain::TresorErsatz> m_ersatz;
    std::unique_ptr<FakeHttpServer> m_server;
    // Shared by all tests of the class and handed to each WebDavWolke. Time limits pass just when
    // a test moves it forward, so no test has to sit one out.
    TestUhr m_uhr;

    // Tests that need another address or user call this again after init() and before they build
    // their WebDavWolke.
    void einrichten(const QString& adresse, const QString& benutzer = u"anna"_s)
    {
        UserDefaults::standard().set(Einstellung::webdavAdresse.name(), adresse);
        UserDefaults::standard().set(Einstellung::webdavBenutzer.name(), benutzer);
    }

    QList<QByteArray> zeilen() const { return m_server->anfrageZeilen(); }

private Q_SLOTS:
    void init()
    {
        standardLeeren();
        // The vault is a member and lives across tests, so an entry left by the preceding test has
        // to go first.
        m_tresor.eintraege.clear();
        m_ersatz = std::make_unique<Keychain::TresorErsatz>(m_tresor);
        Keychain::speichern(u"geheim"_s, Keychain::webdavKonto());
        // The server has to run before its address is written, since the address contains its
        // port.
        m_server = std::make_unique<FakeHttpServer>();
        einrichten(m_server->adresse(u"/dav"_s).toString());
    }

    void cleanup()
    {
        m_server.reset();
        m_ersatz.reset();
    }

    void kontoStatus_data()
    {
        QTest::addColumn<Antwort>("antwort");
        QTest::addColumn<int>("konto"); // -1: an error
        QTest::addColumn<QString>("beschreibung");
        QTest::addRow("verfügbar") << propfind("\"1\"") << int(Konto::verfuegbar) << QString();
        QTest::addRow("Anmeldung abgelehnt") << Antwort::text(401, "nein") << int(Konto::nichtAngemeldet) << QString();
        QTest::addRow("kein Ordner") << Antwort::text(404, "") << int(Konto::ordnerFehlt) << QString();
        QTest::addRow("Serverfehler") << Antwort::text(500, "<html>kaputt</html>", "text/html") << -1
                                      << u"Der WebDAV-Server meldet einen Fehler (HTTP 500)"_s;
        QTest::addRow("kein WebDAV") << Antwort::text(405, "") << -1
                                     << u"Unter dieser Adresse antwortet kein WebDAV-Ordner (HTTP 405)"_s;
        // Followed as a GET, the notice page behind it would read as an available folder. Where it
        // points is named, for a folder that moved.
        QTest::addRow("umgeleitet") << umleitung(301, "/wartung.html") << -1
                                    << u"Der WebDAV-Server leitet die Anfrage nach „%1“ um (HTTP 301) — nicht "
                                       "gefolgt. Ist der Ordner umgezogen, diese Adresse im Tab „Wortschatz“ "
                                       "eintragen."_s;
        // A 301 without a Location header leaves no address to name, so the message has to do
        // without one and without the advice to enter it.
        QTest::addRow("umgeleitet ohne Ziel")
            << Antwort::text(301, "") << -1 << u"Der WebDAV-Server leitet die Anfrage um (HTTP 301) — nicht gefolgt"_s;
    }

    void kontoStatus()
    {
        QFETCH(Antwort, antwort);
        QFETCH(int, konto);
        QFETCH(QString, beschreibung);
        // The scripted answer goes to the first request. The maintenance page waits for a further
        // one, which a client that followed the redirect would send.
        m_server->antworten(wartungsseite());
        m_server->skript({antwort});
        WebDavWolke wolke(m_uhr);
        const auto status = abwarten(wolke.kontoStatus(Abbruch()));
        // The result has two layers: the outer optional says whether the call finished, the inner
        // expected whether it gave an account state or an error. The outer one has to be checked
        // first, as the lines below dereference it.
        QVERIFY(status);
        if (konto >= 0) {
            QVERIFY(*status);
            QCOMPARE(int(**status), konto);
        } else {
            QVERIFY(!*status);
            QCOMPARE(status->error().art, Fehlerart::server);
            // The server's port is not known when the data rows are built, so the address is
            // filled in here. Texts without a %1 come out of arg() unchanged.
            QCOMPARE(status->error().beschreibung, beschreibung.arg(m_server->adresse(u"/wartung.html"_s).toString()));
        }
        // Exactly one request, also after a redirect. The address was configured as /dav, so the
        // client has added the slash of a folder.
        QCOMPARE(zeilen(), QList<QByteArray>{"PROPFIND /dav/"});
        const FakeHttpServer::Anfrage& a = m_server->anfragen().first();
        // Depth 0 asks about the folder itself and not about what is in it.
        QCOMPARE(a.kopf("Depth"), QByteArray("0"));
        QCOMPARE(a.kopf("Authorization"), "Basic " + QByteArray("anna:geheim").toBase64());
        QVERIFY(a.kopf("Content-Type").startsWith("application/xml"));
        QVERIFY(a.koerper.contains("propfind"));
    }

    void kontoOhneNutzbareEinrichtung_data()
    {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<QString>("benutzer");
        QTest::addColumn<bool>("passwort");
        QTest::addColumn<int>("konto"); // -1: an error
        QTest::addColumn<QString>("beschreibung");
        // An address of nothing but spaces counts as not set up, not as an invalid address.
        QTest::addRow("keine Adresse") << u"  "_s << u"anna"_s << true << int(Konto::nichtEingerichtet) << QString();
        QTest::addRow("kein Passwort") << u"http://127.0.0.1:1/dav/"_s << u"anna"_s << false
                                       << int(Konto::passwortFehlt) << QString();
        // Basic authentication only encodes the password. Over http it would be readable on the
        // way, so http is accepted just for a server on the same machine, as the other tests use
        // it.
        QTest::addRow("http im Netz")
            << u"http://cloud.example.org/remote.php/dav/files/anna/Wortfang"_s << u"anna"_s << true << -1
            << u"Die WebDAV-Adresse muss mit https:// beginnen (http nur für einen Server auf diesem Rechner)"_s;
        QTest::addRow("keine Adresse im Sinn")
            << u"Nextcloud bei Anna"_s << u"anna"_s << true << -1 << u"Die WebDAV-Adresse ist keine gültige Adresse"_s;
        // The host is this machine, so what gets rejected here is the scheme alone.
        QTest::addRow("anderes Schema") << u"ftp://127.0.0.1/dav/"_s << u"anna"_s << true << -1
                                        << u"Die WebDAV-Adresse ist keine gültige Adresse"_s;
    }

    void kontoOhneNutzbareEinrichtung()
    {
        QFETCH(QString, adresse);
        QFETCH(QString, benutzer);
        QFETCH(bool, passwort);
        QFETCH(int, konto);
        QFETCH(QString, beschreibung);
        einrichten(adresse, benutzer);
        // init() has stored a password for every test, so this row has to remove it again.
        if (!passwort)
            Keychain::loeschen(Keychain::webdavKonto());
        WebDavWolke wolke(m_uhr);
        const auto status = abwarten(wolke.kontoStatus(Abbruch()));
        QVERIFY(status);
        if (konto >= 0) {
            QCOMPARE(int(status->value()), konto);
        } else {
            QVERIFY(!*status);
            QCOMPARE(status->error().art, Fehlerart::unsicher);
            QCOMPARE(status->error().beschreibung, beschreibung);
        }
        // Nothing went anywhere; a fetch says the same.
        QVERIFY(m_server->anfragen().isEmpty());
        // Some rows end in an account state and not in an error, for instance a missing password.
        // A fetch must still fail there, and before it sends a request.
        const auto geholt = abwarten(wolke.holen(Abbruch()));
        QVERIFY(geholt && !*geholt);
        QVERIFY(m_server->anfragen().isEmpty());
    }

    void ohneBenutzerOhneAnmeldung()
    {
        // The password from init() is still stored. Without a user name it must stay unused, and
        // the request goes out with no Authorization header.
        einrichten(m_server->adresse(u"/dav/"_s).toString(), QString());
        m_server->antworten(propfind("\"1\""));
        WebDavWolke wolke(m_uhr);
        QCOMPARE(abwarten(wolke.kontoStatus(Abbruch()))->value(), Konto::verfuegbar);
        QVERIFY(m_server->anfragen().first().kopf("Authorization").isEmpty());
    }

    void ordnerAdresse()
    {
        // Spaces, user name, password, query and fragment are cut off and a slash is added at the
        // end. The slash matters when the record's name is appended: without it, resolving a
        // relative name would replace the last folder.
        QCOMPARE(WebDavWolke::ordnerAdresse(u" https://anna:pw@cloud.example.org/dav/Wortfang?x=1#y "_s),
                 std::optional<QUrl>(QUrl(u"https://cloud.example.org/dav/Wortfang/"_s)));
        QCOMPARE(WebDavWolke::ordnerAdresse(u"https://cloud.example.org"_s),
                 std::optional<QUrl>(QUrl(u"https://cloud.example.org/"_s)));
        QCOMPARE(WebDavWolke::ordnerAdresse(u"/home/anna"_s), std::nullopt);
    }

    void holenMitVersionAusPropfind()
    {
        // The GET answer has no tag of its own, so the client asks for it before and after the
        // read. Both say "1", so the content in between belongs to version "1".
        m_server->skript({propfind("\"1\""), get(datensatzJson(u"Docker"_s)), propfind("\"1\"")});
        WebDavWolke wolke(m_uhr);
        const auto geholt = abwarten(wolke.holen(Abbruch()));
        QVERIFY(geholt && *geholt);
        QCOMPARE((*geholt)->vokabularText, std::optional<QString>(u"Docker"_s));
        QCOMPARE((*geholt)->geraet, std::optional<QString>(u"laptop"_s));
        QCOMPARE((*geholt)->etag, QByteArray("\"1\""));
        const QList<QByteArray> erwartet{"PROPFIND " + pfad.toUtf8(), "GET " + pfad.toUtf8(),
                                         "PROPFIND " + pfad.toUtf8()};
        QCOMPARE(zeilen(), erwartet);
        // The login goes with each request from the start; the client does not wait for a 401 to
        // ask for it.
        for (const FakeHttpServer::Anfrage& a : m_server->anfragen())
            QCOMPARE(a.kopf("Authorization"), "Basic " + QByteArray("anna:geheim").toBase64());
        // The record as stored: a proxy that compressed it would also change its tag.
        QCOMPARE(m_server->anfragen().at(1).kopf("Accept-Encoding"), QByteArray("identity"));
    }

    void holenWaehrendEinerAenderung()
    {
        // The file changed between the tag and the read: read again.
        m_server->skript({propfind("\"1\""), get(datensatzJson(u"Alt"_s)), propfind("\"2\""), propfind("\"2\""),
                          get(datensatzJson(u"Neu"_s)), propfind("\"2\"")});
        WebDavWolke wolke(m_uhr);
        const auto geholt = abwarten(wolke.holen(Abbruch()));
        QVERIFY(geholt && *geholt);
        // In the first round the tag moves from "1" to "2", so "Alt" can't be assigned to either
        // version and is dropped. The second round sees "2" on both sides and counts.
        QCOMPARE((*geholt)->vokabularText, std::optional<QString>(u"Neu"_s));
        QCOMPARE((*geholt)->etag, QByteArray("\"2\""));
        QCOMPARE(zeilen().size(), 6);
    }

    // Another device saves during every read of this one. After its merge the device saves with the
    // tag from before its last read, so the server refuses the save (412) instead of letting it
    // overwrite a version this device never read.
    void aenderungWaehrendJedesLesens()
    {
        // The server's side of the story: the version it holds now, the versions it has handed out
        // in GET answers, those a PUT has replaced, and how many requests it refused.
        struct Stand {
            int fassung = 1;
            QList<int> gelesen;
            QList<int> ueberschrieben;
            int abgewiesen = 0;
        };
        // Shared with the handler, which the server may keep after this function has returned.
        auto stand = std::make_shared<Stand>();
        const auto etag = [](int fassung) { return QByteArray("\"" + QByteArray::number(fassung) + "\""); };
        m_server->setBehandlung([stand, etag](const FakeHttpServer::Anfrage& a) {
            if (a.methode == "PROPFIND")
                return propfind(etag(stand->fassung));
            if (a.methode == "GET") {
                stand->gelesen.append(stand->fassung);
                // The answer is built before the version goes up. With version 1 the client sees
                // tag "1", reads "Fassung 1" and then gets tag "2" from the next PROPFIND, so no
                // read ever finds the same tag on both sides.
                const Antwort antwort = get(datensatzJson(u"Fassung %1"_s.arg(stand->fassung)));
                ++stand->fassung; // saved by the other device while this answer was on its way
                return antwort;
            }
            // A save counts only if its If-Match names the version held at this moment. The
            // increment after the append logs the version that was replaced, then moves on to the
            // new one.
            if (a.methode == "PUT" && a.kopf("If-Match") == etag(stand->fassung)) {
                stand->ueberschrieben.append(stand->fassung++);
                return Antwort::text(204, "");
            }
            // Reached by a PUT with an outdated tag and also by one with no If-Match at all, so an
            // unconditional save can't slip through.
            ++stand->abgewiesen;
            return Antwort::text(412, "");
        });
        QTemporaryDir ordner;
        // The sync gets settings and a state file of its own in the temporary folder. The WebDAV
        // address and user still come from the standard settings that init() wrote.
        UserDefaults einstellungen(ordner.filePath(u"geraet.json"_s));
        einstellungen.set(WortschatzSync::schalterSchluessel, true);
        WortschatzSync sync(einstellungen, m_uhr, std::make_unique<WebDavWolke>(m_uhr),
                            ordner.filePath(u"stand.json"_s));
        einstellungen.set(WortschatzSync::vokabularSchluessel, u"Docker, Kubernetes"_s);
        // The new vocabulary is already in the settings when the change is reported. It gives the
        // sync something of its own to save, without which the conflict would not arise.
        sync.lokaleAenderung(WortschatzSync::Teil::vokabular);
        QVERIFY(abwarten(sync.abgleichen(), 20000));

        // Shows that the conflict really happened. The loop below passes on an empty list too, so
        // on its own it would also accept a run in which nothing was saved.
        QVERIFY(stand->abgewiesen >= 1);
        for (const int fassung : stand->ueberschrieben)
            QVERIFY2(stand->gelesen.contains(fassung),
                     qPrintable(u"Fassung %1 überschrieben, nie gelesen"_s.arg(fassung)));
        // The device must not report success when its save kept being refused.
        QVERIFY(sync.letzterFehler());
    }

    void holenMitETagImAbruf_data()
    {
        QTest::addColumn<QByteArray>("mitgeliefert"); // the GET answer's ETag
        QTest::addColumn<QByteArray>("etag");         // the tag a save sends in If-Match
        QTest::addColumn<int>("anfragen");
        // Nextcloud tags its GET answers: no second PROPFIND.
        QTest::addRow("stark") << QByteArray("\"abc-5\"") << QByteArray("\"abc-5\"") << 2;
        // A proxy that compressed the answer weakened the tag, which If-Match never matches: the
        // tag of the file as stored holds.
        QTest::addRow("schwach") << QByteArray("W/\"abc-5\"") << QByteArray("\"1\"") << 3;
    }

    void holenMitETagImAbruf()
    {
        QFETCH(QByteArray, mitgeliefert);
        QFETCH(QByteArray, etag);
        QFETCH(int, anfragen);
        // Three answers are ready for both rows. With the strong tag the client stops after the
        // GET, two requests. With the weak one it needs the third answer to confirm "1".
        m_server->skript({propfind("\"1\""), get(datensatzJson(u"Docker"_s), mitgeliefert), propfind("\"1\"")});
        WebDavWolke wolke(m_uhr);
        const auto geholt = abwarten(wolke.holen(Abbruch()));
        QVERIFY(geholt && *geholt);
        QCOMPARE((*geholt)->etag, etag);
        QCOMPARE(zeilen().size(), anfragen);
    }

    void holenGehtNicht_data()
    {
        // Each row is the whole exchange, in the order of the requests. Rows with one answer fail
        // at the first PROPFIND, rows with two at the GET.
        QTest::addColumn<QList<Antwort>>("antworten");
        QTest::addColumn<Fehlerart>("art");
        QTest::addColumn<QString>("beschreibung");
        QTest::addRow("kein Datensatz") << QList<Antwort>{Antwort::text(404, "")} << Fehlerart::nichtGefunden
                                        << u"Noch kein Datensatz im WebDAV-Ordner"_s;
        QTest::addRow("Anmeldung abgelehnt") << QList<Antwort>{Antwort::text(401, "")} << Fehlerart::nichtAngemeldet
                                             << u"Der WebDAV-Server lehnt die Anmeldung ab (HTTP 401)"_s;
        // The first answer is a proper tag, so the failure comes from the body alone: a login page
        // with status 200 must not pass for a record.
        QTest::addRow("HTML statt JSON")
            << QList<Antwort>{propfind("\"1\""), Antwort::text(200, "<html><body>Anmelden</body></html>", "text/html")}
            << Fehlerart::unlesbar << u"Der Datensatz auf dem WebDAV-Server ist kein gültiges JSON"_s;
        QTest::addRow("500") << QList<Antwort>{propfind("\"1\""), Antwort::text(500, "")} << Fehlerart::server
                             << u"Der WebDAV-Server meldet einen Fehler (HTTP 500)"_s;
        // One byte over the cap, the smallest body that has to be refused.
        QTest::addRow("zu groß") << QList<Antwort>{propfind("\"1\""),
                                                   get(QByteArray(WebDavWolke::hoechstGroesse + 1, ' '))}
                                 << Fehlerart::zuGross << u"Antwort des WebDAV-Servers größer als 2 MiB"_s;
        QTest::addRow("ohne Versionskennung")
            << QList<Antwort>{propfind(""), get(datensatzJson(u"x"_s)), propfind("")} << Fehlerart::server
            << u"Der WebDAV-Server nennt keine Versionskennung (ETag) — ohne sie wird nicht gespeichert"_s;
        // If-Match compares strongly, so a weak tag never matches and a later save could not be
        // made conditional. It counts the same as no tag.
        QTest::addRow("nur schwache Versionskennung")
            << QList<Antwort>{propfind("W/\"1\""), get(datensatzJson(u"x"_s), "W/\"1\""), propfind("W/\"1\"")}
            << Fehlerart::server
            << u"Der WebDAV-Server nennt keine Versionskennung (ETag) — ohne sie wird nicht gespeichert"_s;
    }

    void holenGehtNicht()
    {
        QFETCH(QList<Antwort>, antworten);
        QFETCH(Fehlerart, art);
        QFETCH(QString, beschreibung);
        m_server->skript(antworten);
        WebDavWolke wolke(m_uhr);
        const auto geholt = abwarten(wolke.holen(Abbruch()));
        QVERIFY(geholt && !*geholt);
        QCOMPARE(geholt->error().art, art);
        QCOMPARE(geholt->error().beschreibung, beschreibung);
    }

    // An answer that never ends, at the network's full speed: no more than the cap is held, and
    // the sync hears "too big", naming the cap, not a time-out.
    void endloseAntwort_data()
    {
        QTest::addColumn<QByteArray>("methode"); // the request answered without end
        QTest::addColumn<qint64>("grenze");
        QTest::addColumn<QString>("beschreibung");
        // PROPFIND answers have a smaller cap than the record: 256 * 1024 = 262144 bytes.
        QTest::addRow("Kontostatus") << QByteArray("PROPFIND") << qint64(256 * 1024)
                                     << u"Antwort des WebDAV-Servers größer als 256 KiB"_s;
        QTest::addRow("Datensatz") << QByteArray("GET") << WebDavWolke::hoechstGroesse
                                   << u"Antwort des WebDAV-Servers größer als 2 MiB"_s;
    }
    void endloseAntwort()
    {
        QFETCH(QByteArray, methode);
        QFETCH(qint64, grenze);
        QFETCH(QString, beschreibung);
        // Just the XML body is needed here. The endless GET is reached only if the PROPFIND before
        // it gives a usable tag, so that request still gets a finished answer.
        const QByteArray tag = propfind("\"1\"").koerper;
        EndlosServer server([methode, tag](const QByteArray& m, const QByteArray&) {
            if (m == methode)
                return EndlosServer::Antwort::endlos("application/xml", "<d:multistatus>", "<d:response/>");
            return EndlosServer::Antwort::fertig(207, "application/xml", tag);
        });
        einrichten(server.adresse(u"/dav"_s).toString());
        // Created after the server is set up, so the growth measured is that of the request and
        // not of the preparation.
        const Speicherspitze spitze;
        if (!spitze.verfuegbar())
            QSKIP("no /proc/self/clear_refs to measure the peak");
        WebDavWolke wolke(m_uhr);
        std::optional<WortschatzWolke::Fehler> fehler;
        if (methode == "PROPFIND") {
            const auto status = abwarten(wolke.kontoStatus(Abbruch()));
            QVERIFY(status && !*status);
            fehler = status->error();
        } else {
            const auto geholt = abwarten(wolke.holen(Abbruch()));
            QVERIFY(geholt && !*geholt);
            fehler = geholt->error();
        }
        // Read right after the call, before the checks and messages below use memory themselves.
        const qint64 zuwachs = spitze.zuwachs();
        qInfo("peak growth %lld KiB, %lld KiB sent", zuwachs / 1024, server.gesendet() / 1024);
        // The cap alone would be too tight a limit, since the measurement covers the whole
        // process; the margin is for everything besides the answer.
        QVERIFY2(zuwachs < grenze + Speicherspitze::spielraum, qPrintable(QString::number(zuwachs)));
        QCOMPARE(fehler->art, Fehlerart::zuGross);
        QCOMPARE(fehler->beschreibung, beschreibung);
    }

    void umleitungWirdNichtGefolgt()
    {
        // Another origin (here: another port on the same machine) never sees the password.
        FakeHttpServer anderer;
        // The second server would answer as a valid folder. If the client followed, the call would
        // succeed and the request would show up in its list, so both checks below would fail.
        anderer.antworten(propfind("\"1\""));
        // This local hides the helper function of the same name, which takes its target as a path
        // on the same server. Here the target is a full address with another port.
        Antwort umleitung = Antwort::text(301, "");
        umleitung.kopfzeilen.append({"Location", anderer.adresse(u"/dav/"_s).toString().toUtf8()});
        m_server->antworten(umleitung);
        WebDavWolke wolke(m_uhr);
        const auto status = abwarten(wolke.kontoStatus(Abbruch()));
        QVERIFY(status && !*status);
        // A redirect to another origin has an error kind of its own; one within the same server is
        // reported as Fehlerart::server, as kontoStatus() checks.
        QCOMPARE(status->error().art, Fehlerart::umleitung);
        QVERIFY(anderer.anfragen().isEmpty());
    }

    void keineAntwort()
    {
        m_server->antworten(Antwort::nie());
        WebDavWolke wolke(m_uhr);
        QSignalSpy angefragt(m_server.get(), &FakeHttpServer::angefragt);
        // Stays empty as long as the call is running, so the test can look at it between two steps
        // of the clock.
        std::optional<tl::expected<Konto, WortschatzWolke::Fehler>> status;
        // The coroutine takes both objects as reference parameters and not as captures: the lambda
        // is a temporary, and its captures would be gone once the coroutine resumes. The returned
        // task is kept in lauf, and the locals it refers to are declared before it.
        auto lauf = [](WebDavWolke& w, auto& s) -> QCoro::Task<> {
            auto t = w.kontoStatus(Abbruch());
            s = co_await t;
        }(wolke, status);
        // The clock may move only once the request has arrived. Moved earlier, it could run ahead
        // of the time limit and the 29 s would be counted from the wrong moment.
        QTRY_COMPARE(angefragt.count(), 1);
        // At 29 s the call must still be waiting, and one more second reaches the limit of 30 s.
        // The two steps pin the limit from both sides.
        m_uhr.vorspulen(29s);
        QVERIFY(!status);
        m_uhr.vorspulen(1s);
        QTRY_VERIFY(status);
        QCOMPARE(status->error().art, Fehlerart::nichtErreichbar);
        QCOMPARE(status->error().beschreibung, u"Keine Antwort vom WebDAV-Server innerhalb von 30 s"_s);
    }

    void verbindungAbgelehnt()
    {
        // The address has to be read while the server still exists. After the reset nothing
        // listens on that port, so the connection is refused.
        const QUrl adresse = m_server->adresse(u"/dav/"_s);
        m_server.reset();
        einrichten(adresse.toString());
        WebDavWolke wolke(m_uhr);
        const auto geholt = abwarten(wolke.holen(Abbruch()));
        QVERIFY(geholt && !*geholt);
        QCOMPARE(geholt->error().art, Fehlerart::nichtErreichbar);
        // Only the start is compared, since what follows the colon comes from the network layer
        // and can differ between systems.
        QVERIFY(geholt->error().beschreibung.startsWith(u"WebDAV-Server nicht erreichbar: "_s));
        m_server = std::make_unique<FakeHttpServer>();
    }

    void sichern_data()
    {
        QTest::addColumn<QByteArray>("etag");
        QTest::addColumn<QByteArray>("bedingung");
        QTest::addColumn<QByteArray>("wert");
        // A record without a tag was never read from the server. If-None-Match with * lets the
        // save create the file but not replace one that another device has put there in the
        // meantime.
        QTest::addRow("neu") << QByteArray() << QByteArray("If-None-Match") << QByteArray("*");
        // If-Match lets the save replace version "7" and nothing newer.
        QTest::addRow("über Version") << QByteArray("\"7\"") << QByteArray("If-Match") << QByteArray("\"7\"");
    }

    void sichern()
    {
        QFETCH(QByteArray, etag);
        QFETCH(QByteArray, bedingung);
        QFETCH(QByteArray, wert);
        m_server->antworten(Antwort::text(201, ""));
        WortschatzDatensatz d = *WortschatzDatensatz::dekodieren(datensatzJson(u"Docker"_s));
        // The tag decides which condition is sent. It is not among the JSON keys checked below, so
        // it must not end up in the stored file.
        d.etag = etag;
        WebDavWolke wolke(m_uhr);
        const auto gesichert = abwarten(wolke.sichern(d, Abbruch()));
        QVERIFY(gesichert && *gesichert);
        QCOMPARE(zeilen(), QList<QByteArray>{"PUT " + pfad.toUtf8()});
        const FakeHttpServer::Anfrage& a = m_server->anfragen().first();
        QCOMPARE(a.kopf(bedingung), wert);
        QVERIFY(a.kopf("Content-Type").startsWith("application/json"));
        const QJsonObject o = QJsonDocument::fromJson(a.koerper).object();
        // QJsonObject returns its keys sorted, so the list is alphabetical whatever order they
        // were written in. The comparison fails on a missing key as well as on an extra one.
        QCOMPARE(o.keys(), (QStringList{u"ersetzungenGeaendertAm"_s, u"ersetzungenJSON"_s, u"geraet"_s,
                                        u"vokabularGeaendertAm"_s, u"vokabularText"_s}));
        QCOMPARE(o.value(u"vokabularText"_s).toString(), u"Docker"_s);
    }

    void sichernKonflikt()
    {
        // After the 412 the same call goes on to read the server's record, with a tag before and
        // after the GET as in holen(). The caller gets the other version along with the conflict
        // and can merge without another fetch.
        m_server->skript(
            {Antwort::text(412, ""), propfind("\"8\""), get(datensatzJson(u"Fremd"_s)), propfind("\"8\"")});
        WortschatzDatensatz d = *WortschatzDatensatz::dekodieren(datensatzJson(u"Docker"_s));
        d.etag = "\"7\"";
        WebDavWolke wolke(m_uhr);
        const auto gesichert = abwarten(wolke.sichern(d, Abbruch()));
        QVERIFY(gesichert && !*gesichert);
        QCOMPARE(gesichert->error().art, Fehlerart::konflikt);
        QVERIFY(gesichert->error().serverDatensatz);
        QCOMPARE(gesichert->error().serverDatensatz->vokabularText, std::optional<QString>(u"Fremd"_s));
        // The tag of the foreign record, not the outdated "7": a save after the merge has to name
        // the version it was merged with.
        QCOMPARE(gesichert->error().serverDatensatz->etag, QByteArray("\"8\""));
    }

    void sichernGehtNicht_data()
    {
        QTest::addColumn<Antwort>("antwort");
        QTest::addColumn<Fehlerart>("art");
        QTest::addColumn<QString>("beschreibung");
        // Each of these answers ends the save at once. Only 412 leads to further requests, as
        // sichernKonflikt() shows.
        QTest::addRow("voll") << Antwort::text(507, "") << Fehlerart::server
                              << u"Kein Speicherplatz mehr auf dem WebDAV-Server (HTTP 507)"_s;
        QTest::addRow("verboten") << Antwort::text(403, "") << Fehlerart::server
                                  << u"Zugriff auf den WebDAV-Ordner verweigert (HTTP 403)"_s;
        QTest::addRow("abgelehnt") << Antwort::text(401, "") << Fehlerart::nichtAngemeldet
                                   << u"Der WebDAV-Server lehnt die Anmeldung ab (HTTP 401)"_s;
        // Followed as a GET, the notice page behind it would count as saved.
        QTest::addRow("umgeleitet") << umleitung(302, "/wartung.html") << Fehlerart::server
                                    << u"Der WebDAV-Server leitet die Anfrage nach „%1“ um (HTTP 302) — nicht "
                                       "gefolgt. Ist der Ordner umgezogen, diese Adresse im Tab „Wortschatz“ "
                                       "eintragen."_s;
        // A redirect of the record file names its folder.
        QTest::addRow("Datei umgeleitet") << umleitung(301, "/neu/wortschatz-v1.json") << Fehlerart::server
                                          << u"Der WebDAV-Server leitet die Anfrage nach „%2“ um (HTTP 301) — nicht "
                                             "gefolgt. Ist der Ordner umgezogen, diese Adresse im Tab „Wortschatz“ "
                                             "eintragen."_s;
    }

    void sichernGehtNicht()
    {
        QFETCH(Antwort, antwort);
        QFETCH(Fehlerart, art);
        QFETCH(QString, beschreibung);
        m_server->antworten(wartungsseite());
        m_server->skript({antwort});
        WebDavWolke wolke(m_uhr);
        const auto gesichert = abwarten(wolke.sichern(WortschatzDatensatz(), Abbruch()));
        QVERIFY(gesichert && !*gesichert);
        QCOMPARE(gesichert->error().art, art);
        // replace() is used and not arg(), because arg() fills the lowest number present. In the
        // row that has just %2, the first arg() would put the maintenance page's address there.
        QCOMPARE(gesichert->error().beschreibung,
                 QString(beschreibung)
                     .replace(u"%1"_s, m_server->adresse(u"/wartung.html"_s).toString())
                     .replace(u"%2"_s, m_server->adresse(u"/neu/"_s).toString()));
        // Neither a redirect nor a refusal may lead to a second request, which would meet the
        // maintenance page and its 200.
        QCOMPARE(zeilen().size(), 1);
    }

    void etagAusPropfind()
    {
        QCOMPARE(WebDavWolke::etagAusPropfind(propfind("\"42\"").koerper), QByteArray("\"42\""));
        // The prefix is a here and D in propfind(), so the element is found by its namespace.
        // Spaces around the tag are dropped and the W/ is kept, so the caller can still tell a
        // weak tag from a strong one.
        QCOMPARE(WebDavWolke::etagAusPropfind("<a:multistatus xmlns:a=\"DAV:\"><a:getetag> W/\"x\" </a:getetag>"
                                              "</a:multistatus>"),
                 QByteArray("W/\"x\""));
        // The same element name in a foreign namespace does not count. As with text that is no
        // XML, the result is an empty tag.
        QCOMPARE(WebDavWolke::etagAusPropfind("<x:getetag xmlns:x=\"urn:anders\">1</x:getetag>"), QByteArray());
        QCOMPARE(WebDavWolke::etagAusPropfind("kein xml"), QByteArray());
    }
};

WORTFANG_TEST_MAIN(TestWebDavWolke)
#include "tst_WebDavWolke.moc"
