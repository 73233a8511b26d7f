/*
 * Builds the page furniture that derived reports share and runs a report from start to finish. The
 * constructor creates the bands, texts, company datasets and export filters with fixed positions
 * and placeholder captions, and a derived constructor then adjusts them. EjecutarReporte fills in
 * what is known only at run time: connection, captions, audit columns and company, after which it
 * previews or prints. AbrirConParametros is the helper with which a report reopens its own queries
 * for new parameter values.
 */
#include "reports/UREPORQ2.h"

#include "rtl/SysUtils.h"

namespace {

// The values are name, size, style and colour in that order. kArial10 spells out style 0 only to
// reach the colour after it.
const TQRFont kTimes11Bold{"Times New Roman", 11, fsBold};
const TQRFont kTimes9Bold{"Times New Roman", 9, fsBold};
const TQRFont kTimes8Bold{"Times New Roman", 8, fsBold};
const TQRFont kArial7{"Arial", 7};
const TQRFont kArial10{"Arial", 10, 0, clWindowText};
const TQRFont kSansSerif8{"MS Sans Serif", 8};
const TQRFont kCourierNew8{"Courier New", 8};
const TQRFont kCourierNew8Italic{"Courier New", 8, fsItalic};

// Shared by QryEmpresa and QryTemp; EjecutarReporte sets it on both before either is opened.
const QString kProvider = QStringLiteral("DtsPTemporal");
// Yields the three columns that the page header shows. CODEMPR is filled in by EjecutarReporte.
const QString kCompanyQuery =
    QStringLiteral(" SELECT NOM_EMPR, NIT_EMPR, BMP_REPO  FROM GN_EMPRE  WHERE COD_EMPR = :CODEMPR ");
// Used only when the application's tag holds no company.
const QString kDefaultCompanyQuery = QStringLiteral(" SELECT COD_EMPR FROM GN_EMPRE WHERE EMP_DEFA = 'S' ");

}  // namespace

