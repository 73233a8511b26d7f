#include "ZFundarPk/UFormaMaestro.h"

#include "ZFundarPk/Ufundar.h"
#include "ZGlyphs.h"
#include "forms/Dialogs.h"
#include "rtl/SysUtils.h"
#include "ui_UFormaMaestro.h"

#include <QLayout>

namespace {

// The companies: code and name, the default mark, in code order.
const QStringList kSqlEmpresas = {
    QStringLiteral(" SELECT COD_EMPR, NOM_EMPR, NIT_EMPR, EMP_DEFA "),
    QStringLiteral(" FROM GN_EMPRE "),
    QStringLiteral(" ORDER BY COD_EMPR "),
};

const QString kTodas = QStringLiteral("TODAS");

QString nombreMotor(const QString &protocol)
{
    const QString p = UpperCase(Trim(protocol));
    if (p.isEmpty() || p == u"SQLITE")
        return QStringLiteral("SQLite");
    if (p == u"POSTGRESQL")
        return QStringLiteral("PostgreSQL");
    return Trim(protocol);
}

}  // namespace

TfrmFormaMaestro::TfrmFormaMaestro(TComponent *owner) : TForm(owner), ui_(std::make_unique<Ui::TfrmFormaMaestro>())
{
    ui_->setupUi(this);
    GridPanel1 = ui_->GridPanel1;
    PnlMenu = ui_->PnlMenu;
    ZNvgdrFrm = ui_->ZNvgdrFrm;
    spbPreview = ui_->spbPreview;
    spbReporte = ui_->spbReporte;
    SpeedButton2 = ui_->SpeedButton2;
    SpeedButton4 = ui_->SpeedButton4;
    LblEmpresa = ui_->LblEmpresa;
    ComboEmpresa = ui_->ComboEmpresa;
    PnlZembal = ui_->PnlZembal;
    ImgZembal = ui_->ImgZembal;
    PnlFrmPrncpal = ui_->PnlFrmPrncpal;
    Panel2 = ui_->Panel2;
    PnlGrdFrm = ui_->PnlGrdFrm;
    DBGFrm = ui_->DBGFrm;
    ScBFrm = ui_->ScBFrm;
    DBQbe1 = ui_->DBQbe1;
    pnlAuditor = ui_->pnlAuditor;
    Label14 = ui_->Label14;
    dbrgAuditor = ui_->dbrgAuditor;
    DBEUsuario = ui_->DBEUsuario;
    DBEFecha = ui_->DBEFecha;
    PnlStatus = ui_->PnlStatus;
    pnlUsuario = ui_->pnlUsuario;
    pnlEmpresa = ui_->pnlEmpresa;
    pnlPrograma = ui_->pnlPrograma;
    pnlMotor = ui_->pnlMotor;

    // The main menu: the platform's items in place of the designed actions;
    // uic sets a menu bar in place only on a main window.
    MMnFrm = ui_->MMnFrm;
    layout()->setMenuBar(MMnFrm);
    const auto item = [this](QAction *&designed, void (TfrmFormaMaestro::*handler)(TObject *)) {
        TMenuItem *member = zforms::TakeMenuItem(designed);
        if (handler)
            member->OnClick = [this, handler](TObject *Sender) { (this->*handler)(Sender); };
        return member;
    };
    Imprimir3 = item(ui_->Imprimir3, &TfrmFormaMaestro::Imprimir3Click);
    PrepararPgina1 = item(ui_->PrepararPgina1, &TfrmFormaMaestro::PrepararPgina1Click);
    N1 = item(ui_->N1, nullptr);
    Imprimir1 = item(ui_->Imprimir1, &TfrmFormaMaestro::Imprimir1Click);
    QBE1 = item(ui_->QBE1, &TfrmFormaMaestro::QBE1Click);
    Tabla1 = item(ui_->Tabla1, &TfrmFormaMaestro::Tabla1Click);
    Archivo1 = zforms::TakeSubmenu(ui_->Archivo1);
    Edicion1 = zforms::TakeSubmenu(ui_->Edicion1);

    // The tool bar.
    spbPreview->SetGlyph(ZGlyphPixmap(ZGlyph::Preview));
    spbReporte->SetGlyph(ZGlyphPixmap(ZGlyph::Print));
    SpeedButton2->SetGlyph(ZGlyphPixmap(ZGlyph::Qbe));
    SpeedButton4->SetGlyph(ZGlyphPixmap(ZGlyph::Table));
    spbPreview->OnClick = [this](TObject *Sender) { spbPreviewClick(Sender); };
    spbReporte->OnClick = [this](TObject *Sender) { spbReporteClick(Sender); };
    SpeedButton2->OnClick = [this](TObject *Sender) { SpeedButton2Click(Sender); };
    SpeedButton4->OnClick = [this](TObject *Sender) { SpeedButton4Click(Sender); };
    LblEmpresa->SetFocusControl(ComboEmpresa);
    ComboEmpresa->OnChange = [this](TObject *Sender) { cmbEmpresaChange(Sender); };
    ImgZembal->SetPicture(ZembalLogo(QSize(182, 61)));

    // The scroll box watches its contents from now on.
    ScBFrm->Contents();

    // Non-visual components.
    NotasZembal = new TZNotas(this);
    NotasZembal->setObjectName(QStringLiteral("NotasZembal"));

    dtsFrm = new TDataSource(this);
    dtsFrm->setObjectName(QStringLiteral("dtsFrm"));
    DBGFrm->SetDataSource(dtsFrm);
    ZNvgdrFrm->SetDataSource(dtsFrm);
    DBEUsuario->SetDataSource(dtsFrm);
    DBEFecha->SetDataSource(dtsFrm);
    dbrgAuditor->SetDataSource(dtsFrm);
    if (QLayout *l = dbrgAuditor->layout())
        l->setContentsMargins(8, 2, 8, 2);

    DCOMCnction = new XDCOMConnection(this);
    DCOMCnction->setObjectName(QStringLiteral("DCOMCnction"));

    CdsGnEmpre = new XClientDataSet(this);
    CdsGnEmpre->setObjectName(QStringLiteral("CdsGnEmpre"));
    CdsGnEmpre->SetProviderName(QStringLiteral("DtsPTemporal"));
    CdsGnEmpre->SetRemoteServer(DCOMCnction);
    for (const QString &line : kSqlEmpresas)
        CdsGnEmpre->SQL().Add(line);
    CdsGnEmpre->DefineFields({
        {.name = QStringLiteral("COD_EMPR"),
         .type = ftSmallint,
         .displayLabel = QStringLiteral("Código"),
         .providerFlags = pfInUpdate | pfInWhere | pfInKey,
         .objectName = QStringLiteral("CdsGnEmpreCOD_EMPR")},
        {.name = QStringLiteral("NOM_EMPR"),
         .type = ftString,
         .size = 100,
         .displayLabel = QStringLiteral("Empresa"),
         .objectName = QStringLiteral("CdsGnEmpreNOM_EMPR")},
        {.name = QStringLiteral("NIT_EMPR"),
         .type = ftString,
         .size = 20,
         .displayLabel = QStringLiteral("NIT"),
         .objectName = QStringLiteral("CdsGnEmpreNIT_EMPR")},
        {.name = QStringLiteral("EMP_DEFA"),
         .type = ftString,
         .size = 1,
         .displayLabel = QStringLiteral("Por Defecto"),
         .objectName = QStringLiteral("CdsGnEmpreEMP_DEFA")},
    });
    CdsGnEmpreCOD_EMPR = CdsGnEmpre->FieldByName(QStringLiteral("COD_EMPR"));
    CdsGnEmpreNOM_EMPR = CdsGnEmpre->FieldByName(QStringLiteral("NOM_EMPR"));
    CdsGnEmpreNIT_EMPR = CdsGnEmpre->FieldByName(QStringLiteral("NIT_EMPR"));
    CdsGnEmpreEMP_DEFA = CdsGnEmpre->FieldByName(QStringLiteral("EMP_DEFA"));
}

