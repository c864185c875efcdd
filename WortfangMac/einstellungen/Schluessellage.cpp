#include "einstellungen/Schluessellage.h"

#include "grund/Einstellungen.h"
#include "grund/Keychain.h"
#include "politur/CleanupService.h"

Schluessellage Schluessellage::lesen()
{
    return {!Einstellungen::openAISchluessel().value_or(QString()).isEmpty(),
            !CleanupService::aktuellerSchluessel().isEmpty(),
            Keychain::abfragen(Keychain::cloudKonto()).unbekannt() ||
                Keychain::abfragen(Keychain::cleanupKonto()).unbekannt()};
}
