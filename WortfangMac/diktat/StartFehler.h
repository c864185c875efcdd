#pragma once

#include "audio/AudioSource.h"

#include <QString>

// Why a dictation's start failed: the recogniser or its assets, the right to record, the microphone
// source, the fallback engine, a sound server that is missing or does not answer, or no microphone
// on it. For the last two the user text of the error itself says what to do.
struct StartFehler {
    enum class Art { erkenner, mikrofonZugriff, audioQuelle, audioMotor, tonserver, keinMikrofon };
    Art art = Art::erkenner;
    QString beschreibung; // the user text of the error itself
    QString protokoll;    // the error as log lines show it
    static StartFehler ausQuelle(const AudioStartFehler& fehler);
};
