// The interface's meta-object code (its signals), compiled with its folder's library.
#include "WhisperLadung.h"

#include "moc_WhisperLadung.cpp"
