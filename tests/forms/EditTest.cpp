/*
 * Sends key and mouse events to edits and buttons on an active form and checks when leaving an
 * edit runs its exit handler. The fixture gives the focus to one edit and lets the handlers append
 * to one shared log, so a single list tells a test both what ran and in which order. Messages
 * shown by a handler land in the presenter inherited from FormsTest.
 */
#include "FormsTestSupport.h"

#include "forms/Buttons.h"
#include "forms/StdCtrls.h"

#include <QStringList>

namespace {

// An edit that checks its text on leaving, and the buttons beside it.
class EditTest : public FormsTest {
protected:
    void SetUp() override
    {
        edit = new TEdit(&form);
        edit->setGeometry(10, 10, 80, 22);
        other = new TEdit(&form);
        other->setGeometry(100, 10, 80, 22);
        accept = new TButton(&form);
        accept->SetCaption(QStringLiteral("&Aceptar"));
        accept->SetDefault(true);
        accept->setGeometry(10, 50, 90, 30);
        speed = new TSpeedButton(&form);
        speed->setGeometry(110, 50, 28, 28);
        // The text is logged before it is cleared, so the log keeps what was typed. Only 12a is
        // refused; any other text just leaves its entry.
        edit->OnExit = [this](TObject *) {
            log << QStringLiteral("exit ") + edit->Text();
            if (edit->Text() == QStringLiteral("12a")) {
                ShowMessage(QStringLiteral("'12a' no es un valor válido para esta entrada"));
                edit->SetText(QString());
                edit->SetFocus();
            }
        };
        accept->OnClick = [this](TObject *) { log << QStringLiteral("click"); };
        speed->OnClick = [this](TObject *) { log << QStringLiteral("speed"); };
        ASSERT_TRUE(ShowActive(form));
        // Qt reports hasFocus only in the active window, so the form must be active first. A
        // failed ASSERT in SetUp skips the test body.
        edit->SetFocus();
        ASSERT_TRUE(edit->hasFocus());
    }

    TTestForm form;
    TEdit *edit = nullptr;
    TEdit *other = nullptr;
    TButton *accept = nullptr;
    TSpeedButton *speed = nullptr;
    QStringList log;
};

TEST_F(EditTest, ExitRunsWhenTheFocusMovesToAnotherControl)
{
    QTest::keyClicks(edit, QStringLiteral("57"));
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus());
    // The focus is already here, so this adds no entry; the second exit 57 comes from the mouse
    // click below.
    other->SetFocus();
    edit->SetFocus();
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(log, (QStringList{QStringLiteral("exit 57"), QStringLiteral("exit 57")}));
}

TEST_F(EditTest, ClickOnAButtonRunsExitFirst)
{
    QTest::keyClicks(edit, QStringLiteral("3"));
    QTest::mouseClick(accept, Qt::LeftButton);
    EXPECT_EQ(log, (QStringList{QStringLiteral("exit 3"), QStringLiteral("click")}));
}

TEST_F(EditTest, ExitThatTakesTheFocusBackCancelsTheClick)
{
    // Clicking accept moves the focus, the handler refuses 12a and takes it back, and the click is
    // dropped: one entry, no second exit.
    QTest::keyClicks(edit, QStringLiteral("12a"));
    QTest::mouseClick(accept, Qt::LeftButton);
    EXPECT_EQ(log, QStringList{QStringLiteral("exit 12a")});
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->Text(), QString());
    EXPECT_EQ(presenter.Texts(), QStringList{QString::fromUtf8("'12a' no es un valor válido para esta entrada")});
}

TEST_F(EditTest, EnterAndSpeedButtonsLeaveTheFocusWhereItIs)
{
    // An entry "exit 9" would mean that Return or the speed button had moved the focus.
    QTest::keyClicks(edit, QStringLiteral("9"));
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::mouseClick(speed, Qt::LeftButton);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(log, (QStringList{QStringLiteral("click"), QStringLiteral("speed")}));
}

TEST_F(EditTest, LosingTheWindowIsNoExit)
{
    TTestForm elsewhere;
    ASSERT_TRUE(ShowActive(elsewhere));
    EXPECT_TRUE(log.isEmpty());
    ASSERT_TRUE(ShowActive(form));
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(EditTest, MaxLengthLimitsTypingAndZeroMeansNoLimit)
{
    // Of 1234567 the first five characters stay; with the limit gone, 678 is appended to them.
    edit->SetMaxLength(5);
    QTest::keyClicks(edit, QStringLiteral("1234567"));
    EXPECT_EQ(edit->Text(), QStringLiteral("12345"));
    edit->SetMaxLength(0);
    EXPECT_EQ(edit->MaxLength(), 0);
    QTest::keyClicks(edit, QStringLiteral("678"));
    EXPECT_EQ(edit->Text(), QStringLiteral("12345678"));
    edit->SelectAll();
    EXPECT_EQ(edit->selectedText(), QStringLiteral("12345678"));
}

}  // namespace
