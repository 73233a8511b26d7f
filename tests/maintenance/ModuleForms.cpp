#include "ModuleForms.h"

#include "CGnosgar.h"
#include "ZFundarPk/Ufundar.h"
#include "ZGnOsgarIdentity.h"
#include "maintenance/DGnOsgar.h"
#include "maintenance/UGnFerulAdd.h"
#include "maintenance/Ugnosgar.h"
#include "server/ZGnOsgar.h"

#include <QDateTime>
#include <QTest>

DataPacket HookedServer::GetRecords(const FetchRequest &r)
{
    DataPacket answer = real_->GetRecords(r);
    if (afterFetch)
        afterFetch(r);
    return answer;
}

void HookedServer::ApplyUpdate(const UpdateRequest &r)
{
    real_->ApplyUpdate(r);
    if (afterApply)
        afterApply(r);
}

void ModuleForms::SetUp()
{
    HookedServer::afterFetch = nullptr;
    HookedServer::afterApply = nullptr;
    gStCodiUsua = "ADMIN";
    gStPassUsua = "clave";
    gStCodiEmpr = "1";
    gStTipoUsuario = "S";
    gSmPosTipUs = 0;
    lineaComandos = {"zembal-host", "ADMIN", "1", "SS"};
    LeerLineaComandos = [] { return lineaComandos; };
}

void ModuleForms::TearDown()
{
    ZVeUnLoadDll();
    HookedServer::afterFetch = nullptr;
    HookedServer::afterApply = nullptr;
    RegisterZGnOsgarServer();
    LeerLineaComandos = &QCoreApplication::arguments;
    EXPECT_TRUE(presenter.Messages.empty()) << presenter.Texts().join(" | ").toStdString();
}

void ModuleForms::start(const SignOn *other)
{
    ServerRegistry::Register(QString::fromUtf16(ZGNOSGAR_SERVER_NAME), QString::fromUtf16(ZGNOSGAR_SERVER_GUID),
                             [](const SignOn &s) -> std::unique_ptr<IAppServer> {
                                 return std::make_unique<HookedServer>(std::make_unique<ZGnOsgarDmr>(s));
                             });
    const SignOn &s = other ? *other : db.signOn();
    auto w = [](const QString &t) { return reinterpret_cast<const char16_t *>(t.utf16()); };
    ZVeLoadDllW(0, w(s.protocol), w(s.alias), w(s.server), w(s.user), w(s.password), w(QStringLiteral("1")),
                w(QStringLiteral("CC PROG \"Asociación de Niveles\"")), w(QStringLiteral("1.0;2026-12-27")));
    ASSERT_NE(frmGnOsgar, nullptr);
    dm = DtmGnOsgar;
    frmGnOsgar->show();
}

void ElegirArbol(int codArbo)
{
    TDataSet *arboles = DtmGnOsgar->qryGnArbol;
    const TField *codigo = arboles->FieldByName("cod_arbo");
    for (int r = 0; r < arboles->RowCount(); ++r)
        if (arboles->RowValue(r, codigo).toInt() == codArbo) {
            frmGnOsgar->dblcArbol->setCurrentIndex(r);
            emit frmGnOsgar->dblcArbol->activated(r);
            return;
        }
    FAIL() << "no tree " << codArbo;
}

void ClicNodo(int rmtOsgar)
{
    TZMDBTree *tree = frmGnOsgar->dtrNivel;
    TTreeNode *node = tree->NodeOfKey(rmtOsgar);
    ASSERT_NE(node, nullptr) << rmtOsgar;
    // The window's layout settles first: the tree's height decides the scrolling.
    QCoreApplication::processEvents();
    node->MakeVisible();
    QCoreApplication::processEvents();
    const QRect r = tree->visualRect(tree->IndexOf(node));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
}

void AbrirRama(int rmtOsgar)
{
    TTreeNode *node = frmGnOsgar->dtrNivel->NodeOfKey(rmtOsgar);
    ASSERT_NE(node, nullptr) << rmtOsgar;
    node->SetExpanded(true);
}

