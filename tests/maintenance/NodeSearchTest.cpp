// The node search dialog over the main window's tree, driven as the user
// drives it: the dialog opened by its button's click, the text typed, the
// direction chosen, Enter or a click on the Search button.

#include "ModuleForms.h"

#include "CGnosgar.h"
#include "maintenance/DGnOsgar.h"
#include "maintenance/UGnBusqu.h"
#include "maintenance/Ugnosgar.h"
#include "rtl/Exceptions.h"

#include <QImage>
#include <QRadioButton>
#include <QTest>

namespace {

enum Direccion { Anterior, Siguiente, Todo };

const QString kBuscando = QStringLiteral("Buscando ... !");

// Tree 5 of company 1, in its flat order (every node collapsed):
//   0 100 Caja Menor
//   1 101   AÑO FISCAL
//   2 102     Depósito Central
//   3 103   cajas
//   4 110 Área Común
//   5 111   Año Base
//   6 112   CAJA
const QStringList kCaptions = {"Caja Menor", "AÑO FISCAL", "Depósito Central", "cajas", "Área Común",
                               "Año Base",   "CAJA"};

class NodeSearch : public ModuleForms {
protected:
    void SetUp() override
    {
        ModuleForms::SetUp();
        db.Exec("INSERT INTO gn_arbol (cod_empr, cod_arbo, ide_arbo, nom_arbo, can_nive, act_esta) "
                "VALUES (1, 5, 'CC', 'Arbol Busqueda', 3, 'A')");
        const QVariantList levels[] = {
            {1, 1, "Caja Menor", 901}, {1, 2, "Área Común", 902}, {2, 1, "AÑO FISCAL", 911},       {2, 2, "cajas", 912},
            {2, 3, "Año Base", 913},   {2, 4, "CAJA", 914},       {3, 1, "Depósito Central", 921},
        };
        for (const QVariantList &l : levels)
            db.Exec("INSERT INTO gn_nivel (cod_empr, cod_arbo, ide_arbo, num_nive, cod_nive, nom_nive, ide_nive) "
                    "VALUES (1, 5, 'CC', ?, ?, ?, ?)",
                    l);
        const QVariantList nodes[] = {
            {100, 1, 1, 901, 0}, {101, 2, 1, 911, 100}, {102, 3, 1, 921, 101}, {103, 2, 2, 912, 100},
            {110, 1, 2, 902, 0}, {111, 2, 3, 913, 110}, {112, 2, 4, 914, 110},
        };
        for (const QVariantList &n : nodes)
            db.Exec("INSERT INTO gn_osgar (cod_empr, rmt_osgar, cod_arbo, ide_arbo, num_nive, cod_nive, ide_nive, "
                    "rmt_ante, act_usua, act_esta) VALUES (1, ?, 5, 'CC', ?, ?, ?, ?, 'ADMIN', 'A')",
                    n);
        // The caption on the search panel whenever a message shows.
        presenter.Answer = [this](const TMessageRequest &r) {
            panel << FrmBusqNivel->PnlBusqueda->Caption();
            return ModalResultOf(DefaultButtonOf(r.buttons));
        };
    }

    // The module started on the search tree, every node collapsed.
    void arbolBusqueda()
    {
        start();
        elegirArbol(5);
        frmGnOsgar->dtrNivel->FullCollapse();
    }

    // The user clicks the hidden button's place: the dialog shows, on top.
    void abrir()
    {
        frmGnOsgar->SpeedButton5->click();
        EXPECT_TRUE(FrmBusqNivel->isVisible());
        EXPECT_TRUE(QTest::qWaitForWindowActive(FrmBusqNivel));
    }

    void elegirDireccion(Direccion d) { QTest::mouseClick(FrmBusqNivel->RdoGrpOpc->Button(d), Qt::LeftButton); }

