#include "einstellungen/DiktatTab.h"

#include "grund/UserDefaults.h"

bool DiktatTab::autoSendAktiv(DictationMode modus)
{
    if (modus != DictationMode::aiPrompt)
        return false;
    return UserDefaults::standard().boolean(QStringLiteral("autoSendPrompt"));
}
