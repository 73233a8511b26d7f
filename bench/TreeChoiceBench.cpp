// The main window over trees of 1,000, 10,000 and 100,000 nodes on SQLite,
// the module started through its entry as the host starts it:
// - choosing the tree in the tree list, as the user does: the whole handler
//   (qryGrafica reopened through the server, the nodes built, the children
//   and siblings of the current node opened);
// - moving the selection between two nodes of the built tree (qryGrafica
//   moved, the children and siblings reopened through the server).
// Each iteration also times the raw work alone: the same statements with the
// same values fetched through Qt SQL (every column of every row read) and,
// for the choice, as many QTreeWidget items created, parents before children,
// with a key-to-item hash. The two sides take turns at going first. The
// module's time is the benchmark's (manual time); "raw_ms" / "raw_us" is the
// raw time per iteration and "ratio" the module's over the raw. Goals: a
// ratio within 1.5 for the choice, a move under a millisecond on 100,000
// nodes. Events are processed between iterations, untimed, so that the
// windows lay out and paint as they would (the CPU column includes that).

#include "CGnosgar.h"
#include "Ufundar.h"
#include "ZGnOsgar.h"
#include "ZGnOsgarDb.h"
#include "forms/Application.h"
#include "forms/Dialogs.h"
#include "maintenance/DGnOsgar.h"
#include "maintenance/Ugnosgar.h"
#include "WidgetBench.h"

#include <QApplication>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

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

const char16_t *w(const QString &text)
{
    return reinterpret_cast<const char16_t *>(text.utf16());
}

// --- The databases

const QString kIde = QStringLiteral("CC");
constexpr int kDepths = 7;
constexpr int kCodesPerDepth = 5;
constexpr int kRoots = 5;

// Node k (0-based) is rmt_osgar k + 1. Filled breadth-first: kRoots nodes at
// depth 1, then each node in turn takes 8 to 12 children (10 on average)
// until the count is reached; 100,000 nodes end at depth 6.
struct Node {
    int parent; // index, -1 for a top node
    int depth;
};

std::vector<Node> treeShape(int count)
{
    std::vector<Node> nodes;
    nodes.reserve(size_t(count));
    for (int k = 0; k < kRoots && k < count; ++k)
        nodes.push_back({-1, 1});
    for (int p = 0; int(nodes.size()) < count; ++p) {
        const int children = 8 + (p * 7) % 5;
        for (int c = 0; c < children && int(nodes.size()) < count; ++c)
            nodes.push_back({p, nodes[size_t(p)].depth + 1});
    }
    if (nodes.back().depth > kDepths)
        throw std::logic_error("tree deeper than its levels");
    return nodes;
}

class Database {
public:
    explicit Database(int count) : shape_(treeShape(count))
    {
        if (!dir_.isValid())
            throw std::runtime_error("no temporary folder");
        signOn_.protocol = QStringLiteral("SQLITE");
        signOn_.alias = dir_.filePath(QStringLiteral("zgnosgar.db"));
        CreateDatabase(signOn_, /*demo*/ false);
        fill();
    }

