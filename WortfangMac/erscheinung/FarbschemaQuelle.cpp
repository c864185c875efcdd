// The interface's meta-object code (its signals), compiled with its folder's library.
#include "FarbschemaQuelle.h"

#include "moc_FarbschemaQuelle.cpp"
