#pragma once
// Forms, data modules and the scroll box, over Qt widgets.
//
// A form's events run its virtual handlers (FormCreate, FormShow, FormClose):
// a derived form's handler of the same name takes the base's place and calls
// the base's handler itself. The base handlers call OnShow and OnClose when
// they are set, for forms that are not derived.

#include "forms/Controls.h"

#include <QScrollArea>
#include <QWidget>
#include <functional>

class QEventLoop;
class TButton;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormStyle { fsNormal, fsStayOnTop };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

// A top-level window owned by a component (the application object).
class TForm : public QWidget, public TComponent {
    Q_OBJECT
    Q_PROPERTY(int HelpContext READ HelpContext WRITE SetHelpContext)
public:
    explicit TForm(TComponent *owner, QWidget *parent = nullptr);
    ~TForm() override;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString &caption) { setWindowTitle(caption); }
    // The native window id; reading it creates the window when needed.
    WId Handle() { return winId(); }

    // Shows the form non-modally (OnShow runs when it was hidden) and brings
    // it to the front.
    void Show();
    // Shows the form modally and returns once ModalResult is set: by a button
    // with a modal result, by code, by Esc on the Cancel button, or mrCancel by
    // the window's close button or Close. OnClose runs with caHide; caNone
    // keeps the form open. Afterwards the form is hidden and ModalResult keeps
    // the result. Raises Exception when the form is already visible.
    TModalResult ShowModal();
    TModalResult ModalResult() const { return modalResult_; }
    // A non-zero result closes a modal form once the current handler ends.
    void SetModalResult(TModalResult result);
    // True while the form is shown modally.
    bool Modal() const { return modalLoop_ != nullptr; }
    // A modal form: ModalResult := mrCancel. Otherwise OnClose runs with
    // caHide and the action it leaves is carried out: hidden (the form is not
    // freed), minimized, freed later (caFree), or nothing (caNone).
    void Close();
    bool Visible() const { return isVisible(); }

    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle style);
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int context) { helpContext_ = context; }
    // The control that has, or had last, the focus in this form.
    QWidget *ActiveControl() const { return focusWidget(); }
    void SetActiveControl(QWidget *control);

    // Runs OnCreate (FormCreate) once the whole object exists; an exception
    // it raises goes to the application's default handler.
    void AfterConstruction() override;

    std::function<void(TObject *Sender)> OnShow;
    std::function<void(TObject *Sender, TCloseAction &Action)> OnClose;

    // The buttons that Enter and Esc press: a visible, enabled TButton of
    // this form with Default (Cancel) set; nullptr when none.
    TButton *DefaultButton() const;
    TButton *CancelButton() const;

protected:
    // The form's creation handler. A derived form's handler of the same name
    // takes this place and calls the base's handler itself.
    virtual void FormCreate(TObject *Sender) { (void)Sender; }
    virtual void FormShow(TObject *Sender);
    virtual void FormClose(TObject *Sender, TCloseAction &Action);

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyWindowFlags();
    TCloseAction runClose();
    void runModalHook();

    QEventLoop *modalLoop_ = nullptr;
    TModalResult modalResult_ = mrNone;
    TFormStyle formStyle_ = fsNormal;
    TFormBorderStyle borderStyle_ = bsSizeable;
    int helpContext_ = 0;
    bool showHandled_ = false;
};

// For tests: runs once the modal loop has started, and again each time a
// refused close (caNone) keeps the form open, with the form shown modally, so
// that a test drives the dialog without blocking. When it returns and the form
// is still open with no modal result, the form closes as by its window's close
// button (mrCancel), so a test never hangs.
using TModalHook = std::function<void(TForm &form)>;
class TModalHookScope {
public:
    explicit TModalHookScope(TModalHook hook);
    ~TModalHookScope();
    TModalHookScope(const TModalHookScope &) = delete;
    TModalHookScope &operator=(const TModalHookScope &) = delete;

private:
    TModalHook previous_;
};

// A non-visual container of datasets and data sources.
class TDataModule : public QObject, public TComponent {
    Q_OBJECT
public:
    explicit TDataModule(TComponent *owner);
    ~TDataModule() override;

    // Runs OnCreate (DataModuleCreate) as a form runs its own.
    void AfterConstruction() override;

protected:
    virtual void DataModuleCreate(TObject *Sender) { (void)Sender; }
};

// A scrolling area whose range covers its controls. Controls go on
// Contents(); a .ui file gives the area its contents widget itself. Controls
// placed by a layout of the contents count with the layout's minimum size.
class TScrollBox : public TControlOf<QScrollArea> {
    Q_OBJECT
public:
    explicit TScrollBox(QWidget *parent = nullptr);
    ~TScrollBox() override;

    // The widget that holds the controls; created when the area has none.
    QWidget *Contents();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateRange();
    QWidget *watched_ = nullptr;
};
