#pragma once

#include "audio/TranscriberError.h"

#include <QString>

#include <optional>

// Why the on-device recogniser or its speech assets failed: one of the recogniser's own cases, or
// a failure of the layer below it (download, checksum, disk, decoder), carried with its own text.
// The controller shows `beschreibung()`; it can tell the three own cases apart through `fall`.
struct ErkennerFehler {
    std::optional<TranscriberError> fall;
    QString plattformText; // only without `fall`

    static ErkennerFehler aus(TranscriberError f) { return ErkennerFehler{f, {}}; }
    static ErkennerFehler plattform(const QString& text) { return ErkennerFehler{std::nullopt, text}; }

    QString beschreibung() const { return fall ? ::beschreibung(*fall) : plattformText; }
    bool operator==(const ErkennerFehler&) const = default;
};