    // Types over the edit's whole text; an empty text erases it.
    void teclear(const QString &texto)
    {
        TEdit *edit = FrmBusqNivel->EdtValorBusq;
        edit->SetFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        if (texto.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        // One key per character; those beyond ASCII as keys that carry their text.
        for (const QChar ch : texto) {
            if (ch.unicode() < 128)
                QTest::keyClick(edit, char(ch.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }

    void enter() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }
    void clicBuscar() { QTest::mouseClick(FrmBusqNivel->BitBtnAceptar, Qt::LeftButton); }

    // The key of the selected node, 0 when none is selected.
    static int seleccionado()
    {
        const TTreeNode *n = frmGnOsgar->dtrNivel->Selected();
        return n ? TZMDBTree::KeyOf(n) : 0;
    }

    static QStringList captions()
    {
        QStringList out;
        const TTreeNodes &nodes = frmGnOsgar->dtrNivel->Items();
        for (int i = 0; i < nodes.Count(); ++i)
            out << nodes[i]->Text();
        return out;
    }

    // The messages since the last call, each with the panel's caption while
    // it showed: "text [caption] | ...".
    std::string mensajes()
    {
        QStringList out;
        for (size_t i = 0; i < presenter.Messages.size(); ++i)
            out << presenter.Messages[i].text + QStringLiteral(" [") + panel.value(qsizetype(i)) + u']';
        presenter.Clear();
        panel.clear();
        return out.join(QStringLiteral(" | ")).toStdString();
    }

    // The messages of a search that found a node, and of one that did not.
    const std::string encontrado = "Busqueda Terminada ! []";
    const std::string noEncontrado = "Nivel No Existente. [Buscando ... !] | Busqueda Terminada ! []";

    QStringList panel;
};

struct Caso {
    const char *nombre;
    int arbol;
    int seleccion;  // the node selected before the search; 0: none
    const char16_t *texto;
    Direccion direccion;
    int encontrado;  // the node the search selects; 0: none matches
};

const Caso kCasos[] = {
    {"ArbolSinNodosAnterior", 3, 0, u"Caja", Anterior, 0},
    {"ArbolSinNodosSiguiente", 3, 0, u"Caja", Siguiente, 0},
    {"ArbolSinNodosTodo", 3, 0, u"Caja", Todo, 0},
    {"TextoVacioAnterior", 5, 103, u"", Anterior, 0},
    {"TextoVacioSiguiente", 5, 103, u"", Siguiente, 0},
    {"TextoVacioTodo", 5, 103, u"", Todo, 0},
    {"MinusculasHallanMayusculas", 5, 100, u"cajas", Todo, 103},
    {"MezclaHallaMayusculas", 5, 101, u"cAjA", Siguiente, 103},
    {"MinusculasHallanMezcla", 5, 112, u"caja m", Todo, 100},
    {"EnieMinusculaSoloSiMisma", 5, 100, u"año", Todo, 111},
    {"EnieMayusculaSoloSiMisma", 5, 111, u"AÑO", Todo, 101},
    {"AcentoMinusculaNoHallaMayuscula", 5, 100, u"área", Todo, 0},
    {"AcentoMayusculaSoloSiMisma", 5, 100, u"Área", Todo, 110},
    {"AcentoDentroDeMinusculas", 5, 100, u"depósito", Todo, 102},
    {"AcentoNoCambiaDeCaso", 5, 100, u"DEPÓSITO", Todo, 0},
    {"BlancoFinalPideUnBlancoDetras", 5, 110, u"caja ", Todo, 100},
    {"BlancoInicialNoSeRecorta", 5, 100, u" caja", Todo, 0},
    {"SiguienteEnElUltimo", 5, 112, u"Caja", Siguiente, 0},
    {"AnteriorEnElPrimero", 5, 100, u"Caja", Anterior, 0},
    {"SinSeleccionAnteriorDesdeElUltimo", 5, 0, u"Caja", Anterior, 112},
    {"SinSeleccionSiguienteNada", 5, 0, u"Caja", Siguiente, 0},
    {"SinSeleccionTodoDesdeElPrimero", 5, 0, u"Caja", Todo, 100},
    {"TodoVuelveALaUnicaCoincidencia", 5, 102, u"Central", Todo, 102},
    {"TodoSinCoincidenciaDesdeElUltimo", 5, 112, u"Zona", Todo, 0},
    {"TodoDaLaVueltaHastaElAnterior", 5, 103, u"fiscal", Todo, 101},
    {"BajoUnNodoCerrado", 5, 110, u"Central", Todo, 102},
    {"AnteriorBajoUnNodoCerrado", 5, 110, u"Central", Anterior, 102},
};

void PrintTo(const Caso &c, std::ostream *os)
{
    *os << c.nombre;
}

class NodeSearchCases : public NodeSearch, public ::testing::WithParamInterface<Caso> {};

}  // namespace

TEST_P(NodeSearchCases, SelectsTheFirstMatchInItsDirection)
{
    const Caso &c = GetParam();
    start();
    elegirArbol(c.arbol);
    if (c.arbol == 5) {
        ASSERT_EQ(captions(), kCaptions);
    }
    if (c.seleccion)
        clicNodo(c.seleccion);
    else
        frmGnOsgar->dtrNivel->SetSelected(nullptr);
    frmGnOsgar->dtrNivel->FullCollapse();
    const int antes = dm->qryGraficarmt_osgar->AsInteger();

    abrir();
    elegirDireccion(c.direccion);
    teclear(QString::fromUtf16(c.texto));
    enter();

    if (c.encontrado) {
        EXPECT_EQ(mensajes(), encontrado);
        EXPECT_EQ(seleccionado(), c.encontrado);
        // The tree's own selection: the datasets follow as for a click.
        EXPECT_EQ(dm->qryGraficarmt_osgar->AsInteger(), c.encontrado);
        EXPECT_EQ(dm->qryGnferulrmt_osgar->AsInteger(), c.encontrado);
    } else {
        EXPECT_EQ(mensajes(), noEncontrado);
        EXPECT_EQ(seleccionado(), c.seleccion);
        EXPECT_EQ(dm->qryGraficarmt_osgar->AsInteger(), antes);
    }
    EXPECT_EQ(FrmBusqNivel->PnlBusqueda->Caption(), QString());
    EXPECT_TRUE(FrmBusqNivel->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Cases, NodeSearchCases, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<Caso> &i) { return std::string(i.param.nombre); });

TEST_F(NodeSearch, TheNoMatchMessageIsAnErrorWithOneButton)
{
    arbolBusqueda();
    abrir();
    teclear("Zona");
    clicBuscar();
    ASSERT_EQ(presenter.Messages.size(), 2u);
    const TMessageRequest &error = presenter.Messages[0];
    EXPECT_EQ(error.kind, TMessageKind::Dialog);
    EXPECT_EQ(error.type, mtError);
    EXPECT_EQ(error.buttons, TMsgDlgButtons(mbOK));
    EXPECT_EQ(error.helpContext, 0);
    EXPECT_EQ(presenter.Messages[1].kind, TMessageKind::Message);
    EXPECT_EQ(mensajes(), noEncontrado);
}

namespace {

struct RepeatCase {
    const char *nombre;
    Direccion direccion;
    int desde;
    std::vector<int> pasos;  // the node each search selects; 0: none matches
};

class NodeSearchRepeated : public NodeSearch, public ::testing::WithParamInterface<RepeatCase> {};

}  // namespace

TEST_P(NodeSearchRepeated, RepeatedSearchesStepThroughTheMatches)
{
    const RepeatCase &c = GetParam();
    arbolBusqueda();
    abrir();
    teclear("caja");
    elegirDireccion(c.direccion);
    // The main window stays usable: the user selects a node there.
    clicNodo(c.desde);
    EXPECT_EQ(seleccionado(), c.desde);
    FrmBusqNivel->Show();
    for (int paso : c.pasos) {
        clicBuscar();
        EXPECT_EQ(mensajes(), paso ? encontrado : noEncontrado) << paso;
        EXPECT_EQ(seleccionado(), paso ? paso : c.pasos[c.pasos.size() - 2]);
    }
}

INSTANTIATE_TEST_SUITE_P(NodeSearch, NodeSearchRepeated,
                         ::testing::Values(RepeatCase{"Siguiente", Siguiente, 100, {103, 112, 0}},
                                           RepeatCase{"Anterior", Anterior, 112, {103, 100, 0}},
                                           RepeatCase{"Todo", Todo, 103, {112, 100, 103, 112}}),
                         [](const ::testing::TestParamInfo<RepeatCase> &i) { return std::string(i.param.nombre); });

// The children of the node found stand beside the tree.
TEST_F(NodeSearch, TheChildrenOfTheNodeFoundStandBesideTheTree)
{
    arbolBusqueda();
    abrir();
    teclear("caja");
    elegirDireccion(Todo);
    clicNodo(103);
    FrmBusqNivel->Show();
    clicBuscar();
    EXPECT_EQ(mensajes(), encontrado);
    EXPECT_EQ(seleccionado(), 112);
    EXPECT_EQ(Values(dm->qryDepen, "rmt_osgar"), QVariantList{});
    elegirDireccion(Anterior);
    teclear("caja menor");
    clicBuscar();
    EXPECT_EQ(mensajes(), encontrado);
    EXPECT_EQ(Values(dm->qryDepen, "rmt_osgar"), (QVariantList{101, 103}));
    EXPECT_EQ(dm->qryUnNivel->Filter(), QStringLiteral("num_nive = 1"));
}

TEST_F(NodeSearch, FailureWhileTheSelectionChangesReachesTheDefaultHandler)
{
    arbolBusqueda();
    abrir();
    teclear("cajas");
    HookedServer::afterFetch = [](const FetchRequest &r) {
        if (r.provider == QStringLiteral("DtsPDepen"))
            throw EDatabaseError(QStringLiteral("se perdió la conexión"));
    };
    clicBuscar();
    HookedServer::afterFetch = nullptr;
    ASSERT_EQ(presenter.Messages.size(), 1u);
    EXPECT_EQ(presenter.Messages[0].kind, TMessageKind::Exception);
    EXPECT_EQ(mensajes(), "se perdió la conexión [Buscando ... !]");
    EXPECT_EQ(FrmBusqNivel->PnlBusqueda->Caption(), kBuscando);
}

TEST_F(NodeSearch, BeyondTheRangeOfSixteenBits)
{
    arbolBusqueda();
    TZMDBTree *tree = frmGnOsgar->dtrNivel;
    const int extra = 40000;
    tree->Items().BeginUpdate();
    tree->InsertarNodo(200, 0, QStringLiteral("Nodos"));
    for (int k = 0; k < extra; ++k)
        tree->InsertarNodo(201 + k, 200, QStringLiteral("Nodo %1").arg(k));
    tree->Items().EndUpdate();
    ASSERT_EQ(tree->Items().Count(), 7 + 1 + extra);

    abrir();
    teclear("nodo 39999");
    clicBuscar();
    EXPECT_EQ(mensajes(), encontrado);
    EXPECT_EQ(seleccionado(), 201 + 39999);
    EXPECT_EQ(tree->Selected()->AbsoluteIndex(), 7 + extra);

    // Back over every node to the last of the search tree.
    elegirDireccion(Anterior);
    teclear("CAJA");
    clicBuscar();
    EXPECT_EQ(mensajes(), encontrado);
    EXPECT_EQ(seleccionado(), 112);
}

namespace {

struct CloseCase {
    const char *nombre;
    std::function<void()> cerrar;
};

class NodeSearchClose : public NodeSearch, public ::testing::WithParamInterface<CloseCase> {};

}  // namespace

TEST_P(NodeSearchClose, ClosingHidesTheDialogAndGivesTheFocusToTheTree)
{
    arbolBusqueda();
    abrir();
    // The text field takes the focus first; the dialog is not modal.
    EXPECT_EQ(QApplication::focusWidget(), FrmBusqNivel->EdtValorBusq);
    EXPECT_FALSE(FrmBusqNivel->isModal());
    EXPECT_EQ(FrmBusqNivel->windowModality(), Qt::NonModal);
    teclear("caja");
    elegirDireccion(Siguiente);

    frmGnOsgar->DBGrid1->setFocus();
    frmGnOsgar->SpeedButton5->click();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FrmBusqNivel));
    // What the user left stays, the text selected whole to type over.
    EXPECT_EQ(FrmBusqNivel->EdtValorBusq->Text(), QStringLiteral("caja"));
    EXPECT_EQ(FrmBusqNivel->EdtValorBusq->selectedText(), QStringLiteral("caja"));
    EXPECT_EQ(FrmBusqNivel->RdoGrpOpc->ItemIndex(), int(Siguiente));
    GetParam().cerrar();
    EXPECT_FALSE(FrmBusqNivel->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(frmGnOsgar));
    EXPECT_EQ(QApplication::focusWidget(), frmGnOsgar->dtrNivel);
}

INSTANTIATE_TEST_SUITE_P(
    NodeSearch, NodeSearchClose,
    ::testing::Values(CloseCase{"Cancel", [] { QTest::mouseClick(FrmBusqNivel->BitBtn2, Qt::LeftButton); }},
                      CloseCase{"Esc", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
                      CloseCase{"TheWindowsCloseButton", [] { FrmBusqNivel->close(); }}),
    [](const ::testing::TestParamInfo<CloseCase> &i) { return std::string(i.param.nombre); });

TEST_F(NodeSearch, AShownDialogComesToTheFrontAndTheStopFreesIt)
{
    arbolBusqueda();
    abrir();
    frmGnOsgar->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frmGnOsgar));
    frmGnOsgar->SpeedButton5->click();
    EXPECT_TRUE(QTest::qWaitForWindowActive(FrmBusqNivel));

