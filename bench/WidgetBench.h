#pragma once
// What the benchmark programs over the module's windows share: the session
// of one size kept across runs, and the program's main.

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <memory>

// The session of count nodes, kept in kept: the benchmarks of a size run one
// after the other (each is called again for every count of iterations), and
// the next size frees the session before it makes its own.
template <class Session>
Session &KeptSession(std::unique_ptr<Session> &kept, int count)
{
    if (!kept || kept->count() != count) {
        kept.reset();
        kept = std::make_unique<Session>(count);
    }
    return *kept;
}

// The offscreen platform unless another is set, one QApplication, and the
// benchmarks that setUp registers run; an exception ends the run with its
// message. atEnd runs once they have run (or failed), before the library
// shuts down: what the benchmarks kept alive goes there.
inline int RunWidgetBenchmarks(int argc, char **argv, const std::function<void()> &setUp,
                               const std::function<void()> &atEnd)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setUp();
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
    atEnd();
    benchmark::Shutdown();
    return rc;
}
