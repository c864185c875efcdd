#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The one diagnose log: "diagnose.log" (and the rotated "diagnose-alt.log") in the data folder.
// Lines carry states and failures, never dictated text, keys or tokens.
namespace DiagnoseLog {

// Above this many bytes the current file is rotated before the next line.
inline constexpr qint64 groessenGrenze = 262144;

// Appends "[<UTC time>] <meldung>\n". Blocks until the line is in the file; callable from any
// thread; never fails towards the caller (a line that cannot be written is lost).
void schreiben(const QString& meldung);

// Locations, computed once per process.
QString aktuelleDatei();
QString vorherigeDatei();

// Reduces the JSON body of a failed cloud request to code, type, parameter and status tokens
// without free text; "ohne Code" when nothing usable is in it.
QString fehlerKern(const std::optional<QJsonObject>& objekt);

} // namespace DiagnoseLog
