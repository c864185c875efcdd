/*
 * Checks the feed parser on its own, then the updater as a whole, from the timer or the user's
 * request through HTTP to signals and log lines. Parser cases and failure causes are data tables.
 * Scheduled checks are triggered by a hand-moved clock, while replies arrive through the real
 * event loop, hence the QTRY macros. A find from a scheduled check is held as the waiting version
 * until the user asks, whereas one the user asked for is signalled directly. The log is shared by
 * all slots and compared as a whole, so init empties it.
 */
#include "FakeHttpServer.h"
#include "LogLeser.h"
#include "TestMain.h"
#include "TestUhr.h"

#include "aktualisierung/Appcast.h"
#include "aktualisierung/WortfangUpdater.h"

#include <QSignalSpy>

using namespace std::chrono_literals;

// Test data columns store their values by meta type, so the enum is declared as one. The macro has
// to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(Appcast::Ergebnis::Art)

namespace {

// Declares the sparkle prefix on the root element, so the items passed in can use it without a
// declaration of their own.
QByteArray feed(const QByteArray& eintraege)
{
    return QByteArrayLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
               "<channel><title>Wortfang</title><link>https://example.org/</link>") +
           eintraege + "</channel></rss>";
}

// Gives its version in child elements, while the items written out in the table below use
// attributes of the enclosure. Between them the tests cover both spellings.
const QByteArray zweiNull =
    "<item><title>2.0</title><sparkle:version>200</sparkle:version>"
    "<sparkle:shortVersionString>2.0</sparkle:shortVersionString>"
    "<sparkle:releaseNotesLink>https://example.org/2.0.html</sparkle:releaseNotesLink>"
    "<enclosure url=\"https://example.org/Wortfang-2.0.AppImage\" length=\"1\" type=\"x\"/></item>";

// A user driver that wants the controller's window at once.
struct OhneErinnerung final : UpdateNutzerfuehrung {
    bool sanfteErinnerungenUnterstuetzt() const override { return false; }
    // Counts the calls, so a test can tell that the driver was informed as well as the signal
    // sent.
    void updateWirdGezeigt(const UpdateFund&, bool) override { ++gezeigt; }
    void updateBeachtet() override {}
    void updateLaufEndet() override {}
    int gezeigt = 0;
};

} // namespace

class TestWortfangUpdater : public QObject {
    Q_OBJECT

    static UpdateSteuerung::Einrichtung einrichtung(const FakeHttpServer& server,
                                                    const QString& version = QStringLiteral("1.0"))
    {
        // The last value permits a plain http feed, which the local server needs; with false the
        // updater refuses to check, see httpFeedOhneTestSchalterKannNichtPruefen.
        return {server.adresse(QStringLiteral("/appcast.xml")), version, true};
    }

private Q_SLOTS:
    void init() { LogLeser::leeren(); }

