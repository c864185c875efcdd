#pragma once

#include "diktat/MacDiktatPhase.h"
#include "overlay/BlasenQuittung.h"
#include "overlay/Meldungsfolge.h"
#include "overlay/OverlayErsatz.h"
#include "overlay/OverlayZustand.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class OverlayPanel;
class OverlaySteuerung;
class Uhr;
class Wecker;

// The floating overlay through which the user follows every dictation and edit: it comes up when a
// run starts, shows phase, level and word count, carries hints with an optional button, and fades
// out after the run or after a hint's time. It never takes the keyboard focus.
//
// This is the window's state, rules, timers and choreography; the panel that draws it is installed
// by the application (`anbinden`) and created at the first fade-in. It learns the controller's phase
// only through `phaseMelden`, which the shortcut actions call with every published value; phases
// and hints are handled in the order they were made (`Meldungsfolge`). One shared instance for the
// process; tests make their own on a test clock. Main thread; all timers run on the instance's
// clock and die with it.
class OverlayFenster : public QObject {
    Q_OBJECT
public:
    // One hint as it was asked for.
    struct Hinweis {
        QString text;
        HinweisArt art = HinweisArt::info;
        std::optional<OverlayAktion> aktion;
        // Set for a hint that removes itself after this many seconds.
        std::optional<double> sekunden;
    };

    using PanelFabrik = std::function<std::unique_ptr<OverlayPanel>(OverlayFenster&)>;
    // What the application hands over; each piece may be missing.
    struct Anbindung {
        // The controller as the overlay reads it; without it the last phase handed to `phase`
        // stands for the controller's, and the job is a dictation without discard question.
        OverlaySteuerung* steuerung = nullptr;
        // Makes the panel at the first fade-in; without it nothing is drawn.
        PanelFabrik panelFabrik;
        // The desktop's request for reduced motion; without it motion is on.
        std::function<bool()> ruhigeAnzeige;
    };

    static constexpr int breite = 400;
    static constexpr std::chrono::milliseconds geburtDauer{280};
    static constexpr std::chrono::milliseconds fliegtDauer{120};
    static constexpr std::chrono::milliseconds zerfallDauer{200};
    static constexpr std::chrono::milliseconds einblendDauer{120};
    static constexpr std::chrono::milliseconds ausblendDauer{180};
    static constexpr std::chrono::milliseconds fertigHalten{800};
    static constexpr std::chrono::milliseconds infoDauer{1200};
    // The longest a hint stays on its own; a failed run's hint stays that long whatever its length,
    // unless the user acts on it first.
    static constexpr std::chrono::milliseconds laengsteHaltezeit{10000};
    // A young choreography holds the fade-out back, retrying at this pace.
    static constexpr std::chrono::milliseconds choreoSchonzeit{700};
    static constexpr std::chrono::milliseconds ausblendWiederholung{50};

    static OverlayFenster& shared();
    explicit OverlayFenster(Uhr& uhr, QObject* parent = nullptr);
    ~OverlayFenster() override;

    // Installs the controller, the panel and the motion setting (the application at start-up).
    void anbinden(Anbindung anbindung);
    // Whether a hint can reach the screen now: a panel is installed (or made) and able to show.
    // Without it, the caller may tell the user another way.
    bool anzeigbar() const;

    // A phase as the controller published it: handled on a later turn of the event loop, after
    // what was told before it and before the hints made after it.
    void phaseMelden(const MacDiktatPhase& neu);
    // Handles every phase the controller publishes, also a repeated one, at once.
    void phase(const MacDiktatPhase& neu);
    // The three hint entries wait behind the phases still to be handled (see `phaseMelden`).
    //
    // Shows a hint of the given kind, with a button when an action is given (none clears an
    // earlier button). Outside a run the overlay hides after the hint's time.
    void hinweis(const QString& text, HinweisArt art, std::optional<OverlayAktion> aktion = std::nullopt);
    // Shows an information hint and takes only the hint line down again after `sekunden`.
    void hinweis(const QString& text, double sekunden);
    // Takes the hint line down when it still shows `text` (a later hint has not replaced it), in
    // order with the hints and phases before it.
    void hinweisZuruecknehmen(const QString& text);
    // An information hint for 1.2 s, ignored during a plain dictation unless `erzwingen`.
    void info(const QString& text, bool erzwingen);
    // A warning about the program's own data (settings or history not saved, files put aside). It
    // does not take a shown hint's button away (a rescued recording to show): it joins that hint,
    // so the user reads both and keeps the button; otherwise it is shown as `hinweis` shows it.
    void warnungBeifuegen(const QString& text);
    // The view calls this after a hint button's action ran.
    void nachHinweisAktion();
    // Lays the panel out again once the view has updated; many requests in one turn give one layout.
    void nachzugPlanen();

