#include "forms/Menus.h"

#include "rtl/Exceptions.h"

#include <QAbstractScrollArea>
#include <QActionEvent>

namespace {

Qt::Key qtKeyOf(quint16 vk)
{
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return Qt::Key(vk);
    if (vk >= 0x60 && vk <= 0x69)
        return Qt::Key(Qt::Key_0 + (vk - 0x60));
    if (vk >= VK_F1 && vk < VK_F1 + 24)
        return Qt::Key(Qt::Key_F1 + (vk - VK_F1));
    switch (vk) {
    case VK_BACK:
        return Qt::Key_Backspace;
    case VK_TAB:
        return Qt::Key_Tab;
    case VK_RETURN:
        return Qt::Key_Return;
    case VK_ESCAPE:
        return Qt::Key_Escape;
    case VK_SPACE:
        return Qt::Key_Space;
    case VK_PRIOR:
        return Qt::Key_PageUp;
    case VK_NEXT:
        return Qt::Key_PageDown;
    case VK_END:
        return Qt::Key_End;
    case VK_HOME:
        return Qt::Key_Home;
    case VK_LEFT:
        return Qt::Key_Left;
    case VK_UP:
        return Qt::Key_Up;
    case VK_RIGHT:
        return Qt::Key_Right;
    case VK_DOWN:
        return Qt::Key_Down;
    case VK_INSERT:
        return Qt::Key_Insert;
    case VK_DELETE:
        return Qt::Key_Delete;
    case 0x6A:
        return Qt::Key_Asterisk;
    case 0x6B:
        return Qt::Key_Plus;
    case 0x6D:
        return Qt::Key_Minus;
    case 0x6E:
        return Qt::Key_Period;
    case 0x6F:
        return Qt::Key_Slash;
    default:
        return Qt::Key_unknown;
    }
}

}  // namespace

TShortCut ShortCut(quint16 key, TShiftState shift)
{
    TShortCut result = key & 0xff;
    if (shift.Contains(ssShift))
        result |= scShift;
    if (shift.Contains(ssCtrl))
        result |= scCtrl;
    if (shift.Contains(ssAlt))
        result |= scAlt;
    return result;
}

namespace zforms {

QKeySequence KeySequenceOf(TShortCut shortCut)
{
    const Qt::Key key = qtKeyOf(shortCut & 0xff);
    if (shortCut == scNone || key == Qt::Key_unknown)
        return {};
    Qt::KeyboardModifiers modifiers;
    if (shortCut & scShift)
        modifiers |= Qt::ShiftModifier;
    if (shortCut & scCtrl)
        modifiers |= Qt::ControlModifier;
    if (shortCut & scAlt)
        modifiers |= Qt::AltModifier;
    const quint16 vk = shortCut & 0xff;
    if (vk >= 0x60 && vk <= 0x6F)
        modifiers |= Qt::KeypadModifier;
    return QKeySequence(QKeyCombination(modifiers, key));
}

TShortCut ShortCutOf(const QKeySequence &keys)
{
    if (keys.count() != 1)
        return scNone;
    const Qt::KeyboardModifiers modifiers = keys[0].keyboardModifiers();
    TShortCut shift = scNone;
    if (modifiers & Qt::ShiftModifier)
        shift |= scShift;
    if (modifiers & Qt::ControlModifier)
        shift |= scCtrl;
    if (modifiers & Qt::AltModifier)
        shift |= scAlt;
    for (quint16 vk = 1; vk <= 0xff; ++vk)
        if (KeySequenceOf(TShortCut(vk | shift)) == keys)
            return TShortCut(vk | shift);
    return scNone;
}

TMenuItem *TakeMenuItem(QAction *&designed)
{
    auto *item = new TMenuItem(designed->parent());
    item->setObjectName(designed->objectName());
    item->SetCaption(designed->text());
    item->SetShortCut(ShortCutOf(designed->shortcut()));
    if (designed->isCheckable())
        item->SetChecked(designed->isChecked());
    item->SetEnabled(designed->isEnabled());
    item->SetVisible(designed->isVisible());
    for (QObject *holder : designed->associatedObjects())
        if (auto *widget = qobject_cast<QWidget *>(holder))
            widget->insertAction(designed, item);
    delete designed;
    designed = item;
    return item;
}

TMenuItem *TakeSubmenu(QMenu *&designed)
{
    auto *item = new TMenuItem(designed->parentWidget() ? designed->parentWidget()->window() : nullptr);
    item->setObjectName(designed->objectName());
    item->SetCaption(designed->title());
    item->SetEnabled(designed->menuAction()->isEnabled());
    item->SetVisible(designed->menuAction()->isVisible());
    for (QAction *action : designed->actions())
        if (auto *child = qobject_cast<TMenuItem *>(action))
            item->Add(child);
    QAction *place = designed->menuAction();
    for (QObject *holder : place->associatedObjects())
        if (auto *widget = qobject_cast<QWidget *>(holder); widget && widget != designed)
            widget->insertAction(place, item);
    delete designed;
    designed = nullptr;
    return item;
}

}  // namespace zforms

