// The level association data module over a real database.

#include "ModuleFixture.h"

#include "ZembalData/Uxclientdataset.h"
#include "forms/Application.h"
#include "maintenance/DGnOsgar.h"

#include <gtest/gtest.h>

namespace {

// Opens the data module's queries against a real database without any form and checks what their
// events bring along. Application.Tag holds the current company, which the number draw reads,
// while trees and nodes get their company as a parameter. Opening or moving in the trees brings
// the level definitions, and moving in the nodes brings children and siblings, through
// after-scroll handlers. A query therefore has to be reopened or moved before its dependent lists
// are read.
class DataModule : public ::testing::Test {
protected:
    // The order matters: the company list needs the connection, and the data module is handed
    // plain pointers to both, so they must exist first.
    void SetUp() override
    {
        connection = Connect(db.signOn());
        companies = std::make_unique<XClientDataSet>();
        companies->SetRemoteServer(connection.get());
        companies->SetProviderName("DtsPTemporal");
        // The companies as the host's master form lists them.
        for (const char *line :
             {" SELECT COD_EMPR, NOM_EMPR, NIT_EMPR, EMP_DEFA ", " FROM GN_EMPRE ", " ORDER BY COD_EMPR "})
            companies->SQL().Add(line);
        companies->Open();
        dm = NewDataModule(connection.get(), companies.get());
        Application.Tag = 1;
    }
    // The application object outlives the test, so the company is set back to 0 and the next test
    // does not inherit it.
    void TearDown() override { Application.Tag = 0; }

    // The trees of a company, as the main form lists them.
    void openTrees(int company)
    {
        // The query is closed before its text is replaced, and the parameters are set after the
        // text that names them. Opening it stands on the first tree, which also loads that tree's
        // definitions.
        dm->qryGnArbol->Close();
        dm->qryGnArbol->SQL().Clear();
        dm->qryGnArbol->SQL().Add(" select * from gn_arbol  where cod_empr =:PCODEMPR1 and  ide_arbo =:PIDEARBO ");
        dm->qryGnArbol->ParamByName("PCODEMPR1").SetAsSmallInt(int16_t(company));
        dm->qryGnArbol->ParamByName("PIDEARBO").SetAsString("CC");
        dm->qryGnArbol->Open();
    }

    // The query text comes with the data module, so only the parameters change. Reopening is what
    // applies them.
    void openNodes(int company, int tree)
    {
        dm->qryGrafica->Close();
        dm->qryGrafica->ParamByName("COD_EMPR").SetAsSmallInt(int16_t(company));
        dm->qryGrafica->ParamByName("IDE_ARBO").SetAsString("CC");
        dm->qryGrafica->ParamByName("COD_ARBO").SetAsInteger(tree);
        dm->qryGrafica->Open();
    }

    // Members are destroyed in reverse order: the data module goes first, then the company list
    // and the connection it uses, and the database last.
    ModuleDatabase db;
    std::unique_ptr<XDCOMConnection> connection;
    std::unique_ptr<XClientDataSet> companies;
    std::unique_ptr<TDtmGnOsgar> dm;
};

}  // namespace

namespace {

struct NextNumberCase {
    const char *name;
    int company;
    int expected;
};

class DataModuleNextNumber : public DataModule, public ::testing::WithParamInterface<NextNumberCase> {};

}  // namespace

