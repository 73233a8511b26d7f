/*
 * Checks that printing puts on paper what the page store holds, by printing into PDF files and
 * reading back their words, pages and ink. A test builds a PageStore by hand or lets an
 * OrdersReport prepare one, prints it, then measures the PDF. The Printing fixture records
 * messages through a presenter and gives each test a temporary directory; after each test it
 * resets the shared Printer, since a test may have put its own PDF printer there.
 */
#include "OrdersReport.h"
#include "ReportTestSupport.h"

#include "forms/Dialogs.h"
#include "forms/Printers.h"
#include "report/PageRenderer.h"
#include "report/PrintProgress.h"
#include "report/Printing.h"
#include "report/ReportFonts.h"

#include <QFileInfo>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::unique_ptr<QPrinter> pdfPrinter(const QString &file)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    return printer;
}

class Printing : public ::testing::Test {
protected:
    void TearDown() override { Printer().Reset(); }

    // Declared before presenterScope, which is built from it, so it is constructed earlier and
    // destroyed later than the scope.
    TRecordingPresenter presenter;
    TPresenterScope presenterScope{presenter};
    QTemporaryDir dir;
};

// One text, measured once, covers the same millimetres drawn at 96 dpi, at
// 600 dpi and printed into a PDF.
TEST_F(Printing, ATextKeepsItsWidthOnScreenOnPaperAndInAPdf)
{
    PageStore store;
    TextStyle arial;
    arial.family = "Arial";
    arial.centiPoints = 1000;
    const uint32_t s = store.AddStyle(arial);
    const QString text = QStringLiteral("HOLA MUNDO, NÚMERO DE REGISTROS DEL REPORTE I");
    const Micro width = ReportFonts::TextWidth(store.Style(s), text);
    store.BeginPage(MicroFromMm(150), MicroFromMm(30));
    store.AddText({MicroFromMm(20), MicroFromMm(10), width, MicroFromMm(5)}, s, text, width);
    store.EndPage();

    const QString pdf = dir.filePath("text.pdf");
    const auto printer = pdfPrinter(pdf);
    ASSERT_EQ(PrintPageStore(store, *printer, {}), 1);

    // The advance: where the PDF says the text begins and ends.
    const std::vector<PdfWord> words = PdfWords(pdf);
    ASSERT_FALSE(words.empty());
    EXPECT_NEAR(words.front().xMin / kPointsPerMm, 20, 0.1);
    EXPECT_NEAR(words.back().xMax / kPointsPerMm, 20 + MmFromMicro(width), 0.1);

    // The ink, on screen, on a printer's page and from the PDF.
    const InkSpan screen = InkAcross(RenderPage(store, 0, 96 / 25.4), 96 / 25.4);
    // RenderPage and InkAcross get pixels per millimetre: 96 / 25.4 is about 3.8 and 600 / 25.4
    // about 23.6, so the ink comes back in millimetres and the three spans can be compared.
    const InkSpan printed = InkAcross(RenderPage(store, 0, 600 / 25.4), 600 / 25.4);
    const InkSpan fromPdf = InkAcross(PdfPageImage(pdf, 1, 600), 600 / 25.4);
    EXPECT_GT(printed.right - printed.left, MmFromMicro(width) - 1);
    // The 600 dpi drawing is the yardstick; 0.1 mm is less than half a pixel at 96 dpi.
    for (const InkSpan &span : {screen, fromPdf}) {
        EXPECT_NEAR(span.left, printed.left, 0.1);
        EXPECT_NEAR(span.right - span.left, printed.right - printed.left, 0.1);
    }
}

TEST_F(Printing, EachPageGoesOnPaperOfItsSizeWithItsTextsInPlace)
{
    OrdersReport r(279.4);
    r.report->Page().PaperWidth = 215.9;
    r.lines->SetData({{{"order_no", ftInteger}, {"item", ftString, 20}},
                      {QVariantList(70, 100), QVariantList(70, "tornillo")},
                      70});  // two pages
    const auto store = r.report->Prepare();
    ASSERT_EQ(store->PageCount(), 2);
    const QString pdf = dir.filePath("orders.pdf");
    Printer().SetPrinter(pdfPrinter(pdf));
    r.report->PrintPages(*store);

    ExpectPdfShowsStore(pdf, *store);

    // The printer settings' range: the second page alone.
    r.report->PrinterSettings().FirstPage = 2;
    r.report->PrinterSettings().LastPage = 2;
    r.report->PrintPages(*store);
    // Printing again writes the same PDF anew, so a single page here is the second run's; the 2 in
    // its footer tells that it is the second page and not the first.
    ASSERT_EQ(PdfPages(pdf).size(), 1u);
    EXPECT_TRUE(PdfLayoutText(pdf).contains(QRegularExpression("Pie +2\\n")));
    EXPECT_TRUE(presenter.Messages.empty());
}

TEST_F(Printing, StoppedAfterAPageItPrintsNoMore)
{
    OrdersReport r(40);
    const auto store = r.report->Prepare();
    ASSERT_GT(store->PageCount(), 3);
    const auto printer = pdfPrinter(dir.filePath("stopped.pdf"));
    std::vector<int> asked;
    // The callback is asked before each page with its number from 1 and the total. Refusing page 3
    // leaves 1 and 2 printed, and no question for page 4 follows.
    const int printed = PrintPageStore(*store, *printer, {}, [&](int page, int count) {
        EXPECT_EQ(count, store->PageCount());
        asked.push_back(page);
        return page < 3;
    });
    EXPECT_EQ(printed, 2);
    EXPECT_EQ(asked, (std::vector<int>{1, 2, 3}));
    EXPECT_LE(PdfPages(dir.filePath("stopped.pdf")).size(), 2u);
}

TEST_F(Printing, TheProgressWindowsCancelButtonStopsThePrint)
{
    TQRProgressForm progress("Pedidos");
    EXPECT_TRUE(progress.Step(1, 3));
    EXPECT_EQ(progress.labelText(), QStringLiteral("Imprimiendo la página 1 de 3"));
    EXPECT_EQ(progress.windowTitle(), QStringLiteral("Imprimiendo Pedidos"));
    QPushButton *cancel = progress.findChild<QPushButton *>();
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancelar"));
    cancel->click();
    EXPECT_FALSE(progress.Step(2, 3));
}

TEST_F(Printing, WithoutAPrinterNothingIsGeneratedPrintedOrSaid)
{
    // On a machine with a default printer Print would have one to use, so the test is skipped
    // there.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a default printer";
    OrdersReport r;
    bool generated = false;
    // Set only if the report starts to be generated, so false means Print gave up before that.
    r.report->BeforePrint = [&](TQuickRep *, bool &) { generated = true; };
    r.report->Print();
    EXPECT_FALSE(generated);
    EXPECT_TRUE(presenter.Messages.empty());
}

}  // namespace
