#pragma once
// The master report from which the module's reports derive.

#include "forms/Forms.h"

class TRptReporteMaestro : public TForm {
    Q_OBJECT
public:
    explicit TRptReporteMaestro(TComponent *owner);
    ~TRptReporteMaestro() override;
};
