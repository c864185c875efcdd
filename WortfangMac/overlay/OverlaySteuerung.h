#pragma once

#include "diktat/DiktatAuftrag.h"
#include "diktat/MacDiktatController.h"
#include "diktat/MacDiktatPhase.h"
#include "modi/ModusRad.h"
#include "politur/MacMotor.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// What the overlay reads of the dictation controller and asks of it: its published state, the
// discard operations of the overlay's buttons and the mode wheel's spokes. `ControllerSteuerung`
// serves the shared controller; view tests set the values of a double. Main thread.
class OverlaySteuerung : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~OverlaySteuerung() override = default;

    virtual MacDiktatPhase phase() const = 0;
    virtual QString liveText() const = 0;
    virtual DiktatAuftrag auftrag() const = 0;
    // The recorded whole seconds of a pending discard question; none without one.
    virtual std::optional<int> rueckfrageSekunden() const = 0;
    virtual std::optional<MacDiktatController::LaufModus> laufModus() const = 0;
    virtual bool laufModusVerbraucht() const = 0;
    virtual MacMotor laufenderMotor() const = 0;

    // The overlay's "Verwerfen" button passes true.
    virtual void abbrechen(bool bestaetigt) = 0;
    virtual void verwerfen(bool mitMeldung) = 0;
    virtual void rueckfrageBeenden() = 0;

    // The mode wheel: the chips' spokes now, and a chip pressed.
    virtual QList<ModusRad::Speiche> speichen() const = 0;
    virtual void modusWaehlen(const QString& kennung) = 0;

    // The run's mode may still change: a dictation loading, recording or processing whose mode is
    // set and not yet taken over by the finish.
    bool laufModusAenderbar() const;

Q_SIGNALS:
    void phaseGeaendert();
    void liveTextGeaendert();
    void auftragGeaendert();
    void rueckfrageGeaendert();
    void laufModusGeaendert();
};
