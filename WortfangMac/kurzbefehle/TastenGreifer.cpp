// The interface's meta-object code (its signals), compiled with its folder's library.
#include "TastenGreifer.h"

#include "moc_TastenGreifer.cpp"
