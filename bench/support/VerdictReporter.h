// The benchmarks' console reporter that also keeps each benchmark's time per iteration, in
// microseconds, for the verdict a program prints after the run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class VerdictReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                microseconds[run.benchmark_name()] =
                    run.real_accumulated_time * 1e6 / static_cast<double>(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> microseconds;
};
