#include "ZembalCtl/Zdbtree.h"

#include "FlatTable.h"
#include "data/DBClient.h"

#include <QScopedValueRollback>
#include <algorithm>
#include <vector>

using zembalctl::FlatTable;

namespace {

void *keyData(int32_t key)
{
    return reinterpret_cast<void *>(static_cast<intptr_t>(key));
}

// Ends an update of the nodes however the build ends.
struct UpdateScope {
    explicit UpdateScope(TTreeNodes &nodes) : nodes(nodes) { nodes.BeginUpdate(); }
    ~UpdateScope() { nodes.EndUpdate(); }
    UpdateScope(const UpdateScope &) = delete;
    UpdateScope &operator=(const UpdateScope &) = delete;
    TTreeNodes &nodes;
};

// Adds a node carrying key; first tells whether it is the first node of that
// key, which the map then names.
TTreeNode *addKeyedNode(TTreeNodes &nodes, FlatTable<TTreeNode *> &keyNodes, TTreeNode *parent, int32_t key,
                        QString caption, bool &first)
{
    TTreeNode *node = nodes.AddChildObject(parent, std::move(caption), keyData(key));
    keyNodes.insert(key, node, first);
    return node;
}

// One build of nodes from a dataset's rows: the keys and parent keys read
// once, then the rows in row order, each under the first node of its parent
// key, or waiting until that node is made; last, the rows that wait for a key
// no row has, and the rings.
class NodeBuild {
public:
    NodeBuild(TDataSet &ds, const TField &keyField, const TField &parentField, const TField &captionField,
              TTreeNodes &nodes, FlatTable<TTreeNode *> &keyNodes)
        : ds_(ds), captionField_(captionField),
          plainText_(captionField.DataType() == ftString || captionField.DataType() == ftFixedChar), nodes_(nodes),
          keyNodes_(keyNodes), rows_(ds.RowCount()), keys_(size_t(rows_)), parents_(size_t(rows_)),
          placed_(size_t(rows_), 0)
    {
        ds.RowIntegers(&keyField, 0, rows_, keys_.data());
        ds.RowIntegers(&parentField, 0, rows_, parents_.data());
    }

    // One node per row.
    void Run()
    {
        keyNodes_.reserve(keyNodes_.size() + size_t(rows_));
        placeInRowOrder();
        if (waiting_.size() == 0)
            return;
        // What is left waits for a key that no row has, or for rows that lead
        // only to one another.
        FlatTable<int> leftRow;  // key: its first row left
        bool added = false;
        for (int row = 0; row < rows_; ++row)
            if (!placed_[size_t(row)])
                leftRow.insert(keys_[size_t(row)], row, added);
        placeOrphans(leftRow);
        placeRings(leftRow);
    }

private:
    // Rows whose parent key has no node yet: a chain per key, through next_,
    // in row order.
    struct Chain {
        int head = -1;  // -1: taken
        int tail = -1;
    };

    void readCaptions(int first, int n, QString *out)
    {
        if (plainText_) {
            ds_.RowStrings(&captionField_, first, n, out);
        } else {
            for (int i = 0; i < n; ++i)
                out[i] = ds_.RowText(first + i, &captionField_);
        }
    }

    QString captionOf(int row)
    {
        QString caption;
        readCaptions(row, 1, &caption);
        return caption;
    }

    TTreeNode *addNode(TTreeNode *parent, int row, QString caption, bool &first)
    {
        placed_[size_t(row)] = 1;
        return addKeyedNode(nodes_, keyNodes_, parent, keys_[size_t(row)], std::move(caption), first);
    }

    // The row waits for the first node of parentKey.
    void wait(int row, int32_t parentKey)
    {
        if (next_.empty())
            next_.assign(size_t(rows_), -1);
        bool added = false;
        Chain &chain = waiting_.insert(parentKey, Chain{row, row}, added);
        if (!added) {
            next_[size_t(chain.tail)] = row;
            chain.tail = row;
        }
    }

    // Adds the row's node under parent; when it is the first node of its
    // key, the rows waiting for that key follow under it (and theirs under
    // them), without recursion.
    void place(TTreeNode *parent, int row, QString caption)
    {
        bool first = false;
        TTreeNode *node = addNode(parent, row, std::move(caption), first);
        if (!first || waiting_.size() == 0)
            return;
        work_.emplace_back(node, keys_[size_t(row)]);
        while (!work_.empty()) {
            const auto [up, upKey] = work_.back();
            work_.pop_back();
            Chain *chain = waiting_.find(upKey);
            if (!chain || chain->head < 0)
                continue;
            int r = chain->head;
            chain->head = -1;
            for (; r >= 0; r = next_[size_t(r)]) {
                if (placed_[size_t(r)])
                    continue;
                bool childFirst = false;
                TTreeNode *child = addNode(up, r, captionOf(r), childFirst);
                if (childFirst)
                    work_.emplace_back(child, keys_[size_t(r)]);
            }
        }
    }

