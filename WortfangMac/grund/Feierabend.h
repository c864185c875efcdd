#pragma once

#include "grund/Abbruch.h"

// The program's end. Waits still pending when the event loop has ended would stay suspended for
// ever, holding their frames, timers and requests; at the end they are woken as cancelled, so
// their tasks run to their end and free what they hold. A task that acts after a wait checks
// the wait's result first, as it does for any cancellation.
namespace Feierabend {

// Cancelled once the program ends. The kit's waits (`schlafen`, `gegenFrist`) listen to it.
const Abbruch& abbruch();

// Cancels the token and lets the woken tasks finish (a bounded number of event rounds; only a
// callback that puts a finished file in its place waits for that, bounded). Called once after the
// event loop has ended, while the application object and its parts still exist.
void ausrufen();

} // namespace Feierabend
