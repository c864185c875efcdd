#pragma once

#include <QEasingCurve>

#include <chrono>

// A motion: a timing curve and how long it runs.
struct Bewegung {
    QEasingCurve kurve;
    std::chrono::milliseconds dauer{0};
};
