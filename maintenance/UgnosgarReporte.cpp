// The report commands of the main window.

#include "maintenance/Ugnosgar.h"

#include "ZFundarPk/Ufundar.h"
#include "forms/Printers.h"
#include "maintenance/DGnOsgar.h"
#include "report/Report.h"
#include "reports/RGnOsgar.h"

void TfrmGnOsgar::spbPreviewClick(TObject *Sender)
{
    GenerarReporte(Sender);
}

void TfrmGnOsgar::Imprimir3Click(TObject *Sender)
{
    GenerarReporte(Sender);
}

void TfrmGnOsgar::spbReporteClick(TObject *Sender)
{
    GenerarReporte(Sender);
}

void TfrmGnOsgar::Imprimir1Click(TObject *Sender)
{
    GenerarReporte(Sender);
}

void TfrmGnOsgar::PrepararPgina1Click(TObject *Sender)
{
    (void)Sender;
    RptGnOSgar->PrinterSetupDialog1->Execute();
}

void TfrmGnOsgar::GenerarReporte(TObject *Sender)
{
    QString modo;
    if (Sender == spbPreview || Sender == Imprimir3)
        modo = QStringLiteral("P");
    if (Sender == spbReporte || Sender == Imprimir1)
        modo = QStringLiteral("R");

    RptGnOSgar->QCKReporte->SetReportTitle(QStringLiteral("GESTION GENERAL"));
    RptGnOSgar->QRLblDescripcion->SetCaption(QStringLiteral("Asociación de Niveles"));
    // The printer's orientation, whatever the report's design says; raises
    // when there is no printer.
    RptGnOSgar->QCKReporte->Page().Orientation = Printer().Orientation();

    XClientDataSet *arbol = RptGnOSgar->QryArbol;
    const TDtmGnOsgar &dm = *DtmGnOsgar;
    arbol->Close();
    arbol->ParamByName(QStringLiteral("CODEMPR")).SetAsSmallInt(int16_t(Application.Tag));
    arbol->ParamByName(QStringLiteral("CODARBO")).SetAsSmallInt(int16_t(dm.qryGnArbolcod_arbo->AsInteger()));
    arbol->ParamByName(QStringLiteral("IDEARBO")).SetAsString(dm.qryGnArbolide_arbo->AsString());
    arbol->Open();

    EjecutarReporte(DCOMCnction, RptGnOSgar, RptGnOSgar->DtsArbol->DataSet(), gStCodiUsua, gStNombProg, gBoUsuaAudi,
                    modo);
}
