#pragma once
// The module's main window: the level association maintenance.

#include "UFormaMaestro.h"

class TfrmGnOsgar : public TfrmFormaMaestro {
    Q_OBJECT
public:
    explicit TfrmGnOsgar(TComponent *owner);
    ~TfrmGnOsgar() override;
};

extern TfrmGnOsgar *frmGnOsgar;
