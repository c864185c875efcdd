#include "EndlosServer.h"
#include "FakeHttpServer.h"
#include "TestMain.h"

#include "grund/DiagnoseLog.h"
#include "grund/HttpAufruf.h"
#include "grund/linux/SofortSenden.h"

#include <QCoroTask>
#include <QDir>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QThread>

#include <zlib.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

using HttpAufruf::Fehlerart;
using HttpAufruf::Geheimnis;
using Ergebnis = tl::expected<HttpAufruf::Antwort, HttpAufruf::Fehler>;

Q_DECLARE_METATYPE(HttpAufruf::Geheimnis)
Q_DECLARE_METATYPE(QList<int>)

namespace {

FakeHttpServer::Antwort umleitung(int status, const QByteArray& ziel)
{
    FakeHttpServer::Antwort a = FakeHttpServer::Antwort::text(status, {});
    a.kopfzeilen.append({"Location", ziel});
    return a;
}

// Whether each of this process's open TCP connections to `port` on this machine sends at once
// (TCP_NODELAY), one entry per connection.
QList<bool> sofortNach(quint16 port)
{
    QList<bool> liste;
    const QStringList eintraege = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString& eintrag : eintraege) {
        bool zahl = false;
        const int fd = eintrag.toInt(&zahl);
        sockaddr_storage gegenueber{};
        socklen_t laenge = sizeof gegenueber;
        if (!zahl || getpeername(fd, reinterpret_cast<sockaddr*>(&gegenueber), &laenge) != 0)
            continue;
        quint16 zielPort = 0;
        if (gegenueber.ss_family == AF_INET)
            zielPort = ntohs(reinterpret_cast<const sockaddr_in*>(&gegenueber)->sin_port);
        else if (gegenueber.ss_family == AF_INET6)
            zielPort = ntohs(reinterpret_cast<const sockaddr_in6*>(&gegenueber)->sin6_port);
        int an = 0;
        socklen_t groesse = sizeof an;
        if (zielPort == port && getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &an, &groesse) == 0)
            liste.append(an != 0);
    }
    return liste;
}

enum class Weg { sitzung, eigenesZugangsobjekt, selbstGelesen };

// `daten` packed with zlib's window bits `fenster` (31: gzip, 15: zlib's own wrapper, -15: bare).
QByteArray gepackt(const QByteArray& daten, int fenster)
{
    z_stream strom{};
    deflateInit2(&strom, Z_BEST_COMPRESSION, Z_DEFLATED, fenster, 8, Z_DEFAULT_STRATEGY);
    QByteArray aus(int(deflateBound(&strom, uLong(daten.size()))) + 32, '\0');
    strom.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(daten.constData()));
    strom.avail_in = uInt(daten.size());
    strom.next_out = reinterpret_cast<Bytef*>(aus.data());
    strom.avail_out = uInt(aus.size());
    deflate(&strom, Z_FINISH);
    aus.resize(qsizetype(strom.total_out));
    deflateEnd(&strom);
    return aus;
}

} // namespace

Q_DECLARE_METATYPE(Weg)

// The one place for requests to outside services: redirects with and without a secret, the cap
// on the answer (also against an endless one at full speed), a connection dropped mid-body,
// cancellation; the log's mask for secrets and what of an answer reaches the log.
class TestHttpAufruf : public QObject {
    Q_OBJECT

    QNetworkAccessManager m_netz;

