#pragma once
// The level association data module.

#include "forms/Forms.h"

class TDtmGnOsgar : public TDataModule {
    Q_OBJECT
public:
    explicit TDtmGnOsgar(TComponent *owner);
    ~TDtmGnOsgar() override;
};

extern TDtmGnOsgar *DtmGnOsgar;
