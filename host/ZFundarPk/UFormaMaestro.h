#pragma once
// The host's master form, parent of every module's main window.

#include "forms/Forms.h"

class TfrmFormaMaestro : public TForm {
    Q_OBJECT
public:
    explicit TfrmFormaMaestro(TComponent *owner);
    ~TfrmFormaMaestro() override;

    // Resizes the form to width by height pixels (the host's order).
    virtual void CambiarTamano(int32_t width, int32_t height);
    // Sets the form's height in pixels, keeping its width.
    virtual void CambiarAltura(int32_t height);
};
