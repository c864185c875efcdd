#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>

// Remembers beside a model file that its checksum was confirmed, with the file's size and
// modification time at that moment ("<model>.geprueft"). A later load compares those two instead
// of reading hundreds of MB again; when either changed, or the expected checksum is another one,
// the file is read and checked as before. Blocking; call it off the main thread.
namespace PruefVermerk {

QString datei(const QString& modell);

// Whether the model's SHA-1 equals `erwartet` (hex, any case): from the note when it still fits
// the file, otherwise computed, and noted when it matches. False when `abbruch` was set meanwhile.
bool stimmt(const QString& modell, const QByteArray& erwartet, const std::atomic<bool>* abbruch = nullptr);

// After a download that checked the bytes on their way in: the file as it is now carries `sha1`.
void merken(const QString& modell, const QByteArray& sha1);

} // namespace PruefVermerk
