/*
 * Checks the mode first, so the stored switch is read only for `aiPrompt`.
 */
#include "diktat/AutoSend.h"

#include "grund/Einstellungsschluessel.h"

namespace AutoSend {

bool aktiv(DictationMode modus)
{
    if (modus != DictationMode::aiPrompt)
        return false;
    return Einstellung::autoSendPrompt.lesen();
}

} // namespace AutoSend
