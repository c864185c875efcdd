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
// without free text; "ohne Code" when nothing usable is in it. Values shaped like a key are masked.
QString fehlerKern(const std::optional<QJsonObject>& objekt);

// The text with everything shaped like an API key or token replaced by its first four characters
// and "…": "sk-" and "sk_" keys, Google's "AIza" keys, and long runs of key characters that mix
// letters and digits (tokens). Every log line built from a server's answer passes here.
QString geheimnisseMaskieren(const QString& text);

// A server's answer body as one masked, shortened log fragment: the JSON core when it is a JSON
// object, else its first characters.
QString antwortFuerLog(const QByteArray& koerper);

} // namespace DiagnoseLog
