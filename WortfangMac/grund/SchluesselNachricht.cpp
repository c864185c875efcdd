/*
 * Drops the remembered keys before signalling, because directly connected listeners run during the
 * emit.
 */
#include "grund/SchluesselNachricht.h"

#include "grund/Keychain.h"

SchluesselNachricht& SchluesselNachricht::shared()
{
    static SchluesselNachricht nachricht;
    return nachricht;
}

void SchluesselNachricht::senden()
{
    Keychain::vergessen();
    Q_EMIT wortfangSchluesselGeaendert();
}

#include "moc_SchluesselNachricht.cpp"