    void placeInRowOrder()
    {
        constexpr int chunk = 1024;
        QString captions[chunk];
        // Siblings often come together: the last parent found is kept at hand.
        int32_t lastParentKey = 0;
        TTreeNode *lastParent = nullptr;
        for (int row = 0; row < rows_; ++row) {
            if (row % chunk == 0)
                readCaptions(row, std::min(chunk, rows_ - row), captions);
            const int32_t parentKey = parents_[size_t(row)];
            TTreeNode *parent = nullptr;
            if (parentKey != 0) {
                if (parentKey != lastParentKey || !lastParent) {
                    TTreeNode **found = keyNodes_.find(parentKey);
                    lastParent = found ? *found : nullptr;
                    lastParentKey = parentKey;
                }
                parent = lastParent;
                if (!parent) {
                    wait(row, parentKey);
                    continue;
                }
            }
            place(parent, row, std::move(captions[row % chunk]));
        }
    }

    // In row order, the rows whose parent is missing become top-level nodes.
    void placeOrphans(FlatTable<int> &leftRow)
    {
        for (int row = 0; row < rows_; ++row)
            if (!placed_[size_t(row)] && !leftRow.find(parents_[size_t(row)]))
                place(nullptr, row, captionOf(row));
    }

    // Every row left now leads up into a ring: its first row in row order
    // becomes a top-level node, and the others follow under it.
    void placeRings(FlatTable<int> &leftRow)
    {
        const auto up = [&](int row) {
            const int *parent = leftRow.find(parents_[size_t(row)]);
            return parent ? *parent : row;
        };
        std::vector<int> seen(size_t(rows_), -1);
        for (int row = 0; row < rows_; ++row) {
            if (placed_[size_t(row)])
                continue;
            int ring = row;
            while (seen[size_t(ring)] != row) {
                seen[size_t(ring)] = row;
                ring = up(ring);
            }
            int start = ring;
            for (int r = up(ring); r != ring; r = up(r))
                start = std::min(start, r);
            place(nullptr, start, captionOf(start));
        }
    }

    TDataSet &ds_;
    const TField &captionField_;
    const bool plainText_;
    TTreeNodes &nodes_;
    FlatTable<TTreeNode *> &keyNodes_;
    const int rows_;
    std::vector<int32_t> keys_;
    std::vector<int32_t> parents_;
    std::vector<char> placed_;
    FlatTable<Chain> waiting_;
    std::vector<int> next_;
    std::vector<std::pair<TTreeNode *, int32_t>> work_;
};

}  // namespace

struct TZMDBTree::KeyMap : FlatTable<TTreeNode *> {};

TZMDBTree::TZMDBTree(QWidget *parent) : TTreeView(parent), keys_(std::make_unique<KeyMap>())
{
    // Clearing the nodes resets the model, which closes every branch.
    connect(model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] { rememberOpenBranches(); });
}

void TZMDBTree::rememberOpenBranches()
{
    if (Items().Count() == 0)
        return;
    openKeys_.clear();
    for (const TTreeNode *node = Items().GetFirstNode(); node; node = node->GetNext())
        if (node->HasChildren() && isExpanded(IndexOf(node)))
            openKeys_.push_back(KeyOf(node));
}

QVariantList TZMDBTree::source() const
{
    TDataSet *ds = DataSet();
    QVariantList from{QVariant::fromValue(static_cast<void *>(ds))};
    if (auto *client = dynamic_cast<TClientDataSet *>(ds)) {
        from << client->ProviderName() << client->CommandText();
        for (const ParamData &p : client->Params().Data())
            from << p.value;
    }
    return from;
}

TZMDBTree::~TZMDBTree() = default;

void TZMDBTree::SetDataSource(TDataSource *source)
{
    if (source == dataSource_)
        return;
    disconnect(sourceConnection_);
    dataSource_ = source;
    if (source)
        sourceConnection_ = connect(source, &TDataSource::dataSetChanged, this, [this] { bindDataSet(); });
    bindDataSet();
}

TDataSet *TZMDBTree::DataSet() const
{
    return dataSource_ ? dataSource_->DataSet() : nullptr;
}

