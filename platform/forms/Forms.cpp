#include "forms/Forms.h"

#include "forms/StdCtrls.h"
#include "rtl/Exceptions.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLayout>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

namespace {

TModalHook &modalHook()
{
    static TModalHook hook;
    return hook;
}

}  // namespace

TForm::TForm(TComponent *owner, QWidget *parent) : QWidget(parent, Qt::Window), TComponent(owner) {}

TForm::~TForm() = default;

void TForm::AfterConstruction()
{
    // As any handler: an exception goes to the default handler, and the form
    // goes on existing with what the handler did before it.
    Application.Guard([this] { FormCreate(this); });
}

void TForm::FormShow(TObject *Sender)
{
    if (OnShow)
        OnShow(Sender);
}

void TForm::FormClose(TObject *Sender, TCloseAction &Action)
{
    if (OnClose)
        OnClose(Sender, Action);
}

void TForm::Show()
{
    if (isVisible()) {
        raise();
    } else {
        // OnShow runs here, outside Qt, so that its exceptions reach the caller.
        FormShow(this);
        showHandled_ = true;
        show();
        showHandled_ = false;
    }
    activateWindow();
}

void TForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // Borders that do not size keep the size the form is shown with.
    if (borderStyle_ == bsDialog || borderStyle_ == bsSingle || borderStyle_ == bsToolWindow)
        setFixedSize(size());
    if (showHandled_)
        return;
    Application.Guard([this] { FormShow(this); });
}

TModalResult TForm::ShowModal()
{
    if (isVisible() || modalLoop_)
        throw Exception(QStringLiteral("Cannot make a visible window modal"));
    QEventLoop loop;
    struct Restore {
        TForm *form;
        ~Restore()
        {
            form->modalLoop_ = nullptr;
            form->hide();
            form->setWindowModality(Qt::NonModal);
        }
    } restore{this};
    modalLoop_ = &loop;
    setWindowModality(Qt::ApplicationModal);
    Show();
    modalResult_ = mrNone;
    const bool hooked = bool(modalHook());
    for (;;) {
        if (hooked)
            QTimer::singleShot(0, &loop, [this] { runModalHook(); });
        if (modalResult_ == mrNone)
            loop.exec(QEventLoop::DialogExec);
        if (modalResult_ == mrNone)
            modalResult_ = mrCancel;  // the event loops were told to end
        if (runClose() != caNone)
            break;
        modalResult_ = mrNone;
    }
    return modalResult_;
}

void TForm::runModalHook()
{
    if (!modalLoop_ || modalResult_ != mrNone)
        return;
    const TModalHook hook = modalHook();
    const QPointer<TForm> self(this);
    if (hook)
        Application.Guard([&] { hook(*this); });
    if (self && modalLoop_ && modalResult_ == mrNone)
        SetModalResult(mrCancel);
}

void TForm::SetModalResult(TModalResult result)
{
    modalResult_ = result;
    if (modalLoop_ && result != mrNone)
        modalLoop_->quit();
}

TCloseAction TForm::runClose()
{
    TCloseAction action = caHide;
    FormClose(this, action);
    return action;
}

void TForm::Close()
{
    if (modalLoop_) {
        SetModalResult(mrCancel);
        return;
    }
    switch (runClose()) {
    case caNone:
        break;
    case caHide:
        hide();
        break;
    case caMinimize:
        showMinimized();
        break;
    case caFree:
        hide();
        deleteLater();
        break;
    }
}

void TForm::closeEvent(QCloseEvent *event)
{
    // The window's close button: the form decides, through Close.
    event->ignore();
    Application.Guard([this] { Close(); });
}

TButton *TForm::DefaultButton() const
{
    for (TButton *b : findChildren<TButton *>())
        if (b->Default() && b->window() == this && b->isVisibleTo(this) && b->isEnabled())
            return b;
    return nullptr;
}

