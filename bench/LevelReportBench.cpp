// The level association report of one tree of 1,000, 10,000 and 100,000
// nodes (one top node, ten children a node, filled breadth-first: 100,000
// nodes reach depth 6) on SQLite, the module started through its entry:
// - from the launch to a generated page store: the launch with a sender that
//   neither previews nor prints (the tree read again, the run routine's
//   header), then the report's pages generated;
// - from the launch to a printed PDF: the print button with the printer
//   object printing into a PDF file.
// Beside each, in the same iteration, the raw work alone: the tree row and
// the seven level queries fetched through Qt SQL (every column of every row
// read), the outline ordered by a hash map of children in plain C++, and,
// for the PDF, the same lines, heads and page furniture painted with QPainter
// into a QPdfWriter, breaking pages where the report does. "raw_ms" is that
// raw time per iteration, "ratio" the module's time over it, "round_trips"
// the server's answers per launch (the tree, the seven levels and the
// header's company). Events are processed inside the timed part, until the
// event loop is idle.

#include "CGnosgar.h"
#include "TreeDatabase.h"
#include "WidgetBench.h"
#include "ZFundarPk/Ufundar.h"
#include "ZGnOsgarIdentity.h"
#include "forms/Application.h"
#include "forms/Dialogs.h"
#include "forms/Printers.h"
#include "maintenance/DGnOsgar.h"
#include "maintenance/Ugnosgar.h"
#include "report/PageStore.h"
#include "report/ReportFonts.h"
#include "reports/RGnOsgar.h"
#include "server/ZGnOsgar.h"
#include "server/ZGnOsgarDb.h"

#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using bench::Clock;
using bench::Seconds;

const QString kIde = QStringLiteral("CC");
constexpr int kFanOut = 10;
constexpr int kCodes = 10;

// --- The database: company 1, its tree 1 with ten level codes a depth, and
// the nodes, parents before children.

class Database {
public:
    explicit Database(int count) : count_(count)
    {
        if (!dir_.isValid())
            throw std::runtime_error("no temporary folder");
        signOn_.protocol = QStringLiteral("SQLITE");
        signOn_.alias = dir_.filePath(QStringLiteral("zgnosgar.db"));
        CreateDatabase(signOn_, /*demo*/ false);
        fill();
    }
    const SignOn &signOn() const { return signOn_; }
    int count() const { return count_; }
    QString file(const QString &name) const { return dir_.filePath(name); }

private:
    void fill()
    {
        const QString name = QStringLiteral("bench-fill");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(signOn_.alias);
            if (!db.open() || !db.transaction())
                bench::Fail(QStringLiteral("open"), db.lastError());
            QSqlQuery q(db);
            const auto exec = [&](const QString &sql, const QVariantList &values) {
                if (!q.prepare(sql))
                    bench::Fail(QStringLiteral("prepare"), q.lastError());
                for (int i = 0; i < values.size(); ++i)
                    q.bindValue(i, values[i]);
                if (!q.exec())
                    bench::Fail(sql, q.lastError());
            };
            exec(QStringLiteral("INSERT INTO gn_empre (cod_empr, nom_empr, nit_empr, emp_defa) VALUES (?, ?, ?, 'S')"),
                 {1, QStringLiteral("Empresa de Prueba S.A."), QStringLiteral("900100200-1")});
            exec(QStringLiteral("INSERT INTO gn_arbol (cod_empr, cod_arbo, nom_arbo, ide_arbo, can_nive, act_usua, "
                                "act_esta) VALUES (1, 1, 'Centros de Costo', ?, 7, 'BENCH', 'A')"),
                 {kIde});
            for (int depth = 1; depth <= 7; ++depth)
                for (int code = 1; code <= kCodes; ++code)
                    exec(QStringLiteral("INSERT INTO gn_nivel (cod_empr, cod_arbo, ide_arbo, num_nive, cod_nive, "
                                        "nom_nive, ide_nive) VALUES (1, 1, ?, ?, ?, ?, ?)"),
                         {kIde, depth, code, QStringLiteral("Nivel %1.%2").arg(depth).arg(code), depth * 100 + code});
            // Node k (from 1): its parent is (k - 2) / 10 + 1, node 1 the top.
            std::vector<int> depthOf(size_t(count_) + 1, 0);
            for (int k = 1; k <= count_; ++k) {
                const int parent = k == 1 ? 0 : (k - 2) / kFanOut + 1;
                depthOf[size_t(k)] = parent == 0 ? 1 : depthOf[size_t(parent)] + 1;
                exec(
                    QStringLiteral("INSERT INTO gn_osgar (cod_empr, rmt_osgar, cod_arbo, ide_arbo, num_nive, cod_nive, "
                                   "rmt_ante, act_usua, act_esta) VALUES (1, ?, 1, ?, ?, ?, ?, 'BENCH', 'A')"),
                    {k, kIde, depthOf[size_t(k)], k % kCodes + 1, parent});
            }
            if (!db.commit())
                bench::Fail(QStringLiteral("commit"), db.lastError());
        }
        QSqlDatabase::removeDatabase(name);
    }

    int count_;
    QTemporaryDir dir_;
    SignOn signOn_;
};

