#pragma once
// What the form tests share: a recording presenter for every test, and
// windows shown and activated as a user's would be.

#include "forms/Dialogs.h"
#include "forms/Forms.h"

#include <QApplication>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

// Every message of the test goes to presenter.
class FormsTest : public ::testing::Test {
protected:
    TRecordingPresenter presenter;
    TPresenterScope presenterScope{presenter};
};

// Shows a window and waits until it is the active window.
inline ::testing::AssertionResult ShowActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return ::testing::AssertionFailure() << "the window did not become active";
    return ::testing::AssertionSuccess();
}

// A form that tests build in code; the application object owns it unless
// the test frees it first.
class TTestForm : public TForm {
public:
    explicit TTestForm(TComponent *owner = &Application) : TForm(owner) { resize(320, 200); }
};

// Shows form modally and, once its modal loop runs and it is active, drives
// it with act; returns ShowModal's result.
inline TModalResult RunModal(TForm &form, const std::function<void(TForm &)> &act)
{
    TModalHookScope hook([&](TForm &shown) {
        if (&shown != &form)
            return;
        EXPECT_TRUE(QTest::qWaitForWindowActive(&shown));
        act(shown);
    });
    return form.ShowModal();
}