// The components as data, one line each.
// clang-format off
TRptReporteMaestro::TRptReporteMaestro(TComponent *owner) : TForm(owner)
{
    // A derived constructor runs after this one and can replace the name.
    SetName(QStringLiteral("RptReporteMaestro"));
    setObjectName(Name());

    // The report is made first because the bands below are created on it.
    QCKReporte = new TQuickRep(this);
    QCKReporte->SetName(QStringLiteral("QCKReporte"));
    {
        TQRPage &page = QCKReporte->Page();
        // The derived report repeats these page values and changes only the orientation, so
        // positions set here assume a portrait page: 215.9 - 20 = 195.9 mm between the margins.
        page.PaperWidth = 215.9;  // Letter
        page.PaperLength = 279.4;
        page.Orientation = poPortrait;
        page.TopMargin = page.BottomMargin = page.LeftMargin = page.RightMargin = 10.0;
        QCKReporte->SetOptions(FirstPageHeader | LastPageFooter);
        QCKReporte->SetPrintIfEmpty(false);
        QCKReporte->SetFont(kArial10);
        QCKReporte->PrinterSettings() = {.Copies = 1, .OutputBin = TQRBin::First, .Duplex = false, .FirstPage = 0,
                                         .LastPage = 0};
        QCKReporte->PreviewSettings() = {.FormStyle = fsNormal, .WindowState = wsNormal, .Left = 0, .Top = 0,
                                         .Width = 500, .Height = 500, .Zoom = qrZoomToFit};
        // The event reaches the form's own handler through this link; it does nothing in this
        // class.
        QCKReporte->BeforePrint = [this](TQuickRep *sender, bool &print) { QCKReporteBeforePrint(sender, print); };
    }

    // Both helper datasets start without a connection or provider, so they cannot be opened
    // usefully until EjecutarReporte has supplied them.
    const auto dataSet = [this](const char *name) {
        auto *ds = new XClientDataSet(this);
        ds->setObjectName(QString::fromUtf8(name));
        ds->SetCompany(0);
        ds->SetXAuditFields(true);
        return ds;
    };
    QryEmpresa = dataSet("QryEmpresa");
    QryEmpresa->SetCommandText(kCompanyQuery);
    // Has no command text yet; it gets one only when the default company has to be looked up.
    QryTemp = dataSet("QryTemp");

    // The audit texts: fixed boxes; the run routine binds them.
    DetailBand1 = new TQRBand(this, QCKReporte, {.name = "DetailBand1", .bandType = rbDetail, .height = 6.09});
    // These three have no dataset or field at this point. They are bound only if the report is run
    // with Auditoria on, and hidden otherwise.
    QRDBTxtACT_USUA = new TQRDBText(this, DetailBand1, {.name = "QRDBTxtACT_USUA", .left = 136.00, .top = 0.26,
                                                        .width = 19.58, .height = 4.50, .font = kArial10,
                                                        .autoSize = false});
    QRDBTxtACT_HORA = new TQRDBText(this, DetailBand1, {.name = "QRDBTxtACT_HORA", .left = 155.84, .top = 0.26,
                                                        .width = 34.40, .height = 4.50, .font = kArial10,
                                                        .autoSize = false});
    QRDBTxtACT_ESTA = new TQRDBText(this, DetailBand1, {.name = "QRDBTxtACT_ESTA", .left = 190.24, .top = 0.26,
                                                        .width = 5.03, .height = 4.50, .font = kArial10,
                                                        .autoSize = false});

    ColumnHeaderBand1 = new TQRBand(this, QCKReporte,
                                    {.name = "ColumnHeaderBand1", .bandType = rbColumnHeader, .height = 13.23});
    // The three audit heads are blanked, not hidden, when a report runs without audit columns.
    QRLblACT_USUA = new TQRLabel(this, ColumnHeaderBand1, {.name = "QRLblACT_USUA", .left = 136.53, .top = 3.70,
                                                           .width = 9.79, .height = 3.70, .font = kSansSerif8,
                                                           .caption = "Usuario"});
    QRLblACT_HORA = new TQRLabel(this, ColumnHeaderBand1, {.name = "QRLblACT_HORA", .left = 156.37, .top = 3.70,
                                                           .width = 6.35, .height = 3.70, .font = kSansSerif8,
                                                           .caption = "Hora"});
    QRLblACT_ESTA = new TQRLabel(this, ColumnHeaderBand1, {.name = "QRLblACT_ESTA", .left = 190.24, .top = 3.70,
                                                           .width = 4.76, .height = 3.70, .font = kSansSerif8,
                                                           .caption = "Op."});

    PageFooterBand1 = new TQRBand(this, QCKReporte,
                                  {.name = "PageFooterBand1", .bandType = rbPageFooter, .height = 10.85});
    // The footer labels share one line, height and font, so only name, left edge, width and
    // caption vary.
    const auto footer = [this](const char *name, double left, double width, const char *caption) {
        return new TQRLabel(this, PageFooterBand1, {.name = name, .left = left, .top = 1.85, .width = width,
                                                    .height = 3.97, .font = kCourierNew8, .caption = caption});
    };
    QRLblZembal = footer("QRLblZembal", 3.17, 13.23, "Zembal:");
    // The caption is a placeholder; EjecutarReporte puts the program name here, the user in
    // QRLblNomUsua and the date format in QRLblForFecha.
    QRLblNomProg = footer("QRLblNomProg", 17.46, 16.93, "Programa ");
    QRLblUsuario = footer("QRLblUsuario", 40.48, 15.08, "Usuario:");
    QRLblNomUsua = footer("QRLblNomUsua", 56.62, 26.19, "Nombre Usuario");
    QRLblFFecha = footer("QRLblFFecha", 95.25, 26.19, "Formato Fecha:");
    QRLblForFecha = footer("QRLblForFecha", 123.03, 24.34, "Formato Fecha");

    PageHeaderBand1 = new TQRBand(this, QCKReporte,
                                  {.name = "PageHeaderBand1", .bandType = rbPageHeader, .height = 24.61});
    // Prints the title held by the report, so a derived form sets the title there and not on this
    // component.
    QRSysDatReportTitle = new TQRSysData(this, PageHeaderBand1,
                                         {.name = "QRSysDatReportTitle", .left = 21.17, .top = 9.26, .width = 18.26,
                                          .height = 4.23, .font = kTimes9Bold, .data = qrsReportTitle});
    QRLblNIT = new TQRLabel(this, PageHeaderBand1, {.name = "QRLblNIT", .left = 116.68, .top = 4.76, .width = 6.09,
                                                    .height = 3.70, .font = kTimes8Bold, .caption = "NIT:"});
    QRLblDescripcion = new TQRLabel(this, PageHeaderBand1,
                                    {.name = "QRLblDescripcion", .left = 21.17, .top = 13.76, .width = 31.49,
                                     .height = 3.70, .font = kTimes8Bold, .caption = "Descripcion Informe    "});
    // The header texts and the logo read QryEmpresa, not the report's main dataset, so they stay
    // the same while the detail records advance. That query must be open before the first page is
    // made.
    QRDBTxtNOM_EMPR = new TQRDBText(this, PageHeaderBand1,
                                    {.name = "QRDBTxtNOM_EMPR", .left = 21.17, .top = 3.97, .width = 24.34,
                                     .height = 4.76, .font = kTimes11Bold, .dataSet = QryEmpresa,
                                     .dataField = "NOM_EMPR"});
    QRDBTxtNIT_EMPR = new TQRDBText(this, PageHeaderBand1,
                                    {.name = "QRDBTxtNIT_EMPR", .left = 124.35, .top = 4.76, .width = 14.82,
                                     .height = 3.70, .font = kTimes8Bold, .dataSet = QryEmpresa,
                                     .dataField = "NIT_EMPR"});
    QRDBImgBMP_REPO = new TQRDBImage(this, PageHeaderBand1,
                                     {.name = "QRDBImgBMP_REPO", .left = 0.53, .top = 0.26, .width = 19.58,
                                      .height = 22.75, .dataSet = QryEmpresa, .dataField = "BMP_REPO"});
    // Page number, date and time form a small block: captions at 174.89, values at 183.89, and
    // rows 3.97 mm apart at 1.32, 5.29 and 9.26.
    QRSysDatPagina = new TQRSysData(this, PageHeaderBand1,
                                    {.name = "QRSysDatPagina", .left = 183.89, .top = 1.32, .width = 8.73,
                                     .height = 3.44, .font = kArial7, .data = qrsPageNumber});
    QRLblPagina = new TQRLabel(this, PageHeaderBand1, {.name = "QRLblPagina", .left = 174.89, .top = 1.32,
                                                       .width = 8.47, .height = 3.44, .font = kArial7,
                                                       .caption = "Página:"});
    QRLblFecha = new TQRLabel(this, PageHeaderBand1, {.name = "QRLblFecha", .left = 174.89, .top = 5.29,
                                                      .width = 7.94, .height = 3.44, .font = kArial7,
                                                      .caption = "Fecha:"});
    QRLblHora = new TQRLabel(this, PageHeaderBand1, {.name = "QRLblHora", .left = 174.89, .top = 9.26, .width = 6.35,
                                                     .height = 3.44, .font = kArial7, .caption = "Hora:"});
    QRSysDatHora = new TQRSysData(this, PageHeaderBand1, {.name = "QRSysDatHora", .left = 183.89, .top = 9.26,
                                                          .width = 7.14, .height = 3.44, .font = kArial7,
                                                          .data = qrsTime});
    QRSysDatFecha = new TQRSysData(this, PageHeaderBand1, {.name = "QRSysDatFecha", .left = 183.89, .top = 5.29,
                                                           .width = 7.14, .height = 3.44, .font = kArial7,
                                                           .data = qrsDate});

    // Closes the report with the number of detail records, the caption on the left and the counter
    // on the right.
    SmmBndResumen = new TQRBand(this, QCKReporte, {.name = "SmmBndResumen", .bandType = rbSummary, .height = 7.14});
    QRLblRegistros = new TQRLabel(this, SmmBndResumen, {.name = "QRLblRegistros", .left = 113.77, .top = 1.32,
                                                        .width = 50.01, .height = 4.50, .font = kArial10,
                                                        .caption = "Número de Registros de Detalle:"});
    QRSysDatRegistros = new TQRSysData(this, SmmBndResumen,
                                       {.name = "QRSysDatRegistros", .left = 166.16, .top = 1.32, .width = 20.64,
                                        .height = 4.50, .font = kArial10, .data = qrsDetailCount});

    // 2.65 mm longer than the band is wide.
    QRShpLineaSuperior = new TQRShape(this, ColumnHeaderBand1, {.name = "QRShpLineaSuperior", .left = 0.00,
                                                                .top = 0.26, .width = 198.44, .height = 0.79,
                                                                .shape = qrsHorLine, .penWidth = 3});
    // The two rules frame the column heads: the upper one is at 0.26 and this one at 9.53, while
    // the audit heads take up 3.70 to 7.40. A derived report's own heads have to fit between them.
    QRShpLineaInferior = new TQRShape(this, ColumnHeaderBand1, {.name = "QRShpLineaInferior", .left = 0.00,
                                                                .top = 9.53, .width = 198.44, .height = 0.79,
                                                                .shape = qrsHorLine, .penWidth = 3});

    PrinterSetupDialog1 = new TPrinterSetupDialog(this);
    PrinterSetupDialog1->setObjectName(QStringLiteral("PrinterSetupDialog1"));

    QRTrovalia = new TQRLabel(this, PageFooterBand1, {.name = "QRTrovalia", .left = 163.25, .top = 1.85,
                                                      .width = 22.49, .height = 4.23, .font = kCourierNew8Italic,
                                                      .caption = "Trovalia"});

    // The form makes one export filter each for text, HTML and CSV. The HTML filter is set to the
    // ANSI encoding, the other two to the default one.
    QRTextFilter1 = new TQRTextFilter(this);
    QRTextFilter1->SetName(QStringLiteral("QRTextFilter1"));
    QRTextFilter1->TextEncoding = DefaultEncoding;
    QRHTMLFilter1 = new TQRHTMLFilter(this);
    QRHTMLFilter1->SetName(QStringLiteral("QRHTMLFilter1"));
    // HTML output is set up as one document without page links.
    QRHTMLFilter1->MultiPage = false;
    QRHTMLFilter1->PageLinks = false;
    QRHTMLFilter1->FinalPage = 0;
    QRHTMLFilter1->FirstLastLinks = false;
    QRHTMLFilter1->Concat = false;
    QRHTMLFilter1->ConcatCount = 1;
    QRHTMLFilter1->LinkFontSize = 12;
    QRHTMLFilter1->LinkFontName = QStringLiteral("Arial");
    QRHTMLFilter1->TextEncoding = AnsiEncoding;
    QRCSVFilter1 = new TQRCSVFilter(this);
    QRCSVFilter1->SetName(QStringLiteral("QRCSVFilter1"));
    // A comma parts the values of the CSV export.
    QRCSVFilter1->Separator = u',';
    QRCSVFilter1->TextEncoding = DefaultEncoding;
}
// clang-format on