// --- The server, counting its answers.

std::atomic<int> gAnswers{0};

class CountingServer : public IAppServer {
public:
    explicit CountingServer(const SignOn &s) : real_(std::make_unique<ZGnOsgarDmr>(s)) {}
    DataPacket GetRecords(const FetchRequest &r) override
    {
        ++gAnswers;
        return real_->GetRecords(r);
    }
    void ApplyUpdate(const UpdateRequest &r) override { real_->ApplyUpdate(r); }
    void Invoke(const QString &method, QVariantList &args) override { real_->Invoke(method, args); }

private:
    std::unique_ptr<IAppServer> real_;
};

// --- The raw side

struct RawNode {
    int rmt;
    int parent;
    int code;
    QString name;
};

struct RawOutline {
    QString treeName;
    // (level, node) in the order the lines print.
    std::vector<std::pair<int, const RawNode *>> lines;
};

class Raw {
public:
    explicit Raw(const SignOn &signOn)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(signOn.alias);
        if (!db.open())
            bench::Fail(QStringLiteral("open"), db.lastError());
        for (int n = 1; n <= 7; ++n)
            levelSql_ << RptGnOSgar->findChild<XClientDataSet *>(QStringLiteral("QryNivel%1").arg(n))->CommandText();
        treeSql_ = RptGnOSgar->QryArbol->CommandText();
    }
    ~Raw()
    {
        QSqlDatabase::database(kName, false).close();
        QSqlDatabase::removeDatabase(kName);
    }

    // The tree row and the seven levels fetched, the outline ordered.
    RawOutline outline()
    {
        for (auto &level : levels_)
            level.clear();
        RawOutline out;
        fetch(treeSql_, [&](const QSqlQuery &q) { out.treeName = q.value(3).toString(); });
        for (int n = 0; n < 7; ++n)
            fetch(levelSql_[n], [&](const QSqlQuery &q) {
                levels_[n].push_back(
                    {q.value(1).toInt(), q.value(6).toInt(), q.value(5).toInt(), q.value(7).toString()});
            });
        // Each level's children by their parent's number, in the order given.
        std::vector<QHash<int, std::vector<const RawNode *>>> children(7);
        for (int n = 1; n < 7; ++n)
            for (const RawNode &node : levels_[n])
                children[n][node.parent].push_back(&node);
        std::vector<std::pair<int, const RawNode *>> stack;
        for (auto it = levels_[0].rbegin(); it != levels_[0].rend(); ++it)
            if (it->code >= 0)
                stack.push_back({1, &*it});
        while (!stack.empty()) {
            const auto [level, node] = stack.back();
            stack.pop_back();
            out.lines.push_back({level, node});
            if (level == 7)
                continue;
            const auto found = children[level].constFind(node->rmt);
            if (found != children[level].constEnd())
                for (auto c = found->rbegin(); c != found->rend(); ++c)
                    stack.push_back({level + 1, *c});
        }
        return out;
    }

private:
    template <typename Row>
    void fetch(const QString &sql, Row &&row)
    {
        QSqlQuery q(QSqlDatabase::database(kName, false));
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            bench::Fail(QStringLiteral("prepare"), q.lastError());
        q.bindValue(QStringLiteral(":CODEMPR"), 1);
        q.bindValue(QStringLiteral(":CODARBO"), 1);
        q.bindValue(QStringLiteral(":IDEARBO"), kIde);
        if (!q.exec())
            bench::Fail(QStringLiteral("exec"), q.lastError());
        const int columns = q.record().count();
        while (q.next()) {
            for (int i = 0; i < columns; ++i)
                benchmark::DoNotOptimize(q.value(i));
            row(q);
        }
    }

    static inline const QString kName = QStringLiteral("bench-raw");
    QStringList levelSql_;
    QString treeSql_;
    std::vector<RawNode> levels_[7];
};

