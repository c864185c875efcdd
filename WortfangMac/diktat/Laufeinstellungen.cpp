/*
 * Gathers one run's settings, migrating the mode identifiers before the rules and the polishing
 * path are read.
 */
#include "diktat/Laufeinstellungen.h"

#include "grund/Einstellungen.h"
#include "grund/UserDefaults.h"

Laufeinstellungen Laufeinstellungen::lesen()
{
    Einstellungen::modusKennungenMigrieren();
    Laufeinstellungen e;
    e.regeln = Ersetzungsregel::laden(UserDefaults::standard());
    e.politurWeg = MacPolitur::aktuell();
    return e;
}
