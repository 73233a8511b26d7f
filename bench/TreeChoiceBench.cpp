// The main window over trees of 1,000 to 300,000 nodes on SQLite, the module
// started through its entry as the host starts it, each figure beside the
// same work done without the module (bench/RawSides.h). Every side is timed
// until the event loop is idle again, so layouts and repaints count:
// - BM_ChooseTree: choosing the tree in the tree list, as the user does (the
//   whole handler: qryGrafica reopened through the server, the nodes built,
//   the children and siblings of the current node opened), beside qryGrafica's
//   statement shown as QTreeWidget items ("widget") and through a small model
//   over a vector ("lean"), both over Qt SQL, and SQLite's own step loop over
//   the same statement ("sqlite", the fetch alone);
// - BM_MoveSelection: moving the selection between two nodes of the built
//   tree (qryGrafica moved, the children and siblings reopened through the
//   server), far apart in the rows ("near:0") or one row apart ("near:1"),
//   beside the two statements of the children and siblings through
//   Qt SQL and the same move in each raw tree; "handler_us" is the module's
//   handlers alone, before the events they cause;
// - BM_StartUp: the module started and its window shown (the companies, and
//   the record grid's every node of every company, "SELECT * FROM gn_osgar"),
//   beside that statement through Qt SQL and through SQLite's own loop.
// The module's time is the benchmark's (manual time); "<side>_ms" or
// "<side>_us" is the other side's time per iteration and "ratio_<side>" the
// module's over it. The sides take turns at going first.

#include "CGnosgar.h"
#include "RawSides.h"
#include "TreeDatabase.h"
#include "WidgetBench.h"
#include "ZFundarPk/Ufundar.h"
#include "forms/Application.h"
#include "forms/Dialogs.h"
#include "maintenance/DGnOsgar.h"
#include "maintenance/Ugnosgar.h"
#include "server/ZGnOsgar.h"

#include <QApplication>
#include <QTreeView>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

using namespace bench;

// The texts, as the datasets send them: each line followed by CR LF.
QString lines(const TStringList &sql)
{
    QString s;
    for (const QString &line : sql.Items())
        s += line + QStringLiteral("\r\n");
    return s;
}

// Messages of the module's guarded handlers, recorded instead of shown.
class Messages {
public:
    Messages()
    {
        Application.ShowExceptionMessage = [this](const QString &m) { texts_ << m; };
    }
    ~Messages() { Application.ShowExceptionMessage = nullptr; }
    // The messages since the last call, joined; empty when there were none.
    QString take()
    {
        QStringList texts = texts_;
        for (const TMessageRequest &r : presenter_.Messages)
            texts << r.text;
        texts_.clear();
        presenter_.Messages.clear();
        return texts.join(QStringLiteral(" | "));
    }

private:
    QStringList texts_;
    TRecordingPresenter presenter_;
    TPresenterScope scope_{presenter_};
};

// The database of one size, the raw sides over it, and the module when
// started. Kept while the benchmarks of that size run.
class Session {
public:
    explicit Session(int count) : db_(count), raw_(db_.signOn().alias), sqlite_(db_.signOn().alias)
    {
        for (QTreeView *view : {static_cast<QTreeView *>(&widget_), &leanView_}) {
            view->resize(360, 480);
            view->setHeaderHidden(true);
            view->setUniformRowHeights(true);
            view->show();
        }
        leanView_.setModel(&lean_);
        graficaBinds_ = {
            {QStringLiteral(":cod_empr"), 1}, {QStringLiteral(":cod_arbo"), 1}, {QStringLiteral(":ide_arbo"), kIde}};
    }
    ~Session() { stop(); }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    int count() const { return db_.count(); }
    const std::vector<Node> &shape() const { return db_.shape(); }
    QString takeMessages() { return messages_.take(); }

