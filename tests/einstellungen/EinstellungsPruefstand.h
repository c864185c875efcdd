/*
 * Builds the surroundings that a settings test hands to the code under test and keeps a record of
 * what that code asked for. A case calls `neu()` first, then `umgebung()`, which bundles raw
 * pointers to the members with lambdas that read and write the fields of the same object. Answers
 * are therefore set by assigning fields, and calls are checked by reading counters and lists
 * afterwards. `abarbeiten()` belongs between an action and its check when the result arrives
 * through the event loop. The next `neu()` destroys most of the objects an earlier environment
 * points to, so that environment must be out of use by then.
 */
#pragma once

#include "../kurzbefehle/TestTastenGreifer.h"
#include "LogLeser.h"
#include "StandardLeeren.h"
#include "TestBedienungshilfen.h"
#include "TestDialoge.h"
#include "TestDiktatMotoren.h"
#include "TestKlangspieler.h"
#include "TestMikrofonzugang.h"
#include "TestSchlafSperre.h"
#include "TestTresor.h"
#include "TestUhr.h"

#include "aktualisierung/WortfangUpdater.h"
#include "audio/AppleModellStatus.h"
#include "audio/MacSprachStand.h"
#include "audio/SkriptErkenner.h"
#include "audio/WhisperMac.h"
#include "diktat/MacDiktatController.h"
#include "einstellungen/Dialoge.h"
#include "einstellungen/EinstellungsUmgebung.h"
#include "einstellungen/linux/XdgAutostart.h"
#include "erscheinung/Arbeitsflaeche.h"
#include "grund/Keychain.h"
#include "grund/UserDefaults.h"
#include "kurzbefehle/KuerzelKonflikt.h"
#include "kurzbefehle/Kurzbefehle.h"

#include <QTemporaryDir>

#include <memory>

// Records what would have been opened or shown.
class TestArbeitsflaeche final : public Arbeitsflaeche {
public:
    QList<QUrl> geoeffnet;
    QStringList gezeigt;
    // Reports success each time, so the caller takes its path for an opened address; what was
    // asked for stands in `geoeffnet`, in call order.
    bool oeffnen(const QUrl& adresse) override
    {
        geoeffnet.append(adresse);
        return true;
    }
    void zeigen(const QString& datei) override { gezeigt.append(datei); }
};

// The settings tabs on doubles: a keychain in memory, a controller on scripted microphones and
// engines, a stopped clock, shortcuts without a display, a scripted recogniser, the autostart entry
// in a temporary folder, dialogs and the desktop answered by the test, and the entry points of the
// other subsystems answered from the fields below. One per test object; `neu()` before each case.
class EinstellungsPruefstand {
public:
    // The doubles are declared ahead of the `unique_ptr` members that are built on them: members
    // are destroyed in reverse order, so the doubles outlive those objects.
    TestUhr uhr;
    TestTresor tresor;
    TestMikrofonzugang mikrofone;
    TestDiktatMotoren motoren;
    TestBedienungshilfen hilfen;
    TestKlangspieler klang;
    TestSchlafSperre sperre;
    TestTastenGreifer greifer;
    TestDialoge dialoge;
    TestArbeitsflaeche flaeche;
    WortfangUpdater updater;
    QTemporaryDir ordner;
    std::unique_ptr<Kurzbefehle> kurzbefehle;
    // Built from `*kurzbefehle`, so it stands after it here and is destroyed before it.
    std::unique_ptr<KuerzelKonflikt> konflikt;
    std::unique_ptr<MacDiktatController> controller;
    std::unique_ptr<AppleModellStatus> apple;
    std::unique_ptr<WhisperMac> whisper;
    std::unique_ptr<MacSprachStand> sprachen;
    std::unique_ptr<XdgAutostart> autostart;
    std::shared_ptr<SkriptErkenner> erkenner;

    // What the entry points answer, and what they were asked.
    std::optional<QString> lokalerGrund;
    // Becomes `lokalerGrund` once the check has run; left empty, the check clears the reason.
    std::optional<QString> lokalerGrundNachPruefung;
    bool chatgptVerbunden = false;
    std::optional<QUrl> anmeldeAdresse;
    std::optional<QString> loginStatus;
    // The login address that appears only through starting a login; `anmeldeAdresse` is the one
    // already there before.
    std::optional<QUrl> adresseNachStart;
    int anmeldungen = 0;
    int getrennt = 0;
    int neuGelesen = 0;
    QStringList eingeloest;
    SchluesselPruefung pruefung{QStringLiteral("Schlüssel funktioniert."), 0};
    QStringList geprueft;
    std::optional<Lernhinweis> lernhinweis;
    QStringList aufgenommen;
    QList<WortschatzTeil> aenderungen;
    int eingeschaltet = 0;
    int abgleiche = 0;
    std::optional<QString> syncFehler;
    std::optional<QDateTime> zuletzt;
    SprachmodellAusweg::Ergebnis uebernahme = SprachmodellAusweg::Uebernahme{true, {}};
    QStringList uebernommen;
    int flagsAbrufe = 0;
    int beendet = 0;
    int kuerzelPruefungen = 0;
    // A fixed local time, so that text made from it does not change with the day of the build.
    std::optional<QDateTime> bauZeit = QDateTime(QDate(2026, 3, 3), QTime(9, 5), Qt::LocalTime);
    // Starts as a lambda that does nothing, because calling an empty `std::function` throws; a
    // case may thus call it before anyone has registered.
    std::function<void()> chatgptMelden = [] {};
    std::function<void()> syncMelden = [] {};

