/*
 * Exercises a tree view whose nodes are reached both as a hierarchy and by a flat index, and whose
 * selection can change from code or from the user. The fixture's two handlers log each attempt and
 * can be told, through a node pointer, to refuse it or to throw before or after the change. Tests
 * compare the log with the selection left behind, which shows where in the sequence the change
 * takes place.
 */
#include "FormsTestSupport.h"

#include "forms/ComCtrls.h"
#include "forms/Menus.h"
#include "rtl/Exceptions.h"

#include <QStringList>

namespace {

// A     B     C
//  A1    B1
//   A1a
//  A2
class TreeViewTest : public FormsTest {
protected:
    // Add puts a node at the end of its first argument's level, and at the top level for null,
    // while AddChild goes one level down. So Add(a1, "A2") makes A2 a child of A, and Add(a, "B")
    // makes B a top node.
    void SetUp() override
    {
        tree = new TTreeView(&form);
        tree->setGeometry(0, 0, 300, 200);
        TTreeNodes &n = tree->Items();
        a = n.Add(nullptr, QStringLiteral("A"));
        a1 = n.AddChild(a, QStringLiteral("A1"));
        a1a = n.AddChild(a1, QStringLiteral("A1a"));
        a2 = n.Add(a1, QStringLiteral("A2"));
        b = n.Add(a, QStringLiteral("B"));
        b1 = n.AddChildObject(b, QStringLiteral("B1"), &payload);
        c = n.Add(nullptr, QStringLiteral("C"));
        tree->OnChanging = [this](TObject *, TTreeNode *node, bool &allow) {
            // Logged before the refusal and the throw below, so a rejected attempt still leaves
            // its entry. Selected() is read here to show that it still names the old node.
            log << QStringLiteral("changing %1 -> %2").arg(textOf(tree->Selected()), textOf(node));
            if (node == refused)
                allow = false;
            if (node == failing)
                throw Exception(QStringLiteral("falla antes"));
        };
        tree->OnChange = [this](TObject *, TTreeNode *node) {
            // Selected() already names the new node at this point, so both parts of the entry
            // should agree, as in "change B1 (B1)".
            log << QStringLiteral("change %1 (%2)").arg(textOf(node), textOf(tree->Selected()));
            if (node == failingAfter)
                throw Exception(QStringLiteral("falla después"));
        };
    }

    // Gives "-" for a null node, which is how the log shows that nothing was selected.
    static QString textOf(const TTreeNode *node) { return node ? node->Text() : QStringLiteral("-"); }

    QStringList flatTexts() const
    {
        QStringList texts;
        for (int i = 0; i < tree->Items().Count(); ++i)
            texts << tree->Items().GetNodeFromIndex(i)->Text();
        return texts;
    }

