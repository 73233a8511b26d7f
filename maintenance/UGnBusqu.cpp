#include "maintenance/UGnBusqu.h"

TFrmBusqNivel *FrmBusqNivel = nullptr;

TFrmBusqNivel::TFrmBusqNivel(TComponent *owner) : TForm(owner)
{
    SetName(QStringLiteral("FrmBusqNivel"));
    setObjectName(Name());
}

TFrmBusqNivel::~TFrmBusqNivel() = default;
