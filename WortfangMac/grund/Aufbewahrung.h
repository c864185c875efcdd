#pragma once

#include <QString>

class UserDefaults;

// Keeps a stored value that does not read cleanly before a writer replaces it, so that what a user
// or a newer version stored there is never destroyed by a save.
namespace Aufbewahrung {

// Copies the value stored under `schluessel` to `ziel`, or, when that key holds something else
// already, to `ziel` + "-2", "-3", … Nothing is copied when the value is kept under one of those
// keys already or nothing is stored. Returns the key of a new copy, else an empty text.
QString aufbewahren(UserDefaults& speicher, const QString& schluessel, const QString& ziel);

} // namespace Aufbewahrung
