#pragma once
// What the benchmark programs share: the clock, a text as the module's
// entries take it, and the program's run.

#include <QString>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

inline const char16_t *Wide(const QString &text)
{
    return reinterpret_cast<const char16_t *>(text.utf16());
}

// Runs the benchmarks that the command line names; an exception ends the run
// with its message. atEnd runs once they have run (or failed), before the
// library shuts down: what the benchmarks kept alive goes there. Returns the
// program's exit status.
inline int RunBenchmarks(int argc, char **argv, const std::function<void()> &atEnd = {})
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    int rc = 0;
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        rc = 1;
    }
    if (atEnd)
        atEnd();
    benchmark::Shutdown();
    return rc;
}

}  // namespace bench