    // The installed program the autostart entry names.
    QString programm() const { return QDir::homePath() + QStringLiteral("/.local/bin/wortfang"); }

    void neu(const QString& modellOrdner = QString())
    {
        // The old objects go before the settings and the log are emptied and the new ones come
        // after, so none of these six lives across the change. `konflikt` goes ahead of the
        // `kurzbefehle` it was built from.
        controller.reset();
        whisper.reset();
        apple.reset();
        sprachen.reset();
        konflikt.reset();
        kurzbefehle.reset();
        standardLeeren();
        LogLeser::leeren();
        tresor.eintraege.clear();
        tresor.status = TresorStatus::ok;
        erkenner = std::make_shared<SkriptErkenner>(SkriptErkenner::Skript{}, &uhr);
        // Reset first on purpose: the assignment alone would construct the new substitute while
        // the old one still exists, and destroy the old one afterwards.
        m_erkennerErsatz.reset();
        m_erkennerErsatz = std::make_unique<SprachErkenner::Ersatz>(erkenner);
        // Made once and kept, since `tresor` stays the same object over all cases; only its
        // entries and status are put back.
        if (!m_tresorErsatz)
            m_tresorErsatz = std::make_unique<Keychain::TresorErsatz>(tresor);
        kurzbefehle = std::make_unique<Kurzbefehle>(UserDefaults::standard(), greifer);
        konflikt = std::make_unique<KuerzelKonflikt>(*kurzbefehle);
        controller =
            std::make_unique<MacDiktatController>(MacDiktatController::Umgebung{&uhr, &mikrofone, &motoren, {}});
        apple = std::make_unique<AppleModellStatus>(uhr, UserDefaults::standard());
        WhisperMac::Umgebung w;
        w.modellOrdner = modellOrdner.isEmpty() ? ordner.filePath(QStringLiteral("Modelle")) : modellOrdner;
        w.karten = WhisperModellKarte::alle();
        // A loopback address, so requests to this base stay on the machine.
        w.hubBasis = QStringLiteral("http://127.0.0.1:9");
        // 8 · 2^30 = 8589934592, which does not fit in 32 bits, hence the `ULL`.
        w.arbeitsspeicher = 8ULL << 30;
        w.uhr = &uhr;
        w.schlafSperre = &sperre;
        whisper = std::make_unique<WhisperMac>(w, UserDefaults::standard());
        sprachen = std::make_unique<MacSprachStand>();
        autostart = std::make_unique<XdgAutostart>(ordner.filePath(QStringLiteral("konfig")),
                                                   QStringList{ordner.filePath(QStringLiteral("system"))}, programm(),
                                                   QDir::homePath());
        dialoge.ordner.reset();
        dialoge.speicherort.reset();
        dialoge.datei.reset();
        uebernahme = SprachmodellAusweg::Uebernahme{true, {}};
        uebernommen.clear();
        dialoge.zurueckhalten = false;
        dialoge.fragen.clear();
        // Assigned in place, so the address given out as `u.arbeitsflaeche` stays the same.
        flaeche = TestArbeitsflaeche();
        hilfen.recht = true;
        mikrofone.recht = Mikrofonzugang::Erlaubnis::erlaubt;
        klang.gespielt.clear();
        lokalerGrund.reset();
        lokalerGrundNachPruefung.reset();
        chatgptVerbunden = false;
        anmeldeAdresse.reset();
        loginStatus.reset();
        adresseNachStart.reset();
        anmeldungen = getrennt = eingeschaltet = abgleiche = flagsAbrufe = beendet = kuerzelPruefungen = 0;
        eingeloest.clear();
        pruefung = {QStringLiteral("Schlüssel funktioniert."), 0};
        geprueft.clear();
        lernhinweis.reset();
        aufgenommen.clear();
        aenderungen.clear();
        syncFehler.reset();
        zuletzt.reset();
    }

