// The master form over a demo database of its own, created through the
// server library as the host program creates it.

#include "ZFundarPk/UFormaMaestro.h"
#include "ZFundarPk/Ufundar.h"
#include "ZGnOsgarIdentity.h"
#include "forms/Dialogs.h"
#include "rtl/Exceptions.h"
#include "server/DemoData.h"
#include "server/ZGnOsgarDb.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Tests search the shown texts for this value, so it must be one that no caption holds by chance.
const QString kPassword = QStringLiteral("Pw-9f3kQ");

// For SQLite the alias is the path of the database file. The other fields keep their defaults.
SignOn sqliteSignOn(const QString &file)
{
    SignOn s;
    s.protocol = QStringLiteral("SQLITE");
    s.alias = file;
    return s;
}

// A master form as a module derives it: it records each company change and
// raises from its report commands.
class TfrmPrueba : public TfrmFormaMaestro {
public:
    explicit TfrmPrueba(TComponent *owner) : TfrmFormaMaestro(owner) {}

    void cmbEmpresaChange(TObject *Sender) override
    {
        // The inherited handler goes first because it sets Application.Tag; recorded earlier, the
        // tag would still be that of the company before.
        TfrmFormaMaestro::cmbEmpresaChange(Sender);
        tags.push_back(Application.Tag);
    }
    void spbPreviewClick(TObject *) override { throw Exception(QStringLiteral("No hay informe para esta forma")); }
    void Imprimir1Click(TObject *) override { throw EPrinter(QStringLiteral("No hay impresora instalada")); }

    std::vector<int> tags;
};

// A derived form with a panel of its own on the scroll box.
class TfrmConPanel : public TfrmFormaMaestro {
public:
    explicit TfrmConPanel(TComponent *owner) : TfrmFormaMaestro(owner)
    {
        // The parent is the contents of the scroll box. A panel there is what makes the form start
        // in the form view and not in the table view.
        panel = new TPanel(ScBFrm->Contents());
        panel->setObjectName(QStringLiteral("Panel1"));
        panel->setGeometry(0, 0, 300, 200);
    }
    TPanel *panel;
};

// A derived form that shows the companies as its records, as a module binds
// its own dataset before the creation step.
class TfrmEmpresas : public TfrmFormaMaestro {
public:
    explicit TfrmEmpresas(TComponent *owner) : TfrmFormaMaestro(owner) {}
    void FormCreate(TObject *Sender) override
    {
        // With the dataset in place before the inherited step, DBQbe1 already has it when creation
        // ends, as the query test expects.
        dtsFrm->SetDataSet(CdsGnEmpre);
        TfrmFormaMaestro::FormCreate(Sender);
    }
};

// In the order of the demo data, which is also the order of the combo box, so at(0) is the name of
// company 1.
QStringList companyNames()
{
    QStringList names;
    for (const DemoCompany &c : Demo().companies)
        names << c.name;
    return names;
}

QStringList companyCodes()
{
    QStringList codes;
    for (const DemoCompany &c : Demo().companies)
        codes << QString::number(c.code);
    return codes;
}

// Returns 0 when no company is marked. That is also the code of TODAS, so the caller must check
// for it.
int defaultCompany()
{
    for (const DemoCompany &c : Demo().companies)
        if (c.isDefault)
            return c.code;
    return 0;
}

