/*
 * Exercises the Keychain functions and the Secret Service client end to end: text goes in through
 * a save, is trimmed and stored, and is then checked by reading back, through the log and through
 * the settings. Normal cases use the session's real keyring; failure cases put a small in-memory
 * store in its place for the length of one test. Keyring entries, the old plain setting and the
 * log are shared by all tests, so init() resets them before each one. The order of the slots
 * matters at the end: the prompt test locks the login collection that the others need open.
 */
#include "LogLeser.h"
#include "TestMain.h"
#include "TestTresor.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/GeheimTresor.h"
#include "grund/Keychain.h"
#include "grund/UserDefaults.h"
#include "grund/linux/SecretServiceTresor.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QProcess>
#include <QScopeGuard>

#include <condition_variable>

// Lets the data-driven tests carry both enums as column types for addColumn and QFETCH.
Q_DECLARE_METATYPE(TresorStatus)
Q_DECLARE_METATYPE(Keychain::Bestaetigung)
#include <future>
#include <mutex>

// Runs against the real Secret Service of the test environment (gnome-keyring).
class TestKeychain : public QObject {
    Q_OBJECT

    UserDefaults& s = UserDefaults::standard();

private Q_SLOTS:
    void initTestCase()
    {
        // An account never written must be reported as not found; without a keyring the status
        // would be a different one. A failure here makes Qt Test skip the test functions, so they
        // do not each fail for the same reason.
        QVERIFY2(Keychain::nachschauen(QStringLiteral("gibt-es-nicht")) == TresorStatus::nichtGefunden,
                 "kein Secret Service in der Testumgebung");
    }

    void init()
    {
        // Qt Test calls init() before each test function and each data row, so a row never sees
        // the entry of the row before.
        for (const QString& konto : {Keychain::cloudKonto(), Keychain::cleanupKonto(), Keychain::chatgptAblaufKonto()})
            Keychain::loeschen(konto);
        s.remove(Einstellung::apiKeyAlt.name());
        // Last, so that anything the clean-up itself logs is gone: the first test compares the
        // whole log, not just its end.
        LogLeser::leeren();
    }

    void speichernLesenAktualisierenLoeschen()
    {
        // Blanks and line breaks are trimmed at both ends only; the second key further down keeps
        // the blank inside it.
        Keychain::speichern(QStringLiteral("  sk-erster \n"), Keychain::cloudKonto());
        QCOMPARE(Keychain::lesen(Keychain::cloudKonto()), std::optional<QString>(QStringLiteral("sk-erster")));
        // The whole list is compared after the read, so this also shows that a successful read
        // logs nothing.
        QCOMPARE(LogLeser::meldungen(), QStringList{QStringLiteral("Keychain add cloud-asr-api-key: status=0")});
        Keychain::speichern(QStringLiteral("sk-zweiter äöü"), Keychain::cloudKonto());
        QCOMPARE(Keychain::lesen(Keychain::cloudKonto()), std::optional<QString>(QStringLiteral("sk-zweiter äöü")));
        // The log names the path taken: "add" for the first save into an empty account, "update"
        // once an entry exists.
        QCOMPARE(LogLeser::meldungen().last(), QStringLiteral("Keychain update cloud-asr-api-key: status=0"));
        // Both keys saved so far begin with this prefix, so one search over the joined log shows
        // that neither value was written to it.
        QVERIFY(!LogLeser::meldungen().join(u'\n').contains(QStringLiteral("sk-")));
        // Trimmed, this is empty, and saving an empty text removes the entry instead of storing an
        // empty one.
        Keychain::speichern(QStringLiteral(" \n "), Keychain::cloudKonto());
        QVERIFY(!Keychain::lesen(Keychain::cloudKonto()));
        QCOMPARE(Keychain::nachschauen(Keychain::cloudKonto()), TresorStatus::nichtGefunden);
        QCOMPARE(Keychain::loeschen(Keychain::cloudKonto()), TresorStatus::nichtGefunden); // deleting nothing is fine
        Keychain::speichern(QStringLiteral("sk-dritter"), Keychain::cloudKonto());
        QCOMPARE(Keychain::nachschauen(Keychain::cloudKonto()), TresorStatus::ok);
        QCOMPARE(Keychain::loeschen(Keychain::cloudKonto()), TresorStatus::ok);
        QCOMPARE(Keychain::nachschauen(Keychain::cloudKonto()), TresorStatus::nichtGefunden);
    }

