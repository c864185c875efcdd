#include "FakeHttpServer.h"
#include "TestMain.h"

#include "grund/DiagnoseLog.h"
#include "grund/HttpAufruf.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QNetworkAccessManager>

using HttpAufruf::Fehlerart;
using HttpAufruf::Geheimnis;
using Ergebnis = tl::expected<HttpAufruf::Antwort, HttpAufruf::Fehler>;

Q_DECLARE_METATYPE(HttpAufruf::Geheimnis)

namespace {

FakeHttpServer::Antwort umleitung(int status, const QByteArray& ziel)
{
    FakeHttpServer::Antwort a = FakeHttpServer::Antwort::text(status, {});
    a.kopfzeilen.append({"Location", ziel});
    return a;
}

} // namespace

// The one place for requests to outside services: redirects with and without a secret, the cap
// on the answer, a connection dropped mid-body, cancellation; the log's mask for secrets.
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
    void umleitungen_data()
    {
        QTest::addColumn<Geheimnis>("geheimnis");
        QTest::addColumn<QString>("ziel"); // "gleich", "anderer Port", or an address
        QTest::addColumn<bool>("gefolgt");
        QTest::addRow("Schlüssel, gleicher Ursprung") << Geheimnis::ja << QStringLiteral("gleich") << true;
        QTest::addRow("Schlüssel, anderer Port") << Geheimnis::ja << QStringLiteral("anderer Port") << false;
        QTest::addRow("Schlüssel, fremder Rechner im Klartext")
            << Geheimnis::ja << QStringLiteral("http://192.0.2.7/v1") << false;
        QTest::addRow("ohne Schlüssel, anderer Port") << Geheimnis::nein << QStringLiteral("anderer Port") << true;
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
        if (ziel == QLatin1String("gleich"))
            location = server.adresse(QStringLiteral("/ziel")).toEncoded();
        else if (ziel == QLatin1String("anderer Port"))
            location = anderer.adresse(QStringLiteral("/ziel")).toEncoded();
        server.setBehandlung([&](const FakeHttpServer::Anfrage& a) {
            return a.pfad == "/start" ? umleitung(307, location)
                                      : FakeHttpServer::Antwort::json(200, R"({"ort":"gleich"})");
        });

        const Ergebnis e = senden(server.adresse(QStringLiteral("/start")), geheimnis);
        QCOMPARE(e.has_value(), gefolgt);
        if (!gefolgt)
            QCOMPARE(e.error().art, Fehlerart::umleitung);
        // No request with a key ever reaches another origin.
        for (const FakeHttpServer::Anfrage& a : anderer.anfragen())
            QVERIFY(a.kopf("Authorization").isEmpty() || geheimnis == Geheimnis::nein);
        if (geheimnis == Geheimnis::ja)
            QVERIFY(anderer.anfragen().isEmpty());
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
        if (!angenommen)
            QCOMPARE(e.error().art, Fehlerart::zuGross);
        else
            QCOMPARE(e->koerper.size(), groesse);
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

    // The access manager goes while its request still waits for an answer (its owner was deleted):
    // the call ends as cancelled instead of waiting for a `finished` that never comes.
    void zugangVerschwindet()
    {
        FakeHttpServer server;
        server.antworten(FakeHttpServer::Antwort::nie());
        auto netz = std::make_unique<QNetworkAccessManager>();
        std::optional<Ergebnis> ergebnis;
        auto lauf = [](QNetworkAccessManager& n, QUrl adresse, std::optional<Ergebnis>& ziel) -> QCoro::Task<> {
            ziel = co_await HttpAufruf::senden(n, "GET", QNetworkRequest(adresse), {}, Abbruch(), {});
        }(*netz, server.basis(), ergebnis);
        QTRY_VERIFY(server.anfragen().size() == 1);
        netz.reset();
        QTRY_VERIFY(ergebnis.has_value());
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
    }
    void maske()
    {
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        QCOMPARE(DiagnoseLog::geheimnisseMaskieren(text), erwartet);
    }

    void echoDesSchluesselsImFehlerKern()
    {
        const QByteArray koerper = R"({"error":{"code":"invalid_api_key","param":"sk-live-0123456789abcdef"}})";
        const QString kern = DiagnoseLog::antwortFuerLog(koerper);
        QVERIFY2(!kern.contains(QStringLiteral("0123456789")), qPrintable(kern));
        QVERIFY(kern.contains(QStringLiteral("code=invalid_api_key")));
        QVERIFY(!DiagnoseLog::antwortFuerLog("<html>key AIzaSyA1b2C3d4E5f6G7h8 bad</html>").contains(u"A1b2"));
    }
};

WORTFANG_TEST_MAIN(TestHttpAufruf)
#include "tst_HttpAufruf.moc"
