/*
 * Exercises the helpers around the cloud clean-up: which stored keys are offered, which status
 * text an error gets, how a job races its time limit and what is noted about the last failure.
 * Keys come from a TestTresor that stands in for the keychain during the whole run, settings from
 * the standard UserDefaults; both are emptied before a test starts, as is the captured log. Tests
 * that depend on time put a TestUhr in place first and then move it by hand, so a limit of 20 s
 * passes without waiting. Results arrive through the event loop, which is why they are polled
 * after a clock step.
 */
#include "LogLeser.h"
#include "PoliturTestHilfen.h"
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestTresor.h"
#include "TestUhr.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/Keychain.h"
#include "grund/UserDefaults.h"
#include "grund/Warten.h"
#include "politur/CleanupService.h"
#include "politur/Pruefstelle.h"
#include "textregeln/Sprachprofil.h"

#include <QCoroTask>
#include <QSemaphore>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// Makes the type known to the meta-type system, through which QTest carries the values of the text
// column in fehlerText_data.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Work that ends after `dauer` on the given clock with `text`, or with a cancellation.
QCoro::Task<KIErgebnis<QString>> spaeter(Uhr* uhr, std::chrono::milliseconds dauer, QString text, Abbruch a)
{
    auto warten = schlafen(*uhr, dauer, a);
    // False means that the sleep was cut short through `a`; true means that the full `dauer`
    // passed on the clock.
    const bool fertig = co_await warten;
    if (!fertig)
        co_return tl::unexpected(KIFehler(Abgebrochen{}));
    co_return text;
}

} // namespace

// The frame of the cloud clean-up: the user's keys, the status texts, the time-limit race, the
// record of the last failure; and the prompt.
class TestCleanupService : public QObject {
    Q_OBJECT

    TestTresor m_tresor;
    // An optional, so that the replacement starts in initTestCase and not when the object is
    // built. Declared after m_tresor, it is destroyed before the store it was made with.
    std::optional<Keychain::TresorErsatz> m_ersatz;
    UserDefaults& s = UserDefaults::standard();

private Q_SLOTS:
    void initTestCase() { m_ersatz.emplace(m_tresor); }
    // QTest runs this before each test function and each data row, so no key, setting or log line
    // of one case reaches the next. The replacement itself stays; just its entries go.
    void init()
    {
        standardLeeren();
        LogLeser::leeren();
        m_tresor.eintraege.clear();
    }

    // `liste` is the expected result in order, the clean-up key before the cloud key. In these
    // rows a key starting with sk_ is left out in either place, a free-form key counts from the
    // clean-up account but not from the cloud one, and two equal keys give one entry.
    void schluessel_data()
    {
        QTest::addColumn<QString>("cleanup");
        QTest::addColumn<QString>("cloud");
        QTest::addColumn<QStringList>("liste");
        QTest::addRow("nur Google-Cloud-Schlüssel") << QString() << u"AIzaSyGoogle"_s << QStringList{u"AIzaSyGoogle"_s};
        QTest::addRow("ElevenLabs als Cleanup-Schlüssel")
            << u"sk_eleven"_s << u"sk-openai"_s << QStringList{u"sk-openai"_s};
        QTest::addRow("beide gleich") << u"sk-gleich"_s << u"sk-gleich"_s << QStringList{u"sk-gleich"_s};
        QTest::addRow("freie Form") << u"meinschluessel"_s << QString() << QStringList{u"meinschluessel"_s};
        QTest::addRow("beide") << u"sk-alt"_s << u"AIzaNeu"_s << QStringList{u"sk-alt"_s, u"AIzaNeu"_s};
        QTest::addRow("ElevenLabs in der Cloud") << QString() << u"sk_eleven"_s << QStringList{};
        QTest::addRow("Cloud freie Form") << QString() << u"xyz"_s << QStringList{};
    }

    void schluessel()
    {
        QFETCH(QString, cleanup);
        QFETCH(QString, cloud);
        QFETCH(QStringList, liste);
        // An empty column means that the account has no entry at all, not an entry with an empty
        // value.
        if (!cleanup.isEmpty())
            m_tresor.eintraege.insert(Keychain::cleanupKonto(), cleanup.toUtf8());
        if (!cloud.isEmpty())
            m_tresor.eintraege.insert(Keychain::cloudKonto(), cloud.toUtf8());
        QCOMPARE(CleanupService::aktuellerSchluessel(), liste);
    }