    void alterSchluesselWandertInDenTresor()
    {
        s.set(Einstellung::apiKeyAlt.name(), QStringLiteral("sk-legacy"));
        Keychain::migrieren();
        QCOMPARE(Keychain::lesen(Keychain::cleanupKonto()), std::optional<QString>(QStringLiteral("sk-legacy")));
        // Moved, not copied: the plain setting has to be gone once the store holds the key.
        QVERIFY(!s.contains(Einstellung::apiKeyAlt.name()));
    }

    void vorhandenerSchluesselGewinnt()
    {
        Keychain::speichern(QStringLiteral("sk-vorhanden"), Keychain::cleanupKonto());
        s.set(Einstellung::apiKeyAlt.name(), QStringLiteral("sk-legacy"));
        Keychain::migrieren();
        QCOMPARE(Keychain::lesen(Keychain::cleanupKonto()), std::optional<QString>(QStringLiteral("sk-vorhanden")));
        // The old setting goes here too, although its value was not taken over: the stored key is
        // known to be there, so nothing is left to wait for.
        QVERIFY(!s.contains(Einstellung::apiKeyAlt.name()));
    }

    // A keyring that cannot say whether a newer key is stored (locked at the read, open again at
    // the write): the old plain setting never overwrites it.
    void gesperrterSchluesselbundLaesstDenAltenSchluesselWarten()
    {
        // Answers the first read as locked and passes everything after it to the inner store,
        // writes included. A migration that took "locked" for "absent" would therefore succeed in
        // writing, and the test would see it.
        struct ErstGesperrt final : GeheimTresor {
            TestTresor innen;
            bool gesperrt = true;
            Gelesen lesen(const QString& konto) override
            {
                // exchange() returns the old value and sets the new one in a single step: true on
                // the first read, false from the second on.
                if (std::exchange(gesperrt, false))
                    return {TresorStatus::gesperrt, std::nullopt};
                return innen.lesen(konto);
            }
            TresorStatus aktualisieren(const QString& k, const QByteArray& d) override
            {
                return innen.aktualisieren(k, d);
            }
            TresorStatus hinzufuegen(const QString& k, const QByteArray& d) override { return innen.hinzufuegen(k, d); }
            TresorStatus loeschen(const QString& konto) override { return innen.loeschen(konto); }
        } tresor;
        // Put straight into the map, past the write methods, so the write counter is still 0 when
        // the migration starts.
        tresor.innen.eintraege.insert(Keychain::cleanupKonto(), "sk-neuer");
        // Keychain works on this store while the object lives. Declared after the store, it is
        // destroyed before it.
        const Keychain::TresorErsatz ersatz(tresor);
        s.set(Einstellung::apiKeyAlt.name(), QStringLiteral("sk-legacy"));
        Keychain::migrieren();
        QCOMPARE(tresor.innen.eintraege.value(Keychain::cleanupKonto()), QByteArray("sk-neuer"));
        // The value alone would not show a write that happened to leave it unchanged; the counter
        // does.
        QCOMPARE(tresor.innen.schreibvorgaenge, 0);
    }

