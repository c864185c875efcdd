#pragma once

#include "grund/EigeneDatei.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Writes a file as a whole, or not at all: the new content goes into a temporary file beside the
// target, every write, the flush and the close are checked, and only then is it renamed over the
// target. Whatever fails on the way (a full disk, a read-only folder, a missing folder), the old
// file stays byte for byte and the temporary file is removed. QSaveFile is not used: with a full
// disk it can commit an empty file and report success.
//
// A symbolic link of this user at the target is followed, so the file it points to is replaced and
// the link stays; another user's link is not followed but replaced (or, in a folder where it may
// not be, the write fails). Blocking; callable from any thread.
namespace AtomareDatei {

// Writes all of `inhalt` to `fd`, going on after an interrupted or partial write; false with errno
// set when a write fails.
bool allesSchreiben(int fd, QByteArrayView inhalt);

enum class Haltbarkeit {
    // Synced to disk before and after the rename: what the user set or dictated survives a crash
    // or a power cut (settings, history).
    dauerhaft,
    // Renamed without a sync: cheap, and a crash may leave the old state (a note that can be made
    // again, a heartbeat).
    fluechtig,
};

struct Vorgaben {
    Haltbarkeit haltbarkeit = Haltbarkeit::dauerhaft;
    // The mode of the written file; none: the old file's mode, or for a new file what the folder's
    // umask or default ACL gives.
    std::optional<int> modus;
};

// The step that failed and the system's error number.
struct Fehler {
    // pruefen: what stands at the name is not this user's regular file (`fremdes` says what).
    enum class Schritt { anlegen, schreiben, sichern, ersetzen, pruefen };
    Schritt schritt = Schritt::schreiben;
    int fehlernummer = 0;
    std::optional<EigeneDatei::Fremdes> fremdes;

    // The system's description of the error ("No space left on device"), in the user's language
    // where the system has it: for the diagnose log.
    QString grund() const;
    // The cause as the user is told it, in German whatever the system's language: "Speicherplatz
    // voll", "keine Schreibberechtigung im Ordner", "der Speicherort ist schreibgeschützt", what
    // stands at the name (`EigeneDatei::Fehler::ursache`), or for any other error "Fehler beim
    // Schreiben (Systemfehler N)".
    QString ursache() const;
};

std::optional<Fehler> schreiben(const QString& pfad, const QByteArray& inhalt, const Vorgaben& vorgaben = {});

// Creates a file that does not exist yet, whole or not at all, as `schreiben` does, but never in
// place of anything: whatever stands at the name by the time the file is put there (a file, a
// link, dangling or not) stays, and the answer is `ersetzen` with EEXIST.
std::optional<Fehler> neuAnlegen(const QString& pfad, const QByteArray& inhalt, const Vorgaben& vorgaben = {});

// Appends `inhalt` to an existing regular file of this user that has no other name, never through
// a symbolic link and never blocking on what stands there (`EigeneDatei::zumAnhaengenOeffnen`); all
// of it or nothing: when a write fails part-way, the file is cut back to its old length. Not
// synced. `anlegen` when the file cannot be opened, `pruefen` when what stands there is refused.
std::optional<Fehler> anhaengen(const QString& pfad, const QByteArray& inhalt);

} // namespace AtomareDatei