    Ergebnis senden(const QUrl& adresse, Geheimnis geheimnis, qint64 grenze = 1 << 20, Abbruch abbruch = {})
    {
        QNetworkRequest anfrage(adresse);
        if (geheimnis == Geheimnis::ja)
            anfrage.setRawHeader("Authorization", "Bearer sk-geheim-1234567890");
        HttpAufruf::Optionen optionen;
        optionen.geheimnis = geheimnis;
        optionen.hoechstGroesse = grenze;
        std::optional<Ergebnis> ergebnis;
        auto lauf = [](QNetworkAccessManager& netz, QNetworkRequest a, Abbruch ab, HttpAufruf::Optionen o,
                       std::optional<Ergebnis>& ziel) -> QCoro::Task<> {
            ziel = co_await HttpAufruf::senden(netz, "POST", a, "{}", ab, o);
        }(m_netz, anfrage, abbruch, optionen, ergebnis);
        if (!QTest::qWaitFor([&] { return ergebnis.has_value(); }, 10000))
            return tl::unexpected(HttpAufruf::Fehler{Fehlerart::netz, QStringLiteral("Test: keine Antwort")});
        return *ergebnis;
    }

private Q_SLOTS:
    // Live redirects on this machine. "localhost" names another host than "127.0.0.1" while it
    // reaches the same servers, so a redirect that wrongly leaves its host shows as a request there.
    void umleitungen_data()
    {
        QTest::addColumn<Geheimnis>("geheimnis");
        // "gleich", "anderer Port", "anderer Rechner" (same port), "anderer Rechner und Port", or an address
        QTest::addColumn<QString>("ziel");
        QTest::addColumn<bool>("gefolgt");
        QTest::addRow("Schlüssel, gleicher Ursprung") << Geheimnis::ja << QStringLiteral("gleich") << true;
        QTest::addRow("Schlüssel, anderer Port") << Geheimnis::ja << QStringLiteral("anderer Port") << false;
        QTest::addRow("Schlüssel, anderer Rechner, gleiches Schema und gleicher Port")
            << Geheimnis::ja << QStringLiteral("anderer Rechner") << false;
        QTest::addRow("Schlüssel, fremder Rechner im Klartext")
            << Geheimnis::ja << QStringLiteral("http://192.0.2.7/v1") << false;
        QTest::addRow("ohne Schlüssel, anderer Port") << Geheimnis::nein << QStringLiteral("anderer Port") << true;
        QTest::addRow("ohne Schlüssel, anderer Rechner im Klartext")
            << Geheimnis::nein << QStringLiteral("anderer Rechner und Port") << false;
        QTest::addRow("ohne Schlüssel, fremder Rechner im Klartext")
            << Geheimnis::nein << QStringLiteral("http://192.0.2.7/v1") << false;
    }
    void umleitungen()
    {
        QFETCH(Geheimnis, geheimnis);
        QFETCH(QString, ziel);
        QFETCH(bool, gefolgt);
        FakeHttpServer server;
        FakeHttpServer anderer;
        anderer.antworten(FakeHttpServer::Antwort::json(200, R"({"ort":"anderer"})"));
        QByteArray location = ziel.toUtf8();
        auto aufLocalhost = [](QUrl u) {
            u.setHost(QStringLiteral("localhost"));
            return u.toEncoded();
        };
        if (ziel == QLatin1String("gleich"))
            location = server.adresse(QStringLiteral("/ziel")).toEncoded();
        else if (ziel == QLatin1String("anderer Port"))
            location = anderer.adresse(QStringLiteral("/ziel")).toEncoded();
        else if (ziel == QLatin1String("anderer Rechner"))
            location = aufLocalhost(server.adresse(QStringLiteral("/ziel")));
        else if (ziel == QLatin1String("anderer Rechner und Port"))
            location = aufLocalhost(anderer.adresse(QStringLiteral("/ziel")));
        server.setBehandlung([&](const FakeHttpServer::Anfrage& a) {
            return a.pfad == "/start" ? umleitung(307, location)
                                      : FakeHttpServer::Antwort::json(200, R"({"ort":"gleich"})");
        });

        const Ergebnis e = senden(server.adresse(QStringLiteral("/start")), geheimnis);
        QCOMPARE(e.has_value(), gefolgt);
        if (!gefolgt) {
            QCOMPARE(e.error().art, Fehlerart::umleitung);
            // Nothing went anywhere after the refused hop: neither the key nor the body.
            QCOMPARE(server.anfrageZeilen(), QList<QByteArray>{"POST /start"});
            QVERIFY(anderer.anfragen().isEmpty());
        }
        // No request with a key ever reaches another origin.
        if (geheimnis == Geheimnis::ja)
            QVERIFY(anderer.anfragen().isEmpty());
    }

