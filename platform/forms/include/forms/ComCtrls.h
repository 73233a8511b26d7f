#pragma once
// The tree view: a QTreeView over a small model of our own nodes. Nodes live
// in one store owned by the tree (no Qt item per node), so building many
// nodes costs one small allocation each; between BeginUpdate and EndUpdate
// the view hears nothing until the end.
//
// Selection: the selected node is the view's current item. Whether the user
// moves it (mouse, keys) or code sets Selected, OnChanging runs first (it may
// refuse the change through AllowChange), then the selection moves, then
// OnChange runs. Setting the node already selected does nothing. Clearing the
// nodes leaves no node selected and raises neither event; adding nodes selects
// none. When the user moves the selection, the handlers run inside the
// application's guard (after an exception in OnChanging the change goes
// ahead); when code sets Selected, their exceptions reach that code.
// Build many nodes between Items().BeginUpdate() and EndUpdate(). Promoted
// widget in .ui files: header "forms/ComCtrls.h", extends QTreeView.

#include "forms/ImgList.h"
#include "forms/Menus.h"
#include "forms/StdCtrls.h"

#include <QPointer>
#include <QTreeView>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class TTreeNodes;
class TTreeView;

namespace zforms {
class TreeModel;
class TreeSelection;
}  // namespace zforms

class TTreeNode {
public:
    QString Text() const { return text_; }
    void SetText(const QString &text);
    void *Data() const { return data_; }
    void SetData(void *data) { data_ = data; }
    TTreeNode *Parent() const { return parent_; }
    TTreeNodes *Owner() const { return owner_; }
    TTreeView *TreeView() const;

    // The children.
    int Count() const { return int(children_.size()); }
    TTreeNode *Item(int index) const;
    bool HasChildren() const { return !children_.empty(); }
    TTreeNode *getFirstChild() const { return children_.empty() ? nullptr : children_.front(); }
    TTreeNode *GetLastChild() const { return children_.empty() ? nullptr : children_.back(); }
    TTreeNode *getNextSibling() const;
    TTreeNode *getPrevSibling() const;
    // The next node in the flat order (see TTreeNodes::GetNodeFromIndex).
    TTreeNode *GetNext() const;

    // The position among its siblings.
    int Index() const { return index_; }
    // The position in the flat order.
    int AbsoluteIndex() const;
    // 0 for a top-level node.
    int Level() const;

    bool Expanded() const;
    void SetExpanded(bool expanded);
    void Expand(bool recurse);
    void Collapse(bool recurse);
    void MakeVisible();
    bool Selected() const;

    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    int SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int index);

    TTreeNode(TTreeNodes *owner, TTreeNode *parent, QString text, void *data, int index)
        : owner_(owner), parent_(parent), text_(std::move(text)), data_(data), index_(index)
    {}
    TTreeNode(const TTreeNode &) = delete;
    TTreeNode &operator=(const TTreeNode &) = delete;

private:
    friend class TTreeNodes;
    friend class zforms::TreeModel;

    TTreeNodes *owner_;
    TTreeNode *parent_;
    QString text_;
    void *data_;
    std::vector<TTreeNode *> children_;
    int index_;
    int imageIndex_ = -1;
    int selectedIndex_ = -1;
    mutable int absoluteIndex_ = -1;
};

// The nodes of a tree view.
class TTreeNodes {
public:
    explicit TTreeNodes(TTreeView &owner);
    ~TTreeNodes();
    TTreeNodes(const TTreeNodes &) = delete;
    TTreeNodes &operator=(const TTreeNodes &) = delete;

    // Every node, at every depth.
    int Count() const { return int(nodes_.size()); }
    // Removes every node; none is selected afterwards.
    void Clear();

