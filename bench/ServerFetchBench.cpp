// Client datasets over the real application server on SQLite, each figure
// beside the raw fetch of the same statement through Qt SQL:
// - opening qryGrafica's text (every node of a tree with its level name) on
//   trees of 10,000 and 100,000 nodes;
// - 10,000 equality filters "rmt_ante = K" on an open level of 100,000 rows,
//   as the report filters a level once per line of the level above it, and
//   the first filter alone (the one that builds the index), with the level's
//   rows in parent order (0) and the same rows scattered (1), beside a raw
//   hash pass over the values Qt SQL read.
// The server rows time the dataset (manual time) and time the raw work in the
// same iteration, so "ratio" compares the two under the same conditions;
// "raw_ms" is that raw time per iteration.

#include "TreeDatabase.h"
#include "WidgetBench.h"
#include "ZGnOsgarIdentity.h"
#include "ZembalData/Uxclientdataset.h"
#include "ZembalData/Uxdcomconnection.h"
#include "forms/Application.h"
#include "maintenance/DGnOsgar.h"
#include "reports/RGnOsgar.h"
#include "server/ZGnOsgar.h"
#include "server/ZGnOsgarDb.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

using bench::Clock;
using bench::Seconds;

// --- The databases

using bench::kIde;
using bench::Node;
using bench::TreeDatabase;

// A tree filled breadth-first: `roots` nodes at depth 1, then `branching`
// children per node, in order, until `nodes` nodes are placed. Nodes are
// numbered 1..nodes, parents before children.
struct Shape {
    int roots;
    int branching;
    int nodes;
    bool scattered = false;  // the rows below the roots stored in no order of parent
};

// 10,000 nodes over all seven depths (the last one partly filled), 100,000
// likewise, and a tree whose depth 2 holds 100,000 nodes under 10,000 parents.
constexpr Shape kTree10k{10, 3, 10000};
constexpr Shape kTree100k{10, 5, 100000};
constexpr Shape kLevel100k{10000, 10, 110000};
constexpr Shape kLevel100kScattered{10000, 10, 110000, true};

const Shape &levelOf(int scattered)
{
    return scattered ? kLevel100kScattered : kLevel100k;
}

Shape treeOf(int nodes)
{
    return nodes == kTree10k.nodes ? kTree10k : kTree100k;
}

// The nodes of a shape, and the order their rows are stored in: scattered,
// the rows below the roots in the order of a stride prime to their count.
std::pair<std::vector<Node>, std::vector<int>> nodesOf(const Shape &shape)
{
    std::vector<Node> nodes(size_t(shape.nodes));
    for (int k = 0; k < shape.nodes; ++k) {
        const int parent = k < shape.roots ? -1 : (k - shape.roots) / shape.branching;
        nodes[size_t(k)] = {parent, parent < 0 ? 1 : nodes[size_t(parent)].depth + 1};
        if (nodes[size_t(k)].depth > bench::kDepths)
            throw std::logic_error("tree deeper than its levels");
    }
    std::vector<int> order(size_t(shape.nodes));
    const int below = shape.nodes - shape.roots;
    for (int n = 0; n < shape.nodes; ++n)
        order[size_t(n)] =
            !shape.scattered || n < shape.roots ? n : shape.roots + int((qint64(n - shape.roots) * 7919) % below);
    return {std::move(nodes), std::move(order)};
}

// Made once per shape, on first use, and kept until the program ends.
const TreeDatabase &database(const Shape &shape)
{
    static std::map<std::pair<int, bool>, std::unique_ptr<TreeDatabase>> made;
    std::unique_ptr<TreeDatabase> &db = made[{shape.nodes, shape.scattered}];
    if (!db) {
        auto [nodes, order] = nodesOf(shape);
        db = std::make_unique<TreeDatabase>(std::move(nodes), order);
    }
    return *db;
}

// --- The texts, as the data module's qryGrafica and the report's level
// queries send them.

struct ModuleTexts {
    QString grafica;
    QStringList levels;  // depth 1 first
};

