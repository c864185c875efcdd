#include "AufgabeAbwarten.h"
#include "LogLeser.h"
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestUhr.h"
#include "TestWolke.h"
#include "VereintHinweis.h"

#include "grund/Einstellungen.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"
#include "textregeln/Ersetzungsregel.h"
#include "verlauf/WortschatzSync.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Fehlerart = WortschatzWolke::Fehlerart;
using Konto = WortschatzWolke::Konto;
using Teil = WortschatzSync::Teil;

namespace {

UserDefaults& s()
{
    return UserDefaults::standard();
}

void einschalten(bool an = true)
{
    s().set(WortschatzSync::schalterSchluessel, an);
}

QString vokabular()
{
    return s().string(Einstellung::customVocabulary.name()).value_or(QString());
}

WortschatzDatensatz datensatz(const QString& vokabularText, const QDateTime& zeit)
{
    WortschatzDatensatz d;
    d.ersetzungenJSON = u"[]"_s;
    d.ersetzungenGeaendertAm = zeit;
    d.vokabularText = vokabularText;
    d.vokabularGeaendertAm = zeit;
    d.geraet = u"anderes"_s;
    return d;
}

} // namespace

// The sync driver on an in-memory folder and the test clock: its triggers, one run at a time, the
// conflict retry, the problem texts and the change times of local edits.
class TestWortschatzSync : public QObject {
    Q_OBJECT

    std::unique_ptr<TestUhr> m_uhr;
    std::shared_ptr<TestWolke::Zustand> m_wolke;
    std::unique_ptr<WortschatzSync> m_sync;
    QTemporaryDir m_ordner;

    QString standDatei() const { return m_ordner.filePath(u"wortschatz-abgleich.json"_s); }

    WortschatzSync& neu()
    {
        auto wolke = std::make_unique<TestWolke>();
        m_wolke = wolke->z;
        m_sync = std::make_unique<WortschatzSync>(s(), *m_uhr, std::move(wolke), standDatei());
        return *m_sync;
    }

    QStringList aufrufe() const { return m_wolke->aufrufe; }

private Q_SLOTS:
    void init()
    {
        standardLeeren();
        LogLeser::leeren();
        QFile::remove(standDatei());
        m_uhr = std::make_unique<TestUhr>();
        neu();
    }

    void cleanup()
    {
        m_sync.reset();
        m_uhr.reset();
    }

    void ausgeschaltetGeschiehtNichts()
    {
        WortschatzSync& sync = *m_sync;
        QSignalSpy fehler(&sync, &WortschatzSync::letzterFehlerGeaendert);
        QSignalSpy abgleich(&sync, &WortschatzSync::letzterAbgleichGeaendert);
        sync.starten();
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        m_uhr->vorspulen(1800s);
        s().set(Einstellung::customVocabulary.name(), u"Docker"_s);
        sync.lokaleAenderung(Teil::vokabular);
        m_uhr->vorspulen(5s);
        QVERIFY(abwarten(sync.abgleichen()));
        QCoreApplication::processEvents();
        QCOMPARE(aufrufe(), QStringList());
        QCOMPARE(fehler.count(), 0);
        QCOMPARE(abgleich.count(), 0);
        QVERIFY(!sync.istAbgleichAktiv());
        // The edit still carries its time, for when the sync is switched on.
        QCOMPARE(sync.lokalerZeitstempel(Teil::vokabular), m_uhr->jetzt().addSecs(-5));
    }

    void anlaesse()
    {
        einschalten();
        WortschatzSync& sync = *m_sync;
        QSignalSpy abgleich(&sync, &WortschatzSync::letzterAbgleichGeaendert);
        s().set(Einstellung::customVocabulary.name(), u"Docker"_s);

        // At start: the first run ever creates the record.
        sync.starten();
        QTRY_COMPARE(abgleich.count(), 1);
        QCOMPARE(aufrufe(), (QStringList{u"konto"_s, u"holen"_s, u"sichern"_s}));
        QCOMPARE(m_wolke->server->vokabularText, std::optional<QString>(u"Docker"_s));
        QCOMPARE(m_wolke->server->geraet, std::optional<QString>(WortschatzSync::geraetName()));
        QCOMPARE(sync.letzterAbgleich(), std::optional<QDateTime>(m_uhr->jetzt()));
        QCOMPARE(sync.letzterFehler(), std::nullopt);
        QCOMPARE(sync.zuletztAbgeglichen(Teil::vokabular), std::optional<QString>(u"Docker"_s));
        sync.starten(); // once: no second set of triggers
        QCoreApplication::processEvents();
        QCOMPARE(abgleich.count(), 1);

        // Activation and the timer; nothing changed, so nothing is saved.
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        QTRY_COMPARE(abgleich.count(), 2);
        m_uhr->vorspulen(1799s);
        QCoreApplication::processEvents();
        QCOMPARE(abgleich.count(), 2);
        m_uhr->vorspulen(1s);
        QTRY_COMPARE(abgleich.count(), 3);
        QCOMPARE(aufrufe().count(u"sichern"_s), 1);

        // The button.
        QVERIFY(abwarten(sync.abgleichen()));
        QCOMPARE(abgleich.count(), 4);

        // Switched off, the triggers do nothing.
        einschalten(false);
        m_uhr->vorspulen(1800s);
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        QCoreApplication::processEvents();
        QCOMPARE(abgleich.count(), 4);
        QCOMPARE(aufrufe().count(u"holen"_s), 4);
    }

