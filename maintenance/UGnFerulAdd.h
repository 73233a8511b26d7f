/*
 * A dialog class and the global pointer its caller uses to run it.
 */
#pragma once
// The add-level dialog.

#include "forms/Forms.h"

class TfrmFerulAdd : public TForm {
    Q_OBJECT
public:
    explicit TfrmFerulAdd(TComponent *owner);
    ~TfrmFerulAdd() override;
};

extern TfrmFerulAdd *frmFerulAdd;
