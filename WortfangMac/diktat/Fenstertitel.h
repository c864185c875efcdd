#pragma once

#include <QString>

// Window titles that differ only in an unread counter in parentheses ("Posteingang (3)" against
// "Posteingang (12+)") or in runs of white space count as the same title.
namespace Fenstertitel {

// For comparing two snapshots of one target: a counter is one or more number characters of any
// script, optionally followed by "+".
QString fuerVergleich(const QString& titel);
// For the context's title hash: a counter is one or more decimal digits, optionally followed by "+".
QString fuerHash(const QString& titel);
// A hash of `fuerHash(titel)`, stable for the life of the process (never stored).
qint64 hash(const QString& titel);

} // namespace Fenstertitel
