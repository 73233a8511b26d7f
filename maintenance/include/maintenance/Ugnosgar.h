#pragma once
// The module's main window: the level association of the chosen company and
// tree, as a tree with the children of the selected node beside it.

#include "ZFundarPk/UFormaMaestro.h"
#include "ZembalCtl/Zdbtree.h"
#include "ZembalCtl/Zinfoayuda.h"
#include "forms/DBGrids.h"
#include "forms/ImgList.h"

#include <QStringList>
#include <cstdint>
#include <memory>

namespace Ui {
class TfrmGnOsgarPaneles;
}

class TfrmGnOsgar : public TfrmFormaMaestro {
    Q_OBJECT
public:
    explicit TfrmGnOsgar(TComponent *owner);
    ~TfrmGnOsgar() override;

    void FormCreate(TObject *Sender) override;
    void cmbEmpresaChange(TObject *Sender) override;
    void AdicionarNivel1Click(TObject *Sender);
    void AdicionarSubNivel1Click(TObject *Sender);
    void dblcArbolClick(TObject *Sender);
    void ppmNivelesPopup(TObject *Sender);
    void Eliminar1Click(TObject *Sender);
    void dtrNivelChange(TObject *Sender, TTreeNode *Node);
    void dtrNivelChanging(TObject *Sender, TTreeNode *Node, bool &AllowChange);
    void SpeedButton5Click(TObject *Sender);
    // The report commands (UgnosgarReporte.cpp): the toolbar button
    // spbPreview and the menu item Imprimir3 preview the level association
    // report of the chosen tree, spbReporte and Imprimir1 print it.
    void spbPreviewClick(TObject *Sender) override;
    void Imprimir3Click(TObject *Sender) override;
    void spbReporteClick(TObject *Sender) override;
    void Imprimir1Click(TObject *Sender) override;
    // Runs the report's printer set-up dialog.
    void PrepararPgina1Click(TObject *Sender) override;
    // Runs the report for the current row of qryGnArbol: previews it for a
    // preview sender, prints it for a print sender, only prepares it for any
    // other. Returns once the preview is closed or the printing is done.
    void GenerarReporte(TObject *Sender);

    // Selects the next node, in the search dialog's direction, whose caption
    // holds the dialog's text (ASCII letters in either case); says so when
    // there is none.
    void BusquedaNodo();

    TPanel *Panel1;
    TLabel *Lblcod_arbo;
    TDBLookupComboBox *dblcArbol;
    TZMDBTree *dtrNivel;
    TPanel *Panel3;
    TPopupMenu *ppmNiveles;
    TMenuItem *AdicionarNivel1;
    TMenuItem *AdicionarSubNivel1;
    TMenuItem *N8;
    TMenuItem *Eliminar1;
    TDBGrid *DBGrid1;
    TSpeedButton *SpeedButton5;
    TDBEdit *DBEdtcod_arbo;
    TZInfoAyuda *ZInfoAyuda1;
    TDataSource *DataSource1;
    TImageList *ImageList2;

private:
    // The ide_nive of the level definition of (company, tree code, depth,
    // level code); -1 when there is none.
    int32_t BuscarIdeNivel(int32_t empresa, int32_t arbol, int32_t nivel, int32_t codigo);
    // The add dialog, the new node's values and its insertion; siguiente is
    // 0 for a level beside the current node, 1 for a sub-level under it.
    void adicionar(int16_t siguiente, const QString &caption);

    // Enables AdicionarSubNivel1 exactly when the current node's depth is
    // neither TotalNiveles nor 0.
    void reglaSubNivel();

    std::unique_ptr<Ui::TfrmGnOsgarPaneles> ui_;
};

extern TfrmGnOsgar *frmGnOsgar;

// Appends and posts a gn_osgar row with the company's next node number and
// the audit columns, rebuilds the tree and puts the datasets on the new node.
void InsertarNivel(int32_t empresa, int32_t arbol, int32_t nivel, int32_t codigo, int32_t anterior,
                   const QString &ide_arbo, const QString &nombre, int32_t ide_nive);

// The process's command line, program name first: QCoreApplication::arguments
// unless pointed elsewhere (tests).
extern QStringList (*LeerLineaComandos)();

// The tree identifier of the module (entry 0 of the free parameter list).
extern QString IdeArbol;
// The number of levels of the tree chosen last.
extern int32_t TotalNiveles;
// The depth of a first top-level node: 1 once a tree is chosen.
extern int32_t NivelInicial;