    void start()
    {
        if (started_)
            return;
        gStCodiUsua = QStringLiteral("ADMIN");
        gStPassUsua = QStringLiteral("clave");
        gStCodiEmpr = QStringLiteral("1");
        gStTipoUsuario = QStringLiteral("S");
        const SignOn &s = db_.signOn();
        StartModule(s);
        if (!frmGnOsgar)
            throw std::runtime_error("the module did not start");
        started_ = true;
        frmGnOsgar->show();
        SettleEvents();
        if (const QString m = messages_.take(); !m.isEmpty())
            throw std::runtime_error(m.toStdString());
        TDtmGnOsgar &dm = *DtmGnOsgar;
        graficaSql_ = lines(dm.qryGrafica->SQL());
        depenSql_ = lines(dm.qryDepen->SQL());
        masNivelSql_ = lines(dm.qryMasNivel->SQL());
        gnferulSql_ = lines(dm.qryGnferul->SQL());
    }
    void stop()
    {
        if (!started_)
            return;
        ZVeUnLoadDll();
        started_ = false;
        SettleEvents();
    }

    // The user picks the tree in the tree list.
    void chooseTree()
    {
        TDataSet *trees = DtmGnOsgar->qryGnArbol;
        const TField *code = trees->FieldByName(QStringLiteral("cod_arbo"));
        for (int r = 0; r < trees->RowCount(); ++r)
            if (trees->RowValue(r, code).toInt() == 1) {
                frmGnOsgar->dblcArbol->setCurrentIndex(r);
                emit frmGnOsgar->dblcArbol->activated(r);
                return;
            }
        throw std::runtime_error("tree 1 is not in the tree list");
    }

    int widgetChoice() { return WidgetTree(raw_, graficaSql_, graficaBinds_, widget_, items_); }
    int leanChoice()
    {
        const int rows = lean_.build(raw_, graficaSql_, graficaBinds_);
        if (rows > 0)
            leanView_.setCurrentIndex(lean_.index(0, 0, QModelIndex()));
        return rows;
    }
    int sqliteChoice() { return sqlite_.fetch(graficaSql_, graficaBinds_); }

    // The children and the siblings of a node, fetched as qryGraficaAfterScroll
    // fetches them. Returns the children.
    int rawNeighbours(int key, int parentKey)
    {
        const Binds depen = {{QStringLiteral(":cod_empr"), 1},
                             {QStringLiteral(":cod_arbo"), 1},
                             {QStringLiteral(":ide_arbo"), kIde},
                             {QStringLiteral(":rmt_osgar"), key}};
        const Binds masNivel = {{QStringLiteral(":cod_empr"), 1},
                                {QStringLiteral(":cod_arbo"), 1},
                                {QStringLiteral(":ide_arbo"), kIde},
                                {QStringLiteral(":rmt_ante"), parentKey}};
        const int children = raw_.fetch(depenSql_, depen);
        raw_.fetch(masNivelSql_, masNivel);
        return children;
    }
    int widgetMove(int key, int parentKey)
    {
        const int children = rawNeighbours(key, parentKey);
        widget_.setCurrentItem(items_.value(key));
        return children;
    }
    int leanMove(int key, int parentKey)
    {
        const int children = rawNeighbours(key, parentKey);
        leanView_.setCurrentIndex(lean_.indexOfKey(key));
        return children;
    }
    void showInRawTrees(int key)
    {
        if (QTreeWidgetItem *item = items_.value(key))
            widget_.scrollToItem(item);
        leanView_.scrollTo(lean_.indexOfKey(key));
    }

    int qtSqlStartUp() { return raw_.fetch(gnferulSql_, {}); }
    int sqliteStartUp() { return sqlite_.fetch(gnferulSql_, {}); }

private:
    TreeDatabase db_;
    Messages messages_;
    RawConnection raw_;
    SqliteConnection sqlite_;
    QTreeWidget widget_;
    QHash<int, QTreeWidgetItem *> items_;
    QTreeView leanView_;
    LeanTree lean_;
    bool started_ = false;
    QString graficaSql_, depenSql_, masNivelSql_, gnferulSql_;
    Binds graficaBinds_;
};

// One session at a time; the next size stops the module before starting it again.
std::unique_ptr<Session> gSession;

