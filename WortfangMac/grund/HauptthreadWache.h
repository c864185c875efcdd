#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// Watches whether the main thread still answers. Every 5 s a tick on the watchdog's own thread
// sends a ping to the main thread when none is open, or looks at the age of the open one: more
// than 5 s is reported once, an answer after a report is logged as recovery, and more than 180 s
// ends the process (unless a debugger is attached), so the next start begins fresh. Ages come
// from CLOCK_MONOTONIC, which stands still while the machine sleeps.
namespace HauptthreadWache {

// Starts the watchdog thread and its timer; a second call does nothing. Any thread.
void starten();

// The way out of a hang: writes `zeile` as the last line of the diagnose log (waiting at most 1 s),
// has the main thread note where it stands, so the crash report shows the hang and not only the
// watchdog, and ends the process with `zeile` as its message. Not on the main thread.
[[noreturn]] void selbstAbbruch(const QString& zeile);

// TracerPid of /proc/self/status is not 0; an unreadable status counts as attached.
bool debuggerHaengtDran();

// The decisions of the watchdog without threads or clocks, so they can be tested step by step.
// Used only on the watchdog thread.
class Logik {
public:
    struct Schritt {
        bool pingSenden = false;
        std::optional<QString> logZeile;
        bool beenden = false; // logZeile is then the last line
    };

    Schritt tick(std::chrono::nanoseconds jetzt, const std::function<bool()>& debugger);
    std::optional<QString> antwortVerbuchen(std::chrono::nanoseconds gesendet, std::chrono::nanoseconds jetzt);
    std::optional<std::chrono::nanoseconds> offenerPing() const { return m_offenerPing; }

private:
    std::optional<std::chrono::nanoseconds> m_offenerPing;
    bool m_gemeldet = false;
    bool m_debuggerGemeldet = false;
};

} // namespace HauptthreadWache