    // A write or removal counts only once the store itself says it holds what was asked for: one
    // that answers "done" and keeps the old value is no success, one that cannot be reached says so.
    void bestaetigungLiestZurueck_data()
    {
        QTest::addColumn<QString>("wert"); // empty: removal
        QTest::addColumn<bool>("stur");    // answers every write and removal with ok, changes nothing
        QTest::addColumn<TresorStatus>("status");
        QTest::addColumn<Keychain::Bestaetigung>("erwartet");
        QTest::addRow("sichern") << QStringLiteral("sk-neu") << false << TresorStatus::ok
                                 << Keychain::Bestaetigung::erledigt;
        QTest::addRow("sichern, ok ohne Wirkung")
            << QStringLiteral("sk-neu") << true << TresorStatus::ok << Keychain::Bestaetigung::nichtUebernommen;
        QTest::addRow("sichern, gesperrt")
            << QStringLiteral("sk-neu") << false << TresorStatus::gesperrt << Keychain::Bestaetigung::nichtErreichbar;
        QTest::addRow("entfernen") << QString() << false << TresorStatus::ok << Keychain::Bestaetigung::erledigt;
        QTest::addRow("entfernen, ok ohne Wirkung")
            << QString() << true << TresorStatus::ok << Keychain::Bestaetigung::nichtUebernommen;
        QTest::addRow("entfernen, gesperrt")
            << QString() << false << TresorStatus::gesperrt << Keychain::Bestaetigung::nichtErreichbar;
    }
    void bestaetigungLiestZurueck()
    {
        QFETCH(QString, wert);
        QFETCH(bool, stur);
        QFETCH(TresorStatus, status);
        QFETCH(Keychain::Bestaetigung, erwartet);
        struct SturerTresor final : GeheimTresor {
            TestTresor innen;
            bool stur = false;
            Gelesen lesen(const QString& konto) override { return innen.lesen(konto); }
            TresorStatus aktualisieren(const QString& k, const QByteArray& d) override
            {
                // Claims success without touching the inner store, but only while that store would
                // answer ok; any other status still comes from the inner store.
                return stur && innen.status == TresorStatus::ok ? TresorStatus::ok : innen.aktualisieren(k, d);
            }
            TresorStatus hinzufuegen(const QString& k, const QByteArray& d) override
            {
                return stur && innen.status == TresorStatus::ok ? TresorStatus::ok : innen.hinzufuegen(k, d);
            }
            TresorStatus loeschen(const QString& konto) override
            {
                return stur && innen.status == TresorStatus::ok ? TresorStatus::ok : innen.loeschen(konto);
            }
        } tresor;
        tresor.stur = stur;
        tresor.innen.eintraege.insert(Keychain::cloudKonto(), "sk-alt");
        tresor.innen.status = status;
        const Keychain::TresorErsatz ersatz(tresor);
        // With "sk-neu" and a stubborn store, the write answers ok, the read back still gives
        // "sk-alt", and the result is nichtUebernommen. With a locked store there is no answer to
        // compare, hence nichtErreichbar.
        QCOMPARE(Keychain::sichernBestaetigt(wert, Keychain::cloudKonto()), erwartet);
        tresor.innen.status = TresorStatus::ok;
        const bool uebernommen = erwartet == Keychain::Bestaetigung::erledigt;
        // Read from the map directly, not through Keychain. After a removal value() returns an
        // empty array, which equals the empty text's toUtf8(), so one comparison serves saving and
        // removing.
        QCOMPARE(tresor.innen.eintraege.value(Keychain::cloudKonto()),
                 uebernommen ? wert.toUtf8() : QByteArray("sk-alt"));
    }

    void ablauf_data()
    {
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<double>("erwartet");
        // The comparison of doubles is relative: at this size it allows a difference of about
        // 0.002, so losing the .5 would fail. An expected 0.0 matches only an exact zero.
        QTest::addRow("Zahl") << QStringLiteral("1765700000.5") << 1765700000.5;
        QTest::addRow("Exponent") << QStringLiteral("1.5e3") << 1500.0;
        QTest::addRow("Blank vorn") << QStringLiteral(" 5") << 0.0;
        QTest::addRow("Einheit") << QStringLiteral("5s") << 0.0;
        QTest::addRow("Komma") << QStringLiteral("1,5") << 0.0;
        QTest::addRow("fehlt") << QString() << 0.0;
    }
    void ablauf()
    {
        QFETCH(QString, gespeichert);
        QFETCH(double, erwartet);
        // The empty row stores nothing: init() has removed the account, so it tests a missing
        // entry, not an empty one.
        if (!gespeichert.isEmpty()) {
            // Stored directly (speichern would trim the blank away).
            Keychain::tresor().hinzufuegen(Keychain::chatgptAblaufKonto(), gespeichert.toUtf8());
        }
        QCOMPARE(Keychain::chatgptAblauf(), erwartet);
    }