// The outline's lines painted into a PDF: landscape Letter, the page
// furniture on every page, a level-N line moving to the next page when it
// and the N - 1 lines above it that it links to do not fit.
int rawPaint(const RawOutline &outline, const QString &file)
{
    QPdfWriter pdf(file);
    pdf.setResolution(1200);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF()));
    QPainter p(&pdf);
    p.scale(1200 / 25400.0, 1200 / 25400.0);  // micrometres, as the report's fonts are sized
    const auto font = [](const char *family, double points, bool bold = false) {
        QFont f(ReportFonts::Face(QString::fromUtf8(family)));
        f.setPixelSize(int(points * 25400 / 72 + 0.5));
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setBold(bold);
        return f;
    };
    const QFont times11 = font("Times New Roman", 11, true), times8 = font("Times New Roman", 8, true);
    const QFont arial7 = font("Arial", 7), arial8 = font("Arial", 8), arial10 = font("Arial", 10);
    const QFont courier8 = font("Courier", 8), courier8Bold = font("Courier", 8, true);
    const QFont courierNew8 = font("Courier New", 8);
    // At x, y in millimetres, the text's top there.
    const auto text = [&p](const QFont &f, double x, double y, const QString &s) {
        p.setFont(f);
        p.drawText(QPointF(x * 1000, y * 1000 + p.fontMetrics().ascent()), s);
    };
    const auto right = [&p](const QFont &f, double rightEdge, double y, const QString &s) {
        p.setFont(f);
        p.drawText(QRectF((rightEdge - 40) * 1000, y * 1000, 40000, 5000), Qt::AlignRight | Qt::AlignTop, s);
    };
    int page = 0;
    const auto furniture = [&] {
        ++page;
        text(times11, 40.16, 13.70, QStringLiteral("Empresa de Prueba S.A."));
        text(times8, 39.63, 23.49, QStringLiteral("GESTION GENERAL"));
        text(times8, 40.16, 27.99, QString::fromUtf8("Asociación de Niveles"));
        text(times8, 156.31, 23.49, QStringLiteral("NIT:"));
        text(times8, 163.99, 23.49, QStringLiteral("900100200-1"));
        text(arial7, 184.89, 11.32, QString::fromUtf8("Página:"));
        text(arial7, 193.89, 11.32, QString::number(page));
        text(arial7, 184.89, 15.29, QStringLiteral("Fecha:"));
        text(arial7, 184.89, 19.26, QStringLiteral("Hora:"));
        p.setPen(QPen(Qt::black, 790));
        p.drawLine(QPointF(10000, 35260), QPointF(205790, 35260));
        p.drawLine(QPointF(10000, 44530), QPointF(205790, 44530));
        for (const auto &[x, head] : {std::pair{12.65, "NIV."},
                                      {21.11, "CODIGO"},
                                      {78.26, "DEFINICION"},
                                      {150.23, "SECUENCIAL"},
                                      {173.51, "SECUENCIAL ANTERIOR"}})
            text(arial8, x, 37.88, QString::fromUtf8(head));
        text(courierNew8, 19.53, 196.90, QStringLiteral("Zembal:"));
        text(courierNew8, 61.06, 196.90, QStringLiteral("Usuario:"));
        text(courierNew8, 118.48, 196.90, QStringLiteral("Zembal By Velmora"));
        text(courierNew8, 173.25, 196.90, QStringLiteral("Trovalia"));
    };
    constexpr double top = 47.84, foot = 195.05, line = 4.5;
    furniture();
    double y = top;
    text(courier8Bold, 12.12, y + 1.32, QStringLiteral("ARBOL :"));
    right(courier8Bold, 53.92, y + 1.32, QStringLiteral("1"));
    text(courier8Bold, 56.57, y + 1.32, outline.treeName);
    y += 6.61;
    for (const auto &[level, node] : outline.lines) {
        if (y + level * line > foot) {
            pdf.newPage();
            furniture();
            y = top;
        }
        text(courier8, 12.12, y + 0.26, QString::number(level));
        text(courier8, 18.47, y + 0.26, QString::number(node->code));
        text(courier8, 39.63 + 4.233 * (level - 1), y + 0.26, node->name);
        right(courier8, 159.75, y + 0.26, QString::number(node->rmt));
        right(courier8, 192.30, y + 0.26, QString::number(node->parent));
        y += line;
    }
    text(arial10, 123.77, y + 1.32, QString::fromUtf8("Número de Registros de Detalle:"));
    text(arial10, 176.16, y + 1.32, QStringLiteral("1"));
    return page;
}

// --- The module on the database of one size, the tree chosen, the printer
// object printing into a PDF file; kept while that size's benchmarks run.

