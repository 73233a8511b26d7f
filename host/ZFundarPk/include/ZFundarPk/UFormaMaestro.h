#pragma once
// The host's master form, parent of every module's main window: the menu,
// the tool bar with the navigator, the report buttons and the company list,
// the record grid and the scroll box that a derived form fills with its own
// panels, the audit line of the current record, and the status line.
//
// Its components are public members named as their objectName. Every
// non-visual component is a child of the form, so another form's references
// reach them by name through Application.AddFixup: "DCOMCnction" (the
// connection every dataset of the module is served through) and "CdsGnEmpre"
// (the companies).
//
// Handlers are virtual: a derived form's handler of the same name takes the
// base's place and calls the base's itself.
//
// Creation (FormCreate) shows the status line, connects DCOMCnction with the
// sign-on that the module's start entry stored in the host globals
// (Ufundar.h), opens CdsGnEmpre, fills ComboEmpresa with "TODAS" and the
// companies (their codes in ComboEmpresa->Codigos(): "0" for "TODAS"),
// chooses the start company and runs cmbEmpresaChange once. A derived form's
// FormCreate sets gStNombProg, the data set of dtsFrm and the like first,
// then calls TfrmFormaMaestro::FormCreate. A failing sign-on raises
// EConnectionError out of the handler, whose message never holds the
// password; the default handler shows it and the form stays, without
// companies.
//
// A derived form puts its own panels on ScBFrm->Contents() in its
// constructor: the form then starts in the form view, with ScBFrm in place
// of the record grid DBGFrm, until the user asks for the table view (Tabla1,
// SpeedButton4). A form without panels of its own starts in the table view.
//
// Report commands: spbPreview and Imprimir3 ask for a preview, spbReporte and
// Imprimir1 for printing; the base handlers do nothing, a form with a report
// overrides them. PrepararPgina1 runs the printer set-up dialog.

#include "ZFundarPk/ZFundarControls.h"
#include "ZembalCtl/Zdbqbe.h"
#include "ZembalData/Uxclientdataset.h"
#include "ZembalData/Uxdcomconnection.h"
#include "forms/Buttons.h"
#include "forms/DBCtrls.h"
#include "forms/ExtCtrls.h"
#include "forms/Forms.h"
#include "forms/Menus.h"

#include <cstdint>
#include <memory>

namespace Ui {
class TfrmFormaMaestro;
}

class TfrmFormaMaestro : public TForm {
    Q_OBJECT
public:
    explicit TfrmFormaMaestro(TComponent *owner);
    ~TfrmFormaMaestro() override;

    // Resizes the whole form, its menu bar included, to width by height
    // pixels (the host's order: width first).
    virtual void CambiarTamano(int32_t width, int32_t height);
    // Sets the form's whole height in pixels, keeping its width.
    virtual void CambiarAltura(int32_t height);

    // --- Handlers
    void FormCreate(TObject *Sender) override;
    // Application.Tag := the code of the company chosen in ComboEmpresa (0
    // for "TODAS"); the status line names it. Nothing changes while no entry
    // is chosen.
    virtual void cmbEmpresaChange(TObject *Sender);
    virtual void spbPreviewClick(TObject *Sender);
    virtual void spbReporteClick(TObject *Sender);
    virtual void Imprimir3Click(TObject *Sender);
    virtual void Imprimir1Click(TObject *Sender);
    // Runs the printer set-up dialog (EPrinter when there is no printer).
    virtual void PrepararPgina1Click(TObject *Sender);
    // Shows or hides the query-by-example control DBQbe1.
    virtual void QBE1Click(TObject *Sender);
    // Switches between the form view (ScBFrm) and the table view (DBGFrm).
    virtual void Tabla1Click(TObject *Sender);
    virtual void SpeedButton2Click(TObject *Sender);
    virtual void SpeedButton4Click(TObject *Sender);

    // True while the record grid shows in place of ScBFrm.
    bool VistaTabla() const;

    // --- Components
    TMainMenu *MMnFrm;
    TMenuItem *Archivo1;
    TMenuItem *Imprimir3;       // "Vista &Preliminar"
    TMenuItem *PrepararPgina1;  // "Preparar &Página..."
    TMenuItem *N1;
    TMenuItem *Imprimir1;  // "&Imprimir"
    TMenuItem *Edicion1;
    TMenuItem *QBE1;
    TMenuItem *Tabla1;

    TPanel *GridPanel1;
    TPanel *PnlMenu;
    TZNavegador *ZNvgdrFrm;
    TSpeedButton *spbPreview;
    TSpeedButton *spbReporte;
    TSpeedButton *SpeedButton2;
    TSpeedButton *SpeedButton4;
    TLabel *LblEmpresa;
    TZComboBox *ComboEmpresa;
    TPanel *PnlZembal;
    TImage *ImgZembal;

    TPanel *PnlFrmPrncpal;
    TPanel *Panel2;
    TPanel *PnlGrdFrm;
    TZembalDBgrid *DBGFrm;
    TScrollBox *ScBFrm;

    TPanel *pnlAuditor;
    TLabel *Label14;
    TDBRadioGroup *dbrgAuditor;
    TDBEdit *DBEUsuario;
    TDBEdit *DBEFecha;

    TPanel *PnlStatus;
    TPanel *pnlUsuario;
    TPanel *pnlEmpresa;
    TPanel *pnlPrograma;
    TPanel *pnlMotor;

    // Query by example, beside the grid or the scroll box while QBE1 is
    // checked. A form binds it to its dataset (SetDataset) before the
    // creation step; unbound, the creation step binds it to dtsFrm's dataset.
    TZMDBQbe *DBQbe1;
    TZNotas *NotasZembal;
    TDataSource *dtsFrm;
    XDCOMConnection *DCOMCnction;
    XClientDataSet *CdsGnEmpre;
    TField *CdsGnEmpreCOD_EMPR;
    TField *CdsGnEmpreNOM_EMPR;
    TField *CdsGnEmpreNIT_EMPR;
    TField *CdsGnEmpreEMP_DEFA;

private:
    void conectar();
    void llenarEmpresas();
    int empresaInicial() const;
    void mostrarEstado();

    std::unique_ptr<Ui::TfrmFormaMaestro> ui_;
};
