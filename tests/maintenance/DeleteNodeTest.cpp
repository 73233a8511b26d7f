// Deleting a node through the popup item: the node's own row of its own
// company, the rebuilt tree, and the refusals.

#include "ModuleForms.h"

#include "maintenance/DGnOsgar.h"
#include "maintenance/UGnFerulAdd.h"
#include "maintenance/Ugnosgar.h"

#include <QTest>

namespace {

class DeleteNode : public ModuleForms {
protected:
    // The user deletes the current node; false when the item was not offered.
    bool eliminar()
    {
        abrirPopup();
        if (!frmGnOsgar->Eliminar1->Enabled())
            return false;
        frmGnOsgar->Eliminar1->trigger();
        return true;
    }

    bool existe(int codEmpr, int rmtOsgar) const
    {
        return filas("cod_empr = ? AND rmt_osgar = ?", {codEmpr, rmtOsgar}) == 1;
    }

    // Children and siblings of the row qryGrafica stands on, as the server holds them.
    void esperaDependientesDelActual()
    {
        const int actual = dm->qryGraficarmt_osgar->AsInteger();
        const int ante = dm->qryGraficarmt_ante->AsInteger();
        EXPECT_EQ(TZMDBTree::KeyOf(frmGnOsgar->dtrNivel->Selected()), actual);
        EXPECT_EQ(Values(dm->qryDepen, "rmt_osgar"),
                  db.Column("SELECT a.rmt_osgar FROM gn_osgar a JOIN gn_nivel b ON a.cod_empr = b.cod_empr AND "
                            "a.cod_arbo = b.cod_arbo "
                            "AND a.ide_arbo = b.ide_arbo AND a.num_nive = b.num_nive AND a.cod_nive = b.cod_nive "
                            "WHERE a.cod_empr = 1 AND a.cod_arbo = 1 AND a.rmt_ante = ? ORDER BY a.rmt_osgar",
                            {actual}));
        EXPECT_EQ(Values(dm->qryMasNivel, "rmt_osgar"),
                  db.Column("SELECT rmt_osgar FROM gn_osgar WHERE cod_empr = 1 AND cod_arbo = 1 AND rmt_ante = ? ORDER "
                            "BY rmt_osgar",
                            {ante}));
    }
};

}  // namespace

TEST_F(DeleteNode, ALeafWithSiblings)
{
    start();
    elegirArbol(1);
    clicNodo(21);
    const int before = filas();
    ASSERT_TRUE(eliminar());
    EXPECT_EQ(filas(), before - 1);
    EXPECT_FALSE(existe(1, 21));
    EXPECT_EQ(frmGnOsgar->dtrNivel->NodeOfKey(21), nullptr);
    EXPECT_EQ(frmGnOsgar->dtrNivel->Items().Count(), 5);
    EXPECT_TRUE(bool(dm->qryGrafica->AfterScroll));
    esperaDependientesDelActual();
    EXPECT_EQ(dm->qryGnferul->RecNo(), 1) << "reopened, on its first row";
    EXPECT_FALSE(dm->qryGnferul->Locate("rmt_osgar", 21));
}

// The rebuild after a delete keeps the branches the user opened; the node it
// leaves selected is in view.
TEST_F(DeleteNode, TheTreeKeepsItsOpenBranches)
{
    for (int n = 100; n < 130; ++n)
        db.Exec(
            "INSERT INTO gn_osgar (cod_empr, rmt_osgar, cod_arbo, ide_arbo, num_nive, cod_nive, ide_nive, rmt_ante) "
            "VALUES (1, ?, 1, 'CC', 2, 1, 201, 11)",
            {n});
    start();
    elegirArbol(1);
    AbrirRama(10);
    AbrirRama(11);
    clicNodo(129);  // the last child of 11, at the far end of the tree
    ASSERT_TRUE(eliminar());
    EXPECT_EQ(frmGnOsgar->dtrNivel->NodeOfKey(129), nullptr);
    EXPECT_TRUE(RamaAbierta(10));
    EXPECT_TRUE(RamaAbierta(11));
    EXPECT_FALSE(RamaAbierta(20));
    const int seleccionado = TZMDBTree::KeyOf(frmGnOsgar->dtrNivel->Selected());
    EXPECT_EQ(seleccionado, dm->qryGraficarmt_osgar->AsInteger());
    EXPECT_TRUE(NodoALaVista(seleccionado));
}

TEST_F(DeleteNode, TheOnlyNodeOfATreeAndThenAFirstNodeWithItsCode)
{
    start();
    elegirArbol(2);  // node 41 alone, level code 1
    ASSERT_TRUE(eliminar());
    EXPECT_FALSE(existe(1, 41));
    EXPECT_EQ(frmGnOsgar->dtrNivel->Items().Count(), 0);
    EXPECT_TRUE(bool(dm->qryGrafica->AfterScroll));
    EXPECT_TRUE(dm->qryDepen->IsEmpty());
    EXPECT_TRUE(dm->qryMasNivel->IsEmpty()) << "no sibling of the deleted node is left to compare with";

    // The same code as the deleted node's is free for the tree's first node.
    const int nuevo = maximoEmpresa(1) + 1;
    const int shown = elegir(frmGnOsgar->AdicionarNivel1, [](TfrmFerulAdd &f) {
        Teclear(f, "1");
        QTest::keyClick(f.edtCodFerul, Qt::Key_Return);
    });
    ASSERT_EQ(shown, 1);
    EXPECT_TRUE(presenter.Messages.empty()) << presenter.Texts().join(" | ").toStdString();
    EXPECT_EQ(db.Column("SELECT num_nive FROM gn_osgar WHERE cod_empr = 1 AND cod_arbo = 2 AND rmt_osgar = ?", {nuevo}),
              QVariantList{1});
    EXPECT_EQ(TZMDBTree::KeyOf(frmGnOsgar->dtrNivel->Selected()), nuevo);
}

