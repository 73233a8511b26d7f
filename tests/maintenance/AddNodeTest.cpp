// Adding levels and sub-levels through the popup items and the add dialog:
// the rights test, the values of the new row, the rebuilt tree, and two
// users adding in one company at the same moment.

#include "ModuleForms.h"

#include "ZFundarPk/Ufundar.h"
#include "maintenance/DGnOsgar.h"
#include "maintenance/UGnFerulAdd.h"
#include "maintenance/Ugnosgar.h"
#include "rtl/Exceptions.h"

#include <QDateTime>
#include <QTest>

namespace {

// Drives the add dialog through the popup items, the Insert shortcuts and direct clicks on the
// items, then compares the gn_osgar rows, the tree selection, the datasets and the messages with
// what the case expects. A test changes the tables before start() or before it chooses the tree
// that needs them, then picks a tree and usually a node, and hands elegir a function that acts
// inside the open dialog. Hooks on the server let a second user or a failure step in between the
// draw of a number and its post. State is shared through global forms, the data module and the
// presenter's message list.
class AddNode : public ModuleForms {
protected:
    // Types a code and presses Enter.
    static std::function<void(TfrmFerulAdd &)> aceptar(const QString &codigo)
    {
        // The code is captured by value, because the function runs later, when the dialog is up
        // and the caller's argument may be gone. Enter goes to the edit field itself, so the tests
        // cover confirming by key and not by button.
        return [codigo](TfrmFerulAdd &f) {
            Teclear(f, codigo);
            QTest::keyClick(f.edtCodFerul, Qt::Key_Return);
        };
    }

    // The columns of a node's row.
    QVariantList fila(int codEmpr, int rmtOsgar) const
    {
        // One query is run per column, with the name put into the text because a placeholder can
        // stand only for a value. The order here is the order of the expected lists in the tests.
        // A row that does not exist gives eight invalid values, so it can never equal an expected
        // row.
        QVariantList out;
        for (const char *c :
             {"cod_arbo", "ide_arbo", "num_nive", "cod_nive", "ide_nive", "rmt_ante", "act_usua", "act_esta"})
            out << db.Column(QStringLiteral("SELECT %1 FROM gn_osgar WHERE cod_empr = ? AND rmt_osgar = ?").arg(c),
                             {codEmpr, rmtOsgar})
                       .value(0);
        return out;
    }

    // Reads the node number from the tree itself and not from a dataset, so tests can check
    // separately that both stand on the same node.
    int seleccionado() const { return TZMDBTree::KeyOf(frmGnOsgar->dtrNivel->Selected()); }
};

// Node 57 (depth 2, under 11) with one child 58 of depth 3, and a second
// definition of depth 3.
void nodo57(const ModuleDatabase &db)
{
    // Without this second definition the code 2 would have no meaning at depth 3; a node added
    // with it takes 302 as its ide_nive and Banco as its caption.
    db.Exec("INSERT INTO gn_nivel (cod_empr, cod_arbo, ide_arbo, num_nive, cod_nive, nom_nive, ide_nive) VALUES (1, 1, "
            "'CC', 3, 2, 'Banco', 302)");
    // The two nodes raise the company's largest number to 58, so the next add draws 59.
    db.Exec("INSERT INTO gn_osgar (cod_empr, rmt_osgar, cod_arbo, ide_arbo, num_nive, cod_nive, ide_nive, rmt_ante) "
            "VALUES (1, 57, 1, 'CC', 2, 1, 201, 11)");
    db.Exec("INSERT INTO gn_osgar (cod_empr, rmt_osgar, cod_arbo, ide_arbo, num_nive, cod_nive, ide_nive, rmt_ante) "
            "VALUES (1, 58, 1, 'CC', 3, 1, 301, 57)");
}

// Tree 1 grows taller than its view: thirty more top nodes, then a chain of
// three levels at the end, 130 (depth 1), 131 (depth 2) and 132 (depth 3).
void arbolLargo(const ModuleDatabase &db)
{
    // The new node of the open branches test is added at depth 3 with code 2, which needs this
    // definition.
    db.Exec("INSERT INTO gn_nivel (cod_empr, cod_arbo, ide_arbo, num_nive, cod_nive, nom_nive, ide_nive) VALUES (1, 1, "
            "'CC', 3, 2, 'Banco', 302)");
    const char *insert = "INSERT INTO gn_osgar (cod_empr, rmt_osgar, cod_arbo, ide_arbo, num_nive, cod_nive, ide_nive, "
                         "rmt_ante) VALUES (1, ?, 1, 'CC', ?, ?, ?, ?)";
    // These are nodes 100 to 129, all without a parent (rmt_ante 0). They only add height, pushing
    // the chain that follows out of the first view.
    for (int n = 100; n < 130; ++n)
        db.Exec(insert, {n, 1, 1, 101, 0});
    // The parameters are the node, its depth, level code, definition and parent. 131 hangs from
    // 130 and 132 from 131, so the company's largest number is 132 and the next add draws 133.
    db.Exec(insert, {130, 1, 2, 102, 0});
    db.Exec(insert, {131, 2, 3, 203, 130});
    db.Exec(insert, {132, 3, 1, 301, 131});
}

// The two add items of the popup.
enum class Item { Nivel, SubNivel };

// Parameters of a test are built before any fixture exists, so they carry an Item, and the form's
// menu item is looked up here only once the test runs.
TMenuItem *menuItem(Item item)
{
    return item == Item::Nivel ? frmGnOsgar->AdicionarNivel1 : frmGnOsgar->AdicionarSubNivel1;
}

// Gives the first half of a generated test name; googletest accepts only letters, digits and
// underscores there, so the accented captions would not do.
std::string itemName(Item item)
{
    return item == Item::Nivel ? "Nivel" : "SubNivel";
}

}  // namespace