    // Needs a `neu()` before it, otherwise the pointers taken with `get()` are null. The lambdas
    // read the fields when called, so a case may still change an answer after the environment has
    // been handed over.
    EinstellungsUmgebung umgebung()
    {
        EinstellungsUmgebung u;
        u.controller = controller.get();
        u.appleStatus = apple.get();
        u.whisper = whisper.get();
        u.sprachStand = sprachen.get();
        u.konflikt = konflikt.get();
        u.kurzbefehle = kurzbefehle.get();
        u.updater = &updater;
        u.mikrofone = &mikrofone;
        u.bedienungshilfen = &hilfen;
        u.autostart = autostart.get();
        u.klang = &klang;
        u.dialoge = &dialoge;
        u.arbeitsflaeche = &flaeche;
        u.uhr = &uhr;
        // The task lambdas contain no `co_await`, so each body runs to its end within the call.
        // Adding one would require the closure to outlive the suspension, because the captured
        // `this` lives in the closure and not in the coroutine.
        u.modellUebernehmen = [this](QString pfad) -> QCoro::Task<SprachmodellAusweg::Ergebnis> {
            uebernommen.append(pfad);
            co_return uebernahme;
        };
        u.kuerzelPruefen = [this] { ++kuerzelPruefungen; };
        u.flagsAbrufen = [this] { ++flagsAbrufe; };
        u.beenden = [this] { ++beendet; };
        u.bauZeit = [this] { return bauZeit; };

        Anbindungen& a = u.anbindungen;
        // The real function, not an answer from a field.
        a.schluessellage = &Schluessellage::lesen;
        a.schluesselPruefen = [this](QString s) -> QCoro::Task<SchluesselPruefung> {
            geprueft.append(s);
            co_return pruefung;
        };
        a.lokalesModellGrund = [this] { return lokalerGrund; };
        // Stores the new reason as well as returning it: with "fehlt" before and an empty
        // `lokalerGrundNachPruefung`, `lokalesModellGrund` gives "fehlt" until the check and
        // nothing after it.
        a.lokalesModellPruefen = [this]() -> QCoro::Task<std::optional<QString>> {
            lokalerGrund = lokalerGrundNachPruefung;
            co_return lokalerGrund;
        };
        a.chatgptVerbunden = [this] { return chatgptVerbunden; };
        a.chatgptAnmeldeAdresse = [this] { return anmeldeAdresse; };
        a.chatgptStatusText = [this] { return loginStatus; };
        // Replaces the address even when `adresseNachStart` is empty, which plays a start that
        // yields none.
        a.chatgptAnmeldungStarten = [this] {
            ++anmeldungen;
            anmeldeAdresse = adresseNachStart;
        };
        // Only records the code; a case that wants a connected account sets `chatgptVerbunden`
        // itself and calls `chatgptMelden()`.
        a.chatgptCodeEinloesen = [this](QString eingabe) -> QCoro::Task<> {
            eingeloest.append(eingabe);
            co_return;
        };
        // Disconnects at once and reports success, without calling `chatgptMelden`.
        a.chatgptTrennen = [this]() -> QCoro::Task<bool> {
            ++getrennt;
            chatgptVerbunden = false;
            co_return true;
        };
        a.chatgptNeuLesen = [this] { ++neuGelesen; };
        // Keeps one handler, the latest. The context object is ignored, so call `chatgptMelden()`
        // only while the registered observer is alive.
        a.chatgptBeobachten = [this](QObject*, std::function<void()> handler) { chatgptMelden = std::move(handler); };
        a.begriffAufnehmen = [this](QString begriff) {
            aufgenommen.append(begriff);
            return lernhinweis;
        };
        a.lokaleAenderung = [this](WortschatzTeil teil) { aenderungen.append(teil); };
        a.syncEingeschaltet = [this] { ++eingeschaltet; };
        // Counts the call only; `syncFehler` and `zuletzt` stay as the case set them.
        a.abgleichen = [this]() -> QCoro::Task<> {
            ++abgleiche;
            co_return;
        };
        a.syncFehler = [this] { return syncFehler; };
        a.letzterAbgleich = [this] { return zuletzt; };
        a.syncBeobachten = [this](QObject*, std::function<void()> handler) { syncMelden = std::move(handler); };
        return u;
    }

    // Lets queued calls and finished tasks run.
    static void abarbeiten()
    {
        // Several rounds, because work done in one may queue more for the next. `processEvents()`
        // does not wait, so a timer that is not yet due is not covered.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

private:
    // The two substitutes are declared last and so are destroyed first, while `tresor` and
    // `erkenner` still exist.
    std::unique_ptr<Keychain::TresorErsatz> m_tresorErsatz;
    std::unique_ptr<SprachErkenner::Ersatz> m_erkennerErsatz;
};