    // The stop entry frees the shown dialog without its close handler.
    QWidget *combo = frmGnOsgar->dblcArbol;
    combo->setFocus();
    QWidget *focoAlLiberar = nullptr;
    QObject::connect(FrmBusqNivel, &QObject::destroyed, [&] { focoAlLiberar = frmGnOsgar->focusWidget(); });
    ZVeUnLoadDll();
    EXPECT_EQ(FrmBusqNivel, nullptr);
    EXPECT_EQ(focoAlLiberar, combo);
}

TEST_F(NodeSearch, DesignOfTheDialog)
{
    start();
    TFrmBusqNivel &f = *FrmBusqNivel;
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(frmGnOsgar->SpeedButton5->Visible());
    EXPECT_EQ(f.Caption(), QStringLiteral("Busqueda de Nivel"));
    EXPECT_EQ(f.FormStyle(), fsStayOnTop);
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(f.size(), QSize(306, 179));
    EXPECT_EQ(f.pos(), QPoint(252, 198));
    EXPECT_EQ(f.font().family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(f.font().pointSize(), 8);
    EXPECT_EQ(f.Panel1->Align(), alClient);
    EXPECT_EQ(f.Panel1->geometry(), QRect(0, 0, 306, 179));

    EXPECT_EQ(f.RdoGrpOpc->Caption(), QStringLiteral("  Opciones  "));
    EXPECT_EQ(f.RdoGrpOpc->ItemList(), (QStringList{"Anterior", "Siguiente", "Todo"}));
    EXPECT_EQ(f.RdoGrpOpc->Columns(), 3);
    EXPECT_EQ(f.RdoGrpOpc->ItemIndex(), 2);
    EXPECT_EQ(f.RdGrpOpcion->Caption(), QStringLiteral("  Busqueda Por  "));
    EXPECT_EQ(f.RdGrpOpcion->ItemList(), (QStringList{"Código", "Nombre"}));
    EXPECT_EQ(f.RdGrpOpcion->Columns(), 2);
    EXPECT_EQ(f.RdGrpOpcion->ItemIndex(), 0);
    EXPECT_FALSE(f.RdGrpOpcion->Visible());

    EXPECT_EQ(f.EdtValorBusq->parentWidget(), f.Panel2);
    EXPECT_EQ(f.Panel2->BevelInner(), bvRaised);
    EXPECT_EQ(f.Panel2->BevelOuter(), bvLowered);
    EXPECT_EQ(f.BitBtnAceptar->Caption(), QStringLiteral("&Buscar"));
    EXPECT_TRUE(f.BitBtnAceptar->Default());
    EXPECT_EQ(f.BitBtnAceptar->ModalResult(), mrOk);
    EXPECT_EQ(f.BitBtn2->Caption(), QStringLiteral("&Cerrar"));
    EXPECT_TRUE(f.BitBtn2->Cancel());
    EXPECT_EQ(f.BitBtn2->ModalResult(), mrCancel);
    for (TBitBtn *b : {f.BitBtnAceptar, f.BitBtn2}) {
        EXPECT_EQ(b->NumGlyphs(), 2);
        EXPECT_EQ(b->Glyph().size(), QSize(32, 16));
    }
    EXPECT_EQ(f.PnlBusqueda->Align(), alBottom);
    EXPECT_EQ(f.PnlBusqueda->height(), 19);
    EXPECT_EQ(f.PnlBusqueda->BevelInner(), bvLowered);
    EXPECT_EQ(f.PnlBusqueda->Caption(), QString());

    // The tab order, from the text field round to it again.
    frmGnOsgar->SpeedButton5->click();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QStringList orden;
    for (int i = 0; i < 5; ++i) {
        QWidget *w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        // A radio button stands for its group.
        orden << (qobject_cast<QRadioButton *>(w) ? w->parentWidget() : w)->objectName();
        QTest::keyClick(w, Qt::Key_Tab);
    }
    EXPECT_EQ(orden, (QStringList{"EdtValorBusq", "BitBtnAceptar", "BitBtn2", "RdoGrpOpc", "EdtValorBusq"}));
}

TEST_F(NodeSearch, Screenshot)
{
    arbolBusqueda();
    abrir();
    teclear("caja");
    elegirDireccion(Siguiente);
    QTest::mouseClick(FrmBusqNivel->BitBtnAceptar, Qt::LeftButton);
    EXPECT_EQ(mensajes(), encontrado);
    FrmBusqNivel->PnlBusqueda->SetCaption(kBuscando);
    const QImage shot = FrmBusqNivel->grab().toImage();
    FrmBusqNivel->PnlBusqueda->SetCaption(QString());
    EXPECT_EQ(shot.size(), QSize(306, 179));
    EXPECT_GT(GuardarCaptura(shot, QStringLiteral("search-dialog")), 20) << "a real picture, not a blank one";
}
