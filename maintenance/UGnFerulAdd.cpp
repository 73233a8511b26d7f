#include "maintenance/UGnFerulAdd.h"

TfrmFerulAdd *frmFerulAdd = nullptr;

TfrmFerulAdd::TfrmFerulAdd(TComponent *owner) : TForm(owner)
{
    SetName(QStringLiteral("frmFerulAdd"));
    setObjectName(Name());
}

TfrmFerulAdd::~TfrmFerulAdd() = default;
