// The interface's meta-object code (its signals), compiled with its folder's library.
#include "Sprachmodell.h"

#include "moc_Sprachmodell.cpp"