TEST_F(DeleteNode, NodeNumberZeroOnATreeWithoutNodes)
{
    start();
    elegirArbol(3);
    const int before = filas();
    ASSERT_TRUE(eliminar()) << "offered: no children, and qryGnferul has rows";
    EXPECT_EQ(presenter.Texts(), QStringList{"No es posible eliminar ese registro"});
    presenter.Clear();
    EXPECT_EQ(filas(), before);
    EXPECT_FALSE(bool(dm->qryGrafica->AfterScroll)) << "nothing rebuilt";
}

TEST_F(DeleteNode, ANodeThatGainedAChildMeanwhile)
{
    start();
    elegirArbol(1);
    clicNodo(21);
    abrirPopup();
    ASSERT_TRUE(frmGnOsgar->Eliminar1->Enabled());
    // Another user adds a child, whose level code has no definition (so no
    // children query would list it).
    db.Exec("INSERT INTO gn_osgar (cod_empr, rmt_osgar, cod_arbo, ide_arbo, num_nive, cod_nive, rmt_ante) VALUES (1, "
            "70, 1, 'CC', 3, 9, 21)");
    const int nodes = frmGnOsgar->dtrNivel->Items().Count();
    frmGnOsgar->Eliminar1->trigger();
    EXPECT_EQ(presenter.Texts(), QStringList{"No es posible eliminar ese registro, tiene Sub-niveles asignados"});
    presenter.Clear();
    EXPECT_TRUE(existe(1, 21));
    EXPECT_TRUE(existe(1, 70));
    EXPECT_EQ(frmGnOsgar->dtrNivel->Items().Count(), nodes);
    EXPECT_EQ(TZMDBTree::KeyOf(frmGnOsgar->dtrNivel->Selected()), 21);
}

TEST_F(DeleteNode, OnlyTheRowOfTheNodesOwnCompany)
{
    // qryGnferul reads every company: company 2's 5 comes before company 1's
    // 5, company 1's 7 before company 2's 7.
    db.Exec("INSERT INTO gn_osgar (cod_empr, rmt_osgar, cod_arbo, ide_arbo, num_nive, cod_nive, ide_nive, rmt_ante) "
            "VALUES (1, 5, 1, 'CC', 2, 3, 203, 10)");
    db.Exec("INSERT INTO gn_osgar (cod_empr, rmt_osgar, cod_arbo, ide_arbo, num_nive, cod_nive, ide_nive, rmt_ante) "
            "VALUES (1, 7, 1, 'CC', 2, 3, 203, 10)");
    db.Exec("INSERT INTO gn_osgar (cod_empr, rmt_osgar, cod_arbo, ide_arbo, num_nive, cod_nive, ide_nive, rmt_ante) "
            "VALUES (2, 7, 1, 'CC', 1, 1, 601, 0)");
    start();

    elegirArbol(1);
    clicNodo(5);
    ASSERT_TRUE(eliminar());
    EXPECT_FALSE(existe(1, 5));
    EXPECT_TRUE(existe(2, 5));

    frmGnOsgar->ComboEmpresa->SetItemIndex(1);
    frmGnOsgar->cmbEmpresaChange(frmGnOsgar->ComboEmpresa);
    ASSERT_EQ(Application.Tag, 2);
    elegirArbol(1);
    clicNodo(7);
    ASSERT_TRUE(eliminar());
    EXPECT_FALSE(existe(2, 7));
    EXPECT_TRUE(existe(1, 7));
    EXPECT_TRUE(existe(2, 5));
    EXPECT_EQ(frmGnOsgar->dtrNivel->NodeOfKey(7), nullptr);
    EXPECT_NE(frmGnOsgar->dtrNivel->NodeOfKey(5), nullptr);
}

// A company change leaves the tree of the company before on the screen:
// nothing of it is deleted, by the menu, by Del or by the handler, until a
// tree of the new company is chosen.
TEST_F(DeleteNode, NothingIsDeletedAfterACompanyChangeUntilATreeIsChosen)
{
    start();
    elegirArbol(1);
    clicNodo(21);
    abrirPopup();
    ASSERT_TRUE(frmGnOsgar->Eliminar1->Enabled());
    const int before = filas();
    elegirEmpresa(2);
    EXPECT_FALSE(frmGnOsgar->Eliminar1->Enabled());
    EXPECT_TRUE(frmGnOsgar->dblcArbol->Text().isEmpty()) << "no tree of company 2 is chosen";
    EXPECT_FALSE(eliminar());
    activarPrincipal();
    frmGnOsgar->dtrNivel->setFocus();
    QTest::keyClick(frmGnOsgar->dtrNivel, Qt::Key_Delete);
    EXPECT_TRUE(presenter.Messages.empty()) << presenter.Texts().join(" | ").toStdString();
    Application.Guard([] { frmGnOsgar->Eliminar1->Click(); });
    EXPECT_EQ(presenter.Texts(), QStringList{"Seleccione primero un árbol de la empresa"});
    presenter.Clear();
    EXPECT_EQ(filas(), before);
    EXPECT_TRUE(existe(1, 21));
    EXPECT_EQ(frmGnOsgar->dtrNivel->Items().Count(), 0) << "nothing rebuilt";

    // Company 2's own tree: its leaf goes.
    elegirArbol(1);
    ASSERT_TRUE(eliminar());
    EXPECT_FALSE(existe(2, 5));
    EXPECT_TRUE(existe(1, 21));
}