    const SignOn &signOn() const { return signOn_; }
    const std::vector<Node> &shape() const { return shape_; }

private:
    void fill()
    {
        const QString name = QStringLiteral("bench-fill");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(signOn_.alias);
            if (!db.open())
                fail(QStringLiteral("open"), db.lastError());
            if (!db.transaction())
                fail(QStringLiteral("begin"), db.lastError());
            QSqlQuery q(db);
            const auto run = [&](const char *what) {
                if (!q.exec())
                    fail(QString::fromUtf8(what), q.lastError());
            };
            const auto prepare = [&](const char *sql) {
                if (!q.prepare(QString::fromUtf8(sql)))
                    fail(QStringLiteral("prepare"), q.lastError());
            };
            const QString when = QStringLiteral("2024-06-01 09:00:00.000");

            prepare("INSERT INTO gn_empre (cod_empr, nom_empr, nit_empr, emp_defa) VALUES (?, ?, ?, ?)");
            q.addBindValue(1);
            q.addBindValue(QStringLiteral("Empresa de Prueba S.A."));
            q.addBindValue(QStringLiteral("900100200-1"));
            q.addBindValue(QStringLiteral("S"));
            run("gn_empre");

            prepare("INSERT INTO gn_arbol (cod_empr, cod_arbo, nom_arbo, ide_arbo, can_nive, act_usua, act_hora, "
                    "act_esta, cap_fija) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
            for (const QVariant &v : {QVariant(1), QVariant(1), QVariant(QStringLiteral("Centros de Costo")), QVariant(kIde),
                                      QVariant(kDepths), QVariant(QStringLiteral("BENCH")), QVariant(when),
                                      QVariant(QStringLiteral("A")), QVariant(QStringLiteral("N"))})
                q.addBindValue(v);
            run("gn_arbol");

            prepare("INSERT INTO gn_nivel (cod_empr, cod_arbo, ide_arbo, num_nive, cod_nive, nom_nive, ide_nive) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?)");
            for (int depth = 1; depth <= kDepths; ++depth)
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

            prepare("INSERT INTO gn_osgar (cod_empr, rmt_osgar, cod_arbo, ide_arbo, num_nive, cod_nive, ide_nive, "
                    "rmt_ante, act_usua, act_hora, act_esta) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            for (size_t k = 0; k < shape_.size(); ++k) {
                const Node &n = shape_[k];
                const int code = int(k) % kCodesPerDepth + 1;
                q.bindValue(0, 1);
                q.bindValue(1, int(k) + 1);
                q.bindValue(2, 1);
                q.bindValue(3, kIde);
                q.bindValue(4, n.depth);
                q.bindValue(5, code);
                q.bindValue(6, n.depth * 100 + code);
                q.bindValue(7, n.parent + 1);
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

    std::vector<Node> shape_;
    QTemporaryDir dir_;
    SignOn signOn_;
};

// --- The texts, as the datasets send them: each line followed by CR LF.

QString lines(const TStringList &sql)
{
    QString s;
    for (const QString &line : sql.Items())
        s += line + QStringLiteral("\r\n");
    return s;
}

// --- The raw side: Qt SQL on a connection of its own, a plain tree widget.

using Binds = QVector<QPair<QString, QVariant>>;

class RawConnection {
public:
    explicit RawConnection(const SignOn &signOn) : name_(QStringLiteral("bench-raw"))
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
    // column of every row; each row's values go to row() when given. Returns
    // the rows read.
    template <typename Row>
    int fetch(const QString &sql, const Binds &binds, Row &&row) const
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
        QVariantList values(columns);
        int rows = 0;
        while (q.next()) {
            for (int i = 0; i < columns; ++i)
                values[i] = q.value(i);
            row(values);
            ++rows;
        }
        return rows;
    }
    int fetch(const QString &sql, const Binds &binds) const
    {
        return fetch(sql, binds, [](const QVariantList &values) { benchmark::DoNotOptimize(values.constData()); });
    }

private:
    QString name_;
};

// qryGrafica's columns: rmt_osgar, rmt_ante and the caption nom_nive.
constexpr int kKey = 1, kParent = 6, kCaption = 7;

// The previous items cleared, then the rows fetched and one item made per
// row, a top item for parent 0 and otherwise a child of its parent's item
// (rows before their parent wait for it); the top items go into the widget
// at once, and the first becomes the current one.
int rawTree(const RawConnection &raw, const QString &sql, const Binds &binds, QTreeWidget &tree,
            QHash<int, QTreeWidgetItem *> &items)
{
    tree.clear();
    items.clear();
    QList<QTreeWidgetItem *> tops;
    QHash<int, QList<QTreeWidgetItem *>> waiting;
    const int rows = raw.fetch(sql, binds, [&](const QVariantList &v) {
        const int key = v[kKey].toInt();
        const int parentKey = v[kParent].toInt();
        auto *item = new QTreeWidgetItem(QStringList{v[kCaption].toString()});
        items.insert(key, item);
        if (parentKey == 0)
            tops.append(item);
        else if (QTreeWidgetItem *parent = items.value(parentKey))
            parent->addChild(item);
        else
            waiting[parentKey].append(item);
        if (!waiting.isEmpty())
            if (const auto it = waiting.find(key); it != waiting.end()) {
                item->addChildren(*it);
                waiting.erase(it);
            }
    });
    tree.addTopLevelItems(tops);
    if (!tops.isEmpty())
        tree.setCurrentItem(tops.first());
    return rows;
}

// --- The module

// Messages of the module's guarded handlers, recorded instead of shown.
class Messages {
public:
    Messages() { Application.ShowExceptionMessage = [this](const QString &m) { texts_ << m; }; }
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

// The module started on the database of one size, its main window shown, and
// beside it the raw side's connection and tree widget. Kept while the
// benchmarks of that size run; ends with ZVeUnLoadDll.
class Session {
public:
    explicit Session(int count) : db_(count)
    {
        gStCodiUsua = QStringLiteral("ADMIN");
        gStPassUsua = QStringLiteral("clave");
        gStCodiEmpr = QStringLiteral("1");
        gStTipoUsuario = QStringLiteral("S");
        const SignOn &s = db_.signOn();
        ZVeLoadDllW(0, w(s.protocol), w(s.alias), w(QString()), w(QString()), w(QString()), w(QStringLiteral("1")),
                    w(QStringLiteral("CC ZGnOsgar \"Asociación de Niveles\"")), w(QStringLiteral("1.0;2026-12-27")));
        if (!frmGnOsgar)
            throw std::runtime_error("the module did not start");
        frmGnOsgar->show();
        raw_ = std::make_unique<RawConnection>(s);
        tree_.resize(frmGnOsgar->dtrNivel->size());
        tree_.setHeaderHidden(true);
        tree_.show();
        QCoreApplication::processEvents();
        if (const QString m = messages_.take(); !m.isEmpty())
            throw std::runtime_error(m.toStdString());

        TDtmGnOsgar &dm = *DtmGnOsgar;
        graficaSql_ = lines(dm.qryGrafica->SQL());
        depenSql_ = lines(dm.qryDepen->SQL());
        masNivelSql_ = lines(dm.qryMasNivel->SQL());
        graficaBinds_ = {{QStringLiteral(":cod_empr"), 1}, {QStringLiteral(":cod_arbo"), 1}, {QStringLiteral(":ide_arbo"), kIde}};
    }
    ~Session() { ZVeUnLoadDll(); }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    int count() const { return int(db_.shape().size()); }
    const std::vector<Node> &shape() const { return db_.shape(); }
    QString takeMessages() { return messages_.take(); }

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

    int rawChoice() { return rawTree(*raw_, graficaSql_, graficaBinds_, tree_, items_); }

    // The children and the siblings of a node, fetched as qryGraficaAfterScroll
    // fetches them, and the node's item made current.
    int rawMove(int key, int parentKey)
    {
        const Binds depen = {{QStringLiteral(":cod_empr"), 1}, {QStringLiteral(":cod_arbo"), 1},
                             {QStringLiteral(":ide_arbo"), kIde}, {QStringLiteral(":rmt_osgar"), key}};
        const Binds masNivel = {{QStringLiteral(":cod_empr"), 1}, {QStringLiteral(":cod_arbo"), 1},
                                {QStringLiteral(":ide_arbo"), kIde}, {QStringLiteral(":rmt_ante"), parentKey}};
        const int children = raw_->fetch(depenSql_, depen);
        raw_->fetch(masNivelSql_, masNivel);
        tree_.setCurrentItem(items_.value(key));
        return children;
    }
    QTreeWidgetItem *rawItem(int key) const { return items_.value(key); }

private:
    Database db_;
    Messages messages_;
    std::unique_ptr<RawConnection> raw_;
    QTreeWidget tree_;
    QHash<int, QTreeWidgetItem *> items_;
    QString graficaSql_, depenSql_, masNivelSql_;
    Binds graficaBinds_;
};

// One session at a time; the next size stops the module before starting it again.
std::unique_ptr<Session> gSession;

Session &session(int count)
{
    return KeptSession(gSession, count);
}

// Times the raw side and the module's, one after the other; which goes first
// alternates, so that neither always starts on what the other left in the
// caches. Returns the two times in seconds.
struct Times {
    double raw = 0, module = 0;
};

template <typename Raw, typename Module>
Times timeBoth(bool rawFirst, Raw &&raw, Module &&module)
{
    Times t;
    const auto run = [](auto &&f) {
        const auto t0 = Clock::now();
        f();
        return seconds(t0, Clock::now());
    };
    if (rawFirst) {
        t.raw = run(raw);
        t.module = run(module);
    } else {
        t.module = run(module);
        t.raw = run(raw);
    }
    return t;
}

void reportRatio(benchmark::State &state, const char *rawName, double scale, double module, double raw)
{
    state.counters[rawName] = benchmark::Counter(raw * scale, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = raw > 0 ? module / raw : 0;
}

// --- Choosing the tree

void BM_ChooseTree(benchmark::State &state)
{
    Session &s = session(int(state.range(0)));
    TZMDBTree *tree = frmGnOsgar->dtrNivel;
    TDtmGnOsgar &dm = *DtmGnOsgar;
    // Once before timing, so that every timed choice replaces a built tree
    // on both sides.
    s.chooseTree();
    s.rawChoice();
    double module = 0, raw = 0;
    bool rawFirst = true;
    for (auto _ : state) {
        int rawRows = 0;
        const Times t = timeBoth(rawFirst, [&] { rawRows = s.rawChoice(); }, [&] { s.chooseTree(); });
        rawFirst = !rawFirst;
        QCoreApplication::processEvents();
        if (const QString m = s.takeMessages(); !m.isEmpty()) {
            state.SkipWithError(m.toStdString().c_str());
            break;
        }
        if (rawRows != s.count() || tree->Items().Count() != s.count() || !dm.qryDepen->Active() || !dm.qryMasNivel->Active()) {
            state.SkipWithError("the tree, its rows or the open children and siblings are not what was built");
            break;
        }
        raw += t.raw;
        module += t.module;
        state.SetIterationTime(t.module);
    }
    state.counters["nodes"] = s.count();
    reportRatio(state, "raw_ms", 1e3, module, raw);
}

// --- Moving the selection

void BM_MoveSelection(benchmark::State &state)
{
    Session &s = session(int(state.range(0)));
    TZMDBTree *tree = frmGnOsgar->dtrNivel;
    TDtmGnOsgar &dm = *DtmGnOsgar;
    s.chooseTree();
    s.rawChoice();
    if (const QString m = s.takeMessages(); !m.isEmpty()) {
        state.SkipWithError(m.toStdString().c_str());
        return;
    }

    // The first child of the first top node and the first child of the last
    // top node: apart in the rows, both with children, both in view.
    struct Stop {
        int key, parentKey, children;
        TTreeNode *node;
    };
    std::vector<Stop> stops;
    for (int top : {0, kRoots - 1}) {
        int k = 0;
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
        if (QTreeWidgetItem *item = s.rawItem(k + 1))
            item->treeWidget()->scrollToItem(item);
        stops.push_back({k + 1, top + 1, children, node});
    }
    QCoreApplication::processEvents();

    double module = 0, raw = 0;
    size_t i = 0;
    for (auto _ : state) {
        // Each node in turn, and each node with either side first.
        const size_t n = i++;
        const Stop &stop = stops[n % stops.size()];
        int rawChildren = 0;
        const Times t = timeBoth((n / stops.size()) % 2 == 0, [&] { rawChildren = s.rawMove(stop.key, stop.parentKey); },
                                 [&] { tree->SetSelected(stop.node); });
        QCoreApplication::processEvents();
        if (tree->Selected() != stop.node || dm.qryGraficarmt_osgar->AsInteger() != stop.key
            || dm.qryDepen->RecordCount() != stop.children || rawChildren != stop.children) {
            state.SkipWithError("the selection, qryGrafica or the children are not those of the node");
            break;
        }
        raw += t.raw;
        module += t.module;
        state.SetIterationTime(t.module);
    }
    state.counters["nodes"] = s.count();
    reportRatio(state, "raw_us", 1e6, module, raw);
}

void registerBenchmarks()
{
    // By size, so that each size's module runs its benchmarks in one stretch.
    for (int count : {1000, 10000, 100000}) {
        benchmark::RegisterBenchmark("BM_ChooseTree", BM_ChooseTree)
            ->Arg(count)->MinTime(2)->UseManualTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_MoveSelection", BM_MoveSelection)
            ->Arg(count)->MinTime(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
    }
}

} // namespace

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
