#include "forms/ComCtrls.h"

#include "forms/Menus.h"
#include "rtl/Exceptions.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>

namespace zforms {

class TreeModel : public QAbstractItemModel {
public:
    TreeModel(TTreeView &tree, QObject *parent) : QAbstractItemModel(parent), tree_(tree) {}

    const std::vector<TTreeNode *> &childrenOf(const QModelIndex &parent) const
    {
        if (!parent.isValid())
            return tree_.Items().roots_;
        return static_cast<TTreeNode *>(parent.internalPointer())->children_;
    }

    QModelIndex index(int row, int column, const QModelIndex &parent) const override
    {
        if (column != 0 || row < 0)
            return {};
        const auto &list = childrenOf(parent);
        if (size_t(row) >= list.size())
            return {};
        return createIndex(row, 0, list[size_t(row)]);
    }

    QModelIndex parent(const QModelIndex &child) const override
    {
        if (!child.isValid())
            return {};
        TTreeNode *p = static_cast<TTreeNode *>(child.internalPointer())->parent_;
        return p ? createIndex(p->index_, 0, p) : QModelIndex();
    }

    int rowCount(const QModelIndex &parent) const override
    {
        if (parent.column() > 0)
            return 0;
        return int(childrenOf(parent).size());
    }

    int columnCount(const QModelIndex &) const override { return 1; }

    bool hasChildren(const QModelIndex &parent) const override
    {
        return parent.column() <= 0 && !childrenOf(parent).empty();
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        const auto *node = static_cast<const TTreeNode *>(index.internalPointer());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return node->text_;
        case Qt::DecorationRole:
            return iconOf(node->imageIndex_, node->selectedIndex_);
        default:
            return {};
        }
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (!index.isValid() || role != Qt::EditRole || tree_.ReadOnly())
            return false;
        static_cast<TTreeNode *>(index.internalPointer())->text_ = value.toString();
        emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (!tree_.ReadOnly())
            f |= Qt::ItemIsEditable;
        return f;
    }

    void nodeChanged(TTreeNode *node)
    {
        if (tree_.Items().updateCount_ > 0)
            return;
        const QModelIndex i = createIndex(node->index_, 0, node);
        emit dataChanged(i, i);
    }

    void beginAdd(TTreeNode *parent, int row)
    {
        beginInsertRows(parent ? createIndex(parent->index_, 0, parent) : QModelIndex(), row, row);
    }
    void endAdd() { endInsertRows(); }
    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }

    void imagesChanged()
    {
        icons_.clear();
        if (rowCount(QModelIndex()) > 0)
            emit dataChanged(index(0, 0, QModelIndex()), index(rowCount(QModelIndex()) - 1, 0, QModelIndex()),
                             {Qt::DecorationRole});
    }

    QModelIndex indexOf(const TTreeNode *node) const
    {
        return node ? createIndex(node->index_, 0, const_cast<TTreeNode *>(node)) : QModelIndex();
    }

private:
    QVariant iconOf(int imageIndex, int selectedIndex) const
    {
        TImageList *images = tree_.Images();
        if (!images || imageIndex < 0 || imageIndex >= images->Count())
            return {};
        const quint64 key = (quint64(quint32(imageIndex)) << 32) | quint32(selectedIndex);
        auto it = icons_.find(key);
        if (it == icons_.end()) {
            QIcon icon(images->Image(imageIndex));
            if (selectedIndex >= 0 && selectedIndex < images->Count())
                icon.addPixmap(images->Image(selectedIndex), QIcon::Selected);
            it = icons_.insert(key, icon);
        }
        return *it;
    }

    TTreeView &tree_;
    mutable QHash<quint64, QIcon> icons_;
};

// The view's own selection requests pass through the tree, which asks
// OnChanging and raises OnChange; what the view would select besides the
// current node is ignored.
class TreeSelection : public QItemSelectionModel {
public:
    TreeSelection(TTreeView &tree, QAbstractItemModel *model) : QItemSelectionModel(model, &tree), tree_(tree) {}

    using QItemSelectionModel::select;

    void setCurrentIndex(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override
    {
        if (tree_.bypass_) {
            QItemSelectionModel::setCurrentIndex(index, command);
            return;
        }
        TTreeNode *node = tree_.NodeOf(index);
        if (!node)
            return;
        tree_.requestSelect(node, true);
    }

    void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override
    {
        if (tree_.bypass_)
            QItemSelectionModel::select(selection, command);
    }

private:
    TTreeView &tree_;
};

}  // namespace zforms

