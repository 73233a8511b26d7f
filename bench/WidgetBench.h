#pragma once
// What the benchmark programs over the module's windows share: the module
// started as the host starts it, the session of one size kept across runs,
// and the program's main.

#include "BenchSupport.h"
#include "CGnosgar.h"
#include "data/AppServer.h"

#include <QApplication>

#include <functional>
#include <memory>

// Starts the module on the database, as the host program starts it for the
// demo's user and company 1 with the tree identifier "CC".
inline void StartModule(const SignOn &signOn)
{
    using bench::Wide;
    ZVeLoadDllW(0, Wide(signOn.protocol), Wide(signOn.alias), Wide(QString()), Wide(QString()), Wide(QString()),
                Wide(QStringLiteral("1")), Wide(QStringLiteral("CC ZGnOsgar \"Asociación de Niveles\"")),
                Wide(QStringLiteral("1.0;2026-12-27")));
}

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
    return bench::RunBenchmarks(argc, argv, atEnd);
}
