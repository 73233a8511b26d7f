#pragma once
// The module's main window: the level association of the chosen company and
// tree, as a tree with the children of the selected node beside it.

#include "UFormaMaestro.h"
#include "Zdbtree.h"
#include "Zinfoayuda.h"
#include "forms/DBGrids.h"
#include "forms/ImgList.h"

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
    void dblcArbolClick(TObject *Sender);
    void ppmNivelesPopup(TObject *Sender);
    void dtrNivelChange(TObject *Sender, TTreeNode *Node);
    void dtrNivelChanging(TObject *Sender, TTreeNode *Node, bool &AllowChange);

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
    // Enables AdicionarSubNivel1 exactly when the current node's depth is
    // neither TotalNiveles nor 0.
    void reglaSubNivel();

    std::unique_ptr<Ui::TfrmGnOsgarPaneles> ui_;
};

extern TfrmGnOsgar *frmGnOsgar;

// The tree identifier of the module (entry 0 of the free parameter list).
extern QString IdeArbol;
// The number of levels of the tree chosen last.
extern int32_t TotalNiveles;
// The depth of a first top-level node: 1 once a tree is chosen.
extern int32_t NivelInicial;