TButton *TForm::CancelButton() const
{
    for (TButton *b : findChildren<TButton *>())
        if (b->Cancel() && b->window() == this && b->isVisibleTo(this) && b->isEnabled())
            return b;
    return nullptr;
}

void TForm::keyPressEvent(QKeyEvent *event)
{
    // Keys that no control took: Enter presses the focused button, else the
    // Default button; Esc presses the Cancel button.
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        TButton *button = nullptr;
        if (event->key() == Qt::Key_Escape) {
            button = CancelButton();
        } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            button = qobject_cast<TButton *>(focusWidget());
            if (!button || !button->isEnabled())
                button = DefaultButton();
        }
        if (button) {
            event->accept();
            Application.Guard([button] { button->Click(); });
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void TForm::SetFormStyle(TFormStyle style)
{
    formStyle_ = style;
    applyWindowFlags();
}

void TForm::SetBorderStyle(TFormBorderStyle style)
{
    borderStyle_ = style;
    applyWindowFlags();
}

void TForm::applyWindowFlags()
{
    const bool wasVisible = isVisible();
    Qt::WindowFlags flags = windowFlags()
                            & ~(Qt::WindowType_Mask | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint
                                | Qt::MSWindowsFixedSizeDialogHint);
    switch (borderStyle_) {
    case bsNone:
        flags |= Qt::Window | Qt::FramelessWindowHint;
        break;
    case bsDialog:
        flags |= Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;
        break;
    case bsToolWindow:
    case bsSizeToolWin:
        flags |= Qt::Tool;
        break;
    case bsSingle:
    case bsSizeable:
        flags |= Qt::Window;
        break;
    }
    if (formStyle_ == fsStayOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    if (wasVisible)
        show();
}

void TForm::SetActiveControl(QWidget *control)
{
    if (control)
        control->setFocus(Qt::OtherFocusReason);
}

TModalHookScope::TModalHookScope(TModalHook hook) : previous_(std::move(modalHook()))
{
    modalHook() = std::move(hook);
}

TModalHookScope::~TModalHookScope()
{
    modalHook() = std::move(previous_);
}

TDataModule::TDataModule(TComponent *owner) : TComponent(owner) {}

TDataModule::~TDataModule() = default;

void TDataModule::AfterConstruction()
{
    Application.Guard([this] { DataModuleCreate(this); });
}

TScrollBox::TScrollBox(QWidget *parent) : TControlOf<QScrollArea>(parent)
{
    setWidgetResizable(true);
}

TScrollBox::~TScrollBox() = default;

QWidget *TScrollBox::Contents()
{
    if (!widget()) {
        auto *contents = new QWidget;
        contents->setObjectName(objectName() + QStringLiteral("Contents"));
        setWidget(contents);
    }
    if (watched_ != widget()) {
        watched_ = widget();
        watched_->installEventFilter(this);
        for (QObject *c : watched_->children())
            c->installEventFilter(this);
    }
    return widget();
}

void TScrollBox::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (widget())
        Contents();
}

bool TScrollBox::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (watched == watched_)
            static_cast<QChildEvent *>(event)->child()->installEventFilter(this);
        updateRange();
        break;
    case QEvent::ChildRemoved:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (watched != watched_)
            updateRange();
        break;
    default:
        break;
    }
    return QScrollArea::eventFilter(watched, event);
}

void TScrollBox::updateRange()
{
    if (!watched_)
        return;
    // The range reaches the far edges of the controls that are neither aligned
    // nor placed by a layout of the contents (the layout gives its minimum).
    QRect extent;
    const QLayout *layout = watched_->layout();
    for (QObject *o : watched_->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (w && !w->isWindow() && !zforms::ExplicitlyHidden(w) && zforms::AlignOf(w) == alNone
            && !(layout && layout->indexOf(w) >= 0))
            extent |= w->geometry();
    }
    watched_->setMinimumSize(qMax(0, extent.right() + 1), qMax(0, extent.bottom() + 1));
}
