#pragma once

#include "overlay/OverlayPanel.h"

#include <QWidget>

#include <memory>

class OverlayFenster;
class OverlaySteuerung;
class OverlayView;
class QPropertyAnimation;
class QuittungsLeiste;

// The floating overlay panel on the desktop: a frameless window outside the window manager's stacking, above all
// others (full-screen ones included), on every workspace, with a transparent background (an opaque ground while no
// compositor runs), that never takes the keyboard focus (a panel that did would make the paste land in it) and lets
// clicks through while it shows no button. It hosts the overlay view at a width of 400 and the confirmation bar's own
// window. Made by the overlay window at its first fade-in, kept for the process. Main thread.
class OverlayPanelFenster final : public QWidget, public OverlayPanel {
    Q_OBJECT
public:
    OverlayPanelFenster(OverlayFenster& fenster, OverlaySteuerung& steuerung);
    ~OverlayPanelFenster() override;

    // Hands the shared overlay its panel, the shared controller and the desktop's motion setting
    // (once, at start-up).
    static void installieren();

    OverlayView* ansicht() const { return m_ansicht; }
    QuittungsLeiste* leiste() const { return m_leiste.get(); }
    bool mausWirdDurchgelassen() const { return m_durchlassen; }
    // Drawn on an opaque ground: no compositor ran when the panel last came forward.
    bool deckend() const { return m_deckend; }

    bool kannZeigen() const override;
    bool sichtbar() const override { return isVisible(); }
    void vorholen() override;
    void wegnehmen() override;
    double deckkraft() const override { return windowOpacity(); }
    void deckkraftAnimieren(double ziel, std::chrono::milliseconds dauer, Fertig fertig) override;
    std::optional<QRectF> bildschirmUnterMaus() const override;
    double passendeHoehe(int breite) const override;
    QRectF rahmen() const override { return QRectF(geometry()); }
    void rahmenSetzen(const QRectF& rahmen) override;
    void mausDurchlassen(bool durchlassen) override;
    QList<QRectF> bildschirme() const override;
    void leisteZeigen(const QRectF& rahmen) override;
    void leisteAusblenden(std::chrono::milliseconds dauer, Fertig fertig) override;
    void leisteEntfernen() override;

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    OverlayView* m_ansicht;
    QPropertyAnimation* m_deckkraft;
    Fertig m_fertig;
    bool m_durchlassen = true;
    bool m_deckend = false;
    std::unique_ptr<QuittungsLeiste> m_leiste;
};
