#pragma once
// A banded report: its paper, options, master dataset and bands, and the
// generation, preview and printing of its pages.
//
// Lengths are millimetres. The record loop (Generator.h) runs the
// master dataset from its first row to its last: the detail band for each
// row, then the sub-detail bands of that row. Page header, column header and
// page footer frame every page (the header also the first with
// FirstPageHeader, the footer also the last with LastPageFooter); the summary
// follows the last row. With PrintIfEmpty off, an empty or missing master
// dataset prints no detail line.

#include "data/DB.h"
#include "forms/Application.h"
#include "forms/Printers.h"
#include "report/PreviewWindow.h"
#include "report/Printables.h"
#include "report/Printing.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class PageStore;
class TQRCustomBand;

// The paper and where the bands go on it. One column.
class TQRPage {
public:
    // The paper's size upright.
    double PaperWidth = 215.9;
    double PaperLength = 279.4;
    TPrinterOrientation Orientation = poPortrait;
    double TopMargin = 10;
    double BottomMargin = 10;
    double LeftMargin = 10;
    double RightMargin = 10;

    // The page as it is printed: across the paper in landscape.
    double Width() const { return Orientation == poLandscape ? PaperLength : PaperWidth; }
    double Length() const { return Orientation == poLandscape ? PaperWidth : PaperLength; }
};

enum TQROption : unsigned { FirstPageHeader = 0x1, LastPageFooter = 0x2 };
using TQROptions = unsigned;

class TQuickRep : public TComponent {
public:
    explicit TQuickRep(TComponent *owner);
    ~TQuickRep() override;

    TQRPage &Page() { return page_; }
    const TQRPage &Page() const { return page_; }
    TQRPrinterSettings &PrinterSettings() { return printerSettings_; }
    const TQRPrinterSettings &PrinterSettings() const { return printerSettings_; }
    // How the preview window opens.
    TPreviewSettings &PreviewSettings() { return previewSettings_; }
    const TPreviewSettings &PreviewSettings() const { return previewSettings_; }
    TQROptions Options() const { return options_; }
    void SetOptions(TQROptions options) { options_ = options; }
    bool PrintIfEmpty() const { return printIfEmpty_; }
    void SetPrintIfEmpty(bool on) { printIfEmpty_ = on; }
    // The font of the report's own texts.
    const TQRFont &Font() const { return font_; }
    void SetFont(const TQRFont &font) { font_ = font; }
    TDataSet *DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet *dataSet) { dataSet_ = dataSet; }
    const QString &ReportTitle() const { return reportTitle_; }
    void SetReportTitle(const QString &title) { reportTitle_ = title; }

    // Its bands in the order they were created.
    const std::vector<TQRCustomBand *> &Bands() const { return bands_; }

    // Before the pages are generated; PrintReport is true on entry, false
    // leaves the report without pages.
    std::function<void(TQuickRep *Sender, bool &PrintReport)> BeforePrint;

    // Generates the pages; nullptr when BeforePrint refuses. Raises what the
    // band events and the datasets raise.
    std::shared_ptr<PageStore> Prepare();
    // Generates the pages and prints them on the current printer with the
    // printer settings, showing the progress; without a printer it does
    // nothing and says nothing.
    void Print();
    // Prints pages already generated, as Print does.
    void PrintPages(const PageStore &pages);
    // Generates the pages and shows them in the standard preview (captioned
    // with the report title, printing through PrintPages); returns when the
    // preview is closed. A preview of this report already showing, or an
    // error while the pages are generated, ends it at once without a message
    // and without a window.
    void Preview();
    bool Previewing() const { return previewing_; }
    // The printer set-up dialog; true when the user confirmed it.
    bool PrinterSetup();

private:
    friend class TQRCustomBand;
    void removeBand(TQRCustomBand *band);

    TQRPage page_;
    TQRPrinterSettings printerSettings_;
    TPreviewSettings previewSettings_;
    TQROptions options_ = 0;
    bool printIfEmpty_ = true;
    TQRFont font_;
    QPointer<TDataSet> dataSet_;
    QString reportTitle_;
    std::vector<TQRCustomBand *> bands_;
    bool previewing_ = false;
};
