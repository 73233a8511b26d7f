// The main window over a real database, started through the module's entry
// as the host starts it.

#include "ModuleFixture.h"
#include "ModuleForms.h"

#include "CGnosgar.h"
#include "ZFundarPk/Ufundar.h"
#include "ZGnOsgarIdentity.h"
#include "forms/Dialogs.h"
#include "maintenance/DGnOsgar.h"
#include "maintenance/Ugnosgar.h"
#include "rtl/Exceptions.h"
#include "server/ZGnOsgar.h"

#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Wraps the real server to see and shape the late-bound call.
class SpyServer : public IAppServer {
public:
    // Takes ownership of the real server, which goes on doing the work behind the spy.
    explicit SpyServer(std::unique_ptr<IAppServer> real) : real_(std::move(real)) {}
    // Records and updates pass through untouched, so the data sets work on the real database;
    // Invoke is the one call that is shaped.
    DataPacket GetRecords(const FetchRequest &r) override { return real_->GetRecords(r); }
    void ApplyUpdate(const UpdateRequest &r) override { real_->ApplyUpdate(r); }
    void Invoke(const QString &method, QVariantList &args) override
    {
        // Copied before the call, so the entry holds what the client sent and not what the server
        // wrote back. A call that fails below is recorded too.
        calls << args;
        if (fail)
            throw EOleError("servidor caído");
        real_->Invoke(method, args);
        // The overrides come after the real call, which would otherwise overwrite them. args is in
        // and out: element 4 carries the help answer, element 2 the user type.
        if (answer.isValid())
            args[4] = answer;
        if (!writeBackType.isNull())
            args[2] = writeBackType;
    }

    // Static because the registry's factory creates the spy and a test never holds the instance.
    // The values therefore outlive a test, and SetUp resets them.
    static inline QList<QVariantList> calls;
    static inline bool fail = false;
    // Invalid means that the real server's answer stays.
    static inline QVariant answer;
    // Null means that the user type is left as the real server returns it.
    static inline QString writeBackType;

private:
    std::unique_ptr<IAppServer> real_;
};

// Registers under the real server's name and GUID, so the module finds the spy in its place
// without knowing it. Each sign-on gets a new spy around a new ZGnOsgarDmr.
void registerSpy()
{
    ServerRegistry::Register(QString::fromUtf16(ZGNOSGAR_SERVER_NAME), QString::fromUtf16(ZGNOSGAR_SERVER_GUID),
                             [](const SignOn &s) -> std::unique_ptr<IAppServer> {
                                 return std::make_unique<SpyServer>(std::make_unique<ZGnOsgarDmr>(s));
                             });
}

// The enabled states of the tree's popup items.
struct Items {
    // The order matters: the tables and checks below fill these by position, as in {true, false,
    // true}.
    bool nivel, subNivel, eliminar;
    bool operator==(const Items &) const = default;
};

// Lets a failed comparison print the three states by name. It has to stay in the namespace of
// Items, where googletest finds it by argument lookup.
std::ostream &operator<<(std::ostream &os, const Items &i)
{
    return os << "{nivel " << i.nivel << ", sub " << i.subNivel << ", eliminar " << i.eliminar << "}";
}

