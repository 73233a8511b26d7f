/*
 * A form class and the global pointer other windows reach it by.
 */
#pragma once
// The node search dialog.

#include "forms/Forms.h"

class TFrmBusqNivel : public TForm {
    Q_OBJECT
public:
    explicit TFrmBusqNivel(TComponent *owner);
    ~TFrmBusqNivel() override;
};

extern TFrmBusqNivel *FrmBusqNivel;
