#pragma once
// Texts of the run itself: the report title, the page number, the date and
// the time the run began (in the system locale's short formats), and the
// number of detail lines printed so far.

#include "report/Printables.h"

class TQRSysData : public TQRCustomLabel {
public:
    TQRSysData(TComponent *owner, TQRCustomBand *band, const TQRPrintableDef &def);

    TQRSysDataType Data() const { return data_; }
    void SetData(TQRSysDataType data) { data_ = data; }
    QString Text(QRPrintContext &context) const override;

private:
    TQRSysDataType data_;
};
