#pragma once
// Menus: items with captions (the & marks the mnemonic, "-" is a separator)
// and shortcuts in the platform's code (a virtual-key code plus scShift,
// scCtrl, scAlt: Ins is 45, Ctrl+Ins 16429), popup menus and main menus.

#include "forms/StdCtrls.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <memory>
#include <vector>

using TShortCut = quint16;
inline constexpr TShortCut scNone = 0;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;

// Virtual-key codes.
inline constexpr quint16 VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_ESCAPE = 0x1B, VK_SPACE = 0x20,
                         VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26,
                         VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_F1 = 0x70;

// The shortcut of a virtual-key code with shift keys.
TShortCut ShortCut(quint16 key, TShiftState shift);

namespace zforms {
// The Qt key sequence of a shortcut; empty for scNone or a code Qt lacks.
QKeySequence KeySequenceOf(TShortCut shortCut);
// The shortcut of a key sequence of one key (the inverse of KeySequenceOf);
// scNone for any other.
TShortCut ShortCutOf(const QKeySequence &keys);
}  // namespace zforms

class TMenuItem;
class TPopupMenu;

namespace zforms {
// Menus designed in a .ui file: uic makes each <action> a plain QAction and
// each submenu a QMenu. TakeMenuItem puts an item of the same name, parent,
// caption (a text "-" is a separator), shortcut, check, enabled and visible
// state in the designed action's place in every widget that holds it, frees
// the action and points designed at the item.
TMenuItem *TakeMenuItem(QAction *&designed);
// The same for a designed submenu, whose actions have been taken: an item
// captioned with its title, holding its items, in the place of its menu
// action; designed is left null.
TMenuItem *TakeSubmenu(QMenu *&designed);
}  // namespace zforms

// A menu item. Its OnClick runs when it is chosen, or when its shortcut is
// pressed while it is enabled and its menu's control (popup) or window (main
// menu) has the focus. Items added to an item make it a submenu.
class TMenuItem : public QAction {
    Q_OBJECT
public:
    explicit TMenuItem(QObject *parent = nullptr);
    ~TMenuItem() override;

    QString Caption() const { return caption_; }
    void SetCaption(const QString &caption);
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut shortCut);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled) { setEnabled(enabled); }
    bool Visible() const { return isVisible(); }
    void SetVisible(bool visible) { setVisible(visible); }
    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked);

    void Add(TMenuItem *item);
    int Count() const { return int(items_.size()); }
    TMenuItem *Items(int index) const;
    TMenuItem *Parent() const { return parentItem_; }

    // What choosing the item does, from code: exceptions reach the caller.
    virtual void Click();

    TNotifyEvent OnClick;

private:
    QString caption_;
    TShortCut shortCut_ = scNone;
    std::vector<TMenuItem *> items_;
    TMenuItem *parentItem_ = nullptr;
    std::unique_ptr<QMenu> subMenu_;
};

// A context menu. OnPopup runs before it shows (the place to enable and
// disable its items). A control whose PopupMenu it is opens it on a right
// click or the menu key, and its items' shortcuts work while that control or
// one of its children has the focus. Its items are the menu items among its
// actions, however they were added.
class TPopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit TPopupMenu(QWidget *parent = nullptr);
    ~TPopupMenu() override;

    void Add(TMenuItem *item);
    int Count() const;
    TMenuItem *Items(int index) const;

    // Shows the menu at a screen position; OnPopup runs first.
    void Popup(int X, int Y);
    // The control that opened the menu last.
    QWidget *PopupComponent() const { return popupComponent_; }

    // Makes this the popup menu of control.
    void AttachTo(QWidget *control);
    void DetachFrom(QWidget *control);

    TNotifyEvent OnPopup;

protected:
    // Raises OnPopup.
    virtual void DoPopup();
    void actionEvent(QActionEvent *event) override;

private:
    std::vector<QPointer<QWidget>> controls_;
    QPointer<QWidget> popupComponent_;
};

// A window's menu bar; its items, usually submenus, are the menu items among
// its actions.
class TMainMenu : public QMenuBar {
    Q_OBJECT
public:
    explicit TMainMenu(QWidget *parent = nullptr);
    ~TMainMenu() override;

    void Add(TMenuItem *item);
    int Count() const;
    TMenuItem *Items(int index) const;
};
