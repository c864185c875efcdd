/*
 * Serves the overlay's queries from public fields and writes its commands as strings into one
 * list, so a test compares the calls and their order in one step. Commands change no other field:
 * after verwerfen the phase stays until the test writes phaseWert. Writing a field is silent; the
 * signals come from melden and liveTextSetzen.
 */
#pragma once

#include "overlay/OverlaySteuerung.h"

#include <QStringList>

// The controller as the overlay sees it, with values the test sets and a record of what the
// overlay's buttons asked. `melden` sends the change signals after the test changed values.
class TestOverlaySteuerung final : public OverlaySteuerung {
    Q_OBJECT
public:
    MacDiktatPhase phaseWert;
    QString liveTextWert;
    DiktatAuftrag auftragWert;
    std::optional<int> rueckfrage;
    std::optional<MacDiktatController::LaufModus> laufModusWert;
    bool verbraucht = false;
    MacMotor motor = MacMotor::appleLokal;
    QList<ModusRad::Speiche> speichenWert;
    QStringList gerufen;

    MacDiktatPhase phase() const override { return phaseWert; }
    QString liveText() const override { return liveTextWert; }
    DiktatAuftrag auftrag() const override { return auftragWert; }
    std::optional<int> rueckfrageSekunden() const override { return rueckfrage; }
    std::optional<MacDiktatController::LaufModus> laufModus() const override { return laufModusWert; }
    bool laufModusVerbraucht() const override { return verbraucht; }
    MacMotor laufenderMotor() const override { return motor; }

    void abbrechen(bool bestaetigt) override
    {
        // The flag is part of the entry, so a call with the wrong argument fails the comparison.
        gerufen.append(bestaetigt ? QStringLiteral("abbrechen(true)") : QStringLiteral("abbrechen(false)"));
    }
    void verwerfen(bool mitMeldung) override
    {
        gerufen.append(mitMeldung ? QStringLiteral("verwerfen(true)") : QStringLiteral("verwerfen(false)"));
    }
    void rueckfrageBeenden() override { gerufen.append(QStringLiteral("rueckfrageBeenden")); }
    QList<ModusRad::Speiche> speichen() const override { return speichenWert; }
    void modusWaehlen(const QString& kennung) override { gerufen.append(QStringLiteral("waehlen:") + kennung); }

    // Sends all four signals whichever value changed. Set every field first, as a receiver of the
    // first signal may already read the others. The live text is not covered here.
    void melden()
    {
        Q_EMIT phaseGeaendert();
        Q_EMIT auftragGeaendert();
        Q_EMIT rueckfrageGeaendert();
        Q_EMIT laufModusGeaendert();
    }
    void liveTextSetzen(const QString& text)
    {
        // Stored before the signal, so a receiver calling liveText() gets the new text.
        liveTextWert = text;
        Q_EMIT liveTextGeaendert();
    }
};
