#pragma once
// Frame times as the benchmarks report them.
#include <algorithm>
#include <cmath>
#include <vector>

// Milliseconds at quantile q (nearest rank) of the times; 0 for none.
inline double quantile(std::vector<double> times, double q)
{
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    const auto rank = std::size_t(std::ceil(q * double(times.size())));
    return times[std::clamp<std::size_t>(rank, 1, times.size()) - 1];
}
