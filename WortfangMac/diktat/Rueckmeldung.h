#pragma once

#include "diktat/Hinweisart.h"

#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

// What the dictation shows and opens for the user through the floors above it: the overlay's
// hints, level, delivery place and the button of the next error phase, whether a delivery
// confirmation bar shows, the microphone's system settings, whether the onboarding window holds the
// keyboard, and whether a tray host shows the tray menu (where the microphone is chosen). The application installs the
// real one at start-up; a missing piece does what a missing overlay does: nothing is shown, no bar asks for the caret,
// nothing opens, and the onboarding is not in front. Main thread.
struct Rueckmeldung {
    std::function<void(const QString& text, HinweisArt art, std::optional<OverlayAktion> aktion)> hinweis;
    // Takes a hint down again that no longer holds, unless a later one has replaced it.
    std::function<void(const QString& text)> hinweisZurueck;
    std::function<void(float pegel)> pegel;
    // The caret rectangle of the paste about to be sent, in Qt's global coordinates.
    std::function<void(const std::optional<QRectF>& ort)> zustellort;
    // The button the overlay attaches to the next error phase.
    std::function<void(std::optional<OverlayAktion> knopf)> naechsterFehlerKnopf;
    // Whether the delivery's confirmation shows a bar at the caret (only then is the caret read).
    std::function<bool()> bestaetigungsleiste;
    // Opens the desktop's sound settings, where the microphone is allowed.
    std::function<void()> mikrofonEinstellungenOeffnen;
    std::function<bool()> onboardingVorn;
    // Whether a tray host shows the tray menu; without one the program has no microphone menu, and
    // the recording follows the system's default input.
    std::function<bool()> infobereich;

    static const Rueckmeldung& shared();
    // The application's start-up (and test stands) put theirs in; a later call replaces it.
    static void installieren(Rueckmeldung rueckmeldung);

    // The calls, each doing nothing (or answering false) while its piece is missing.
    void hinweisZeigen(const QString& text, HinweisArt art, std::optional<OverlayAktion> aktion = std::nullopt) const;
    void hinweisZuruecknehmen(const QString& text) const;
    void pegelZeigen(float wert) const;
    void zustellortSetzen(const std::optional<QRectF>& ort) const;
    void fehlerKnopfSetzen(std::optional<OverlayAktion> knopf) const;
    bool leisteZeigt() const;
    void mikrofonOeffnen() const;
    bool onboardingIstVorn() const;
    bool infobereichDa() const;
};
