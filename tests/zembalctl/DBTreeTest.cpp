/*
 * Checks a tree that builds its nodes from the key, parent key and caption columns of a dataset,
 * and keeps the selected node and the current row in step. load fills the dataset, Construir turns
 * the rows into nodes, and flat writes the nodes as indented text to compare. The fixture's event
 * handlers write to one log the nodes involved and the row the dataset is on at that moment, so
 * the log shows whether the row moved before the event. Tests that watch later moves alone clear
 * the log or start counting scrolls after Construir.
 */
#include "../forms/FormsTestSupport.h"

#include "ZembalCtl/Zdbtree.h"
#include "data/DBClient.h"
#include "rtl/Exceptions.h"

#include <QStringList>
#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace {

// A row of the node dataset: key, parent key (a null QVariant is null),
// caption.
struct Row {
    QVariant key;
    QVariant parent;
    QString caption;
};

// Turns rows into the column lists that DataPacket takes. The order of values must follow that of
// the columns: key, parent, caption.
void load(TClientDataSet &ds, const std::vector<Row> &rows)
{
    DataPacket p;
    p.columns = {{"rmt_osgar", ftInteger, 0}, {"rmt_ante", ftInteger, 0}, {"nom_nive", ftString, 40}};
    // The three lists exist even without rows, so an empty input gives an open dataset with no
    // rows rather than a closed one.
    QVector<QVariantList> values(3);
    for (const Row &r : rows) {
        values[0].append(r.key);
        values[1].append(r.parent);
        values[2].append(r.caption);
    }
    p.SetValues(values);
    p.rowCount = int(rows.size());
    ds.SetData(p);
}

// The tree in flat order: each node indented by its depth, with its key.
QStringList flat(const TZMDBTree &tree)
{
    QStringList out;
    for (int i = 0; i < tree.Items().Count(); ++i) {
        const TTreeNode *n = tree.Items().GetNodeFromIndex(i);
        // Two blanks per level: A1a with key 3, at level 2, reads "    A1a #3". The key tells
        // apart nodes with equal captions, and the caption nodes with equal keys.
        out << QString(n->Level() * 2, u' ') + n->Text() + QStringLiteral(" #%1").arg(TZMDBTree::KeyOf(n));
    }
    return out;
}

// The dataset, the source and the tree are connected here, but no data is loaded and nothing is
// built. Each test loads its rows and calls Construir itself.
class DBTreeTest : public FormsTest {
protected:
    DBTreeTest()
    {
        ds.setObjectName(QStringLiteral("qryGrafica"));
        source.SetDataSet(&ds);
        tree = new TZMDBTree(&form);
        tree->setGeometry(0, 0, 300, 200);
        tree->SetReadOnly(true);
        tree->SetDataSource(&source);
        tree->SetCampoLlave(QStringLiteral("rmt_osgar"));
        tree->SetCampoBusqueda(QStringLiteral("rmt_ante"));
        tree->SetCampoDespliegue(QStringLiteral("nom_nive"));
        // While this runs, Selected is still the old node and node the one asked for. The entry is
        // written before the refusal or the exception, so failed attempts are logged too.
        tree->OnChanging = [this](TObject *, TTreeNode *node, bool &allow) {
            log << QStringLiteral("changing %1 -> %2 at %3").arg(text(tree->Selected()), text(node), current());
            if (node && node->Text() == refuse)
                allow = false;
            if (node && node->Text() == fail)
                throw Exception(QStringLiteral("falla"));
        };
        tree->OnChange = [this](TObject *, TTreeNode *node) {
            log << QStringLiteral("change %1 at %2").arg(text(node), current());
        };
    }

    // A     B
    //  A1    B1
    //   A1a
    //  A2
    void loadLevels() { load(ds, {{1, 0, "A"}, {2, 1, "A1"}, {3, 2, "A1a"}, {4, 1, "A2"}, {5, 0, "B"}, {6, 5, "B1"}}); }

    // Counts the AfterScroll events from now on.
    void countScrolls()
    {
        // Setting the count back to zero lets a test leave out earlier moves. Where the call
        // stands matters: before Construir, the move made by building is counted too.
        scrolls = 0;
        ds.AfterScroll = [this](TDataSet *) { ++scrolls; };
    }

