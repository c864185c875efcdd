#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <chrono>
#include <optional>

// How many cores other programs keep busy: the machine's CPU time (/proc/stat) less this process's
// own (/proc/self/stat), between two looks. Unlike the one-minute load average it tells the moment,
// not the last minute; it does not count this program's own work that has just ended (the live
// recogniser of the same dictation), and it counts waiting for a disk as idle.
class Rechenlast {
public:
    // One look, in the kernel's clock ticks.
    struct Blick {
        quint64 gesamt = 0; // all CPU time of the machine
        quint64 frei = 0;   // of it idle or waiting for a disk
        quint64 eigene = 0; // this process's own
        int cpus = 0;       // the CPUs `gesamt` sums up
    };

    // From the texts of /proc/stat and /proc/self/stat; none when either is not understood.
    static std::optional<Blick> lesen(const QByteArray& stat, const QByteArray& selbst);
    // Cores that other programs kept busy between two looks; none when no time went by.
    static std::optional<double> fremdBelegt(const Blick& vorher, const Blick& nachher);
    // Looks twice, `probe` apart (blocking); none when /proc cannot be read.
    static std::optional<double> fremdBelegt(std::chrono::milliseconds probe);
};
