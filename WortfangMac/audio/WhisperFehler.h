#pragma once

#include <QString>

// A failure of the Whisper engine's load or transcription. A cancellation is an outcome of its
// own: it is never shown and never stored as the load's error.
struct WhisperFehler {
    QString domaene = QStringLiteral("WhisperMac");
    int code = 0;
    QString beschreibung;
    bool abgebrochen = false;
    // What went wrong with a download, in the user's words (ModellDownload::ursache); else empty.
    QString ursache;

    static WhisperFehler abbruch()
    {
        return WhisperFehler{QStringLiteral("WhisperMac"), 0, QStringLiteral("Abgebrochen"), true, {}};
    }
    // A load that has not finished after its deadline.
    static WhisperFehler haengt()
    {
        return WhisperFehler{QStringLiteral("WhisperMac"),
                             408,
                             QStringLiteral("Whisper-Modell-Laden hängt (über 10 Minuten)"),
                             false,
                             {}};
    }
    static WhisperFehler mit(int code, const QString& text)
    {
        return WhisperFehler{QStringLiteral("WhisperMac"), code, text, false, {}};
    }

    bool operator==(const WhisperFehler&) const = default;
};
