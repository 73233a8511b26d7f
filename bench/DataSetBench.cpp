// The dataset engine on a level of many nodes: opening an answer, and the
// report's per-line equality filters ("rmt_ante = N") on an open level.

#include "data/DBClient.h"

#include <benchmark/benchmark.h>

namespace {

// A level of `rows` nodes, ten children per parent, as a provider answers it
// (typed columns): in parent order, or with the same rows scattered (row i
// holds node (i * 7919) % rows, so that parents come in no order).
DataPacket level(int rows, bool scattered = false)
{
    DataPacket p;
    p.columns = {{"cod_empr", ftSmallint, 0},  {"rmt_osgar", ftInteger, 0}, {"cod_arbo", ftSmallint, 0},
                 {"ide_arbo", ftFixedChar, 2}, {"num_nive", ftSmallint, 0}, {"cod_nive", ftSmallint, 0},
                 {"rmt_ante", ftInteger, 0},   {"nom_nive", ftString, 40},  {"act_usua", ftString, 8},
                 {"act_hora", ftDateTime, 0},  {"act_esta", ftString, 1}};
    for (const ColumnData &c : p.columns)
        p.values.emplace_back(c.type);
    std::vector<dbstore::Column> &v = p.values;
    const QDateTime when(QDate(2024, 6, 1), QTime(9, 0));
    for (int r = 0; r < rows; ++r) {
        const int i = scattered ? int((qint64(r) * 7919) % rows) : r;
        v[0].appendInt(1);
        v[1].appendInt(100000 + i);
        v[2].appendInt(1);
        v[3].appendText(u"A1");
        v[4].appendInt(2);
        v[5].appendInt(i % 7);
        v[6].appendInt(i / 10);
        v[7].appendText(QStringLiteral("Nivel %1").arg(i % 7));
        v[8].appendText(u"admin");
        v[9].appendDateTime(when.addSecs(i));
        v[10].appendText(u"A");
    }
    p.rowCount = rows;
    return p;
}

class MemoryServer : public IAppServer {
public:
    DataPacket packet;
    DataPacket GetRecords(const FetchRequest &) override { return packet; }
    void ApplyUpdate(const UpdateRequest &) override {}
    void Invoke(const QString &, QVariantList &) override {}
};

class MemoryConnection : public TCustomRemoteServer {
public:
    MemoryServer server;
    bool Connected() const override { return true; }
    IAppServer &GetServer() override { return server; }
};

void persistentFields(TClientDataSet &ds)
{
    ds.DefineFields({{.name = "cod_empr", .type = ftSmallint},
                     {.name = "rmt_osgar", .type = ftInteger},
                     {.name = "cod_arbo", .type = ftSmallint},
                     {.name = "ide_arbo", .type = ftFixedChar, .size = 2},
                     {.name = "num_nive", .type = ftSmallint},
                     {.name = "cod_nive", .type = ftSmallint},
                     {.name = "rmt_ante", .type = ftInteger},
                     {.name = "nom_nive", .type = ftString, .size = 40},
                     {.name = "ACT_USUA", .type = ftString, .size = 8},
                     {.name = "ACT_HORA", .type = ftDateTime},
                     {.name = "ACT_ESTA", .type = ftString, .size = 1}});
}

// A level's rows in memory, the dataset over them with the level query's
// persistent fields, not yet open.
struct LevelSet {
    explicit LevelSet(DataPacket rows, const char *provider = "DtsPNivel2")
    {
        conn.server.packet = std::move(rows);
        ds.SetRemoteServer(&conn);
        ds.SetProviderName(provider);
        persistentFields(ds);
    }

    MemoryConnection conn;
    TClientDataSet ds;
};

// What making this file's answer in memory costs: the fixture's own work,
// not a server's (server_fetch_bench times the server).
void BM_MakeTestPacket(benchmark::State &state)
{
    for (auto _ : state) {
        DataPacket p = level(int(state.range(0)));
        benchmark::DoNotOptimize(p.values.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MakeTestPacket)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Open (fetch, types, filter "cod_nive >= 0") and close.
void BM_OpenLevel(benchmark::State &state)
{
    LevelSet set(level(int(state.range(0))));
    TClientDataSet &ds = set.ds;
    ds.SetFilter("cod_nive >= 0");
    ds.SetFiltered(true);
    for (auto _ : state) {
        ds.Open();
        benchmark::DoNotOptimize(ds.RecordCount());
        ds.Close();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenLevel)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// 10,000 filter changes "rmt_ante = N" on an open level of 100,000 rows, each
// followed by the reads a level band makes: the count and the first row. The
// rows in parent order (0) or scattered (1).
void BM_EqualityFilters(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const int filters = 10000;
    LevelSet set(level(rows, state.range(1) != 0));
    TClientDataSet &ds = set.ds;
    ds.SetFilter("cod_nive >= 0");
    ds.SetFiltered(true);
    ds.Open();
    TField *node = ds.FieldByName("rmt_osgar");
    const int parents = rows / 10;
    qint64 seen = 0;
    for (auto _ : state) {
        for (int i = 0; i < filters; ++i) {
            ds.SetFilter(QStringLiteral("rmt_ante = ") + QString::number((i * 7919) % parents));
            seen += ds.RecordCount() + node->AsInteger();
        }
    }
    benchmark::DoNotOptimize(seen);
    state.SetItemsProcessed(state.iterations() * filters);
    state.counters["filters"] = filters;
}
BENCHMARK(BM_EqualityFilters)
    ->ArgsProduct({{100000}, {0, 1}})
    ->ArgNames({"rows", "scattered"})
    ->Unit(benchmark::kMillisecond);

// For contrast: a comparison that no index serves scans every row.
void BM_RangeFilter(benchmark::State &state)
{
    LevelSet set(level(int(state.range(0))));
    TClientDataSet &ds = set.ds;
    ds.SetFiltered(true);
    ds.Open();
    int i = 0;
    for (auto _ : state) {
        ds.SetFilter(QStringLiteral("rmt_ante < ") + QString::number(++i % 100));
        benchmark::DoNotOptimize(ds.RecordCount());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RangeFilter)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Locate by node number, as the tree's selection does.
void BM_Locate(benchmark::State &state)
{
    const int rows = int(state.range(0));
    LevelSet set(level(rows), "DtsPGnferul");
    TClientDataSet &ds = set.ds;
    ds.Open();
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ds.Locate("rmt_osgar", 100000 + (++i * 7919) % rows));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Locate)->Arg(100000)->Unit(benchmark::kMicrosecond);

}