Session &session(int count)
{
    return KeptSession(gSession, count);
}

double timed(const std::function<void()> &f)
{
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double>(SettleEvents() - t0).count();
}

// Runs each side once, timed until the event loop is idle, the first side
// chosen by turn so that no side always starts on what another left in the
// caches. Returns the times in seconds, in the order given.
template <size_t N>
std::array<double, N> timeSides(size_t turn, const std::array<std::function<void()>, N> &sides)
{
    std::array<double, N> t{};
    for (size_t k = 0; k < N; ++k) {
        const size_t i = (turn + k) % N;
        SettleEvents();
        t[i] = timed(sides[i]);
    }
    return t;
}

// Totals of the module's time and of each other side's.
struct Totals {
    double module = 0;
    std::map<std::string, double> sides;

    void report(benchmark::State &state, double scale, const char *unit) const
    {
        for (const auto &[name, total] : sides) {
            state.counters[name + unit] = benchmark::Counter(total * scale, benchmark::Counter::kAvgIterations);
            state.counters["ratio_" + name] = total > 0 ? module / total : 0;
        }
    }
};

// The session of count nodes started and its tree chosen once on every side,
// so that every timed choice replaces a built tree.
Session &chosen(int count)
{
    Session &s = session(count);
    s.start();
    s.chooseTree();
    s.widgetChoice();
    s.leanChoice();
    return s;
}

// --- Choosing the tree

void BM_ChooseTree(benchmark::State &state)
{
    Session &s = chosen(int(state.range(0)));
    TZMDBTree *tree = frmGnOsgar->dtrNivel;
    TDtmGnOsgar &dm = *DtmGnOsgar;
    Totals totals;
    size_t turn = 0;
    for (auto _ : state) {
        int widgetRows = 0, leanRows = 0, sqliteRows = 0;
        const auto t =
            timeSides<4>(turn++, {[&] { s.chooseTree(); }, [&] { widgetRows = s.widgetChoice(); },
                                  [&] { leanRows = s.leanChoice(); }, [&] { sqliteRows = s.sqliteChoice(); }});
        if (const QString m = s.takeMessages(); !m.isEmpty()) {
            state.SkipWithError(m.toStdString().c_str());
            break;
        }
        if (widgetRows != s.count() || leanRows != s.count() || sqliteRows != s.count()
            || tree->Items().Count() != s.count() || !dm.qryDepen->Active() || !dm.qryMasNivel->Active()) {
            state.SkipWithError("the tree, its rows or the open children and siblings are not what was built");
            break;
        }
        totals.module += t[0];
        totals.sides["widget"] += t[1];
        totals.sides["lean"] += t[2];
        totals.sides["sqlite"] += t[3];
        state.SetIterationTime(t[0]);
    }
    state.counters["nodes"] = s.count();
    totals.report(state, 1e3, "_ms");
    // The share of the choice that the fetch alone takes.
    state.counters["sqlite_share"] = totals.module > 0 ? totals.sides["sqlite"] / totals.module : 0;
    state.counters.erase("ratio_sqlite");
}

// --- Moving the selection