    // A dash stands for no node here, and for a closed dataset in current, so log entries can be
    // written in either state.
    static QString text(const TTreeNode *node) { return node ? node->Text() : QStringLiteral("-"); }
    // The caption of the dataset's current row.
    QString current() const
    {
        return ds.Active() ? ds.FieldByName(QStringLiteral("nom_nive"))->AsString() : QStringLiteral("-");
    }
    // With repeated keys this is the first node of the key; the others have to be reached by
    // index.
    TTreeNode *node(int key) const { return tree->NodeOfKey(key); }

    // form is declared first and so destroyed last, and the tree parented to it outlives source
    // and ds. The tree has to bear both going away before it.
    TTestForm form;
    TClientDataSet ds;
    TDataSource source;
    TZMDBTree *tree = nullptr;
    QStringList log;
    // refuse and fail hold the caption of the node whose selection OnChanging turns down or
    // answers with an exception.
    QString refuse;
    QString fail;
    int scrolls = 0;
};

// ---------------------------------------------------------------- building

struct BuildCase {
    const char *name;
    std::vector<Row> rows;
    QStringList expected;
};

void PrintTo(const BuildCase &c, std::ostream *os)
{
    *os << c.name;
}

class DBTreeBuild : public DBTreeTest, public ::testing::WithParamInterface<BuildCase> {};

// The node count is compared apart from the text, since no row may be lost, not even one with a
// missing parent, a repeated key or a ring of parents.
TEST_P(DBTreeBuild, OneNodePerRowUnderItsParent)
{
    const BuildCase &c = GetParam();
    load(ds, c.rows);
    tree->Construir();
    EXPECT_EQ(tree->Items().Count(), int(c.rows.size()));
    EXPECT_EQ(flat(*tree), c.expected);
    // The flat order does not depend on what is expanded.
    tree->FullExpand();
    EXPECT_EQ(flat(*tree), c.expected);
    tree->FullCollapse();
    EXPECT_EQ(flat(*tree), c.expected);
}

// Top nodes come in three groups: rows whose parent is 0 or null, then rows whose parent is
// missing, then the first row of each ring. In the last ring case 3 hangs from 2, 2 from 1 and 1
// from 3. R3 is the first of them in row order, so it becomes the top and its own link to 2 is
// dropped. R1 goes under it, and under R1 go Colgado and R2 in row order.
INSTANTIATE_TEST_SUITE_P(
    Rows, DBTreeBuild,
    ::testing::Values(
        BuildCase{"Levels",
                  {{1, 0, "A"}, {2, 1, "A1"}, {3, 2, "A1a"}, {4, 1, "A2"}, {5, 0, "B"}, {6, 5, "B1"}},
                  {"A #1", "  A1 #2", "    A1a #3", "  A2 #4", "B #5", "  B1 #6"}},
        BuildCase{"SiblingsInRowOrder",
                  {{1, 0, "R"}, {10, 1, "c"}, {5, 1, "a"}, {2, 0, "S"}, {7, 1, "b"}, {8, 2, "x"}, {3, 1, "d"}},
                  {"R #1", "  c #10", "  a #5", "  b #7", "  d #3", "S #2", "  x #8"}},
        BuildCase{
            "ParentZeroOrNullAtTheTop", {{4, 0, "D"}, {2, QVariant(), "B"}, {9, 0, "Z"}}, {"D #4", "B #2", "Z #9"}},
        BuildCase{"ChildBeforeItsParent",
                  {{3, 2, "A1a"}, {2, 1, "A1"}, {4, 1, "A2"}, {1, 0, "A"}, {5, 1, "A3"}, {6, 3, "A1a1"}},
                  {"A #1", "  A1 #2", "    A1a #3", "      A1a1 #6", "  A2 #4", "  A3 #5"}},
        BuildCase{"ChainInReverseOrder",
                  {{4, 3, "d"}, {3, 2, "c"}, {2, 1, "b"}, {1, 0, "a"}},
                  {"a #1", "  b #2", "    c #3", "      d #4"}},
        BuildCase{"MissingParentAtTheTopAfterTheOthers",
                  {{1, 0, "A"}, {7, 99, "Huerfano"}, {2, 1, "A1"}, {8, 7, "Hijo"}, {3, 0, "B"}, {9, 98, "Otro"}},
                  {"A #1", "  A1 #2", "B #3", "Huerfano #7", "  Hijo #8", "Otro #9"}},
        BuildCase{"MissingParentWhoseChildComesFirst",
                  {{8, 7, "Hijo"}, {7, 99, "Huerfano"}, {1, 0, "A"}},
                  {"A #1", "Huerfano #7", "  Hijo #8"}},
        BuildCase{"DuplicateKeysTakeChildrenToTheFirst",
                  {{3, 1, "x"}, {1, 0, "A"}, {2, 1, "A1"}, {1, 0, "A bis"}, {4, 1, "A2"}},
                  {"A #1", "  x #3", "  A1 #2", "  A2 #4", "A bis #1"}},
        BuildCase{"RingOfParentsStartsAtItsFirstRow",
                  {{1, 2, "R1"}, {2, 1, "R2"}, {3, 0, "T"}, {4, 4, "Propio"}},
                  {"T #3", "R1 #1", "  R2 #2", "Propio #4"}},
        BuildCase{"RowsHangingFromARingFollowIt",
                  {{5, 1, "Colgado"}, {3, 2, "R3"}, {6, 99, "Huerfano"}, {1, 3, "R1"}, {2, 1, "R2"}},
                  {"Huerfano #6", "R3 #3", "  R1 #1", "    Colgado #5", "    R2 #2"}},
        BuildCase{"NoRows", {}, {}}),
    [](const ::testing::TestParamInfo<BuildCase> &info) { return std::string(info.param.name); });

