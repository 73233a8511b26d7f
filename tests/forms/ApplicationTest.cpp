/*
 * Checks where exceptions and messages of the forms layer end up. The fixture's presenter records
 * each request instead of showing a dialog, and answers from a queue or, when that is empty, with
 * a default. An exception from a handler that a user event started goes to the presenter, while
 * one from a handler that code called goes back to that code.
 */
#include "FormsTestSupport.h"

#include "forms/Buttons.h"
#include "forms/Menus.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

#include <stdexcept>
#include <vector>

namespace {

using ApplicationTest = FormsTest;

TEST_F(ApplicationTest, ExceptionInClickHandlerShowsItsMessageAndStopsThere)
{
    TTestForm form;
    auto *button = new TButton(&form);
    button->SetCaption(QStringLiteral("&Aceptar"));
    button->setGeometry(10, 10, 90, 30);
    std::vector<int> steps;
    // StrToInt throws between the two marks, so `steps` must hold 1 alone: the handler is left at
    // the failing line and not resumed.
    button->OnClick = [&](TObject *) {
        steps.push_back(1);
        StrToInt(QStringLiteral("12a"));
        steps.push_back(2);
    };
    ASSERT_TRUE(ShowActive(form));

    QTest::mouseClick(button, Qt::LeftButton);

    ASSERT_EQ(presenter.Messages.size(), 1u);
    const TMessageRequest &m = presenter.Messages.front();
    EXPECT_EQ(m.kind, TMessageKind::Exception);
    EXPECT_EQ(m.type, mtError);
    EXPECT_EQ(m.buttons, TMsgDlgButtons(mbOK));
    EXPECT_EQ(m.text, QStringLiteral("'12a' is not a valid integer value"));
    EXPECT_EQ(steps, std::vector<int>{1});
}

TEST_F(ApplicationTest, EveryKindOfExceptionReachesTheDefaultHandler)
{
    TTestForm form;
    auto *speed = new TSpeedButton(&form);
    speed->setGeometry(10, 10, 28, 28);
    // A standard exception shows its what() text, read as UTF-8. The int thrown below carries no
    // text, so a fixed message stands for it.
    speed->OnClick = [](TObject *) { throw std::runtime_error("fallo estándar"); };
    auto *item = new TMenuItem(&form);
    item->SetCaption(QStringLiteral("&Eliminar"));
    item->OnClick = [](TObject *) { throw 42; };
    ASSERT_TRUE(ShowActive(form));

    QTest::mouseClick(speed, Qt::LeftButton);
    item->trigger();

    EXPECT_EQ(presenter.Texts(),
              (QStringList{QString::fromUtf8("fallo estándar"), QStringLiteral("Unknown exception")}));
}

TEST_F(ApplicationTest, ClickFromCodeLetsTheExceptionReachTheCaller)
{
    TButton button;
    button.OnClick = [](TObject *) { throw EConvertError(QStringLiteral("'x' is not a valid integer value")); };
    // Click runs the handler as a plain call. The caller may want to handle the error, so nothing
    // is shown here.
    EXPECT_THROW(button.Click(), EConvertError);
    EXPECT_TRUE(presenter.Messages.empty());
}

TEST_F(ApplicationTest, ShowMessageAndMessageDlgGoThroughThePresenter)
{
    ShowMessage(QStringLiteral("Busqueda Terminada !"));
    // The answer is queued after ShowMessage has run, so MessageDlg is the one to take it.
    presenter.Answers.push_back(mrNo);
    const TModalResult answer =
        MessageDlg(QStringLiteral("Nivel No Existente."), mtError, TMsgDlgButtons{mbYes, mbNo}, 7041003);

    EXPECT_EQ(answer, mrNo);
    ASSERT_EQ(presenter.Messages.size(), 2u);
    EXPECT_EQ(presenter.Messages[0].kind, TMessageKind::Message);
    EXPECT_EQ(presenter.Messages[0].text, QStringLiteral("Busqueda Terminada !"));
    EXPECT_EQ(presenter.Messages[0].buttons, TMsgDlgButtons(mbOK));
    EXPECT_EQ(presenter.Messages[1].kind, TMessageKind::Dialog);
    EXPECT_EQ(presenter.Messages[1].type, mtError);
    EXPECT_EQ(presenter.Messages[1].buttons, mbYesNo);
    EXPECT_EQ(presenter.Messages[1].helpContext, 7041003);
}

struct DefaultAnswerCase {
    const char *name;
    TMsgDlgButtons buttons;
    TModalResult answer;
};

// FormsTest is a test fixture already, so the parameter comes in through WithParamInterface.
// TestWithParam would bring a second testing::Test base.
class ApplicationDefaultAnswer : public FormsTest, public ::testing::WithParamInterface<DefaultAnswerCase> {};

TEST_P(ApplicationDefaultAnswer, UnansweredDialogsAnswerWithTheirDefaultButton)
{
    const DefaultAnswerCase &c = GetParam();
    // No answer is queued, so the presenter must choose from the buttons alone.
    EXPECT_EQ(MessageDlg(QStringLiteral("?"), mtConfirmation, c.buttons, 0), c.answer);
}

// The default is not simply the first button: abort, retry and ignore give mrRetry. OK comes
// before Cancel, Yes before No and Cancel, and No before Cancel. An empty set counts as OK, so
// that a caller still gets a result.
INSTANTIATE_TEST_SUITE_P(ApplicationTest, ApplicationDefaultAnswer,
                         ::testing::Values(DefaultAnswerCase{"OK", mbOK, mrOk},
                                           DefaultAnswerCase{"OKCancel", mbOKCancel, mrOk},
                                           DefaultAnswerCase{"YesNoCancel", mbYesNoCancel, mrYes},
                                           DefaultAnswerCase{"AbortRetryIgnore", mbAbortRetryIgnore, mrRetry},
                                           DefaultAnswerCase{"NoCancel", TMsgDlgButtons{mbNo, mbCancel}, mrNo},
                                           DefaultAnswerCase{"NoButtons", TMsgDlgButtons{}, mrOk}),
                         [](const ::testing::TestParamInfo<DefaultAnswerCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(ApplicationTest, PresenterScopesNest)
{
    TRecordingPresenter inner;
    {
        // The scope puts `inner` in charge until the block ends. Then the fixture's presenter
        // takes over again, so each one records just its own message.
        TPresenterScope scope(inner);
        ShowMessage(QStringLiteral("dentro"));
    }
    ShowMessage(QStringLiteral("fuera"));
    EXPECT_EQ(inner.Texts(), QStringList{QStringLiteral("dentro")});
    EXPECT_EQ(presenter.Texts(), QStringList{QStringLiteral("fuera")});
}

}  // namespace