void TZMDBTree::bindDataSet()
{
    TDataSet *ds = DataSet();
    if (ds == boundDataSet_)
        return;
    disconnect(scrollConnection_);
    boundDataSet_ = ds;
    if (ds)
        scrollConnection_ = connect(ds, &TDataSet::scrolled, this, [this] { dataSetScrolled(); });
}

int32_t TZMDBTree::KeyOf(const TTreeNode *node)
{
    return node ? static_cast<int32_t>(reinterpret_cast<intptr_t>(node->Data())) : 0;
}

void TZMDBTree::checkMap() const
{
    const unsigned generation = Items().Generation();
    if (generation != generation_) {
        keys_->clear();
        generation_ = generation;
    }
}

TTreeNode *TZMDBTree::NodeOfKey(int32_t key) const
{
    checkMap();
    TTreeNode **node = keys_->find(key);
    return node ? *node : nullptr;
}

TTreeNode *TZMDBTree::addNode(TTreeNode *parent, int32_t key, QString caption, bool &first)
{
    return addKeyedNode(Items(), *keys_, parent, key, std::move(caption), first);
}

void TZMDBTree::InsertarNodo(int32_t key, int32_t parentKey, const QString &caption)
{
    checkMap();
    TTreeNode *parent = parentKey == 0 ? nullptr : NodeOfKey(parentKey);
    bool first = false;
    addNode(parent, key, caption, first);
}

void TZMDBTree::Construir()
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    const QVariantList from = source();
    const bool sameTree = from == builtFrom_;
    builtFrom_ = from;
    const TField *keyField = ds->FieldByName(campoLlave_);
    const TField *parentField = ds->FieldByName(campoBusqueda_);
    const TField *captionField = ds->FieldByName(campoDespliegue_);
    if (ds->RowCount() == 0)
        return;
    checkMap();

    NodeBuild build(*ds, *keyField, *parentField, *captionField, Items(), *keys_);
    {
        UpdateScope update(Items());
        build.Run();
    }

    if (sameTree)
        for (int32_t key : openKeys_)
            if (TTreeNode *node = NodeOfKey(key))
                node->SetExpanded(true);
    openKeys_.clear();

    TTreeNode *first = Items().GetFirstNode();
    selectQuietly(first);
    locate(first);
}

void TZMDBTree::selectQuietly(TTreeNode *node)
{
    const QScopedValueRollback<bool> quiet(quiet_, true);
    SetSelected(node);
}

bool TZMDBTree::locate(const TTreeNode *node)
{
    TDataSet *ds = DataSet();
    if (!node || !ds || !ds->Active())
        return false;
    const QScopedValueRollback<bool> locating(locating_, true);
    return ds->Locate(campoLlave_, KeyOf(node));
}

bool TZMDBTree::CanChange(TTreeNode *node)
{
    if (quiet_)
        return true;
    const unsigned generation = Items().Generation();
    TTreeNode *previous = Selected();
    TDataSet *ds = DataSet();
    const int recNo = ds && ds->Active() ? ds->RecNo() : 0;
    const bool moved = locate(node);
    // The change does not happen: the dataset goes back to the node still
    // selected (unless the nodes are gone), or to the row it stood on.
    const auto goBack = [&] {
        if (!moved || generation != Items().Generation())
            return;
        if (previous) {
            locate(previous);
        } else if (ds && ds == DataSet() && ds->Active() && recNo > 0 && recNo <= ds->RecordCount()) {
            const QScopedValueRollback<bool> locating(locating_, true);
            ds->SetRecNo(recNo);
        }
    };
    sentBack_ = nullptr;
    bool allow = false;
    try {
        allow = TTreeView::CanChange(node);
    } catch (...) {
        goBack();
        sentBack_ = moved && generation == Items().Generation() ? node : nullptr;
        throw;
    }
    if (!allow)
        goBack();
    return allow;
}

void TZMDBTree::Change(TTreeNode *node)
{
    if (quiet_)
        return;
    if (node && node == sentBack_)
        locate(node);
    sentBack_ = nullptr;
    TTreeView::Change(node);
}

void TZMDBTree::dataSetScrolled()
{
    if (locating_ || quiet_)
        return;
    TDataSet *ds = DataSet();
    if (!ds)
        return;
    const int row = ds->CurrentRow();
    const TField *key = ds->FindField(campoLlave_);
    if (row < 0 || !key)
        return;
    int32_t value = 0;
    ds->RowIntegers(key, row, 1, &value);
    TTreeNode *node = NodeOfKey(value);
    if (node && node != Selected())
        selectQuietly(node);
}