TfrmFormaMaestro::~TfrmFormaMaestro() = default;

void TfrmFormaMaestro::CambiarTamano(int32_t width, int32_t height)
{
    resize(width, height);
}

void TfrmFormaMaestro::CambiarAltura(int32_t height)
{
    resize(width(), height);
}

void TfrmFormaMaestro::FormCreate(TObject *Sender)
{
    TForm::FormCreate(Sender);
    if (!DBQbe1->Dataset())
        DBQbe1->SetDataset(dtsFrm->DataSet());
    // The status line needs no server: it shows also when signing on fails.
    mostrarEstado();
    conectar();
    CdsGnEmpre->Close();
    CdsGnEmpre->Open();
    llenarEmpresas();
    ComboEmpresa->SetItemIndex(empresaInicial());
    cmbEmpresaChange(ComboEmpresa);
    // The record grid, the navigator and the audit line show dtsFrm's records.
    if (TDataSet *registros = dtsFrm->DataSet(); registros && !registros->Active())
        registros->Open();
    // A form without panels of its own shows its records.
    if (!VistaTabla() && ScBFrm->Contents()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty())
        Tabla1Click(this);
}

void TfrmFormaMaestro::conectar()
{
    if (!gStServerName.isEmpty())
        DCOMCnction->SetServerName(gStServerName);
    if (!gStServerGUID.isEmpty())
        DCOMCnction->SetServerGUID(gStServerGUID);
    SignOn signOn;
    signOn.protocol = gStProtocolo;
    signOn.alias = gStAliasCnx;
    signOn.server = gStParSrv;
    signOn.user = gStParUsu;
    signOn.password = gStParPas;
    signOn.company = gStParEmp;
    DCOMCnction->Close();
    DCOMCnction->SetSignOnSettings(signOn);
    DCOMCnction->Open();
}

