/*
 * Asks for a level code, typed or picked from a list, and keeps the two controls in step. The
 * caller sets FsiguienteNivel before ShowModal, 0 to add beside the current node or 1 to add under
 * it, and reads both controls after mrOk. FormShow narrows the definitions to the target depth,
 * and BitBtn1Click accepts a code only if it is defined and not yet used there.
 */
#include "maintenance/UGnFerulAdd.h"

#include "ui_UGnFerulAdd.h"

#include "ModuleGlyphs.h"
#include "forms/Dialogs.h"
#include "maintenance/DGnOsgar.h"
#include "rtl/SysUtils.h"

TfrmFerulAdd *frmFerulAdd = nullptr;

TfrmFerulAdd::TfrmFerulAdd(TComponent *owner) : TForm(owner), ui_(std::make_unique<Ui::TfrmFerulAdd>())
{
    SetName(QStringLiteral("frmFerulAdd"));
    setObjectName(Name());
    ui_->setupUi(this);
    Panel1 = ui_->Panel1;
    Label1 = ui_->Label1;
    edtCodFerul = ui_->edtCodFerul;
    edtNomFerul = ui_->edtNomFerul;
    Panel2 = ui_->Panel2;
    BitBtn1 = ui_->BitBtn1;
    BitBtn2 = ui_->BitBtn2;
    SetBorderStyle(bsDialog);

    // DtmGnOsgar is dereferenced here, so the data module must be created before this form.
    edtNomFerul->SetListSource(DtmGnOsgar->dtsUnNivel);
    edtNomFerul->OnClick = [this](TObject *sender) { edtNomFerulClick(sender); };
    edtCodFerul->OnExit = [this](TObject *sender) { edtCodFerulExit(sender); };
    BitBtn1->OnClick = [this](TObject *sender) { BitBtn1Click(sender); };

    BitBtn1->SetGlyph(ModuleGlyph(TModuleGlyph::Accept));
    BitBtn1->SetNumGlyphs(2);
    BitBtn2->SetGlyph(ModuleGlyph(TModuleGlyph::Cancel));
    BitBtn2->SetNumGlyphs(2);
}

TfrmFerulAdd::~TfrmFerulAdd() = default;

void TfrmFerulAdd::FormShow(TObject *Sender)
{
    (void)Sender;
    // The same form object serves each add, so the entries of the last one are cleared.
    edtCodFerul->SetText(QString());
    edtNomFerul->SetKeyValue(QVariant());
    // The depth of the current node; 1 while the tree has none.
    int16_t nivel = int16_t(DtmGnOsgar->qryGraficanum_nive->AsInteger());
    if (nivel == 0)
        nivel = 1;
    // With the current node at depth 3, FsiguienteNivel 0 filters on "num_nive = 3" and 1 on
    // "num_nive = 4".
    DtmGnOsgar->qryUnNivel->SetFilter(QStringLiteral("num_nive = ") + IntToStr(nivel + FsiguienteNivel));
    DtmGnOsgar->qryUnNivel->SetFiltered(true);
}

// A null key means nothing is picked, and the typed code is then kept.
void TfrmFerulAdd::edtNomFerulClick(TObject *Sender)
{
    (void)Sender;
    if (!edtNomFerul->KeyValue().isNull())
        edtCodFerul->SetText(IntToStr(edtNomFerul->KeyValue().toLongLong()));
}

// An empty edit passes, so the user can move on to the list without typing a code.
void TfrmFerulAdd::edtCodFerulExit(TObject *Sender)
{
    (void)Sender;
    const QString texto = edtCodFerul->Text();
    if (texto.isEmpty())
        return;
    int32_t codigo = 0;
    if (!TryStrToInt(texto, codigo)) {
        ShowMessage(u'\'' + texto + u'\'' + QStringLiteral(" no es un valor válido para esta entrada"));
        edtCodFerul->SetText(QString());
        edtCodFerul->SetFocus();
        return;
    }
    // 32767 is the largest int16_t, the type BuscarIdeNivel later casts the code to. The text
    // stays in the edit for correction, unlike text that is not a number.
    if (codigo < 1 || codigo > 32767) {
        ShowMessage(u'\'' + texto + u'\'' + QStringLiteral(" está fuera de rango, digite un valor entre 1 y 32676 "));
        edtCodFerul->SetFocus();
        return;
    }
    edtNomFerul->SetKeyValue(codigo);
    // The list shows no name when none of its rows has the key, which is how an undefined code is
    // noticed.
    if (edtNomFerul->Text().isEmpty()) {
        ShowMessage(QStringLiteral("No existe una definición de nivel con ese código"));
        edtCodFerul->SetFocus();
    }
}

void TfrmFerulAdd::BitBtn1Click(TObject *Sender)
{
    (void)Sender;
    if (FsiguienteNivel != 0 && FsiguienteNivel != 1)
        return;
    const int32_t codigo = StrToInt(edtCodFerul->Text());
    // A node without a definition at its depth would never show, so nobody
    // could see or delete it: refused as leaving the edit refuses it.
    edtNomFerul->SetKeyValue(codigo);
    if (edtNomFerul->Text().isEmpty()) {
        ShowMessage(QStringLiteral("No existe una definición de nivel con ese código"));
        edtCodFerul->SetFocus();
        return;
    }
    // Only a code the searched query lacks sets mrOk; a duplicate leaves the dialog open for
    // another one.
    if (FsiguienteNivel == 0) {
        // Beside the current node: its siblings and itself.
        if (DtmGnOsgar->qryMasNivel->Locate(QStringLiteral("cod_nive"), codigo))
            ShowMessage(QStringLiteral("Este nivel ya está asignado con anterioridad"));
        else
            SetModalResult(mrOk);
    } else {
        // Under the current node: its children.
        if (DtmGnOsgar->qryDepen->Locate(QStringLiteral("cod_nive"), codigo))
            ShowMessage(QStringLiteral("Este Sub-nivel ya está asignado con anterioridad"));
        else
            SetModalResult(mrOk);
    }
}