// Fixture for the main window: SetUp puts the spy and the sign-on globals in place, a test may
// change them, and start then loads the module, which creates the window and data module. Unlike
// in a plain unit test, the globals and the server registry are process-wide, so each test has to
// leave them usable for the next.
class MainForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before any start, since the module connects while its window is being created.
        registerSpy();
        SpyServer::calls.clear();
        SpyServer::fail = false;
        SpyServer::answer = QVariant();
        SpyServer::writeBackType.clear();
        // Defaults for the globals that the module reads when it starts; a test that needs others
        // assigns them before calling start.
        gStCodiUsua = "ADMIN";
        gStPassUsua = "clave";
        gStCodiEmpr = "1";
        gStTipoUsuario = "S";
    }
    void TearDown() override
    {
        // Unloads first, so the window is gone before the registry is given the real server again.
        // The message check comes last and so also sees what unloading shows; a test that expects
        // messages must clear them itself.
        ZVeUnLoadDll();
        RegisterZGnOsgarServer();
        EXPECT_TRUE(presenter.Messages.empty()) << presenter.Texts().join(" | ").toStdString();
    }

    void start(const QString &params = QStringLiteral("CC PROG \"Asociación de Niveles\""))
    {
        startOn(db.signOn(), params);
    }

    // Takes the sign-on separately so that a test can pass one that fails.
    void startOn(const SignOn &s, const QString &params = QStringLiteral("CC PROG \"Asociación de Niveles\""))
    {
        // Returns a pointer into the string's own buffer. The temporaries made in the call below
        // live until the call has returned, so the pointers stay valid that long.
        auto w = [](const QString &t) { return reinterpret_cast<const char16_t *>(t.utf16()); };
        ZVeLoadDllW(0, w(s.protocol), w(s.alias), w(s.server), w(s.user), w(s.password), w(QStringLiteral("1")),
                    w(params), w(QStringLiteral("1.0;2026-12-27")));
        // Ends this helper when no window was created, before the null pointer is used.
        ASSERT_NE(frmGnOsgar, nullptr);
        // Can be read only now: loading the module is what creates the data module.
        dm = DtmGnOsgar;
        frmGnOsgar->show();
    }

    // Opening the menu is what works out the states; they outlast its closing, so it is closed at
    // once and the items are read afterwards.
    Items abrirPopup()
    {
        frmGnOsgar->ppmNiveles->Popup(0, 0);
        frmGnOsgar->ppmNiveles->close();
        return {frmGnOsgar->AdicionarNivel1->Enabled(), frmGnOsgar->AdicionarSubNivel1->Enabled(),
                frmGnOsgar->Eliminar1->Enabled()};
    }

    ModuleDatabase db;
    TRecordingPresenter presenter;
    // Declared after presenter, to which it refers: members are destroyed in reverse order, so the
    // scope ends first.
    TPresenterScope scope{presenter};
    TDtmGnOsgar *dm = nullptr;
};

QStringList comboItems(TZComboBox *combo)
{
    QStringList out;
    for (int i = 0; i < combo->Items().Count(); ++i)
        out << combo->Items()[i];
    return out;
}

}  // namespace

namespace {

// A free parameter string and the three settings expected from it.
struct SettingsCase {
    const char *name;
    const char *params;
    const char *ide, *programa, *caption;
};

class MainFormSettings : public MainForm, public ::testing::WithParamInterface<SettingsCase> {};

}  // namespace

// The string is split into tree identifier, program and quoted caption, and parts that are missing
// come out empty. The remaining checks are the same for every case: these settings do not depend
// on the string.
TEST_P(MainFormSettings, TakesItsSettingsFromTheFreeParameterList)
{
    const SettingsCase &c = GetParam();
    SCOPED_TRACE(c.params);
    start(QString::fromUtf8(c.params));
    EXPECT_EQ(IdeArbol, QString::fromUtf8(c.ide));
    EXPECT_EQ(gStNombProg, QString::fromUtf8(c.programa));
    EXPECT_EQ(frmGnOsgar->Caption(), QString::fromUtf8(c.caption));
    EXPECT_EQ(gStCampoLlave, "cod_arbo");
    EXPECT_EQ(gByParametro, 3);
    EXPECT_EQ(frmGnOsgar->dtsFrm->DataSet(), dm->qryGnferul);
    // No tree has been chosen yet; choosing one sets the count.
    EXPECT_EQ(TotalNiveles, 0);
}

