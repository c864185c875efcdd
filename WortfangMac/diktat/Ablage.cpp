// The interface's meta-object code (its signals), compiled with its folder's library.
#include "Ablage.h"

#include "moc_Ablage.cpp"