TMenuItem::TMenuItem(QObject *parent) : QAction(parent)
{
    connect(this, &QAction::triggered, this, [this] { Application.Guard([this] { Click(); }); });
}

TMenuItem::~TMenuItem()
{
    if (subMenu_)
        setMenu(static_cast<QMenu *>(nullptr));
}

void TMenuItem::SetCaption(const QString &caption)
{
    caption_ = caption;
    // A separator is drawn as a line; styles would draw a text beside it.
    const bool separator = caption == QStringLiteral("-");
    setSeparator(separator);
    setText(separator ? QString() : caption);
}

void TMenuItem::SetShortCut(TShortCut shortCut)
{
    shortCut_ = shortCut;
    setShortcut(zforms::KeySequenceOf(shortCut));
}

void TMenuItem::SetChecked(bool checked)
{
    setCheckable(true);
    setChecked(checked);
}

void TMenuItem::Add(TMenuItem *item)
{
    if (!subMenu_) {
        subMenu_ = std::make_unique<QMenu>();
        setMenu(subMenu_.get());
    }
    item->parentItem_ = this;
    items_.push_back(item);
    subMenu_->addAction(item);
}

TMenuItem *TMenuItem::Items(int index) const
{
    CheckListIndex(index, Count());
    return items_[size_t(index)];
}

void TMenuItem::Click()
{
    if (OnClick)
        OnClick(this);
}

TPopupMenu::TPopupMenu(QWidget *parent) : QMenu(parent)
{
    connect(this, &QMenu::aboutToShow, this, [this] { Application.Guard([this] { DoPopup(); }); });
}

TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::Add(TMenuItem *item)
{
    addAction(item);
}

namespace {

// The menu items among a menu's actions, in order.
QList<TMenuItem *> itemsOf(const QWidget *menu)
{
    QList<TMenuItem *> items;
    for (QAction *action : menu->actions())
        if (auto *item = qobject_cast<TMenuItem *>(action))
            items << item;
    return items;
}

TMenuItem *itemAt(const QWidget *menu, int index)
{
    const QList<TMenuItem *> items = itemsOf(menu);
    CheckListIndex(index, items.size());
    return items[index];
}

}  // namespace

int TPopupMenu::Count() const
{
    return int(itemsOf(this).size());
}

TMenuItem *TPopupMenu::Items(int index) const
{
    return itemAt(this, index);
}

void TPopupMenu::actionEvent(QActionEvent *event)
{
    QMenu::actionEvent(event);
    auto *item = qobject_cast<TMenuItem *>(event->action());
    if (!item || event->type() != QEvent::ActionAdded)
        return;
    item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    for (const QPointer<QWidget> &c : controls_)
        if (c)
            c->addAction(item);
}

void TPopupMenu::DoPopup()
{
    if (OnPopup)
        OnPopup(this);
}

void TPopupMenu::Popup(int X, int Y)
{
    popup(QPoint(X, Y));
}

void TPopupMenu::AttachTo(QWidget *control)
{
    if (!control)
        return;
    controls_.emplace_back(control);
    for (TMenuItem *item : itemsOf(this))
        control->addAction(item);
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(control, &QWidget::customContextMenuRequested, this, [this, control](const QPoint &pos) {
        // A scroll area reports the position on its viewport.
        QWidget *origin = control;
        if (auto *area = qobject_cast<QAbstractScrollArea *>(control))
            origin = area->viewport();
        popupComponent_ = control;
        const QPoint at = origin->mapToGlobal(pos);
        Popup(at.x(), at.y());
    });
}

void TPopupMenu::DetachFrom(QWidget *control)
{
    if (!control)
        return;
    for (TMenuItem *item : itemsOf(this))
        control->removeAction(item);
    disconnect(control, &QWidget::customContextMenuRequested, this, nullptr);
    control->setContextMenuPolicy(Qt::DefaultContextMenu);
    std::erase_if(controls_, [control](const QPointer<QWidget> &c) { return !c || c == control; });
}

TMainMenu::TMainMenu(QWidget *parent) : QMenuBar(parent) {}

TMainMenu::~TMainMenu() = default;

void TMainMenu::Add(TMenuItem *item)
{
    addAction(item);
}

int TMainMenu::Count() const
{
    return int(itemsOf(this).size());
}

TMenuItem *TMainMenu::Items(int index) const
{
    return itemAt(this, index);
}