    // A node after the last sibling of sibling (a top-level node when
    // sibling is nullptr).
    TTreeNode *Add(TTreeNode *sibling, const QString &text);
    TTreeNode *AddObject(TTreeNode *sibling, const QString &text, void *data);
    // A node after the last child of parent (a top-level node when nullptr).
    TTreeNode *AddChild(TTreeNode *parent, const QString &text);
    // The text is taken over: a caller that moves it in copies nothing.
    TTreeNode *AddChildObject(TTreeNode *parent, QString text, void *data);

    TTreeNode *GetFirstNode() const { return roots_.empty() ? nullptr : roots_.front(); }
    // The node at index in the flat order: index 0 is the first top-level
    // node; each node comes before its children, in their order, and then its
    // next sibling; collapsed nodes count like expanded ones. Raises
    // EListError outside 0..Count-1.
    TTreeNode *GetNodeFromIndex(int index) const;
    TTreeNode *operator[](int index) const { return GetNodeFromIndex(index); }
    // The top-level nodes.
    int TopCount() const { return int(roots_.size()); }
    TTreeNode *Top(int index) const;

    // Between these the view is not told of changes; EndUpdate tells it once.
    void BeginUpdate();
    void EndUpdate();
    TTreeView &Owner() const { return owner_; }
    // Changes each time Clear removes the nodes: whoever keeps node pointers
    // compares it to know that they are gone.
    unsigned Generation() const { return generation_; }

private:
    friend class TTreeNode;
    friend class TTreeView;
    friend class zforms::TreeModel;

    TTreeNode *insert(TTreeNode *parent, QString text, void *data);
    void buildFlat() const;

    TTreeView &owner_;
    std::deque<TTreeNode> nodes_;
    std::vector<TTreeNode *> roots_;
    mutable std::vector<TTreeNode *> flat_;
    mutable bool flatValid_ = true;
    int updateCount_ = 0;
    unsigned generation_ = 0;
};

using TTVChangingEvent = std::function<void(TObject *Sender, TTreeNode *Node, bool &AllowChange)>;
using TTVChangedEvent = std::function<void(TObject *Sender, TTreeNode *Node)>;

class TTreeView : public TControlOf<QTreeView> {
    Q_OBJECT
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int Indent READ Indent WRITE SetIndent)
public:
    explicit TTreeView(QWidget *parent = nullptr);
    ~TTreeView() override;

    TTreeNodes &Items() { return *items_; }
    const TTreeNodes &Items() const { return *items_; }

    TTreeNode *Selected() const { return selected_; }
    // From code: the change's handlers run outside the guard, so their
    // exceptions reach the caller (the selection then stays where it was if
    // OnChanging raised, or moved if OnChange did).
    void SetSelected(TTreeNode *node);

    // No editing of the captions.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    int Indent() const { return indentation(); }
    void SetIndent(int indent) { setIndentation(indent); }
    TPopupMenu *PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu *menu);
    TImageList *Images() const { return images_; }
    void SetImages(TImageList *images);

    void FullExpand();
    void FullCollapse();
    // The node at a point of the view's client area, or nullptr.
    TTreeNode *GetNodeAt(int X, int Y) const;

    QModelIndex IndexOf(const TTreeNode *node) const;
    TTreeNode *NodeOf(const QModelIndex &index) const;

    TTVChangingEvent OnChanging;
    TTVChangedEvent OnChange;

protected:
    // Whether the selection may move to node: raises OnChanging.
    virtual bool CanChange(TTreeNode *node);
    // The selection moved to node: raises OnChange.
    virtual void Change(TTreeNode *node);

private:
    friend class TTreeNodes;
    friend class TTreeNode;
    friend class zforms::TreeSelection;

    // A selection asked for by the user (guarded) or by code.
    void requestSelect(TTreeNode *node, bool byUser);
    void showSelection();

    std::unique_ptr<TTreeNodes> items_;
    zforms::TreeModel *model_ = nullptr;
    zforms::TreeSelection *selection_ = nullptr;
    TTreeNode *selected_ = nullptr;
    bool readOnly_ = false;
    bool bypass_ = false;
    QPointer<TPopupMenu> popupMenu_;
    QPointer<TImageList> images_;
};
