#include "OrdersReport.h"
#include "ReportTestSupport.h"

#include "forms/Dialogs.h"
#include "forms/Printers.h"
#include "report/PreviewWindow.h"
#include "rtl/Exceptions.h"

#include <QApplication>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TQRStandardPreview *shownPreview()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<TQRStandardPreview *>(w); p && p->isVisible())
            return p;
    return nullptr;
}

class ReportPreview : public ::testing::Test {
protected:
    void SetUp() override
    {
        r.report->BeforePrint = [this](TQuickRep *, bool &) { ++generated; };
    }
    void TearDown() override { Printer().Reset(); }

    TRecordingPresenter presenter;
    TPresenterScope presenterScope{presenter};
    OrdersReport r;
    int generated = 0;
};

TEST_F(ReportPreview, ShowsThePagesUntilClosedAndASecondRequestReturnsAtOnce)
{
    bool checked = false;
    QTimer::singleShot(0, [&] {
        TQRStandardPreview *preview = shownPreview();
        ASSERT_TRUE(preview);
        EXPECT_TRUE(r.report->Previewing());
        EXPECT_EQ(preview->windowTitle(), QStringLiteral("Pedidos"));
        EXPECT_EQ(preview->Pages()->PageCount(), 2);
        EXPECT_EQ(preview->size(), QSize(500, 500));
        EXPECT_EQ(preview->ZoomState(), qrZoomToFit);
        r.report->Preview();  // returns at once, building nothing
        EXPECT_EQ(generated, 1);
        checked = true;
        preview->close();
    });
    r.report->Preview();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(r.report->Previewing());
    EXPECT_EQ(shownPreview(), nullptr);
}

TEST_F(ReportPreview, AnErrorWhileThePagesBuildEndsItWithoutAWindowOrAMessage)
{
    r.lineBand->BeforePrint = [](TQRCustomBand *, bool &) { throw EDatabaseError("lines: refused"); };
    bool windowShown = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (TQRStandardPreview *p = shownPreview()) {
            windowShown = true;
            p->close();
        }
    });
    timer.start(0);
    r.report->Preview();
    EXPECT_FALSE(windowShown);
    EXPECT_TRUE(presenter.Messages.empty());
    EXPECT_FALSE(r.report->Previewing());
}

TEST_F(ReportPreview, PrintingFromThePreviewPrintsItsPages)
{
    QTemporaryDir dir;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(dir.filePath("preview.pdf"));
    Printer().SetPrinter(std::move(printer));
    std::shared_ptr<const PageStore> pages;
    QTimer::singleShot(0, [&] {
        TQRStandardPreview *preview = shownPreview();
        ASSERT_TRUE(preview);
        pages = preview->Pages();
        EXPECT_TRUE(preview->OnPrint && preview->OnPrinterSetup);
        if (preview->OnPrint && preview->OnPrinterSetup) {
            preview->OnPrint(*pages);
            preview->OnPrinterSetup();
        }
        preview->close();
    });
    r.report->Preview();
    ASSERT_TRUE(pages);
    EXPECT_EQ(generated, 1);  // printing used the pages shown
    ExpectPdfShowsStore(dir.filePath("preview.pdf"), *pages);
    EXPECT_EQ(presenter.PrinterSetups, 1);
}

}  // namespace
