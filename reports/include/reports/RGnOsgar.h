#pragma once
// The level association report: one tree of the current company, its tree
// line, then its nodes as an outline seven levels deep, each node followed by
// its children.
//
// Each level is a sub-detail band over its own query, which holds every node
// of that depth of the tree (opened once per tree line). The children of the
// node just printed are picked out in memory: the band's AfterPrint filters
// the next level's query to "rmt_ante = <its node number>". The print flags
// ImprimirNivel1..7 veto the line that a level band prints once when its
// query shows no record.

#include "ZembalData/Uxclientdataset.h"
#include "forms/Dialogs.h"
#include "report/Bands.h"
#include "report/Printables.h"
#include "reports/UREPORQ2.h"

class TRptGnOSgar : public TRptReporteMaestro {
    Q_OBJECT
public:
    explicit TRptGnOSgar(TComponent *owner);
    ~TRptGnOSgar() override;

    // --- Handlers
    // The report's dataset becomes QryArbol; then the master's creation.
    void FormCreate(TObject *Sender) override;
    // After each tree line: the seven level queries reopened for its tree,
    // and level 1 allowed to print.
    void DetailBand1AfterPrint(TQRCustomBand *Sender, bool BandPrinted);
    // After each level-N line: the next level filtered to the children of its
    // node (to nothing when it has none), and allowed to print or not.
    void QRBndNiv1AfterPrint(TQRCustomBand *Sender, bool BandPrinted);
    void QRBndNiv2AfterPrint(TQRCustomBand *Sender, bool BandPrinted);
    void QRBndNiv3AfterPrint(TQRCustomBand *Sender, bool BandPrinted);
    void QRBndNiv4AfterPrint(TQRCustomBand *Sender, bool BandPrinted);
    void QRBndNiv5AfterPrint(TQRCustomBand *Sender, bool BandPrinted);
    void QRBndNiv6AfterPrint(TQRCustomBand *Sender, bool BandPrinted);
    // Before each level-N line: it prints when its flag allows it and its
    // query shows a record; an empty query also vetoes every level below.
    void QRBndNiv1BeforePrint(TQRCustomBand *Sender, bool &PrintBand);
    void QRBndNiv2BeforePrint(TQRCustomBand *Sender, bool &PrintBand);
    void QRBndNiv3BeforePrint(TQRCustomBand *Sender, bool &PrintBand);
    void QRBndNiv4BeforePrint(TQRCustomBand *Sender, bool &PrintBand);
    void QRBndNiv5BeforePrint(TQRCustomBand *Sender, bool &PrintBand);
    void QRBndNiv6BeforePrint(TQRCustomBand *Sender, bool &PrintBand);
    void QRBndNiv7BeforePrint(TQRCustomBand *Sender, bool &PrintBand);

    // --- Components, in the order of the class's declaration. The fields of
    // each query are its persistent fields (objectName: the query's name and
    // the column, "QryNivel3rmt_osgar"), found by name.
    XClientDataSet *Query1;  // nothing opens it
    TDataSource *DtsEmpresa;
    TPrinterSetupDialog *PrinterSetupDialog2;  // nothing runs it
    XClientDataSet *QryArbol;
    XClientDataSet *QryNivel1;
    TDataSource *DtsArbol;
    XClientDataSet *QryNivel2;
    XClientDataSet *QryNivel3;
    XClientDataSet *QryNivel4;
    XClientDataSet *QryNivel5;
    XClientDataSet *QryNivel6;
    XClientDataSet *QryNivel7;
    TDataSource *DtsNivel1;
    TDataSource *DtsNivel2;
    TDataSource *DtsNivel3;
    TDataSource *DtsNivel4;
    TDataSource *DtsNivel5;
    TDataSource *DtsNivel6;
    TDataSource *DtsNivel7;
    TQRSubDetail *QRBndNiv1;
    TQRSubDetail *QRBndNiv2;
    TQRSubDetail *QRBndNiv3;
    TQRSubDetail *QRBndNiv4;
    TQRSubDetail *QRBndNiv5;
    TQRSubDetail *QRBndNiv6;
    TQRSubDetail *QRBndNiv7;
    // Column heads "NIV.", "CODIGO", "DEFINICION", "SECUENCIAL", "SECUENCIAL
    // ANTERIOR", and the tree line's "ARBOL :" with the tree's code and name.
    TQRLabel *QRLabel1;
    TQRLabel *QRLabel2;
    TQRLabel *QRLabel3;
    TQRLabel *QRLabel4;
    TQRLabel *QRLabel5;
    TQRLabel *QRLabel6;
    TQRDBText *QRDBText1;
    TQRDBText *QRDBText2;
    // The level numbers of the level bands, "1" to "7".
    TQRLabel *QRLabel7;
    TQRLabel *QRLabel8;
    TQRLabel *QRLabel9;
    TQRLabel *QRLabel10;
    TQRLabel *QRLabel11;
    TQRLabel *QRLabel12;
    TQRLabel *QRLabel13;
    // Level N's cod_nive, nom_nive, rmt_osgar and rmt_ante are QRDBText(4N-1)
    // to QRDBText(4N+2).
    TQRDBText *QRDBText3, *QRDBText4, *QRDBText5, *QRDBText6;
    TQRDBText *QRDBText7, *QRDBText8, *QRDBText9, *QRDBText10;
    TQRDBText *QRDBText11, *QRDBText12, *QRDBText13, *QRDBText14;
    TQRDBText *QRDBText15, *QRDBText16, *QRDBText17, *QRDBText18;
    TQRDBText *QRDBText19, *QRDBText20, *QRDBText21, *QRDBText22;
    TQRDBText *QRDBText23, *QRDBText24, *QRDBText25, *QRDBText26;
    TQRDBText *QRDBText27, *QRDBText28, *QRDBText29, *QRDBText30;

private:
    // Level n's query (1 to 7).
    XClientDataSet *nivel(int n) const;
    void despuesDeNivel(int n);
    void antesDeNivel(int n, bool &PrintBand);
};

extern TRptGnOSgar *RptGnOSgar;

// Whether the level band of each depth may print under the line above it;
// all false when the module is loaded. Only the report's band events use them.
extern bool ImprimirNivel1, ImprimirNivel2, ImprimirNivel3, ImprimirNivel4, ImprimirNivel5, ImprimirNivel6,
    ImprimirNivel7;