// In the first case a fourth word follows the caption and changes none of the three settings. The
// quotes keep the caption's blanks together.
INSTANTIATE_TEST_SUITE_P(
    MainForm, MainFormSettings,
    ::testing::Values(SettingsCase{"TreeProgramAndCaption", "CC PROG \"Asociación de Niveles\" AND1", "CC", "PROG",
                                   "Asociación de Niveles"},
                      SettingsCase{"AnEmptyCaption", "CC PROG \"\"", "CC", "PROG", ""},
                      SettingsCase{"TheTreeOnly", "CC", "CC", "", ""}, SettingsCase{"Nothing", "", "", "", ""}),
    [](const ::testing::TestParamInfo<SettingsCase> &info) { return std::string(info.param.name); });

// A sign-on that fails while the main window is created (a wrong password,
// a file that is no database) is shown as any handler's exception, without
// the password; the start returns the window, which works as far as it needs
// no server.
TEST_F(MainForm, AFailedSignOnIsShownAndTheWindowStays)
{
    QTemporaryDir dir;
    SignOn s = db.signOn();
    if (TestEngine() == Engine::PostgreSQL) {
        // Spoils the password and keeps the rest of the sign-on, so the password is the reason for
        // the failure.
        s.password = QStringLiteral("no-") + s.password;
    } else {
        // A distinctive value, so that finding it in the message could not be a coincidence.
        s.password = QStringLiteral("Clave-Xq71");
        s.alias = dir.filePath(QStringLiteral("texto.db"));
        // Closed at the end of this block, which writes its content out before the module opens
        // it.
        QFile f(s.alias);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    startOn(s);
    // Exactly one: the failure is not repeated for each data set the window would have opened.
    ASSERT_EQ(presenter.Messages.size(), 1u);
    const TMessageRequest &shown = presenter.Messages[0];
    EXPECT_EQ(shown.kind, TMessageKind::Exception);
    EXPECT_TRUE(shown.text.startsWith(QStringLiteral("DCOMCnction: "))) << shown.text.toStdString();
    EXPECT_FALSE(shown.text.contains(s.password)) << shown.text.toStdString();
    presenter.Clear();

    // Caption and user come from the parameters and globals, so they are there without a server,
    // while both lists stay empty.
    EXPECT_EQ(frmGnOsgar->Caption(), "Asociación de Niveles");
    EXPECT_EQ(frmGnOsgar->pnlUsuario->Caption(), "Usuario: ADMIN");
    EXPECT_EQ(frmGnOsgar->ComboEmpresa->count(), 0);
    EXPECT_EQ(frmGnOsgar->dblcArbol->count(), 0);
    EXPECT_EQ(abrirPopup(), (Items{false, false, false}));
    // Switching to the table view must work without a connection and add no message.
    frmGnOsgar->Tabla1->trigger();
    EXPECT_TRUE(frmGnOsgar->VistaTabla());
    EXPECT_TRUE(presenter.Messages.empty()) << presenter.Texts().join(" | ").toStdString();
}

TEST_F(MainForm, CompanyListWithoutTodas)
{
    // The list already has an entry TODAS to leave out; this second one shows that a further
    // company of that name is kept.
    db.Exec("INSERT INTO gn_empre (cod_empr, nom_empr, emp_defa) VALUES (9, 'TODAS', 'N')");
    start();
    EXPECT_EQ(comboItems(frmGnOsgar->ComboEmpresa), (QStringList{"Empresa Uno", "Empresa Dos", "TODAS"}))
        << "only the first TODAS goes";
    // The codes must lose the same entry as the names. Were they one apart, choosing by index
    // would pick another company.
    EXPECT_EQ(frmGnOsgar->ComboEmpresa->Codigos().Items(), (QStringList{"1", "2", "9"}));
}

TEST_F(MainForm, CompanyChangeAsksTheServerAndListsTheTrees)
{
    // With no company given, the first of the list is expected to be taken, hence the Tag of 1
    // below.
    gStCodiEmpr = "";
    gStTipoUsuario = "";
    // The blank shows that the password travels whole inside the argument.
    gStPassUsua = "cla ve";
    start();
    ASSERT_FALSE(SpyServer::calls.isEmpty());
    // A reference into calls, to be used before the next company change appends an entry.
    const QVariantList &args = SpyServer::calls.last();
    ASSERT_EQ(args.size(), 5);
    // The quotes are part of the value sent.
    EXPECT_EQ(args[0].toList(), (QVariantList{"\"ZTroncal\""}));
    EXPECT_EQ(args[1].toString(), "ADMIN cla ve ") << "ends with the blank after the password";
    EXPECT_EQ(Application.Tag, 1);
    // Company 1 has three trees and company 2 a single one, which is how the checks tell whose
    // list is loaded.
    EXPECT_EQ(Values(dm->qryGnArbol, "cod_arbo"), (QVariantList{1, 2, 3}));
    EXPECT_FALSE(frmGnOsgar->ZInfoAyuda1->Textos(frmGnOsgar->Lblcod_arbo).isEmpty());

    // The server's values of the user type and code replace the globals.
    SpyServer::writeBackType = "Z";
    frmGnOsgar->ComboEmpresa->SetItemIndex(1);
    frmGnOsgar->cmbEmpresaChange(frmGnOsgar->ComboEmpresa);
    EXPECT_EQ(gStTipoUsuario, "Z");
    EXPECT_EQ(Application.Tag, 2);
    EXPECT_EQ(Values(dm->qryGnArbol, "nom_arbo"), (QVariantList{"Arbol Empresa Dos"}));
}

namespace {

// The first element of a server answer and the help lines it should become.
struct HelpCase {
    const char *name;
    const char *element0;
    QStringList items;
};

class MainFormHelp : public MainForm, public ::testing::WithParamInterface<HelpCase> {};

}  // namespace

// Only element 0 of the answer is the help text; "ignorado" must not turn up. The answer is set
// after start, so the explicit company change below is the call that receives it.
TEST_P(MainFormHelp, HelpTextsAreTheAnswersCommaText)
{
    const HelpCase &c = GetParam();
    start();
    SCOPED_TRACE(c.element0);
    SpyServer::answer = QVariantList{QString::fromUtf8(c.element0), "ignorado"};
    frmGnOsgar->cmbEmpresaChange(frmGnOsgar->ComboEmpresa);
    EXPECT_EQ(frmGnOsgar->ZInfoAyuda1->Textos(frmGnOsgar->Lblcod_arbo), c.items);
}

// Commas and blanks both separate, quotes protect a blank, and a trailing comma leaves one empty
// item: "Menu," gives two. An empty text gives none.
INSTANTIATE_TEST_SUITE_P(
    MainForm, MainFormHelp,
    ::testing::Values(HelpCase{"CommaAndBlank", "Menu, Principal", {"Menu", "Principal"}},
                      HelpCase{"BlankSeparates", "Menu Principal", {"Menu", "Principal"}},
                      HelpCase{"QuotesKeepABlank", "\"Menu Principal\",Arboles", {"Menu Principal", "Arboles"}},
                      HelpCase{"TrailingComma", "Menu,", {"Menu", ""}}, HelpCase{"Empty", "", {}}),
    [](const ::testing::TestParamInfo<HelpCase> &info) { return std::string(info.param.name); });

namespace {

// The server's answer to the call: none (the call fails) or an empty one.
class MainFormFailingCall : public MainForm, public ::testing::WithParamInterface<QVariant> {};

}  // namespace

// One successful change first leaves a known help text and a chosen tree; the second change then
// fails, and the trees, the nodes and the help must still be those of before.
TEST_P(MainFormFailingCall, LeavesTreesAndTreeAsTheyWere)
{
    const QVariant answer = GetParam();
    start();
    ElegirArbol(1);
    const int nodes = frmGnOsgar->dtrNivel->Items().Count();
    ASSERT_GT(nodes, 0);
    SpyServer::answer = QVariantList{"Antes"};
    frmGnOsgar->cmbEmpresaChange(frmGnOsgar->ComboEmpresa);
    // Chosen again because the company change above listed the trees anew.
    ElegirArbol(1);

    // An invalid parameter makes the call itself fail. A valid but empty list lets it succeed with
    // no element 0 to read.
    SpyServer::fail = !answer.isValid();
    SpyServer::answer = answer.isValid() ? answer : QVariant(QVariantList{"Nunca"});
    frmGnOsgar->ComboEmpresa->SetItemIndex(1);
    // The handler is called directly, so its exception reaches the test instead of the presenter.
    EXPECT_THROW(frmGnOsgar->cmbEmpresaChange(frmGnOsgar->ComboEmpresa), Exception);
    EXPECT_EQ(Application.Tag, 2) << "the master form's step ran";
    // Still company 1's three trees, although the Tag already says 2.
    EXPECT_EQ(Values(dm->qryGnArbol, "cod_arbo"), (QVariantList{1, 2, 3}));
    EXPECT_EQ(frmGnOsgar->dtrNivel->Items().Count(), nodes);
    EXPECT_EQ(frmGnOsgar->ZInfoAyuda1->Textos(frmGnOsgar->Lblcod_arbo), (QStringList{"Antes"}));
}

// An empty list is still a valid QVariant, which is what tells the two cases apart here and in the
// test.
INSTANTIATE_TEST_SUITE_P(MainForm, MainFormFailingCall, ::testing::Values(QVariant(), QVariant(QVariantList{})),
                         [](const ::testing::TestParamInfo<QVariant> &info) {
                             return std::string(info.param.isValid() ? "EmptyAnswer" : "CallFails");
                         });

// Walks through one choice after another: a tree with nodes, a node in it, a tree without nodes,
// and the first tree again. Tree, children, siblings and definitions must follow each step.
TEST_F(MainForm, ChoosingATreeShowsItsNodesAndTheChildrenOfTheCurrentOne)
{
    start();
    ElegirArbol(1);
    EXPECT_EQ(TotalNiveles, 3);
    EXPECT_EQ(NivelInicial, 1);
    TZMDBTree *tree = frmGnOsgar->dtrNivel;
    EXPECT_EQ(tree->Items().Count(), 6);
    ASSERT_NE(tree->Selected(), nullptr);
    // The tree's selection and qryGrafica's current row must name the same node, since the
    // dependent queries go by that row.
    EXPECT_EQ(TZMDBTree::KeyOf(tree->Selected()), dm->qryGraficarmt_osgar->AsInteger());
    EXPECT_EQ(tree->Selected()->Text(), "Gerencia");
    EXPECT_EQ(Values(dm->qryDepen, "rmt_osgar"), (QVariantList{20, 21}));
    EXPECT_TRUE(dm->qryMasNivel->Locate("rmt_osgar", 11)) << "the siblings of the current node";
    EXPECT_TRUE(bool(dm->qryGrafica->AfterScroll));

    // The user selects a node: the children follow, qryGnferul stands on it,
    // the definitions narrow to its depth.
    ClicNodo(20);
    EXPECT_EQ(Values(dm->qryDepen, "rmt_osgar"), (QVariantList{30}));
    // Node 20 has depth 2, so only the definitions of that depth remain.
    EXPECT_EQ(dm->qryUnNivel->Filter(), "num_nive = 2");
    EXPECT_EQ(Values(dm->qryUnNivel, "nom_nive").size(), 3);

    // A tree without nodes: empty, handler detached, no node of it listed.
    ElegirArbol(3);
    EXPECT_EQ(tree->Items().Count(), 0);
    EXPECT_FALSE(bool(dm->qryGrafica->AfterScroll));
    EXPECT_TRUE(dm->qryDepen->IsEmpty());
    EXPECT_TRUE(dm->qryMasNivel->IsEmpty());

    // A tree with nodes attaches it again.
    ElegirArbol(1);
    EXPECT_TRUE(bool(dm->qryGrafica->AfterScroll));
    EXPECT_EQ(tree->Items().Count(), 6);
}

// Each click must move qryGnferul to the row of the same number, whichever branch the node is in.
TEST_F(MainForm, SelectionPlacesTheRecordGridOnTheNode)
{
    start();
    ElegirArbol(1);
    frmGnOsgar->ppmNiveles->Popup(0, 0);  // opens qryGnferul
    frmGnOsgar->ppmNiveles->close();
    ASSERT_TRUE(dm->qryGnferul->Active());
    for (int node : {21, 11, 30}) {
        ClicNodo(node);
        EXPECT_EQ(dm->qryGnferulrmt_osgar->AsInteger(), node);
    }
    // A node that qryGnferul does not hold: the selection goes ahead, quietly.
    db.Exec("INSERT INTO gn_osgar (cod_empr, rmt_osgar, cod_arbo, ide_arbo, num_nive, cod_nive, rmt_ante) VALUES (1, "
            "50, 1, 'CC', 1, 1, 0)");
    // Reads the tree again but not qryGnferul, which was opened before the insert; so the tree has
    // node 50 and the records do not.
    ElegirArbol(1);
    ClicNodo(50);
    EXPECT_EQ(TZMDBTree::KeyOf(frmGnOsgar->dtrNivel->Selected()), 50);
    // The grid's row stays on another node. That nothing was shown to the user is checked by
    // TearDown.
    EXPECT_NE(dm->qryGnferulrmt_osgar->AsInteger(), 50);
}

// Node numbers repeat across companies: the record grid and the audit line
// show the selected node's own row, though another company's row of that
// number comes first among the records.
TEST_F(MainForm, SelectionPlacesTheRecordGridOnTheNodesOwnCompany)
{
    db.Exec("INSERT INTO gn_osgar (cod_empr, rmt_osgar, cod_arbo, ide_arbo, num_nive, cod_nive, ide_nive, rmt_ante, "
            "act_usua) "
            "VALUES (2, 50, 1, 'CC', 1, 1, 601, 0, 'OTRA')");
    db.Exec("INSERT INTO gn_osgar (cod_empr, rmt_osgar, cod_arbo, ide_arbo, num_nive, cod_nive, ide_nive, rmt_ante, "
            "act_usua) "
            "VALUES (1, 50, 1, 'CC', 2, 2, 202, 11, 'PROPIA')");
    start();
    ElegirArbol(1);
    ClicNodo(20);
    ClicNodo(50);
    // Number 50 alone would also match company 2's row, so the company is checked as well, then
    // the audit user and the level name, which differ between the two rows.
    EXPECT_EQ(dm->qryGnferulcod_empr->AsInteger(), 1);
    EXPECT_EQ(dm->qryGnferulrmt_osgar->AsInteger(), 50);
    EXPECT_EQ(frmGnOsgar->DBEUsuario->Text(), "PROPIA");
    EXPECT_EQ(dm->qryGnferulDtfNmbNivel->AsString(), "Tesoreria");
}

namespace {

// Tree 1 also gets a node of depth 4 under node 30.
void nodoProfundidad4(const ModuleDatabase &db)
{
    // The definition gives depth 4 a level code. With can_nive at 3 the node is deeper than its
    // tree's limit, which the popup cases need.
    db.Exec("INSERT INTO gn_nivel (cod_empr, cod_arbo, ide_arbo, num_nive, cod_nive, nom_nive, ide_nive) VALUES (1, 1, "
            "'CC', 4, 1, 'Subcaja', 701)");
    db.Exec("INSERT INTO gn_osgar (cod_empr, rmt_osgar, cod_arbo, ide_arbo, num_nive, cod_nive, rmt_ante) VALUES (1, "
            "31, 1, 'CC', 4, 1, 30)");
}

// The popup's expected offer for one node, given the tree's limit of depths.
struct PopupCase {
    const char *name;
    const char *canNive;  // SQL value of can_nive for tree 1
    // A node of 0 means that none is clicked, as in a tree without nodes.
    int tree, node;
    Items expected;
};

class MainFormPopup : public MainForm, public ::testing::WithParamInterface<PopupCase> {};

}  // namespace

// The add items are enabled first, so finding them disabled after the choice proves that the
// choice did it. The popup then works them out for the current node.
TEST_P(MainFormPopup, OffersWhatSuitsTheCurrentNode)
{
    const PopupCase &c = GetParam();
    nodoProfundidad4(db);
    start();
    // The add items enabled, as a popup over a node leaves them.
    ElegirArbol(1);
    ClicNodo(20);
    ASSERT_TRUE(abrirPopup().nivel);

    // Put into the SQL as text, so that a case can also say NULL.
    db.Exec(QStringLiteral("UPDATE gn_arbol SET can_nive = %1 WHERE cod_empr = 1 AND cod_arbo = 1").arg(c.canNive));
    // The trees were loaded before the update; changing the company, even to the same one, reads
    // them again with the new limit.
    frmGnOsgar->cmbEmpresaChange(frmGnOsgar->ComboEmpresa);
    ElegirArbol(c.tree);
    EXPECT_EQ(frmGnOsgar->AdicionarNivel1->Enabled(), false) << "a choice disables the add items";
    EXPECT_EQ(frmGnOsgar->AdicionarSubNivel1->Enabled(), false);
    if (c.node)
        ClicNodo(c.node);
    EXPECT_EQ(abrirPopup(), c.expected);
}

// A sub-level is refused where the depth equals can_nive: 3 of 3 is refused, 4 of 3 is offered,
// and NULL or 0 refuses no node here. Delete depends on children: 30 has one since node 31 was
// added, while 21 and 31 are leaves.
INSTANTIATE_TEST_SUITE_P(MainForm, MainFormPopup,
                         ::testing::Values(PopupCase{"ATreeWithoutNodes", "3", 3, 0, {true, false, true}},
                                           PopupCase{"Depth1Of3WithChildren", "3", 1, 10, {true, true, false}},
                                           PopupCase{"Depth2Of3", "3", 1, 20, {true, true, false}},
                                           PopupCase{"Depth3Of3", "3", 1, 30, {true, false, false}},
                                           PopupCase{"Depth4Of3ALeaf", "3", 1, 31, {true, true, true}},
                                           PopupCase{"ALeafOfDepth2", "3", 1, 21, {true, true, true}},
                                           PopupCase{"CanNiveEmpty", "NULL", 1, 30, {true, true, false}},
                                           PopupCase{"CanNive0", "0", 1, 21, {true, true, true}}),
                         [](const ::testing::TestParamInfo<PopupCase> &info) { return std::string(info.param.name); });

TEST_F(MainForm, PopupOffersNothingBeforeATreeIsChosen)
{
    nodoProfundidad4(db);
    start();
    EXPECT_EQ(abrirPopup(), (Items{false, false, false})) << "no tree chosen";
}

// Choosing the same tree again rebuilds it and disables both add items.
TEST_F(MainForm, ChoosingTheSameTreeAgainRebuildsItAndDisablesTheAddItems)
{
    nodoProfundidad4(db);
    start();
    ElegirArbol(1);
    ClicNodo(20);
    ASSERT_TRUE(abrirPopup().nivel);
    ElegirArbol(1);
    EXPECT_FALSE(frmGnOsgar->AdicionarNivel1->Enabled());
    EXPECT_FALSE(frmGnOsgar->AdicionarSubNivel1->Enabled());
    // The tree's six nodes and the one of depth 4 added above.
    EXPECT_EQ(frmGnOsgar->dtrNivel->Items().Count(), 7);
}

// Compare the case ATreeWithoutNodes, where Delete is offered on the same tree: there qryGnferul
// has rows of other trees, here it has none.
TEST_F(MainForm, PopupOpensTheClosedRecordsAndRefusesDeletingWithoutRows)
{
    db.Exec("DELETE FROM gn_osgar");
    start();
    // Closed by hand, so that the popup has to open it before it can tell whether there are rows.
    dm->qryGnferul->Close();
    ElegirArbol(3);
    EXPECT_EQ(abrirPopup(), (Items{true, false, false}));
    EXPECT_TRUE(dm->qryGnferul->Active());
}

namespace {

// The window's size: the one it is created with, or its minimum.
enum class Size { Default, Minimum };

class MainFormSize : public MainForm, public ::testing::WithParamInterface<Size> {};

}  // namespace

// The window at the size it is created with and at its minimum size, as a
// user sees it: pictures in the artifacts, and the controls that a person
// reads checked for overlaps, cut titles and scroll bars.
TEST_P(MainFormSize, ScreenshotWithTheControlsInPlace)
{
    start();
    ElegirArbol(1);
    // Shows every node, so the picture and the scroll bar checks meet the tree at its fullest.
    frmGnOsgar->dtrNivel->FullExpand();
    // Taken before the resize below, which would change it.
    const QSize inicial = frmGnOsgar->size();
    const QSize minimo = frmGnOsgar->minimumSize();
    ASSERT_TRUE(minimo.isValid());
    EXPECT_LE(minimo.width(), inicial.width());
    EXPECT_LE(minimo.height(), inicial.height());
    const bool minimum = GetParam() == Size::Minimum;
    const QSize size = minimum ? minimo : inicial;
    frmGnOsgar->resize(size);
    // Gives the layout and the repaint time to follow the new size before anything is measured.
    QTest::qWait(50);
    // The tree takes the focus: nothing scrolls sideways.
    frmGnOsgar->dtrNivel->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(frmGnOsgar->size(), size);
    const QImage shot = frmGnOsgar->grab().toImage();
    EXPECT_GT(GuardarCaptura(shot, QStringLiteral("main-window-") + QLatin1String(minimum ? "minimum" : "default")), 30)
        << "a real picture, not a blank one";

    TScrollBox *box = frmGnOsgar->ScBFrm;
    EXPECT_FALSE(box->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(box->verticalScrollBar()->isVisible());
    // Checked besides visibility: a hidden scroll bar can still hold an offset that shifts the
    // content.
    EXPECT_EQ(box->horizontalScrollBar()->value(), 0);
    // The cast gives both grids one type, which the list in braces needs. No column may be
    // narrower than its header wants, or its title would be cut.
    for (TDBGrid *grid : {static_cast<TDBGrid *>(frmGnOsgar->DBGFrm), frmGnOsgar->DBGrid1})
        for (int i = 0; i < grid->ShownColumnCount(); ++i)
            EXPECT_GE(grid->columnWidth(i), grid->horizontalHeader()->sectionSizeHint(i))
                << grid->ShownTitle(i).toStdString();
    // The controls of the window, each inside its parent and none over a sibling.
    const QList<QWidget *> controls = frmGnOsgar->findChildren<QWidget *>();
    // Leaves out hidden widgets and the unnamed or "qt_" helpers that Qt creates inside its own
    // controls.
    const auto own = [](const QWidget *w) {
        return w->isVisible() && !w->objectName().isEmpty() && !w->objectName().startsWith(u"qt_");
    };
    for (QWidget *w : controls) {
        // A window of its own is not laid out inside a parent, so its geometry cannot be compared
        // with one.
        if (!own(w) || w->isWindow())
            continue;
        // The audit group's frame starts 2 pixels above its panel, by design.
        if (w != frmGnOsgar->dbrgAuditor) {
            // geometry is in the parent's coordinates and so can be compared with the parent's
            // rect directly.
            EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry())) << w->objectName().toStdString();
        }
        for (QWidget *other : controls) {
            // Only siblings share a coordinate system. Comparing the pointers takes each pair
            // once, so an overlap is reported a single time.
            if (other != w && own(other) && other->parentWidget() == w->parentWidget() && w < other) {
                EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                    << w->objectName().toStdString() << " over " << other->objectName().toStdString();
            }
        }
    }
    frmGnOsgar->hide();
}

INSTANTIATE_TEST_SUITE_P(MainForm, MainFormSize, ::testing::Values(Size::Default, Size::Minimum),
                         [](const ::testing::TestParamInfo<Size> &info) {
                             return std::string(info.param == Size::Minimum ? "Minimum" : "Default");
                         });
