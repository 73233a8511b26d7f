#include "reports/RGnOsgar.h"

TRptGnOSgar *RptGnOSgar = nullptr;

TRptGnOSgar::TRptGnOSgar(TComponent *owner) : TRptReporteMaestro(owner)
{
    SetName(QStringLiteral("RptGnOSgar"));
    setObjectName(Name());
}

TRptGnOSgar::~TRptGnOSgar() = default;
