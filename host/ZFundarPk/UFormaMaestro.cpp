#include "UFormaMaestro.h"

TfrmFormaMaestro::TfrmFormaMaestro(TComponent *owner) : TForm(owner)
{
}

TfrmFormaMaestro::~TfrmFormaMaestro() = default;

void TfrmFormaMaestro::CambiarTamano(int32_t width, int32_t height)
{
    resize(width, height);
}

void TfrmFormaMaestro::CambiarAltura(int32_t height)
{
    resize(width(), height);
}
