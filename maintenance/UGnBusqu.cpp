/*
 * Takes a search text and a direction, and leaves the search itself to frmGnOsgar. BusquedaNodo
 * gets no arguments: it reads EdtValorBusq and RdoGrpOpc back through the global FrmBusqNivel, so
 * both forms must exist before the search button is used.
 */
#include "maintenance/UGnBusqu.h"

#include "ui_UGnBusqu.h"

#include "ModuleGlyphs.h"
#include "forms/Dialogs.h"
#include "maintenance/Ugnosgar.h"

TFrmBusqNivel *FrmBusqNivel = nullptr;

TFrmBusqNivel::TFrmBusqNivel(TComponent *owner) : TForm(owner), ui_(std::make_unique<Ui::TFrmBusqNivel>())
{
    SetName(QStringLiteral("FrmBusqNivel"));
    setObjectName(Name());
    ui_->setupUi(this);
    // These members alias widgets that setupUi creates, so the copies must come after it.
    Panel1 = ui_->Panel1;
    RdoGrpOpc = ui_->RdoGrpOpc;
    Panel2 = ui_->Panel2;
    EdtValorBusq = ui_->EdtValorBusq;
    BitBtnAceptar = ui_->BitBtnAceptar;
    BitBtn2 = ui_->BitBtn2;
    PnlBusqueda = ui_->PnlBusqueda;
    RdGrpOpcion = ui_->RdGrpOpcion;
    SetFormStyle(fsStayOnTop);
    move(252, 198);

    BitBtnAceptar->OnClick = [this](TObject *sender) { BitBtnAceptarClick(sender); };
    BitBtn2->OnClick = [this](TObject *sender) { BitBtn2Click(sender); };
    BitBtnAceptar->SetGlyph(ModuleGlyph(TModuleGlyph::Search));
    BitBtnAceptar->SetNumGlyphs(2);
    BitBtn2->SetGlyph(ModuleGlyph(TModuleGlyph::Close));
    BitBtn2->SetNumGlyphs(2);
}

TFrmBusqNivel::~TFrmBusqNivel() = default;

// BusquedaNodo returns no result and reports a miss itself, so the closing message follows a hit
// and a miss alike.
void TFrmBusqNivel::BitBtnAceptarClick(TObject *Sender)
{
    (void)Sender;
    PnlBusqueda->SetCaption(QStringLiteral("Buscando ... !"));
    frmGnOsgar->BusquedaNodo();
    PnlBusqueda->SetCaption(QString());
    ShowMessage(QStringLiteral("Busqueda Terminada !"));
}

void TFrmBusqNivel::BitBtn2Click(TObject *Sender)
{
    (void)Sender;
    Close();
}

void TFrmBusqNivel::FormClose(TObject *Sender, TCloseAction &Action)
{
    (void)Sender;
    (void)Action;
    // The focus goes to another window's control: that window becomes the
    // active one.
    frmGnOsgar->activateWindow();
    frmGnOsgar->dtrNivel->SetFocus();
}
