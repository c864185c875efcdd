#include "FakeSchluesselbund.h"
#include "PrivaterSitzungsbus.h"
#include "SchluesselbundWeg.h"
#include "TestMain.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/GeheimTresor.h"
#include "grund/UserDefaults.h"
#include "grund/linux/SecretServiceTresor.h"

#include <QScopeGuard>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

using Verhalten = FakeSchluesselbund::Verhalten;

// Where a call comes from: the window's thread (marked as the user's, which it never is for the
// keyring), or a thread of its own marked as a side job or as the user's.
enum class Herkunft { fenster, nebenbei, nutzer };

// Which keyring: GNOME Keyring's one collection; KeePassXC with our items in a locked database and
// another one, open, active; KeePassXC with every database locked, whose search raises its own
// unlock window.
enum class Aufbau { eine, zweiDatenbanken, sucheFragt };

Q_DECLARE_METATYPE(Verhalten)
Q_DECLARE_METATYPE(TresorStatus)
Q_DECLARE_METATYPE(Herkunft)
Q_DECLARE_METATYPE(Aufbau)
Q_DECLARE_METATYPE(Keychain::Bestaetigung)

namespace {

// A time limit the test ends itself: it passes when the test says so, not on the clock.
class Grenze {
public:
    SecretServiceTresor::Frist frist()
    {
        return [this](std::stop_token ende) {
            std::unique_lock<std::mutex> s(m_sperre);
            m_bedingung.wait(s, ende, [this] { return m_erreicht; });
        };
    }
    void erreichen() { setzen(true); }
    // From now on a call waits for its end again.
    void zuruecksetzen() { setzen(false); }

private:
    void setzen(bool erreicht)
    {
        {
            const std::lock_guard<std::mutex> s(m_sperre);
            m_erreicht = erreicht;
        }
        m_bedingung.notify_all();
    }