// The number is the company's largest plus one: 42 gives 43 and 5 gives 6. Without nodes there is
// no largest, and the count starts at 1.
TEST_P(DataModuleNextNumber, IsOneAfterTheCompanysLargest)
{
    const NextNumberCase &c = GetParam();
    Application.Tag = c.company;
    EXPECT_EQ(dm->ConsecutivoOsgar(), c.expected);
    // The query stays open with its single row after the call, so a caller can still look at it.
    EXPECT_TRUE(dm->QryTemporal->Active());
    EXPECT_EQ(dm->QryTemporal->RecordCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(DataModule, DataModuleNextNumber,
                         ::testing::Values(NextNumberCase{"Company1", 1, 43}, NextNumberCase{"Company2", 2, 6},
                                           NextNumberCase{"Company3WithoutNodes", 3, 1}),
                         [](const ::testing::TestParamInfo<NextNumberCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(DataModule, NextNodeNumberRunsOverEveryTreeOfTheCompany)
{
    // With 42 gone the largest left is 41, which belongs to another tree. A count per tree would
    // give a smaller number.
    db.Exec("DELETE FROM gn_osgar WHERE cod_empr = 1 AND rmt_osgar = 42");
    Application.Tag = 1;
    EXPECT_EQ(dm->ConsecutivoOsgar(), 42) << "41 in another tree of the company";
}

TEST_F(DataModule, ChosenTreeBringsItsLevelDefinitions)
{
    openTrees(1);
    EXPECT_EQ(Values(dm->qryGnArbol, "cod_arbo"), (QVariantList{1, 2, 3}))
        << "code 0 and identifier XX are never listed";
    // The first row's after-scroll opened the definitions of tree 1, without code 0.
    ASSERT_TRUE(dm->qryUnNivel->Active());
    EXPECT_EQ(Values(dm->qryUnNivel, "nom_nive").size(), 6);
    EXPECT_FALSE(Values(dm->qryUnNivel, "nom_nive").contains("Sin Clasificar"));

    // Moving to tree 2 is enough: the after-scroll handler loads its definitions, with no call
    // from the test.
    ASSERT_TRUE(dm->qryGnArbol->Locate("cod_arbo", 2));
    EXPECT_EQ(Values(dm->qryUnNivel, "nom_nive"), (QVariantList{"Zona"}));

    // A company without trees opens no row: the definitions stay as they were.
    openTrees(3);
    EXPECT_TRUE(dm->qryGnArbol->IsEmpty());
    EXPECT_EQ(Values(dm->qryUnNivel, "nom_nive"), (QVariantList{"Zona"}));
}

namespace {

// Returns a sorted copy, so the children and siblings are compared as sets and the order of the
// server's rows does not matter.
QList<int> ints(const QVariantList &l)
{
    QList<int> out;
    for (const QVariant &v : l)
        out << v.toInt();
    std::sort(out.begin(), out.end());
    return out;
}

// The siblings include the node itself, as they are all the nodes with the same parent: for 20
// they are 20 and 21, both under 10.
struct SelectedNodeCase {
    const char *name;
    int node;
    QList<int> children, siblings;
};

class DataModuleSelectedNode : public DataModule, public ::testing::WithParamInterface<SelectedNodeCase> {};

}  // namespace

TEST_P(DataModuleSelectedNode, BringsItsChildrenAndSiblings)
{
    const SelectedNodeCase &c = GetParam();
    openNodes(1, 1);
    ASSERT_TRUE(dm->qryGrafica->Locate("rmt_osgar", c.node));
    EXPECT_EQ(ints(Values(dm->qryDepen, "rmt_osgar")), c.children);
    EXPECT_EQ(ints(Values(dm->qryMasNivel, "rmt_osgar")), c.siblings);
}

// Top nodes share the parent 0, so 10 and 11 are siblings. Leaf 30 has no children and only itself
// as sibling.
INSTANTIATE_TEST_SUITE_P(
    DataModule, DataModuleSelectedNode,
    ::testing::Values(SelectedNodeCase{"TopNode10", 10, {20, 21}, {10, 11}},  // every top node of the tree
                      SelectedNodeCase{"Node11", 11, {40}, {10, 11}}, SelectedNodeCase{"Node20", 20, {30}, {20, 21}},
                      SelectedNodeCase{"Leaf30", 30, {}, {30}}),  // no children
    [](const ::testing::TestParamInfo<SelectedNodeCase> &info) { return std::string(info.param.name); });

TEST_F(DataModule, SelectedNodeBringsItsChildrenAndSiblings)
{
    openNodes(1, 1);
    EXPECT_EQ(dm->qryGrafica->RecordCount(), 6) << "node 42 has no definition and is not joined";
    EXPECT_FALSE(Values(dm->qryGrafica, "rmt_osgar").contains(42));

    // Opening the nodes of a tree without nodes raises no after-scroll.
    ASSERT_TRUE(dm->qryGrafica->Locate("rmt_osgar", 30));
    openNodes(1, 3);
    EXPECT_TRUE(dm->qryGrafica->IsEmpty());
    // Siblings of 30 are still listed, although the nodes of tree 3 are now open. Code that shows
    // an empty tree cannot count on these lists being cleared.
    EXPECT_EQ(ints(Values(dm->qryMasNivel, "rmt_osgar")), (QList<int>{30}));

    // Detached, moves leave the children and siblings alone.
    openNodes(1, 1);
    dm->qryGrafica->AfterScroll = nullptr;
    ASSERT_TRUE(dm->qryGrafica->Locate("rmt_osgar", 11));
    // 40 is the only child of 11, so it would be listed here if the move had still raised the
    // handler.
    EXPECT_NE(ints(Values(dm->qryDepen, "rmt_osgar")), (QList<int>{40}));
}

TEST_F(DataModule, LevelNameOfEveryRowUsesItsOwnCompany)
{
    dm->qryGnferul->Open();
    // Nine rows are the six nodes of tree 1 with a definition, node 42 without one, 41 in another
    // tree and 5 of company 2.
    EXPECT_EQ(dm->qryGnferul->RecordCount(), 9) << "every row of every company";

    // Node numbers repeat across companies, so the search uses both columns. It also moves the
    // cursor, and a field read after the call belongs to the row just found.
    auto nameOf = [&](int company, int node) {
        EXPECT_TRUE(dm->qryGnferul->Locate("cod_empr;rmt_osgar", QVariantList{company, node}));
        return dm->qryGnferulDtfNmbNivel->AsString();
    };
    EXPECT_EQ(nameOf(1, 10), "Gerencia");
    EXPECT_EQ(nameOf(1, 30), "Caja");
    EXPECT_EQ(nameOf(1, 42), "") << "a node without a definition";
    // Company 2's row is named with its own company's definition, whichever
    // company is current.
    EXPECT_EQ(nameOf(2, 5), "Division");
    EXPECT_EQ(dm->qryGnferuldtfNmbEmpresa->AsString(), "Empresa Dos");
    Application.Tag = 2;
    // The query is reopened so that the names are worked out again with company 2 current;
    // otherwise values kept from before could pass the test.
    dm->qryGnferul->Close();
    dm->qryGnferul->Open();
    EXPECT_EQ(nameOf(1, 10), "Gerencia");
    EXPECT_EQ(nameOf(2, 5), "Division");
    Application.Tag = 1;

    // A definition removed: the row stays listed with an empty name.
    db.Exec("DELETE FROM gn_nivel WHERE cod_empr = 1 AND cod_arbo = 1 AND num_nive = 3");
    dm->qryGnferul->Close();
    dm->qryGnferul->Open();
    EXPECT_EQ(nameOf(1, 30), "");
    openNodes(1, 1);
    // The tree's query joins the definitions, so node 30 drops out of it, while the record list
    // keeps the row with an empty name.
    EXPECT_FALSE(Values(dm->qryGrafica, "rmt_osgar").contains(30));

    // A definition with level code 0 gives an empty name too.
    db.Exec("UPDATE gn_osgar SET cod_nive = 0 WHERE cod_empr = 1 AND rmt_osgar = 11");
    dm->qryGnferul->Close();
    dm->qryGnferul->Open();
    EXPECT_EQ(nameOf(1, 11), "");
}

TEST_F(DataModule, LevelNameIsAskedOncePerRowRead)
{
    int calls = 0;
    // The module's own handler is kept and called from the counting one, so the names are still
    // worked out as usual.
    const auto calc = dm->qryGnferul->OnCalcFields;
    dm->qryGnferul->OnCalcFields = [&](TDataSet *ds) {
        ++calls;
        calc(ds);
    };
    dm->qryGnferul->Open();
    const int afterOpen = calls;
    const TField *name = dm->qryGnferulDtfNmbNivel;
    for (int pass = 0; pass < 3; ++pass)
        for (int r = 0; r < dm->qryGnferul->RowCount(); ++r)
            dm->qryGnferul->RowValue(r, name);
    // Three passes over nine rows are 27 reads. At most one further calculation per row is
    // allowed, which leaves room for working a name out at its first read but not at every
    // repaint.
    EXPECT_LE(calls - afterOpen, dm->qryGnferul->RowCount()) << "painting rows again costs no server call";
}
