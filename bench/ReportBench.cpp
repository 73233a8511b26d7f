// Generating a report and printing it into a PDF file, beside a raw QPdfWriter
// and QPainter program that paints the same texts at the same places with the
// same page breaks.
//
// The report: groups of ten lines on Letter paper, 30 lines a page; each
// group a detail line over the groups' dataset and nine sub-detail lines over
// the items' dataset, which the detail line's AfterPrint filters to its group
// (as the level report filters its levels). Five texts a line in Courier 8.

#include "data/DBClient.h"
#include "report/Bands.h"
#include "report/PageStore.h"
#include "report/Printables.h"
#include "report/Printing.h"
#include "report/Report.h"
#include "report/ReportFonts.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

namespace {

constexpr double kLineHeight = 8.6;  // 259.4 mm of body: 30 lines a page
constexpr int kLinesPerPage = 30;
constexpr double kMargin = 10;
constexpr double kTextTop = 0.5;
constexpr std::array<double, 5> kColumns{0, 20, 45, 110, 150};
const TQRFont kCourier8{"Courier", 8};

// The rows of a report of a number of lines, as datasets for the report and
// as the texts of each line for the raw program.
struct Source {
    explicit Source(int lines)
    {
        DataPacket groups{{{"grp", ftInteger},
                           {"code", ftString, 8},
                           {"name", ftString, 30},
                           {"items", ftInteger},
                           {"total", ftInteger}},
                          QVector<QVariantList>(5),
                          0};
        DataPacket items{{{"grp", ftInteger},
                          {"item", ftInteger},
                          {"code", ftString, 8},
                          {"name", ftString, 30},
                          {"qty", ftInteger}},
                         QVector<QVariantList>(5),
                         0};
        for (int line = 0; line < lines; ++line) {
            const int group = line / 10;
            std::array<QVariant, 5> row;
            if (line % 10 == 0) {
                row = {group, QStringLiteral("G%1").arg(group, 6, 10, QLatin1Char('0')),
                       QStringLiteral("Grupo de centros %1").arg(group), 9, group * 7 % 1000};
                for (int c = 0; c < 5; ++c)
                    groups.values[c].append(row[size_t(c)]);
                ++groups.rowCount;
            } else {
                row = {group, line, QStringLiteral("I%1").arg(line, 6, 10, QLatin1Char('0')),
                       QStringLiteral("Centro de costo %1").arg(line), line * 13 % 997};
                for (int c = 0; c < 5; ++c)
                    items.values[c].append(row[size_t(c)]);
                ++items.rowCount;
            }
            std::array<QString, 5> line5;
            for (size_t c = 0; c < 5; ++c)
                line5[c] = row[c].toString();
            texts.push_back(std::move(line5));
        }
        groupSet.SetData(std::move(groups));
        itemSet.SetData(std::move(items));
        itemSet.SetFiltered(true);
    }

    TClientDataSet groupSet;
    TClientDataSet itemSet;
    std::vector<std::array<QString, 5>> texts;
};

// The report over a source.
struct LinesReport {
    explicit LinesReport(Source &source)
    {
        report = new TQuickRep(&owner);
        report->SetDataSet(&source.groupSet);
        report->SetPrintIfEmpty(false);
        auto *detail = new TQRBand(&owner, report, {.bandType = rbDetail, .height = kLineHeight});
        auto *items =
            new TQRSubDetail(&owner, report, {.height = kLineHeight, .master = report, .dataSet = &source.itemSet});
        static const char *const groupFields[] = {"grp", "code", "name", "items", "total"};
        static const char *const itemFields[] = {"grp", "item", "code", "name", "qty"};
        const auto addTexts = [&](TQRCustomBand *band, TDataSet *dataSet, const char *const *fields) {
            for (size_t c = 0; c < kColumns.size(); ++c) {
                new TQRDBText(&owner, band,
                              {.left = kColumns[c],
                               .top = kTextTop,
                               .width = 20,
                               .height = 4,
                               .font = kCourier8,
                               .transparent = true,
                               .dataSet = dataSet,
                               .dataField = fields[c]});
            }
        };
        addTexts(detail, &source.groupSet, groupFields);
        addTexts(items, &source.itemSet, itemFields);
        TDataSet *groups = &source.groupSet;
        TDataSet *itemSet = &source.itemSet;
        detail->AfterPrint = [groups, itemSet](TQRCustomBand *, bool) {
            itemSet->SetFilter(QStringLiteral("grp = %1").arg(groups->FieldByName("grp")->AsInteger()));
        };
    }

    TComponent owner;
    TQuickRep *report;
};

// The last source, kept across the benchmarks of one size.
Source &sourceOf(int lines)
{
    static std::unique_ptr<Source> kept;
    if (!kept || int(kept->texts.size()) != lines) {
        kept.reset();
        kept = std::make_unique<Source>(lines);
    }
    return *kept;
}

void setCounters(benchmark::State &state, const PageStore &store, int lines)
{
    state.counters["pages"] = store.PageCount();
    state.counters["store_MiB"] = double(store.MemoryBytes()) / (1 << 20);
    state.counters["bytes_per_text"] = double(store.MemoryBytes()) / (lines * 5.0);
    state.counters["us_per_line"] =
        benchmark::Counter(double(lines), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The record loop, the events and the layout into the page store.
void BM_ReportGenerateIntoStore(benchmark::State &state)
{
    const int lines = int(state.range(0));
    Source &source = sourceOf(lines);
    LinesReport report(source);
    std::shared_ptr<PageStore> store;
    for (auto _ : state) {
        store.reset();
        store = report.report->Prepare();
        benchmark::DoNotOptimize(store.get());
    }
    setCounters(state, *store, lines);
}

// The pages of the store printed into a PDF file through the one paint path.
void BM_ReportStoreToPdf(benchmark::State &state)
{
    const int lines = int(state.range(0));
    Source &source = sourceOf(lines);
    LinesReport report(source);
    const std::shared_ptr<PageStore> store = report.report->Prepare();
    QTemporaryDir dir;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("report.pdf"));
        PrintPageStore(*store, printer, {});
    }
    setCounters(state, *store, lines);
}

// The same texts at the same places, page by page, straight into a QPdfWriter.
void BM_RawPdfPainting(benchmark::State &state)
{
    const int lines = int(state.range(0));
    Source &source = sourceOf(lines);
    QTemporaryDir dir;
    for (auto _ : state) {
        QPdfWriter writer(dir.filePath("raw.pdf"));
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        QFont font(ReportFonts::Face("Courier"));
        font.setPointSizeF(8);
        painter.setFont(font);
        const double dotsPerMm = writer.resolution() / 25.4;
        const double ascent = painter.fontMetrics().ascent();
        for (int line = 0; line < lines; ++line) {
            const int onPage = line % kLinesPerPage;
            if (line > 0 && onPage == 0)
                writer.newPage();
            const double y = (kMargin + onPage * kLineHeight + kTextTop) * dotsPerMm + ascent;
            const std::array<QString, 5> &texts = source.texts[size_t(line)];
            for (size_t c = 0; c < kColumns.size(); ++c)
                painter.drawText(QPointF((kMargin + kColumns[c]) * dotsPerMm, y), texts[c]);
        }
    }
    state.counters["pages"] = (lines + kLinesPerPage - 1) / kLinesPerPage;
    state.counters["us_per_line"] =
        benchmark::Counter(double(lines), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}

BENCHMARK(BM_ReportGenerateIntoStore)->Apply(sizes);
BENCHMARK(BM_ReportStoreToPdf)->Apply(sizes);
BENCHMARK(BM_RawPdfPainting)->Apply(sizes);

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