    // Reading the keys has a side effect here: the call returns the key from the old setting and
    // the setting is gone afterwards. The second check therefore depends on the call in the first.
    void altenSchluesselUebernehmen()
    {
        s.set(Einstellung::apiKeyAlt.name(), u"sk-legacy"_s);
        QCOMPARE(CleanupService::aktuellerSchluessel(), QStringList{u"sk-legacy"_s});
        QVERIFY(!s.string(Einstellung::apiKeyAlt.name()));
    }

    // An empty optional in `text` means that the error gets no status text, as for a refusal, a
    // cancellation, a ChatGPTError or an AndererFehler without a kind.
    void fehlerText_data()
    {
        QTest::addColumn<KIFehler>("fehler");
        QTest::addColumn<std::optional<QString>>("text");
        using O = std::optional<QString>;
        // 429 is singled out among the bad responses and shares its text with tageslimit(); 500
        // goes the general way, with its number in the text.
        QTest::addRow("429") << KIFehler(CleanupError::badResponse(429)) << O(u"Tageslimit erreicht — später erneut"_s);
        QTest::addRow("500") << KIFehler(CleanupError::badResponse(500)) << O(u"KI-Dienst antwortete mit Fehler 500"_s);
        QTest::addRow("Schlüssel") << KIFehler(CleanupError::badKey(401))
                                   << O(u"Schlüssel ungültig — in den Einstellungen testen"_s);
        QTest::addRow("leer") << KIFehler(CleanupError::emptyResult()) << O(u"KI-Dienst lieferte kein Ergebnis"_s);
        QTest::addRow("Guthaben") << KIFehler(CleanupError::keinGuthaben())
                                  << O(u"OpenAI-Guthaben aufgebraucht — bitte im OpenAI-Konto aufladen"_s);
        QTest::addRow("Tageslimit") << KIFehler(CleanupError::tageslimit())
                                    << O(u"Tageslimit erreicht — später erneut"_s);
        QTest::addRow("verweigert") << KIFehler(CleanupError::refused()) << O();
        QTest::addRow("Strom") << KIFehler(ChatGPTStreamAntwort::Fehler::leer)
                               << O(u"Politur unvollständig — Text bleibt wie gesprochen"_s);
        QTest::addRow("Zeitlimit") << KIFehler(Zeitueberschreitung{})
                                   << O(u"Zeitlimit überschritten — Netz zu langsam"_s);
        // The flag says that the limit ran out while the answer was being checked, and it moves
        // the text from the slow network to the check.
        QTest::addRow("Zeitlimit bei der Prüfung")
            << KIFehler(Zeitueberschreitung{true}) << O(u"Prüfung der KI-Antwort dauerte zu lange"_s);
        QTest::addRow("Verbindung") << KIFehler(Verbindungsfehler{u"Connection refused"_s})
                                    << O(u"Keine Verbindung zum KI-Dienst"_s);
        QTest::addRow("abgebrochen") << KIFehler(Abgebrochen{}) << O();
        QTest::addRow("ChatGPT-Fehler") << KIFehler(ChatGPTError::notConnected()) << O();
        QTest::addRow("anderes") << KIFehler(AndererFehler{u"JSON"_s}) << O();
        // The kind decides, not the message: the message given here does not appear in the status
        // text, and the row before, with no kind, gets no text at all.
        QTest::addRow("zu groß") << KIFehler(AndererFehler{u"Antwort größer als 2 MiB"_s, AndererFehler::Art::zuGross})
                                 << O(u"KI-Dienst schickte eine zu große Antwort"_s);
        QTest::addRow("Umleitung") << KIFehler(AndererFehler{u"Umleitung im Kreis"_s, AndererFehler::Art::umleitung})
                                   << O(u"KI-Dienst schickte eine Umleitung statt einer Antwort"_s);
    }

    void fehlerText()
    {
        QFETCH(KIFehler, fehler);
        QFETCH(std::optional<QString>, text);
        QCOMPARE(CleanupService::fehlerText(fehler), text);
    }

    // These are the long forms, full sentences with a full stop. A rejected key shows its HTTP
    // number here, whereas fehlerText leaves it out.
    void beschreibungen()
    {
        QCOMPARE(CleanupError::badResponse(502).beschreibung(), u"KI-Dienst antwortete mit Fehler 502."_s);
        QCOMPARE(CleanupError::badKey(403).beschreibung(), u"KI-Dienst lehnt den API-Schlüssel ab (Fehler 403)."_s);
        QCOMPARE(ChatGPTError::tokenExchangeFailed(400).beschreibung(), u"Login nicht abgeschlossen (HTTP 400)."_s);
        QCOMPARE(ChatGPTError::refreshFailed().beschreibung(),
                 u"ChatGPT-Anmeldung abgelaufen — bitte neu verbinden."_s);
    }