class Session {
public:
    explicit Session(int count) : db_(count)
    {
        ServerRegistry::Register(
            QString::fromUtf16(ZGNOSGAR_SERVER_NAME), QString::fromUtf16(ZGNOSGAR_SERVER_GUID),
            [](const SignOn &s) -> std::unique_ptr<IAppServer> { return std::make_unique<CountingServer>(s); });
        Application.ShowExceptionMessage = [this](const QString &m) { messages_ << m; };
        gStCodiUsua = QStringLiteral("ADMIN");
        gStCodiEmpr = QStringLiteral("1");
        const SignOn &s = db_.signOn();
        StartModule(s);
        if (!frmGnOsgar)
            throw std::runtime_error("the module did not start");
        frmGnOsgar->show();
        TDataSet *trees = DtmGnOsgar->qryGnArbol;
        frmGnOsgar->dblcArbol->setCurrentIndex(0);
        emit frmGnOsgar->dblcArbol->activated(0);
        if (trees->FieldByName(QStringLiteral("cod_arbo"))->AsInteger() != 1)
            throw std::runtime_error("tree 1 is not chosen");
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(db_.file(QStringLiteral("module.pdf")));
        printer->setPageOrientation(QPageLayout::Landscape);
        Printer().SetPrinter(std::move(printer));
        raw_ = std::make_unique<Raw>(s);
        QCoreApplication::processEvents();
        check();
    }
    ~Session()
    {
        raw_.reset();
        ZVeUnLoadDll();
        Printer().Reset();
        Application.ShowExceptionMessage = nullptr;
        RegisterZGnOsgarServer();
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    int count() const { return db_.count(); }
    QString file(const QString &name) const { return db_.file(name); }
    Raw &raw() { return *raw_; }

    void check()
    {
        if (!messages_.isEmpty())
            throw std::runtime_error(messages_.join(QStringLiteral(" | ")).toStdString());
    }

private:
    Database db_;
    QStringList messages_;
    TRecordingPresenter presenter_;
    TPresenterScope scope_{presenter_};
    std::unique_ptr<Raw> raw_;
};

std::unique_ptr<Session> gSession;

Session &session(int count)
{
    return KeptSession(gSession, count);
}

double timed(const std::function<void()> &f)
{
    const auto t0 = Clock::now();
    f();
    return Seconds(t0, Clock::now());
}

void report(benchmark::State &state, Session &s, double module, double raw, int answers, int pages)
{
    state.counters["nodes"] = s.count();
    state.counters["pages"] = pages;
    state.counters["round_trips"] = answers;
    state.counters["raw_ms"] = benchmark::Counter(raw * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = raw > 0 ? module / raw : 0;
}

void BM_LevelReport_LaunchToStore(benchmark::State &state)
{
    Session &s = session(int(state.range(0)));
    double module = 0, raw = 0;
    int answers = 0, pages = 0;
    for (auto _ : state) {
        gAnswers = 0;
        std::shared_ptr<PageStore> store;
        const double m = timed([&] {
            frmGnOsgar->GenerarReporte(nullptr);
            store = RptGnOSgar->QCKReporte->Prepare();
            QCoreApplication::processEvents();
        });
        answers = gAnswers;
        const double r = timed([&] { benchmark::DoNotOptimize(s.raw().outline().lines.size()); });
        s.check();
        pages = store ? store->PageCount() : 0;
        module += m;
        raw += r;
        state.SetIterationTime(m);
    }
    report(state, s, module, raw, answers, pages);
}

void BM_LevelReport_LaunchToPdf(benchmark::State &state)
{
    Session &s = session(int(state.range(0)));
    const QString moduleFile = s.file(QStringLiteral("module.pdf"));
    const QString rawFile = s.file(QStringLiteral("raw.pdf"));
    double module = 0, raw = 0;
    int answers = 0, pages = 0;
    for (auto _ : state) {
        QFile::remove(moduleFile);
        gAnswers = 0;
        const double m = timed([&] {
            frmGnOsgar->spbReporte->click();
            QCoreApplication::processEvents();
        });
        answers = gAnswers;
        const double r = timed([&] { pages = rawPaint(s.raw().outline(), rawFile); });
        s.check();
        if (QFileInfo(moduleFile).size() == 0) {
            state.SkipWithError("the module printed nothing");
            break;
        }
        module += m;
        raw += r;
        state.SetIterationTime(m);
    }
    state.counters["pdf_kib"] = double(QFileInfo(moduleFile).size()) / 1024;
    state.counters["raw_pdf_kib"] = double(QFileInfo(rawFile).size()) / 1024;
    report(state, s, module, raw, answers, pages);
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(
        argc, argv,
        [] {
            benchmark::RegisterBenchmark("BM_LevelReport_LaunchToStore", BM_LevelReport_LaunchToStore)->Apply(sizes);
            benchmark::RegisterBenchmark("BM_LevelReport_LaunchToPdf", BM_LevelReport_LaunchToPdf)->Apply(sizes);
        },
        [] { gSession.reset(); });
}
