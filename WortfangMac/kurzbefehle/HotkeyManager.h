#pragma once

#include "grund/Uhr.h"

#include <QObject>

#include <functional>
#include <memory>

class Arbeitsplatz;
class KuerzelKonflikt;
class Kurzbefehle;
class Mitteilungen;

// The six global shortcuts of the application: registers their key-down handlers once, keeps the
// cancel key released while no dictation runs, and runs the conflict check of the dictation
// shortcut (at set-up, 2 s after a watched launcher started or ended, after a change of the
// keyboard layout moved it, and on request). When a change of the keyboard layout takes shortcuts
// away, a notification names them. A handler never runs inside the key event: each press only
// queues its action on the main thread. One shared instance, main thread, kept for the process.
class HotkeyManager : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds nachpruefAbstand{2};

    // The actions of the shortcuts "diktat", "bearbeiten", "abbrechen", "modusWeiter",
    // "letztesEinfuegen" and "letztesKopieren"; an empty one leaves its name without a handler.
    struct Aktionen {
        std::function<void()> diktat;
        std::function<void()> bearbeiten;
        std::function<void()> abbrechen;
        std::function<void()> modusWeiter;
        std::function<void()> letztesEinfuegen;
        std::function<void()> letztesKopieren;
    };

    HotkeyManager(Kurzbefehle& kurzbefehle, Arbeitsplatz& arbeitsplatz, KuerzelKonflikt& konflikt, Uhr& uhr,
                  QObject* parent = nullptr);
    ~HotkeyManager() override;

    static HotkeyManager& shared();

    // Runs once (later calls do nothing): the conflict check, the watch of the launchers, then the
    // handlers in the order of the names above, with "abbrechen" disabled from the start.
    void einrichten(Aktionen aktionen);
    bool istEingerichtet() const { return m_eingerichtet; }

    // The cancel key is held only while a dictation or edit is loading, recording or processing.
    void abbrechenFreigeben(bool laufend);

    // Where the notification of shortcuts a new keyboard layout took away goes; none: nowhere.
    void meldenUeber(Mitteilungen* mitteilungen) { m_mitteilungen = mitteilungen; }

    // The busy message for a press that cannot act now: while loading, else while processing.
    static QString beschaeftigtText(bool laedt);
    static constexpr std::chrono::milliseconds beschaeftigtDauer{2000};

    // The conflict check of the dictation shortcut; updates the conflict state and logs findings.
    void nachbarnPruefen();
    // The check 2 s from now; a pending one is replaced, so a burst of events leads to one check.
    void nachpruefungPlanen();

    Kurzbefehle& kurzbefehle() { return m_kurzbefehle; }

private:
    void registrieren(const QString& name, std::function<void()> aktion);
    void nachbarGemeldet(const QString& kennung);
    void belegungGewechselt(const QString& name);
    void wechselMelden();

    Kurzbefehle& m_kurzbefehle;
    Arbeitsplatz& m_arbeitsplatz;
    KuerzelKonflikt& m_konflikt;
    Uhr& m_uhr;
    bool m_eingerichtet = false;
    bool m_nachbarnBeobachtet = false;
    std::unique_ptr<Wecker> m_nachpruefung;
    Mitteilungen* m_mitteilungen = nullptr;
    bool m_meldungGeplant = false;
};
