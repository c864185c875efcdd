#pragma once

#include <QString>

#include <functional>

// The owner of the first-run onboarding window "Wortfang einrichten": shows it (one window at a
// time; a second call brings it forward), marks the onboarding done when the user finishes it on
// an installed copy, and forgets the window when it closes. The window itself is a widget; the
// application installs it as an `Anzeige` at start-up, and this owner calls it. The delivery asks
// `istSchluesselfenster` and pastes nothing while the window is active. Main thread.
class OnboardingFenster {
public:
    // The window as the owner drives it.
    class Anzeige {
    public:
        virtual ~Anzeige() = default;
        // Makes a new window with a fresh first page (`fertig` is its done action) and shows it.
        virtual void oeffnen(std::function<void()> fertig) = 0;
        // Brings the open window to the front.
        virtual void vorholen() = 0;
        virtual void schliessen() = 0;
        // Whether the open window is the active window.
        virtual bool istAktiv() const = 0;
    };

    // Installs the window; none leaves `zeigen` without effect (with a log line).
    static void anzeigeSetzen(Anzeige* anzeige);

    static void zeigen();
    // "Fertig": writes "onboardingErledigt" unless the copy runs outside an installed place, then
    // closes the window; without a tray host the settings window opens in the tray menu's place.
    static void abschliessen();
    // Called by the window whenever it closed (close button or `abschliessen`).
    static void geschlossen();
    static bool offen();
    static bool istSchluesselfenster();

    // What `abschliessen` reads of the copy's place; the real check unless a test sets another.
    static void ausserhalbPruefungSetzen(std::function<bool()> pruefung);
};
