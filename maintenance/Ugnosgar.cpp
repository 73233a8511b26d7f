#include "maintenance/Ugnosgar.h"

#include "ui_Ugnosgar.h"

#include "ModuleGlyphs.h"
#include "ZFundarPk/Ufundar.h"
#include "forms/Dialogs.h"
#include "maintenance/DGnOsgar.h"
#include "maintenance/UGnBusqu.h"
#include "maintenance/UGnFerulAdd.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <functional>
#include <vector>

TfrmGnOsgar *frmGnOsgar = nullptr;
QString IdeArbol;
int32_t TotalNiveles = 0;
int32_t NivelInicial = 0;
QStringList (*LeerLineaComandos)() = &QCoreApplication::arguments;

namespace {

const QString kProgramaArboles = QStringLiteral("\"ZTroncal\"");

void adjuntarAfterScroll()
{
    DtmGnOsgar->qryGrafica->AfterScroll = [](TDataSet *ds) { DtmGnOsgar->qryGraficaAfterScroll(ds); };
}

// Reopens the children and the siblings of qryGrafica's current row, as its
// after-scroll handler does (an empty row's values when it has none).
void abrirDependientes()
{
    DtmGnOsgar->qryGraficaAfterScroll(DtmGnOsgar->qryGrafica);
}

// How the three rebuilds of the tree (choosing a tree, adding, deleting) differ.
struct Reconstruccion {
    // Reads qryGrafica again; by default closes it and opens it with the
    // parameters it holds.
    std::function<void()> leer = {};
    // Whether the rows read are built into nodes; by default they are.
    std::function<bool()> construir = {};
    // Runs on the built tree, before the handler is attached again.
    std::function<void()> situar = {};
    // Whether the handler is attached again when no nodes were built.
    bool adjuntarSinNodos = true;
};

// The rebuild of the tree: qryGrafica's after-scroll handler detached, the
// dataset read again, the nodes cleared and built from its rows, the handler
// attached again, then the children and siblings of the row current reopened
// once (an empty row's values when there is none).
void reconstruirArbol(TZMDBTree *arbol, const Reconstruccion &r = {})
{
    XClientDataSet *grafica = DtmGnOsgar->qryGrafica;
    grafica->AfterScroll = nullptr;
    if (r.leer) {
        r.leer();
    } else {
        grafica->Close();
        grafica->Open();
    }
    arbol->Items().Clear();
    const bool construir = !r.construir || r.construir();
    if (construir)
        arbol->Construir();
    if (r.situar)
        r.situar();
    if (construir || r.adjuntarSinNodos)
        adjuntarAfterScroll();
    abrirDependientes();
}

// Whether gn_osgar holds, as the server has it now, a row of the company whose
// column (one of the module's own names) equals the value.
bool existeNodo(int32_t empresa, const char *columna, int32_t valor)
{
    XClientDataSet *temporal = DtmGnOsgar->QryTemporal;
    temporal->Close();
    temporal->SQL().Clear();
    temporal->SQL().Add(QStringLiteral(" select rmt_osgar from gn_osgar "));
    temporal->SQL().Add(QStringLiteral(" where cod_empr = :PCODEMPR6 and %1 = :PVALOR ").arg(QLatin1String(columna)));
    temporal->ParamByName(QStringLiteral("PCODEMPR6")).SetAsSmallInt(int16_t(empresa));
    temporal->ParamByName(QStringLiteral("PVALOR")).SetAsInteger(valor);
    temporal->Open();
    return !temporal->IsEmpty();
}

// Whether a row of the company carries the node number now.
bool numeroOcupado(int32_t empresa, int32_t numero)
{
    return existeNodo(empresa, "rmt_osgar", numero);
}

// Whether a row of the company names the node as its parent now.
bool tieneDependientes(int32_t empresa, int32_t numero)
{
    return existeNodo(empresa, "rmt_ante", numero);
}

// Whether a tree of the current company is chosen: the tree list shows a
// choice, and its row and the current node (when there is one) are of the
// company. A company change leaves the tree of the company before on the
// screen until a tree is chosen again.
bool arbolDeLaEmpresa(TDBLookupComboBox *lista)
{
    TDtmGnOsgar &dm = *DtmGnOsgar;
    const int32_t empresa = Application.Tag;
    if (lista->Text().isEmpty() || !dm.qryGnArbol->Active() || dm.qryGnArbol->IsEmpty()
        || dm.qryGnArbolcod_arbo->IsNull())
        return false;
    return dm.qryGnArbolcod_empr->AsInteger() == empresa
           && (dm.qryGrafica->IsEmpty() || dm.qryGraficacod_empr->AsInteger() == empresa);
}

// Refuses adding and deleting while no tree of the current company is chosen.
void exigirArbolDeLaEmpresa(TDBLookupComboBox *lista)
{
    if (!arbolDeLaEmpresa(lista))
        throw Exception(QStringLiteral("Seleccione primero un árbol de la empresa"));
}

// The depth of the current node: 0 without a row or a value.
int32_t nivelActual()
{
    return DtmGnOsgar->qryGraficanum_nive->AsInteger();
}

}  // namespace

