#include "forms/StdCtrls.h"

#include "forms/Forms.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>

namespace {

TMouseButton mouseButtonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::RightButton:
        return mbRight;
    case Qt::MiddleButton:
        return mbMiddle;
    default:
        return mbLeft;
    }
}

}  // namespace

TLabel::TLabel(QWidget *parent) : TControlOf<QLabel>(parent)
{
    setTextFormat(Qt::PlainText);
}

TLabel::~TLabel() = default;

void TLabel::SetCaption(const QString &caption)
{
    caption_ = caption;
    updateText();
}

void TLabel::SetFocusControl(QWidget *control)
{
    focusControl_ = control;
    setBuddy(control);
    updateText();
}

void TLabel::updateText()
{
    // Qt reads the & mnemonic only for a label with a buddy.
    setText(focusControl_ ? caption_ : zforms::StripMnemonic(caption_));
}

void TLabel::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    pressed_ = event->button() == Qt::LeftButton;
    const QPoint p = event->position().toPoint();
    RaiseEvent(OnMouseDown, static_cast<TObject *>(this), mouseButtonOf(event->button()),
               zforms::ShiftStateOf(event->modifiers(), event->buttons()), p.x(), p.y());
}

void TLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click)
        RaiseEvent(OnClick, static_cast<TObject *>(this));
}

TEdit::TEdit(QWidget *parent) : TControlOf<QLineEdit>(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { RaiseEvent(OnChange, static_cast<TObject *>(this)); });
}

TEdit::~TEdit() = default;

void TEdit::SetMaxLength(int length)
{
    maxLength_ = qMax(0, length);
    setMaxLength(maxLength_ == 0 ? 32767 : maxLength_);
}

void TEdit::DoEnter()
{
    if (OnEnter)
        OnEnter(this);
}

void TEdit::DoExit()
{
    if (OnExit)
        OnExit(this);
}

void TEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        Application.Guard([this] { DoEnter(); });
}

void TEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // By now the application's focus widget is the control that takes it.
    const QWidget *next = QApplication::focusWidget();
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason || !next
        || next == this || next->window() != window())
        return;
    Application.Guard([this] { DoExit(); });
}

TButton::TButton(QWidget *parent) : TControlOf<QPushButton>(parent)
{
    setAutoDefault(false);
    connect(this, &QAbstractButton::clicked, this, [this] { Application.Guard([this] { Click(); }); });
}

TButton::~TButton() = default;

void TButton::SetDefault(bool value)
{
    default_ = value;
    setDefault(value);
}

void TButton::Click()
{
    if (auto *form = qobject_cast<TForm *>(window()))
        form->SetModalResult(modalResult_);
    if (OnClick)
        OnClick(this);
}

void TButton::mousePressEvent(QMouseEvent *event)
{
    // The press gave this button the focus before it arrived here. When the
    // control that lost it took it back (an edit whose OnExit refused its
    // text), the press is cancelled and no click follows.
    if (event->button() == Qt::LeftButton && (focusPolicy() & Qt::ClickFocus) && isActiveWindow() && !hasFocus()) {
        event->accept();
        return;
    }
    QPushButton::mousePressEvent(event);
}
