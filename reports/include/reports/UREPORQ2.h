#pragma once
// The master report from which the module's reports derive: the page header
// with the company's logo, name and tax number, the report title and
// description, page, date and time; a column header with two rules and the
// heads of the audit columns; a detail line with the audit texts; a summary
// with the number of detail lines; a footer with the product, program, user
// and date format. Beside the report: the header's company query, a scratch
// query, the printer set-up dialog and the three export filters.
//
// The form is never shown: the report's preview and printing have windows of
// their own.

#include "ZembalData/Uxclientdataset.h"
#include "ZembalData/Uxdcomconnection.h"
#include "forms/Dialogs.h"
#include "forms/Forms.h"
#include "report/Bands.h"
#include "report/ExportFilters.h"
#include "report/Printables.h"
#include "report/Report.h"
#include "report/SystemData.h"

#include <QVariantList>

class TRptReporteMaestro : public TForm {
    Q_OBJECT
public:
    explicit TRptReporteMaestro(TComponent *owner);
    ~TRptReporteMaestro() override;

    TQuickRep *QCKReporte;
    XClientDataSet *QryEmpresa;
    XClientDataSet *QryTemp;
    TQRBand *DetailBand1;
    TQRDBText *QRDBTxtACT_USUA;
    TQRDBText *QRDBTxtACT_HORA;
    TQRDBText *QRDBTxtACT_ESTA;
    TQRBand *ColumnHeaderBand1;
    TQRLabel *QRLblACT_USUA;
    TQRLabel *QRLblACT_HORA;
    TQRLabel *QRLblACT_ESTA;
    TQRBand *PageFooterBand1;
    TQRLabel *QRLblZembal;
    TQRLabel *QRLblNomProg;
    TQRLabel *QRLblUsuario;
    TQRLabel *QRLblNomUsua;
    TQRLabel *QRLblFFecha;
    TQRLabel *QRLblForFecha;
    TQRBand *PageHeaderBand1;
    TQRSysData *QRSysDatReportTitle;
    TQRLabel *QRLblNIT;
    TQRLabel *QRLblDescripcion;
    TQRDBText *QRDBTxtNOM_EMPR;
    TQRDBText *QRDBTxtNIT_EMPR;
    TQRDBImage *QRDBImgBMP_REPO;
    TQRSysData *QRSysDatPagina;
    TQRLabel *QRLblPagina;
    TQRLabel *QRLblFecha;
    TQRLabel *QRLblHora;
    TQRSysData *QRSysDatHora;
    TQRSysData *QRSysDatFecha;
    TQRBand *SmmBndResumen;
    TQRLabel *QRLblRegistros;
    TQRSysData *QRSysDatRegistros;
    TQRShape *QRShpLineaSuperior;
    TQRShape *QRShpLineaInferior;
    TPrinterSetupDialog *PrinterSetupDialog1;
    TQRLabel *QRTrovalia;
    TQRTextFilter *QRTextFilter1;
    TQRHTMLFilter *QRHTMLFilter1;
    TQRCSVFilter *QRCSVFilter1;

    // Closes DataSet, gives its parameters the values by position (a null or
    // empty value leaves its parameter as it is, a date goes in as a
    // date-time, anything else as the parameter's text) and opens it again.
    static void AbrirConParametros(XClientDataSet *DataSet, const QVariantList &Valores);

protected:
    void FormCreate(TObject *Sender) override;
    virtual void QCKReporteBeforePrint(TQuickRep *Sender, bool &PrintReport);
};

// Prepares a report derived from the master and runs it: the connection and
// provider of its two queries, the footer texts, the audit columns (on:
// DataSet becomes the report's master dataset and the audit texts' dataset;
// off: the audit heads go blank and the audit texts hidden), the header's
// company (the current company, or the default one when it is 0), then by the
// mode, compared exactly: "P" previews, "R" and "B" print, anything else does
// nothing more. Catches nothing.
void EjecutarReporte(XDCOMConnection *Conexion, TRptReporteMaestro *Reporte, TDataSet *DataSet, const QString &Usuario,
                     const QString &Programa, bool Auditoria, const QString &Modo);