    // A time limit that passes just as a call returns: the caller takes the call's own outcome,
    // never the limit's, and nothing of the finished call is touched after its end (the sanitizer
    // build stops at a use after free otherwise).
    void fristLaeuftAbWennDerAufrufEndet()
    {
        // The limit is a function that returns when the time is up. This one returns only when the
        // call asks it to stop, which puts both ends at the same moment on every call.
        SecretServiceTresor tresor(QStringLiteral("de.wortfang.test.frist"), [](std::stop_token ende) {
            std::mutex mutex;
            // The _any variant is needed because std::condition_variable has no wait that takes a
            // stop token.
            std::condition_variable_any bedingung;
            std::unique_lock<std::mutex> sperre(mutex);
            // The condition is never true, so neither a notification nor a spurious wake-up ends
            // the wait; only the stop request does.
            bedingung.wait(sperre, ende, [] { return false; });
        });
        const QString konto = QStringLiteral("frist");
        // A limit that won the race would show up as gesperrt here instead of ok.
        QCOMPARE(tresor.hinzufuegen(konto, "geheim"), TresorStatus::ok);
        const GeheimTresor::Gelesen gelesen = tresor.lesen(konto);
        QCOMPARE(gelesen.status, TresorStatus::ok);
        QCOMPARE(gelesen.daten.value_or(QByteArray()), QByteArray("geheim"));
        // init() does not know this account, so the test removes its entry itself.
        QCOMPARE(tresor.loeschen(konto), TresorStatus::ok);
        QCOMPARE(tresor.lesen(konto).status, TresorStatus::nichtGefunden);
    }

    // Readers still busy when the process ends (the start-up's warm-up runs on a detached thread):
    // the store is not torn down under them.
    void leserBeimBeenden()
    {
        // Whether a reader is still busy at the exit depends on timing, so one clean run would say
        // little.
        for (int lauf = 0; lauf < 5; ++lauf) {
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p.start(QStringLiteral(KEYCHAIN_LESER), {});
            // A helper that hangs at its end fails here after 60 seconds; a crash shows in the
            // exit status, an error found by the helper in the exit code.
            QVERIFY(p.waitForFinished(60000));
            QCOMPARE(p.exitStatus(), QProcess::NormalExit);
            QCOMPARE(p.exitCode(), 0);
        }
    }

    // A locked keyring whose unlock prompt a person answers, after the time limit: with Escape, the
    // call the user asked for ends as locked and the daemon goes on serving (GNOME Keyring ends
    // when a prompt is dismissed by the program while it unlocks, which never happens here); with
    // the keyring's password, the call goes through. Last: it locks the test session's keyring.
    void personAmPrompt()
    {
        const QString konto = QStringLiteral("prompt");
        QCOMPARE(Keychain::tresor().hinzufuegen(konto, "geheim"), TresorStatus::ok);
        // The bus gives each connection a unique name. A daemon that ended and was started again
        // would have another one, so comparing it after each round shows that the same process is
        // still serving.
        const QString vorher = besitzer();
        QVERIFY(!vorher.isEmpty());
        // A failed check returns from the function at once; the guard runs then as well and leaves
        // the keyring open and no prompt on the screen.
        auto aufraeumen = qScopeGuard([] {
            entsperren();
            promptAbbrechen();
        });

        // The same service name as Keychain's own store, so it finds the entry added above, but
        // with a limit short enough to pass while the prompt is open.
        SecretServiceTresor tresor(Keychain::dienst(), std::chrono::milliseconds(500));
        const auto gewuenscht = [&] {
            return std::async(std::launch::async, [&] {
                // Marked inside the task, on the thread that makes the call: only a call marked as
                // the user's and off the window's thread may raise the prompt. It also leaves the
                // test's thread free to play the person.
                const TresorAnlassBereich wunsch(TresorAnlass::nutzer);
                return tresor.lesen(konto);
            });
        };
        // Escape first: it leaves the keyring locked, while the password round opens it.
        for (const bool passwort : {false, true}) {
            QVERIFY(dienstAufruf(QStringLiteral("Lock"), {QVariant::fromValue(QList<QDBusObjectPath>{login()})}));
            auto lesen = gewuenscht();
            QTRY_VERIFY_WITH_TIMEOUT(promptOffen(), 10000);
            // Twice the limit of 500 ms. A call that counted the person's time would have returned
            // by now.
            QTest::qWait(1000);
            QVERIFY(lesen.wait_for(std::chrono::seconds(0)) != std::future_status::ready);
            if (passwort) {
                // Types into the focused window, so it has to come after the prompt was seen. The
                // password is the one entsperren() uses.
                QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                                              QStringLiteral("30"), QStringLiteral("wortfang-test")});
                QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
            } else {
                promptAbbrechen();
            }
            // Bounded, so a call that never ends fails the test here instead of blocking it in
            // get().
            QVERIFY(QTest::qWaitFor(
                [&] { return lesen.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000));
            const GeheimTresor::Gelesen gelesen = lesen.get();
            QCOMPARE(gelesen.status, passwort ? TresorStatus::ok : TresorStatus::gesperrt);
            QCOMPARE(gelesen.daten, passwort ? std::optional<QByteArray>("geheim") : std::nullopt);
            QCOMPARE(besitzer(), vorher);
        }
    }