    // Redirects one after another, each allowed by the rules: one is followed to its answer; a
    // second, or one back to an address the request has been at, ends it as a redirect, never as a
    // made-up answer ("HTTP 100") or a network failure. On a connection the server closes and (307)
    // on one it keeps open.
    void umleitungsKette_data()
    {
        QTest::addColumn<QByteArray>("methode");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("offen");
        QTest::addColumn<QList<int>>("kette"); // the hops: /0 -> /1 -> ...; a negative one goes back to /0
        QTest::addColumn<QString>("fehler");   // empty: followed to the answer
        const QString kreis = QStringLiteral("Umleitung im Kreis — nicht weiter gefolgt");
        const QString zuViele = QStringLiteral("Mehr als eine Umleitung hintereinander — nicht weiter gefolgt");
        for (const QByteArray& methode : {QByteArray("POST"), QByteArray("GET")}) {
            for (const int status : {302, 307, 308}) {
                if (status == 302 && methode == "POST")
                    continue; // its answer, unfollowed: umleitungWechseltDieMethodeNicht
                for (const bool offen : {false, true}) {
                    if (offen && status != 307)
                        continue;
                    const auto zeile = [&](const char* name, const QList<int>& kette, const QString& fehler) {
                        QTest::addRow("%s, %s %d%s", name, methode.constData(), status, offen ? ", offen" : "")
                            << methode << status << offen << kette << fehler;
                    };
                    zeile("eine", {1}, QString());
                    zeile("zwei", {1, 2}, zuViele);
                    zeile("auf sich selbst", {-1}, kreis);
                    zeile("zurück zum Anfang", {1, -1}, kreis);
                }
            }
        }
    }
    void umleitungsKette()
    {
        QFETCH(QByteArray, methode);
        QFETCH(int, status);
        QFETCH(bool, offen);
        QFETCH(QList<int>, kette);
        QFETCH(QString, fehler);
        FakeHttpServer server;
        server.setOffenHalten(offen);
        server.setBehandlung([&](const FakeHttpServer::Anfrage& a) {
            const int hier = a.pfad.mid(1).toInt();
            if (hier < kette.size())
                return umleitung(status, "/" + QByteArray::number(std::max(0, kette[hier])));
            return FakeHttpServer::Antwort::json(200, R"({"ort":"ziel"})");
        });
        QNetworkRequest anfrage(server.adresse(QStringLiteral("/0")));
        std::optional<Ergebnis> ergebnis;
        const QByteArray koerper = methode == "GET" ? QByteArray() : QByteArray("{}");
        auto lauf = [](QNetworkAccessManager& netz, QByteArray m, QNetworkRequest a, QByteArray k,
                       std::optional<Ergebnis>& ziel) -> QCoro::Task<> {
            ziel = co_await HttpAufruf::senden(netz, m, a, k, Abbruch());
        }(m_netz, methode, anfrage, koerper, ergebnis);
        QVERIFY(QTest::qWaitFor([&] { return ergebnis.has_value(); }, 10000));
        if (fehler.isEmpty()) {
            QVERIFY2(*ergebnis, qPrintable(ergebnis->error().text));
            QCOMPARE((*ergebnis)->status, 200);
            QCOMPARE((*ergebnis)->koerper, QByteArray(R"({"ort":"ziel"})"));
            QCOMPARE(server.anfragen().size(), kette.size() + 1);
        } else {
            QVERIFY(!*ergebnis);
            QCOMPARE(ergebnis->error().art, Fehlerart::umleitung);
            QCOMPARE(ergebnis->error().text, fehler);
            // Ended at the refused hop: nothing asked twice, nothing asked past it.
            QCOMPARE(server.anfragen().size(), std::min(qsizetype(2), kette.size()));
        }
        for (const FakeHttpServer::Anfrage& a : server.anfragen())
            QCOMPARE(a.methode, methode);
    }

    // A caller that asks for the answer as stored ("Accept-Encoding: identity") turns Qt's own
    // unpacking off; a server that packs it all the same has it unpacked here, within the cap (a
    // small packed answer may unpack far past it). A coding this program cannot read comes as it was.
    void gepackteAntwort_data()
    {
        const QByteArray text = QByteArray(R"({"vokabularText":"Docker, Kubernetes"})").repeated(50);
        QTest::addColumn<QByteArray>("kodierung");
        QTest::addColumn<QByteArray>("koerper");
        QTest::addColumn<qint64>("grenze");
        QTest::addColumn<QByteArray>("erwartet"); // empty: the cap was reached
        QTest::addRow("gzip") << QByteArray("gzip") << gepackt(text, 31) << qint64(1 << 20) << text;
        QTest::addRow("deflate") << QByteArray("deflate") << gepackt(text, 15) << qint64(1 << 20) << text;
        QTest::addRow("deflate ohne Rahmen") << QByteArray("deflate") << gepackt(text, -15) << qint64(1 << 20) << text;
        QTest::addRow("entpackt über der Grenze")
            << QByteArray("gzip") << gepackt(QByteArray(4 << 20, 'x'), 31) << qint64(1 << 20) << QByteArray();
        QTest::addRow("unbekannte Kodierung")
            << QByteArray("br") << QByteArray("\x0b\x02\x80") << qint64(1 << 20) << QByteArray("\x0b\x02\x80");
    }
    void gepackteAntwort()
    {
        QFETCH(QByteArray, kodierung);
        QFETCH(QByteArray, koerper);
        QFETCH(qint64, grenze);
        QFETCH(QByteArray, erwartet);
        FakeHttpServer server;
        FakeHttpServer::Antwort antwort = FakeHttpServer::Antwort::json(200, koerper);
        antwort.kopfzeilen.append({"Content-Encoding", kodierung});
        server.antworten(antwort);
        QNetworkRequest anfrage(server.adresse(QStringLiteral("/wortschatz-v1.json")));
        anfrage.setRawHeader("Accept-Encoding", "identity");
        HttpAufruf::Optionen optionen;
        optionen.hoechstGroesse = grenze;
        std::optional<Ergebnis> ergebnis;
        auto lauf = [](QNetworkAccessManager& netz, QNetworkRequest a, HttpAufruf::Optionen o,
                       std::optional<Ergebnis>& ziel) -> QCoro::Task<> {
            ziel = co_await HttpAufruf::senden(netz, "GET", a, {}, Abbruch(), o);
        }(m_netz, anfrage, optionen, ergebnis);
        QVERIFY(QTest::qWaitFor([&] { return ergebnis.has_value(); }, 10000));
        if (erwartet.isEmpty()) {
            QVERIFY(!*ergebnis);
            QCOMPARE(ergebnis->error().art, Fehlerart::zuGross);
            return;
        }
        QVERIFY(*ergebnis);
        QCOMPARE((*ergebnis)->koerper, erwartet);
        QCOMPARE(server.anfragen().first().kopf("Accept-Encoding"), QByteArray("identity"));
    }