TRptReporteMaestro::~TRptReporteMaestro() = default;

// Empty, but derived forms call it from their own FormCreate, so shared start-up work can go here.
void TRptReporteMaestro::FormCreate(TObject *) {}

// Leaves the print flag as it was received, so the master never stops a report.
void TRptReporteMaestro::QCKReporteBeforePrint(TQuickRep *, bool &) {}

// Reopens DataSet with new parameter values, matched by position: Valores[0] goes to the first
// parameter, and so on. The list may be shorter than the parameters but must not be longer, and
// its order must be that of DefineParams.
void TRptReporteMaestro::AbrirConParametros(XClientDataSet *DataSet, const QVariantList &Valores)
{
    // Closed first so that the Open at the end runs the query again with the new values.
    DataSet->Close();
    for (int i = 0; i < Valores.size(); ++i) {
        const QVariant &value = Valores[i];
        // A null value is skipped, not written, so that parameter keeps what it held before.
        if (value.isNull())
            continue;
        TParam &param = DataSet->Params()[i];
        const QMetaType type = value.metaType();
        // Dates are passed as date and time, a plain date becoming the start of its day.
        // Everything else goes as text, so the integer 7 is handed over as "7" and the parameter
        // takes it from there.
        if (type == QMetaType::fromType<QDateTime>() || type == QMetaType::fromType<QDate>())
            param.SetAsDateTime(value.toDateTime());
        else
            param.SetText(value.toString());
    }
    DataSet->Open();
}

