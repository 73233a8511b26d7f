#pragma once
// The add-level dialog: the level code of a node about to be added, typed or
// picked from the level definitions of the target depth.

#include "forms/Buttons.h"
#include "forms/DBCtrls.h"
#include "forms/ExtCtrls.h"
#include "forms/Forms.h"

#include <cstdint>
#include <memory>

namespace Ui {
class TfrmFerulAdd;
}

class TfrmFerulAdd : public TForm {
    Q_OBJECT
public:
    explicit TfrmFerulAdd(TComponent *owner);
    ~TfrmFerulAdd() override;

    void FormShow(TObject *Sender) override;
    void edtNomFerulClick(TObject *Sender);
    void edtCodFerulExit(TObject *Sender);
    void BitBtn1Click(TObject *Sender);

    TPanel *Panel1;
    TLabel *Label1;
    TEdit *edtCodFerul;
    TDBLookupComboBox *edtNomFerul;
    TPanel *Panel2;
    TBitBtn *BitBtn1;
    TBitBtn *BitBtn2;

    // 0: a level beside the current node; 1: a sub-level under it.
    int16_t FsiguienteNivel = 0;

private:
    std::unique_ptr<Ui::TfrmFerulAdd> ui_;
};

extern TfrmFerulAdd *frmFerulAdd;