    // Qt sends any request on through a 301, 302 or 303 as a GET without its body; only a GET or
    // HEAD follows them. Another method follows a 307 or 308 (which keep it) and gets any other
    // redirect as its answer: a write is never answered by the GET of a notice page.
    void umleitungWechseltDieMethodeNicht_data()
    {
        QTest::addColumn<QByteArray>("methode");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("gefolgt");
        QTest::addRow("PUT, 302") << QByteArray("PUT") << 302 << false;
        QTest::addRow("PROPFIND, 301") << QByteArray("PROPFIND") << 301 << false;
        QTest::addRow("POST, 303") << QByteArray("POST") << 303 << false;
        QTest::addRow("PUT, 307") << QByteArray("PUT") << 307 << true;
        QTest::addRow("PROPFIND, 308") << QByteArray("PROPFIND") << 308 << true;
        QTest::addRow("GET, 302") << QByteArray("GET") << 302 << true;
    }
    void umleitungWechseltDieMethodeNicht()
    {
        QFETCH(QByteArray, methode);
        QFETCH(int, status);
        QFETCH(bool, gefolgt);
        FakeHttpServer server;
        server.setBehandlung([&](const FakeHttpServer::Anfrage& a) {
            return a.pfad == "/start" ? umleitung(status, "/ziel")
                                      : FakeHttpServer::Antwort::text(200, "<html>Wartung</html>", "text/html");
        });
        QNetworkRequest anfrage(server.adresse(QStringLiteral("/start")));
        anfrage.setRawHeader("Authorization", "Basic YW5uYTpnZWhlaW0=");
        const QByteArray koerper = methode == "GET" ? QByteArray() : QByteArray("{}");
        std::optional<Ergebnis> ergebnis;
        auto lauf = [](QNetworkAccessManager& netz, QByteArray m, QNetworkRequest a, QByteArray k,
                       std::optional<Ergebnis>& ziel) -> QCoro::Task<> {
            ziel = co_await HttpAufruf::senden(netz, m, a, k, Abbruch());
        }(m_netz, methode, anfrage, koerper, ergebnis);
        QVERIFY(QTest::qWaitFor([&] { return ergebnis.has_value(); }, 10000));
        QVERIFY(*ergebnis);
        if (gefolgt) {
            QCOMPARE((*ergebnis)->status, 200);
            QCOMPARE(server.anfrageZeilen(), (QList<QByteArray>{methode + " /start", methode + " /ziel"}));
        } else {
            QCOMPARE((*ergebnis)->status, status);
            QCOMPARE((*ergebnis)->kopf("Location"), QByteArray("/ziel"));
            QVERIFY((*ergebnis)->koerper.isEmpty());
            QCOMPARE(server.anfrageZeilen(), QList<QByteArray>{methode + " /start"});
        }
    }

    // The redirect rules themselves, each branch once.
    void umleitungsRegeln_data()
    {
        QTest::addColumn<QString>("von");
        QTest::addColumn<QString>("nach");
        QTest::addColumn<Geheimnis>("geheimnis");
        QTest::addColumn<bool>("erlaubt");
        const auto zeile = [](const char* name, const char* von, const char* nach, Geheimnis g, bool erlaubt) {
            QTest::addRow("%s", name) << QString::fromLatin1(von) << QString::fromLatin1(nach) << g << erlaubt;
        };
        const Geheimnis ja = Geheimnis::ja;
        const Geheimnis nein = Geheimnis::nein;
        zeile("Schlüssel: gleicher Ursprung", "https://api.openai.com/v1/a", "https://api.openai.com/v1/b", ja, true);
        zeile("Schlüssel: Rechnername in anderer Schreibung", "https://api.openai.com/a", "https://API.OpenAI.com/b",
              ja, true);
        zeile("Schlüssel: Standardport ausgeschrieben", "https://api.openai.com/a", "https://api.openai.com:443/b", ja,
              true);
        zeile("Schlüssel: anderer Rechner, gleiches Schema und Port", "https://api.openai.com/a",
              "https://files.example.org/a", ja, false);
        zeile("Schlüssel: anderer Port", "https://api.openai.com/a", "https://api.openai.com:8443/a", ja, false);
        zeile("Schlüssel: anderes Schema", "http://127.0.0.1:8080/a", "https://127.0.0.1:8080/a", ja, false);
        zeile("ohne Schlüssel: https überall hin", "https://a.example.org/x", "https://b.example.org/y", nein, true);
        zeile("ohne Schlüssel: von http auf https", "http://127.0.0.1:8080/x", "https://b.example.org/y", nein, true);
        zeile("ohne Schlüssel: von https zurück auf http", "https://a.example.org/x", "http://a.example.org/y", nein,
              false);
        zeile("ohne Schlüssel: Klartext, gleicher Rechner, anderer Port", "http://127.0.0.1:8080/x",
              "http://127.0.0.1:9090/y", nein, true);
        zeile("ohne Schlüssel: Klartext an fremden Rechner", "http://127.0.0.1:8080/x", "http://192.0.2.7/y", nein,
              false);
        zeile("ohne Schlüssel: Klartext an anderen Namen", "http://127.0.0.1:8080/x", "http://localhost:8080/y", nein,
              false);
        zeile("ohne Schlüssel: anderes Protokoll", "http://127.0.0.1:8080/x", "ftp://127.0.0.1/y", nein, false);
    }
    void umleitungsRegeln()
    {
        QFETCH(QString, von);
        QFETCH(QString, nach);
        QFETCH(Geheimnis, geheimnis);
        QFETCH(bool, erlaubt);
        QCOMPARE(HttpAufruf::umleitungErlaubt(QUrl(von), QUrl(nach), geheimnis), erlaubt);
    }

