#pragma once

#include "aktualisierung/RemoteFlagsAbrufer.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>

class AppleModellStatus;
class Fenstermenue;
class MenueLeiste;
class QWidget;
class Uhr;
class UserDefaults;
class WortfangAppDelegate;

// The application value: runs the launch steps in their fixed order, then the start-up task on the
// main thread, and answers the request to show the settings. Created once by main() on the main
// thread, after the QApplication, and kept for the process.
class WortfangMacApp : public QObject {
    Q_OBJECT
public:
    // The launch steps, each a call into the subsystem that does it. `system()` gives the real ones; a
    // test passes doubles to see the order and the decisions.
    struct Schritte {
        // The initialiser, in this order.
        std::function<void()> absturzSchutz; // crash reports and SIGTERM through the event loop
        std::function<void()> vorgabenRegistrieren;
        std::function<void()> einzelInstanz; // may end the process after handing over
        // The desktop notifications that carry the overlay's messages while no panel shows them,
        // and the dictation's feedback port on the overlay.
        std::function<void()> mitteilungen;
        std::function<void()> herzschlag;
        std::function<void()> wache;
        std::function<void()> werksvorgaben; // decides Werksvorgaben::bestand
        std::function<void(WortfangMacApp&)> anfrageBeobachten;

        // The start-up task, in this order: the shortcuts first (the dictation key is the program's
        // main entry; says whether it is held), then the tray icon, then the remote-flag hooks (from
        // `uhr` and `flagsAbruf` below) and the rest.
        std::function<void()> kurzbefehle;
        std::function<void()> bedienungshilfenFrist;
        std::function<void()> toene;
        std::function<void()> mikrofonWiederherstellen;
        std::function<void()> containerVorlauf;
        // The first-language choice (runs as a task after the start-up); `modellStatus` waits for it.
        std::function<QCoro::Task<>()> erstsprache;
        AppleModellStatus* modellStatus = nullptr;
        std::function<void()> sprachenLaden;
        std::function<void()> controllerEinrichten;
        std::function<void()> starterWortschatz;
        std::function<void()> onboardingZeigen;
        std::function<void()> wortschatzSync;
        std::function<void()> updater;
        // The tray icon, right after the shortcuts; false when no tray host shows it.
        std::function<bool()> menueZeigen;
        // The tray menu's entries in the windows, which show them while no tray host shows the menu.
        Fenstermenue* fenstermenue = nullptr;

        // What the decisions read.
        std::function<bool()> ausserhalbProgrammeOrdner;
        std::function<QString()> programmPfad; // the executable, home folder as "~"
        UserDefaults* einstellungen = nullptr;
        Uhr* uhr = nullptr;
        RemoteFlagsAbrufer::Abruf flagsAbruf; // empty: the real fetch

        // The settings request: the settings window's own action, and the own window of the
        // application that opens when that action shows nothing.
        std::function<void()> einstellungsfensterAnfragen;
        std::function<void()> eigenesEinstellungsfenster;

        // The end: this copy stops being the running one (name, heartbeat, global keys).
        std::function<void()> abtreten;

        static Schritte system();
    };

    static constexpr std::chrono::milliseconds fensterPruefung{400};

    WortfangMacApp();
    explicit WortfangMacApp(Schritte schritte);
    ~WortfangMacApp() override;

    static QString prozessName() { return QStringLiteral("Wortfang"); }

    // The body of the start-up task; the initialiser queues it on the main thread.
    void startAufgabe();
    // The remote-flag fetch at once, on every activation and every 1800 s, each time only while
    // "labsAbrufAktiv" is on; installed once.
    void startBeobachter();
    // Shows the onboarding, or brings a settings window to the front; when the settings action
    // shows no window within 0.4 s, the own settings window opens.
    void einstellungenZeigen();
    // Whether that request shows the onboarding (not finished, or a copy outside the programs folder).
    bool zeigtEinrichtung() const;

    // The program's end, once the event loop is over (the recordings and the history are kept by
    // then): this copy steps down first, then what still runs is let finish (Feierabend), which may
    // wait up to 30 s for a downloaded model to reach the disk. A start meanwhile runs on its own
    // instead of handing over to a copy that is going.
    void feierabend();

    // The first visible window whose object name contains "settings" (any case); none without.
    static QWidget* sichtbaresFenster();
    // The own settings window: the open one to the front, else a new one (and one log line).
    static void eigenesEinstellungsfenster();

    WortfangAppDelegate& delegate() const { return *m_delegate; }
    RemoteFlagsAbrufer* flagsAbrufer() const { return m_flags; }

private:
    bool onboardingErledigt() const;
    void nachPruefung(const QList<QPointer<QWidget>>& vorher);

    Schritte m_schritte;
    WortfangAppDelegate* m_delegate = nullptr;
    RemoteFlagsAbrufer* m_flags = nullptr;
    bool m_beobachterInstalliert = false;
    bool m_ohneMenueGemeldet = false;
};
