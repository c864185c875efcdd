#include "FakeSchluesselbund.h"
#include "PrivaterSitzungsbus.h"
#include "TestMain.h"

#include "grund/GeheimTresor.h"
#include "grund/linux/SecretServiceTresor.h"

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

using Verhalten = FakeSchluesselbund::Verhalten;

Q_DECLARE_METATYPE(Verhalten)
Q_DECLARE_METATYPE(TresorStatus)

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
    void erreichen()
    {
        {
            const std::lock_guard<std::mutex> s(m_sperre);
            m_erreicht = true;
        }
        m_bedingung.notify_all();
    }

private:
    std::mutex m_sperre;
    std::condition_variable_any m_bedingung;
    bool m_erreicht = false;
};

// A call from a thread other than the window's: only such a call may open an unlock prompt.
template <typename F>
auto abseits(F arbeit)
{
    return std::async(std::launch::async, std::move(arbeit));
}

template <typename T>
T abwarten(std::future<T>& zukunft)
{
    // Keeps the test's event loop turning; the fake answers on its own thread anyway.
    if (!QTest::qWaitFor([&] { return zukunft.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000))
        qFatal("Ein Aufruf des Schlüsselbunds kam nicht zurück");
    return zukunft.get();
}

} // namespace

// The Secret Service client against a keyring double on a private bus that speaks the real wire
// protocol: a locked keyring, one that never answers, one that goes away in the middle of a call,
// and one that restarted.
class TestSecretServiceTresor : public QObject {
    Q_OBJECT

    PrivaterSitzungsbus m_bus; // before anything in the process touches the session bus
    const QString konto = QStringLiteral("cloud-asr-api-key");

private Q_SLOTS:
    void initTestCase() { QVERIFY(!m_bus.adresse().isEmpty()); }

    // A locked keyring hides its items: that is never "not found", and nothing it hides is removed
    // or overwritten. An unlock prompt is opened only off the window's thread; one the user answers
    // lets the call through.
    void gesperrterSchluesselbund_data()
    {
        QTest::addColumn<Verhalten>("verhalten");
        QTest::addColumn<bool>("abseits");
        QTest::addColumn<TresorStatus>("erwartet");
        QTest::addColumn<bool>("prompt");
        QTest::addRow("Prompt abgebrochen") << Verhalten::verborgen << true << TresorStatus::gesperrt << true;
        QTest::addRow("Prompt beantwortet") << Verhalten::entsperrbar << true << TresorStatus::ok << true;
        QTest::addRow("Fensterfaden fragt nie") << Verhalten::entsperrbar << false << TresorStatus::gesperrt << false;
    }
    void gesperrterSchluesselbund()
    {
        QFETCH(Verhalten, verhalten);
        QFETCH(bool, abseits);
        QFETCH(TresorStatus, erwartet);
        QFETCH(bool, prompt);
        const auto aufruf = [&](auto arbeit) {
            if (!abseits)
                return arbeit();
            auto zukunft = ::abseits(arbeit);
            return abwarten(zukunft);
        };

        for (const char* art : {"lesen", "löschen", "schreiben"}) {
            FakeSchluesselbund bund;
            bund.setzen(konto, "sk-alt");
            bund.setVerhalten(verhalten);
            SecretServiceTresor tresor(FakeSchluesselbund::standardDienst());
            if (qstrcmp(art, "lesen") == 0) {
                const GeheimTresor::Gelesen gelesen = aufruf([&] { return tresor.lesen(konto); });
                QCOMPARE(gelesen.status, erwartet);
                QCOMPARE(gelesen.daten,
                         erwartet == TresorStatus::ok ? std::optional<QByteArray>("sk-alt") : std::nullopt);
            } else if (qstrcmp(art, "löschen") == 0) {
                QCOMPARE(aufruf([&] { return tresor.loeschen(konto); }), erwartet);
                QCOMPARE(bund.wert(konto).has_value(), erwartet != TresorStatus::ok);
            } else {
                QCOMPARE(aufruf([&] { return tresor.aktualisieren(konto, "sk-neu"); }), erwartet);
                QCOMPARE(bund.wert(konto),
                         std::optional<QByteArray>(erwartet == TresorStatus::ok ? "sk-neu" : "sk-alt"));
            }
            QVERIFY2(bund.aufrufe().contains(QStringLiteral("Prompt")) == prompt, art);
        }
    }

    // Only the store's own "none" is absent, locked or not.
    void nichtsGespeichert()
    {
        FakeSchluesselbund bund;
        bund.setVerhalten(Verhalten::verborgen);
        SecretServiceTresor tresor(FakeSchluesselbund::standardDienst());
        QCOMPARE(tresor.lesen(konto).status, TresorStatus::nichtGefunden);
        QCOMPARE(tresor.loeschen(konto), TresorStatus::nichtGefunden);
    }

    // A keyring that never answers, or an unlock prompt nobody answers: the caller gets its answer
    // when the limit passes, and what was still to be sent is not sent later.
    void keineAntwortInDerFrist_data()
    {
        QTest::addColumn<Verhalten>("verhalten");
        QTest::addRow("Dienst schweigt") << Verhalten::stumm;
        QTest::addRow("Prompt bleibt offen") << Verhalten::wartet;
    }
    void keineAntwortInDerFrist()
    {
        QFETCH(Verhalten, verhalten);
        FakeSchluesselbund bund;
        bund.setzen(konto, "sk-alt");
        bund.setVerhalten(verhalten);
        Grenze grenze;
        SecretServiceTresor tresor(FakeSchluesselbund::standardDienst(), grenze.frist());
        auto loeschen = abseits([&] { return tresor.loeschen(konto); });
        const QString erwartet = verhalten == Verhalten::stumm ? QStringLiteral("GetAll") : QStringLiteral("Prompt");
        QTRY_VERIFY(bund.aufrufe().contains(erwartet));
        grenze.erreichen();
        QCOMPARE(abwarten(loeschen), TresorStatus::gesperrt);
        // The window's thread does not wait on that keyring again for a while.
        const qsizetype bisher = bund.aufrufe().size();
        QCOMPARE(tresor.lesen(konto).status, TresorStatus::gesperrt);
        QCOMPARE(bund.aufrufe().size(), bisher);

        // The user answers the prompt only now: the removal the caller gave up on does not follow.
        if (verhalten == Verhalten::wartet) {
            bund.entsperren();
            QTest::qWait(300);
        }
        QVERIFY(!bund.aufrufe().contains(QStringLiteral("Delete")));
        QCOMPARE(bund.wert(konto), std::optional<QByteArray>("sk-alt"));
    }

    // The daemon goes away mid-call: told at once; the restarted one is reached by the next call,
    // also while libsecret still waits forever on the old daemon's prompt.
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
            auto lesen = abseits([&] { return tresor.lesen(konto).status; });
            QCOMPARE(abwarten(lesen), TresorStatus::gesperrt);
            QVERIFY(bund.aufrufe().contains(QStringLiteral("Prompt")));
            bund.verlassen();
        }
        FakeSchluesselbund neu;
        neu.setzen(konto, "sk-neu");
        neu.setVerhalten(Verhalten::entsperrbar);
        auto lesen = abseits([&] { return tresor.lesen(konto); });
        const GeheimTresor::Gelesen gelesen = abwarten(lesen);
        QCOMPARE(gelesen.status, TresorStatus::ok);
        QCOMPARE(gelesen.daten, std::optional<QByteArray>("sk-neu"));
    }
};

WORTFANG_TEST_MAIN(TestSecretServiceTresor)
#include "tst_SecretServiceTresor.moc"