// Many rows in a shuffled order, keys spread so that they crowd the key map
// (multiples of large powers of two, negative numbers), against a tree built
// the plain way.
class DBTreeShuffled : public DBTreeTest, public ::testing::WithParamInterface<int32_t> {};

// Builds the expected text with standard containers, following the same rules on order, and
// compares it with the tree. Parents come from lower indexes, so there are no rings in this data.
TEST_P(DBTreeShuffled, MatchesThePlainConstruction)
{
    const int32_t stride = GetParam();
    // The seed comes from the stride, so each case draws the same random numbers on every run.
    std::mt19937 random{uint32_t(stride)};
    const int n = 3000;
    std::vector<Row> rows;
    for (int i = 0; i < n; ++i) {
        // The product is computed in 64 bits and then cut to 32. With a stride of 1 << 20, index
        // 2048 gives the lowest negative number. Keys would repeat only after 4096 indexes, so the
        // 3000 used here are distinct and none is 0.
        const auto keyOf = [&](int64_t index) { return int32_t(index * stride); };  // wraps around
        const int32_t key = keyOf(i + 1);
        // Parent: 0, an earlier key, or a key that no row has.
        const int pick = int(random() % 10);
        // About a tenth of the rows go to the top and a tenth get -7, which is no multiple of the
        // strides beyond 1 and is outside the keys 1 to 3000 of stride 1. Testing i == 0 first
        // also keeps the modulo from dividing by zero.
        const int32_t parent = i == 0 || pick == 0 ? 0 : pick == 1 ? -7 : keyOf(int64_t(random() % unsigned(i)) + 1);
        rows.push_back({key, parent, QStringLiteral("n%1").arg(i)});
    }
    // Until here parents came before their children. Shuffling gives rows whose parent is yet to
    // come, which Construir has to place as well.
    std::shuffle(rows.begin(), rows.end(), random);

    std::map<int32_t, std::vector<int>> children;
    std::vector<int> roots, orphans;
    std::map<int32_t, int> rowOfKey;
    for (int r = 0; r < n; ++r)
        rowOfKey[rows[size_t(r)].key.toInt()] = r;
    // A separate pass, since rowOfKey must know all the keys before a parent can be called
    // missing. Going in row order keeps siblings in that order.
    for (int r = 0; r < n; ++r) {
        const int32_t parent = rows[size_t(r)].parent.toInt();
        if (parent == 0)
            roots.push_back(r);
        else if (!rowOfKey.count(parent))
            orphans.push_back(r);
        else
            children[parent].push_back(r);
    }
    roots.insert(roots.end(), orphans.begin(), orphans.end());
    QStringList expected;
    std::vector<std::pair<int, int>> stack;
    // Pushed in reverse, so that the first top row is the first to be popped. The children below
    // are pushed the same way, which gives each node followed by its whole branch.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        stack.push_back({*it, 0});
    while (!stack.empty()) {
        const auto [r, depth] = stack.back();
        stack.pop_back();
        const Row &row = rows[size_t(r)];
        expected << QString(depth * 2, u' ') + row.caption + QStringLiteral(" #%1").arg(row.key.toInt());
        const auto &list = children[row.key.toInt()];
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            stack.push_back({*it, depth + 1});
    }

    load(ds, rows);
    tree->Construir();
    EXPECT_EQ(flat(*tree), expected);
    // The keys are distinct, so looking each one up must give a node carrying that key. This tries
    // the key map apart from the shape of the tree.
    for (const Row &row : rows)
        ASSERT_EQ(TZMDBTree::KeyOf(tree->NodeOfKey(row.key.toInt())), row.key.toInt());
    EXPECT_EQ(tree->NodeOfKey(-7), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Strides, DBTreeShuffled, ::testing::Values(1, -3, 1024, 65536, 1 << 20));

// A is the first node although its row is the second, because A1 waits for its parent. The dataset
// starts on B, so the single scroll is the move to A, and neither event is raised for it.
TEST_F(DBTreeTest, ConstruirSelectsTheFirstNodeAndPutsTheDataSetOnItsRowQuietly)
{
    // The first node's row is not the first row.
    load(ds, {{3, 1, "A1"}, {1, 0, "A"}, {2, 0, "B"}});
    ds.Last();
    countScrolls();
    tree->Construir();
    EXPECT_EQ(tree->Selected(), tree->Items().GetNodeFromIndex(0));
    EXPECT_EQ(text(tree->Selected()), "A");
    EXPECT_EQ(tree->NodeOf(tree->currentIndex()), tree->Selected());
    EXPECT_EQ(current(), "A");
    EXPECT_EQ(scrolls, 1);
    EXPECT_TRUE(log.isEmpty());
}

// An open dataset without rows and a closed one both give an empty tree, with no exception.
TEST_F(DBTreeTest, ConstruirWithoutRowsNeitherSelectsNorMoves)
{
    load(ds, {});
    countScrolls();
    tree->Construir();
    EXPECT_EQ(tree->Items().Count(), 0);
    EXPECT_EQ(tree->Selected(), nullptr);
    EXPECT_EQ(scrolls, 0);

    ds.Close();
    tree->Construir();
    EXPECT_EQ(tree->Items().Count(), 0);
}

TEST_F(DBTreeTest, CaptionsFromNumbersAndCalculatedFields)
{
    TClientDataSet levels;
    levels.DefineFields({{.name = "rmt_osgar", .type = ftInteger},
                         {.name = "rmt_ante", .type = ftInteger},
                         {.name = "nom_nive", .type = ftString, .size = 40},
                         {.name = "num_nive", .type = ftSmallint},
                         {.name = "etiqueta", .type = ftString, .size = 40, .kind = fkCalculated}});
    levels.OnCalcFields = [](TDataSet *d) {
        d->FieldByName(QStringLiteral("etiqueta"))
            ->SetAsString(d->FieldByName(QStringLiteral("nom_nive"))->AsString() + QStringLiteral(" *"));
    };
    DataPacket p;
    p.columns = {{"rmt_osgar", ftInteger, 0},
                 {"rmt_ante", ftInteger, 0},
                 {"nom_nive", ftString, 40},
                 {"num_nive", ftSmallint, 0}};
    p.SetValues({{1, 2}, {0, 1}, {"A", "A1"}, {1, 2}});
    p.rowCount = 2;
    levels.SetData(p);
    source.SetDataSet(&levels);

    tree->SetCampoDespliegue(QStringLiteral("num_nive"));
    tree->Construir();
    EXPECT_EQ(flat(*tree), (QStringList{"1 #1", "  2 #2"}));
    // Construir adds to the nodes already there, so without clearing, the second set of captions
    // would come after the first.
    tree->Items().Clear();
    tree->SetCampoDespliegue(QStringLiteral("etiqueta"));
    tree->Construir();
    EXPECT_EQ(flat(*tree), (QStringList{"A * #1", "  A1 * #2"}));
}

// The field names have to be resolved before the first node is made; otherwise the exception would
// leave part of a tree behind.
TEST_F(DBTreeTest, ConstruirNamingAMissingFieldRaisesBeforeAddingNodes)
{
    loadLevels();
    tree->SetCampoDespliegue(QStringLiteral("no_existe"));
    EXPECT_THROW(tree->Construir(), EDatabaseError);
    EXPECT_EQ(tree->Items().Count(), 0);
}

// Row 5 names parent 1, which is not among the loaded rows but is the key of the node inserted
// earlier, so it goes under Previo instead of counting as missing.
TEST_F(DBTreeTest, ConstruirAddsToTheNodesThere)
{
    tree->InsertarNodo(1, 0, QStringLiteral("Previo"));
    load(ds, {{5, 1, "bajo previo"}, {6, 0, "nuevo"}});
    tree->Construir();
    EXPECT_EQ(flat(*tree), (QStringList{"Previo #1", "  bajo previo #5", "nuevo #6"}));
    // The first node of the flat order is selected; no row carries its key.
    EXPECT_EQ(text(tree->Selected()), "Previo");
}

TEST_F(DBTreeTest, ClearedNodesAreForgotten)
{
    loadLevels();
    tree->Construir();
    tree->Items().Clear();
    EXPECT_EQ(tree->NodeOfKey(2), nullptr);
    // A Locate onto a row whose node was cleared selects nothing.
    ASSERT_TRUE(ds.Locate(QStringLiteral("rmt_osgar"), 2));
    EXPECT_EQ(tree->Selected(), nullptr);
    // Key 1 was cleared with the rest, so the new node goes to the top. A key map still holding
    // the old node would lead to one that is gone.
    tree->InsertarNodo(7, 1, QStringLiteral("suelto"));
    EXPECT_EQ(flat(*tree), QStringList{"suelto #7"});
}

// The nodes are new after Clear, so what was open has to be remembered by something other than the
// nodes themselves. The dataset's parameters take part in deciding whether it is the same tree.
TEST_F(DBTreeTest, ARebuildOfTheSameTreeOpensTheBranchesThatWereOpen)
{
    ds.Params().CreateParam(ftInteger, QStringLiteral("cod_arbo")).SetAsInteger(1);
    loadLevels();
    tree->Construir();
    const auto open = [this] {
        QStringList out;
        for (int i = 0; i < tree->Items().Count(); ++i)
            if (const TTreeNode *n = tree->Items()[i]; n->Expanded())
                out << n->Text();
        return out;
    };
    for (int key : {1, 2, 5})
        node(key)->SetExpanded(true);
    // A1 is closed while A above it stays open, so the rebuild must open A and B but leave A1
    // closed.
    node(2)->Collapse(false);  // A1 opened and closed again
    tree->Items().Clear();
    tree->Construir();
    EXPECT_EQ(open(), (QStringList{"A", "B"}));

    // Another tree: the same rows of other parameters start closed.
    ds.ParamByName(QStringLiteral("cod_arbo")).SetAsInteger(2);
    tree->Items().Clear();
    tree->Construir();
    EXPECT_EQ(open(), QStringList{});
}

TEST_F(DBTreeTest, ClosingTheDataSetLeavesTheNodes)
{
    loadLevels();
    tree->Construir();
    tree->SetSelected(node(4));
    ds.Close();
    EXPECT_EQ(tree->Items().Count(), 6);
    EXPECT_EQ(text(tree->Selected()), "A2");
    // Selecting with the dataset closed moves nothing.
    log.clear();
    // Both events are still raised with the dataset closed; the dash after "at" shows that there
    // was no row to move to.
    tree->SetSelected(node(5));
    EXPECT_EQ(text(tree->Selected()), "B");
    EXPECT_EQ(log, (QStringList{"changing A2 -> B at -", "change B at -"}));
}

// ---------------------------------------------------------- selection moves

TEST_F(DBTreeTest, SelectedFromCodeMovesTheDataSetBeforeOnChanging)
{
    // "changing A -> B1 at B1" shows the old selection together with the new row, so the dataset
    // moves before the event. Two selections give two scrolls: the dataset's move must not lead
    // the tree to move it again.
    loadLevels();
    tree->Construir();
    countScrolls();
    tree->SetSelected(node(6));
    tree->SetSelected(node(3));
    EXPECT_EQ(log, (QStringList{"changing A -> B1 at B1", "change B1 at B1", "changing B1 -> A1a at A1a",
                                "change A1a at A1a"}));
    EXPECT_EQ(scrolls, 2);
    EXPECT_EQ(current(), "A1a");
}

TEST_F(DBTreeTest, UserSelectionMovesTheDataSetBeforeOnChanging)
{
    loadLevels();
    tree->Construir();
    ASSERT_TRUE(ShowActive(form));
    tree->SetFocus();
    countScrolls();

    QTest::keyClick(tree, Qt::Key_Down);  // A is collapsed: the next row is B
    EXPECT_EQ(text(tree->Selected()), "B");
    // A1a lies under collapsed nodes, and its rectangle for the click exists only once they are
    // open.
    tree->FullExpand();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(tree->IndexOf(node(3))).center());
    EXPECT_EQ(text(tree->Selected()), "A1a");
    EXPECT_EQ(log,
              (QStringList{"changing A -> B at B", "change B at B", "changing B -> A1a at A1a", "change A1a at A1a"}));
    EXPECT_EQ(scrolls, 2);
    EXPECT_EQ(current(), "A1a");
}