// Every text the form shows: captions, entries, edits, titles and hints.
QStringList shownTexts(QWidget &form)
{
    QStringList texts{form.windowTitle()};
    // The search takes in children at every depth, hidden ones as well, so a text need not be
    // visible to be collected.
    for (QWidget *w : form.findChildren<QWidget *>()) {
        texts << w->toolTip();
        if (auto *p = qobject_cast<TPanel *>(w))
            texts << p->Caption();
        if (auto *l = qobject_cast<QLabel *>(w))
            texts << l->text();
        if (auto *e = qobject_cast<QLineEdit *>(w))
            texts << e->text();
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            texts << b->text();
        if (auto *c = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
    }
    return texts;
}

class MasterForm : public ::testing::Test {
protected:
    // One folder and one database serve all the tests of a suite, so a test must not change rows
    // in demo_; ownDatabase gives it a file of its own for that. GoogleTest runs this again for
    // each suite derived from this fixture.
    static void SetUpTestSuite()
    {
        dir_ = new QTemporaryDir;
        demo_ = dir_->filePath(QStringLiteral("demo.db"));
        CreateDatabase(sqliteSignOn(demo_), true);
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }

    void SetUp() override
    {
        // A form reads its sign-on and start company from these globals, so a test changes them
        // after this point and before it calls create().
        gStProtocolo = QStringLiteral("SQLITE");
        gStAliasCnx = demo_;
        gStParSrv = QStringLiteral("localhost");
        gStParUsu = QStringLiteral("ADMIN");
        gStParPas = kPassword;
        gStParEmp.clear();
        gStCodiEmpr.clear();
        gStCodiUsua = QStringLiteral("ADMIN");
        gStNombProg = QStringLiteral("GNOSGAR");
        gStServerName = QString::fromUtf16(ZGNOSGAR_SERVER_NAME);
        gStServerGUID = QString::fromUtf16(ZGNOSGAR_SERVER_GUID);
        // No company has this code, so a form that failed to set the tag would show.
        Application.Tag = -1;
        componentsBefore_ = Application.ComponentCount();
    }

    void TearDown() override
    {
        // The forms must go before the count is compared. The fixture would otherwise destroy them
        // only after TearDown.
        forms_.clear();
        Application.Tag = 0;
        // A destroyed form has to leave the application's components; one that stayed listed would
        // make this count too high.
        EXPECT_EQ(Application.ComponentCount(), componentsBefore_);
    }

    template <class T = TfrmPrueba>
    T *create()
    {
        // CreateForm fills this in by reference. From then on forms_ owns the form, so a test uses
        // the pointer but does not delete it.
        T *form = nullptr;
        Application.CreateForm(form);
        forms_.emplace_back(form);
        return form;
    }

    // A database of the test's own, for changes to its rows.
    QString ownDatabase(const QString &name)
    {
        const QString file = dir_->filePath(name);
        CreateDatabase(sqliteSignOn(file), true, true);
        return file;
    }

    static void execute(const QString &file, const QString &sql)
    {
        {
            // The inner block ends the database handle and the query before removeDatabase, which
            // Qt requires: a connection still in use cannot be removed properly. The name keeps it
            // apart from the default connection.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("masterFormTest"));
            db.setDatabaseName(file);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("masterFormTest"));
    }

    static QTemporaryDir *dir_;
    static QString demo_;
    // Owns the forms of one test until TearDown clears it.
    std::vector<std::unique_ptr<QWidget>> forms_;
    int componentsBefore_ = 0;
};

QTemporaryDir *MasterForm::dir_ = nullptr;
QString MasterForm::demo_;

}  // namespace

TEST_F(MasterForm, ListsTodasThenTheCompaniesWithAParallelListOfCodes)
{
    TfrmPrueba *form = create();
    TZComboBox *combo = form->ComboEmpresa;
    QStringList entries;
    for (int i = 0; i < combo->Items().Count(); ++i)
        entries << combo->Items()[i];
    EXPECT_EQ(entries, QStringList{"TODAS"} + companyNames());
    // The codes run parallel to the entries, with 0 for TODAS in front. The index of an entry is
    // thus the index of its code, which the start test relies on to read the chosen company.
    EXPECT_EQ(combo->Codigos().Items(), QStringList{"0"} + companyCodes());
    EXPECT_EQ(combo->count(), combo->Codigos().Count());

    // Another form's references find the connection and the companies by name.
    EXPECT_EQ(form->findChild<XDCOMConnection *>(QStringLiteral("DCOMCnction")), form->DCOMCnction);
    EXPECT_EQ(form->findChild<TDataSet *>(QStringLiteral("CdsGnEmpre")), form->CdsGnEmpre);
    EXPECT_TRUE(form->DCOMCnction->Connected());
    EXPECT_TRUE(form->CdsGnEmpre->Active());
    EXPECT_EQ(form->DCOMCnction->ServerName(), "ZGnOsgar.ZGnOsgarDmr");
}

namespace {

// The default company, where a start company stands.
constexpr int kDefault = -1;

// The two texts go into gStParEmp and gStCodiEmpr; tag is the company expected at the start, or
// kDefault.
struct StartCase {
    const char *name;
    const char *parEmp, *codiEmpr;
    int tag;
};

class MasterFormStart : public MasterForm, public ::testing::WithParamInterface<StartCase> {};

}  // namespace