    std::mutex m_sperre;
    std::condition_variable_any m_bedingung;
    bool m_erreicht = false;
};

// A call on a thread of its own, marked as `anlass`.
template <typename F>
auto abseits(F arbeit, TresorAnlass anlass = TresorAnlass::nebenbei)
{
    return std::async(std::launch::async, [arbeit = std::move(arbeit), anlass] {
        const TresorAnlassBereich bereich(anlass);
        return arbeit();
    });
}

template <typename T>
T abwarten(std::future<T>& zukunft)
{
    // Keeps the test's event loop turning; the fake answers on its own thread anyway.
    if (!QTest::qWaitFor([&] { return zukunft.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000))
        qFatal("Ein Aufruf des Schlüsselbunds kam nicht zurück");
    return zukunft.get();
}

template <typename T>
bool fertig(std::future<T>& zukunft)
{
    return zukunft.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

template <typename F>
auto aufruf(Herkunft herkunft, F arbeit)
{
    if (herkunft == Herkunft::fenster) {
        const TresorAnlassBereich bereich(TresorAnlass::nutzer);
        return arbeit();
    }
    auto zukunft = abseits(arbeit, herkunft == Herkunft::nutzer ? TresorAnlass::nutzer : TresorAnlass::nebenbei);
    return abwarten(zukunft);
}

void aufbauen(FakeSchluesselbund& bund, Aufbau aufbau)
{
    bund.setZweiteSammlung(aufbau == Aufbau::zweiDatenbanken);
    bund.setSucheFragt(aufbau == Aufbau::sucheFragt);
}

} // namespace

// The Secret Service client against a keyring double on a private bus that speaks the real wire
// protocol: a locked keyring (one that lists its locked items, one that hides them), one whose
// prompt a person answers late, one that never answers, one that goes away in the middle of a
// call, and one that restarted.
class TestSecretServiceTresor : public QObject {
    Q_OBJECT

    PrivaterSitzungsbus m_bus; // before anything in the process touches the session bus
    const QString konto = QStringLiteral("cloud-asr-api-key");

private Q_SLOTS:
    void initTestCase() { QVERIFY(!m_bus.adresse().isEmpty()); }

    // A locked keyring hides its items: that is never "not found", and nothing it hides is removed
    // or overwritten, also where the keyring lists nothing of a locked collection, beside an open
    // one that holds the default alias. Only a call the user asked for, off the window's thread,
    // opens the unlock prompt; one the user answers lets the call through. No call ever makes the
    // keyring raise an unlock window of its own from a search.
    void gesperrterSchluesselbund_data()
    {
        QTest::addColumn<Aufbau>("aufbau");
        QTest::addColumn<Verhalten>("verhalten");
        QTest::addColumn<bool>("listet");
        QTest::addColumn<Herkunft>("herkunft");
        QTest::addColumn<TresorStatus>("erwartet");
        QTest::addColumn<bool>("prompt");
        const auto zeilen = [](const char* art, Aufbau aufbau, bool listet) {
            QTest::addRow("Prompt abgebrochen%s", art)
                << aufbau << Verhalten::verborgen << listet << Herkunft::nutzer << TresorStatus::gesperrt << true;
            QTest::addRow("Prompt beantwortet%s", art)
                << aufbau << Verhalten::entsperrbar << listet << Herkunft::nutzer << TresorStatus::ok << true;
            QTest::addRow("nebenbei fragt nie%s", art)
                << aufbau << Verhalten::entsperrbar << listet << Herkunft::nebenbei << TresorStatus::gesperrt << false;
            QTest::addRow("Fensterfaden fragt nie%s", art)
                << aufbau << Verhalten::entsperrbar << listet << Herkunft::fenster << TresorStatus::gesperrt << false;
        };
        zeilen("", Aufbau::eine, true);
        zeilen(", listet Gesperrtes nicht", Aufbau::eine, false);
        zeilen(", zwei Datenbanken", Aufbau::zweiDatenbanken, false);
        zeilen(", Suche fragt selbst", Aufbau::sucheFragt, false);
    }
    void gesperrterSchluesselbund()
    {
        QFETCH(Aufbau, aufbau);
        QFETCH(Verhalten, verhalten);
        QFETCH(bool, listet);
        QFETCH(Herkunft, herkunft);
        QFETCH(TresorStatus, erwartet);
        QFETCH(bool, prompt);

        for (const char* art : {"lesen", "löschen", "schreiben"}) {
            FakeSchluesselbund bund;
            bund.setzen(konto, "sk-alt");
            aufbauen(bund, aufbau);
            bund.setListetGesperrte(listet);
            bund.setVerhalten(verhalten);
            SecretServiceTresor tresor(FakeSchluesselbund::standardDienst());
            if (qstrcmp(art, "lesen") == 0) {
                const GeheimTresor::Gelesen gelesen = aufruf(herkunft, [&] { return tresor.lesen(konto); });
                QCOMPARE(gelesen.status, erwartet);
                QCOMPARE(gelesen.daten,
                         erwartet == TresorStatus::ok ? std::optional<QByteArray>("sk-alt") : std::nullopt);
            } else if (qstrcmp(art, "löschen") == 0) {
                QCOMPARE(aufruf(herkunft, [&] { return tresor.loeschen(konto); }), erwartet);
                QCOMPARE(bund.wert(konto).has_value(), erwartet != TresorStatus::ok);
            } else {
                QCOMPARE(aufruf(herkunft, [&] { return tresor.aktualisieren(konto, "sk-neu"); }), erwartet);
                QCOMPARE(bund.wert(konto),
                         std::optional<QByteArray>(erwartet == TresorStatus::ok ? "sk-neu" : "sk-alt"));
            }
            QVERIFY2(bund.aufrufe().contains(QStringLiteral("Prompt")) == prompt, art);
            QVERIFY2(!bund.aufrufe().contains(QStringLiteral("Suchfenster")), art);
        }
    }

    // "None" only while no collection is locked: a locked one may hide what it holds, whether it
    // lists its locked items or not, and whether or not another, open one holds the default alias.
    // Unlocked for a call the user asked for, it is searched again.
    void nichtsGespeichert_data()
    {
        QTest::addColumn<Aufbau>("aufbau");
        QTest::addColumn<Verhalten>("verhalten");
        QTest::addColumn<bool>("listet");
        QTest::addColumn<Herkunft>("herkunft");
        QTest::addColumn<TresorStatus>("erwartet");
        const Aufbau eine = Aufbau::eine;
        QTest::addRow("offen") << eine << Verhalten::normal << true << Herkunft::nebenbei
                               << TresorStatus::nichtGefunden;
        QTest::addRow("gesperrt") << eine << Verhalten::verborgen << true << Herkunft::nebenbei
                                  << TresorStatus::gesperrt;
        QTest::addRow("gesperrt, listet Gesperrtes nicht")
            << eine << Verhalten::verborgen << false << Herkunft::nebenbei << TresorStatus::gesperrt;
        QTest::addRow("gesperrt, Prompt abgebrochen")
            << eine << Verhalten::verborgen << false << Herkunft::nutzer << TresorStatus::gesperrt;
        QTest::addRow("gesperrt, Prompt beantwortet")
            << eine << Verhalten::entsperrbar << false << Herkunft::nutzer << TresorStatus::nichtGefunden;
        QTest::addRow("zwei Datenbanken, offen") << Aufbau::zweiDatenbanken << Verhalten::normal << false
                                                 << Herkunft::nebenbei << TresorStatus::nichtGefunden;
        QTest::addRow("zwei Datenbanken, eine gesperrt")
            << Aufbau::zweiDatenbanken << Verhalten::verborgen << false << Herkunft::nebenbei << TresorStatus::gesperrt;
        QTest::addRow("zwei Datenbanken, Prompt beantwortet")
            << Aufbau::zweiDatenbanken << Verhalten::entsperrbar << false << Herkunft::nutzer
            << TresorStatus::nichtGefunden;
    }
    void nichtsGespeichert()
    {
        QFETCH(Aufbau, aufbau);
        QFETCH(Verhalten, verhalten);
        QFETCH(bool, listet);
        QFETCH(Herkunft, herkunft);
        QFETCH(TresorStatus, erwartet);
        FakeSchluesselbund bund;
        aufbauen(bund, aufbau);
        bund.setListetGesperrte(listet);
        bund.setVerhalten(verhalten);
        SecretServiceTresor tresor(FakeSchluesselbund::standardDienst());
        QCOMPARE(aufruf(herkunft, [&] { return tresor.lesen(konto).status; }), erwartet);
        QCOMPARE(aufruf(herkunft, [&] { return tresor.loeschen(konto); }), erwartet);
        // Nothing new is written where something may hide.
        QCOMPARE(aufruf(herkunft, [&] { return tresor.aktualisieren(konto, "sk-neu"); }), erwartet);
        QVERIFY(!bund.wert(konto));
    }

    // A store that lists an item and hands out no secret for it hides it: it is not absent.
    void gelistetOhneGeheimnis()
    {
        FakeSchluesselbund bund;
        bund.setzen(konto, "sk-alt");
        bund.setGibtGeheimnisseHeraus(false);
        SecretServiceTresor tresor(FakeSchluesselbund::standardDienst());
        const GeheimTresor::Gelesen gelesen = aufruf(Herkunft::nebenbei, [&] { return tresor.lesen(konto); });
        QCOMPARE(gelesen.status, TresorStatus::gesperrt);
        QVERIFY(!gelesen.daten);
    }

    // A keyring without a default collection (GNOME Keyring started without its login keyring):
    // nothing is stored yet, so a key is absent; a save the user asked for makes the collection
    // through the keyring's own prompt and lands there. A save nobody asked for makes nothing.
    void ohneStandardsammlung_data()
    {
        QTest::addColumn<Verhalten>("verhalten");
        QTest::addColumn<Herkunft>("herkunft");
        QTest::addColumn<Keychain::Bestaetigung>("erwartet");
        QTest::addColumn<bool>("prompt");
        QTest::addRow("Prompt beantwortet")
            << Verhalten::entsperrbar << Herkunft::nutzer << Keychain::Bestaetigung::erledigt << true;
        // Nothing stored because no keyring was made: not a locked one.
        QTest::addRow("Prompt abgebrochen")
            << Verhalten::verborgen << Herkunft::nutzer << Keychain::Bestaetigung::keinSchluesselbund << true;
        QTest::addRow("nebenbei fragt nie")
            << Verhalten::entsperrbar << Herkunft::nebenbei << Keychain::Bestaetigung::keinSchluesselbund << false;
    }
    void ohneStandardsammlung()
    {
        QFETCH(Verhalten, verhalten);
        QFETCH(Herkunft, herkunft);
        QFETCH(Keychain::Bestaetigung, erwartet);
        QFETCH(bool, prompt);
        SchluesselbundWeg weg;
        weg.bund.setOhneSammlung(true);
        weg.bund.setVerhalten(verhalten);
        QCOMPARE(aufruf(herkunft, [] { return Keychain::abfragen(Keychain::cloudKonto()).status; }),
                 TresorStatus::nichtGefunden);
        QVERIFY(!weg.bund.aufrufe().contains(QStringLiteral("Prompt")));
        QCOMPARE(aufruf(herkunft,
                        [] { return Keychain::sichernBestaetigt(QStringLiteral("sk-neu"), Keychain::cloudKonto()); }),
                 erwartet);
        const bool gesichert = erwartet == Keychain::Bestaetigung::erledigt;
        QCOMPARE(weg.bund.wert(Keychain::cloudKonto()), gesichert ? std::optional<QByteArray>("sk-neu") : std::nullopt);
        QCOMPARE(weg.bund.aufrufe().count(QStringLiteral("Prompt")), prompt ? 1 : 0);
    }

    // The time limit is for a keyring that does not answer, not for a person typing: a call the
    // user asked for waits while the prompt is open, past the limit, and is carried out when the
    // person unlocks; Escape ends it, and nothing is changed. The same for a provider's own window
    // before a change (KeePassXC's confirmation of a removal or a new item). The limit may pass while
    // the request to put the prompt up is still on its way: the person who then sees it is waited
    // for as well.
    void personAmPrompt_data()
    {
        QTest::addColumn<QString>("art");
        QTest::addColumn<bool>("entsperrt");
        QTest::addColumn<bool>("anbieterFragt");
        QTest::addColumn<bool>("anfrageUnterwegs");
        for (const char* art : {"löschen", "schreiben"}) {
            QTest::addRow("%s, entsperrt nach der Frist", art) << QString::fromUtf8(art) << true << false << false;
            QTest::addRow("%s, abgewiesen nach der Frist", art) << QString::fromUtf8(art) << false << false << false;
            QTest::addRow("%s, Frist endet, während der Prompt aufgeht", art)
                << QString::fromUtf8(art) << true << false << true;
        }
        for (const char* art : {"löschen", "anlegen"}) {
            QTest::addRow("%s, Anbieter fragt, bestätigt nach der Frist", art)
                << QString::fromUtf8(art) << true << true << false;
            QTest::addRow("%s, Anbieter fragt, abgewiesen nach der Frist", art)
                << QString::fromUtf8(art) << false << true << false;
        }
        QTest::addRow("schreiben, Frist endet, während der Prompt aufgeht, abgewiesen")
            << QStringLiteral("schreiben") << false << false << true;
    }
    void personAmPrompt()
    {
        QFETCH(QString, art);
        QFETCH(bool, entsperrt);
        QFETCH(bool, anbieterFragt);
        QFETCH(bool, anfrageUnterwegs);
        const QString neu = QStringLiteral("neues-konto");
        FakeSchluesselbund bund;
        bund.setzen(konto, "sk-alt");
        bund.setVerhalten(Verhalten::wartet);
        if (anbieterFragt) {
            bund.entsperren();
            bund.setFragtBeimAendern(true);
        }
        if (anfrageUnterwegs)
            bund.setVerhalten(Verhalten::stumm, QStringLiteral("Prompt"));
        Grenze grenze;
        SecretServiceTresor tresor(FakeSchluesselbund::standardDienst(), grenze.frist());
        auto zukunft = abseits(
            [&] {
                return art == u"löschen"     ? tresor.loeschen(konto)
                       : art == u"schreiben" ? tresor.aktualisieren(konto, "sk-neu")
                                             : tresor.hinzufuegen(neu, "sk-neu");
            },
            TresorAnlass::nutzer);
        QTRY_VERIFY(bund.aufrufe().contains(QStringLiteral("Prompt")));
        grenze.erreichen();
        if (anfrageUnterwegs) {
            // The keyring puts the prompt up a moment after the limit passed.
            QTest::qWait(300);
            bund.setVerhalten(Verhalten::wartet);
        }
        QTest::qWait(300);
        QVERIFY(!fertig(zukunft));

        if (entsperrt)
            bund.entsperren();
        else
            bund.promptAbweisen();
        QCOMPARE(abwarten(zukunft), entsperrt ? TresorStatus::ok : TresorStatus::gesperrt);
        const std::optional<QByteArray> danach = !entsperrt          ? std::optional<QByteArray>("sk-alt")
                                                 : art == u"löschen" ? std::nullopt
                                                                     : std::optional<QByteArray>("sk-neu");
        if (art == u"anlegen")
            QCOMPARE(bund.wert(neu), entsperrt ? std::optional<QByteArray>("sk-neu") : std::nullopt);
        else
            QCOMPARE(bund.wert(konto), danach);
    }

    // One prompt of a keyring at a time: a second call the user asked for waits for the open one
    // and takes its answer, and asks nobody again: after an unlock it goes through, after an
    // Escape it ends as locked too.
    void einPromptZurZeit_data()
    {
        QTest::addColumn<bool>("sichern"); // the second call saves; else it reads
        QTest::addColumn<bool>("entsperrt");
        QTest::addRow("lesen, entsperrt") << false << true;
        QTest::addRow("sichern, abgewiesen") << true << false;
    }
    void einPromptZurZeit()
    {
        QFETCH(bool, sichern);
        QFETCH(bool, entsperrt);
        const QString zweites = QStringLiteral("zweites");
        FakeSchluesselbund bund;
        bund.setzen(konto, "sk-alt");
        bund.setzen(zweites, "sk-zwei");
        bund.setVerhalten(Verhalten::wartet);
        SecretServiceTresor tresor(FakeSchluesselbund::standardDienst(), std::chrono::milliseconds(300));
        auto erster = abseits([&] { return tresor.lesen(konto); }, TresorAnlass::nutzer);
        QTRY_VERIFY(bund.aufrufe().contains(QStringLiteral("Prompt")));
        auto zweiter = abseits(
            [&] {
                return sichern ? GeheimTresor::Gelesen{tresor.aktualisieren(zweites, "sk-neu"), std::nullopt}
                               : tresor.lesen(zweites);
            },
            TresorAnlass::nutzer);
        // A prompt of its own would stay open, and the call with it.
        const auto schliessen = qScopeGuard([&] { bund.promptAbweisen(); });
        QTest::qWait(600);
        QVERIFY(!fertig(zweiter));
        if (entsperrt)
            bund.entsperren();
        else
            bund.promptAbweisen();
        QCOMPARE(abwarten(erster).daten, entsperrt ? std::optional<QByteArray>("sk-alt") : std::nullopt);
        QTest::qWait(500);
        QCOMPARE(bund.aufrufe().count(QStringLiteral("Prompt")), 1);
        const GeheimTresor::Gelesen zweitesErgebnis = abwarten(zweiter);
        QCOMPARE(zweitesErgebnis.status, entsperrt ? TresorStatus::ok : TresorStatus::gesperrt);
        if (!sichern)
            QCOMPARE(zweitesErgebnis.daten, std::optional<QByteArray>("sk-zwei"));
        QCOMPARE(bund.wert(zweites), std::optional<QByteArray>(sichern && entsperrt ? "sk-neu" : "sk-zwei"));
    }

    // Unasked, the program shows one prompt: the start-up's, once. After its cancel no call asks
    // again until the user does something that needs the keyring.
    void beimStartEinPrompt()
    {
        FakeSchluesselbund bund;
        const QStringList konten{konto, QStringLiteral("zweites"), QStringLiteral("drittes")};
        for (const QString& k : konten)
            bund.setzen(k, "geheim");
        bund.setVerhalten(Verhalten::verborgen);
        SecretServiceTresor tresor(FakeSchluesselbund::standardDienst());
        for (int start = 0; start < 2; ++start) {
            for (const QString& k : konten) {
                auto lesen = abseits([&] { return tresor.lesen(k).status; }, TresorAnlass::start);
                QCOMPARE(abwarten(lesen), TresorStatus::gesperrt);
            }
        }
        QCOMPARE(bund.aufrufe().count(QStringLiteral("Prompt")), 1);
        auto gewuenscht = abseits([&] { return tresor.lesen(konto).status; }, TresorAnlass::nutzer);
        QCOMPARE(abwarten(gewuenscht), TresorStatus::gesperrt);
        QCOMPARE(bund.aufrufe().count(QStringLiteral("Prompt")), 2);
    }

    // The start-up's warm-up of the keys is that one prompt; a dictation afterwards asks nobody.
    void vorlesenFragtEinmal()
    {
        SchluesselbundWeg weg;
        const QStringList konten{Keychain::cloudKonto(),         Keychain::cleanupKonto(),
                                 Keychain::chatgptZugangKonto(), Keychain::chatgptErneuerungKonto(),
                                 Keychain::chatgptAblaufKonto(), Keychain::chatgptKontoIdKonto()};
        for (const QString& k : konten)
            weg.bund.setzen(k, "geheim");
        weg.bund.setVerhalten(Verhalten::verborgen);
        auto start = abseits([&] { Keychain::vorlesen(konten); });
        abwarten(start);
        QCOMPARE(weg.bund.aufrufe().count(QStringLiteral("Prompt")), 1);
        auto diktat = abseits([] { return Keychain::abfragen(Keychain::cloudKonto()).status; });
        QCOMPARE(abwarten(diktat), TresorStatus::gesperrt);
        QCOMPARE(weg.bund.aufrufe().count(QStringLiteral("Prompt")), 1);
    }

    // A keyring that never answers: the caller gets its answer when the limit passes, and what
    // was still to be sent is not sent later, also where the keyring answers after all and shows
    // its prompt late, to a person who unlocks. Meanwhile the window's thread does not wait on it.
    void keineAntwortInDerFrist_data()
    {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("nurMethode"); // the one method the keyring holds; empty: all
        QTest::addRow("löschen, Dienst schweigt") << QStringLiteral("löschen") << QString();
        QTest::addRow("schreiben, Dienst schweigt") << QStringLiteral("schreiben") << QString();
        QTest::addRow("löschen, Prompt kommt zu spät") << QStringLiteral("löschen") << QStringLiteral("Prompt");
        QTest::addRow("schreiben, Prompt kommt zu spät") << QStringLiteral("schreiben") << QStringLiteral("Prompt");
    }
    void keineAntwortInDerFrist()
    {
        QFETCH(QString, art);
        QFETCH(QString, nurMethode);
        QVERIFY(SecretServiceTresor::ruhig(std::chrono::seconds(10)));
        FakeSchluesselbund bund;
        bund.setzen(konto, "sk-alt");
        if (!nurMethode.isEmpty())
            bund.setVerhalten(Verhalten::entsperrbar);
        bund.setVerhalten(Verhalten::stumm, nurMethode);
        Grenze grenze;
        SecretServiceTresor tresor(FakeSchluesselbund::standardDienst(), grenze.frist());
        auto zukunft =
            abseits([&] { return art == u"löschen" ? tresor.loeschen(konto) : tresor.aktualisieren(konto, "sk-neu"); },
                    TresorAnlass::nutzer);
        QTRY_VERIFY(bund.aufrufe().contains(nurMethode.isEmpty() ? QStringLiteral("GetAll") : nurMethode));
        grenze.erreichen();
        QCOMPARE(abwarten(zukunft), TresorStatus::gesperrt);
        // The call given up still waits on its own thread: the program's end would wait for it.
        QVERIFY(!SecretServiceTresor::ruhig(std::chrono::milliseconds(100)));

        // For a while the window's thread does not wait on that keyring again: it answers at once
        // and sends it nothing (a call made would reach the keyring, held or not).
        const qsizetype bisher = bund.aufrufe().size();
        QCOMPARE(tresor.lesen(konto).status, TresorStatus::gesperrt);
        QTest::qWait(300);
        QCOMPARE(bund.aufrufe().size(), bisher);

        // The keyring answers what it held, the prompt included, and the person unlocks: the call
        // the caller gave up on changes nothing.
        bund.setVerhalten(Verhalten::entsperrbar);
        QTest::qWait(500);
        QVERIFY(SecretServiceTresor::ruhig(std::chrono::seconds(10)));
        QVERIFY(!bund.aufrufe().contains(QStringLiteral("Delete")));
        QCOMPARE(bund.wert(konto), std::optional<QByteArray>("sk-alt"));
    }

    // The old plain "apiKey" setting waits while a locked keyring may hide a newer polish key, whether
    // the keyring lists its locked items or not; once it is open, the stored key wins.
    void altenSchluesselNurInEinenOffenenTresor_data()
    {
        QTest::addColumn<bool>("listet");
        QTest::addRow("listet Gesperrtes") << true;
        QTest::addRow("listet Gesperrtes nicht") << false;
    }
    void altenSchluesselNurInEinenOffenenTresor()
    {
        QFETCH(bool, listet);
        UserDefaults& s = Einstellung::speicher();
        SchluesselbundWeg weg;
        weg.bund.setzen(Keychain::cleanupKonto(), "sk-neuer");
        weg.bund.setListetGesperrte(listet);
        weg.bund.setVerhalten(Verhalten::verborgen);
        Einstellung::apiKeyAlt.schreiben(s, QStringLiteral("sk-legacy"));
        auto verschieben = abseits([] { Keychain::migrieren(); });
        abwarten(verschieben);
        QCOMPARE(weg.bund.wert(Keychain::cleanupKonto()), std::optional<QByteArray>("sk-neuer"));
        QCOMPARE(Einstellung::apiKeyAlt.lesen(s), QStringLiteral("sk-legacy"));

        weg.bund.setVerhalten(Verhalten::normal);
        weg.bund.entsperren();
        Keychain::migrieren();
        QCOMPARE(weg.bund.wert(Keychain::cleanupKonto()), std::optional<QByteArray>("sk-neuer"));
        QVERIFY(Einstellung::apiKeyAlt.lesen(s).isEmpty());
    }

    // The daemon goes away mid-call, or while its prompt is shown: told at once; the restarted
    // one is reached by the next call.
    void neustartDesDienstes()
    {
        SecretServiceTresor tresor(FakeSchluesselbund::standardDienst(), std::chrono::milliseconds(500));
        {
            FakeSchluesselbund bund;
            bund.setzen(konto, "sk-alt");
            bund.setVerhalten(Verhalten::verschwindet, QStringLiteral("SearchItems"));
            QCOMPARE(tresor.lesen(konto).status, TresorStatus::keinDienst);
        }
        {
            FakeSchluesselbund bund;
            bund.setzen(konto, "sk-alt");
            bund.setVerhalten(Verhalten::wartet);
            auto lesen = abseits([&] { return tresor.lesen(konto).status; }, TresorAnlass::nutzer);
            QTRY_VERIFY(bund.aufrufe().contains(QStringLiteral("Prompt")));
            QTest::qWait(700);
            QVERIFY(!fertig(lesen));
            bund.verlassen();
            QCOMPARE(abwarten(lesen), TresorStatus::gesperrt);
        }
        FakeSchluesselbund neu;
        neu.setzen(konto, "sk-neu");
        neu.setVerhalten(Verhalten::entsperrbar);
        auto lesen = abseits([&] { return tresor.lesen(konto); }, TresorAnlass::nutzer);
        const GeheimTresor::Gelesen gelesen = abwarten(lesen);
        QCOMPARE(gelesen.status, TresorStatus::ok);
        QCOMPARE(gelesen.daten, std::optional<QByteArray>("sk-neu"));
    }

    // The end of the process (last here: it holds for the rest of the process). A warm-up that reads
    // one key after the other while the keyring holds its calls: the end waits for the call that
    // runs, and the next read starts nothing, so nothing runs on under the exit handlers.
    void endeDesProzesses()
    {
        QVERIFY(SecretServiceTresor::ruhig(std::chrono::seconds(10)));
        FakeSchluesselbund bund;
        bund.setzen(konto, "sk-alt");
        bund.setVerhalten(Verhalten::stumm);
        Grenze grenze;
        SecretServiceTresor tresor(FakeSchluesselbund::standardDienst(), grenze.frist());
        std::atomic<int> gelesen{0};
        auto vorlesen = abseits([&] {
            for (int i = 0; i < 3; ++i) {
                (void)tresor.lesen(konto);
                ++gelesen;
            }
            return true;
        });
        QTRY_VERIFY(!bund.aufrufe().isEmpty());
        QVERIFY(!SecretServiceTresor::abschliessen(std::chrono::milliseconds(200)));
        const qsizetype bisher = bund.aufrufe().size();
        grenze.erreichen();
        QVERIFY(abwarten(vorlesen));
        QCOMPARE(gelesen.load(), 3);
        QTest::qWait(300);
        QCOMPARE(bund.aufrufe().size(), bisher);
        // The keyring answers what it held: the call given up ends, and the process may end.
        bund.setVerhalten(Verhalten::normal);
        QVERIFY(SecretServiceTresor::ruhig(std::chrono::seconds(10)));
    }
};

WORTFANG_TEST_MAIN(TestSecretServiceTresor)
#include "tst_SecretServiceTresor.moc"