    TTestForm form;
    TTreeView *tree = nullptr;
    TTreeNode *a, *a1, *a1a, *a2, *b, *b1, *c;
    // Each of these three picks the node at which a handler misbehaves; a test sets one just
    // before the selection it is meant to disturb.
    TTreeNode *refused = nullptr;
    TTreeNode *failing = nullptr;
    TTreeNode *failingAfter = nullptr;
    int payload = 7;
    QStringList log;
};

// The flat index walks parent before children and ignores whether nodes are expanded: A is 0, A1
// is 1, A1a is 2, A2 is 3 and C is 6. Valid indexes run from 0 to Count() - 1, so both 7 and -1
// raise EListError.
TEST_F(TreeViewTest, FlatOrderCountsCollapsedNodes)
{
    const QStringList expected{"A", "A1", "A1a", "A2", "B", "B1", "C"};
    EXPECT_EQ(tree->Items().Count(), 7);
    EXPECT_FALSE(a->Expanded());
    EXPECT_EQ(flatTexts(), expected);
    // Expands A without its descendants; FullExpand then opens A1 as well.
    a->Expand(false);
    EXPECT_EQ(flatTexts(), expected);
    tree->FullExpand();
    EXPECT_TRUE(a1->Expanded());
    EXPECT_EQ(flatTexts(), expected);

    QStringList walked;
    for (TTreeNode *n = tree->Items().GetFirstNode(); n; n = n->GetNext())
        walked << n->Text();
    EXPECT_EQ(walked, expected);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(tree->Items().GetNodeFromIndex(i)->AbsoluteIndex(), i);
    EXPECT_THROW(tree->Items().GetNodeFromIndex(7), EListError);
    EXPECT_THROW(tree->Items().GetNodeFromIndex(-1), EListError);
}

TEST_F(TreeViewTest, NodesKnowTheirPlace)
{
    EXPECT_EQ(a1a->Parent(), a1);
    // Levels count from 0 at the top: A is 0, A1 is 1, A1a is 2.
    EXPECT_EQ(a1a->Level(), 2);
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(a->Count(), 2);
    EXPECT_EQ(a->Item(1), a2);
    EXPECT_EQ(a2->Index(), 1);
    EXPECT_EQ(a1->getNextSibling(), a2);
    EXPECT_EQ(b->getPrevSibling(), a);
    EXPECT_EQ(b1->Data(), &payload);
    EXPECT_EQ(tree->Items().TopCount(), 3);
    EXPECT_EQ(a1->TreeView(), tree);
    // A node added after the flat order was read takes its place in it.
    tree->Items().AddChild(b1, QStringLiteral("B1a"));
    // B1a lands between B1 and C and moves C from 6 to 7, so an order worked out earlier must not
    // be reused after an insertion.
    EXPECT_EQ(flatTexts(), (QStringList{"A", "A1", "A1a", "A2", "B", "B1", "B1a", "C"}));
}

// Selecting the current node again raises nothing, so three calls give two pairs of events. A
// refusal leaves the "changing" entry without its "change" and keeps the old selection.
TEST_F(TreeViewTest, SelectedFromCodeRaisesChangingBeforeAndChangeAfter)
{
    tree->SetSelected(b1);
    tree->SetSelected(b1);  // already selected: nothing
    tree->SetSelected(a1a);
    EXPECT_EQ(tree->Selected(), a1a);
    EXPECT_TRUE(a1a->Selected());
    EXPECT_EQ(tree->NodeOf(tree->currentIndex()), a1a);
    EXPECT_EQ(log, (QStringList{"changing - -> B1", "change B1 (B1)", "changing B1 -> A1a", "change A1a (A1a)"}));

    log.clear();
    refused = c;
    tree->SetSelected(c);
    EXPECT_EQ(tree->Selected(), a1a);
    EXPECT_EQ(log, QStringList{"changing A1a -> C"});
}

// A throw before the change leaves the selection as it was, here empty; a throw after it leaves
// the new node selected. Both reach the caller, so the presenter has nothing to show.
TEST_F(TreeViewTest, SelectedFromCodeLetsHandlerExceptionsReachTheCaller)
{
    failing = b;
    EXPECT_THROW(tree->SetSelected(b), Exception);
    EXPECT_EQ(tree->Selected(), nullptr);
    failingAfter = c;
    EXPECT_THROW(tree->SetSelected(c), Exception);
    EXPECT_EQ(tree->Selected(), c);
    EXPECT_TRUE(presenter.Messages.empty());
}

// Keys and clicks raise the events in the same order as SetSelected does, but an exception from a
// handler goes to the presenter, since no caller of the test's own could catch it.
TEST_F(TreeViewTest, UserSelectionRaisesTheSameEventsInsideTheGuard)
{
    ASSERT_TRUE(ShowActive(form));
    tree->SetFocus();
    tree->SetSelected(a);
    log.clear();

    QTest::keyClick(tree, Qt::Key_Down);  // A is collapsed: the next row is B
    EXPECT_EQ(tree->Selected(), b);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(tree->IndexOf(c)).center());
    EXPECT_EQ(tree->Selected(), c);
    EXPECT_EQ(log, (QStringList{"changing A -> B", "change B (B)", "changing B -> C", "change C (C)"}));

