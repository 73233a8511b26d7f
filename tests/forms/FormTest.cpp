/*
 * Runs forms through their whole life: creation, showing, modal and non-modal closing, and
 * release. Modal tests go through RunModal, whose hook acts on the dialog while ShowModal is still
 * blocking, so state that exists only while it is open must be captured inside the hook. The
 * handlers write to a log in each form, and comparing the full list catches a handler that runs
 * twice or not at all. Exceptions either reach the caller or end as messages in the presenter, and
 * the tests tell these two paths apart.
 */
#include "FormsTestSupport.h"

#include "forms/Buttons.h"
#include "forms/ExtCtrls.h"
#include "rtl/Exceptions.h"
#include "ui_DialogForm.h"

#include <QPointer>
#include <QStringList>

namespace {

// A dialog laid out in a .ui file over promoted controls, with the handlers
// of a typical add dialog.
class TfrmDialogo : public TForm {
public:
    explicit TfrmDialogo(TComponent *owner) : TForm(owner)
    {
        // Creates the controls, so it has to run before any ui pointer is used, as the next line
        // does.
        ui.setupUi(this);
        ui.BitBtn1->OnClick = [this](TObject *Sender) { BitBtn1Click(Sender); };
    }

    Ui::DialogForm ui;
    QStringList log;
    bool refuseAccept = false;
    // How many closes FormClose still turns down; each refusal counts it down, so with 1 the first
    // close fails and the second succeeds.
    int closeRefusals = 0;

protected:
    void FormShow(TObject *Sender) override
    {
        log << QStringLiteral("show");
        // Each showing starts with an empty code, whatever was typed the last time.
        ui.edtCodigo->SetText(QString());
        TForm::FormShow(Sender);
    }

    void FormClose(TObject *Sender, TCloseAction &Action) override
    {
        log << QStringLiteral("close");
        if (closeRefusals > 0) {
            --closeRefusals;
            Action = caNone;
        }
        // The base runs after a refusal too, and then receives Action already set to caNone.
        TForm::FormClose(Sender, Action);
    }

private:
    void BitBtn1Click(TObject *)
    {
        // BitBtn1 carries no modal result of its own, so this handler alone makes it end the
        // dialog; when it refuses, the loop simply goes on.
        if (!refuseAccept)
            SetModalResult(mrOk);
    }
};

class FormTest : public FormsTest {
protected:
    // Held by value although it has an owner, so it must not be closed with caFree, which deletes
    // the form; the test of that action allocates its own.
    TfrmDialogo form{&Application};
};

TEST_F(FormTest, DesignFromTheUiFileReachesTheControls)
{
    EXPECT_EQ(form.Caption(), QStringLiteral("frmDialogo"));
    EXPECT_EQ(form.ui.Label1->Caption(), QString::fromUtf8("&Código Nivel a Adicionar"));
    EXPECT_EQ(form.ui.edtCodigo->MaxLength(), 5);
    EXPECT_TRUE(form.ui.BitBtn1->Default());
    EXPECT_FALSE(form.ui.BitBtn1->Cancel());
    EXPECT_EQ(form.ui.BitBtn1->ModalResult(), mrNone);
    EXPECT_TRUE(form.ui.BitBtn2->Cancel());
    EXPECT_EQ(form.ui.BitBtn2->ModalResult(), mrCancel);
    EXPECT_EQ(form.ui.Panel1->BevelOuter(), bvLowered);
    EXPECT_EQ(form.DefaultButton(), form.ui.BitBtn1);
    EXPECT_EQ(form.CancelButton(), form.ui.BitBtn2);
}

// One way to end the dialog: act runs inside the modal loop, and result is expected both from
// ShowModal and in the form's ModalResult afterwards.
struct EndCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char *name;
    std::function<void(TfrmDialogo &)> act;
    TModalResult result;
};