const ModuleTexts &moduleTexts()
{
    static const ModuleTexts texts = [] {
        ModuleTexts t;
        const TDtmGnOsgar dm(nullptr);
        t.grafica = dm.qryGrafica->CommandText();
        const TRptGnOSgar report(&Application);
        for (int depth = 1; depth <= bench::kDepths; ++depth)
            t.levels << report.findChild<XClientDataSet *>(QStringLiteral("QryNivel%1").arg(depth))->CommandText();
        return t;
    }();
    return texts;
}

const QString &graficaText()
{
    return moduleTexts().grafica;
}

const QString &levelText(int depth)
{
    return moduleTexts().levels.at(depth - 1);
}

// --- The raw side: Qt SQL on a connection of its own.

class RawConnection {
public:
    explicit RawConnection(const SignOn &signOn) : name_(QStringLiteral("bench-raw-%1").arg(++serial_))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(signOn.alias);
        if (!db.open())
            bench::Fail(QStringLiteral("open"), db.lastError());
    }
    ~RawConnection()
    {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    // Prepares the text, binds the values by name, runs it and reads every
    // column of every row as a QVariant; keeps the values column by column
    // when `keep` is given. Returns the rows read.
    int fetch(const QString &sql, const QVector<QPair<QString, QVariant>> &binds,
              QVector<QVariantList> *keep = nullptr) const
    {
        QSqlQuery q(QSqlDatabase::database(name_, false));
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            bench::Fail(QStringLiteral("prepare"), q.lastError());
        for (const auto &[name, value] : binds)
            q.bindValue(name, value);
        if (!q.exec())
            bench::Fail(QStringLiteral("exec"), q.lastError());
        const int columns = q.record().count();
        if (keep)
            keep->resize(columns);
        int rows = 0;
        while (q.next()) {
            for (int i = 0; i < columns; ++i) {
                QVariant v = q.value(i);
                benchmark::DoNotOptimize(v);
                if (keep)
                    (*keep)[i].append(std::move(v));
            }
            ++rows;
        }
        return rows;
    }

private:
    static inline int serial_ = 0;
    QString name_;
};

const QVector<QPair<QString, QVariant>> kGraficaBinds = {
    {QStringLiteral(":cod_empr"), 1}, {QStringLiteral(":cod_arbo"), 1}, {QStringLiteral(":ide_arbo"), kIde}};
const QVector<QPair<QString, QVariant>> kLevelBinds = {
    {QStringLiteral(":CODEMPR"), 1}, {QStringLiteral(":CODARBO"), 1}, {QStringLiteral(":IDEARBO"), kIde}};

// --- The dataset side: the host's connection activating the server by name.

std::unique_ptr<XDCOMConnection> connect(const SignOn &signOn)
{
    RegisterZGnOsgarServer();
    auto conn = std::make_unique<XDCOMConnection>();
    conn->setObjectName(QStringLiteral("DCOMCnction"));
    conn->SetServerName(QString::fromUtf16(ZGNOSGAR_SERVER_NAME));
    conn->SetServerGUID(QString::fromUtf16(ZGNOSGAR_SERVER_GUID));
    conn->SetSignOnSettings(signOn);
    conn->Open();
    return conn;
}

// qryGrafica as the data module declares it.
void declareGrafica(XClientDataSet &ds)
{
    ds.setObjectName(QStringLiteral("qryGrafica"));
    ds.SetProviderName(QStringLiteral("DtsPGrafica"));
    ds.SetCompany(0);
    ds.SetCommandText(graficaText());
    ds.DefineParams({{"cod_empr", ftSmallint}, {"cod_arbo", ftSmallint}, {"ide_arbo", ftString}});
    ds.DefineFields({
        {.name = "cod_empr", .type = ftSmallint},
        {.name = "rmt_osgar", .type = ftInteger},
        {.name = "cod_arbo", .type = ftSmallint},
        {.name = "ide_arbo", .type = ftString, .size = 2},
        {.name = "num_nive", .type = ftSmallint},
        {.name = "rmt_ante", .type = ftInteger},
        {.name = "cod_nive", .type = ftSmallint},
        {.name = "NOM_NIVE", .type = ftString, .size = 40},
    });
    ds.ParamByName(QStringLiteral("cod_empr")).SetAsSmallInt(1);
    ds.ParamByName(QStringLiteral("cod_arbo")).SetAsSmallInt(1);
    ds.ParamByName(QStringLiteral("ide_arbo")).SetAsString(kIde);
}