private:
    static QDBusObjectPath login()
    {
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/login"));
    }

    static QString besitzer()
    {
        // Without an owner the reply is an error and value() gives an empty string, which the
        // caller checks for.
        return QDBusConnection::sessionBus()
            .interface()
            ->serviceOwner(QStringLiteral("org.freedesktop.secrets"))
            .value();
    }

    static QDBusMessage dienstNachricht(const QString& schnittstelle, const QString& methode)
    {
        return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"),
                                              QStringLiteral("/org/freedesktop/secrets"), schnittstelle, methode);
    }

    static bool dienstAufruf(const QString& methode, const QVariantList& argumente)
    {
        QDBusMessage m = dienstNachricht(QStringLiteral("org.freedesktop.Secret.Service"), methode);
        m.setArguments(argumente);
        // An error reply, or none in time, counts as failure; what a successful reply contains is
        // not looked at.
        return QDBusConnection::sessionBus().call(m).type() == QDBusMessage::ReplyMessage;
    }

    static bool promptOffen()
    {
        // xdotool exits with 0 only when a window matches. If it cannot be started, execute()
        // returns a negative number, which counts as "no prompt".
        return QProcess::execute(QStringLiteral("xdotool"),
                                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                                  QStringLiteral("gcr-prompter")}) == 0;
    }

    static void promptAbbrechen()
    {
        (void)QTest::qWaitFor(
            [] {
                // Looks before each key press, so no Escape goes to another window once the prompt
                // is gone. The key is sent again on each round until then, for at most ten
                // seconds.
                if (!promptOffen())
                    return true;
                QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
                return false;
            },
            10000);
    }

    // With the test session's password, through GNOME Keyring's own interface: no prompt.
    static bool entsperren()
    {
        QDBusMessage oeffnen =
            dienstNachricht(QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("OpenSession"));
        // The method expects a D-Bus variant; a bare QString would go out as a string and not
        // match the signature. "plain" needs no parameters, so it holds an empty text.
        oeffnen.setArguments({QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
        const QDBusMessage sitzung = QDBusConnection::sessionBus().call(oeffnen);
        // The reply holds the algorithm's output and then the session's object path; the second is
        // read below, so both must be there.
        if (sitzung.type() != QDBusMessage::ReplyMessage || sitzung.arguments().size() != 2)
            return false;
        QDBusArgument geheim;
        geheim.beginStructure();
        // The order is the wire format of a Secret: session, parameters, value, content type. The
        // parameters stay empty because a plain session encrypts nothing.
        geheim << sitzung.arguments().at(1).value<QDBusObjectPath>() << QByteArray() << QByteArray("wortfang-test")
               << QStringLiteral("text/plain");
        geheim.endStructure();
        QDBusMessage m = dienstNachricht(QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
                                         QStringLiteral("UnlockWithMasterPassword"));
        m.setArguments({QVariant::fromValue(login()), QVariant::fromValue(geheim)});
        const QDBusMessage antwort = QDBusConnection::sessionBus().call(m);
        // The clean-up guard ignores the return value, so this warning is the only trace of a
        // failed unlock.
        if (antwort.type() != QDBusMessage::ReplyMessage)
            qWarning() << antwort.errorMessage();
        return antwort.type() == QDBusMessage::ReplyMessage;
    }
};

WORTFANG_TEST_MAIN(TestKeychain)
#include "tst_Keychain.moc"
