#pragma once

// FFmpeg (recording files, reading them back, buffer conversion) is loaded when it is first used,
// not with the program: its libraries pull in about a hundred others (codecs, network protocols),
// and loading them all before main() made the start slow. The FFmpeg functions this program calls
// are defined in this layer and forward to the loaded libraries; the callers use FFmpeg's own
// headers as they are. Any thread.
namespace FfmpegBibliothek {

// Loads the libraries (once; later calls return at once). False, with one log line, when they are
// not installed: the FFmpeg calls then fail as FFmpeg's own do (null, a negative error code).
bool laden();

// Loads them on a worker thread and returns at once: the start-up calls it after the tray is shown,
// so the first recording does not wait for the loader.
void vorladen();

} // namespace FfmpegBibliothek
