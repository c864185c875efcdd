#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <optional>

// Checksums of model files, read in blocks so a large model never sits in memory twice. Blocking;
// call it off the main thread.
namespace Pruefsumme {

// The SHA-1 in lower-case hex; none when the file cannot be read or `abbruch` was set meanwhile.
std::optional<QByteArray> sha1(const QString& pfad, const std::atomic<bool>* abbruch = nullptr);

// Whether the file's SHA-1 equals `erwartet` (hex, any case).
bool stimmt(const QString& pfad, const QByteArray& erwartet, const std::atomic<bool>* abbruch = nullptr);

} // namespace Pruefsumme
