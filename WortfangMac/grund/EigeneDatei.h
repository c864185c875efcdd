#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <tl/expected.hpp>

// Opening a file at a name the program does not hold alone: a folder the user chose, which others
// may write to as well, or the program's own data folder after damage. What stands there may be a
// symbolic link (planted by another user, or dangling), a FIFO, a device, a directory, or another
// user's file. These open only a regular file of this user, never block on what they open (a FIFO
// without a writer would hold the thread for good), and follow a symbolic link only where the caller
// allows it and the link is this user's own: a link of another user is never followed, since it
// points wherever that user wants this program to read or write. Blocking file calls otherwise;
// callable from any thread.
namespace EigeneDatei {

// What stands at the name instead of a regular file of this user.
enum class Fremdes {
    verknuepfung,     // a symbolic link where none is followed, or another user's link
    keineDatei,       // a directory, FIFO, socket or device
    fremderBesitzer,  // a regular file of another user
    mehrfachVerlinkt, // a regular file with further names (hard links): writing it writes those too
};

enum class Verknuepfung {
    nieFolgen,
    // This user's own links are followed (a file kept elsewhere and linked in); another user's not.
    eigeneFolgen,
};

struct Fehler {
    enum class Art { fehlt, fremd, zuGross, system };
    Art art = Art::system;
    Fremdes fremdes = Fremdes::keineDatei; // for `fremd`
    int fehlernummer = 0;                  // the system's error number, for `fehlt` and `system`

    // In German, for the user and the log: "an ihrer Stelle steht eine Verknüpfung", "sie gehört
    // einem anderen Benutzer", … or the system's description.
    QString ursache() const;
};

// The path a chain of this user's symbolic links ends at. The path itself when it is no link, when
// another user's link stands in the chain (the chain stops before it: what is written there
// replaces that link, not what it points to), or after 40 links (a loop).
QString eigeneVerknuepfungenAufloesen(const QString& pfad);

// The whole file, at most `hoechstens` bytes (`zuGross` beyond); none: no limit.
tl::expected<QByteArray, Fehler> lesen(const QString& pfad, Verknuepfung verknuepfung,
                                       std::optional<qint64> hoechstens = std::nullopt);

// A descriptor to append to (write only, appending, close-on-exec, blocking writes): only a regular
// file of this user with no other name, never through a link. The caller closes it.
tl::expected<int, Fehler> zumAnhaengenOeffnen(const QString& pfad);

} // namespace EigeneDatei
