#pragma once

#include <QString>

#include <tl/expected.hpp>

#include <optional>

// The file work behind the folders where the controller keeps recordings: a recording moved in
// under a name of its own, never over another file, and the oldest ones thinned out. Plain file
// operations on the calling thread (the main thread); nothing here logs.
namespace Aufnahmeablage {

// Moves `quelle` to `ziel`, replacing `ziel` only once the new content lies complete beside it; a
// move to another file system copies and drops the source only when the copy is complete. On
// failure the source and any earlier `ziel` stay as they were; the error text.
std::optional<QString> verschieben(const QString& quelle, const QString& ziel);

// Moves `aufnahme` into `ordner` (made private when missing) as "<basis>.m4a", or as "<basis>-2.m4a",
// "<basis>-3.m4a" … when that name is taken. The new path, or the error text (the recording then
// stays where it was).
tl::expected<QString, QString> ablegen(const QString& aufnahme, const QString& ordner, const QString& basis);

// Deletes the oldest ".m4a" files of `ordner` (by modification time) while more than `hoechstens`
// remain; `schonen` is never one of them. Other files stay; errors are ignored.
void ausduennen(const QString& ordner, int hoechstens, const QString& schonen = QString());

} // namespace Aufnahmeablage