    void einschaltenLoeschtDasAlteProblem()
    {
        m_wolke->konto = Konto::nichtAngemeldet;
        einschalten();
        QVERIFY(abwarten(m_sync->abgleichen()));
        QCOMPARE(m_sync->letzterFehler(), std::optional<QString>(u"WebDAV-Anmeldung fehlgeschlagen — Sync pausiert"_s));
        QCOMPARE(aufrufe(), QStringList{u"konto"_s});
        QCOMPARE(m_sync->letzterAbgleich(), std::nullopt);

        m_wolke->konto = Konto::verfuegbar;
        QSignalSpy fehler(m_sync.get(), &WortschatzSync::letzterFehlerGeaendert);
        QVERIFY(abwarten(m_sync->eingeschaltet()));
        QVERIFY(fehler.count() >= 1);
        QCOMPARE(m_sync->letzterFehler(), std::nullopt);
        // The account is checked by the switch and again by the run.
        QCOMPARE(aufrufe(), (QStringList{u"konto"_s, u"konto"_s, u"konto"_s, u"holen"_s, u"sichern"_s}));
        QVERIFY(m_sync->letzterAbgleich());
    }

    // A changed folder access takes back what a run found with the old one; a run still under way
    // then leaves no problem text; the next run says what holds now.
    void neuerZugangNimmtDasAlteUrteilZurueck()
    {
        m_wolke->konto = Konto::passwortFehlt;
        einschalten();
        QVERIFY(abwarten(m_sync->abgleichen()));
        QCOMPARE(m_sync->letzterFehler(),
                 std::optional<QString>(u"WebDAV-Passwort fehlt — bitte im Tab „Wortschatz“ eingeben"_s));
        QSignalSpy fehler(m_sync.get(), &WortschatzSync::letzterFehlerGeaendert);
        m_sync->zugangGeaendert();
        QCOMPARE(m_sync->letzterFehler(), std::nullopt);
        QCOMPARE(fehler.count(), 1);

        const WortschatzWolke::Fehler unerreichbar{Fehlerart::nichtErreichbar, u"Grund"_s, std::nullopt};
        m_wolke->konto = Konto::verfuegbar;
        m_wolke->holenAnhalten = true;
        m_wolke->holFehler = unerreichbar;
        QCoro::Task<> lauf = m_sync->abgleichen();
        QTRY_COMPARE(aufrufe().count(u"holen"_s), 1);
        m_sync->zugangGeaendert();
        m_wolke->holenFreigeben();
        QVERIFY(abwarten(std::move(lauf)));
        QVERIFY(!m_sync->istAbgleichAktiv());
        QCOMPARE(m_sync->letzterFehler(), std::nullopt);
        QCOMPARE(m_sync->letzterAbgleich(), std::nullopt);
        QVERIFY(LogLeser::meldungen().contains(u"Wortschatz: Abgleich fehlgeschlagen: Grund"_s));

        m_wolke->holFehler = unerreichbar;
        QVERIFY(abwarten(m_sync->abgleichen()));
        QCOMPARE(m_sync->letzterFehler(), std::optional<QString>(u"WebDAV-Server nicht erreichbar — Sync pausiert"_s));
    }

    // "Zuletzt: …" tells the last run with the access as saved now: another server has had none,
    // and a run that was still talking to the old one when the new one was saved sets none.
    void neuerZugangNimmtDieLetzteZeitZurueck()
    {
        einschalten();
        QVERIFY(abwarten(m_sync->abgleichen()));
        QVERIFY(m_sync->letzterAbgleich());
        QSignalSpy zeit(m_sync.get(), &WortschatzSync::letzterAbgleichGeaendert);
        m_sync->zugangGeaendert();
        QCOMPARE(m_sync->letzterAbgleich(), std::nullopt);
        QCOMPARE(zeit.count(), 1);

        m_wolke->holenAnhalten = true;
        QCoro::Task<> lauf = m_sync->abgleichen();
        QTRY_COMPARE(aufrufe().count(u"holen"_s), 2);
        m_sync->zugangGeaendert();
        m_wolke->holenFreigeben();
        QVERIFY(abwarten(std::move(lauf)));
        QCOMPARE(m_sync->letzterAbgleich(), std::nullopt);

        QVERIFY(abwarten(m_sync->abgleichen()));
        QVERIFY(m_sync->letzterAbgleich());
    }

