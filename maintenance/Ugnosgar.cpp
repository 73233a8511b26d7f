#include "maintenance/Ugnosgar.h"

TfrmGnOsgar *frmGnOsgar = nullptr;

TfrmGnOsgar::TfrmGnOsgar(TComponent *owner) : TfrmFormaMaestro(owner)
{
    SetName(QStringLiteral("frmGnOsgar"));
    setObjectName(Name());
}

TfrmGnOsgar::~TfrmGnOsgar() = default;
