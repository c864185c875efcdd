#pragma once

#include "grund/Abbruch.h"
#include "grund/Netzursache.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <tl/expected.hpp>

#include <chrono>
#include <functional>

class Uhr;

// Downloads a model file: the answer streams into a part file of this run's own,
// "<ziel>.<six characters>.part", while its SHA-1 is computed; only a complete answer (status 200)
// whose SHA-1 equals the pinned value is renamed onto `ziel`, in one step, so `ziel` is either the
// old file or a checked new one, never half of one. A failed, cancelled or mismatching download
// removes its part file, and only its own: a newer run for the same target keeps its file. Runs on
// the main thread (its network session lives there); progress is reported there too, as a
// fraction 0 to 1 (from `erwarteteBytes` when the server sends no length). Only the caller's token
// (or the program's end) cancels; a transfer that stands still past its limit fails as a network
// failure. The final flush of the part file to the disk and the rename run off the main thread.
//
// The program's end cancels a transfer that is still running (its part file goes at once), but not
// one that is complete and checked: its flush and rename are waited for (at most 30 s), so a quit
// does not lose a finished model. The part file is locked while its run writes it, up to its rename;
// `resteEntfernen` removes those of no running download, which a killed program leaves behind. A
// new copy of the program may start while an ending one still puts its model in place: its sweep
// leaves that file alone.
//
// The size is bounded by what is expected: an answer that announces more than the expected size
// plus a margin is refused before its body, and one that grows past it is stopped at once, so a
// broken or hostile server cannot fill the disk. The file lives in a private folder and is 0600.
namespace ModellDownload {

// Why a download failed: `text` names it for the log (with the network library's words), `art`
// and `status` let a view say it in the user's words (`ursache`).
struct Fehler {
    enum class Art { netz, server, beschaedigt, schreiben, abgebrochen };
    QString text;
    bool abgebrochen = false;
    Art art = Art::netz;
    int status = 0;                                            // the HTTP status for `server`
    Netzursache::Art netz = Netzursache::Art::keineVerbindung; // why, for `netz`
    // `netz`: part of the file had come, then nothing more within the transfer limit.
    bool stillstand = false;
};

// What went wrong, as a German phrase without host names or library words, for a sentence such
// as "Sprachmodell nicht geladen — <ursache>."
QString ursache(const Fehler& fehler);

// The address of "ggml-<variante>.bin" on whisper.cpp's model hub: https://huggingface.co/ggerganov/
// whisper.cpp/resolve/main, or `hubBasis` when given, else WORTFANG_MODELL_BASIS when set (read at
// each call); a base that is not allowed falls back to the default.
QUrl hubAdresse(const QString& variante, const QString& hubBasis);

// The most bytes accepted for an expected size: the size plus 5 %, at least 4 MiB more (model
// cards give their size in rounded megabytes).
qint64 hoechstens(qint64 erwarteteBytes);

// What tests change to play what a real network or disk does only rarely: how long a transfer may
// stand still, the calls that force the part file to the disk and close its descriptor (empty:
// fdatasync and close), and the clock on which the program's end measures its wait for them (none:
// the system's). Read on the main thread: the limit when a download starts, the rest when its
// transfer has ended; the calls then run on the pool.
struct Naht {
    std::chrono::milliseconds stillstandsFrist{60000};
    std::function<int(int fd)> sichern;
    std::function<int(int fd)> schliessen;
    Uhr* uhr = nullptr;
};
Naht& naht();

// Removes the part files in `ordner` that no download writes any more: what a program that was
// ended in the middle of one left behind. Blocking, but only a listing of one folder.
void resteEntfernen(const QString& ordner);

QCoro::Task<tl::expected<void, Fehler>> laden(QUrl adresse, QString ziel, QByteArray sha1, qint64 erwarteteBytes,
                                              std::function<void(double anteil)> fortschritt, Abbruch abbruch);

} // namespace ModellDownload
