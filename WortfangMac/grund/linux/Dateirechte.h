#pragma once

#include <QString>

// File modes of the folders the program keeps for itself (data, settings, state, cache, runtime):
// owner only. Callable from any thread; every call works on the file system at the moment of the
// call and never fails towards the caller.
namespace Dateirechte {

// Creates the missing levels of `ordner` (each with 0700), narrows it to 0700 when it is wider
// (an older version's folder: then everything in it is narrowed too, once) and gives it a default
// ACL of owner-only entries. With that ACL the kernel creates every later file in it 0600 and every
// folder 0700, whatever the umask and whichever code writes there. False when the folder cannot be
// made.
bool privatAnlegen(const QString& ordner);

// Gives `ordner` the owner-only default ACL; false where the file system has no ACLs (the explicit
// modes of our own writers still hold there).
bool privatVorgabeSetzen(const QString& ordner);

// `ordner` and every folder below it 0700, every file in it without group and other bits.
void verengen(const QString& ordner);

// The mode bits (07777) of a path, without following a last symbolic link; -1 when it is missing.
int modus(const QString& pfad);

} // namespace Dateirechte
