// The dataset tree on a level of many nodes: Construir beside the cost of
// adding the same nodes to the tree view's own node store directly (what
// Construir adds to it: reading the rows and finding the parents), and the
// cost of moving the selection (which moves the dataset) and of a dataset
// move (which selects). tree_choice_bench compares with Qt's own trees.

#include "ZembalCtl/Zdbtree.h"
#include "data/DBClient.h"

#include <QApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "tree_bench";
    static char *argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

// Row i has key i + 1 and caption "Nivel i"; ten children per parent. In
// order, every parent comes before its children; reversed, every child comes
// before its parent.
struct Level {
    std::vector<int32_t> keys, parents;
    std::vector<QString> captions;

    Level(int rows, bool reversed)
    {
        for (int n = 0; n < rows; ++n) {
            const int i = reversed ? rows - 1 - n : n;
            keys.push_back(i + 1);
            parents.push_back(i == 0 ? 0 : (i - 1) / 10 + 1);
            captions.push_back(QStringLiteral("Nivel %1").arg(i));
        }
    }

    DataPacket packet() const
    {
        DataPacket p;
        p.columns = {{"rmt_osgar", ftInteger, 0}, {"rmt_ante", ftInteger, 0}, {"nom_nive", ftString, 40}};
        QVector<QVariantList> values(3);
        for (size_t i = 0; i < keys.size(); ++i) {
            values[0].append(keys[i]);
            values[1].append(parents[i]);
            values[2].append(captions[i]);
        }
        p.SetValues(values);
        return p;
    }
};

struct Fixture {
    TClientDataSet ds;
    TDataSource source{&ds};
    TZMDBTree tree;

    explicit Fixture(const Level &level)
    {
        ds.SetData(level.packet());
        tree.SetDataSource(&source);
        tree.SetCampoLlave(QStringLiteral("rmt_osgar"));
        tree.SetCampoBusqueda(QStringLiteral("rmt_ante"));
        tree.SetCampoDespliegue(QStringLiteral("nom_nive"));
    }
};

// A tree of a level's nodes, shown and built.
struct ShownTree {
    explicit ShownTree(int count) : level(count, false), f(level)
    {
        f.tree.resize(300, 400);
        f.tree.show();
        f.tree.Construir();
    }

    const Level level;
    Fixture f;
};

// The node number after key in an order that jumps far across 1..count.
uint32_t farKey(uint32_t key, int64_t count)
{
    return (key * 7919u + 13u) % uint32_t(count) + 1;
}

// The same nodes added straight to the tree view's node store, parents first.
void BM_TreeViewAddNodes(benchmark::State &state)
{
    ensureApplication();
    const Level level(int(state.range(0)), false);
    TTreeView tree;
    std::vector<TTreeNode *> nodes(level.keys.size());
    for (auto _ : state) {
        state.PauseTiming();
        tree.Items().Clear();
        state.ResumeTiming();
        TTreeNodes &items = tree.Items();
        items.BeginUpdate();
        for (size_t i = 0; i < nodes.size(); ++i) {
            TTreeNode *parent = level.parents[i] == 0 ? nullptr : nodes[size_t(level.parents[i] - 1)];
            nodes[i] = items.AddChildObject(parent, level.captions[i], nullptr);
        }
        items.EndUpdate();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void construir(benchmark::State &state, bool reversed)
{
    ensureApplication();
    const Level level(int(state.range(0)), reversed);
    Fixture f(level);
    for (auto _ : state) {
        state.PauseTiming();
        f.tree.Items().Clear();
        state.ResumeTiming();
        f.tree.Construir();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Construir(benchmark::State &state)
{
    construir(state, false);
}

void BM_ConstruirChildrenFirst(benchmark::State &state)
{
    construir(state, true);
}

// Selecting nodes far apart in a shown tree: the dataset follows each one.
void BM_SelectNode(benchmark::State &state)
{
    ensureApplication();
    ShownTree shown(int(state.range(0)));
    TZMDBTree &tree = shown.f.tree;
    uint32_t key = 1;
    for (auto _ : state) {
        key = farKey(key, state.range(0));
        tree.SetSelected(tree.NodeOfKey(int32_t(key)));
    }
    state.SetItemsProcessed(state.iterations());
}

// A Locate by the module: the tree selects the row's node.
void BM_LocateSelectsNode(benchmark::State &state)
{
    ensureApplication();
    ShownTree shown(int(state.range(0)));
    uint32_t key = 1;
    for (auto _ : state) {
        key = farKey(key, state.range(0));
        shown.f.ds.Locate(QStringLiteral("rmt_osgar"), int32_t(key));
    }
    state.SetItemsProcessed(state.iterations());
}

// With --benchmark_repetitions, the fastest repetition: the figure least
// disturbed by other work on the machine.
double fastest(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

}  // namespace

BENCHMARK(BM_TreeViewAddNodes)->Arg(100000)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_Construir)->Arg(100000)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_ConstruirChildrenFirst)->Arg(100000)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_SelectNode)->Arg(100000)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_LocateSelectsNode)->Arg(100000)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);