// The row has already moved when OnChanging refuses, so it must be moved back or the node and the
// row would disagree. The log has no change entry, since the selection did not happen.
TEST_F(DBTreeTest, RefusedChangeTakesTheDataSetBackToTheSelectedNode)
{
    loadLevels();
    tree->Construir();
    tree->SetSelected(node(4));
    log.clear();
    refuse = QStringLiteral("B1");
    tree->SetSelected(node(6));
    EXPECT_EQ(text(tree->Selected()), "A2");
    EXPECT_EQ(current(), "A2");
    EXPECT_EQ(log, QStringList{"changing A2 -> B1 at B1"});

    // An OnChanging that raises: the exception reaches the caller, the
    // dataset goes back all the same.
    fail = QStringLiteral("B");
    EXPECT_THROW(tree->SetSelected(node(5)), Exception);
    EXPECT_EQ(text(tree->Selected()), "A2");
    EXPECT_EQ(current(), "A2");
}

// Here the exception comes out of a key press and is shown instead of reaching a caller. allow was
// not set to false, so the change goes on, unlike a selection from code that raises.
TEST_F(DBTreeTest, AUserChangeGoesAheadAfterOnChangingRaisedWithTheDataSetOnItsNode)
{
    loadLevels();
    tree->Construir();
    ASSERT_TRUE(ShowActive(form));
    tree->SetFocus();
    fail = QStringLiteral("B");
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(presenter.Texts(), QStringList{"falla"});
    EXPECT_EQ(text(tree->Selected()), "B");
    EXPECT_EQ(log, (QStringList{"changing A -> B at B", "change B at B"}));
    EXPECT_EQ(current(), "B");
}

