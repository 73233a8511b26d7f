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

#include "Uxclientdataset.h"
#include "Uxdcomconnection.h"
#include "ZGnOsgar.h"
#include "ZGnOsgarDb.h"
#include "ZGnOsgarIdentity.h"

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

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

[[noreturn]] void fail(const QString &what, const QSqlError &error)
{
    throw std::runtime_error((what + QStringLiteral(": ") + error.text()).toStdString());
}

// --- The databases

const QString kIde = QStringLiteral("CC");
constexpr int kDepths = 7;
constexpr int kCodesPerDepth = 5;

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

class Database {
public:
    explicit Database(const Shape &shape)
    {
        if (!dir_.isValid())
            throw std::runtime_error("no temporary folder");
        signOn_.protocol = QStringLiteral("SQLITE");
        signOn_.alias = dir_.filePath(QStringLiteral("zgnosgar.db"));
        CreateDatabase(signOn_, /*demo*/ false);
        fill(shape);
    }

    const SignOn &signOn() const { return signOn_; }

private:
    void fill(const Shape &shape)
    {
        const QString name = QStringLiteral("bench-fill");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(signOn_.alias);
            if (!db.open())
                fail(QStringLiteral("open"), db.lastError());
            db.transaction();
            QSqlQuery q(db);
            const auto run = [&](const char *what) {
                if (!q.exec())
                    fail(QString::fromUtf8(what), q.lastError());
            };
            const QString when = QStringLiteral("2024-06-01 09:00:00.000");

            q.prepare(QStringLiteral("INSERT INTO gn_empre (cod_empr, nom_empr, nit_empr, emp_defa) VALUES (?, ?, ?, ?)"));
            q.addBindValue(1);
            q.addBindValue(QStringLiteral("Empresa de Prueba S.A."));
            q.addBindValue(QStringLiteral("900100200-1"));
            q.addBindValue(QStringLiteral("S"));
            run("gn_empre");

            q.prepare(QStringLiteral("INSERT INTO gn_arbol (cod_empr, cod_arbo, nom_arbo, ide_arbo, can_nive, act_usua, "
                                     "act_hora, act_esta, cap_fija) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            for (const QVariant &v : {QVariant(1), QVariant(1), QVariant(QStringLiteral("Centros de Costo")), QVariant(kIde),
                                      QVariant(kDepths), QVariant(QStringLiteral("BENCH")), QVariant(when),
                                      QVariant(QStringLiteral("A")), QVariant(QStringLiteral("N"))})
                q.addBindValue(v);
            run("gn_arbol");

            q.prepare(QStringLiteral("INSERT INTO gn_nivel (cod_empr, cod_arbo, ide_arbo, num_nive, cod_nive, nom_nive, "
                                     "ide_nive) VALUES (?, ?, ?, ?, ?, ?, ?)"));
            for (int depth = 1; depth <= kDepths; ++depth) {
                for (int code = 1; code <= kCodesPerDepth; ++code) {
                    q.bindValue(0, 1);
                    q.bindValue(1, 1);
                    q.bindValue(2, kIde);
                    q.bindValue(3, depth);
                    q.bindValue(4, code);
                    q.bindValue(5, QStringLiteral("Nivel %1.%2").arg(depth).arg(code));
                    q.bindValue(6, depth * 100 + code);
                    run("gn_nivel");
                }
            }

            q.prepare(QStringLiteral("INSERT INTO gn_osgar (cod_empr, rmt_osgar, cod_arbo, ide_arbo, num_nive, cod_nive, "
                                     "ide_nive, rmt_ante, act_usua, act_hora, act_esta) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            std::vector<int> depthOf(size_t(shape.nodes));
            for (int k = 0; k < shape.roots; ++k)
                depthOf[size_t(k)] = 1;
            for (int n = 0; n < shape.nodes; ++n) {
                // Scattered: the rows below the roots in the order of a stride
                // prime to their count.
                const int below = shape.nodes - shape.roots;
                const int k = !shape.scattered || n < shape.roots
                                  ? n
                                  : shape.roots + int((qint64(n - shape.roots) * 7919) % below);
                const int parent = k < shape.roots ? -1 : (k - shape.roots) / shape.branching;
                depthOf[size_t(k)] = parent < 0 ? 1 : depthOf[size_t(parent)] + 1;
                if (depthOf[size_t(k)] > kDepths)
                    throw std::logic_error("tree deeper than its levels");
                q.bindValue(0, 1);
                q.bindValue(1, k + 1);
                q.bindValue(2, 1);
                q.bindValue(3, kIde);
                q.bindValue(4, depthOf[size_t(k)]);
                q.bindValue(5, k % kCodesPerDepth + 1);
                q.bindValue(6, 1000 + k);
                q.bindValue(7, parent + 1);
                q.bindValue(8, QStringLiteral("BENCH"));
                q.bindValue(9, when);
                q.bindValue(10, QStringLiteral("A"));
                run("gn_osgar");
            }
            if (!db.commit())
                fail(QStringLiteral("commit"), db.lastError());
        }
        QSqlDatabase::removeDatabase(name);
    }

    QTemporaryDir dir_;
    SignOn signOn_;
};

// Made once per shape, on first use, and kept until the program ends.
const Database &database(const Shape &shape)
{
    static std::map<std::pair<int, bool>, std::unique_ptr<Database>> made;
    std::unique_ptr<Database> &db = made[{shape.nodes, shape.scattered}];
    if (!db)
        db = std::make_unique<Database>(shape);
    return *db;
}

// --- The texts, as the datasets send them: each line followed by CR LF.

QString lines(std::initializer_list<const char *> text)
{
    QString s;
    for (const char *line : text)
        s += QString::fromUtf8(line) + QStringLiteral("\r\n");
    return s;
}

const QString &graficaText()
{
    static const QString text = lines({
        "select   a.cod_empr,a.rmt_osgar,a.cod_arbo,a.ide_arbo,a.num_nive,a.cod_nive,a.rmt_ante, b.nom_nive ",
        "from      gn_osgar a, gn_nivel b",
        "where   a.cod_empr   =  b.cod_empr",
        "and       a.cod_arbo    =  b.cod_arbo ",
        "and       a.ide_arbo     =  b.ide_arbo",
        "and       a.num_nive   =  b.num_nive",
        "and       a.cod_nive    =  b.cod_nive",
        "and       a.cod_empr   = :cod_empr",
        "and       a.cod_arbo   =  :cod_arbo",
        "and       a.ide_arbo    =  :ide_arbo",
        "",
    });
    return text;
}

// The report's query for the nodes of one depth with their level names.
QString levelText(int depth)
{
    return lines({"select a.cod_empr, a.rmt_osgar, a.cod_arbo, a.ide_arbo, a.num_nive, a.cod_nive,",
                  "       a.rmt_ante, b.nom_nive, a.act_usua, a.act_hora, a.act_esta",
                  "from gn_osgar a, gn_nivel b",
                  "where a.cod_empr = :CODEMPR",
                  "  and a.cod_arbo = :CODARBO",
                  "  and a.ide_arbo = :IDEARBO"})
        + QStringLiteral("  and a.num_nive = %1\r\n").arg(depth)
        + lines({"  and a.cod_empr = b.cod_empr",
                 "  and a.cod_arbo = b.cod_arbo",
                 "  and a.ide_arbo = b.ide_arbo",
                 "  and a.num_nive = b.num_nive",
                 "  and a.cod_nive = b.cod_nive"});
}

// --- The raw side: Qt SQL on a connection of its own.

class RawConnection {
public:
    explicit RawConnection(const SignOn &signOn)
        : name_(QStringLiteral("bench-raw-%1").arg(++serial_))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(signOn.alias);
        if (!db.open())
            fail(QStringLiteral("open"), db.lastError());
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
            fail(QStringLiteral("prepare"), q.lastError());
        for (const auto &[name, value] : binds)
            q.bindValue(name, value);
        if (!q.exec())
            fail(QStringLiteral("exec"), q.lastError());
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
    const Database &db = database(treeOf(int(state.range(0))));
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
        rawTotal += seconds(t0, t1);
        dataSet += seconds(t1, t2);
        state.SetIterationTime(seconds(t1, t2));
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
    const Database &db = database(levelOf(int(state.range(0))));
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
        rawTotal += seconds(t0, t1);
        dataSet += seconds(t1, t2);
        state.SetIterationTime(seconds(t1, t2));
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
BENCHMARK(BM_EqualityFiltersServer)->ArgName("scattered")->Arg(0)->Arg(1)->Iterations(20)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The first filter after opening, which builds the index, beside the raw
// hash pass and one lookup.
void BM_FirstEqualityFilter(benchmark::State &state)
{
    equalityFilters(state, 1);
}
BENCHMARK(BM_FirstEqualityFilter)->ArgName("scattered")->Arg(0)->Arg(1)->Iterations(40)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

// Qt SQL loads its drivers through the application object.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        benchmark::Shutdown();
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
