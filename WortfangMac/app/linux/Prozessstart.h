#pragma once

#include <QtGlobal>

// How long ago this program was started (exec), in milliseconds, from the kernel's record of the
// process (/proc/self/stat, resolution one clock tick, 10 ms on most systems); -1 when unreadable.
// A process that ran a start script before it became this program (`exec`) is older than the
// program: then the count starts when the program's own code first ran, after the loader.
// Start-up log lines name it, and the start-up benchmark checks them against its own clock.
namespace Prozessstart {

qint64 msSeitStart();

} // namespace Prozessstart