    void antwortGrenzen_data()
    {
        QTest::addColumn<int>("groesse");
        QTest::addColumn<bool>("ohneLaenge");
        QTest::addColumn<bool>("angenommen");
        QTest::addRow("unter der Grenze") << 1000 << false << true;
        QTest::addRow("angekündigt zu groß") << 300000 << false << false;
        QTest::addRow("ohne Länge zu groß") << 300000 << true << false;
    }
    void antwortGrenzen()
    {
        QFETCH(int, groesse);
        QFETCH(bool, ohneLaenge);
        QFETCH(bool, angenommen);
        FakeHttpServer server;
        FakeHttpServer::Antwort a = FakeHttpServer::Antwort::text(200, QByteArray(groesse, 'x'));
        a.ohneLaenge = ohneLaenge;
        a.art = FakeHttpServer::Antwort::Art::langsam;
        a.blockGroesse = 16384;
        a.pauseMs = 2;
        server.antworten(a);
        const Ergebnis e = senden(server.basis(), Geheimnis::ja, 100000);
        QCOMPARE(e.has_value(), angenommen);
        if (!angenommen) {
            QCOMPARE(e.error().art, Fehlerart::zuGross);
            QCOMPARE(e.error().text, QStringLiteral("Antwort größer als 100000 Bytes"));
        } else {
            QCOMPARE(e->koerper.size(), groesse);
        }
    }

