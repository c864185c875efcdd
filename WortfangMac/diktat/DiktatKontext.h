#pragma once

#include "diktat/MacZielApp.h"
#include "textregeln/ModusAutomatik.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// What kind of program a dictation goes to and where its text comes from: captured once at the
// start of each dictation, kept by the controller for the run and handed to the delivery, which
// joins e-mail pieces of the same target and writes the origin line of a transcript entry.
struct DiktatKontext {
    std::optional<QString> bundleID;
    ModusAutomatik::Kategorie kategorie = ModusAutomatik::Kategorie::sonst;
    // Hash of the normalised window title; compared only within one process run.
    std::optional<qint64> titelHash;
    // "Name" or "Name — Fenstertitel" for the transcript file.
    std::optional<QString> herkunft;
    bool automatikAn = false;

    friend bool operator==(const DiktatKontext&, const DiktatKontext&) = default;

    // Reads the window title only when the origin line or the browser-tab detection needs it, the
    // session allows reading and no password field holds the keyboard. Main thread; never fails.
    static QCoro::Task<DiktatKontext> erfassen(std::optional<MacZielApp> app);
};