    // A record that comes after the folder was saved anew is the old folder's: nothing of it is
    // merged here or sent on, and the next run joins this device's list with the record it reads.
    void neuerZugangWaehrendDasHolenLaeuft()
    {
        einschalten();
        s().set(Einstellung::customVocabulary.name(), u"Hier"_s);
        m_wolke->server = datensatz(u"Alt"_s, QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC));
        m_wolke->holenAnhalten = true;
        QCoro::Task<> lauf = m_sync->abgleichen();
        QTRY_COMPARE(aufrufe().count(u"holen"_s), 1);
        m_sync->zugangGeaendert();
        m_wolke->holenFreigeben();
        QVERIFY(abwarten(std::move(lauf)));
        QVERIFY(!m_sync->istAbgleichAktiv());
        QCOMPARE(vokabular(), u"Hier"_s);
        QCOMPARE(aufrufe().count(u"sichern"_s), 0);
        QCOMPARE(m_sync->letzterAbgleich(), std::nullopt);

        m_wolke->holenAnhalten = false;
        QVERIFY(abwarten(m_sync->abgleichen()));
        QCOMPARE(Einstellungen::wortschatzBegriffe(vokabular()), (QStringList{u"Alt"_s, u"Hier"_s}));
    }

    void dreiAenderungenEinLauf()
    {
        einschalten();
        const QDateTime start = m_uhr->jetzt();
        QList<QDateTime> zeiten;
        for (int i = 0; i < 3; ++i) {
            s().set(Einstellung::customVocabulary.name(), u"Begriff%1"_s.arg(i));
            m_sync->lokaleAenderung(Teil::vokabular);
            zeiten.append(m_sync->lokalerZeitstempel(Teil::vokabular));
            m_uhr->vorspulen(1s);
            QCoreApplication::processEvents();
        }
        QCOMPARE(zeiten, (QList<QDateTime>{start, start.addSecs(1), start.addSecs(2)}));
        QCOMPARE(aufrufe(), QStringList());
        // 3 s after the third change: 1 s has passed since, two more bring the run.
        m_uhr->vorspulen(1999ms);
        QCoreApplication::processEvents();
        QCOMPARE(aufrufe(), QStringList());
        m_uhr->vorspulen(1ms);
        QTRY_COMPARE(aufrufe().count(u"sichern"_s), 1);
        QCOMPARE(aufrufe().count(u"holen"_s), 1);
        QCOMPARE(m_wolke->server->vokabularText, std::optional<QString>(u"Begriff2"_s));
        QCOMPARE(m_wolke->server->vokabularGeaendertAm, std::optional<QDateTime>(start.addSecs(2)));
    }

    void gleicherWertAlsZuletztAbgeglichen()
    {
        einschalten();
        m_wolke->server = datensatz(u"Kubernetes"_s, QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC));
        QVERIFY(abwarten(m_sync->abgleichen()));
        QCOMPARE(vokabular(), u"Kubernetes"_s);
        const QDateTime uebernommen = m_sync->lokalerZeitstempel(Teil::vokabular);
        m_wolke->aufrufe.clear();

        m_sync->lokaleAenderung(Teil::vokabular);
        m_uhr->vorspulen(5s);
        QCoreApplication::processEvents();
        QCOMPARE(m_sync->lokalerZeitstempel(Teil::vokabular), uebernommen);
        QCOMPARE(aufrufe(), QStringList());
    }

    void uebernahmeWirdNichtZurueckgeschickt()
    {
        // The settings tab reports every write of the vocabulary, synchronously from the settings'
        // change signal: the take-over from the record must not count as a local edit.
        einschalten();
        connect(&s(), &UserDefaults::changed, m_sync.get(), [this](const QString& schluessel) {
            if (schluessel == u"customVocabulary"_s)
                m_sync->lokaleAenderung(Teil::vokabular);
            if (schluessel == Ersetzungsregel::schluessel)
                m_sync->lokaleAenderung(Teil::ersetzungen);
        });
        const QDateTime serverZeit(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC);
        WortschatzDatensatz d = datensatz(u"Kubernetes"_s, serverZeit);
        d.ersetzungenJSON = QString::fromUtf8(Ersetzungsregel::kodieren({{u"a"_s, u"b"_s, std::nullopt}}));
        m_wolke->fremdSichern(d);

        QVERIFY(abwarten(m_sync->abgleichen()));
        QCOMPARE(vokabular(), u"Kubernetes"_s);
        QCOMPARE(Ersetzungsregel::laden(s()).size(), 1);
        QCOMPARE(m_sync->lokalerZeitstempel(Teil::vokabular), serverZeit);
        QCOMPARE(m_sync->lokalerZeitstempel(Teil::ersetzungen), serverZeit);
        m_uhr->vorspulen(10s);
        QCoreApplication::processEvents();
        QCOMPARE(aufrufe(), (QStringList{u"konto"_s, u"holen"_s}));
        QVERIFY(m_wolke->gesichert.isEmpty());
    }

    void einLaufZurZeit()
    {
        einschalten();
        m_wolke->holenAnhalten = true;
        QSignalSpy abgleich(m_sync.get(), &WortschatzSync::letzterAbgleichGeaendert);
        QCoro::Task<> erster = m_sync->abgleichen();
        QTRY_COMPARE(aufrufe(), (QStringList{u"konto"_s, u"holen"_s}));
        QVERIFY(m_sync->istAbgleichAktiv());

        // Requests while it waits for the fetch are dropped, not queued.
        QVERIFY(abwarten(m_sync->abgleichen()));
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        s().set(Einstellung::customVocabulary.name(), u"Docker"_s);
        m_sync->lokaleAenderung(Teil::vokabular);
        m_uhr->vorspulen(3s);
        QCoreApplication::processEvents();
        QCOMPARE(aufrufe(), (QStringList{u"konto"_s, u"holen"_s}));

        m_wolke->holenFreigeben();
        QVERIFY(abwarten(std::move(erster)));
        QCOMPARE(abgleich.count(), 1);
        QVERIFY(!m_sync->istAbgleichAktiv());
        // The first run, still under way when "Docker" was reported, saved what it found then.
        QCOMPARE(aufrufe(), (QStringList{u"konto"_s, u"holen"_s, u"sichern"_s}));
    }

    void konfliktEinmalWiederholt()
    {
        einschalten();
        const QDateTime alt(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC);
        m_wolke->fremdSichern(datensatz(u"Alt"_s, alt));
        QVERIFY(abwarten(m_sync->abgleichen()));
        QCOMPARE(vokabular(), u"Alt"_s);
        m_wolke->aufrufe.clear();
        // Local rules edited now; the other device is about to save a new vocabulary.
        Ersetzungsregel::speichern({{u"kuber"_s, u"Kubernetes"_s, std::nullopt}}, s());
        m_sync->lokaleAenderung(Teil::ersetzungen);
        const QDateTime fremdZeit = m_uhr->jetzt().addSecs(-10);
        m_wolke->vorDemSichern = [this, fremdZeit] {
            WortschatzDatensatz d = *m_wolke->server;
            d.vokabularText = u"Fremd"_s;
            d.vokabularGeaendertAm = fremdZeit;
            m_wolke->fremdSichern(d);
        };

        QVERIFY(abwarten(m_sync->abgleichen()));
        QCOMPARE(aufrufe(), (QStringList{u"konto"_s, u"holen"_s, u"sichern"_s, u"sichern"_s}));
        QCOMPARE(m_sync->letzterFehler(), std::nullopt);
        // The other device's vocabulary is taken over; the local rules go up on the retry.
        QCOMPARE(vokabular(), u"Fremd"_s);
        QCOMPARE(m_wolke->server->vokabularText, std::optional<QString>(u"Fremd"_s));
        QCOMPARE(m_wolke->server->ersetzungenJSON, std::optional<QString>(m_sync->ersetzungenJsonText()));
        QCOMPARE(m_wolke->server->geraet, std::optional<QString>(WortschatzSync::geraetName()));
        QCOMPARE(m_sync->zuletztAbgeglichen(Teil::ersetzungen), m_wolke->server->ersetzungenJSON);
    }

    void keinDritterVersuch()
    {
        einschalten();
        m_wolke->fremdSichern(datensatz(u"Alt"_s, QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC)));
        s().set(Einstellung::customVocabulary.name(), u"Lokal"_s);
        m_sync->lokaleAenderung(Teil::vokabular);
        // Another device saves before each of our two saves.
        const auto fremd = [this] {
            WortschatzDatensatz d = *m_wolke->server;
            d.geraet = u"zweites"_s;
            m_wolke->fremdSichern(d);
        };
        m_wolke->vorDemSichern = [this, fremd] {
            fremd();
            m_wolke->vorDemSichern = fremd;
        };
        QVERIFY(abwarten(m_sync->abgleichen()));
        QCOMPARE(aufrufe(), (QStringList{u"konto"_s, u"holen"_s, u"sichern"_s, u"sichern"_s}));
        // The failure, and what the merge did here: the lists joined without a base.
        QCOMPARE(m_sync->letzterFehler(), std::optional<QString>(u"Sync-Fehler: geändert · "_s + vereintHinweis(1, 1)));
        QCOMPARE(m_sync->letzterAbgleich(), std::nullopt);
        QVERIFY(LogLeser::meldungen().contains(u"Wortschatz: Abgleich fehlgeschlagen: geändert"_s));
        // The two sides' terms are kept here; the record as read is the base: its term came from
        // there, and only "Lokal" is this device's addition.
        QCOMPARE(m_sync->abgleichStand(Teil::vokabular),
                 std::optional<QString>(WortschatzSync::fingerabdruck(Teil::vokabular, u"Alt"_s)));
        QCOMPARE(vokabular(), u"Alt, Lokal"_s);
    }

    // Two new devices make the record at the same moment: the one that comes second joins the
    // other's record, as after any save that met another device's, and is not told of a failure.
    void anlegenZugleich()
    {
        einschalten();
        s().set(Einstellung::customVocabulary.name(), u"Hier"_s);
        m_wolke->vorDemSichern = [this] { m_wolke->fremdSichern(datensatz(u"Dort"_s, m_uhr->jetzt())); };
        QVERIFY(abwarten(m_sync->abgleichen()));
        QCOMPARE(aufrufe(), (QStringList{u"konto"_s, u"holen"_s, u"sichern"_s, u"sichern"_s}));
        QCOMPARE(m_sync->letzterFehler(), std::optional<QString>(vereintHinweis(1, 1)));
        QVERIFY(m_sync->letzterAbgleich());
        QCOMPARE(vokabular(), u"Dort, Hier"_s);
        QCOMPARE(m_wolke->server->vokabularText, std::optional<QString>(u"Dort, Hier"_s));
        QCOMPARE(m_sync->basis(Teil::vokabular), std::optional<QString>(u"Dort, Hier"_s));
    }

    // A password saved for the same folder: what the last run said goes, what the device knows of
    // the record stays, and so does the time of the last run.
    void passwortBehaeltDenStand()
    {
        einschalten();
        s().set(Einstellung::customVocabulary.name(), u"Alpha, Beta"_s);
        QVERIFY(abwarten(m_sync->abgleichen()));
        m_wolke->konto = Konto::nichtAngemeldet;
        QVERIFY(abwarten(m_sync->abgleichen()));
        QVERIFY(m_sync->letzterFehler());
        const std::optional<QDateTime> zuletzt = m_sync->letzterAbgleich();
        QVERIFY(zuletzt);

        m_sync->passwortGeaendert();
        QCOMPARE(m_sync->letzterFehler(), std::nullopt);
        QCOMPARE(m_sync->letzterAbgleich(), zuletzt);
        QCOMPARE(m_sync->basis(Teil::vokabular), std::optional<QString>(u"Alpha, Beta"_s));

        // Another device removed a term meanwhile: it stays removed here.
        m_wolke->konto = Konto::verfuegbar;
        WortschatzDatensatz d = *m_wolke->server;
        d.vokabularText = u"Alpha"_s;
        m_wolke->fremdSichern(d);
        QVERIFY(abwarten(m_sync->abgleichen()));
        QCOMPARE(vokabular(), u"Alpha"_s);
        QCOMPARE(m_sync->letzterFehler(), std::nullopt);
    }

    // A password saved for the same folder while a save is on its way: what was saved is the base,
    // so another device's removal of what this one sent stays a removal.
    void passwortWaehrendDesSicherns()
    {
        einschalten();
        m_wolke->fremdSichern(datensatz(u"Alpha"_s, QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC)));
        QVERIFY(abwarten(m_sync->abgleichen()));
        s().set(Einstellung::customVocabulary.name(), u"Alpha, Hier"_s);
        m_sync->lokaleAenderung(Teil::vokabular);
        m_wolke->vorDemSichern = [this] { m_sync->passwortGeaendert(); };
        QVERIFY(abwarten(m_sync->abgleichen()));
        QCOMPARE(m_wolke->server->vokabularText, std::optional<QString>(u"Alpha, Hier"_s));
        QCOMPARE(m_sync->basis(Teil::vokabular), std::optional<QString>(u"Alpha, Hier"_s));

        WortschatzDatensatz d = *m_wolke->server;
        d.vokabularText = u"Alpha"_s;
        m_wolke->fremdSichern(d);
        QVERIFY(abwarten(m_sync->abgleichen()));
        QCOMPARE(vokabular(), u"Alpha"_s);
        QCOMPARE(m_wolke->server->vokabularText, std::optional<QString>(u"Alpha"_s));
    }

    // What a merge did here is told even when its save fails: with the failure, and again once a
    // run completes.
    void hinweisUeberlebtEinenGescheitertenLauf()
    {
        einschalten();
        m_wolke->fremdSichern(datensatz(u"Dort"_s, QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC)));
        s().set(Einstellung::customVocabulary.name(), u"Hier"_s);
        m_sync->lokaleAenderung(Teil::vokabular);
        m_wolke->sicherFehler = WortschatzWolke::Fehler{Fehlerart::nichtErreichbar, u"weg"_s, std::nullopt};
        QVERIFY(abwarten(m_sync->abgleichen()));
        QCOMPARE(m_sync->letzterFehler(),
                 std::optional<QString>(u"WebDAV-Server nicht erreichbar — Sync pausiert · "_s + vereintHinweis(1, 1)));
        // The record's term came here: it is the base now, and the next run sends only this one's.
        QCOMPARE(m_sync->basis(Teil::vokabular), std::optional<QString>(u"Dort"_s));

        QVERIFY(abwarten(m_sync->abgleichen()));
        QCOMPARE(m_sync->letzterFehler(), std::optional<QString>(vereintHinweis(1, 1)));
        QCOMPARE(m_wolke->server->vokabularText, std::optional<QString>(u"Dort, Hier"_s));
        // Told once: the run after says nothing of it.
        QVERIFY(abwarten(m_sync->abgleichen()));
        s().set(Einstellung::customVocabulary.name(), u"Dort, Hier, Neu"_s);
        m_sync->lokaleAenderung(Teil::vokabular);
        QVERIFY(abwarten(m_sync->abgleichen()));
        QCOMPARE(m_sync->letzterFehler(), std::nullopt);
    }

    void probleme_data()
    {
        QTest::addColumn<QString>("wo");
        QTest::addColumn<int>("art"); // Fehlerart, or -1 - Konto for an account that cannot be used
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("protokoll");

        const auto konto = [](Konto k) { return -1 - int(k); };
        QTest::addRow("kein Ordner") << u"konto"_s << konto(Konto::nichtEingerichtet)
                                     << u"Kein WebDAV-Ordner eingerichtet — Sync pausiert"_s << QString();
        QTest::addRow("nicht angemeldet") << u"konto"_s << konto(Konto::nichtAngemeldet)
                                          << u"WebDAV-Anmeldung fehlgeschlagen — Sync pausiert"_s << QString();
        QTest::addRow("Passwort fehlt") << u"konto"_s << konto(Konto::passwortFehlt)
                                        << u"WebDAV-Passwort fehlt — bitte im Tab „Wortschatz“ eingeben"_s << QString();
        QTest::addRow("Ordner fehlt") << u"konto"_s << konto(Konto::ordnerFehlt)
                                      << u"WebDAV-Ordner nicht gefunden — Sync pausiert"_s << QString();
        QTest::addRow("Konto unerreichbar")
            << u"konto"_s << int(Fehlerart::nichtErreichbar) << u"WebDAV-Server nicht erreichbar — Sync pausiert"_s
            << u"Wortschatz: accountStatus fehlgeschlagen: Grund"_s;
        QTest::addRow("Konto Serverfehler") << u"konto"_s << int(Fehlerart::server) << u"Sync-Fehler: Grund"_s
                                            << u"Wortschatz: accountStatus fehlgeschlagen: Grund"_s;
        QTest::addRow("Abruf unerreichbar")
            << u"holen"_s << int(Fehlerart::nichtErreichbar) << u"WebDAV-Server nicht erreichbar — Sync pausiert"_s
            << u"Wortschatz: Abgleich fehlgeschlagen: Grund"_s;
        QTest::addRow("Abruf abgelehnt") << u"holen"_s << int(Fehlerart::nichtAngemeldet)
                                         << u"WebDAV-Anmeldung fehlgeschlagen — Sync pausiert"_s
                                         << u"Wortschatz: Abgleich fehlgeschlagen: Grund"_s;
        QTest::addRow("Abruf unlesbar") << u"holen"_s << int(Fehlerart::unlesbar) << u"Sync-Fehler: Grund"_s
                                        << u"Wortschatz: Abgleich fehlgeschlagen: Grund"_s;
        QTest::addRow("Speichern voll") << u"sichern"_s << int(Fehlerart::server) << u"Sync-Fehler: Grund"_s
                                        << u"Wortschatz: Abgleich fehlgeschlagen: Grund"_s;
        // Locked between the account check and the transfer: locked, by every road.
        QTest::addRow("Konto gesperrt") << u"konto"_s << konto(Konto::schluesselbundGesperrt)
                                        << u"Schlüsselbund gesperrt — WebDAV-Passwort nicht lesbar, Sync pausiert"_s
                                        << QString();
        QTest::addRow("Abruf gesperrt") << u"holen"_s << int(Fehlerart::schluesselbundGesperrt)
                                        << u"Schlüsselbund gesperrt — WebDAV-Passwort nicht lesbar, Sync pausiert"_s
                                        << u"Wortschatz: Abgleich fehlgeschlagen: Grund"_s;
        QTest::addRow("Speichern gesperrt") << u"sichern"_s << int(Fehlerart::schluesselbundGesperrt)
                                            << u"Schlüsselbund gesperrt — WebDAV-Passwort nicht lesbar, Sync pausiert"_s
                                            << u"Wortschatz: Abgleich fehlgeschlagen: Grund"_s;
    }

    void probleme()
    {
        QFETCH(QString, wo);
        QFETCH(int, art);
        QFETCH(QString, text);
        QFETCH(QString, protokoll);
        einschalten();
        const WortschatzDatensatz vorher = datensatz(u"Server"_s, QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC));
        m_wolke->fremdSichern(vorher);
        s().set(Einstellung::customVocabulary.name(), u"Lokal"_s);
        m_sync->lokaleAenderung(Teil::vokabular);
        const WortschatzWolke::Fehler fehler{Fehlerart(std::max(art, 0)), u"Grund"_s, std::nullopt};
        if (art < 0)
            m_wolke->konto = Konto(-1 - art);
        else if (wo == u"konto")
            m_wolke->kontoFehler = fehler;
        else if (wo == u"holen")
            m_wolke->holFehler = fehler;
        else
            m_wolke->sicherFehler = fehler;

        QVERIFY(abwarten(m_sync->abgleichen()));
        // A run that merged before it failed also tells what the merge did: the lists joined.
        QCOMPARE(m_sync->letzterFehler(),
                 std::optional<QString>(wo == u"sichern" ? text + u" · "_s + vereintHinweis(1, 1) : text));
        QCOMPARE(m_sync->letzterAbgleich(), std::nullopt);
        QVERIFY(!m_sync->istAbgleichAktiv());
        QCOMPARE(m_wolke->server->vokabularText, vorher.vokabularText);
        // Reached the merge: the record's term joins this device's own, which stays.
        QCOMPARE(vokabular(), wo == u"sichern" ? u"Server, Lokal"_s : u"Lokal"_s);
        if (!protokoll.isEmpty())
            QVERIFY2(LogLeser::meldungen().contains(protokoll), qPrintable(LogLeser::meldungen().join(u'\n')));
        if (wo == u"konto")
            QCOMPARE(aufrufe(), QStringList{u"konto"_s});
    }

    void zuGrosseRegelnImNeuenDatensatz()
    {
        einschalten();
        s().set(Ersetzungsregel::schluessel, QByteArray(WortschatzSync::ersetzungenGrenze + 1, 'x'));
        s().set(Einstellung::customVocabulary.name(), u"Docker"_s);
        QVERIFY(abwarten(m_sync->abgleichen()));
        QCOMPARE(m_sync->letzterFehler(), std::optional<QString>(u"Ersetzungsliste zu groß für den Abgleich"_s));
        QVERIFY(m_sync->letzterAbgleich());
        QCOMPARE(m_wolke->server->ersetzungenJSON, std::nullopt);
        QCOMPARE(m_wolke->server->vokabularText, std::optional<QString>(u"Docker"_s));
        QCOMPARE(m_sync->zuletztAbgeglichen(Teil::ersetzungen), std::nullopt);
        QCOMPARE(m_sync->zuletztAbgeglichen(Teil::vokabular), std::optional<QString>(u"Docker"_s));
    }

    void aenderungWaehrendAusgeschaltetGehtHoch()
    {
        // Synced, then switched off, edited, switched on: the edit is newer than the record.
        einschalten();
        s().set(Einstellung::customVocabulary.name(), u"Alt"_s);
        QVERIFY(abwarten(m_sync->abgleichen()));
        QCOMPARE(m_wolke->server->vokabularText, std::optional<QString>(u"Alt"_s));
        einschalten(false);
        m_uhr->vorspulen(60s);
        s().set(Einstellung::customVocabulary.name(), u"Neu"_s);
        m_sync->lokaleAenderung(Teil::vokabular);
        m_uhr->vorspulen(60s);
        QCoreApplication::processEvents();
        QCOMPARE(m_wolke->gesichert.size(), 1);

        einschalten();
        QVERIFY(abwarten(m_sync->eingeschaltet()));
        QCOMPARE(m_sync->letzterFehler(), std::nullopt);
        QCOMPARE(m_wolke->server->vokabularText, std::optional<QString>(u"Neu"_s));
        QCOMPARE(vokabular(), u"Neu"_s);
    }

    // A device whose clock runs ahead saved the record with a time in 2099. Taken over, it is not
    // dated ahead of what comes later: another device's edit after it is taken, and the user's own
    // edit meets the fast device's next one as any edit does: both stay.
    void zukunftUeberstimmtDenNutzerNicht()
    {
        einschalten();
        m_wolke->fremdSichern(
            datensatz(u"Vom Gerät mit vorgehender Uhr"_s, QDateTime(QDate(2099, 1, 1), QTime(0, 0), Qt::UTC)));
        QVERIFY(abwarten(m_sync->abgleichen()));
        QCOMPARE(vokabular(), u"Vom Gerät mit vorgehender Uhr"_s);
        QVERIFY(m_sync->lokalerZeitstempel(Teil::vokabular) <= m_uhr->jetzt());

        m_uhr->vorspulen(1h);
        m_wolke->fremdSichern(datensatz(u"Vom anderen Gerät"_s, m_uhr->jetzt().addSecs(-20 * 60)));
        QVERIFY(abwarten(m_sync->abgleichen()));
        QCOMPARE(vokabular(), u"Vom anderen Gerät"_s);
        QVERIFY(m_wolke->gesichert.isEmpty());

        // The fast device replaces the term again; the user adds one: both changes stay and go up.
        m_wolke->fremdSichern(
            datensatz(u"Vom Gerät mit vorgehender Uhr"_s, QDateTime(QDate(2099, 1, 1), QTime(0, 0), Qt::UTC)));
        m_uhr->vorspulen(1h);
        s().set(Einstellung::customVocabulary.name(), u"Vom anderen Gerät, Claude"_s);
        m_sync->lokaleAenderung(Teil::vokabular);
        m_uhr->vorspulen(3s);
        QTRY_COMPARE(m_wolke->gesichert.size(), 1);
        QCOMPARE(m_sync->letzterFehler(), std::nullopt);
        QCOMPARE(vokabular(), u"Vom Gerät mit vorgehender Uhr, Claude"_s);
        QCOMPARE(m_wolke->server->vokabularText, std::optional<QString>(u"Vom Gerät mit vorgehender Uhr, Claude"_s));
        QCOMPARE(m_wolke->server->vokabularGeaendertAm, std::optional<QDateTime>(m_uhr->jetzt().addSecs(-3)));
    }

    // This device edits while offline; meanwhile a device whose clock runs a day ahead (an older
    // version, dating by its own clock) saves the record. Ten minutes later the edit reaches the
    // sync: both edits stay, whatever the times.
    void spaeteBearbeitungGegenEinenDatensatzAusDerZukunft()
    {
        einschalten();
        m_wolke->fremdSichern(datensatz(u"Alt"_s, m_uhr->jetzt().addSecs(-3600)));
        QVERIFY(abwarten(m_sync->abgleichen()));
        QCOMPARE(vokabular(), u"Alt"_s);

        s().set(Einstellung::customVocabulary.name(), u"Alt, Neu"_s);
        m_sync->lokaleAenderung(Teil::vokabular);
        m_wolke->fremdSichern(datensatz(u"Alt, Fremd"_s, m_uhr->jetzt().addDays(1)));
        m_wolke->kontoFehler = WortschatzWolke::Fehler{Fehlerart::nichtErreichbar, u"offline"_s, std::nullopt};
        m_uhr->vorspulen(10min);
        QTRY_COMPARE(aufrufe().count(u"konto"_s), 2);
        QTRY_VERIFY(!m_sync->istAbgleichAktiv());

        QVERIFY(abwarten(m_sync->abgleichen()));
        QCOMPARE(m_sync->letzterFehler(), std::nullopt);
        QCOMPARE(vokabular(), u"Alt, Fremd, Neu"_s);
        QCOMPARE(m_wolke->server->vokabularText, std::optional<QString>(u"Alt, Fremd, Neu"_s));
    }

    void endeWaehrendEinesLaufs()
    {
        einschalten();
        m_wolke->holenAnhalten = true;
        QCoro::Task<> lauf = m_sync->abgleichen();
        QTRY_COMPARE(aufrufe().size(), 2);
        auto schleuse = m_wolke->schleuse;
        m_sync.reset();
        // The fetch comes back after the sync went: the run ends without touching anything.
        schleuse->melden(1);
        QVERIFY(abwarten(std::move(lauf)));
        QCOMPARE(aufrufe().size(), 2);
    }
};

WORTFANG_TEST_GUI_MAIN(TestWortschatzSync)
#include "tst_WortschatzSync.moc"