namespace {

// One command line with the position to look from. The letters are in line[3], the third argument
// after the program name; counted from 0, those at position and position + 1 decide. With position
// 2, SSNS has its N at index 2 and SSSN at index 3, and both refuse the add.
struct PermissionCase {
    const char *name;
    QStringList line;
    int16_t position;
    bool refused;
};

class AddNodePermission : public AddNode, public ::testing::WithParamInterface<std::tuple<Item, PermissionCase>> {};

// The allowed cases mark the edges: a missing argument or one that ends too early refuses nothing,
// an N before the position does not count (NSS with position 1 looks at S and S), and a lower case
// n is not an N.
const PermissionCase permissionCases[] = {
    {"NoThirdArgument", {"zembal-host", "ADMIN", "1"}, 2, false},
    {"ShorterThanThePosition", {"zembal-host", "ADMIN", "1", "SS"}, 2, false},
    {"OnlyTheFirstLetterThere", {"zembal-host", "ADMIN", "1", "SSS"}, 2, false},
    {"NAtPlus1", {"zembal-host", "ADMIN", "1", "SSNS"}, 2, true},
    {"NAtPlus2", {"zembal-host", "ADMIN", "1", "SSSN"}, 2, true},
    {"NAtPlus1OfPosition0", {"zembal-host", "ADMIN", "1", "NS"}, 0, true},
    {"NOnlyBeforeTheLetters", {"zembal-host", "ADMIN", "1", "NSS"}, 1, false},
    {"LowerCaseN", {"zembal-host", "ADMIN", "1", "SSnn"}, 2, false},
};

}  // namespace

// Every case runs for both items with the same expectation, so an N at either of the two letters
// refuses the level as well as the sub-level.
TEST_P(AddNodePermission, LettersOfTheThirdArgument)
{
    const auto &[item, c] = GetParam();
    start();
    elegirArbol(1);
    clicNodo(20);
    const int before = filas();
    // The rights are set after the node is chosen and right before the item is picked, so the
    // refusal can come only from the add.
    lineaComandos = c.line;
    gSmPosTipUs = c.position;
    const int shown = elegir(menuItem(item));
    // A refusal comes before the dialog: it is not shown even once, and the single message is the
    // exception's.
    EXPECT_EQ(shown, c.refused ? 0 : 1);
    if (c.refused) {
        ASSERT_EQ(presenter.Messages.size(), 1u);
        EXPECT_EQ(presenter.Messages[0].kind, TMessageKind::Exception);
        EXPECT_EQ(presenter.Messages[0].text, "No tienen permisos para esta Operación...");
    } else {
        EXPECT_TRUE(presenter.Messages.empty()) << presenter.Texts().join(" | ").toStdString();
    }
    presenter.Clear();
    EXPECT_EQ(filas(), before) << "refused or cancelled: nothing added";
}

