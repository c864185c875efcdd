#include "politur/CleanupService.h"

#include "grund/Einstellungen.h"
#include "grund/Keychain.h"

QStringList CleanupService::aktuellerSchluessel()
{
    Keychain::migrieren();
    QStringList schluessel;
    const QString cleanup = Keychain::lesen(Keychain::cleanupKonto()).value_or(QString());
    if (!cleanup.isEmpty() && !Einstellungen::istElevenLabsSchluessel(cleanup))
        schluessel.append(cleanup);
    const QString cloud = Keychain::lesen(Keychain::cloudKonto()).value_or(QString());
    if (cloud != cleanup && (Einstellungen::istOpenAISchluessel(cloud) || Einstellungen::istGoogleSchluessel(cloud)))
        schluessel.append(cloud);
    return schluessel;
}
