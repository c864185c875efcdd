#pragma once

#include <QList>
#include <QRectF>

#include <chrono>
#include <functional>
#include <optional>

// What the overlay window asks of the floating panel that draws it, and of the confirmation bar's
// own small window. The application installs the real widgets (overlay/ansicht) through
// `OverlayFenster::anbinden`; tests install a double, or none. Without a panel the overlay keeps
// its state and timers but shows nothing: `OverlayFenster::anzeigbar` tells.
//
// All coordinates are Qt's global ones (origin at the top left of the virtual desktop, y downwards).
// The panel never takes the keyboard focus: a panel that did would let the paste land in it. Main
// thread.
class OverlayPanel {
public:
    using Fertig = std::function<void()>;

    virtual ~OverlayPanel() = default;

    // Whether the panel can show at all (a screen exists).
    virtual bool kannZeigen() const = 0;

    // Ordered in (also while fading out).
    virtual bool sichtbar() const = 0;
    // Sets the alpha to 0 and orders the panel in front of other windows, on every workspace,
    // without activating it.
    virtual void vorholen() = 0;
    // Orders the panel out.
    virtual void wegnehmen() = 0;
    virtual double deckkraft() const = 0;
    // Animates the alpha to `ziel`; `fertig` runs when the animation has run its course. A later
    // animation supersedes a running one, whose `fertig` is then dropped.
    virtual void deckkraftAnimieren(double ziel, std::chrono::milliseconds dauer, Fertig fertig) = 0;

    // The visible frame (without panels and docks) of the screen under the mouse pointer, else of the
    // primary screen; none without a screen.
    virtual std::optional<QRectF> bildschirmUnterMaus() const = 0;
    // The height the content asks for at this width; 0 or not finite when it cannot tell.
    virtual double passendeHoehe(int breite) const = 0;
    virtual QRectF rahmen() const = 0;
    virtual void rahmenSetzen(const QRectF& rahmen) = 0;
    // True: clicks go through the panel to the windows below it.
    virtual void mausDurchlassen(bool durchlassen) = 0;

    // The frames of all screens.
    virtual QList<QRectF> bildschirme() const = 0;
    // The confirmation bar: shown at once in its own window that takes neither focus nor clicks,
    // faded out, removed. Showing or removing the bar drops the `fertig` of a running fade.
    virtual void leisteZeigen(const QRectF& rahmen) = 0;
    virtual void leisteAusblenden(std::chrono::milliseconds dauer, Fertig fertig) = 0;
    virtual void leisteEntfernen() = 0;
};