void TfrmFormaMaestro::llenarEmpresas()
{
    TZComboBox::TItems &items = ComboEmpresa->Items();
    TStringList &codigos = ComboEmpresa->Codigos();
    items.Clear();
    codigos.Clear();
    items.Add(kTodas);
    codigos.Add(QStringLiteral("0"));
    for (int row = 0; row < CdsGnEmpre->RowCount(); ++row) {
        items.Add(Trim(CdsGnEmpre->RowText(row, CdsGnEmpreNOM_EMPR)));
        codigos.Add(QString::number(CdsGnEmpre->RowValue(row, CdsGnEmpreCOD_EMPR).toInt()));
    }
}

int TfrmFormaMaestro::empresaInicial() const
{
    // The company that the host's company text gives by its code; else the
    // default company; else the first one.
    QString text = Trim(gStParEmp);
    if (text.isEmpty())
        text = Trim(gStCodiEmpr);
    const TStringList &codigos = ComboEmpresa->Codigos();
    bool ok = false;
    const int code = text.toInt(&ok);
    if (ok)
        for (int i = 1; i < codigos.Count(); ++i)
            if (codigos[i].toInt() == code)
                return i;
    for (int row = 0; row < CdsGnEmpre->RowCount(); ++row)
        if (Trim(CdsGnEmpre->RowText(row, CdsGnEmpreEMP_DEFA)) == u"S")
            return row + 1;
    return codigos.Count() > 1 ? 1 : 0;
}

void TfrmFormaMaestro::mostrarEstado()
{
    pnlUsuario->SetCaption(QStringLiteral("Usuario: %1").arg(gStCodiUsua));
    pnlPrograma->SetCaption(gStNombProg);
    pnlMotor->SetCaption(nombreMotor(gStProtocolo));
}

void TfrmFormaMaestro::cmbEmpresaChange(TObject *Sender)
{
    (void)Sender;
    const int i = ComboEmpresa->ItemIndex();
    if (i < 0 || i >= ComboEmpresa->Codigos().Count())
        return;
    Application.Tag = StrToInt(ComboEmpresa->Codigos()[i]);
    const QString name = ComboEmpresa->Items()[i];
    pnlEmpresa->SetCaption(Application.Tag == 0 ? name : QStringLiteral("%1 - %2").arg(Application.Tag).arg(name));
}

void TfrmFormaMaestro::spbPreviewClick(TObject *Sender)
{
    (void)Sender;
}

void TfrmFormaMaestro::spbReporteClick(TObject *Sender)
{
    (void)Sender;
}

void TfrmFormaMaestro::Imprimir3Click(TObject *Sender)
{
    (void)Sender;
}

void TfrmFormaMaestro::Imprimir1Click(TObject *Sender)
{
    (void)Sender;
}

void TfrmFormaMaestro::PrepararPgina1Click(TObject *Sender)
{
    (void)Sender;
    TPrinterSetupDialog dialog;
    dialog.Execute();
}

void TfrmFormaMaestro::QBE1Click(TObject *Sender)
{
    (void)Sender;
    const bool qbe = !DBQbe1->Visible();
    DBQbe1->SetVisible(qbe);
    QBE1->SetChecked(qbe);
    SpeedButton2->setChecked(qbe);
}

void TfrmFormaMaestro::Tabla1Click(TObject *Sender)
{
    (void)Sender;
    const bool tabla = !VistaTabla();
    ScBFrm->SetVisible(!tabla);
    DBGFrm->SetVisible(tabla);
    Tabla1->SetChecked(tabla);
    SpeedButton4->setChecked(tabla);
}

void TfrmFormaMaestro::SpeedButton2Click(TObject *Sender)
{
    QBE1Click(Sender);
}

void TfrmFormaMaestro::SpeedButton4Click(TObject *Sender)
{
    Tabla1Click(Sender);
}

bool TfrmFormaMaestro::VistaTabla() const
{
    return DBGFrm->Visible();
}