TEST_P(MasterFormStart, OnTheCompanyTheHostNamesOrTheDefaultOne)
{
    const StartCase &c = GetParam();
    SCOPED_TRACE(std::string("gStParEmp «") + c.parEmp + "», gStCodiEmpr «" + c.codiEmpr + "»");
    int tag = c.tag;
    if (tag == kDefault) {
        // The default is looked up in the demo data when the test runs, so the cases need not
        // repeat its code.
        tag = defaultCompany();
        ASSERT_NE(tag, 0);
    }
    gStParEmp = QString::fromUtf8(c.parEmp);
    gStCodiEmpr = QString::fromUtf8(c.codiEmpr);
    TfrmPrueba *form = create();
    // The derived form's company change ran once, on the start company.
    EXPECT_EQ(form->tags, std::vector<int>{tag});
    EXPECT_EQ(Application.Tag, tag);
    // The entry selected in the combo box must agree with the tag, not just the tag itself.
    EXPECT_EQ(form->ComboEmpresa->Codigos()[form->ComboEmpresa->ItemIndex()], QString::number(tag));
}

// With both texts given, gStParEmp wins: "3" and "2" start on 3. Blanks around a number are
// dropped, so " 2 " is 2. An unknown code, a text that is no number, a zero and a blank all lead
// to the default company.
INSTANTIATE_TEST_SUITE_P(MasterForm, MasterFormStart,
                         ::testing::Values(StartCase{"ParEmp", "2", "", 2}, StartCase{"CodiEmpr", "", "3", 3},
                                           StartCase{"ParEmpBeforeCodiEmpr", "3", "2", 3},
                                           StartCase{"ParEmpWithBlanks", " 2 ", "", 2},
                                           StartCase{"NoneGivesTheDefault", "", "", kDefault},
                                           StartCase{"UnknownCompanyGivesTheDefault", "99", "", kDefault},
                                           StartCase{"NoNumberGivesTheDefault", "abc", "", kDefault},
                                           StartCase{"ZeroGivesTheDefault", "0", "", kDefault},
                                           StartCase{"BlankCodiEmprGivesTheDefault", "", " ", kDefault}),
                         [](const ::testing::TestParamInfo<StartCase> &info) { return std::string(info.param.name); });

namespace {

// The update changes the default marks in a database of the case's own; tag is the company the
// form must then start on.
struct DefaultCase {
    const char *name;
    const char *update;
    int tag;
};

class MasterFormDefault : public MasterForm, public ::testing::WithParamInterface<DefaultCase> {};

}  // namespace

TEST_P(MasterFormDefault, IsTheCompanyMarkedOrElseTheFirst)
{
    const DefaultCase &c = GetParam();
    SCOPED_TRACE(c.update);
    // The cases share one folder, so each names its file after itself and leaves the other's rows
    // alone.
    gStAliasCnx = ownDatabase(QStringLiteral("%1.db").arg(QLatin1String(c.name)));
    // This has to come before create(), since the form reads the companies while it is created.
    execute(gStAliasCnx, QString::fromUtf8(c.update));
    TfrmPrueba *form = create();
    EXPECT_EQ(Application.Tag, c.tag);
    EXPECT_EQ(form->tags, std::vector<int>{c.tag});
}

// The first update leaves company 3 as the only one marked. The second marks none, and the form
// falls back on the first company, code 1.
INSTANTIATE_TEST_SUITE_P(
    MasterForm, MasterFormDefault,
    ::testing::Values(DefaultCase{"Marked",
                                  "UPDATE gn_empre SET emp_defa = CASE WHEN cod_empr = 3 THEN 'S' ELSE 'N' END", 3},
                      DefaultCase{"NoneMarked", "UPDATE gn_empre SET emp_defa = 'N'", 1}),
    [](const ::testing::TestParamInfo<DefaultCase> &info) { return std::string(info.param.name); });