bool RamaAbierta(int rmtOsgar)
{
    const TTreeNode *node = frmGnOsgar->dtrNivel->NodeOfKey(rmtOsgar);
    return node && node->Expanded();
}

bool NodoALaVista(int rmtOsgar)
{
    TZMDBTree *tree = frmGnOsgar->dtrNivel;
    const TTreeNode *node = tree->NodeOfKey(rmtOsgar);
    if (!node)
        return false;
    for (const TTreeNode *p = node->Parent(); p; p = p->Parent())
        if (!p->Expanded())
            return false;
    QCoreApplication::processEvents();
    const QRect line = tree->visualRect(tree->IndexOf(node));
    return !line.isEmpty() && tree->viewport()->rect().contains(line.center());
}

void ModuleForms::elegirArbol(int codArbo)
{
    ElegirArbol(codArbo);
}

void ModuleForms::clicNodo(int rmtOsgar)
{
    ClicNodo(rmtOsgar);
}

void ModuleForms::elegirEmpresa(int codEmpr)
{
    TZComboBox *empresas = frmGnOsgar->ComboEmpresa;
    const int i = empresas->Codigos().IndexOf(QString::number(codEmpr));
    ASSERT_GE(i, 0) << "no company " << codEmpr;
    empresas->setCurrentIndex(i);
    emit empresas->activated(i);
    ASSERT_EQ(Application.Tag, codEmpr);
}

void ModuleForms::activarPrincipal()
{
    frmGnOsgar->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(frmGnOsgar));
}

void ModuleForms::abrirPopup()
{
    frmGnOsgar->ppmNiveles->Popup(0, 0);
    frmGnOsgar->ppmNiveles->close();
}

int ModuleForms::elegir(TMenuItem *item, const std::function<void(TfrmFerulAdd &)> &act)
{
    int veces = 0;
    TModalHookScope hook([&](TForm &shown) {
        if (&shown != frmFerulAdd)
            return;
        ++veces;
        EXPECT_TRUE(QTest::qWaitForWindowActive(&shown));
        if (act)
            act(*frmFerulAdd);
    });
    activarPrincipal();
    abrirPopup();
    item->trigger();
    return veces;
}

int ModuleForms::filas(const QString &where, const QVariantList &values) const
{
    return db.Column(QStringLiteral("SELECT COUNT(*) FROM gn_osgar WHERE ") + where, values).value(0).toInt();
}

int ModuleForms::maximoEmpresa(int codEmpr) const
{
    return db.Column(QStringLiteral("SELECT MAX(rmt_osgar) FROM gn_osgar WHERE cod_empr = ?"), {codEmpr})
        .value(0)
        .toInt();
}

void Teclear(TfrmFerulAdd &dialogo, const QString &texto)
{
    dialogo.edtCodFerul->SetFocus();
    QTest::keyClicks(dialogo.edtCodFerul, texto);
}

OtroUsuario::OtroUsuario(const SignOn &signOn) : connection_(Connect(signOn)) {}

OtroUsuario::~OtroUsuario() = default;

void OtroUsuario::abrir()
{
    dm_ = NewDataModule(connection_.get(), nullptr);
    dm_->qryGnferul->Open();
}

int32_t OtroUsuario::sacarNumero()
{
    return dm_->ConsecutivoOsgar();
}

void OtroUsuario::publicar(int32_t numero, int arbol, int nivel, int codigo, int anterior)
{
    TDtmGnOsgar &d = *dm_;
    d.qryGnferul->Append();
    d.qryGnferulcod_empr->SetAsInteger(1);
    d.qryGnferulrmt_osgar->SetAsInteger(numero);
    d.qryGnferulcod_arbo->SetAsInteger(arbol);
    d.qryGnferulide_arbo->SetAsString("CC");
    d.qryGnferulnum_nive->SetAsInteger(nivel);
    d.qryGnferulcod_nive->SetAsInteger(codigo);
    d.qryGnferulrmt_ante->SetAsInteger(anterior);
    d.qryGnferulact_usua->SetAsString("OTRO");
    d.qryGnferulact_hora->SetAsDateTime(QDateTime::currentDateTime());
    d.qryGnferulact_esta->SetAsString("A");
    d.qryGnferul->Post();
}
