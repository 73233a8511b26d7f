#pragma once
// The node search dialog: a part of a node's caption and a direction, looked
// for in the main window's tree. Non-modal and on top, so the main window
// stays usable while it is open; closing it only hides it.

#include "forms/Buttons.h"
#include "forms/ExtCtrls.h"
#include "forms/Forms.h"

#include <memory>

namespace Ui {
class TFrmBusqNivel;
}

class TFrmBusqNivel : public TForm {
    Q_OBJECT
public:
    explicit TFrmBusqNivel(TComponent *owner);
    ~TFrmBusqNivel() override;

    // The search, with its status line and closing message.
    void BitBtnAceptarClick(TObject *Sender);
    // Closes (hides) the dialog.
    void BitBtn2Click(TObject *Sender);
    // The focus goes back to the main window's tree.
    void FormClose(TObject *Sender, TCloseAction &Action) override;

    TPanel *Panel1;
    TRadioGroup *RdoGrpOpc;
    TPanel *Panel2;
    TEdit *EdtValorBusq;
    TBitBtn *BitBtnAceptar;
    TBitBtn *BitBtn2;
    TPanel *PnlBusqueda;
    TRadioGroup *RdGrpOpcion;

private:
    std::unique_ptr<Ui::TFrmBusqNivel> ui_;
};

extern TFrmBusqNivel *FrmBusqNivel;
