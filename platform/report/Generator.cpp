#include "Generator.h"

#include "PrintContext.h"
#include "data/DB.h"
#include "report/Bands.h"
#include "report/Printables.h"
#include "report/Report.h"

#include <QPointer>
#include <algorithm>

namespace {

class Generator {
public:
    explicit Generator(TQuickRep &report) : report_(report)
    {
        for (TQRCustomBand *band : report.Bands()) {
            if (auto *sub = dynamic_cast<TQRSubDetail *>(band)) {
                subDetails_.push_back(sub);
                continue;
            }
            TQRCustomBand *&slot = slotOf(band->BandType());
            if (!slot)
                slot = band;
        }
        const TQRPage &page = report.Page();
        pageWidth_ = MicroFromMm(page.Width());
        pageHeight_ = MicroFromMm(page.Length());
        left_ = MicroFromMm(page.LeftMargin);
        top_ = MicroFromMm(page.TopMargin);
        footerTop_ = pageHeight_ - MicroFromMm(page.BottomMargin);
        if (pageFooter_ && pageFooter_->Enabled())
            footerTop_ -= MicroFromMm(pageFooter_->Height());
    }

    std::shared_ptr<PageStore> Run()
    {
        store_ = std::make_shared<PageStore>();
        store_->title = report_.ReportTitle();
        context_ = std::make_unique<QRPrintContext>(*store_, report_.ReportTitle(), QDateTime::currentDateTime());
        beginPage();
        runMaster();
        if (summary_)
            printBand(summary_);
        endPage(/*last*/ true);
        return std::move(store_);
    }

private:
    TQRCustomBand *&slotOf(TQRBandType type)
    {
        switch (type) {
        case rbPageHeader:
            return pageHeader_;
        case rbColumnHeader:
            return columnHeader_;
        case rbSummary:
            return summary_;
        case rbPageFooter:
            return pageFooter_;
        case rbDetail:
        case rbSubDetail:
            break;
        }
        return detail_;
    }

    void beginPage()
    {
        store_->BeginPage(pageWidth_, pageHeight_);
        ++context_->PageNumber;
        y_ = top_;
        if (pageHeader_ && (context_->PageNumber > 1 || (report_.Options() & FirstPageHeader)))
            printBand(pageHeader_, Place::Header);
        if (columnHeader_)
            printBand(columnHeader_, Place::Header);
        fresh_ = true;
    }

    void endPage(bool last)
    {
        if (pageFooter_ && (!last || (report_.Options() & LastPageFooter)))
            printBand(pageFooter_, Place::Footer);
        store_->EndPage();
    }

    // The master dataset's rows, each with its detail line and sub-details.
    void runMaster()
    {
        const QPointer<TDataSet> ds = report_.DataSet();
        if (hasRecords(ds)) {
            while (ds && ds->Active() && !ds->Eof()) {
                runRecord(nullptr, detail_);
                if (ds)
                    ds->Next();
            }
        } else if (report_.PrintIfEmpty()) {
            runRecord(nullptr, detail_);
        }
    }

    void runSubDetail(TQRSubDetail *band)
    {
        if (!band->Enabled() || std::find(running_.begin(), running_.end(), band) != running_.end())
            return;
        running_.push_back(band);
        const QPointer<TDataSet> ds = band->DataSet();
        if (hasRecords(ds)) {
            while (ds && ds->Active() && !ds->Eof()) {
                runRecord(band, band);
                if (ds)
                    ds->Next();
            }
        } else if (band->PrintIfEmpty()) {
            runRecord(band, band);
        }
        running_.pop_back();
    }

    // One record of master (nullptr: the report): the sub-details printed
    // before, the band, the sub-details printed after.
    void runRecord(TQRSubDetail *master, TQRCustomBand *band)
    {
        TComponent *const key = master ? static_cast<TComponent *>(master) : &report_;
        runSubDetailsOf(key, true);
        if (band)
            printBand(band);
        runSubDetailsOf(key, false);
    }

    void runSubDetailsOf(TComponent *master, bool before)
    {
        for (size_t i = 0; i < subDetails_.size(); ++i)
            if (subDetails_[i]->Master() == master && subDetails_[i]->PrintBefore() == before)
                runSubDetail(subDetails_[i]);
    }

    static bool hasRecords(TDataSet *ds)
    {
        if (!ds || !ds->Active())
            return false;
        ds->First();
        return !ds->Eof();
    }

    enum class Place { Body, Header, Footer };

    // A print attempt: BeforePrint, the print, AfterPrint.
    void printBand(TQRCustomBand *band, Place place = Place::Body)
    {
        if (!band->Enabled())
            return;
        bool print = true;
        if (band->BeforePrint)
            band->BeforePrint(band, print);
        if (print) {
            if (place == Place::Body)
                makeRoom(band);
            if (band == detail_)
                ++context_->DetailCount;
            const Micro y = place == Place::Footer ? footerTop_ : y_;
            for (TQRPrintable *p : band->Printables())
                if (p->Enabled() && p->Visible())
                    p->Print(*context_, left_, y);
            if (place != Place::Footer)
                y_ += MicroFromMm(band->Height());
            if (place == Place::Body)
                fresh_ = false;
        }
        if (band->AfterPrint)
            band->AfterPrint(band, print);
    }

    // A new page when the band and the bands it links to do not fit on what
    // is left of this one. A page that holds nothing yet takes the band
    // whatever its height.
    void makeRoom(const TQRCustomBand *band)
    {
        if (fresh_ || y_ + chainHeight(band) <= footerTop_)
            return;
        endPage(/*last*/ false);
        beginPage();
    }

    // The band and each band of its chain once, until the chain ends or comes
    // back to a band it passed.
    Micro chainHeight(const TQRCustomBand *band)
    {
        Micro height = MicroFromMm(band->Height());
        chain_.assign(1, band);
        for (const TQRCustomBand *b = band->LinkBand(); b && std::find(chain_.begin(), chain_.end(), b) == chain_.end();
             b = b->LinkBand()) {
            chain_.push_back(b);
            if (b->Enabled())
                height += MicroFromMm(b->Height());
        }
        return height;
    }

    TQuickRep &report_;
    TQRCustomBand *pageHeader_ = nullptr;
    TQRCustomBand *columnHeader_ = nullptr;
    TQRCustomBand *detail_ = nullptr;
    TQRCustomBand *summary_ = nullptr;
    TQRCustomBand *pageFooter_ = nullptr;
    std::vector<TQRSubDetail *> subDetails_;
    std::vector<const TQRSubDetail *> running_;
    std::vector<const TQRCustomBand *> chain_;  // chainHeight's bands, kept to spare an allocation a band

    Micro pageWidth_ = 0;
    Micro pageHeight_ = 0;
    Micro left_ = 0;
    Micro top_ = 0;
    Micro footerTop_ = 0;  // the foot of the body: where the page footer begins

    std::shared_ptr<PageStore> store_;
    std::unique_ptr<QRPrintContext> context_;
    Micro y_ = 0;
    bool fresh_ = true;  // nothing but the header bands on this page yet
};

}  // namespace

std::shared_ptr<PageStore> GenerateReport(TQuickRep &report)
{
    return Generator(report).Run();
}
