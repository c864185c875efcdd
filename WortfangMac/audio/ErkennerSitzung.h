#pragma once

#include "audio/EingabeStrom.h"
#include "audio/ErkennerFehler.h"
#include "grund/Abbruch.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <tl/expected.hpp>

#include <functional>
#include <memory>

// One analysis of the on-device recogniser for one language: it reads an input stream until the
// stream ends and delivers volatile and final results. Made by SprachErkenner::sitzung, owned by
// one TranscriptionRun, used from the run's thread; results arrive on the session's own thread.
// Destroying a session stops its work without waiting for more than the step under way.
class ErkennerSitzung {
public:
    struct Ergebnis {
        QString text;
        bool endgueltig = false; // a final result follows what was settled before; a volatile one
                                 // replaces the previous volatile one
        bool operator==(const Ergebnis&) const = default;
    };
    // Called in order on the session's thread, never under a lock of the session.
    using ErgebnisRueckruf = std::function<void(const Ergebnis&)>;

    virtual ~ErkennerSitzung() = default;

    // Primes the analysis with contextual strings (words the speaker is likely to use).
    virtual QCoro::Task<tl::expected<void, ErkennerFehler>> kontextSetzen(QStringList begriffe) = 0;
    // Starts analysing `eingabe`; returns once the analysis runs.
    virtual QCoro::Task<tl::expected<void, ErkennerFehler>> starten(std::shared_ptr<EingabeStrom> eingabe,
                                                                    ErgebnisRueckruf ergebnis) = 0;
    // After the input has ended: analyses what is left, delivers the last results and ends them.
    // A cancelled token stops the results and returns at once.
    virtual QCoro::Task<tl::expected<void, ErkennerFehler>> abschliessen(Abbruch abbruch) = 0;
    // Ends the results without waiting; a delivery already under way may still complete.
    virtual void ergebnisseAbbrechen() = 0;
};
