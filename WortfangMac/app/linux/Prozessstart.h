#pragma once

#include <QtGlobal>

// How long ago this process was started (exec), in milliseconds, from the kernel's record of the
// process (/proc/self/stat, resolution one clock tick, 10 ms on most systems); -1 when unreadable.
// Start-up log lines name it, and the start-up benchmark checks them against its own clock.
namespace Prozessstart {

qint64 msSeitStart();

} // namespace Prozessstart