    // The button the overlay attaches to the next error phase; that phase consumes it.
    std::optional<OverlayAktion> naechsterFehlerKnopf;
    // The state the view shows.
    OverlayZustand zustand;
    // The caret rectangle of the last paste target, in Qt's global coordinates; one delivery only.
    std::optional<QRectF> zustellort;

    // How long a hint stays: 4 s without text; its characters / 25, within 4 to 10 s; 10 s with a
    // button.
    static std::chrono::milliseconds hinweisDauer(const std::optional<QString>& text, bool mitAktion);

    // ---- Inspection (tests, diagnosis) ----
    // The hint shown now, none when none is shown.
    std::optional<Hinweis> aktuellerHinweis() const;
    // The last `verlaufGrenze` hints asked for and shown since the start (or the last
    // `verlaufLeeren`), oldest first; older ones drop out, so a long-running program holds no more.
    static constexpr qsizetype verlaufGrenze = 100;
    const QList<Hinweis>& verlauf() const { return m_verlauf; }
    void verlaufLeeren();
    // Presses the button of the hint shown now, as the view does; false without one.
    bool aktionAusloesen();
    // The last phase handed to `phase`.
    const MacDiktatPhase& aktuellePhase() const { return m_phase; }
    OverlayPanel* panel() const { return m_panel.get(); }
    const std::optional<QRectF>& anker() const { return m_anker; }
    bool warAktiv() const { return m_warAktiv; }
    bool ausblendenGeplant() const { return m_ausblendTask != nullptr; }
    BlasenQuittung& quittung() { return m_quittung; }
    Uhr& uhr() const { return m_uhr; }

Q_SIGNALS:
    void hinweisGeaendert();
    void phaseGeaendert();

private:
    // Phase rules.
    void beschaeftigt(const MacDiktatPhase& p);
    void bereitGeworden();
    void fertigGeworden();
    void fehlerGeworden(const MacDiktatPhase& p);

    void hinweisJetzt(const QString& text, HinweisArt art, std::optional<OverlayAktion> aktion);
    void hinweisJetzt(const QString& text, double sekunden);
    void infoJetzt(const QString& text, bool erzwingen);
    void warnungBeifuegenJetzt(const QString& text);
    void hinweisZeigen(const QString& text, HinweisArt art, std::optional<OverlayAktion> aktion,
                       std::optional<double> sekunden);
    void hinweisAusblendenNach(std::chrono::milliseconds nach);
    void hinweisZeileNach(const QString& text, std::chrono::milliseconds nach);
    void hinweisZeileLeeren(const QString& text);
    MacDiktatPhase controllerPhase() const;
    std::chrono::milliseconds aktuelleHinweisDauer() const;

    // The panel (OverlayFensterAnzeige.cpp).
    void panelBereitstellen();
    void einblenden();
    void ausblenden();
    void ausblendenNach(std::chrono::milliseconds nach);
    void ausblendenAbbrechen();
    void nachAusblenden();
    void choreoStarten(Choreo c, std::chrono::milliseconds dauer);
    void choreoBeenden();
    void anordnen();
    void mausEinstellen();

    Uhr& m_uhr;
    Anbindung m_anbindung;
    QPointer<OverlaySteuerung> m_steuerung;
    std::unique_ptr<OverlayPanel> m_panel;
    BlasenQuittung m_quittung;
    std::optional<QRectF> m_anker;
    std::unique_ptr<Wecker> m_ausblendTask;
    bool m_warAktiv = false;
    std::optional<std::chrono::nanoseconds> m_choreoSeit;
    std::unique_ptr<Wecker> m_choreoTask;
    bool m_nachzugGeplant = false;

    MacDiktatPhase m_phase;
    QList<Hinweis> m_verlauf;
    // The seconds of the `sekunden` form of the hint shown now.
    std::optional<double> m_hinweisSekunden;
    // Speaks for the overlay while no panel can show it.
    OverlayErsatz m_ersatz;
    Meldungsfolge m_folge{this};
};
