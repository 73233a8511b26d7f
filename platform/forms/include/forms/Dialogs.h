#pragma once
// Message boxes and standard dialogs. Everything that asks the user goes
// through one presenter: real Qt dialogs for users, a recording presenter in
// tests, which answers at once and never blocks.

#include "forms/Controls.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <initializer_list>
#include <vector>

class QPrinter;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};

// A set of message buttons.
class TMsgDlgButtons {
public:
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(TMsgDlgBtn button) : bits_(1u << button) {}
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
    {
        for (TMsgDlgBtn b : buttons)
            bits_ |= 1u << b;
    }
    constexpr bool Contains(TMsgDlgBtn button) const { return bits_ & (1u << button); }
    constexpr bool Empty() const { return bits_ == 0; }
    // The buttons in the order a message box shows them.
    std::vector<TMsgDlgBtn> Buttons() const;
    constexpr bool operator==(const TMsgDlgButtons &) const = default;

private:
    unsigned bits_ = 0;
};

inline constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline constexpr TMsgDlgButtons mbYesNo{mbYes, mbNo};
inline constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};

// The modal result a message button answers with (mrNone for mbHelp).
TModalResult ModalResultOf(TMsgDlgBtn button);
// The button that Enter presses: OK, else Yes, else Retry, else the first.
TMsgDlgBtn DefaultButtonOf(TMsgDlgButtons buttons);

// Where a message comes from.
enum class TMessageKind {
    Message,    // ShowMessage: a plain box with OK
    Dialog,     // MessageDlg
    Exception,  // the application's default exception handler
};

struct TMessageRequest {
    TMessageKind kind = TMessageKind::Message;
    TMsgDlgType type = mtCustom;
    QString text;
    TMsgDlgButtons buttons = mbOK;
    int helpContext = 0;
};

// A file for the user to choose, to open or to save.
struct TFileDialogRequest {
    bool save = false;
    QString title;
    // Name filters as Qt writes them ("Text file (*.txt)"); a saved name
    // without an extension takes the chosen filter's.
    QStringList filters;
    int filter = 0;  // the filter chosen first
    QString directory;
};

class TPresenter {
public:
    virtual ~TPresenter();
    // Shows the message and answers with the modal result of the button pressed.
    virtual TModalResult Present(const TMessageRequest &request) = 0;
    // Lets the user set the printer up; true when the settings were confirmed,
    // and then printer holds them.
    virtual bool PrinterSetup(QPrinter &printer) = 0;
    // Lets the user choose a file; its name, or empty when cancelled.
    virtual QString FileName(const TFileDialogRequest &request) = 0;
};

// The presenter in use: QMessageBox and Qt's print dialogs unless replaced.
// Where nobody can answer them (no widget application, or a platform without
// a screen a person sees: offscreen, minimal) a message goes to the log and
// takes its default button, and the printer set-up is cancelled.
TPresenter &Presenter();
// Whether a box shown now can be answered by a person.
bool CanAskTheUser();
// Replaces the presenter until the scope ends.
class TPresenterScope {
public:
    explicit TPresenterScope(TPresenter &presenter);
    ~TPresenterScope();
    TPresenterScope(const TPresenterScope &) = delete;
    TPresenterScope &operator=(const TPresenterScope &) = delete;

private:
    TPresenter *previous_;
};

// Records every message and answers at once: with the next queued answer,
// else with Answer, else with the message's default button.
class TRecordingPresenter : public TPresenter {
public:
    TModalResult Present(const TMessageRequest &request) override;
    bool PrinterSetup(QPrinter &printer) override;
    QString FileName(const TFileDialogRequest &request) override;

    std::vector<TMessageRequest> Messages;
    std::deque<TModalResult> Answers;
    std::function<TModalResult(const TMessageRequest &)> Answer;
    // Runs when a printer set-up is asked for; its result is the user's
    // confirmation (without it the set-up is cancelled). It may change printer.
    std::function<bool(QPrinter &)> PrinterSetupAnswer;
    int PrinterSetups = 0;
    // File dialogs asked for, answered with the next queued name (else
    // cancelled).
    std::vector<TFileDialogRequest> FileDialogs;
    std::deque<QString> FileNames;

    QStringList Texts() const;
    void Clear();
};

// A plain message box with an OK button.
void ShowMessage(const QString &text);
// A message box of a type with buttons; answers with the button's modal result.
TModalResult MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext);

// The printer set-up dialog: what the user confirms becomes the current
// printer's set-up. Raises EPrinter when there is no printer.
class TPrinterSetupDialog : public QObject {
    Q_OBJECT
public:
    explicit TPrinterSetupDialog(QObject *parent = nullptr);
    ~TPrinterSetupDialog() override;
    bool Execute();
};
