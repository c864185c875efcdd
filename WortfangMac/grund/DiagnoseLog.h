#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The one diagnose log: "diagnose.log" (and the rotated "diagnose-alt.log") in the data folder.
// Lines carry states and failures, never dictated text, keys or tokens.
namespace DiagnoseLog {

// Above this many bytes the current file is rotated before the next line.
inline constexpr qint64 groessenGrenze = 262144;

// Appends "[<UTC time>] <meldung>\n" with every remembered secret masked. Blocks until the line is
// in the file; callable from any thread; never fails towards the caller (a line that cannot be
// written is lost).
void schreiben(const QString& meldung);

// Remembers a secret the program holds (a key, a token, a password) for the rest of the process:
// wherever it appears in a line written from now on, whatever built the line, it is masked.
// Values under four characters are not remembered: they would mask ordinary words. Any thread.
void geheimnisMerken(const QString& wert);

// Locations, computed once per process.
QString aktuelleDatei();
QString vorherigeDatei();

// Reduces the JSON body of a failed cloud request to code, type, parameter and status tokens
// without free text; "ohne Code" when nothing usable is in it. Values shaped like a key are masked.
QString fehlerKern(const std::optional<QJsonObject>& objekt);

// The text with everything shaped like an API key or token replaced by its first four characters
// and "…": "sk-" and "sk_" keys, Google's "AIza" keys, and long runs of key characters that look
// random (letters with digits, or both cases without a break). Every log line built from a
// server's answer passes here.
QString geheimnisseMaskieren(const QString& text);

// A server's answer as one log fragment that cannot carry what the answer says: the JSON error
// core when the body is a JSON object (else "ohne Code"), the content type when it has the form of
// one, and the length: "code=invalid_api_key (application/json, 93 Bytes)". A server that echoes a
// request would otherwise copy dictated text, vocabulary or a key into the log.
QString antwortFuerLog(const QByteArray& koerper, const QByteArray& inhaltsart = {});

} // namespace DiagnoseLog
