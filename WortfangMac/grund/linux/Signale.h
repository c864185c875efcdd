#pragma once

#include <QString>

// Process signals on Linux.
namespace Signale {

// Writes "<prozessName>-<UTC time>.absturz" (signal, process id, version, stack) into the crash
// folder when the process dies of SIGSEGV, SIGBUS, SIGILL, SIGFPE or SIGABRT, then lets the signal
// take its default course. Call once, early, on the main thread.
void absturzberichteSchreiben(const QString& prozessName);

// SIGTERM, SIGINT and SIGHUP quit the application's event loop instead of killing it mid-write
// (a running dictation is kept at the loop's end); the log names the signal.
void beendenUeberEreignisschleife();

} // namespace Signale