    // The race on the project clock: the work wins, the limit wins, the caller cancels.
    void zeitlimit()
    {
        TestUhr uhr;
        // Has to stand before mitZeitlimit is called, so that the limit runs on `uhr`. Declared
        // after the clock, it is gone before the clock is.
        CleanupService::UhrErsatz ersatz(uhr);
        Uhr* u = &uhr;

        std::optional<KIErgebnis<QString>> ergebnis;
        // Starts a job of length `dauer` under a limit of 20 s without waiting for it. The reset
        // keeps the result of the race before from satisfying the next wait.
        const auto starten = [&](std::chrono::milliseconds dauer, Abbruch abbruch) {
            ergebnis.reset();
            // The job sleeps on the Abbruch that mitZeitlimit hands in, so the race decides when
            // the sleep is called off.
            std::function<QCoro::Task<KIErgebnis<QString>>(Abbruch)> arbeit = [u, dauer](Abbruch a) {
                return spaeter(u, dauer, u"fertig"_s, a);
            };
            // The lambda captures nothing and takes the task and the pointer as parameters, which
            // live in the coroutine frame; captures would be gone once the temporary lambda is
            // destroyed. The target has to outlive the run.
            [](auto lauf, auto* ziel) -> QCoro::Task<> {
                *ziel = co_await lauf;
            }(CleanupService::mitZeitlimit(20.0, abbruch, std::move(arbeit)), &ergebnis);
        };

        starten(5s, Abbruch());
        uhr.vorspulen(5s);
        QTRY_VERIFY(ergebnis.has_value());
        QCOMPARE(*ergebnis, KIErgebnis<QString>(u"fertig"_s));

        // 30 s of work against 20 s: at 19 s there may be no result yet, and one second later the
        // limit is reached although the work would need 10 s more.
        starten(30s, Abbruch());
        uhr.vorspulen(19s);
        // Turns the event loop, so that a result coming too early would be there for the check
        // below.
        QTest::qWait(20);
        QVERIFY(!ergebnis);
        uhr.vorspulen(1s);
        QTRY_VERIFY(ergebnis.has_value());
        QCOMPARE(*ergebnis, KIErgebnis<QString>(tl::unexpected(KIFehler(Zeitueberschreitung{}))));

        // The clock stands still in this race, so the cancellation alone has to end it, and with
        // Abgebrochen instead of a time-out.
        const Abbruch abbruch;
        starten(30s, abbruch);
        abbruch.abbrechen();
        QTRY_VERIFY(ergebnis.has_value());
        QCOMPARE(*ergebnis, KIErgebnis<QString>(tl::unexpected(KIFehler(Abgebrochen{}))));
        // The loser's sleep has to end too, such as the 20 s limit after the work was done at 5 s;
        // otherwise its alarm would still be counted here.
        QTRY_COMPARE(uhr.laufendeWecker(), 0);
    }

