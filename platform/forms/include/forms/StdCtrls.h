#pragma once
// Labels, edits and push buttons. Each is its Qt widget with the platform's
// names; the constructors take the parent widget, so a .ui file can place
// them as promoted widgets (header "forms/StdCtrls.h") and set their design
// properties (Caption, MaxLength, Default, Cancel, ModalResult) by name.
//
// Events are std::function members; those that Qt raises run inside
// Application.Guard, so an exception in a handler ends at the default handler.

#include "forms/Controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <functional>

using TNotifyEvent = std::function<void(TObject *Sender)>;
using TMouseEvent = std::function<void(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;

// A caption; with a focus control its & mnemonic moves the focus there.
class TLabel : public TControlOf<QLabel> {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TLabel(QWidget *parent = nullptr);
    ~TLabel() override;

    QString Caption() const { return caption_; }
    void SetCaption(const QString &caption);
    QWidget *FocusControl() const { return focusControl_; }
    void SetFocusControl(QWidget *control);

    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void updateText();
    QString caption_;
    QPointer<QWidget> focusControl_;
    bool pressed_ = false;
};

// A one-line edit. OnExit runs when the focus leaves it for another control
// of the same form (a click on a button included); not when the window loses
// the focus or a menu opens.
class TEdit : public TControlOf<QLineEdit> {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    explicit TEdit(QWidget *parent = nullptr);
    ~TEdit() override;

    QString Text() const { return text(); }
    void SetText(const QString &text) { setText(text); }
    // 0: no limit.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int length);
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool readOnly) { setReadOnly(readOnly); }
    void SelectAll() { selectAll(); }
    void Clear() { clear(); }

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    // The text changed, by the user or by code.
    TNotifyEvent OnChange;

protected:
    // Raise the events; a data-aware edit adds its own work around them.
    virtual void DoEnter();
    virtual void DoExit();
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int maxLength_ = 0;
};

// A push button. Clicking it sets its form's ModalResult to its own (which
// closes a modal form once OnClick has run), then runs OnClick. Enter presses
// the Default button of a form, Esc its Cancel button; the & in the caption
// is the mnemonic.
class TButton : public TControlOf<QPushButton> {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Default READ Default WRITE SetDefault)
    Q_PROPERTY(bool Cancel READ Cancel WRITE SetCancel)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)
public:
    explicit TButton(QWidget *parent = nullptr);
    ~TButton() override;

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption) { setText(caption); }
    bool Default() const { return default_; }
    void SetDefault(bool value);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool value) { cancel_ = value; }
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result) { modalResult_ = result; }

    // What a click does, from code: exceptions reach the caller.
    virtual void Click();

    TNotifyEvent OnClick;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool default_ = false;
    bool cancel_ = false;
    TModalResult modalResult_ = mrNone;
};