    void appcast_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<Appcast::Ergebnis::Art>("art");
        QTest::addColumn<QString>("anzeige");
        QTest::addColumn<QString>("laden");
        using A = Appcast::Ergebnis::Art;
        // Both items are newer than the running 1.0, and the newer one comes last. Stopping at the
        // first match would yield 150 instead of 200.
        QTest::addRow("neuester von mehreren")
            << feed("<item><enclosure url=\"https://example.org/1.5\" sparkle:version=\"150\" "
                    "sparkle:shortVersionString=\"1.5\"/></item>" +
                    zweiNull)
            << A::neuer << "2.0"
            << "https://example.org/Wortfang-2.0.AppImage";
        // Version 300 would win by number, but it is marked for macos, so the lower 200 is the
        // result.
        QTest::addRow("fremdes System uebergangen") << feed("<item><enclosure url=\"https://example.org/3\" "
                                                            "sparkle:os=\"macos\" sparkle:version=\"300\"/></item>" +
                                                            zweiNull)
                                                    << A::neuer << "2.0"
                                                    << "https://example.org/Wortfang-2.0.AppImage";
        // Without a short version string the comparison version 1.2 also serves as the one
        // displayed.
        QTest::addRow("ohne Anzeigeversion")
            << feed("<item><enclosure url=\"https://example.org/x\" sparkle:version=\"1.2\"/></item>") << A::neuer
            << "1.2"
            << "https://example.org/x";
        // The item stays a valid find although its http download is dropped; the address falls
        // back to the item's own link.
        QTest::addRow("http-Download nicht angeboten, Link statt dessen")
            << feed("<item><link>https://example.org/seite</link><enclosure url=\"http://example.org/x\" "
                    "sparkle:version=\"1.2\"/></item>")
            << A::neuer << "1.2"
            << "https://example.org/seite";
        QTest::addRow("nur aeltere") << feed(
                                            "<item><enclosure url=\"https://e.org/x\" sparkle:version=\"0.9\"/></item>")
                                     << A::aktuell << ""
                                     << "";
        // Equal is not newer: 1.0 against 1.0 offers nothing.
        QTest::addRow("gleiche Version")
            << feed("<item><enclosure url=\"https://e.org/x\" sparkle:version=\"1.0\"/></item>") << A::aktuell << ""
            << "";
        // A channel without items is a readable feed with no news, not an error.
        QTest::addRow("leerer Kanal") << feed("") << A::aktuell << ""
                                      << "";
        // The text before the items is 191 bytes long, so a cut at 200 ends 9 bytes into the item,
        // in the middle of its title tag.
        QTest::addRow("abgeschnitten") << feed(zweiNull).left(200) << A::unlesbar << ""
                                       << "";
        // Well-formed markup alone is not enough; without an rss root the result is unreadable
        // rather than up to date.
        QTest::addRow("kein RSS") << QByteArray("<html><body>2.0</body></html>") << A::unlesbar << ""
                                  << "";
        QTest::addRow("leer") << QByteArray() << A::unlesbar << ""
                              << "";
    }
    void appcast()
    {
        QFETCH(QByteArray, xml);
        QFETCH(Appcast::Ergebnis::Art, art);
        QFETCH(QString, anzeige);
        QFETCH(QString, laden);
        const Appcast::Ergebnis e = Appcast::auswerten(xml, QStringLiteral("1.0"));
        QCOMPARE(e.art, art);
        // A find exists exactly when the result is "neuer"; the other two outcomes must leave it
        // empty, so the fields are compared only when it is there.
        QCOMPARE(e.fund.has_value(), art == Appcast::Ergebnis::Art::neuer);
        if (e.fund) {
            QCOMPARE(e.fund->anzeigeVersion, anzeige);
            QCOMPARE(e.fund->herunterladen.toString(), laden);
        }
    }

    void vorDemStartKeinePruefung()
    {
        WortfangUpdater updater;
        QVERIFY(!updater.kannPruefen());
        QVERIFY(!updater.steuerung());
        // Asking before starten must do nothing, as there is no controller yet to pass the request
        // to.
        updater.nachUpdatesSuchen();
        QVERIFY(!updater.wartendeVersion());
    }

    void ohneFeedNieEinePruefung()
    {
        // The one-argument starten takes the feed set at build time, so this case can only be
        // tested in a build without one.
        if (!QStringLiteral(WORTFANG_UPDATE_FEED).isEmpty())
            QSKIP("built with an update feed");
        TestUhr uhr;
        WortfangUpdater updater;
        updater.starten(uhr);
        // The second start must change nothing: the log comparison at the end allows a single line
        // for both starts and the request together.
        updater.starten(uhr);
        QVERIFY(updater.steuerung());
        QVERIFY(!updater.kannPruefen());
        // Without a feed no timer may run, since it would wake up for a check that cannot take
        // place.
        QCOMPARE(uhr.laufendeWecker(), 0);
        updater.nachUpdatesSuchen();
        QCOMPARE(LogLeser::meldungen(), QStringList{QStringLiteral("Updates: kein Feed eingestellt — keine Prüfung")});
    }

    void httpFeedOhneTestSchalterKannNichtPruefen()
    {
        TestUhr uhr;
        FakeHttpServer server;
        WortfangUpdater updater;
        // The server is reachable and the address valid; only the false at the end, together with
        // http, rules the check out.
        updater.starten({server.adresse(QStringLiteral("/appcast.xml")), QStringLiteral("1.0"), false}, uhr);
        QVERIFY(!updater.kannPruefen());
    }

    void geplanteFundeErinnernSanft()
    {
        TestUhr uhr;
        FakeHttpServer server;
        server.antworten(FakeHttpServer::Antwort::text(200, feed(zweiNull), "application/rss+xml"));
        WortfangUpdater updater;
        // Attached before starten so that the first change counts too: true on start, false during
        // the check, true after it, which makes the 3 expected below.
        QSignalSpy kann(&updater, &WortfangUpdater::kannPruefenGeaendert);
        updater.starten(einrichtung(server), uhr);
        QVERIFY(updater.kannPruefen());
        QSignalSpy anzeigen(updater.steuerung(), &UpdateSteuerung::updateAnzeigen);

        // The first scheduled check is due 60 seconds after the start: at 59 no request has gone
        // out, one second later it does.
        uhr.vorspulen(59s);
        QVERIFY(server.anfrageZeilen().isEmpty());
        uhr.vorspulen(1s);
        QTRY_COMPARE(updater.wartendeVersion(), std::optional<QString>(QStringLiteral("2.0")));
        QCOMPARE(server.anfrageZeilen(), QList<QByteArray>{"GET /appcast.xml"});
        // The find is only remembered; the signal that opens a window has to wait for the user.
        QCOMPARE(anzeigen.size(), 0);
        QCOMPARE(LogLeser::meldungen(), QStringList{QStringLiteral("Update gefunden: 2.0 (200)")});
        QVERIFY(updater.kannPruefen());
        // While it was checking, no check could start.
        QCOMPARE(kann.size(), 3);

        // The menu item brings the found update to the front without asking the feed again.
        updater.nachUpdatesSuchen();
        QCOMPARE(anzeigen.size(), 1);
        QCOMPARE(anzeigen.at(0).at(0).value<UpdateFund>().herunterladen.toString(),
                 QStringLiteral("https://example.org/Wortfang-2.0.AppImage"));
        // Once shown, the version no longer counts as waiting, so the reminder ends here.
        QVERIFY(!updater.wartendeVersion());
        QCOMPARE(server.anfrageZeilen().size(), 1);

        // A pending session blocks further scheduled checks until its window is closed.
        uhr.vorspulen(24h);
        QCOMPARE(server.anfrageZeilen().size(), 1);
        // Stands in for closing the window. After it, the next 24 hours bring the second request,
        // which the same span before did not.
        updater.steuerung()->anzeigeGeschlossen();
        uhr.vorspulen(24h);
        QTRY_COMPARE(server.anfrageZeilen().size(), 2);
    }

    void vomNutzerGestartetZeigtDasFensterUndMerktNichts()
    {
        TestUhr uhr;
        FakeHttpServer server;
        server.antworten(FakeHttpServer::Antwort::json(200, feed(zweiNull)));
        WortfangUpdater updater;
        updater.starten(einrichtung(server), uhr);
        QSignalSpy anzeigen(updater.steuerung(), &UpdateSteuerung::updateAnzeigen);
        QSignalSpy warten(&updater, &WortfangUpdater::wartendeVersionGeaendert);
        updater.nachUpdatesSuchen();
        // The reply has not been handled yet, so the check is still running and a further one is
        // barred.
        QVERIFY(!updater.kannPruefen());
        QTRY_COMPARE(anzeigen.size(), 1);
        // The reminder state must not change even briefly, which is why a spy watches it rather
        // than a look at the final value.
        QCOMPARE(warten.size(), 0);
        QVERIFY(LogLeser::meldungen().isEmpty());
    }

    void keinUpdateUndFehlerNurAufNachfrage()
    {
        TestUhr uhr;
        FakeHttpServer server;
        server.antworten(FakeHttpServer::Antwort::json(200, feed(zweiNull)));
        WortfangUpdater updater;
        // The running version 900 is above the 200 in the feed, so the same feed now means no
        // update.
        updater.starten(einrichtung(server, QStringLiteral("900")), uhr);
        QSignalSpy kein(updater.steuerung(), &UpdateSteuerung::keinUpdate);
        QSignalSpy fehler(updater.steuerung(), &UpdateSteuerung::pruefungFehlgeschlagen);

        uhr.vorspulen(60s);
        QTRY_COMPARE(server.anfrageZeilen().size(), 1);
        // The request reaches the server before the reply is evaluated. Waiting until a check is
        // possible again makes sure the result is in; otherwise the next comparison would hold
        // merely because nothing had happened yet.
        QTRY_VERIFY(updater.kannPruefen());
        QCOMPARE(kein.size(), 0);
        updater.nachUpdatesSuchen();
        QTRY_COMPARE(kein.size(), 1);
        // The signal carries the running version, not the one from the feed.
        QCOMPARE(kein.at(0).at(0).toString(), QStringLiteral("900"));

        server.antworten(FakeHttpServer::Antwort::json(500, "kaputt"));
        updater.nachUpdatesSuchen();
        QTRY_COMPARE(fehler.size(), 1);
        // This is the whole log: the two checks that found no update have left no line.
        QCOMPARE(LogLeser::meldungen(),
                 QStringList{QStringLiteral(
                     "Updates: Feed nicht abrufbar — der Update-Server hat den Feed nicht geliefert (HTTP 500)")});
    }

    // A failed check names its cause, for the user and in the log; "Feed nicht lesbar" is only a
    // feed that came but cannot be read.
    void fehlschlagNenntDieUrsache_data()
    {
        // -1: nothing listens, -2: cut off mid-feed, -3: connected but silent past the limit, else the status
        QTest::addColumn<int>("art");
        QTest::addColumn<QByteArray>("koerper");
        // The exact text the signal must carry. The log is compared only by its beginning, because
        // after a network error it goes on with a detail in brackets.
        QTest::addColumn<QString>("ursache");
        QTest::addColumn<QString>("protokoll"); // how the log line begins
        QTest::addRow("Verbindung abgelehnt")
            << -1 << QByteArray() << QStringLiteral("keine Verbindung zum Update-Server")
            << QStringLiteral("Updates: Feed nicht abrufbar — keine Verbindung zum Update-Server (");
        QTest::addRow("mitten im Feed abgerissen")
            << -2 << feed(zweiNull)
            << QStringLiteral("die Verbindung zum Update-Server brach mitten in der Übertragung ab")
            << QStringLiteral("Updates: Feed nicht abrufbar — die Verbindung zum Update-Server brach mitten in der "
                              "Übertragung ab (");
        QTest::addRow("keine Antwort in der Zeit")
            << -3 << QByteArray() << QStringLiteral("keine Antwort in der Zeit — Verbindung zum Update-Server prüfen")
            << QStringLiteral(
                   "Updates: Feed nicht abrufbar — keine Antwort in der Zeit — Verbindung zum Update-Server prüfen (");
        // The status decides here; the body "fehlt" is not judged as a feed, so the cause is the
        // HTTP error and not an unreadable feed.
        QTest::addRow("nicht gefunden")
            << 404 << QByteArray("fehlt") << QStringLiteral("der Update-Server hat den Feed nicht geliefert (HTTP 404)")
            << QStringLiteral(
                   "Updates: Feed nicht abrufbar — der Update-Server hat den Feed nicht geliefert (HTTP 404)");
        // Delivery succeeds with 200 and the content fails, hence the different log line without
        // "nicht abrufbar".
        QTest::addRow("kein Appcast") << 200 << QByteArray("<html><body>2.0</body></html>")
                                      << QStringLiteral("der Update-Feed ist nicht lesbar")
                                      << QStringLiteral("Updates: Feed nicht lesbar");
    }

    void fehlschlagNenntDieUrsache()
    {
        QFETCH(int, art);
        QFETCH(QByteArray, koerper);
        QFETCH(QString, ursache);
        QFETCH(QString, protokoll);
        TestUhr uhr;
        // Held by pointer so that the row -1 can destroy the server in the middle of the test.
        auto server = std::make_unique<FakeHttpServer>();
        FakeHttpServer::Antwort antwort =
            art == -3 ? FakeHttpServer::Antwort::nie() : FakeHttpServer::Antwort::text(art < 0 ? 200 : art, koerper);
        if (art == -2)
            antwort.abbruchNach = 100;
        server->antworten(antwort);
        UpdateSteuerung::Einrichtung e = einrichtung(*server);
        // This limit runs in real time, as the test clock is never moved here. It keeps the silent
        // row short.
        e.zeitlimit = 300ms;
        WortfangUpdater updater;
        updater.starten(e, uhr);
        // The server has to exist until its address is in the setup; removing it now leaves a port
        // where nobody answers.
        if (art == -1)
            server.reset();
        QSignalSpy fehler(updater.steuerung(), &UpdateSteuerung::pruefungFehlgeschlagen);
        updater.nachUpdatesSuchen();
        QTRY_COMPARE(fehler.size(), 1);
        QCOMPARE(fehler.at(0).at(0).toString(), ursache);
        const QStringList zeilen = LogLeser::meldungen();
        // One failed check writes one line, even though signal and log both report it.
        QCOMPARE(zeilen.size(), 1);
        QVERIFY2(zeilen.first().startsWith(protokoll), qPrintable(zeilen.first()));
    }

    void ohneSanfteErinnerungGleichAnzeigen()
    {
        TestUhr uhr;
        FakeHttpServer server;
        server.antworten(FakeHttpServer::Antwort::json(200, feed(zweiNull)));
        OhneErinnerung fuehrung;
        // Builds the controller directly, without WortfangUpdater, because the test needs its own
        // driver in place.
        UpdateSteuerung steuerung(einrichtung(server), fuehrung, uhr);
        QSignalSpy anzeigen(&steuerung, &UpdateSteuerung::updateAnzeigen);
        steuerung.geplantPruefen();
        // Even a scheduled find is signalled at once when the driver offers no gentle reminders;
        // compare geplanteFundeErinnernSanft, where the count stays 0.
        QTRY_COMPARE(anzeigen.size(), 1);
        QCOMPARE(fuehrung.gezeigt, 1);
    }
};

WORTFANG_TEST_MAIN(TestWortfangUpdater)
#include "tst_WortfangUpdater.moc"
