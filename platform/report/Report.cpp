#include "report/Report.h"

#include "Generator.h"
#include "forms/Dialogs.h"
#include "report/Bands.h"
#include "report/PageStore.h"
#include "report/PreviewWindow.h"
#include "report/PrintProgress.h"

TQuickRep::TQuickRep(TComponent *owner) : TComponent(owner) {}

TQuickRep::~TQuickRep()
{
    for (TQRCustomBand *band : bands_)
        band->report_ = nullptr;
}

void TQuickRep::removeBand(TQRCustomBand *band)
{
    std::erase(bands_, band);
    for (TQRCustomBand *other : bands_) {
        if (other->linkBand_ == band)
            other->linkBand_ = nullptr;
        if (auto *sub = dynamic_cast<TQRSubDetail *>(other); sub && sub->master_ == band)
            sub->master_ = nullptr;
    }
}

std::shared_ptr<PageStore> TQuickRep::Prepare()
{
    bool printReport = true;
    if (BeforePrint)
        BeforePrint(this, printReport);
    if (!printReport)
        return nullptr;
    return GenerateReport(*this);
}

void TQuickRep::Print()
{
    if (!Printer().HasPrinter())
        return;
    if (const std::shared_ptr<PageStore> pages = Prepare())
        PrintPages(*pages);
}

void TQuickRep::PrintPages(const PageStore &pages)
{
    if (!Printer().HasPrinter())
        return;
    TQRProgressForm progress(reportTitle_);
    PrintPageStore(pages, Printer().Current(), printerSettings_,
                   [&progress](int page, int count) { return progress.Step(page, count); });
}

void TQuickRep::Preview()
{
    if (previewing_)
        return;
    std::shared_ptr<PageStore> pages;
    try {
        pages = Prepare();
    } catch (const std::exception &) {
        return;
    }
    if (!pages)
        return;
    previewing_ = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{previewing_};
    TQRStandardPreview preview(pages, previewSettings_);
    preview.OnPrint = [this](const PageStore &shown) { PrintPages(shown); };
    preview.OnPrinterSetup = [this] { PrinterSetup(); };
    preview.Exec();
}

bool TQuickRep::PrinterSetup()
{
    TPrinterSetupDialog dialog;
    return dialog.Execute();
}
