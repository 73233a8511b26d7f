// Page breaks for band heights and page sizes: each band prints its letter
// (H page header, C column header, D detail, S sub-detail, T summary, F page
// footer) and a page reads as its letters in painting order.

#include "ReportTestSupport.h"

#include "report/Bands.h"
#include "report/Printables.h"
#include "report/Report.h"

#include <gtest/gtest.h>

namespace {

// Says which band asks for room for the other. A band with a link starts a page when it and the
// linked band do not both fit in what is left. Both bands must exist in a linked case, with
// heights above 0.
enum class Link { None, DetailToSub, SubToDetail };

struct PaginationCase {
    const char *name;
    const char *pages;  // the letters of each page, pages separated by |
    // Turned across, the paper's width becomes the height: 100 by 120 mm leaves 60 mm for lines in
    // place of 80, six lines in place of eight.
    double pageLength;  // the page is 100 mm wide upright, its margins 10 mm
    double header;      // 0: no such band
    // Printed again on each page, so 5 mm here leave 55 of the 60 mm: five lines of 10 mm, and the
    // sixth goes over.
    double columnHeader;
    double detail;
    double sub;  // a sub-detail line after each detail line
    double summary;
    double footer;
    int rows;
    Link link = Link::None;
    // Without FirstPageHeader the first page gains the header's 10 mm and holds seven lines;
    // without LastPageFooter the last page ends after its lines.
    TQROptions options = FirstPageHeader | LastPageFooter;
    TPrinterOrientation orientation = poPortrait;
};

void PrintTo(const PaginationCase &c, std::ostream *os)
{
    *os << c.name;
}

class Pagination : public testing::TestWithParam<PaginationCase> {};

QString layout(const PaginationCase &c)
{
    QVector<QVariantList> values;
    for (int i = 0; i < c.rows; ++i)
        values.append(QVariantList{i});
    auto rows = MemoryDataSet("rows", {{"n", ftInteger}}, values);
    // A single record, so the sub-detail prints once after each detail line.
    auto one = MemoryDataSet("one", {{"n", ftInteger}}, {{1}});

    // The components below are created with this owner and not deleted here. It is declared after
    // the data sets, so it is destroyed before them and the report never outlives the data it
    // points to.
    TComponent owner;
    auto *report = new TQuickRep(&owner);
    report->Page().PaperWidth = 100;
    report->Page().PaperLength = c.pageLength;
    report->Page().Orientation = c.orientation;
    report->SetOptions(c.options);
    // The case without rows still expects its page, HCTF: the bands that do not depend on a
    // record.
    report->SetPrintIfEmpty(false);
    report->SetDataSet(rows.get());
    const auto band = [&](TQRBandType type, double height, const char *letter) -> TQRCustomBand * {
        // No band is created at all, which differs from an empty one: its letter must not turn up,
        // and the caller gets a null pointer.
        if (height <= 0)
            return nullptr;
        // A sub-detail is a class of its own with a master and a data set; the other bands differ
        // in bandType alone.
        TQRCustomBand *b = type == rbSubDetail ? static_cast<TQRCustomBand *>(new TQRSubDetail(
                               &owner, report, {.height = height, .master = report, .dataSet = one.get()}))
                                               : new TQRBand(&owner, report, {.bandType = type, .height = height});
        // The letter is the band's only content, so one letter on the page stands for one printed
        // band, even where the band is cut.
        new TQRLabel(&owner, b, {.width = 5, .height = 3, .caption = letter});
        return b;
    };
    band(rbPageHeader, c.header, "H");
    band(rbColumnHeader, c.columnHeader, "C");
    TQRCustomBand *detail = band(rbDetail, c.detail, "D");
    TQRCustomBand *sub = band(rbSubDetail, c.sub, "S");
    band(rbSummary, c.summary, "T");
    band(rbPageFooter, c.footer, "F");
    if (c.link == Link::DetailToSub)
        detail->SetLinkBand(sub);
    if (c.link == Link::SubToDetail)
        sub->SetLinkBand(detail);

    // Lays out the whole report; the layout is then read from the finished store, without
    // rendering.
    const auto store = report->Prepare();
    QStringList pages;
    for (int p = 0; p < store->PageCount(); ++p)
        pages << WordsOf(*store, p).join(QString());
    return pages.join('|');
}

// With 95 mm, 55 mm are left for lines. Two pairs take 40 mm; a third detail fits in the remaining
// 15, but its sub-line does not: HDSDSDF|HSF. Linked to its sub-detail, that detail asks for 20 mm
// and moves too: HDSDSF|HDSF. On 70 mm only 30 are left, so a chain of 30 + 10 fits on no page; it
// breaks once and then prints, instead of breaking for ever.
TEST_P(Pagination, BandsBreakAcrossPages)
{
    const PaginationCase &c = GetParam();
    EXPECT_EQ(layout(c), QString::fromUtf8(c.pages));
}

// Page header and footer of 10 mm leave 60 mm of a page 100 mm long.
INSTANTIATE_TEST_SUITE_P(
    Report, Pagination,
    testing::Values(
        //             name, pages, length, header, column header, detail, sub, summary, footer, rows
        PaginationCase{"one page", "HDDDTF", 100, 10, 0, 10, 0, 10, 10, 3},
        PaginationCase{"a line filling the page to the footer stays", "HDDDDDDF", 100, 10, 0, 10, 0, 0, 10, 6},
        PaginationCase{"a line past the footer starts a page", "HDDDDDDF|HDF", 100, 10, 0, 10, 0, 0, 10, 7},
        PaginationCase{"the summary moves to a page of its own", "HDDDDDDF|HTF", 100, 10, 0, 10, 0, 10, 10, 6},
        PaginationCase{"the column header opens every page", "HCDDDDDF|HCDF", 100, 10, 5, 10, 0, 0, 10, 6},
        PaginationCase{"without a link a line leaves its sub-line behind", "HDSDSDF|HSF", 95, 10, 0, 10, 10, 0, 10, 3},
        PaginationCase{"a detail linked to its sub-detail keeps them together", "HDSDSF|HDSF", 95, 10, 0, 10, 10, 0, 10,
                       3, Link::DetailToSub},
        PaginationCase{"lines that just fill the page", "HDSDSDSF", 100, 10, 0, 10, 10, 0, 10, 3},
        PaginationCase{"a sub-detail asks for room for the band it links", "HDSDSDF|HSF", 100, 10, 0, 10, 10, 0, 10, 3,
                       Link::SubToDetail},
        PaginationCase{"a chain taller than the page breaks once and prints across", "HDF|HSF|HDF|HSF", 70, 10, 0, 10,
                       30, 0, 10, 2, Link::SubToDetail},
        PaginationCase{"a band taller than the page prints alone, cut", "HDF|HDF", 70, 10, 0, 50, 0, 0, 10, 2},
        PaginationCase{"no page header on the first page without FirstPageHeader", "DDDDDDDF|HDF", 100, 10, 0, 10, 0, 0,
                       10, 8, Link::None, LastPageFooter},
        PaginationCase{"no page footer on the last page without LastPageFooter", "HDDDDDDF|HD", 100, 10, 0, 10, 0, 0,
                       10, 7, Link::None, FirstPageHeader},
        PaginationCase{"upright, 120 mm hold eight lines", "HDDDDDDDDF", 120, 10, 0, 10, 0, 0, 10, 8},
        PaginationCase{"across, the same paper holds six", "HDDDDDDF|HDDF", 120, 10, 0, 10, 0, 0, 10, 8, Link::None,
                       FirstPageHeader | LastPageFooter, poLandscape},
        PaginationCase{"no row: header, summary and footer", "HCTF", 100, 10, 5, 10, 10, 10, 10, 0}),
    [](const testing::TestParamInfo<PaginationCase> &info) {
        std::string name;
        // GoogleTest takes letters, digits and underscores in names, so "one page" becomes
        // one_page; two names that differ only in other characters would clash. The cast is needed
        // because isalnum is undefined for negative values, which a plain char may hold.
        for (const char *p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

}  // namespace
