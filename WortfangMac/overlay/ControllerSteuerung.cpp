/*
 * Forwards the controller's change signals to the overlay's interface, while values are read from
 * the controller when asked for.
 */
#include "overlay/ControllerSteuerung.h"

ControllerSteuerung::ControllerSteuerung(MacDiktatController& controller)
    : OverlaySteuerung(&controller)
    , m_controller(controller)
{
    connect(&controller, &MacDiktatController::phaseGeaendert, this, &OverlaySteuerung::phaseGeaendert);
    connect(&controller, &MacDiktatController::liveTextGeaendert, this, &OverlaySteuerung::liveTextGeaendert);
    connect(&controller, &MacDiktatController::auftragGeaendert, this, &OverlaySteuerung::auftragGeaendert);
    connect(&controller, &MacDiktatController::abbruchRueckfrageGeaendert, this,
            &OverlaySteuerung::rueckfrageGeaendert);
    connect(&controller, &MacDiktatController::laufModusGeaendert, this, &OverlaySteuerung::laufModusGeaendert);
    // Both the run's mode and its used-up state arrive as `laufModusGeaendert`, so a receiver has
    // to read both again to learn which one changed.
    connect(&controller, &MacDiktatController::laufModusVerbrauchtGeaendert, this,
            &OverlaySteuerung::laufModusGeaendert);
}

std::optional<int> ControllerSteuerung::rueckfrageSekunden() const
{
    const auto& frage = m_controller.abbruchRueckfrage();
    // Without an open question there is no number at all, which differs from 0 seconds left.
    return frage ? std::optional<int>(frage->sekunden) : std::nullopt;
}

#include "moc_ControllerSteuerung.cpp"
