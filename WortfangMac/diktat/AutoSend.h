#pragma once

#include "grund/DictationMode.h"

namespace AutoSend {

// Whether a text of this mode is sent with Return after the paste: only the AI-prompt mode, and
// only while "autoSendPrompt" is on (missing means off). The delivery reads it; the settings' tab
// shows the same rule.
bool aktiv(DictationMode modus);

} // namespace AutoSend
