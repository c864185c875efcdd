#pragma once

#include "audio/ErkennerFehler.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <tl/expected.hpp>

#include <functional>
#include <memory>

// What still has to be installed before the recogniser can serve a language.
class Installationsauftrag {
public:
    virtual ~Installationsauftrag() = default;
    // Fraction completed, 0 to 1, reported on any thread while the installation runs.
    using Fortschritt = std::function<void(double anteil)>;
    virtual QCoro::Task<tl::expected<void, ErkennerFehler>> herunterladenUndInstallieren(Fortschritt fortschritt) = 0;
    // Why the last download of these assets failed, in the user's words; empty when none failed,
    // or while a new one runs.
    virtual QString letzterFehlgrund() const { return {}; }
};

// The recogniser's speech assets and the languages reserved for this application, at most
// `maximaleReservierungen()` at once. Used from the main thread.
class SprachInventar {
public:
    virtual ~SprachInventar() = default;

    // The installation a language still needs; nullptr when everything is in place.
    virtual QCoro::Task<tl::expected<std::shared_ptr<Installationsauftrag>, ErkennerFehler>>
    installationsauftrag(QString tag) = 0;
    // BCP 47 tags, in the inventory's order.
    virtual QCoro::Task<QStringList> reservierteSprachen() = 0;
    virtual int maximaleReservierungen() const = 0;
    // Whether the reservation was made (the callers do not look at it).
    virtual QCoro::Task<tl::expected<bool, ErkennerFehler>> reservieren(QString tag) = 0;
    // True when the reservation was given up.
    virtual QCoro::Task<bool> freigeben(QString tag) = 0;
};
