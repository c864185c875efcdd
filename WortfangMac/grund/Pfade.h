#pragma once

#include <QString>

// Where the application keeps its files on Linux. Every function reads the XDG variables at the
// moment of the call, so tests can point them at a temporary folder before first use.
namespace Pfade {

// $XDG_DATA_HOME/Wortfang: history, log, rescued recordings, models. Created on demand.
QString datenOrdner();
// $XDG_CONFIG_HOME/Wortfang: the settings domains. Created on demand.
QString konfigOrdner();
// $XDG_STATE_HOME/Wortfang/Absturzberichte: crash reports of our own signal handler.
QString absturzOrdner();
// $XDG_CACHE_HOME/Wortfang.
QString cacheOrdner();
// Private folder (0700) for temporary recordings: $XDG_RUNTIME_DIR/wortfang, else
// $XDG_CACHE_HOME/Wortfang/tmp. Created on demand; an existing folder is narrowed to 0700.
QString tempOrdner();
// The user's home folder without a trailing "/".
QString heimOrdner();

} // namespace Pfade
