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
    // The speech model is not on this machine yet (and was not to be downloaded now).
    bool modellFehlt = false;
    // Why the speech model could not be fetched, in the user's words ("keine Verbindung zum
    // Download-Server"); empty for every other failure.
    QString modellGrund;

    static ErkennerFehler aus(TranscriberError f) { return ErkennerFehler{f, {}, false, {}}; }
    static ErkennerFehler plattform(const QString& text) { return ErkennerFehler{std::nullopt, text, false, {}}; }
    // The speech model is missing; `grund`: why its last download failed, when one did.
    static ErkennerFehler ohneModell(const QString& grund = {});
    // The download of the speech model failed for `grund`: the description names the ways on.
    static ErkennerFehler modellNichtGeladen(const QString& grund);

    // Whether the description offers the cloud recognition with a key of the user's own as a way on.
    bool bietetCloudAn() const { return !fall && !modellFehlt && !modellGrund.isEmpty(); }
    // The same failure told to a user whose key for the cloud recognition is stored while another
    // engine is chosen: the way on is to choose the cloud engine, not to enter a key.
    ErkennerFehler mitHinterlegtemSchluessel() const;

    QString beschreibung() const { return fall ? ::beschreibung(*fall) : plattformText; }
    // The same for one status line: without the ways on.
    QString kurztext() const;
    bool operator==(const ErkennerFehler&) const = default;
};
