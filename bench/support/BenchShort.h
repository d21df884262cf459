// The benchmarks' short mode: with MW_BENCH_SHORT=1 in the environment (as the test command
// runs every benchmark) each measurement runs one small iteration and no figure is judged, so
// that a benchmark that no longer runs fails the tests without costing their time.
#pragma once

#include <cstdlib>
#include <cstring>

inline bool BenchShort()
{
    static const bool shortMode = [] {
        const char* value = std::getenv("MW_BENCH_SHORT");
        return value != nullptr && std::strcmp(value, "0") != 0 && value[0] != '\0';
    }();
    return shortMode;
}

// A count of runs, rounds or frames: the full one, or the short mode's.
template <typename T>
T BenchCount(T full, T inShort = 1)
{
    return BenchShort() ? inShort : full;
}