// With no node selected there is none to go back to, so the row itself has to be remembered: the
// dataset was on key 2 and returns to A1.
TEST_F(DBTreeTest, RefusedFirstSelectionTakesTheDataSetBackToItsRow)
{
    loadLevels();
    tree->Construir();
    tree->Items().Clear();
    tree->InsertarNodo(6, 0, QStringLiteral("B1"));
    ASSERT_TRUE(ds.Locate(QStringLiteral("rmt_osgar"), 2));
    refuse = QStringLiteral("B1");
    tree->SetSelected(node(6));
    EXPECT_EQ(tree->Selected(), nullptr);
    EXPECT_EQ(current(), "A1");
}

// The selection follows the dataset without OnChanging or OnChange, which are kept for changes
// that start in the tree. The view's current index has to move along with Selected.
TEST_F(DBTreeTest, DataSetMovesSelectTheirNodeWithoutEvents)
{
    loadLevels();
    tree->Construir();
    countScrolls();
    ASSERT_TRUE(ds.Locate(QStringLiteral("rmt_osgar"), 6));
    EXPECT_EQ(text(tree->Selected()), "B1");
    EXPECT_EQ(tree->NodeOf(tree->currentIndex()), node(6));
    ds.First();
    EXPECT_EQ(text(tree->Selected()), "A");
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(scrolls, 2);  // the two moves, none added by the tree

    // Selecting afterwards still raises both events.
    tree->SetSelected(node(2));
    EXPECT_EQ(log, (QStringList{"changing A -> A1 at A1", "change A1 at A1"}));
}