TEST_F(MasterForm, ChoosingACompanySetsTheTag)
{
    gStParEmp = QStringLiteral("1");
    TfrmPrueba *form = create();
    form->show();
    // The keys below are sent to a real window, which must be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    TZComboBox *combo = form->ComboEmpresa;

    struct Step {
        Qt::Key key;
        int tag;
    };
    // From company 1, Down goes to 2 and then to 3, Home jumps to TODAS with code 0, and Down
    // comes back to 1.
    const Step steps[] = {{Qt::Key_Down, 2}, {Qt::Key_Down, 3}, {Qt::Key_Home, 0}, {Qt::Key_Down, 1}};
    // Creating the form has already recorded company 1, so the list starts with it.
    std::vector<int> expected{1};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.tag);
        QTest::keyClick(combo, s.key);
        expected.push_back(s.tag);
        EXPECT_EQ(Application.Tag, s.tag);
        EXPECT_EQ(form->tags, expected);
    }
    EXPECT_EQ(form->pnlEmpresa->Caption(), "1 - " + companyNames().at(0));

    // Choosing from code is no change of the user's.
    combo->SetItemIndex(3);
    EXPECT_EQ(Application.Tag, 1);
    EXPECT_EQ(form->tags, expected);
}

TEST_F(MasterForm, TheDefaultHandlerShowsTheMessageOfAClickHandler)
{
    TRecordingPresenter presenter;
    // Messages go to the recorder while the scope stands. The recorder is declared first, so it
    // outlives the scope.
    TPresenterScope scope(presenter);
    TfrmPrueba *form = create();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));

    // Both handlers raise, one from a button and one from a menu action. Neither exception may
    // reach the test; each must end up as one recorded message, in this order.
    QTest::mouseClick(form->spbPreview, Qt::LeftButton);
    form->Imprimir1->trigger();
    ASSERT_EQ(presenter.Messages.size(), 2u);
    EXPECT_EQ(presenter.Texts(), (QStringList{"No hay informe para esta forma", "No hay impresora instalada"}));
    for (const TMessageRequest &m : presenter.Messages) {
        EXPECT_EQ(m.kind, TMessageKind::Exception);
        EXPECT_EQ(m.type, mtError);
        EXPECT_EQ(m.buttons, TMsgDlgButtons(mbOK));
    }
}

namespace {

// One way for the sign-on to fail. Fields left empty keep the working values, so each case differs
// from a good sign-on in one respect.
struct SignOnCase {
    const char *name;
    QString protocol;
    QString file;  // in the test's folder; empty: the demo database
    QString serverName;
};

class MasterFormSignOn : public MasterForm, public ::testing::WithParamInterface<SignOnCase> {};

}  // namespace

TEST_P(MasterFormSignOn, AFailureIsShownWithoutThePasswordAndTheFormStays)
{
    TRecordingPresenter presenter;
    TPresenterScope scope(presenter);
    const SignOnCase &c = GetParam();
    gStProtocolo = c.protocol;
    gStAliasCnx = c.file.isEmpty() ? demo_ : dir_->filePath(c.file);
    // Noted before the form is created, to compare with at the end: opening a missing SQLite file
    // could otherwise create it unnoticed.
    const bool existed = QFileInfo::exists(gStAliasCnx);
    if (!c.serverName.isEmpty()) {
        gStServerName = c.serverName;
        // The class identifier must change as well. A connection whose server name is not
        // registered falls back on it, and this case would then succeed.
        gStServerGUID = QStringLiteral("{00000000-0000-0000-0000-000000000001}");
    }
    TfrmPrueba *form = create();
    ASSERT_NE(form, nullptr);
    // Exactly one message: the failure is reported once, and the steps that depend on the
    // connection add none. The assertion also guards the access to the first element.
    ASSERT_EQ(presenter.Messages.size(), 1u);
    const TMessageRequest &shown = presenter.Messages[0];
    EXPECT_EQ(shown.kind, TMessageKind::Exception);
    // The message opens with the name of the connection that failed.
    EXPECT_TRUE(shown.text.startsWith(QStringLiteral("DCOMCnction: "))) << shown.text.toStdString();
    EXPECT_FALSE(shown.text.contains(kPassword)) << shown.text.toStdString();
    // shown refers to an element of this list and must not be used after the list is cleared.
    presenter.Clear();
    // What needs no server works: the status line, the views.
    EXPECT_EQ(form->pnlUsuario->Caption(), "Usuario: ADMIN");
    // Not even TODAS is listed when the companies could not be read.
    EXPECT_EQ(form->ComboEmpresa->count(), 0);
    form->Tabla1->trigger();
    EXPECT_TRUE(form->VistaTabla());
    EXPECT_TRUE(presenter.Messages.empty()) << presenter.Texts().join(" | ").toStdString();
    // Signing on never creates a database.
    EXPECT_EQ(QFileInfo::exists(gStAliasCnx), existed);
}

