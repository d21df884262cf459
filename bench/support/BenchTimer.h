// A small best-of-N timer for the picture benchmarks: the fastest run is the one least
// disturbed by the rest of a shared machine.
#pragma once

#include "support/BenchShort.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

template <typename Fn>
double BestSeconds(int runs, Fn&& fn)
{
    double best = 1e30;
    runs = BenchCount(runs);
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        fn();
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (s < best) best = s;
    }
    return best;
}

inline void PrintRatio(const char* label, double seconds, double baseline, const char* target)
{
    std::printf("%-44s %9.3f ms   baseline %9.3f ms   speed %5.1f%% of baseline   (target: %s)\n",
                label, seconds * 1e3, baseline * 1e3, 100.0 * baseline / seconds, target);
}

// The median of `runs` timed calls of fn(i), in microseconds: for work short enough that single
// runs scatter, where the middle run says more than the fastest.
template <typename Fn>
double MedianMicroseconds(int runs, Fn&& fn)
{
    std::vector<double> times;
    runs = BenchCount(runs);
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        fn(i);
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
