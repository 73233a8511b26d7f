/*
 * The report extends TRptReporteMaestro; a global pointer gives other units access to an instance.
 */
#pragma once
// The level association report.

#include "reports/UREPORQ2.h"

class TRptGnOSgar : public TRptReporteMaestro {
    Q_OBJECT
public:
    explicit TRptGnOSgar(TComponent *owner);
    ~TRptGnOSgar() override;
};

extern TRptGnOSgar *RptGnOSgar;
