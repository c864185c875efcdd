// The interface's meta-object code (its signals), compiled with its folder's library.
#include "Arbeitsplatz.h"

#include "moc_Arbeitsplatz.cpp"
