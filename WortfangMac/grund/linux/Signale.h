#pragma once

#include <QString>

#include <chrono>

// Process signals on Linux.
namespace Signale {

// Writes "<prozessName>-<UTC time>.absturz" (signal, process id, version, stack) into the crash
// folder when the process dies of SIGSEGV, SIGBUS, SIGILL, SIGFPE or SIGABRT, then lets the signal
// take its default course. Call once, early, on the main thread.
void absturzberichteSchreiben(const QString& prozessName);

// Has the main thread (the one that called absturzberichteSchreiben) note where it stands, for a
// crash report that another thread is about to cause: the report then holds the main thread's
// stack beside its own. Waits at most `frist` for the main thread's signal handler; false when no
// crash handler is installed or the main thread did not answer in time (the report then has only
// the crashing thread's stack). Call only from another thread.
bool hauptthreadStapelFesthalten(std::chrono::milliseconds frist);

// SIGTERM, SIGINT and SIGHUP quit the application's event loop instead of killing it mid-write
// (a running dictation is kept at the loop's end); the log names the signal.
void beendenUeberEreignisschleife();

} // namespace Signale