// In the second case the password is part of the file name, so a reason that names the file would
// quote it. The last two cases leave the file empty and use the demo database, which exists; they
// fail on the engine and on the server instead.
INSTANTIATE_TEST_SUITE_P(
    MasterForm, MasterFormSignOn,
    ::testing::Values(SignOnCase{"ADatabaseFileThatDoesNotExist", "SQLITE", "no-existe.db", {}},
                      SignOnCase{"AReasonThatQuotesThePassword", "SQLITE", kPassword + QStringLiteral(".db"), {}},
                      SignOnCase{"AnEngineTheServerDoesNotKnow", "ORACLE", {}, {}},
                      SignOnCase{"AServerThatIsNotRegistered", "SQLITE", {}, "Otro.Servidor"}),
    [](const ::testing::TestParamInfo<SignOnCase> &info) { return std::string(info.param.name); });

TEST_F(MasterForm, TheStatusLineShowsUserProgramCompanyAndEngineButNeverThePassword)
{
    gStCodiUsua = QStringLiteral("JPEREZ");
    gStParEmp = QStringLiteral("2");
    TfrmPrueba *form = create();
    EXPECT_EQ(form->pnlUsuario->Caption(), "Usuario: JPEREZ");
    EXPECT_EQ(form->pnlPrograma->Caption(), "GNOSGAR");
    // The protocol is SQLITE in the global; the panel shows the name of the engine as written for
    // readers.
    EXPECT_EQ(form->pnlMotor->Caption(), "SQLite");
    EXPECT_EQ(form->pnlEmpresa->Caption(), "2 - " + companyNames().at(1));
    for (const QString &text : shownTexts(*form))
        EXPECT_FALSE(text.contains(kPassword)) << text.toStdString();
}

TEST_F(MasterForm, TheAuditLineAndTheNavigatorFollowTheCurrentRecord)
{
    TfrmPrueba *form = create();
    TClientDataSet rows;
    DataPacket packet;
    packet.columns = {{"act_usua", ftString, 8}, {"act_hora", ftDateTime}, {"act_esta", ftString, 1}};
    const QDateTime t0(QDate(2024, 3, 1), QTime(8, 30));
    // The values are given column by column: the first list holds the three users, the second
    // their times, the third the state letters. Record 2 is LUIS, a day after ANA, with M.
    packet.SetValues({{"ANA", "LUIS", "MARTA"}, {t0, t0.addDays(1), t0.addDays(2)}, {"A", "M", "A"}});
    packet.rowCount = 3;
    rows.SetData(packet);
    form->dtsFrm->SetDataSet(&rows);
    TZNavegador *nav = form->ZNvgdrFrm;

    // One click and what must follow from it. item is the audit button selected, 0 for A and 1 for
    // M; back and forward tell which pairs of navigator buttons stay enabled.
    struct Step {
        TNavigateBtn button;
        int recNo;
        const char *user;
        int item;
        bool back, forward;
    };
    // The walk starts on record 1 and visits 2, 3, 2 and 1. In the middle all four buttons work;
    // at either end the pair leading further out is disabled.
    const Step steps[] = {
        {nbNext, 2, "LUIS", 1, true, true},
        {nbLast, 3, "MARTA", 0, true, false},
        {nbPrior, 2, "LUIS", 1, true, true},
        {nbFirst, 1, "ANA", 0, false, true},
    };
    EXPECT_EQ(form->DBEUsuario->Text(), "ANA");
    EXPECT_FALSE(nav->Button(nbPrior)->isEnabled());
    for (const Step &s : steps) {
        SCOPED_TRACE(s.user);
        QTest::mouseClick(nav->Button(s.button), Qt::LeftButton);
        EXPECT_EQ(rows.RecNo(), s.recNo);
        EXPECT_EQ(form->DBEUsuario->Text(), s.user);
        EXPECT_EQ(form->DBEFecha->Text(), rows.FieldByName("act_hora")->DisplayText());
        EXPECT_EQ(form->dbrgAuditor->ItemIndex(), s.item);
        EXPECT_EQ(nav->Button(nbFirst)->isEnabled(), s.back);
        EXPECT_EQ(nav->Button(nbPrior)->isEnabled(), s.back);
        EXPECT_EQ(nav->Button(nbNext)->isEnabled(), s.forward);
        EXPECT_EQ(nav->Button(nbLast)->isEnabled(), s.forward);
    }
    // The audit line only shows: it never puts the record in edit state.
    QTest::mouseClick(form->dbrgAuditor->Button(1), Qt::LeftButton);
    EXPECT_EQ(rows.State(), dsBrowse);

    rows.Close();
    // A closed dataset has no record to move to, so all four are disabled wherever the cursor
    // stood.
    for (TNavigateBtn b : {nbFirst, nbPrior, nbNext, nbLast})
        EXPECT_FALSE(nav->Button(b)->isEnabled());
    // rows is local and is destroyed before TearDown destroys the form, so the form has to let go
    // of it here.
    form->dtsFrm->SetDataSet(nullptr);
}

