/*
 * Condenses the stored keys into three yes-or-no answers, where a missing and an empty key count
 * alike.
 */
#include "einstellungen/Schluessellage.h"

#include "grund/Einstellungen.h"
#include "politur/CleanupService.h"

Schluessellage Schluessellage::lesen()
{
    return {!Einstellungen::openAISchluessel().value_or(QString()).isEmpty(),
            !CleanupService::aktuellerSchluessel().isEmpty(), CleanupService::schluesselUnlesbar()};
}
