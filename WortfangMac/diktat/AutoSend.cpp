#include "diktat/AutoSend.h"

#include "grund/UserDefaults.h"

namespace AutoSend {

bool aktiv(DictationMode modus)
{
    if (modus != DictationMode::aiPrompt)
        return false;
    return UserDefaults::standard().boolean(QStringLiteral("autoSendPrompt"));
}

} // namespace AutoSend
