#pragma once

#include "audio/AudioSource.h"

#include <QString>

// Why a dictation's start failed: the recogniser or its assets, the right to record, the microphone
// source, the fallback engine, or no sound server at all.
struct StartFehler {
    enum class Art { erkenner, mikrofonZugriff, audioQuelle, audioMotor, tonserver };
    Art art = Art::erkenner;
    QString beschreibung; // the user text of the error itself
    QString protokoll;    // the error as log lines show it
    static StartFehler ausQuelle(const AudioStartFehler& fehler);
};
