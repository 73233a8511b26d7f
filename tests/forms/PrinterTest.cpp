/*
 * Checks the shared printer object and its setup dialog, with and without a printer to work on. A
 * PDF printer stands in for a device, so orientation can be set and read back on any machine, and
 * the presenter plays the user who confirms or cancels the dialog.
 */
#include "FormsTestSupport.h"

#include "forms/Printers.h"
#include "rtl/Exceptions.h"

#include <QPageLayout>

namespace {

class PrinterTest : public FormsTest {
protected:
    // Printer() is shared by the tests, so a printer set in one would still be current in the next
    // without this.
    void TearDown() override { Printer().Reset(); }

    // A PDF printer in place of a real one, as a host may set it.
    static void SetPdfPrinter(QPageLayout::Orientation orientation)
    {
        auto pdf = std::make_unique<QPrinter>(QPrinter::HighResolution);
        pdf->setOutputFormat(QPrinter::PdfFormat);
        pdf->setPageOrientation(orientation);
        Printer().SetPrinter(std::move(pdf));
    }
};

TEST_F(PrinterTest, WithoutAPrinterReadingItRaises)
{
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a default printer";
    EXPECT_FALSE(Printer().HasPrinter());
    try {
        (void)Printer().Orientation();
        // Reached when the read returns instead of throwing.
        FAIL() << "no EPrinter";
    } catch (const EPrinter &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("There is no default printer currently selected"));
    }
    EXPECT_THROW(Printer().SetOrientation(poLandscape), EPrinter);
    TPrinterSetupDialog dialog;
    EXPECT_THROW(dialog.Execute(), EPrinter);
    // The dialog raises before it asks the user, so the presenter counts no setup.
    EXPECT_EQ(presenter.PrinterSetups, 0);
}

TEST_F(PrinterTest, OrientationOfTheHostsPrinter)
{
    SetPdfPrinter(QPageLayout::Portrait);
    EXPECT_TRUE(Printer().HasPrinter());
    EXPECT_EQ(Printer().Orientation(), poPortrait);
    Printer().SetOrientation(poLandscape);
    EXPECT_EQ(Printer().Orientation(), poLandscape);
    EXPECT_EQ(Printer().Current().pageLayout().orientation(), QPageLayout::Landscape);
}

// The answer callback edits the QPrinter it is handed, and its return value decides whether the
// edit counts. Landscape with true is kept; Portrait with false leaves Landscape in force.
TEST_F(PrinterTest, ConfirmedSetUpBecomesTheCurrentPrintersAndCancelledChangesNothing)
{
    SetPdfPrinter(QPageLayout::Portrait);
    TPrinterSetupDialog dialog;
    presenter.PrinterSetupAnswer = [](QPrinter &printer) {
        printer.setPageOrientation(QPageLayout::Landscape);
        return true;
    };
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(Printer().Orientation(), poLandscape);

    presenter.PrinterSetupAnswer = [](QPrinter &printer) {
        printer.setPageOrientation(QPageLayout::Portrait);
        return false;  // the user changed the orientation, then cancelled
    };
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(Printer().Orientation(), poLandscape);
    EXPECT_EQ(presenter.PrinterSetups, 2);
}

}  // namespace
