#include "reports/UREPORQ2.h"

TRptReporteMaestro::TRptReporteMaestro(TComponent *owner) : TForm(owner)
{
}

TRptReporteMaestro::~TRptReporteMaestro() = default;
