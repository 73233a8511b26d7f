// Memory when a tree is chosen in the main window, on SQLite databases of
// 100,000 and 300,000 nodes, beside the lean baseline: the same statement
// through Qt SQL into a small item model over a vector, shown in a QTreeView
// (bench/RawSides.h). Each figure comes from a process of its own, forked
// before Qt starts, so that each peak is that side's alone:
// - "peak_MiB": the process's peak resident size once the window is idle;
// - "B_per_node": that peak less the same side's over a tree of no node,
//   per node;
// - for the module, "startup_B_per_node" and "choice_B_per_node": the heap
//   that the start-up (the companies and the record grid's every node) and
//   then the choice of the tree (qryGrafica, the tree's nodes, the children)
//   keep, per node.
// The time column is the measuring process's whole run and means nothing.

#include "CGnosgar.h"
#include "RawSides.h"
#include "TreeDatabase.h"
#include "WidgetBench.h"
#include "ZFundarPk/Ufundar.h"
#include "forms/Application.h"
#include "maintenance/DGnOsgar.h"
#include "maintenance/Ugnosgar.h"
#include "server/ZGnOsgar.h"

#include <QApplication>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>

namespace {

using namespace bench;

enum Side { kModule, kLean };

// What a measuring process hands back.
struct Figures {
    double peakBytes = 0;
    double startUpHeap = 0;  // the module only
    double choiceHeap = 0;   // the module only
    bool ok = false;
};

double heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd);
}

double peakResident()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) * 1024;
}

std::filesystem::path &folder()
{
    static std::filesystem::path path = [] {
        char name[] = "/tmp/zembal-memory-XXXXXX";
        if (!mkdtemp(name))
            throw std::runtime_error("no temporary folder");
        return std::filesystem::path(name);
    }();
    return path;
}

QString fileOf(int nodes)
{
    return QString::fromStdString((folder() / ("tree-" + std::to_string(nodes) + ".db")).string());
}

// Runs work in a process of its own with a Qt application; returns what it
// handed back.
Figures inChild(const std::function<Figures()> &work)
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("no pipe");
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Figures f;
        try {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            int argc = 1;
            char name[] = "window_memory_bench";
            char *argv[] = {name, nullptr};
            QApplication app(argc, argv);
            f = work();
            f.ok = true;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
        const ssize_t written = write(fds[1], &f, sizeof f);
        _exit(written == sizeof f ? 0 : 1);
    }
    close(fds[1]);
    Figures f;
    const ssize_t got = read(fds[0], &f, sizeof f);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got != sizeof f)
        f.ok = false;
    return f;
}

void makeDatabase(int nodes)
{
    if (std::filesystem::exists(fileOf(nodes).toStdString()))
        return;
    if (!inChild([nodes] {
             TreeDatabase db(nodes, fileOf(nodes));
             return Figures{};
         }).ok)
        throw std::runtime_error("the database was not made");
}

Figures moduleWindow(int nodes)
{
    return inChild([nodes] {
        RegisterZGnOsgarServer();
        Application.ShowExceptionMessage = [](const QString &m) { throw std::runtime_error(m.toStdString()); };
        gStCodiUsua = QStringLiteral("ADMIN");
        gStPassUsua = QStringLiteral("clave");
        gStCodiEmpr = QStringLiteral("1");
        gStTipoUsuario = QStringLiteral("S");
        const QString file = fileOf(nodes);
        SettleEvents();
        Figures f;
        const double before = heapInUse();
        SignOn signOn;
        signOn.protocol = QStringLiteral("SQLITE");
        signOn.alias = file;
        StartModule(signOn);
        if (!frmGnOsgar)
            throw std::runtime_error("the module did not start");
        frmGnOsgar->show();
        SettleEvents();
        const double started = heapInUse();
        TDataSet *trees = DtmGnOsgar->qryGnArbol;
        if (trees->RowCount() == 0)
            throw std::runtime_error("no tree to choose");
        frmGnOsgar->dblcArbol->setCurrentIndex(0);
        emit frmGnOsgar->dblcArbol->activated(0);
        SettleEvents();
        if (frmGnOsgar->dtrNivel->Items().Count() != nodes)
            throw std::runtime_error("the tree does not hold every node");
        f.peakBytes = peakResident();
        f.startUpHeap = started - before;
        f.choiceHeap = heapInUse() - started;
        return f;
    });
}

Figures leanWindow(int nodes)
{
    return inChild([nodes] {
        const QString file = fileOf(nodes);
        QTreeView view;
        LeanTree model;
        view.setHeaderHidden(true);
        view.setUniformRowHeights(true);
        view.setModel(&model);
        view.resize(360, 480);
        view.show();
        SettleEvents();
        const RawConnection raw(file);
        // The data module's own text, the module made and freed before the window's work.
        const QString sql = [] {
            const TDtmGnOsgar dm(nullptr);
            return dm.qryGrafica->CommandText();
        }();
        const int rows = model.build(
            raw, sql,
            {{QStringLiteral(":cod_empr"), 1}, {QStringLiteral(":cod_arbo"), 1}, {QStringLiteral(":ide_arbo"), kIde}});
        if (rows != nodes)
            throw std::runtime_error("the lean tree does not hold every node");
        if (rows > 0)
            view.setCurrentIndex(model.index(0, 0, QModelIndex()));
        SettleEvents();
        Figures f;
        f.peakBytes = peakResident();
        return f;
    });
}

Figures measure(Side side, int nodes)
{
    static std::map<std::pair<int, int>, Figures> done;
    Figures &f = done[{side, nodes}];
    if (!f.ok) {
        makeDatabase(nodes);
        f = side == kModule ? moduleWindow(nodes) : leanWindow(nodes);
    }
    return f;
}

void BM_WindowMemory(benchmark::State &state)
{
    const Side side = Side(state.range(0));
    const int nodes = int(state.range(1));
    Figures empty, f;
    for (auto _ : state) {
        empty = measure(side, 0);
        f = measure(side, nodes);
    }
    if (!empty.ok || !f.ok) {
        state.SkipWithError("a measuring process failed");
        return;
    }
    state.counters["nodes"] = nodes;
    state.counters["peak_MiB"] = f.peakBytes / (1024 * 1024);
    state.counters["B_per_node"] = (f.peakBytes - empty.peakBytes) / nodes;
    if (side == kModule) {
        state.counters["startup_B_per_node"] = (f.startUpHeap - empty.startUpHeap) / nodes;
        state.counters["choice_B_per_node"] = (f.choiceHeap - empty.choiceHeap) / nodes;
    }
}
BENCHMARK(BM_WindowMemory)
    ->ArgNames({"module0_lean1", "nodes"})
    ->ArgsProduct({{kModule, kLean}, {100000, 300000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    const int rc = RunBenchmarks(argc, argv);
    std::error_code ignored;
    std::filesystem::remove_all(folder(), ignored);
    return rc;
}
