#pragma once

#include "diktat/MacDiktatPhase.h"
#include "overlay/OverlayErsatz.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

// The kind of a hint.
enum class HinweisArt { warnung, info };

// A button of a hint: its title and what it does when pressed (main thread).
struct OverlayAktion {
    QString titel;
    std::function<void()> ausfuehren;
};

// The overlay's observable state. `pegel` is the level meter (0 to 1); a level above 0 is also
// kept as the last deflection.
class OverlayZustand : public QObject {
    Q_OBJECT
    Q_PROPERTY(float pegel READ pegel WRITE setPegel NOTIFY pegelGeaendert)
public:
    using QObject::QObject;

    float pegel() const { return m_pegel; }
    float letzterAusschlag() const { return m_letzterAusschlag; }
    void setPegel(float pegel);

Q_SIGNALS:
    void pegelGeaendert(float pegel);

private:
    float m_pegel = 0;
    float m_letzterAusschlag = 0;
};

// The floating overlay's one instance: hints with their kinds and buttons, the level meter and the
// place of the last paste. This is its state only; the panel that shows it is drawn elsewhere.
// Main thread.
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

    static OverlayFenster& shared();

    // Shows a hint of the given kind, with a button when an action is given.
    void hinweis(const QString& text, HinweisArt art, std::optional<OverlayAktion> aktion = std::nullopt);
    // Shows an information hint and removes it again after `sekunden`.
    void hinweis(const QString& text, double sekunden);
    // Shows an information hint unless `erzwingen` is false and a dictation is running.
    void info(const QString& text, bool erzwingen);

    // The hint shown now, none when none is shown.
    std::optional<Hinweis> aktuellerHinweis() const { return m_aktuell; }
    // Every hint asked for since the start (or the last `verlaufLeeren`), oldest first.
    const QList<Hinweis>& verlauf() const { return m_verlauf; }
    void verlaufLeeren();
    // Presses the button of the hint shown now; false without one.
    bool aktionAusloesen();

    // Takes over the controller's phase; called for every distinct phase value, in order.
    void phase(const MacDiktatPhase& neu);
    const MacDiktatPhase& aktuellePhase() const { return m_phase; }

    // The button the overlay attaches to the next error phase.
    std::optional<OverlayAktion> naechsterFehlerKnopf;
    // The level meter and the other observable state.
    OverlayZustand zustand;
    // Where the last text was pasted (caret bounds in Qt's global coordinates); none at first.
    std::optional<QRectF> zustellort;
    // Whether an overlay panel is installed and can show a hint now; set by the application with
    // the panel. Unset or false: warnings and failed phases go out as desktop notifications.
    std::function<bool()> panelZeigtAn;

Q_SIGNALS:
    void hinweisGeaendert();
    void phaseGeaendert();

private:
    OverlayFenster() = default;
    void zeigen(Hinweis hinweis);

    std::optional<Hinweis> m_aktuell;
    QList<Hinweis> m_verlauf;
    quint64 m_generation = 0;
    MacDiktatPhase m_phase;
    OverlayErsatz m_ersatz;
};
