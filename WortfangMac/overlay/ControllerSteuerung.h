#pragma once

#include "overlay/OverlaySteuerung.h"

#include <QPointer>

// The overlay's view of the shared dictation controller: its published state passed through, its
// discard operations, and the mode wheel on it. Lives as long as the controller (a child of it).
// Main thread.
class ControllerSteuerung final : public OverlaySteuerung {
    Q_OBJECT
public:
    explicit ControllerSteuerung(MacDiktatController& controller);

    MacDiktatPhase phase() const override { return m_controller.phase(); }
    QString liveText() const override { return m_controller.liveText(); }
    DiktatAuftrag auftrag() const override { return m_controller.auftrag(); }
    std::optional<int> rueckfrageSekunden() const override;
    std::optional<MacDiktatController::LaufModus> laufModus() const override { return m_controller.laufModus(); }
    bool laufModusVerbraucht() const override { return m_controller.laufModusVerbraucht(); }
    MacMotor laufenderMotor() const override { return m_controller.laufenderMotor(); }

    void abbrechen(bool bestaetigt) override { m_controller.abbrechen(bestaetigt); }
    void verwerfen(bool mitMeldung) override { m_controller.verwerfen(mitMeldung); }
    void rueckfrageBeenden() override { m_controller.rueckfrageBeenden(); }

    QList<ModusRad::Speiche> speichen() const override { return ModusRad::grundSpeichen(); }
    void modusWaehlen(const QString& kennung) override { ModusRad::waehlen(kennung, m_controller); }

private:
    MacDiktatController& m_controller;
};
