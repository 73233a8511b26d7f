#include "maintenance/DGnOsgar.h"

TDtmGnOsgar *DtmGnOsgar = nullptr;

TDtmGnOsgar::TDtmGnOsgar(TComponent *owner) : TDataModule(owner)
{
    SetName(QStringLiteral("DtmGnOsgar"));
    setObjectName(Name());
}

TDtmGnOsgar::~TDtmGnOsgar() = default;