    // A limit that runs out while the answer is being checked names the check, not the network;
    // a check of another request running meanwhile does not count.
    void zeitlimitBeiDerPruefung()
    {
        TestUhr uhr;
        CleanupService::UhrErsatz ersatz(uhr);
        Uhr* u = &uhr;
        // Has no permit until the release near the end, so a check that waits for it lasts as long
        // as the test needs.
        QSemaphore los;
        std::optional<KIErgebnis<QString>> ergebnis;
        const auto starten = [&](bool pruefen) {
            ergebnis.reset();
            std::function<QCoro::Task<KIErgebnis<QString>>(Abbruch)> arbeit =
                [u, &los, pruefen](Abbruch a) -> QCoro::Task<KIErgebnis<QString>> {
                // The answer came at once; its check takes until `los`.
                if (!pruefen)
                    co_return co_await spaeter(u, 30s, u"fertig"_s, a);
                std::function<QString()> pruefung = [&los] {
                    // Waits in slices of 2 ms to look at the stop request in between. Nothing
                    // releases the semaphore during the first race, so this request is the way out
                    // of the loop.
                    while (!los.tryAcquire(1, 2)) {
                        if (Pruefstelle::angehalten())
                            return QString();
                    }
                    return u"geprüft"_s;
                };
                auto lauf = Pruefstelle::gemeinsam().ausfuehren(std::move(pruefung), a);
                const std::optional<QString> befund = co_await lauf;
                if (!befund)
                    co_return tl::unexpected(KIFehler(Abgebrochen{}));
                co_return *befund;
            };
            [](auto lauf, auto* ziel) -> QCoro::Task<> {
                *ziel = co_await lauf;
            }(CleanupService::mitZeitlimit(20.0, Abbruch(), std::move(arbeit)), &ergebnis);
        };

        starten(true);
        // The clock may move only once the check is running; otherwise the limit could run out
        // before it and name the network.
        QTRY_COMPARE(Pruefstelle::gemeinsam().laufend(), 1);
        uhr.vorspulen(20s);
        QTRY_VERIFY(ergebnis.has_value());
        QCOMPARE(*ergebnis, KIErgebnis<QString>(tl::unexpected(KIFehler(Zeitueberschreitung{true}))));
        // The check was asked to stop and stopped.
        QTRY_COMPARE(Pruefstelle::gemeinsam().laufend(), 0);

        // Another request's check runs on while this one waits for the network.
        std::optional<std::optional<QString>> fremd;
        // Does not look at angehalten(), unlike the check above, so it holds on through the whole
        // second race until the semaphore is released.
        std::function<QString()> blockiert = [&los] {
            los.acquire();
            return u"fremd"_s;
        };
        PoliturTestHilfen::nebenherWarten(Pruefstelle::gemeinsam().ausfuehren(std::move(blockiert), Abbruch()), &fremd);
        QTRY_COMPARE(Pruefstelle::gemeinsam().laufend(), 1);
        starten(false);
        uhr.vorspulen(20s);
        QTRY_VERIFY(ergebnis.has_value());
        QCOMPARE(*ergebnis, KIErgebnis<QString>(tl::unexpected(KIFehler(Zeitueberschreitung{false}))));
        // Lets the blocked check finish and waits for it, as it uses the local semaphore by
        // reference and must not outlive it.
        los.release();
        QTRY_VERIFY(fremd.has_value());
        QTRY_COMPARE(uhr.laufendeWecker(), 0);
    }

    void letzterFehler()
    {
        TestUhr uhr;
        CleanupService::UhrErsatz ersatz(uhr);
        CleanupService::letztenFehlerMerken(u"Tageslimit erreicht — später erneut"_s);
        const QString zeit = uhr.jetzt().toLocalTime().toString(u"HH:mm"_s);
        QCOMPARE(s.string(Einstellung::letzterKiFehler.name()),
                 std::optional(zeit + u" · Tageslimit erreicht — später erneut"_s));
        // The moment is kept in seconds with a fraction: 1500 ms since the epoch would be stored
        // as 1.5.
        QCOMPARE(s.number(Einstellung::letzterKiFehlerAt.name()),
                 std::optional(double(uhr.jetzt().toMSecsSinceEpoch()) / 1000.0));
        CleanupService::letztenFehlerLoeschen();
        QVERIFY(!s.string(Einstellung::letzterKiFehler.name()));
        QVERIFY(!s.number(Einstellung::letzterKiFehlerAt.name()));
    }

    // The interface language decides the form of the time; German when there is none.
    void fehlerZeit()
    {
        const QDateTime zeit(QDate(2026, 12, 14), QTime(15, 7), Qt::LocalTime);
        QCOMPARE(CleanupService::fehlerZeit(zeit, CleanupService::oberflaechenSprachprofil()), u"15:07"_s);
        const QString englisch = CleanupService::fehlerZeit(zeit, CleanupService::oberflaechenSprachprofil(u"en"_s));
        // Start and end are compared separately because the kind of space before PM depends on the
        // locale data.
        QVERIFY2(englisch.startsWith(u"3:07"_s) && englisch.endsWith(u"PM"_s), qPrintable(englisch));
        QCOMPARE(CleanupService::oberflaechenSprachprofil(QString()).kennung, u"de-DE"_s);
        QCOMPARE(CleanupService::oberflaechenSprachprofil(u"de"_s).kennung, u"de-DE"_s);
    }

    // A language without markers is logged by its bare code, fr for fr-FR, and again at the next
    // call, so two calls give two equal lines. German and English stay silent whatever the region.
    void verweigerungsMarker()
    {
        CleanupService::verweigerungsMarker(u"de-DE"_s);
        CleanupService::verweigerungsMarker(u"en-GB"_s);
        QVERIFY(LogLeser::meldungen().isEmpty());
        CleanupService::verweigerungsMarker(u"fr-FR"_s);
        CleanupService::verweigerungsMarker(u"fr-FR"_s);
        const QString zeile =
            u"Politur-Wache ohne Marker für Sprache fr — erkennt nur deutsche/englische Verweigerungen"_s;
        QCOMPARE(LogLeser::meldungen(), (QStringList{zeile, zeile}));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so moc's output has to be included after it.
WORTFANG_TEST_MAIN(TestCleanupService)
#include "tst_CleanupService.moc"