// The dataset is found by key, so choosing "A bis" puts it on row 1 and not on row 3. The
// selection must stay on the chosen node and not jump to the first one with that key.
TEST_F(DBTreeTest, DuplicateKeyNodesPutTheDataSetOnTheFirstRowOfTheKey)
{
    load(ds, {{1, 0, "A"}, {2, 1, "A1"}, {1, 0, "A bis"}});
    tree->Construir();
    TTreeNode *bis = tree->Items().GetNodeFromIndex(2);
    ASSERT_EQ(text(bis), "A bis");
    tree->SetSelected(bis);
    EXPECT_EQ(tree->Selected(), bis);
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(tree->NodeOfKey(1), tree->Items().GetNodeFromIndex(0));
}

// The source was switched after the tree was connected to it. The tree must therefore take up the
// new dataset's moves and stop hearing those of the old one.
TEST_F(DBTreeTest, SelectionAndBuildingFollowADataSourceSwitchedToAnotherDataSet)
{
    TClientDataSet other;
    load(other, {{10, 0, "otro"}, {11, 10, "hijo"}});
    loadLevels();
    source.SetDataSet(&other);
    tree->Construir();
    EXPECT_EQ(flat(*tree), (QStringList{"otro #10", "  hijo #11"}));
    ASSERT_TRUE(other.Locate(QStringLiteral("rmt_osgar"), 11));
    EXPECT_EQ(text(tree->Selected()), "hijo");
    // The dataset left behind is no longer followed.
    ASSERT_TRUE(ds.Locate(QStringLiteral("rmt_osgar"), 1));
    EXPECT_EQ(text(tree->Selected()), "hijo");
}

