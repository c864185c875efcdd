#pragma once

#include "grund/DictationMode.h"

// The dictation tab of the settings window. For now only what the delivery reads of it.
class DiktatTab {
public:
    // Whether a text of this mode is sent with Return after the paste: only the AI-prompt mode, and
    // only while "autoSendPrompt" is on (missing means off).
    static bool autoSendAktiv(DictationMode modus);
};