class FormEnd : public FormTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(FormEnd, EveryWayOfEndingTheModalLoop)
{
    const EndCase &c = GetParam();
    // The hook passes a plain TForm, which has no ui member, so the lambda ignores it and hands
    // over the fixture's form.
    const TModalResult result = RunModal(form, [&](TForm &) { c.act(form); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(form.ModalResult(), c.result);
    // One close entry in every case: a result set from code passes through FormClose just as the
    // close button does.
    EXPECT_EQ(form.log, (QStringList{QStringLiteral("show"), QStringLiteral("close")}));
    EXPECT_FALSE(form.Visible());
    EXPECT_FALSE(form.Modal());
    EXPECT_TRUE(presenter.Messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    FormTest, FormEnd,
    ::testing::Values(
        EndCase{"AcceptClicked", [](TfrmDialogo &f) { QTest::mouseClick(f.ui.BitBtn1, Qt::LeftButton); }, mrOk},
        // Enter in an edit presses the Default button.
        EndCase{"EnterInAnEdit",
                [](TfrmDialogo &f) {
                    f.ui.edtCodigo->SetFocus();
                    QTest::keyClick(f.ui.edtCodigo, Qt::Key_Return);
                },
                mrOk},
        // Enter on a focused button presses that button.
        EndCase{"EnterOnAFocusedButton",
                [](TfrmDialogo &f) {
                    f.ui.BitBtn2->setFocus();
                    QTest::keyClick(f.ui.BitBtn2, Qt::Key_Return);
                },
                mrCancel},
        EndCase{"CancelClicked", [](TfrmDialogo &f) { QTest::mouseClick(f.ui.BitBtn2, Qt::LeftButton); }, mrCancel},
        // Esc presses the Cancel button.
        EndCase{"Esc", [](TfrmDialogo &f) { QTest::keyClick(f.ui.edtNombre, Qt::Key_Escape); }, mrCancel},
        EndCase{"TheWindowsCloseButton", [](TfrmDialogo &f) { f.close(); }, mrCancel},
        EndCase{"CloseFromCode", [](TfrmDialogo &f) { f.Close(); }, mrCancel},
        EndCase{"ModalResultFromCode", [](TfrmDialogo &f) { f.SetModalResult(mrYes); }, mrYes}),
    [](const ::testing::TestParamInfo<EndCase> &info) { return std::string(info.param.name); });

TEST_F(FormTest, RefusedAcceptKeepsTheDialogOpen)
{
    form.refuseAccept = true;
    bool openAfterAccept = false;
    const TModalResult result = RunModal(form, [&](TForm &) {
        QTest::mouseClick(form.ui.BitBtn1, Qt::LeftButton);
        QTest::keyClick(form.ui.edtCodigo, Qt::Key_Return);
        // Read inside the hook, because by the time RunModal returns the form is closed and its
        // result is no longer mrNone.
        openAfterAccept = form.Visible() && form.Modal() && form.ModalResult() == mrNone;
    });
    EXPECT_TRUE(openAfterAccept);
    // The hook returned with the dialog open: it was closed as by its close button.
    EXPECT_EQ(result, mrCancel);
}

TEST_F(FormTest, CloseActionNoneKeepsTheModalFormOpen)
{
    // With one refusal, Esc sets mrCancel, FormClose counts 1 down to 0 and answers caNone, and
    // the result falls back to mrNone. The second call clicks accept, FormClose lets it pass, and
    // mrOk is returned. The log therefore holds one show and two closes.
    form.closeRefusals = 1;
    int calls = 0;
    bool stillOpen = false;
    const TModalResult result = RunModal(form, [&](TForm &) {
        if (++calls == 1) {
            QTest::keyClick(form.ui.edtNombre, Qt::Key_Escape);
            return;
        }
        // The refused close kept the form open, and the hook runs again.
        stillOpen = form.Visible() && form.ModalResult() == mrNone;
        QTest::mouseClick(form.ui.BitBtn1, Qt::LeftButton);
    });
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(form.log, (QStringList{QStringLiteral("show"), QStringLiteral("close"), QStringLiteral("close")}));
}

TEST_F(FormTest, EscAndEnterNeedAVisibleEnabledButton)
{
    form.ui.BitBtn2->SetVisible(false);
    form.ui.BitBtn1->SetEnabled(false);
    bool open = false;
    RunModal(form, [&](TForm &) {
        QTest::keyClick(form.ui.edtNombre, Qt::Key_Escape);
        QTest::keyClick(form.ui.edtNombre, Qt::Key_Return);
        // Lets events still in the queue run first, so that a close that was only posted would
        // show up in the check below.
        QCoreApplication::processEvents();
        open = form.Visible() && form.ModalResult() == mrNone;
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(form.CancelButton(), nullptr);
    EXPECT_EQ(form.DefaultButton(), nullptr);
}

TEST_F(FormTest, ShowModalOfAVisibleFormRaises)
{
    form.Show();
    // The refused call leaves the form shown, hence the Close that follows.
    EXPECT_THROW(form.ShowModal(), Exception);
    form.Close();
}

TEST_F(FormTest, NonModalFormClosesByHidingAndKeepsButtonsFromClosingIt)
{
    // Starts as a value the test does not expect, so finding caHide proves that the handler ran
    // and was offered hiding as the default.
    TCloseAction seen = caNone;
    form.Show();
    EXPECT_TRUE(form.Visible());
    EXPECT_EQ(form.log, QStringList{QStringLiteral("show")});
    form.Show();  // already shown: to the front, no second OnShow
    EXPECT_EQ(form.log, QStringList{QStringLiteral("show")});

    // A modal result has no effect on a form that is not modal.
    QTest::mouseClick(form.ui.BitBtn2, Qt::LeftButton);
    EXPECT_TRUE(form.Visible());

    form.OnClose = [&](TObject *, TCloseAction &action) { seen = action; };
    form.close();  // the window's close button
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(seen, caHide);
    EXPECT_EQ(form.log, (QStringList{QStringLiteral("show"), QStringLiteral("close")}));
    // Hidden, not freed: the form keeps its owner and can be shown again, which runs the show
    // handler a second time.
    EXPECT_EQ(form.Owner(), &Application);

    form.Show();
    EXPECT_EQ(form.log.count(QStringLiteral("show")), 2);
}

TEST_F(FormTest, CloseActionFreeReleasesTheForm)
{
    // QPointer turns null when the object is destroyed, which makes the release visible without
    // touching freed memory.
    QPointer<TForm> other = new TTestForm(&Application);
    other->OnClose = [](TObject *, TCloseAction &action) { action = caFree; };
    other->Show();
    other->Close();
    EXPECT_FALSE(other->Visible());
    // The release is deferred, so the form can still be asked for Visible after Close. No event
    // loop runs here to deliver the deletion, so it is sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(other.isNull());
}

TEST_F(FormTest, StayOnTopSurvivesShowing)
{
    form.SetFormStyle(fsStayOnTop);
    form.Show();
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(form.Visible());
    // Changing window flags makes Qt hide a visible window, so the form has to be shown again for
    // the last check to hold.
    form.SetFormStyle(fsNormal);
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(form.Visible());
    form.Close();
}

TEST_F(FormTest, HelpContextIsAPlainProperty)
{
    form.SetHelpContext(7041003);
    EXPECT_EQ(form.HelpContext(), 7041003);
    // The same value must also be reachable by name through Qt's property system.
    EXPECT_EQ(form.property("HelpContext").toInt(), 7041003);
}

// Handlers across inheritance: each level's handler of the same name takes
// the place of its base's and calls it itself.
class TfrmBase : public TForm {
public:
    using TForm::TForm;
    QStringList log;

protected:
    void FormCreate(TObject *Sender) override
    {
        log << QStringLiteral("base create");
        TForm::FormCreate(Sender);
    }
    void FormShow(TObject *Sender) override
    {
        log << QStringLiteral("base show");
        TForm::FormShow(Sender);
    }
};

class TfrmDerived : public TfrmBase {
public:
    using TfrmBase::TfrmBase;
    // The variable CreateForm fills. It is static so that the creation handler can look at it
    // while the form is still being created.
    static inline TfrmDerived *instance = nullptr;
    bool refSetDuringCreate = false;
    bool failCreate = false;

protected:
    void FormCreate(TObject *Sender) override
    {
        // True only if CreateForm assigns the variable before it runs this handler.
        refSetDuringCreate = instance == this;
        log << QStringLiteral("derived create");
        TfrmBase::FormCreate(Sender);
        // Thrown after the base call, so both log entries exist even when creation fails.
        if (failCreate)
            throw Exception(QStringLiteral("sin datos"));
    }
    void FormShow(TObject *Sender) override
    {
        log << QStringLiteral("derived show");
        TfrmBase::FormShow(Sender);
        // Every showing of this form fails, after both levels have logged.
        throw Exception(QStringLiteral("fallo al mostrar"));
    }
};

TEST_F(FormTest, DerivedHandlersTakeTheBasesPlaceAndCallThem)
{
    Application.CreateForm(TfrmDerived::instance);
    ASSERT_NE(TfrmDerived::instance, nullptr);
    TfrmDerived *f = TfrmDerived::instance;
    EXPECT_TRUE(f->refSetDuringCreate);
    EXPECT_EQ(f->log, (QStringList{QStringLiteral("derived create"), QStringLiteral("base create")}));

    // OnShow runs before the window shows; from Show its exception reaches the caller.
    f->log.clear();
    EXPECT_THROW(f->Show(), Exception);
    EXPECT_EQ(f->log, (QStringList{QStringLiteral("derived show"), QStringLiteral("base show")}));
    EXPECT_FALSE(f->Visible());

    // Shown by Qt itself, the same exception ends at the default handler.
    f->show();
    // A single text also proves that the earlier Show raised to its caller without presenting a
    // message.
    EXPECT_EQ(presenter.Texts(), QStringList{QStringLiteral("fallo al mostrar")});
    delete f;
    // The variable outlives the test and would otherwise point to the deleted form.
    TfrmDerived::instance = nullptr;
}

// An exception of the creation handler goes to the default handler, as any
// handler's: the form stays with what the handler did before it. A failing
// constructor leaves no form.
TEST_F(FormTest, AFailingCreationHandlerIsShownAndTheFormStays)
{
    struct TfrmFailing : TfrmDerived {
        // Setting the flag in the constructor body is early enough because the creation handler
        // runs only once the form is fully constructed.
        explicit TfrmFailing(TComponent *owner) : TfrmDerived(owner) { failCreate = true; }
    };
    TfrmFailing *ref = nullptr;
    // Counts are compared with this value, since the application already owns other components,
    // among them the fixture's form.
    const int before = Application.ComponentCount();
    EXPECT_NO_THROW(Application.CreateForm(ref));
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->log, (QStringList{QStringLiteral("derived create"), QStringLiteral("base create")}));
    ASSERT_EQ(presenter.Messages.size(), 1u);
    EXPECT_EQ(presenter.Messages[0].kind, TMessageKind::Exception);
    EXPECT_EQ(presenter.Messages[0].text, "sin datos");
    EXPECT_EQ(Application.ComponentCount(), before + 1);
    delete ref;

    struct TfrmUnbuilt : TfrmDerived {
        // The base parts are already built when this throws; their destruction takes the form off
        // the owner's list again, so the count returns to before and the variable stays null.
        explicit TfrmUnbuilt(TComponent *owner) : TfrmDerived(owner) { throw Exception(QStringLiteral("sin memoria")); }
    };
    TfrmUnbuilt *unbuilt = nullptr;
    EXPECT_THROW(Application.CreateForm(unbuilt), Exception);
    EXPECT_EQ(unbuilt, nullptr);
    EXPECT_EQ(Application.ComponentCount(), before);
}

}  // namespace
