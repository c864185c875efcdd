#pragma once

#include "diktat/DiktatAuftrag.h"
#include "diktat/MacDiktatPhase.h"
#include "kurzbefehle/HotkeyManager.h"
#include "modi/ModusRad.h"

#include <QObject>

#include <functional>
#include <optional>

class MacDiktatController;
class OverlayFenster;

// What the six global shortcuts do: the dictation and edit keys toggle by the controller's phase,
// the cancel key asks the controller to discard, the mode key steps the mode wheel and says so in
// the overlay, the last two paste or copy the last dictation again. Also the one subscription to
// the controller's phase, which feeds the overlay and holds the cancel key only while a run is
// under way. Main thread; one shared instance for the application.
class Kurzbefehlaktionen : public QObject {
    Q_OBJECT
public:
    // What the handlers use of the dictation controller and its neighbours; `von` wires the real
    // ones.
    struct Steuerung {
        std::function<MacDiktatPhase()> phase;
        std::function<DiktatAuftrag()> auftrag;
        // Whether the run only waits for its paste's target: the dictation key starts anew then.
        std::function<bool()> nurEinfuegungOffen;
        std::function<void()> diktatStarten;
        std::function<void()> stoppen;
        std::function<void()> bearbeitungStarten;
        std::function<void(bool bestaetigt)> abbrechen;
        // Calls `beiAenderung` on `kontext` after every change of the phase.
        std::function<void(QObject* kontext, std::function<void()> beiAenderung)> phaseBeobachten;
        std::function<ModusRad::Wechsel()> modusWeiter;
        std::function<bool()> automatikAktiv;
        std::function<void()> letztesEinfuegen;
        std::function<void()> letztesKopieren;

        static Steuerung von(MacDiktatController& controller);
    };

    Kurzbefehlaktionen(Steuerung steuerung, HotkeyManager& manager, OverlayFenster& overlay, QObject* parent = nullptr);

    // The shortcuts of the application on the shared controller, manager and overlay.
    static Kurzbefehlaktionen& shared();

    // Once (later calls do nothing): the delivery callbacks, the shortcuts with these handlers and
    // the phase subscription, whose first value is the current phase.
    void einrichten();
    bool istEingerichtet() const { return m_eingerichtet; }

    void diktatGedrueckt();
    void bearbeitenGedrueckt();
    void modusWeiterGedrueckt();
    // The busy message for 2 s: "startet noch" while loading, else "verarbeitet noch".
    void beschaeftigtHinweis(const MacDiktatPhase& phase);

private:
    void phaseGeaendert();

    Steuerung m_steuerung;
    HotkeyManager& m_manager;
    OverlayFenster& m_overlay;
    bool m_eingerichtet = false;
    std::optional<MacDiktatPhase> m_letztePhase;
};