// A level dataset of the report.
void declareLevel(XClientDataSet &ds, int depth)
{
    ds.setObjectName(QStringLiteral("QryNivel%1").arg(depth));
    ds.SetProviderName(QStringLiteral("DtsPNivel%1").arg(depth));
    ds.SetCommandText(levelText(depth));
    ds.DefineParams({{"CODEMPR", ftSmallint}, {"CODARBO", ftSmallint}, {"IDEARBO", ftString}});
    ds.DefineFields({
        {.name = "cod_empr", .type = ftSmallint},
        {.name = "rmt_osgar", .type = ftInteger},
        {.name = "cod_arbo", .type = ftSmallint},
        {.name = "ide_arbo", .type = ftFixedChar, .size = 2, .fixedChar = true},
        {.name = "num_nive", .type = ftSmallint},
        {.name = "cod_nive", .type = ftSmallint},
        {.name = "rmt_ante", .type = ftInteger},
        {.name = "nom_nive", .type = ftString, .size = 40},
        {.name = "act_usua", .type = ftString, .size = 8},
        {.name = "act_hora", .type = ftDateTime},
        {.name = "act_esta", .type = ftString, .size = 1},
    });
    ds.ParamByName(QStringLiteral("CODEMPR")).SetAsSmallInt(1);
    ds.ParamByName(QStringLiteral("CODARBO")).SetAsSmallInt(1);
    ds.ParamByName(QStringLiteral("IDEARBO")).SetAsString(kIde);
}