    // An answer that never ends, at the network's full speed: what the request holds stays within
    // its cap, and the cap's error names it.
    void endloseAntwort_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("angekuendigt");
        QTest::addRow("ohne Länge") << 200 << qint64(0);
        QTest::addRow("Fehlerstatus") << 500 << qint64(0);
        QTest::addRow("falsche kleine Länge") << 200 << qint64(1000);
    }
    void endloseAntwort()
    {
        QFETCH(int, status);
        QFETCH(qint64, angekuendigt);
        constexpr qint64 grenze = 4 * 1024 * 1024;
        EndlosServer::Antwort antwort = EndlosServer::Antwort::endlos("text/plain", "", QByteArray(4096, 'x'));
        antwort.status = status;
        antwort.angekuendigt = angekuendigt;
        EndlosServer server(antwort);
        QVERIFY(server.laeuft());
        const Speicherspitze spitze;
        if (!spitze.verfuegbar())
            QSKIP("no peak to measure here (no /proc/self/clear_refs, or the address sanitizer's quarantine)");
        const Ergebnis e = senden(server.basis(), Geheimnis::nein, grenze);
        const qint64 zuwachs = spitze.zuwachs();
        qInfo("peak growth %lld KiB, %lld KiB sent", zuwachs / 1024, server.gesendet() / 1024);
        QVERIFY2(zuwachs < grenze + Speicherspitze::spielraum, qPrintable(QString::number(zuwachs)));
        if (angekuendigt > 0) {
            // A body that says its length is taken at its word: the rest is no part of it.
            QVERIFY(e);
            QCOMPARE(e->koerper.size(), angekuendigt);
            return;
        }
        QVERIFY(!e);
        QCOMPARE(e.error().art, Fehlerart::zuGross);
        QCOMPARE(e.error().text, QStringLiteral("Antwort größer als 4 MiB"));
        QVERIFY(server.gesendet() > grenze);
    }

    // What Qt's network thread reads ahead of a reply whose reader bounds it: one block at a time,
    // however fast the answer comes and however slowly it is read.
    void vorauslesenBegrenzt()
    {
        EndlosServer server(EndlosServer::Antwort::endlos("application/octet-stream", "", QByteArray(65536, 'x')));
        QVERIFY(server.laeuft());
        QNetworkRequest anfrage(server.basis());
        QNetworkReply* antwort = m_netz.get(anfrage);
        const auto besitz = HttpAufruf::besitzen(antwort);
        HttpAufruf::pufferBegrenzen(antwort);
        qint64 hoechstens = 0;
        qint64 gelesen = 0;
        connect(antwort, &QNetworkReply::readyRead, this, [&] {
            hoechstens = std::max(hoechstens, antwort->bytesAvailable());
            gelesen += antwort->readAll().size();
            // A slow reader: the network thread has all the time it wants to run ahead.
            QThread::msleep(2);
            if (gelesen > 8 * 1024 * 1024)
                antwort->abort();
        });
        // An event loop that never sleeps between events: the bound must hold from the first byte.
        QSignalSpy fertig(antwort, &QNetworkReply::finished);
        QVERIFY(fertig.wait(20000));
        QVERIFY(gelesen > 8 * 1024 * 1024);
        QVERIFY2(hoechstens <= 64 * 1024, qPrintable(QString::number(hoechstens)));
    }

    // No request waits for the server's acknowledgement of its first piece before its last one goes
    // out: Qt writes a body past 16 KiB in two pieces, and on a reused connection the server delays
    // that acknowledgement (about 40 ms). Every connection, whichever access manager opens it and
    // however its reply is read, has the option that sends at once, looked at while the server
    // holds each request (so on the very connection that carried it): a short one, then one with
    // 17 KiB like a recording on the same connection.
    void sofortGesendet_data()
    {
        QTest::addColumn<Weg>("weg");
        QTest::addRow("Sitzung der Schicht") << Weg::sitzung;
        QTest::addRow("eigenes Zugangsobjekt") << Weg::eigenesZugangsobjekt;
        QTest::addRow("Antwort selbst gelesen") << Weg::selbstGelesen;
    }
    void sofortGesendet()
    {
        QFETCH(Weg, weg);
        QVERIFY(SofortSenden::wirksam());
        FakeHttpServer server;
        server.setOffenHalten(true);
        QList<QList<bool>> gesehen;
        server.setBehandlung([&](const FakeHttpServer::Anfrage&) {
            gesehen.append(sofortNach(server.port()));
            return FakeHttpServer::Antwort::json(200, R"({"text":"ok"})");
        });
        std::unique_ptr<QNetworkAccessManager> eigenes;
        QNetworkAccessManager* netz = &m_netz;
        if (weg == Weg::sitzung)
            eigenes.reset(HttpAufruf::neueSitzung());
        else if (weg == Weg::eigenesZugangsobjekt)
            eigenes = std::make_unique<QNetworkAccessManager>();
        if (eigenes)
            netz = eigenes.get();
        const QByteArray aufnahme(17 * 1024, 'a');
        for (const QByteArray& koerper : {QByteArray("{}"), aufnahme}) {
            QNetworkRequest anfrage(server.adresse(QStringLiteral("/v1/audio/transcriptions")));
            if (weg == Weg::selbstGelesen) {
                HttpAufruf::absichern(anfrage, Geheimnis::ja);
                QNetworkReply* antwort = netz->sendCustomRequest(anfrage, "POST", koerper);
                const auto besitz = HttpAufruf::besitzen(antwort);
                HttpAufruf::umleitungenPruefen(antwort, Geheimnis::ja);
                HttpAufruf::pufferBegrenzen(antwort);
                connect(antwort, &QNetworkReply::readyRead, antwort, [antwort] { antwort->readAll(); });
                QSignalSpy fertig(antwort, &QNetworkReply::finished);
                QVERIFY(fertig.wait(10000));
                QCOMPARE(antwort->error(), QNetworkReply::NoError);
            } else {
                std::optional<Ergebnis> ergebnis;
                auto lauf = [](QNetworkAccessManager& n, QNetworkRequest a, QByteArray k,
                               std::optional<Ergebnis>& ziel) -> QCoro::Task<> {
                    ziel = co_await HttpAufruf::senden(n, "POST", a, k, Abbruch::nie());
                }(*netz, anfrage, koerper, ergebnis);
                QVERIFY(QTest::qWaitFor([&] { return ergebnis.has_value(); }, 10000));
                QVERIFY(ergebnis->has_value());
                QCOMPARE((*ergebnis)->status, 200);
            }
        }
        QCOMPARE(gesehen.size(), 2);
        QCOMPARE(server.anfragen().last().koerper.size(), aufnahme.size());
        for (const QList<bool>& verbindungen : gesehen) {
            QVERIFY(!verbindungen.isEmpty());
            QVERIFY2(!verbindungen.contains(false), "eine Verbindung wartet auf Bestätigungen");
        }
    }

    // The network wait of a request: from the first byte sent to the last one received, so at least
    // the server's own delay before its answer, and never more than the whole request took.
    void netzwartenImGanzen()
    {
        const QByteArray methode = "POST";
        const QByteArray koerper(200000, 'a');
        FakeHttpServer server;
        FakeHttpServer::Antwort antwort = FakeHttpServer::Antwort::json(200, R"({"text":"ok"})");
        antwort.verzoegerungMs = 100;
        server.antworten(antwort);
        HttpAufruf::Optionen optionen;
        optionen.geheimnis = Geheimnis::nein;
        optionen.netzwarten = std::make_shared<HttpAufruf::Netzwarten>();
        std::optional<Ergebnis> ergebnis;
        const auto anfang = std::chrono::steady_clock::now();
        auto lauf = [](QNetworkAccessManager& netz, QUrl adresse, QByteArray m, QByteArray k, HttpAufruf::Optionen o,
                       std::optional<Ergebnis>& ziel) -> QCoro::Task<> {
            ziel = co_await HttpAufruf::senden(netz, m, QNetworkRequest(adresse), k, Abbruch(), o);
        }(m_netz, server.basis(), methode, koerper, optionen, ergebnis);
        QTRY_VERIFY(ergebnis.has_value());
        const auto gesamt = std::chrono::steady_clock::now() - anfang;
        QVERIFY(*ergebnis);
        QCOMPARE(server.anfragen().first().koerper.size(), koerper.size());
        const std::chrono::nanoseconds netz = optionen.netzwarten->dauer;
        QVERIFY2(netz >= std::chrono::milliseconds(100), qPrintable(QString::number(netz.count())));
        QVERIFY(netz <= gesamt);
    }

    void fehlerUndStatus()
    {
        FakeHttpServer server;
        FakeHttpServer::Antwort abgerissen = FakeHttpServer::Antwort::json(200, QByteArray(5000, 'a'));
        abgerissen.abbruchNach = 100;
        server.skript({abgerissen, FakeHttpServer::Antwort::json(401, R"({"error":{"code":"invalid_api_key"}})")});
        const Ergebnis mitten = senden(server.basis(), Geheimnis::ja);
        QVERIFY(!mitten);
        QCOMPARE(mitten.error().art, Fehlerart::netz);
        const Ergebnis abgelehnt = senden(server.basis(), Geheimnis::ja);
        QVERIFY(abgelehnt);
        QCOMPARE(abgelehnt->status, 401);
        QVERIFY(abgelehnt->koerper.contains("invalid_api_key"));

        server.antworten(FakeHttpServer::Antwort::nie());
        Abbruch abbruch;
        QTimer::singleShot(50, [abbruch] { abbruch.abbrechen(); });
        const Ergebnis abgebrochen = senden(server.basis(), Geheimnis::ja, 1 << 20, abbruch);
        QVERIFY(!abgebrochen);
        QCOMPARE(abgebrochen.error().art, Fehlerart::abgebrochen);
    }

    // The access manager goes while its request is out (its owner was deleted): the call ends as
    // cancelled instead of waiting for a `finished` that never comes, or reading a reply that went
    // with the manager. The call resumes a turn of the event loop after `finished`, so an owner may
    // go in between: after its own cancel, or after the answer had come whole.
    void zugangVerschwindet_data()
    {
        QTest::addColumn<int>("wann"); // 0 while waiting, 1 after a cancel, 2 after the answer
        QTest::newRow("beim Warten") << 0;
        QTest::newRow("nach dem Abbruch, im selben Zug") << 1;
        QTest::newRow("nach der ganzen Antwort, vor dem Weiterlaufen") << 2;
    }
    void zugangVerschwindet()
    {
        QFETCH(int, wann);
        FakeHttpServer server;
        server.antworten(wann == 2 ? FakeHttpServer::Antwort::json(200, "{}") : FakeHttpServer::Antwort::nie());
        auto netz = std::make_unique<QNetworkAccessManager>();
        // Posted before the call's own resumption, so it runs first.
        QObject::connect(netz.get(), &QNetworkAccessManager::finished, this, [this, &netz] {
            QMetaObject::invokeMethod(
                this, [&netz] { netz.reset(); }, Qt::QueuedConnection);
        });
        Abbruch abbruch;
        std::optional<Ergebnis> ergebnis;
        auto lauf = [](QNetworkAccessManager& n, QUrl adresse, Abbruch a,
                       std::optional<Ergebnis>& ziel) -> QCoro::Task<> {
            ziel = co_await HttpAufruf::senden(n, "GET", QNetworkRequest(adresse), {}, a, {});
        }(*netz, server.basis(), abbruch, ergebnis);
        QTRY_VERIFY(server.anfragen().size() == 1);
        if (wann == 1)
            abbruch.abbrechen();
        if (wann != 2)
            netz.reset();
        QTRY_VERIFY(ergebnis.has_value());
        QVERIFY(!netz);
        QVERIFY(!*ergebnis);
        QCOMPARE(ergebnis->error().art, Fehlerart::abgebrochen);
    }

    void maske_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");
        QTest::addRow("OpenAI") << QStringLiteral("Incorrect API key provided: sk-proj-abcDEF123456ghiJKL.")
                                << QStringLiteral("Incorrect API key provided: sk-p….");
        QTest::addRow("ElevenLabs") << QStringLiteral("key sk_0123456789abcdef0123 invalid")
                                    << QStringLiteral("key sk_0… invalid");
        QTest::addRow("Gemini") << QStringLiteral("AIzaSyA1b2C3d4E5f6G7h8") << QStringLiteral("AIza…");
        QTest::addRow("Token") << QStringLiteral("eyJhbGciOiJSUzI1NiJ9.eyJzdWIiOiIxMjM0In0.c2lnbmF0dXJl")
                               << QStringLiteral("eyJh…");
        QTest::addRow("Wörter bleiben") << QStringLiteral("invalid_request_error model gpt-4o-mini-transcribe")
                                        << QStringLiteral("invalid_request_error model gpt-4o-mini-transcribe");
        QTest::addRow("Pfad bleibt") << QStringLiteral("/v1/audio/transcriptions")
                                     << QStringLiteral("/v1/audio/transcriptions");
        // Keys without a known prefix: long random runs, from 24 characters on.
        QTest::addRow("ohne Präfix, 24 Zeichen")
            << QStringLiteral("key Zx81Qw7Lp0Rt5Yh2Nb6Vc3Mk ok") << QStringLiteral("key Zx81… ok");
        QTest::addRow("ohne Präfix, 39 Zeichen") << QStringLiteral("x-api-key: Ab3dEf9hIjKlMnOpQrStUvWxYz0123456789abc")
                                                 << QStringLiteral("x-api-key: Ab3d…");
        QTest::addRow("ohne Präfix, eine Ziffer")
            << QStringLiteral("token AbCdEfGhIjKlMnOpQrStUvW7xY.") << QStringLiteral("token AbCd….");
        QTest::addRow("ohne Präfix, ohne Ziffer")
            << QStringLiteral("Bearer AbCdEfGhIjKlMnOpQrStUvWxYzAbCdEfGh") << QStringLiteral("Bearer AbCd…");
        QTest::addRow("23 Zeichen bleiben")
            << QStringLiteral("Zx81Qw7Lp0Rt5Yh2Nb6Vc3M") << QStringLiteral("Zx81Qw7Lp0Rt5Yh2Nb6Vc3M");
        QTest::addRow("langes Wort bleibt") << QStringLiteral("Donaudampfschifffahrtsgesellschaftskapitän")
                                            << QStringLiteral("Donaudampfschifffahrtsgesellschaftskapitän");
    }
    void maske()
    {
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        QCOMPARE(DiagnoseLog::geheimnisseMaskieren(text), erwartet);
    }

    // What of an answer reaches the log: its JSON error core, content type and length, never what
    // it says, however it says it.
    void antwortImLog_data()
    {
        QTest::addColumn<QByteArray>("koerper");
        QTest::addColumn<QByteArray>("art");
        QTest::addColumn<QString>("erwartet");
        QTest::addRow("Fehlerobjekt") << QByteArray(R"({"error":{"code":"invalid_api_key","type":"auth"}})")
                                      << QByteArray("application/json")
                                      << QStringLiteral("code=invalid_api_key type=auth (application/json, 50 Bytes)");
        QTest::addRow("Schlüssel im Fehlerobjekt")
            << QByteArray(R"({"error":{"code":"invalid_api_key","param":"sk-live-0123456789abcdef"}})")
            << QByteArray("application/json; charset=utf-8")
            << QStringLiteral("code=invalid_api_key param=sk-l… (application/json, 71 Bytes)");
        QTest::addRow("Echo als Text") << QByteArray("Fehler bei Eingabe: Treffen am Dienstag auth=Bearer sk-proj-x")
                                       << QByteArray("text/plain")
                                       << QStringLiteral("ohne Code (text/plain, 61 Bytes)");
        QTest::addRow("Wortschatz als JSON-Liste")
            << QByteArray(R"(["Kubernetes","Frau Dr. Albers"])") << QByteArray("application/json")
            << QStringLiteral("ohne Code (application/json, 32 Bytes)");
        QTest::addRow("Text in der Art") << QByteArray("<html>x</html>") << QByteArray("text/html Treffen am Dienstag")
                                         << QStringLiteral("ohne Code (unbekannte Art, 14 Bytes)");
        QTest::addRow("leer") << QByteArray() << QByteArray() << QStringLiteral("ohne Code (ohne Art, 0 Bytes)");
    }
    void antwortImLog()
    {
        QFETCH(QByteArray, koerper);
        QFETCH(QByteArray, art);
        QFETCH(QString, erwartet);
        QCOMPARE(DiagnoseLog::antwortFuerLog(koerper, art), erwartet);
    }
};

WORTFANG_TEST_MAIN(TestHttpAufruf)
#include "tst_HttpAufruf.moc"