// -------------------------------------------------------------- InsertarNodo

TEST_F(DBTreeTest, InsertarNodoAddsOneNodeWithoutSelectingOrMoving)
{
    // A2 is selected before the insertions so that a change of selection or row would show. Parent
    // 77 has no node, so "sin padre" goes to the top, and the repeated key 2 leaves NodeOfKey on
    // A1.
    loadLevels();
    tree->Construir();
    tree->SetSelected(node(4));
    log.clear();
    countScrolls();

    tree->InsertarNodo(20, 1, QStringLiteral("bajo A"));
    tree->InsertarNodo(21, 0, QStringLiteral("arriba"));
    tree->InsertarNodo(22, 77, QStringLiteral("sin padre"));
    tree->InsertarNodo(23, 20, QStringLiteral("bajo el nuevo"));
    tree->InsertarNodo(2, 5, QStringLiteral("clave repetida"));
    EXPECT_EQ(flat(*tree),
              (QStringList{"A #1", "  A1 #2", "    A1a #3", "  A2 #4", "  bajo A #20", "    bajo el nuevo #23", "B #5",
                           "  B1 #6", "  clave repetida #2", "arriba #21", "sin padre #22"}));
    EXPECT_EQ(text(tree->NodeOfKey(2)), "A1");
    EXPECT_EQ(text(tree->Selected()), "A2");
    EXPECT_EQ(current(), "A2");
    EXPECT_EQ(scrolls, 0);
    EXPECT_TRUE(log.isEmpty());
}

// setProperty with an undeclared name would merely attach a dynamic property and change nothing in
// the tree. The six nodes show that the three field names did reach it.
TEST_F(DBTreeTest, PromotedFromADesignerFormWithItsProperties)
{
    TZMDBTree designed(nullptr);
    designed.setProperty("CampoLlave", QStringLiteral("rmt_osgar"));
    designed.setProperty("CampoBusqueda", QStringLiteral("rmt_ante"));
    designed.setProperty("CampoDespliegue", QStringLiteral("nom_nive"));
    designed.setProperty("OnDemand", false);
    designed.SetDataSource(&source);
    loadLevels();
    designed.Construir();
    EXPECT_EQ(designed.Items().Count(), 6);
    EXPECT_FALSE(designed.OnDemand());
}

}  // namespace