void reportRatio(benchmark::State &state, double dataSetSeconds, double rawSeconds)
{
    state.counters["raw_ms"] = benchmark::Counter(rawSeconds * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = rawSeconds > 0 ? dataSetSeconds / rawSeconds : 0;
}

// --- qryGrafica

void BM_GraficaRaw(benchmark::State &state)
{
    const RawConnection raw(database(treeOf(int(state.range(0)))).signOn());
    int rows = 0;
    for (auto _ : state)
        rows = raw.fetch(graficaText(), kGraficaBinds);
    state.counters["rows"] = rows;
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_GraficaRaw)->Arg(10000)->Arg(100000)->MinTime(2)->Unit(benchmark::kMillisecond);

// Open (the request, the server's fetch and answer, the dataset's rows in
// their field types), RecordCount, Close.
void BM_GraficaServer(benchmark::State &state)
{
    const TreeDatabase &db = database(treeOf(int(state.range(0))));
    const RawConnection raw(db.signOn());
    const auto conn = connect(db.signOn());
    XClientDataSet ds;
    ds.SetRemoteServer(conn.get());
    declareGrafica(ds);
    double dataSet = 0, rawTotal = 0;
    int rows = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const int rawRows = raw.fetch(graficaText(), kGraficaBinds);
        const auto t1 = Clock::now();
        ds.Open();
        rows = ds.RecordCount();
        ds.Close();
        const auto t2 = Clock::now();
        if (rows != rawRows)
            state.SkipWithError("the dataset and the raw fetch disagree on the rows");
        rawTotal += Seconds(t0, t1);
        dataSet += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    state.counters["rows"] = rows;
    state.SetItemsProcessed(state.iterations() * rows);
    reportRatio(state, dataSet, rawTotal);
}
BENCHMARK(BM_GraficaServer)->Arg(10000)->Arg(100000)->MinTime(2)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- Equality filters on a level of 100,000 rows

constexpr int kFilters = 10000;

// The parents filtered, in a scattered order: every node of depth 1 once.
int parentOf(int i)
{
    return (i * 7919) % kLevel100k.roots + 1;
}

// The raw selection on the raw rows: one hash pass building parent -> rows,
// then one lookup per filter. That is what the dataset does (an index built
// on the first equality filter after opening, then one lookup per filter), so
// the comparison is of the same work; a scan per filter would be 10^9 reads
// and show only that the dataset does not scan.
QHash<int, QVector<int>> rawIndex(const QVariantList &parents)
{
    QHash<int, QVector<int>> children;
    for (int r = 0; r < parents.size(); ++r)
        children[parents[r].toInt()].append(r);
    return children;
}

qint64 rawSelections(const QVariantList &parents, int filters)
{
    const QHash<int, QVector<int>> children = rawIndex(parents);
    qint64 seen = 0;
    for (int i = 0; i < filters; ++i) {
        const auto it = children.constFind(parentOf(i));
        seen += it == children.cend() ? 0 : it->size();
    }
    return seen;
}

QVariantList rawParents(const RawConnection &raw, int *rows)
{
    QVector<QVariantList> columns;
    *rows = raw.fetch(levelText(2), kLevelBinds, &columns);
    return columns.value(6);  // rmt_ante
}

void BM_EqualityFiltersRaw(benchmark::State &state)
{
    const RawConnection raw(database(levelOf(int(state.range(0)))).signOn());
    int rows = 0;
    const QVariantList parents = rawParents(raw, &rows);
    qint64 seen = 0;
    for (auto _ : state)
        seen += rawSelections(parents, kFilters);
    benchmark::DoNotOptimize(seen);
    state.counters["rows"] = rows;
    state.counters["filters"] = kFilters;
    state.SetItemsProcessed(state.iterations() * kFilters);
}
BENCHMARK(BM_EqualityFiltersRaw)->ArgName("scattered")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The level opened once through the server; each iteration reopens it
// (untimed) so that, like the raw side, it builds its index once, then sets
// `filters` filters and reads RecordCount after each, beside the raw hash
// pass with as many lookups.
void equalityFilters(benchmark::State &state, int filters)
{
    const TreeDatabase &db = database(levelOf(int(state.range(0))));
    const RawConnection raw(db.signOn());
    int rawRows = 0;
    const QVariantList parents = rawParents(raw, &rawRows);
    const auto conn = connect(db.signOn());
    XClientDataSet ds;
    ds.SetRemoteServer(conn.get());
    declareLevel(ds, 2);
    ds.SetFiltered(true);
    ds.Open();
    if (ds.RecordCount() != rawRows)
        state.SkipWithError("the dataset and the raw fetch disagree on the rows");
    double dataSet = 0, rawTotal = 0;
    qint64 seen = 0, rawSeen = 0;
    bool first = true;
    for (auto _ : state) {
        if (!first) {
            ds.Close();
            ds.SetFilter(QString());
            ds.Open();
        }
        first = false;
        const auto t0 = Clock::now();
        rawSeen += rawSelections(parents, filters);
        const auto t1 = Clock::now();
        for (int i = 0; i < filters; ++i) {
            ds.SetFilter(QStringLiteral("rmt_ante = ") + QString::number(parentOf(i)));
            seen += ds.RecordCount();
        }
        const auto t2 = Clock::now();
        rawTotal += Seconds(t0, t1);
        dataSet += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    if (seen != rawSeen)
        state.SkipWithError("the filters and the raw selections disagree on the rows");
    state.counters["rows"] = rawRows;
    state.counters["filters"] = filters;
    state.SetItemsProcessed(state.iterations() * filters);
    reportRatio(state, dataSet, rawTotal);
}

void BM_EqualityFiltersServer(benchmark::State &state)
{
    equalityFilters(state, kFilters);
}
// A fixed count: every iteration also pays an untimed reopen of the level.
BENCHMARK(BM_EqualityFiltersServer)
    ->ArgName("scattered")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The first filter after opening, which builds the index, beside the raw
// hash pass and one lookup.
void BM_FirstEqualityFilter(benchmark::State &state)
{
    equalityFilters(state, 1);
}
BENCHMARK(BM_FirstEqualityFilter)
    ->ArgName("scattered")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

// Qt SQL loads its drivers through the application object; the report that
// the level texts come from is a form.
int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(
        argc, argv, [] {}, [] {});
}
