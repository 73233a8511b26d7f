#include "report/SystemData.h"

#include "PrintContext.h"

TQRSysData::TQRSysData(TComponent *owner, TQRCustomBand *band, const TQRPrintableDef &def)
    : TQRCustomLabel(owner, band, def), data_(def.data)
{}

QString TQRSysData::Text(QRPrintContext &context) const
{
    switch (data_) {
    case qrsReportTitle:
        return context.ReportTitle();
    case qrsPageNumber:
        return QString::number(context.PageNumber);
    case qrsDate:
        return context.StartedDate();
    case qrsTime:
        return context.StartedTime();
    case qrsDetailCount:
        return QString::number(context.DetailCount);
    }
    return {};
}
