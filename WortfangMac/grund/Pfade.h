#pragma once

#include <QString>

// Where the application keeps its files on Linux. Every function reads the XDG variables at the
// moment of the call, so tests can point them at a temporary folder before first use.
//
// The folders the program keeps for itself are private: created (and, when an older version left
// them wider, narrowed) to 0700, with a default ACL that makes every file created in them 0600 and
// every folder 0700 whatever the umask (see grund/linux/Dateirechte.h). The folders the user chose
// for documents are not made here.
namespace Pfade {

// $XDG_DATA_HOME/Wortfang: history, log, rescued recordings, models. Created on demand.
QString datenOrdner();
// $XDG_CONFIG_HOME/Wortfang: the settings domains. Created on demand.
QString konfigOrdner();
// $XDG_STATE_HOME/Wortfang/Absturzberichte: crash reports of our own signal handler.
QString absturzOrdner();
// $XDG_CACHE_HOME/Wortfang.
QString cacheOrdner();
// The runtime folder: $XDG_RUNTIME_DIR/wortfang (a tmpfs on desktops: writes there cost no disk),
// else $XDG_CACHE_HOME/Wortfang/tmp. The heartbeat lives here; nothing that must survive a reboot
// (recordings are written under the data folder).
QString laufzeitOrdner();
// The same folder, named for short-lived files.
QString tempOrdner();
// A private folder of the program at `pfad` (see above); `pfad` itself, or empty when it cannot be
// made.
QString privat(const QString& pfad);
// The user's home folder without a trailing "/".
QString heimOrdner();
// A path with the home folder written as "~", as the user reads it.
QString mitTilde(const QString& pfad);

} // namespace Pfade