// Two items by eight cases make sixteen tests, with names such as Nivel_NAtPlus1.
INSTANTIATE_TEST_SUITE_P(AddNode, AddNodePermission,
                         ::testing::Combine(::testing::Values(Item::Nivel, Item::SubNivel),
                                            ::testing::ValuesIn(permissionCases)),
                         [](const ::testing::TestParamInfo<std::tuple<Item, PermissionCase>> &info) {
                             return itemName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// The dialog serves both items and tells them apart by FsiguienteNivel, 0 for a level and 1 for a
// sub-level. The number is appended to the caption, which ends in a space, so one string checks
// both.
TEST_F(AddNode, ShortcutsOpenTheDialogWithItsCaption)
{
    start();
    elegirArbol(1);
    clicNodo(20);
    abrirPopup();
    QStringList captions;
    // The hook is called for any modal form, so the others are filtered out and the list holds
    // only the add dialog, in the order it was shown.
    TModalHookScope hook([&](TForm &shown) {
        if (&shown == frmFerulAdd)
            captions << shown.Caption() + QString::number(frmFerulAdd->FsiguienteNivel);
    });
    activarPrincipal();
    frmGnOsgar->dtrNivel->setFocus();
    QTest::keyClick(frmGnOsgar->dtrNivel, Qt::Key_Insert);
    // The dialog was open in between, so the main window is activated and the tree focused again
    // before the second key is sent.
    activarPrincipal();
    frmGnOsgar->dtrNivel->setFocus();
    QTest::keyClick(frmGnOsgar->dtrNivel, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(captions, (QStringList{"Adición de Nivel 0", "Adición de SubNivel 1"}));
}

namespace {

// The way of closing is a function run inside the open dialog, so a button, a key and the window's
// own close can share one test body.
struct CloseCase {
    const char *name;
    std::function<void(TfrmFerulAdd &)> close;
};

class AddNodeClose : public AddNode, public ::testing::WithParamInterface<CloseCase> {};

}  // namespace

// A valid code is typed first, so the missing row can be explained only by the way the dialog was
// closed and not by a refused code.
TEST_P(AddNodeClose, ClosingTheDialogWithoutAcceptAddsNothing)
{
    const CloseCase &c = GetParam();
    start();
    elegirArbol(1);
    clicNodo(20);
    const int before = filas();
    bool closed = false;
    const int shown = elegir(frmGnOsgar->AdicionarNivel1, [&](TfrmFerulAdd &f) {
        Teclear(f, "3");  // a code Accept would take
        c.close(f);
        // Read while the callback is still running: each way of closing has to set mrCancel at
        // once. The checks after the call then show that the result stays and that the form is
        // hidden.
        closed = f.ModalResult() == mrCancel;
    });
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(closed);
    EXPECT_EQ(frmFerulAdd->ModalResult(), mrCancel);
    EXPECT_FALSE(frmFerulAdd->Visible());
    EXPECT_EQ(filas(), before);
    EXPECT_EQ(seleccionado(), 20);
}

INSTANTIATE_TEST_SUITE_P(
    AddNode, AddNodeClose,
    ::testing::Values(CloseCase{"Cancel", [](TfrmFerulAdd &f) { QTest::mouseClick(f.BitBtn2, Qt::LeftButton); }},
                      CloseCase{"Esc", [](TfrmFerulAdd &f) { QTest::keyClick(f.edtCodFerul, Qt::Key_Escape); }},
                      CloseCase{"TheWindowsCloseButton", [](TfrmFerulAdd &f) { f.close(); }}),
    [](const ::testing::TestParamInfo<CloseCase> &info) { return std::string(info.param.name); });

namespace {

// An add and what it should leave behind. The caption is the name of the level definition found
// for the code, and siblings holds the nodes already there, without the new one, whose number is
// known only at run time.
struct NewRowCase {
    const char *name;
    int tree, node;  // node 0: none clicked
    bool subNivel;
    const char *code;
    QVariantList row;  // cod_arbo, ide_arbo, num_nive, cod_nive, ide_nive, rmt_ante, act_usua, act_esta
    const char *caption;
    QVariantList siblings;
};

class AddNodeNewRow : public AddNode, public ::testing::WithParamInterface<NewRowCase> {};

}  // namespace

// A level copies depth and parent from the chosen node, and a sub-level goes one deeper under it.
// Beside 58 (depth 3, parent 57) and under 57 (depth 2) therefore give the same row: depth 3,
// parent 57. Without a chosen node in an empty tree the row gets depth 1 and parent 0.
TEST_P(AddNodeNewRow, TakesItsPlaceAndTheTreeStandsOnIt)
{
    const NewRowCase &c = GetParam();
    nodo57(db);
    // This is the name expected in act_usua; it differs from the ADMIN that other tests find
    // there, so a fixed or stale name would show.
    gStCodiUsua = "PEDRO";
    start();
    elegirArbol(c.tree);
    if (c.node)
        clicNodo(c.node);
    // Numbers run over the whole company, so this is 59 for tree 3 as well, although 57 and 58
    // belong to tree 1.
    const int nuevo = maximoEmpresa(1) + 1;
    // The range is a second wider at both ends, so a time stored without its fraction of a second
    // still falls inside it.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const int shown =
        elegir(c.subNivel ? frmGnOsgar->AdicionarSubNivel1 : frmGnOsgar->AdicionarNivel1, aceptar(c.code));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(frmFerulAdd->Caption(), c.subNivel ? "Adición de SubNivel " : "Adición de Nivel ");

    EXPECT_EQ(fila(1, nuevo), c.row);
    const QDateTime hora =
        db.Column("SELECT act_hora FROM gn_osgar WHERE cod_empr = 1 AND rmt_osgar = ?", {nuevo}).value(0).toDateTime();
    EXPECT_TRUE(hora >= before && hora <= after) << hora.toString(Qt::ISODate).toStdString();

    // The rebuilt tree stands on the new node, and so do the datasets.
    EXPECT_EQ(seleccionado(), nuevo);
    EXPECT_EQ(frmGnOsgar->dtrNivel->Selected()->Text(), c.caption);
    EXPECT_EQ(dm->qryGraficarmt_osgar->AsInteger(), nuevo);
    EXPECT_EQ(dm->qryGnferulrmt_osgar->AsInteger(), nuevo);
    EXPECT_EQ(dm->qryGnferul->State(), dsBrowse);
    // The after-scroll handler brings the children and siblings of the current node. If it were
    // left detached after the rebuild, later clicks would show those of an earlier node.
    EXPECT_TRUE(bool(dm->qryGrafica->AfterScroll));
    EXPECT_TRUE(dm->qryDepen->IsEmpty()) << "a new node has no children";
    QVariantList siblings = c.siblings;
    // The lists are compared in order, so the new node is expected last. In the empty tree it is
    // its own only sibling.
    siblings << nuevo;
    EXPECT_EQ(Values(dm->qryMasNivel, "rmt_osgar"), siblings);
    // The handler is attached: a click moves the children again.
    if (c.tree == 1) {
        // Node 57 exists only in tree 1. Both cases there put the new node under it, so its
        // children are 58 and 59.
        clicNodo(57);
        EXPECT_EQ(Values(dm->qryDepen, "rmt_osgar"), (QVariantList{58, nuevo}));
    }
}

// The three cases cover an empty tree, a level and a sub-level; in the last two, code 2 at depth 3
// finds the definition 302.
INSTANTIATE_TEST_SUITE_P(
    AddNode, AddNodeNewRow,
    ::testing::Values(
        NewRowCase{
            "TheFirstNodeOfATreeWithoutNodes", 3, 0, false, "1", {3, "CC", 1, 1, 501, 0, "PEDRO", "A"}, "Sede", {}},
        NewRowCase{
            "ALevelBesideADepth3NodeUnder57", 1, 58, false, "2", {1, "CC", 3, 2, 302, 57, "PEDRO", "A"}, "Banco", {58}},
        NewRowCase{
            "ASubLevelUnderNode57OfDepth2", 1, 57, true, "2", {1, "CC", 3, 2, 302, 57, "PEDRO", "A"}, "Banco", {58}}),
    [](const ::testing::TestParamInfo<NewRowCase> &info) { return std::string(info.param.name); });

namespace {

// Both cases have to end in the same place, under 131 at depth 3: once as a level beside 132, once
// as a sub-level of 131.
struct OpenBranchesCase {
    const char *name;
    int node;
    bool subNivel;
};

class AddNodeOpenBranches : public AddNode, public ::testing::WithParamInterface<OpenBranchesCase> {};

}  // namespace

// The rebuild after an add keeps the branches the user opened, and the new
// node is in view with its parents open, also at the far end of a tree
// taller than its view.
TEST_P(AddNodeOpenBranches, TheTreeKeepsItsOpenBranchesAndShowsTheNewNode)
{
    const OpenBranchesCase &c = GetParam();
    arbolLargo(db);
    start();
    elegirArbol(1);
    // Branches 10 and 11 are opened by hand and lie outside the path to the new node, so they can
    // be open afterwards only if the rebuild restored them.
    AbrirRama(10);
    AbrirRama(11);
    clicNodo(c.node);
    const int nuevo = maximoEmpresa(1) + 1;
    ASSERT_EQ(elegir(c.subNivel ? frmGnOsgar->AdicionarSubNivel1 : frmGnOsgar->AdicionarNivel1, aceptar("2")), 1);
    ASSERT_EQ(seleccionado(), nuevo);
    // The parent is checked in the tree and not in the table, as the rebuild could hang a correct
    // row from the wrong node.
    EXPECT_EQ(frmGnOsgar->dtrNivel->NodeOfKey(nuevo)->Parent(), frmGnOsgar->dtrNivel->NodeOfKey(131));
    EXPECT_TRUE(NodoALaVista(nuevo));
    // 130 and 131 are the parents of the new node and must be open for it to be seen.
    for (int abierta : {10, 11, 130, 131})
        EXPECT_TRUE(RamaAbierta(abierta)) << abierta;
    // Node 20 has a child, 30, so it could be open; a rebuild that simply expanded everything
    // would fail here.
    EXPECT_FALSE(RamaAbierta(20)) << "a branch the user did not open";
}

INSTANTIATE_TEST_SUITE_P(AddNode, AddNodeOpenBranches,
                         ::testing::Values(OpenBranchesCase{"ALevelBesideNode132OfDepth3", 132, false},
                                           OpenBranchesCase{"ASubLevelOfDepth3UnderNode131", 131, true}),
                         [](const ::testing::TestParamInfo<OpenBranchesCase> &info) {
                             return std::string(info.param.name);
                         });

namespace {

// Node 20 has depth 2, so the code is looked up at depth 2 for a level and at depth 3 for a
// sub-level. None of the codes is defined at either.
class AddNodeUndefinedCode : public AddNode, public ::testing::WithParamInterface<std::tuple<Item, const char *>> {};

}  // namespace

// A node without a definition at its depth would never show, and nobody
// could delete it: Accept refuses its code, typed and confirmed with Enter.
TEST_P(AddNodeUndefinedCode, ACodeWithoutDefinitionIsRefused)
{
    const auto [item, codigo] = GetParam();
    start();
    elegirArbol(1);
    clicNodo(20);
    const int before = filas();
    bool abierto = false;
    ASSERT_EQ(elegir(menuItem(item),
                     [&](TfrmFerulAdd &f) {
                         aceptar(QString::fromUtf8(codigo))(f);
                         // The state is recorded right after Enter and before Esc. Once elegir has
                         // returned the dialog is closed in any case, and a refusal could not be
                         // told from an accept.
                         abierto = f.Visible() && f.ModalResult() == mrNone;
                         // The refused dialog is still modal, so it has to be closed here for
                         // elegir to return.
                         QTest::keyClick(f.edtCodFerul, Qt::Key_Escape);
                     }),
              1);
    EXPECT_TRUE(abierto) << "the dialog stays open";
    EXPECT_EQ(presenter.Texts(), QStringList{"No existe una definición de nivel con ese código"});
    presenter.Clear();
    EXPECT_EQ(filas(), before);
    EXPECT_EQ(seleccionado(), 20);
}

INSTANTIATE_TEST_SUITE_P(AddNode, AddNodeUndefinedCode,
                         ::testing::Combine(::testing::Values(Item::Nivel, Item::SubNivel),
                                            ::testing::Values("999", "7777", "888")),
                         [](const ::testing::TestParamInfo<std::tuple<Item, const char *>> &info) {
                             return itemName(std::get<0>(info.param)) + "_" + std::get<1>(info.param);
                         });

namespace {

struct NoTreeCase {
    const char *name;
    int empresa;  // 0: no change
};

// Company 3 is inserted before start(), so it is already in the table when the forms come up. It
// gets no trees, which makes it the case of a company with nothing to choose.
class AddNodeNoTree : public AddNode, public ::testing::WithParamInterface<NoTreeCase> {
protected:
    void SetUp() override
    {
        AddNode::SetUp();
        db.Exec(
            "INSERT INTO gn_empre (cod_empr, nom_empr, nit_empr, emp_defa) VALUES (3, 'Empresa Tres', '900.3', 'N')");
        start();
    }
};

}  // namespace

// Nothing is added while no tree of the current company is chosen: before
// the first choice, after a company change (the tree of the company before
// still shows), and in a company without trees.
TEST_P(AddNodeNoTree, NothingIsAddedWithoutATreeOfTheCurrentCompany)
{
    const NoTreeCase &c = GetParam();
    const int before = filas();
    // First reaches a state in which adding is allowed and proves it by the enabled item. The
    // disabled items further down are then the effect of the company change and not of a missing
    // node.
    if (c.empresa) {
        elegirEmpresa(1);
        elegirArbol(1);
        clicNodo(20);
        abrirPopup();
        ASSERT_TRUE(frmGnOsgar->AdicionarSubNivel1->Enabled());
        elegirEmpresa(c.empresa);
    }
    EXPECT_TRUE(frmGnOsgar->dblcArbol->Text().isEmpty());
    // The popup is opened again, so the items are judged in the state a user would find after the
    // change.
    abrirPopup();
    EXPECT_FALSE(frmGnOsgar->AdicionarNivel1->Enabled());
    EXPECT_FALSE(frmGnOsgar->AdicionarSubNivel1->Enabled());
    EXPECT_FALSE(frmGnOsgar->Eliminar1->Enabled());

    // Neither the shortcuts nor the handlers themselves add anything.
    int veces = 0;
    // If the dialog did open, the hook would accept it with code 3. A broken guard would then
    // leave a row and a count, not just a window.
    TModalHookScope hook([&](TForm &shown) {
        if (&shown == frmFerulAdd) {
            ++veces;
            aceptar("3")(*frmFerulAdd);
        }
    });
    activarPrincipal();
    frmGnOsgar->dtrNivel->setFocus();
    QTest::keyClick(frmGnOsgar->dtrNivel, Qt::Key_Insert);
    QTest::keyClick(frmGnOsgar->dtrNivel, Qt::Key_Insert, Qt::ControlModifier);
    // The shortcuts of disabled items do nothing and say nothing, unlike the direct clicks below,
    // which reach the handlers and give one message each.
    EXPECT_TRUE(presenter.Messages.empty()) << presenter.Texts().join(" | ").toStdString();
    for (TMenuItem *item : {frmGnOsgar->AdicionarNivel1, frmGnOsgar->AdicionarSubNivel1})
        Application.Guard([&] { item->Click(); });
    EXPECT_EQ(veces, 0);
    EXPECT_EQ(presenter.Texts(), QStringList(2, QStringLiteral("Seleccione primero un árbol de la empresa")));
    presenter.Clear();
    EXPECT_EQ(filas(), before);
    // A row added without a tree could carry 0 as its company or tree, so such rows are looked for
    // by value too.
    EXPECT_EQ(filas("cod_empr = 0 OR cod_arbo = 0"), 0);
}

INSTANTIATE_TEST_SUITE_P(AddNode, AddNodeNoTree,
                         ::testing::Values(NoTreeCase{"NoTreeChosenYet", 0}, NoTreeCase{"AnotherCompany", 2},
                                           NoTreeCase{"ACompanyWithoutTrees", 3}),
                         [](const ::testing::TestParamInfo<NoTreeCase> &info) { return std::string(info.param.name); });

// Once a tree of the current company is chosen, adding works again.
TEST_F(AddNode, AddingWorksAgainOnceATreeOfTheCurrentCompanyIsChosen)
{
    db.Exec("INSERT INTO gn_empre (cod_empr, nom_empr, nit_empr, emp_defa) VALUES (3, 'Empresa Tres', '900.3', 'N')");
    start();
    elegirEmpresa(3);
    // The definition is inserted while company 3 is current, before tree 1 of company 2 is chosen,
    // because choosing a tree is what reads its definitions.
    db.Exec("INSERT INTO gn_nivel (cod_empr, cod_arbo, ide_arbo, num_nive, cod_nive, nom_nive, ide_nive) VALUES (2, 1, "
            "'CC', 1, 2, 'Region', 602)");
    elegirEmpresa(2);
    elegirArbol(1);
    ASSERT_EQ(elegir(frmGnOsgar->AdicionarNivel1, aceptar("2")), 1);
    // The largest number is read after the add, so it names the new row. Its first value, 1, is
    // the tree; the company appears only in the condition.
    EXPECT_EQ(fila(2, maximoEmpresa(2)), (QVariantList{1, "CC", 1, 2, 602, 0, "ADMIN", "A"}));
}

// Node numbers repeat across companies: the record grid and the audit line
// stand on the new node's own row.
TEST_F(AddNode, TheRecordGridStandsOnTheNewRowOfItsOwnCompany)
{
    // Company 1's largest number is 42, so its next add draws 43, the number this row already has
    // in company 2. A search by number alone could stop at the row of OTRA.
    db.Exec("INSERT INTO gn_osgar (cod_empr, rmt_osgar, cod_arbo, ide_arbo, num_nive, cod_nive, ide_nive, rmt_ante, "
            "act_usua) "
            "VALUES (2, 43, 1, 'CC', 1, 1, 601, 0, 'OTRA')");
    gStCodiUsua = "PEDRO";
    start();
    elegirArbol(1);
    clicNodo(21);
    ASSERT_EQ(elegir(frmGnOsgar->AdicionarNivel1, aceptar("3")), 1);
    ASSERT_EQ(seleccionado(), 43);
    EXPECT_EQ(dm->qryGnferulcod_empr->AsInteger(), 1);
    EXPECT_EQ(dm->qryGnferulrmt_osgar->AsInteger(), 43);
    EXPECT_EQ(frmGnOsgar->DBEUsuario->Text(), "PEDRO");
    // The name comes from company 1's definition of code 3 at depth 2, the depth of node 21.
    EXPECT_EQ(dm->qryGnferulDtfNmbNivel->AsString(), "Planta");
}

// The other user draws the same number between this add's draw and its
// post, and posts first: the key refuses this add's row.
TEST_F(AddNode, ClashWithAnotherUserWhoPostedFirst)
{
    OtroUsuario otro(db.signOn());
    start();
    otro.abrir();
    elegirArbol(1);
    clicNodo(21);
    const int numero = maximoEmpresa(1) + 1;
    const int nodes = frmGnOsgar->dtrNivel->Items().Count();
    const int ferulRows = dm->qryGnferul->RecordCount();
    int otroNumero = 0;
    // Runs as soon as this add has fetched its number and before it posts. otroNumero is 0 until
    // the first draw, so the other user steps in only once.
    HookedServer::afterFetch = [&](const FetchRequest &r) {
        if (r.commandText.contains("MAXIMO") && !otroNumero) {
            otroNumero = otro.sacarNumero();
            otro.publicar(otroNumero, 1, 2, 3, 10);
        }
    };
    ASSERT_EQ(elegir(frmGnOsgar->AdicionarNivel1, aceptar("3")), 1);
    // The hook is static and refers to local variables, so it is taken off before they go; the
    // second try below must also draw undisturbed.
    HookedServer::afterFetch = nullptr;

    EXPECT_EQ(otroNumero, numero) << "both drew the same number";
    EXPECT_EQ(presenter.Texts(),
              QStringList{QStringLiteral(
                              "Otro usuario adicionó al mismo tiempo un nivel con el secuencial %1, intente de nuevo")
                              .arg(numero)});
    presenter.Clear();
    EXPECT_EQ(filas("cod_empr = 1 AND rmt_osgar = ?", {numero}), 1);
    // The other user's row has no ide_nive and carries OTRO, so it cannot be mistaken for this
    // add's, which would have 203 and ADMIN.
    EXPECT_EQ(fila(1, numero), (QVariantList{1, "CC", 2, 3, QVariant(), 10, "OTRO", "A"}))
        << "the other user's row, untouched";
    // Nothing half-done: no row in insert state, the tree and datasets as before.
    EXPECT_EQ(dm->qryGnferul->State(), dsBrowse);
    EXPECT_EQ(dm->qryGnferul->RecordCount(), ferulRows);
    EXPECT_EQ(frmGnOsgar->dtrNivel->Items().Count(), nodes);
    EXPECT_EQ(seleccionado(), 21);
    EXPECT_EQ(dm->qryGraficarmt_osgar->AsInteger(), 21);
    EXPECT_TRUE(bool(dm->qryGrafica->AfterScroll));

    // Trying again draws the next number.
    ASSERT_EQ(elegir(frmGnOsgar->AdicionarNivel1, aceptar("3")), 1);
    // The other user's row now counts for the maximum, so with 43 taken the second try gets 44 and
    // goes through.
    EXPECT_EQ(fila(1, numero + 1), (QVariantList{1, "CC", 2, 3, 203, 10, "ADMIN", "A"}));
    EXPECT_EQ(seleccionado(), numero + 1);
}

// Both draw the same number; this add posts first and the other user's post
// is refused; the other user then adds a newer node before this add reads
// anything back. This add stays on its own node.
TEST_F(AddNode, ClashWithAnotherUserWhoPostedLater)
{
    OtroUsuario otro(db.signOn());
    start();
    otro.abrir();
    elegirArbol(1);
    clicNodo(21);
    const int numero = maximoEmpresa(1) + 1;
    int otroNumero = 0;
    bool otroRechazado = false;
    // Here the other user only draws and keeps the number, so that this add can post it first.
    HookedServer::afterFetch = [&](const FetchRequest &r) {
        if (r.commandText.contains("MAXIMO") && !otroNumero)
            otroNumero = otro.sacarNumero();
    };
    // Runs when this add's insert has been applied but nothing has been read back. The held number
    // is posted and refused, then a fresh draw gives the next one, 44 after 43. Once the refusal
    // is noted, later inserts are left alone.
    HookedServer::afterApply = [&](const UpdateRequest &r) {
        if (r.kind != UpdateKind::Insert || otroRechazado)
            return;
        try {
            otro.publicar(otroNumero, 1, 2, 3, 10);
        } catch (const EDatabaseError &) {
            otroRechazado = true;
        }
        otro.publicar(otro.sacarNumero(), 1, 2, 3, 10);
    };
    ASSERT_EQ(elegir(frmGnOsgar->AdicionarNivel1, aceptar("3")), 1);
    HookedServer::afterFetch = nullptr;
    HookedServer::afterApply = nullptr;

    EXPECT_EQ(otroNumero, numero);
    EXPECT_TRUE(otroRechazado) << "the key refused the second post of the number";
    EXPECT_EQ(filas("cod_empr = 1 AND rmt_osgar = ?", {numero}), 1);
    EXPECT_EQ(fila(1, numero), (QVariantList{1, "CC", 2, 3, 203, 10, "ADMIN", "A"}));
    EXPECT_EQ(fila(1, numero + 1), (QVariantList{1, "CC", 2, 3, QVariant(), 10, "OTRO", "A"}));
    EXPECT_EQ(maximoEmpresa(1), numero + 1) << "a read-back of the maximum would name the other user's node";
    // The form has to remember the number it drew. Asking for the largest at this point would give
    // 44 and select the other user's node.
    EXPECT_EQ(seleccionado(), numero);
    EXPECT_EQ(dm->qryGraficarmt_osgar->AsInteger(), numero);
    EXPECT_EQ(dm->qryGnferulrmt_osgar->AsInteger(), numero);
    EXPECT_EQ(dm->qryGnferulact_usua->AsString(), "ADMIN");
}

// The server fails while the number is drawn: the add ends with its message
// and leaves no row in insert state.
TEST_F(AddNode, AFailedDrawLeavesNoRowInInsertState)
{
    start();
    elegirArbol(1);
    clicNodo(21);
    const int ferulRows = dm->qryGnferul->RecordCount();
    const int before = filas("cod_empr = 1", {});
    // Only the fetch that draws the number fails, recognised by MAXIMO in its text; the fetches of
    // the tree and the lists go on working.
    HookedServer::afterFetch = [](const FetchRequest &r) {
        if (r.commandText.contains("MAXIMO"))
            throw EDatabaseError("servidor no disponible");
    };
    // The dialog still counts as shown once, because the number is drawn only after the code is
    // accepted.
    ASSERT_EQ(elegir(frmGnOsgar->AdicionarNivel1, aceptar("3")), 1);
    HookedServer::afterFetch = nullptr;

    ASSERT_EQ(presenter.Texts().size(), 1);
    EXPECT_TRUE(presenter.Texts().value(0).contains("servidor no disponible"));
    presenter.Clear();
    EXPECT_EQ(dm->qryGnferul->State(), dsBrowse);
    EXPECT_EQ(dm->qryGnferul->RecordCount(), ferulRows);
    EXPECT_EQ(filas("cod_empr = 1", {}), before);
}

TEST_F(AddNode, TheLargestNodeNumberRefusesTheAddWithAClearMessage)
{
    // This is the largest signed 32-bit number, so adding one has no valid result and could wrap
    // round to -2147483648.
    db.Exec("INSERT INTO gn_osgar (cod_empr, rmt_osgar, cod_arbo, ide_arbo, num_nive, cod_nive, ide_nive, rmt_ante) "
            "VALUES (1, 2147483647, 1, 'CC', 1, 1, 101, 0)");
    start();
    elegirArbol(1);
    clicNodo(21);
    const int before = filas("cod_empr = 1", {});
    ASSERT_EQ(elegir(frmGnOsgar->AdicionarNivel1, aceptar("3")), 1);

    ASSERT_EQ(presenter.Texts().size(), 1);
    EXPECT_TRUE(presenter.Texts().value(0).contains("2147483647")) << presenter.Texts().value(0).toStdString();
    EXPECT_TRUE(presenter.Texts().value(0).contains("no se pueden adicionar"));
    presenter.Clear();
    EXPECT_EQ(dm->qryGnferul->State(), dsBrowse);
    EXPECT_EQ(filas("cod_empr = 1", {}), before);
    // A wrapped number would be negative, so this looks for such a row directly, besides the
    // unchanged count.
    EXPECT_EQ(filas("rmt_osgar < 0", {}), 0);
}