// Runs a report that has already been built. DataSet is only bound here, never opened, so the
// caller or the report has to see to that. The steps run in a fixed order: connection, captions,
// audit columns, company, and output last, because the pages draw on everything before it.
void EjecutarReporte(XDCOMConnection *Conexion, TRptReporteMaestro *Reporte, TDataSet *DataSet, const QString &Usuario,
                     const QString &Programa, bool Auditoria, const QString &Modo)
{
    // Only the two helper datasets are connected here; a report's own queries need their
    // connection from elsewhere.
    for (XClientDataSet *ds : {Reporte->QryEmpresa, Reporte->QryTemp}) {
        ds->SetRemoteServer(Conexion);
        ds->SetProviderName(kProvider);
    }

    // Shows the reader how to read the dates: the system locale's short format as taken at program
    // start.
    Reporte->QRLblForFecha->SetCaption(FormatSettings.ShortDateFormat);
    Reporte->QRLblNomUsua->SetCaption(Usuario);
    Reporte->QRLblNomProg->SetCaption(Programa);

    // With Auditoria on, DataSet also becomes the report's main dataset, replacing one set
    // earlier, and it must have the three ACT_ columns. With it off, DataSet is not used at all
    // and the report keeps the dataset it already has.
    if (Auditoria) {
        Reporte->QRDBTxtACT_ESTA->SetDataSet(DataSet);
        Reporte->QRDBTxtACT_HORA->SetDataSet(DataSet);
        Reporte->QRDBTxtACT_USUA->SetDataSet(DataSet);
        Reporte->QCKReporte->SetDataSet(DataSet);
        Reporte->QRDBTxtACT_ESTA->SetDataField(QStringLiteral("ACT_ESTA"));
        Reporte->QRDBTxtACT_HORA->SetDataField(QStringLiteral("ACT_HORA"));
        Reporte->QRDBTxtACT_USUA->SetDataField(QStringLiteral("ACT_USUA"));
    } else {
        // Both parts have to go: the heads lose their captions and the texts are hidden, which
        // leaves the columns blank without moving anything.
        Reporte->QRLblACT_USUA->SetCaption(QString());
        Reporte->QRLblACT_HORA->SetCaption(QString());
        Reporte->QRLblACT_ESTA->SetCaption(QString());
        Reporte->QRDBTxtACT_ESTA->SetVisible(false);
        Reporte->QRDBTxtACT_HORA->SetVisible(false);
        Reporte->QRDBTxtACT_USUA->SetVisible(false);
    }

    // The company as a 16-bit signed code: the tag's low 16 bits, or the
    // default company's.
    int16_t company = 0;
    if (Application.Tag != 0) {
        // Keeps the low 16 bits: a tag of 7 stays 7, while 70000 becomes 70000 - 65536 = 4464. The
        // test above looks at the whole tag, so the default company is searched for only when all
        // of it is zero.
        company = int16_t(Application.Tag);
    } else {
        // QryTemp is borrowed for this one lookup and closed again afterwards.
        XClientDataSet *temp = Reporte->QryTemp;
        temp->Close();
        temp->SetCommandText(QString());
        temp->SetCommandText(kDefaultCompanyQuery);
        temp->Open();
        const TField *code = temp->FieldByName(QStringLiteral("COD_EMPR"));
        // A null code leaves the company at 0. The number is copied out before the close, and the
        // field is not used after it.
        company = code->IsNull() ? 0 : int16_t(code->AsInteger());
        temp->Close();
    }

    XClientDataSet *empresa = Reporte->QryEmpresa;
    empresa->Close();
    empresa->SetCommandText(kCompanyQuery);
    // The command text comes first because it is what names CODEMPR; the value must then be set
    // before Open, which sends the query.
    empresa->ParamByName(QStringLiteral("CODEMPR")).SetAsInteger(company);
    empresa->Open();

    // P previews, while R and B both print. The comparison is case-sensitive, and any other text
    // produces no output although the company query has been opened by then. QryEmpresa is left
    // open afterwards.
    if (Modo == u"P")
        Reporte->QCKReporte->Preview();
    else if (Modo == u"R")
        Reporte->QCKReporte->Print();
    else if (Modo == u"B")
        Reporte->QCKReporte->Print();
}