// Nodes

TTreeView *TTreeNode::TreeView() const
{
    return &owner_->Owner();
}

void TTreeNode::SetText(const QString &text)
{
    text_ = text;
    owner_->owner_.model_->nodeChanged(this);
}

TTreeNode *TTreeNode::Item(int index) const
{
    CheckListIndex(index, Count());
    return children_[size_t(index)];
}

TTreeNode *TTreeNode::getNextSibling() const
{
    const auto &list = parent_ ? parent_->children_ : owner_->roots_;
    return size_t(index_ + 1) < list.size() ? list[size_t(index_ + 1)] : nullptr;
}

TTreeNode *TTreeNode::getPrevSibling() const
{
    const auto &list = parent_ ? parent_->children_ : owner_->roots_;
    return index_ > 0 ? list[size_t(index_ - 1)] : nullptr;
}

TTreeNode *TTreeNode::GetNext() const
{
    if (!children_.empty())
        return children_.front();
    for (const TTreeNode *n = this; n; n = n->parent_)
        if (TTreeNode *s = n->getNextSibling())
            return s;
    return nullptr;
}

int TTreeNode::AbsoluteIndex() const
{
    owner_->buildFlat();
    return absoluteIndex_;
}

int TTreeNode::Level() const
{
    int level = 0;
    for (const TTreeNode *p = parent_; p; p = p->parent_)
        ++level;
    return level;
}

bool TTreeNode::Expanded() const
{
    return TreeView()->isExpanded(TreeView()->IndexOf(this));
}

void TTreeNode::SetExpanded(bool expanded)
{
    TreeView()->setExpanded(TreeView()->IndexOf(this), expanded);
}

void TTreeNode::Expand(bool recurse)
{
    SetExpanded(true);
    if (recurse)
        for (TTreeNode *c : children_)
            c->Expand(true);
}

void TTreeNode::Collapse(bool recurse)
{
    SetExpanded(false);
    if (recurse)
        for (TTreeNode *c : children_)
            c->Collapse(true);
}

void TTreeNode::MakeVisible()
{
    TreeView()->scrollTo(TreeView()->IndexOf(this));
}

bool TTreeNode::Selected() const
{
    return TreeView()->Selected() == this;
}

void TTreeNode::SetImageIndex(int index)
{
    imageIndex_ = index;
    owner_->owner_.model_->nodeChanged(this);
}

void TTreeNode::SetSelectedIndex(int index)
{
    selectedIndex_ = index;
    owner_->owner_.model_->nodeChanged(this);
}

// Node store

TTreeNodes::TTreeNodes(TTreeView &owner) : owner_(owner) {}

TTreeNodes::~TTreeNodes() = default;

void TTreeNodes::BeginUpdate()
{
    if (updateCount_++ == 0)
        owner_.model_->beginReset();
}

void TTreeNodes::EndUpdate()
{
    if (updateCount_ == 0 || --updateCount_ > 0)
        return;
    owner_.model_->endReset();
    owner_.showSelection();
}

void TTreeNodes::Clear()
{
    BeginUpdate();
    owner_.selected_ = nullptr;
    roots_.clear();
    flat_.clear();
    nodes_.clear();
    flatValid_ = true;
    ++generation_;
    EndUpdate();
}

TTreeNode *TTreeNodes::insert(TTreeNode *parent, QString text, void *data)
{
    auto &list = parent ? parent->children_ : roots_;
    const int row = int(list.size());
    const bool notify = updateCount_ == 0;
    if (notify)
        owner_.model_->beginAdd(parent, row);
    TTreeNode &node = nodes_.emplace_back(this, parent, std::move(text), data, row);
    list.push_back(&node);
    flatValid_ = false;
    if (notify)
        owner_.model_->endAdd();
    return &node;
}

TTreeNode *TTreeNodes::Add(TTreeNode *sibling, const QString &text)
{
    return insert(sibling ? sibling->parent_ : nullptr, text, nullptr);
}

TTreeNode *TTreeNodes::AddObject(TTreeNode *sibling, const QString &text, void *data)
{
    return insert(sibling ? sibling->parent_ : nullptr, text, data);
}

