#include "report/Bands.h"

#include "data/DB.h"
#include "report/Printables.h"
#include "report/Report.h"

TQRCustomBand::TQRCustomBand(TComponent *owner, TQuickRep *report, const TQRBandDef &def)
    : TComponent(owner), bandType_(def.bandType), report_(report), height_(def.height), enabled_(def.enabled),
      linkBand_(def.linkBand)
{
    SetName(def.name);
    if (report_)
        report_->bands_.push_back(this);
}

TQRCustomBand::~TQRCustomBand()
{
    for (TQRPrintable *p : printables_)
        p->band_ = nullptr;
    if (report_)
        report_->removeBand(this);
}

TQRBand::TQRBand(TComponent *owner, TQuickRep *report, const TQRBandDef &def) : TQRCustomBand(owner, report, def) {}

TQRSubDetail::TQRSubDetail(TComponent *owner, TQuickRep *report, const TQRBandDef &def)
    : TQRCustomBand(owner, report, def), master_(def.master), dataSet_(def.dataSet), printBefore_(def.printBefore),
      printIfEmpty_(def.printIfEmpty)
{
    bandType_ = rbSubDetail;
}