TfrmGnOsgar::TfrmGnOsgar(TComponent *owner) : TfrmFormaMaestro(owner), ui_(std::make_unique<Ui::TfrmGnOsgarPaneles>())
{
    SetName(QStringLiteral("frmGnOsgar"));
    setObjectName(Name());
    SetCaption(QStringLiteral("GESTION GENERAL - "));
    SetHelpContext(7041003);

    // Own panels, in the scroll box of the master form: the tree on the left,
    // the children of the selected node on the right, both as tall as the box.
    auto *paneles = new QWidget(ScBFrm->Contents());
    ui_->setupUi(paneles);
    Panel1 = ui_->Panel1;
    Lblcod_arbo = ui_->Lblcod_arbo;
    dblcArbol = ui_->dblcArbol;
    dtrNivel = ui_->dtrNivel;
    Panel3 = ui_->Panel3;
    DBGrid1 = ui_->DBGrid1;
    DBEdtcod_arbo = ui_->DBEdtcod_arbo;
    ppmNiveles = ui_->ppmNiveles;
    AdicionarNivel1 = zforms::TakeMenuItem(ui_->AdicionarNivel1);
    AdicionarSubNivel1 = zforms::TakeMenuItem(ui_->AdicionarSubNivel1);
    N8 = zforms::TakeMenuItem(ui_->N8);
    Eliminar1 = zforms::TakeMenuItem(ui_->Eliminar1);
    // The search button sits on the master form's tool bar.
    SpeedButton5 = ui_->SpeedButton5;
    SpeedButton5->setParent(PnlMenu);
    auto *contenido = new QHBoxLayout(ScBFrm->Contents());
    contenido->setContentsMargins(0, 0, 0, 0);
    contenido->addWidget(paneles);
    // The panels fit the scroll box at every size the window takes: no scroll
    // bars, nothing to scroll sideways when a control takes the focus.
    const int marco = 2 * ScBFrm->frameWidth();
    ScBFrm->setMinimumSize(paneles->minimumSize().expandedTo(paneles->minimumSizeHint()) + QSize(marco, marco));
    Lblcod_arbo->SetFocusControl(DBEdtcod_arbo);

    DataSource1 = new TDataSource(DtmGnOsgar->qryGnArbol, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DBEdtcod_arbo->SetDataSource(DataSource1);
    dblcArbol->SetListSource(DtmGnOsgar->dtsGnArbol);
    dblcArbol->OnClick = [this](TObject *sender) { dblcArbolClick(sender); };

    ImageList2 = new TImageList(this);
    ImageList2->setObjectName(QStringLiteral("ImageList2"));
    ppmNiveles->OnPopup = [this](TObject *sender) { ppmNivelesPopup(sender); };
    AdicionarNivel1->OnClick = [this](TObject *sender) { AdicionarNivel1Click(sender); };
    AdicionarSubNivel1->OnClick = [this](TObject *sender) { AdicionarSubNivel1Click(sender); };
    Eliminar1->OnClick = [this](TObject *sender) { Eliminar1Click(sender); };

    dtrNivel->SetDataSource(DtmGnOsgar->dtsGrafica);
    dtrNivel->SetImages(ImageList2);
    dtrNivel->SetPopupMenu(ppmNiveles);
    dtrNivel->OnChange = [this](TObject *sender, TTreeNode *node) { dtrNivelChange(sender, node); };
    dtrNivel->OnChanging = [this](TObject *sender, TTreeNode *node, bool &allow) {
        dtrNivelChanging(sender, node, allow);
    };

    DBGrid1->SetDataSource(DtmGnOsgar->dtsDepen);
    DBGrid1->SetOptions({dgTitles, dgColumnResize, dgTabs, dgRowSelect, dgConfirmDelete, dgCancelOnExit});

    SpeedButton5->SetGlyph(ModuleGlyph(TModuleGlyph::Search));
    SpeedButton5->SetNumGlyphs(2);
    SpeedButton5->OnClick = [this](TObject *sender) { SpeedButton5Click(sender); };
    ZInfoAyuda1 = new TZInfoAyuda(this);
    ZInfoAyuda1->setObjectName(QStringLiteral("ZInfoAyuda1"));

    // What this form changes of the master form.
    DBGFrm->SetColor(QColor(255, 255, 225));
    DBGFrm->Columns().Clear();
    const struct {
        const char *field;
        int width;
    } registros[] = {{"cod_arbo", 0}, {"ide_arbo", 0},   {"cod_nive", 0}, {"DtfNmbNivel", 64},
                     {"num_nive", 0}, {"rmt_osgar", 64}, {"rmt_ante", 64}};
    for (const auto &c : registros) {
        TColumn &column = DBGFrm->Columns().Add();
        column.SetFieldName(QString::fromUtf8(c.field));
        if (c.width > 0)
            column.SetWidth(c.width);
    }
    SpeedButton2->SetEnabled(false);
    SpeedButton4->SetEnabled(false);
    Edicion1->SetEnabled(false);
    QBE1->SetEnabled(false);
    Tabla1->SetEnabled(false);
    DBQbe1->SetVisible(false);
    NotasZembal->SetTituloForma(QStringLiteral("Notas Zembal "));
    NotasZembal->SetForma(QStringLiteral("frmGnFerul"));
    ZNvgdrFrm->SetHints({});
    dtsFrm->SetDataSet(DtmGnOsgar->qryGnferul);
    // The records of gn_osgar stay in view below the tree and its children.
    if (auto *area = qobject_cast<QGridLayout *>(PnlGrdFrm->layout())) {
        area->removeWidget(DBGFrm);
        area->addWidget(DBGFrm, 1, 0);
        area->setRowStretch(0, 3);
        area->setRowStretch(1, 2);
        DBGFrm->SetVisible(true);
    }
    // A client area of 819 by 512 below the menu bar.
    resize(819, 512 + MMnFrm->sizeHint().height());
}

TfrmGnOsgar::~TfrmGnOsgar() = default;

void TfrmGnOsgar::FormCreate(TObject *Sender)
{
    // Entries the list does not hold read as empty texts.
    const TStringList none;
    const TStringList &params = gSlParams ? *gSlParams : none;
    gStNombProg = params.Value(1);
    DBQbe1->SetDataset(DtmGnOsgar->qryGnferul);
    dtsFrm->SetDataSet(DtmGnOsgar->qryGnferul);
    IdeArbol = params.Value(0);
    SetCaption(params.Value(2));
    gStCampoLlave = QStringLiteral("cod_arbo");
    gByParametro = 3;
    TfrmFormaMaestro::FormCreate(Sender);
    ImageList2->ResourceLoad(rtBitmap, QStringLiteral("Hojas"), clOlive);
    const int todas = ComboEmpresa->Items().IndexOf(QStringLiteral("TODAS"));
    if (todas >= 0) {
        ComboEmpresa->Items().Delete(todas);
        ComboEmpresa->Codigos().Delete(todas);
    }
}

void TfrmGnOsgar::cmbEmpresaChange(TObject *Sender)
{
    TfrmFormaMaestro::cmbEmpresaChange(Sender);
    // The tree shown is of the company before: nothing is added to it or
    // deleted from it until a tree of this company is chosen.
    AdicionarNivel1->SetEnabled(false);
    AdicionarSubNivel1->SetEnabled(false);
    Eliminar1->SetEnabled(false);
    dblcArbol->SetKeyValue(QVariant());

    // The menu path of the tree-definition program, as help on the tree label.
    QVariantList args{QVariant(QVariantList{kProgramaArboles}),
                      gStCodiUsua + u' ' + gStPassUsua + u' ' + gStCodiEmpr + gStTipoUsuario, gStTipoUsuario,
                      gStCodiUsua, QVariant()};
    DCOMCnction->AppServer().Call(QStringLiteral("BuscarPathProgramaArreglo"), args);
    gStTipoUsuario = args[2].toString();
    gStCodiUsua = args[3].toString();
    const QVariant answer = args[4];
    if (answer.typeId() != QMetaType::QVariantList || answer.toList().isEmpty())
        throw EOleError(QStringLiteral("BuscarPathProgramaArreglo: the answer holds no element 0"));
    const QVariant first = answer.toList().at(0);
    if (!first.canConvert<QString>())
        throw EOleError(QStringLiteral("BuscarPathProgramaArreglo: element 0 is not a text"));
    // By way of the system's 8-bit text, as the platform converts it.
    TStringList items;
    items.SetCommaText(QString::fromLocal8Bit(first.toString().toLocal8Bit()));
    QVariantList textos;
    for (const QString &item : items.Items())
        textos << item;
    ZInfoAyuda1->AsignarEventosMouseDown({Lblcod_arbo}, QVariant(textos));

    XClientDataSet *arboles = DtmGnOsgar->qryGnArbol;
    arboles->Close();
    arboles->SQL().Clear();
    arboles->SQL().Add(QStringLiteral(" select * from gn_arbol  where cod_empr =:PCODEMPR1 and  ide_arbo =:PIDEARBO "));
    arboles->ParamByName(QStringLiteral("PCODEMPR1")).SetAsSmallInt(int16_t(Application.Tag));
    arboles->ParamByName(QStringLiteral("PIDEARBO")).SetAsString(IdeArbol);
    arboles->Open();

    dtrNivel->Items().Clear();
}

void TfrmGnOsgar::dblcArbolClick(TObject *Sender)
{
    (void)Sender;
    TDtmGnOsgar &dm = *DtmGnOsgar;
    NivelInicial = 1;
    TotalNiveles = dm.qryGnArbolcan_nive->AsInteger();
    AdicionarNivel1->SetEnabled(false);
    AdicionarSubNivel1->SetEnabled(false);

    // The chosen tree's nodes: the four queries closed, qryGrafica opened with
    // the chosen row's parameters, then qryUnNivel.
    const auto leer = [&dm] {
        dm.qryGrafica->Close();
        dm.qryUnNivel->Close();
        dm.qryDepen->Close();
        dm.qryMasNivel->Close();
        const int16_t empresa = int16_t(dm.qryGnArbolcod_empr->AsInteger());
        dm.qryGrafica->ParamByName(QStringLiteral("COD_EMPR")).SetAsSmallInt(empresa);
        dm.qryGrafica->ParamByName(QStringLiteral("IDE_ARBO")).SetAsString(dm.qryGnArbolide_arbo->AsString());
        dm.qryGrafica->ParamByName(QStringLiteral("COD_ARBO")).SetAsInteger(dm.qryGnArbolcod_arbo->AsInteger());
        dm.qryGrafica->Open();
        dm.qryUnNivel->Open();
    };
    // A tree without nodes leaves the handler detached.
    reconstruirArbol(
        dtrNivel,
        {.leer = leer, .construir = [&dm] { return dm.qryGrafica->RecordCount() != 0; }, .adjuntarSinNodos = false});
}

void TfrmGnOsgar::reglaSubNivel()
{
    const int32_t nivel = nivelActual();
    AdicionarSubNivel1->SetEnabled(nivel != TotalNiveles && nivel != 0);
}

void TfrmGnOsgar::ppmNivelesPopup(TObject *Sender)
{
    (void)Sender;
    if (dblcArbol->Text().isEmpty())
        return;
    TDtmGnOsgar &dm = *DtmGnOsgar;
    AdicionarNivel1->SetEnabled(true);
    Eliminar1->SetEnabled(dm.qryDepen->IsEmpty());
    if (!dm.qryGnferul->Active())
        dm.qryGnferul->Open();
    if (dm.qryGnferul->IsEmpty())
        Eliminar1->SetEnabled(false);
    reglaSubNivel();
}

void TfrmGnOsgar::dtrNivelChanging(TObject *Sender, TTreeNode *Node, bool &AllowChange)
{
    (void)Sender;
    (void)Node;
    (void)AllowChange;
    // The node's own row: node numbers repeat across companies.
    DtmGnOsgar->qryGnferul->Locate(
        QStringLiteral("cod_empr;rmt_osgar"),
        QVariantList{DtmGnOsgar->qryGraficacod_empr->AsInteger(), DtmGnOsgar->qryGraficarmt_osgar->AsInteger()});
}

void TfrmGnOsgar::dtrNivelChange(TObject *Sender, TTreeNode *Node)
{
    (void)Sender;
    (void)Node;
    DtmGnOsgar->qryUnNivel->SetFilter(QStringLiteral("num_nive = ") + IntToStr(nivelActual()));
    DtmGnOsgar->qryUnNivel->SetFiltered(true);
    reglaSubNivel();
}

void TfrmGnOsgar::SpeedButton5Click(TObject *Sender)
{
    (void)Sender;
    FrmBusqNivel->Show();
    FrmBusqNivel->EdtValorBusq->SelectAll();
}

void TfrmGnOsgar::BusquedaNodo()
{
    TTreeNodes &nodos = dtrNivel->Items();
    const int total = nodos.Count();
    // The selected node's place in the flat order; Count when none is.
    int posicion = 0;
    if (total > 0)
        posicion = dtrNivel->Selected() ? dtrNivel->Selected()->AbsoluteIndex() : total;

    // The runs of indices to probe, in order: "Anterior" backwards from the
    // node before, "Siguiente" forwards from the node after, "Todo" forwards
    // around the whole tree, the selected node last.
    struct Tramo {
        int desde, hasta, paso;
    };
    std::vector<Tramo> tramos;
    switch (FrmBusqNivel->RdoGrpOpc->ItemIndex()) {
    case 0:
        tramos = {{posicion - 1, 0, -1}};
        break;
    case 1:
        tramos = {{posicion + 1, total - 1, 1}};
        break;
    case 2:
        tramos = {{posicion + 1, total - 1, 1}, {0, qMin(posicion, total - 1), 1}};
        break;
    default:
        break;
    }

    const QString buscado = UpperCase(FrmBusqNivel->EdtValorBusq->Text());
    for (const Tramo &t : tramos)
        for (int i = t.desde; t.paso > 0 ? i <= t.hasta : i >= t.hasta; i += t.paso) {
            TTreeNode *nodo = nodos.GetNodeFromIndex(i);
            if (Pos(buscado, UpperCase(nodo->Text())) > 0) {
                dtrNivel->SetSelected(nodo);
                return;
            }
        }
    MessageDlg(QStringLiteral("Nivel No Existente."), mtError, mbOK, 0);
}

namespace {

// The rights test of both kinds of add: an upper-case N in either of the two
// permission letters of the host's third argument refuses.
void comprobarPermisos()
{
    const QString permisos = LeerLineaComandos().value(3);
    // The letter at a position counted from 1; a position outside the text holds none.
    const auto negada = [&](qsizetype posicion) {
        return posicion >= 1 && posicion <= permisos.size() && permisos[posicion - 1] == u'N';
    };
    if (negada(qsizetype(gSmPosTipUs) + 1) || negada(qsizetype(gSmPosTipUs) + 2))
        throw Exception(QStringLiteral("No tienen permisos para esta Operación..."));
}

}  // namespace

void TfrmGnOsgar::AdicionarNivel1Click(TObject *Sender)
{
    (void)Sender;
    adicionar(0, QStringLiteral("Adición de Nivel "));
}

void TfrmGnOsgar::AdicionarSubNivel1Click(TObject *Sender)
{
    (void)Sender;
    adicionar(1, QStringLiteral("Adición de SubNivel "));
}

void TfrmGnOsgar::adicionar(int16_t siguiente, const QString &caption)
{
    comprobarPermisos();
    exigirArbolDeLaEmpresa(dblcArbol);
    frmFerulAdd->SetCaption(caption);
    frmFerulAdd->FsiguienteNivel = siguiente;
    frmFerulAdd->ShowModal();
    if (frmFerulAdd->ModalResult() != mrOk)
        return;

    TDtmGnOsgar &dm = *DtmGnOsgar;
    const int32_t empresa = dm.qryGnArbolcod_empr->AsInteger();
    const int32_t arbol = dm.qryGnArbolcod_arbo->AsInteger();
    const QString ideArbo = dm.qryGnArbolide_arbo->AsString();
    const int32_t codigo = StrToInt(frmFerulAdd->edtCodFerul->Text());
    const QString nombre = frmFerulAdd->edtNomFerul->Text();
    int32_t nivel = 0;
    int32_t anterior = 0;
    if (siguiente == 0) {
        if (dm.qryGnferul->IsEmpty() || dm.qryGraficanum_nive->AsInteger() == 0) {
            // The first node of the chosen tree.
            nivel = NivelInicial;
            anterior = 0;
        } else {
            nivel = dm.qryGraficanum_nive->AsInteger();
            anterior = dm.qryGraficarmt_ante->AsInteger();
        }
    } else {
        nivel = dm.qryGraficanum_nive->AsInteger() + 1;
        anterior = dm.qryGraficarmt_osgar->AsInteger();
    }
    const int32_t ideNive = BuscarIdeNivel(empresa, arbol, nivel, codigo);
    InsertarNivel(empresa, arbol, nivel, codigo, anterior, ideArbo, nombre, ideNive);
}

int32_t TfrmGnOsgar::BuscarIdeNivel(int32_t empresa, int32_t arbol, int32_t nivel, int32_t codigo)
{
    XClientDataSet *temporal = DtmGnOsgar->QryTemporal;
    temporal->Close();
    temporal->SQL().Clear();
    temporal->SQL().Add(QStringLiteral(" select ide_nive from gn_nivel "));
    temporal->SQL().Add(QStringLiteral(" where cod_empr = :pcodempr4 "));
    temporal->SQL().Add(QStringLiteral(" and cod_arbo = :pcodarbo "));
    temporal->SQL().Add(QStringLiteral(" and num_nive = :pnumnive "));
    temporal->SQL().Add(QStringLiteral(" and cod_nive = :pcodnive "));
    temporal->ParamByName(QStringLiteral("pcodempr4")).SetAsSmallInt(int16_t(empresa));
    temporal->ParamByName(QStringLiteral("pcodarbo")).SetAsSmallInt(int16_t(arbol));
    temporal->ParamByName(QStringLiteral("pnumnive")).SetAsSmallInt(int16_t(nivel));
    temporal->ParamByName(QStringLiteral("pcodnive")).SetAsSmallInt(int16_t(codigo));
    temporal->Open();
    const TField *ideNive = temporal->FieldByName(QStringLiteral("ide_nive"));
    return ideNive->IsNull() ? -1 : ideNive->AsInteger();
}

void InsertarNivel(int32_t empresa, int32_t arbol, int32_t nivel, int32_t codigo, int32_t anterior,
                   const QString &ide_arbo, const QString &nombre, int32_t ide_nive)
{
    TDtmGnOsgar &dm = *DtmGnOsgar;
    dm.qryGnferul->Append();
    int32_t numero = 0;
    try {
        dm.qryGnferulcod_empr->SetAsInteger(empresa);
        numero = dm.ConsecutivoOsgar();
        dm.qryGnferulrmt_osgar->SetAsInteger(numero);
        dm.qryGnferulcod_arbo->SetAsInteger(arbol);
        dm.qryGnferulide_arbo->SetAsString(ide_arbo);
        dm.qryGnferulnum_nive->SetAsInteger(nivel);
        dm.qryGnferulcod_nive->SetAsInteger(codigo);
        dm.qryGnferulrmt_ante->SetAsInteger(anterior);
        dm.qryGnferulact_usua->SetAsString(gStCodiUsua);
        dm.qryGnferulact_hora->SetAsDateTime(QDateTime::currentDateTime());
        dm.qryGnferulact_esta->SetAsString(QStringLiteral("A"));
        if (ide_nive >= 0)
            dm.qryGnferulide_nive->SetAsInteger(ide_nive);
    } catch (...) {
        // No row is left half filled in insert state.
        dm.qryGnferul->Cancel();
        throw;
    }
    try {
        dm.qryGnferul->Post();
    } catch (const EDatabaseError &) {
        // The refused post has cancelled the new row. When another client's
        // row took the number between the draw and the post, say so.
        if (numeroOcupado(empresa, numero))
            throw Exception(QStringLiteral("Otro usuario adicionó al mismo tiempo un nivel con el secuencial %1, "
                                           "intente de nuevo")
                                .arg(numero));
        throw;
    }

    // From here on the number is the one this add posted: another client may
    // have added a newer node of the company meanwhile.
    frmGnOsgar->dtrNivel->InsertarNodo(numero, anterior, nombre);
    // The rebuilt tree stands on the new node.
    const auto situar = [&dm, empresa, numero] {
        dm.qryGrafica->Locate(QStringLiteral("rmt_osgar"), numero);
        dm.qryGnferul->Locate(QStringLiteral("cod_empr;rmt_osgar"), QVariantList{empresa, numero});
    };
    reconstruirArbol(frmGnOsgar->dtrNivel, {.situar = situar});
}

void TfrmGnOsgar::Eliminar1Click(TObject *Sender)
{
    (void)Sender;
    exigirArbolDeLaEmpresa(dblcArbol);
    TDtmGnOsgar &dm = *DtmGnOsgar;
    if (!dm.qryGnferul->Active())
        dm.qryGnferul->Open();
    // The node's own row: node numbers repeat across companies.
    const int32_t empresa = dm.qryGraficacod_empr->AsInteger();
    const int32_t numero = dm.qryGraficarmt_osgar->AsInteger();
    if (!dm.qryGnferul->Locate(QStringLiteral("cod_empr;rmt_osgar"), QVariantList{empresa, numero})) {
        ShowMessage(QStringLiteral("No es posible eliminar ese registro"));
        return;
    }
    // The children as the server holds them now, whatever the menu saw.
    if (tieneDependientes(empresa, numero)) {
        ShowMessage(QStringLiteral("No es posible eliminar ese registro, tiene Sub-niveles asignados"));
        return;
    }
    dm.qryGnferul->Delete();
    dm.qryGnferul->Close();
    dm.qryGnferul->Open();

    // Also after the last node went: the children and siblings of an empty
    // row, so nothing reads those of the deleted node.
    const auto construir = [&dm] { return !dm.qryGnArbolcod_arbo->IsNull() && !dm.qryGrafica->IsEmpty(); };
    reconstruirArbol(dtrNivel, {.construir = construir});
}
