#pragma once

#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

class WhisperMac;

// What the settings read of the Whisper engine at one moment: the status rows, the model cards and
// the engine's readiness are computed from this value, so their rules can be checked without an
// engine.
struct WhisperLage {
    QMap<QString, double> downloadFortschritt; // variant id -> fraction 0..1, while it downloads
    QString gewaehlteVariante;
    std::optional<QString> ladendeVariante;
    QSet<QString> vorhandeneVarianten;
    bool bereit = false;     // a model is loaded and it is the chosen one
    bool ladefehler = false; // the last load failed (lastLoadError)
    bool fehlschlag = false; // an earlier load failed (letzterFehlschlag)

    static WhisperLage von(const WhisperMac& whisper);
};
