#pragma once
// What every control shares: modal results, colours, alignment within the
// parent, the own Visible and Enabled flags, and the way events are raised.

#include "forms/Application.h"

#include <QColor>
#include <QWidget>
#include <initializer_list>
#include <utility>

using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrAll = 8;
inline constexpr TModalResult mrNoToAll = 9;
inline constexpr TModalResult mrYesToAll = 10;
inline constexpr TModalResult mrClose = 11;

// Colours as red, green and blue.
using TColor = QRgb;
inline constexpr TColor clBlack = 0xff000000;
inline constexpr TColor clMaroon = 0xff800000;
inline constexpr TColor clGreen = 0xff008000;
inline constexpr TColor clOlive = 0xff808000;
inline constexpr TColor clNavy = 0xff000080;
inline constexpr TColor clPurple = 0xff800080;
inline constexpr TColor clTeal = 0xff008080;
inline constexpr TColor clGray = 0xff808080;
inline constexpr TColor clSilver = 0xffc0c0c0;
inline constexpr TColor clRed = 0xffff0000;
inline constexpr TColor clLime = 0xff00ff00;
inline constexpr TColor clYellow = 0xffffff00;
inline constexpr TColor clBlue = 0xff0000ff;
inline constexpr TColor clFuchsia = 0xffff00ff;
inline constexpr TColor clAqua = 0xff00ffff;
inline constexpr TColor clWhite = 0xffffffff;

// Placement of a control inside its parent: aligned controls take a side
// (tops first, then bottoms, lefts, rights) or what is left (alClient), and
// follow the parent's size.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Mouse buttons and the keys and buttons held down with a mouse or key event.
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
class TShiftState {
public:
    constexpr TShiftState() = default;
    constexpr TShiftState(std::initializer_list<TShiftFlag> flags)
    {
        for (TShiftFlag f : flags)
            bits_ |= 1u << f;
    }
    constexpr bool Contains(TShiftFlag flag) const { return bits_ & (1u << flag); }
    constexpr void Include(TShiftFlag flag) { bits_ |= 1u << flag; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr bool operator==(const TShiftState &) const = default;

private:
    unsigned bits_ = 0;
};

namespace zforms {
// The shift state of Qt's modifiers and buttons.
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);
// The control's own Visible flag is off.
bool ExplicitlyHidden(const QWidget *w);
// A caption without its mnemonic marks: "&Aceptar" gives "Aceptar", "&&" one "&".
QString StripMnemonic(const QString &caption);
// Places the aligned children of parent in its contents rectangle.
void ArrangeAligned(QWidget *parent);
void SetAlign(QWidget *control, TAlign align);
TAlign AlignOf(const QWidget *control);
}  // namespace zforms

// Raises an event that Qt's event loop called for: an exception in the handler
// goes to the application's default handler and stops there.
template <class Handler, class... Args>
void RaiseEvent(const Handler &handler, Args &&...args)
{
    if (handler)
        Application.Guard([&] { handler(std::forward<Args>(args)...); });
}

// The members every control adds to its Qt widget.
template <class Widget>
class TControlOf : public Widget {
public:
    using Widget::Widget;

    // The control's own flag: true unless it was hidden, whether or not its
    // window shows at the moment.
    bool Visible() const { return !zforms::ExplicitlyHidden(this); }
    void SetVisible(bool visible) { this->setVisible(visible); }
    // The control's own flag, whatever its parents'.
    bool Enabled() const { return !this->testAttribute(Qt::WA_Disabled); }
    void SetEnabled(bool enabled) { this->setEnabled(enabled); }
    void SetFocus() { this->setFocus(Qt::OtherFocusReason); }
    bool Focused() const { return this->hasFocus(); }
    TAlign Align() const { return zforms::AlignOf(this); }
    void SetAlign(TAlign align) { zforms::SetAlign(this, align); }
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int context) { helpContext_ = context; }

private:
    int helpContext_ = 0;
};