    log.clear();
    refused = b;
    QTest::keyClick(tree, Qt::Key_Up);
    EXPECT_EQ(tree->Selected(), c);
    EXPECT_EQ(tree->NodeOf(tree->currentIndex()), c);
    // A refusal must put back the view's current index and its highlighted row as well as
    // Selected(), or the screen would show B while the code still works on C.
    EXPECT_EQ(tree->selectionModel()->selectedIndexes(), QModelIndexList{tree->IndexOf(c)});

    failingAfter = a;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(tree->IndexOf(a)).center());
    EXPECT_EQ(tree->Selected(), a);
    EXPECT_EQ(presenter.Texts(), QStringList{QString::fromUtf8("falla después")});
}

TEST_F(TreeViewTest, ClearingLeavesNothingSelectedWithoutEvents)
{
    tree->SetSelected(b);
    log.clear();
    tree->Items().Clear();
    EXPECT_EQ(tree->Items().Count(), 0);
    EXPECT_EQ(tree->Selected(), nullptr);
    EXPECT_EQ(tree->Items().GetFirstNode(), nullptr);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(tree->model()->rowCount(QModelIndex()), 0);
}

// 7 nodes, D and its 1000 children make 1008. D takes index 7, so its children fill 8 to 1007 and
// the last one, "999", is at 1007.
TEST_F(TreeViewTest, BulkBuildingKeepsTheSelectionAndTellsTheViewOnce)
{
    tree->SetSelected(a2);
    log.clear();
    int resets = 0;
    // A model reset makes a Qt view drop its current index and selection, so a2 has to be put back
    // after it, and without raising the selection events.
    QObject::connect(tree->model(), &QAbstractItemModel::modelReset, tree, [&] { ++resets; });
    tree->Items().BeginUpdate();
    TTreeNode *top = tree->Items().Add(nullptr, QStringLiteral("D"));
    for (int i = 0; i < 1000; ++i)
        tree->Items().AddChild(top, QString::number(i));
    tree->Items().EndUpdate();

    EXPECT_EQ(resets, 1);
    EXPECT_EQ(tree->Items().Count(), 1008);
    EXPECT_EQ(tree->Selected(), a2);
    EXPECT_EQ(tree->NodeOf(tree->currentIndex()), a2);
    EXPECT_EQ(tree->model()->rowCount(tree->IndexOf(top)), 1000);
    EXPECT_EQ(tree->Items().GetNodeFromIndex(1007)->Text(), QStringLiteral("999"));
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(TreeViewTest, ReadOnlyIndentImagesAndPopup)
{
    tree->SetReadOnly(true);
    EXPECT_EQ(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(tree->model()->flags(tree->IndexOf(a)).testFlag(Qt::ItemIsEditable));
    tree->SetIndent(19);
    EXPECT_EQ(tree->Indent(), 19);

    TImageList images;
    QPixmap leaf(16, 16);
    leaf.fill(Qt::green);
    images.Add(leaf);
    tree->SetImages(&images);
    a->SetImageIndex(0);
    EXPECT_FALSE(tree->model()->data(tree->IndexOf(a), Qt::DecorationRole).value<QIcon>().isNull());
    // B has no image index, so the model gives no decoration even though an image list is set.
    EXPECT_FALSE(tree->model()->data(tree->IndexOf(b), Qt::DecorationRole).isValid());
    // The image list is a local that dies before the tree does, so it is detached first; the popup
    // menu below is detached for the same reason.
    tree->SetImages(nullptr);

    TPopupMenu menu(&form);
    tree->SetPopupMenu(&menu);
    EXPECT_EQ(tree->PopupMenu(), &menu);
    EXPECT_EQ(tree->contextMenuPolicy(), Qt::CustomContextMenu);
    tree->SetPopupMenu(nullptr);
}

}  // namespace