TTreeNode *TTreeNodes::AddChild(TTreeNode *parent, const QString &text)
{
    return insert(parent, text, nullptr);
}

TTreeNode *TTreeNodes::AddChildObject(TTreeNode *parent, QString text, void *data)
{
    return insert(parent, std::move(text), data);
}

TTreeNode *TTreeNodes::Top(int index) const
{
    CheckListIndex(index, TopCount());
    return roots_[size_t(index)];
}

void TTreeNodes::buildFlat() const
{
    if (flatValid_)
        return;
    flat_.clear();
    flat_.reserve(nodes_.size());
    std::vector<TTreeNode *> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        TTreeNode *n = stack.back();
        stack.pop_back();
        n->absoluteIndex_ = int(flat_.size());
        flat_.push_back(n);
        stack.insert(stack.end(), n->children_.rbegin(), n->children_.rend());
    }
    flatValid_ = true;
}

TTreeNode *TTreeNodes::GetNodeFromIndex(int index) const
{
    CheckListIndex(index, Count());
    buildFlat();
    return flat_[size_t(index)];
}

// View

TTreeView::TTreeView(QWidget *parent) : TControlOf<QTreeView>(parent), items_(std::make_unique<TTreeNodes>(*this))
{
    model_ = new zforms::TreeModel(*this, this);
    QTreeView::setModel(model_);
    selection_ = new zforms::TreeSelection(*this, model_);
    QItemSelectionModel *initial = selectionModel();
    setSelectionModel(selection_);
    delete initial;
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIndentation(19);
    SetReadOnly(false);
}

TTreeView::~TTreeView()
{
    QTreeView::setModel(nullptr);
    delete selection_;
    delete model_;
}

QModelIndex TTreeView::IndexOf(const TTreeNode *node) const
{
    return model_->indexOf(node);
}

TTreeNode *TTreeView::NodeOf(const QModelIndex &index) const
{
    return index.isValid() && index.model() == model_ ? static_cast<TTreeNode *>(index.internalPointer()) : nullptr;
}

void TTreeView::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
}

void TTreeView::SetPopupMenu(TPopupMenu *menu)
{
    if (popupMenu_)
        popupMenu_->DetachFrom(this);
    popupMenu_ = menu;
    if (menu)
        menu->AttachTo(this);
}

void TTreeView::SetImages(TImageList *images)
{
    if (images_)
        disconnect(images_, nullptr, this, nullptr);
    images_ = images;
    if (images) {
        setIconSize(QSize(images->Width(), images->Height()));
        connect(images, &TImageList::Changed, this, [this] {
            if (images_)
                setIconSize(QSize(images_->Width(), images_->Height()));
            model_->imagesChanged();
        });
    }
    model_->imagesChanged();
}

void TTreeView::FullExpand()
{
    expandAll();
}

void TTreeView::FullCollapse()
{
    collapseAll();
}

TTreeNode *TTreeView::GetNodeAt(int X, int Y) const
{
    return NodeOf(indexAt(QPoint(X, Y)));
}

bool TTreeView::CanChange(TTreeNode *node)
{
    bool allow = true;
    if (OnChanging)
        OnChanging(this, node, allow);
    return allow;
}

void TTreeView::Change(TTreeNode *node)
{
    if (OnChange)
        OnChange(this, node);
}

void TTreeView::SetSelected(TTreeNode *node)
{
    requestSelect(node, false);
}

void TTreeView::requestSelect(TTreeNode *node, bool byUser)
{
    if (node == selected_) {
        showSelection();
        return;
    }
    const unsigned generation = items_->generation_;
    bool allow = true;
    if (byUser)
        Application.Guard([&] { allow = CanChange(node); });
    else
        allow = CanChange(node);
    // A handler that cleared the nodes leaves nothing to select.
    if (!allow || generation != items_->generation_)
        return;
    selected_ = node;
    showSelection();
    if (byUser)
        Application.Guard([&] { Change(node); });
    else
        Change(node);
}

void TTreeView::showSelection()
{
    if (items_->updateCount_ > 0)
        return;
    bypass_ = true;
    const QModelIndex index = IndexOf(selected_);
    if (index.isValid()) {
        selection_->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        scrollTo(index);
    } else {
        selection_->clear();
    }
    bypass_ = false;
}