TEST_F(MasterForm, TheNavigatorHintsFallBackToItsOwn)
{
    TfrmPrueba *form = create();
    TZNavegador *nav = form->ZNvgdrFrm;
    // Hints are matched to buttons by position. The empty first one and the missing last two give
    // way to the navigator's own; only the second is replaced.
    nav->SetHints({QString(), QStringLiteral("Atrás")});
    const QStringList own = {"Primero", "Atrás", "Siguiente", "Último"};
    for (int b = nbFirst; b <= nbLast; ++b)
        EXPECT_EQ(nav->Button(TNavigateBtn(b))->toolTip(), own[b]);
    // An empty list drops the earlier replacement too, so the second button is back to its own
    // hint.
    nav->SetHints({});
    EXPECT_EQ(nav->Button(nbPrior)->toolTip(), "Anterior");
}

TEST_F(MasterForm, TablaSwitchesBetweenTheFormViewAndTheTableView)
{
    TfrmConPanel *withPanel = create<TfrmConPanel>();
    EXPECT_FALSE(withPanel->VistaTabla());
    // The form is never shown here, so isVisible would be false for everything. isVisibleTo tells
    // whether the widget would appear once the form did.
    EXPECT_TRUE(withPanel->ScBFrm->isVisibleTo(withPanel));
    EXPECT_FALSE(withPanel->DBGFrm->isVisibleTo(withPanel));

    withPanel->Tabla1->trigger();
    EXPECT_TRUE(withPanel->VistaTabla());
    EXPECT_TRUE(withPanel->Tabla1->Checked());
    EXPECT_TRUE(withPanel->DBGFrm->isVisibleTo(withPanel));
    EXPECT_FALSE(withPanel->ScBFrm->isVisibleTo(withPanel));

    // The button and the menu item switch the same view, so a click on one must also clear the
    // check mark of the other.
    withPanel->SpeedButton4->Click();
    EXPECT_FALSE(withPanel->VistaTabla());
    EXPECT_FALSE(withPanel->Tabla1->Checked());

    // Without panels of its own a form shows its records.
    TfrmPrueba *bare = create();
    EXPECT_TRUE(bare->VistaTabla());
}

TEST_F(MasterForm, QueryByExampleShowsOnAskingAndNarrowsTheRecords)
{
    TfrmEmpresas *form = create<TfrmEmpresas>();
    EXPECT_EQ(form->DBQbe1->Dataset(), form->CdsGnEmpre);
    EXPECT_FALSE(form->DBQbe1->isVisibleTo(form));

    form->SpeedButton2->Click();
    EXPECT_TRUE(form->DBQbe1->isVisibleTo(form));
    EXPECT_TRUE(form->QBE1->Checked());
    ASSERT_NE(form->DBQbe1->Entry(QStringLiteral("COD_EMPR")), nullptr);
    form->DBQbe1->Entry(QStringLiteral("COD_EMPR"))->SetText(QStringLiteral("2"));
    // The text typed into the entry takes effect here. The dataset is narrowed to company 2, and
    // the grid's row count follows it.
    form->DBQbe1->Aplicar();
    EXPECT_EQ(form->CdsGnEmpre->RecordCount(), 1);
    EXPECT_EQ(form->DBGFrm->model()->rowCount(), 1);

    // Hiding the panel from the menu must release the button that opened it.
    form->QBE1->trigger();
    EXPECT_FALSE(form->DBQbe1->isVisibleTo(form));
    EXPECT_FALSE(form->SpeedButton2->isChecked());
}