void BM_MoveSelection(benchmark::State &state)
{
    Session &s = chosen(int(state.range(0)));
    TZMDBTree *tree = frmGnOsgar->dtrNivel;
    TDtmGnOsgar &dm = *DtmGnOsgar;
    if (const QString m = s.takeMessages(); !m.isEmpty()) {
        state.SkipWithError(m.toStdString().c_str());
        return;
    }

    // Far: the first child of the first top node and the first child of the
    // last top node, apart in the rows, so that the record grid scrolls.
    // Near: the first two children of the first top node, one row apart, so
    // that only the lines that changed are painted. All with children, all
    // in view in the tree.
    const bool near = state.range(1) != 0;
    struct Stop {
        int key, parentKey, children;
        TTreeNode *node;
    };
    std::vector<Stop> stops;
    for (int top : near ? std::vector<int>{0, 0} : std::vector<int>{0, kRoots - 1}) {
        int k = stops.empty() ? 0 : stops.back().key;
        while (s.shape()[size_t(k)].parent != top)
            ++k;
        int children = 0;
        for (const Node &n : s.shape())
            children += n.parent == k;
        TTreeNode *node = tree->NodeOfKey(k + 1);
        if (!node) {
            state.SkipWithError("a node of the tree is missing");
            return;
        }
        node->MakeVisible();
        s.showInRawTrees(k + 1);
        stops.push_back({k + 1, top + 1, children, node});
    }
    SettleEvents();

    Totals totals;
    double handler = 0;
    size_t i = 0;
    for (auto _ : state) {
        // Each node in turn, and each node with each side first.
        const size_t n = i++;
        const Stop &stop = stops[n % stops.size()];
        int widgetChildren = 0, leanChildren = 0;
        double handlerTime = 0;
        const auto t = timeSides<3>(n / stops.size(), {[&] {
                                                           const auto t0 = Clock::now();
                                                           tree->SetSelected(stop.node);
                                                           handlerTime =
                                                               std::chrono::duration<double>(Clock::now() - t0).count();
                                                       },
                                                       [&] { widgetChildren = s.widgetMove(stop.key, stop.parentKey); },
                                                       [&] { leanChildren = s.leanMove(stop.key, stop.parentKey); }});
        if (tree->Selected() != stop.node || dm.qryGraficarmt_osgar->AsInteger() != stop.key
            || dm.qryDepen->RecordCount() != stop.children || widgetChildren != stop.children
            || leanChildren != stop.children) {
            state.SkipWithError("the selection, qryGrafica or the children are not those of the node");
            break;
        }
        totals.module += t[0];
        handler += handlerTime;
        totals.sides["widget"] += t[1];
        totals.sides["lean"] += t[2];
        state.SetIterationTime(t[0]);
    }
    state.counters["nodes"] = s.count();
    state.counters["handler_us"] = benchmark::Counter(handler * 1e6, benchmark::Counter::kAvgIterations);
    totals.report(state, 1e6, "_us");
}

// --- Starting the module

void BM_StartUp(benchmark::State &state)
{
    Session &s = session(int(state.range(0)));
    s.stop();
    Totals totals;
    size_t turn = 0;
    for (auto _ : state) {
        int qtSqlRows = 0, sqliteRows = 0;
        const auto t = timeSides<3>(turn++, {[&] { s.start(); }, [&] { qtSqlRows = s.qtSqlStartUp(); },
                                             [&] { sqliteRows = s.sqliteStartUp(); }});
        const bool loaded = DtmGnOsgar && DtmGnOsgar->qryGnferul->RecordCount() == s.count();
        s.stop();
        if (!loaded || qtSqlRows != s.count() || sqliteRows != s.count()) {
            state.SkipWithError("the record grid's dataset does not hold every node");
            break;
        }
        totals.module += t[0];
        totals.sides["qtsql"] += t[1];
        totals.sides["sqlite"] += t[2];
        state.SetIterationTime(t[0]);
    }
    state.counters["nodes"] = s.count();
    totals.report(state, 1e3, "_ms");
}

void registerBenchmarks()
{
    // By size, so that each size's database serves its benchmarks in one stretch.
    for (int count : {1000, 10000, 100000, 300000}) {
        if (count <= 100000) {
            benchmark::RegisterBenchmark("BM_ChooseTree", BM_ChooseTree)
                ->Arg(count)
                ->MinTime(2)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark("BM_MoveSelection", BM_MoveSelection)
                ->ArgNames({"nodes", "near"})
                ->ArgsProduct({{count}, {0, 1}})
                ->MinTime(1)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        }
        if (count >= 100000)
            benchmark::RegisterBenchmark("BM_StartUp", BM_StartUp)
                ->Arg(count)
                ->MinTime(2)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(
        argc, argv,
        [] {
            RegisterZGnOsgarServer();
            registerBenchmarks();
        },
        [] { gSession.reset(); });
}
