#pragma once

// Small helpers of the benchmarks that time their own laps.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

inline double mikrosekunden(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

// The upper of the two middle values for an even count: a lap that was measured, never a mean.
inline double median(std::vector<double> werte)
{
    if (werte.empty())
        return 0.0;
    const auto mitte = werte.begin() + std::ptrdiff_t(werte.size() / 2);
    std::nth_element(werte.begin(), mitte, werte.end());
    return *mitte;
}
