#include "ZembalCtl/Zdbtree.h"

#include "data/DBClient.h"

#include <QScopedValueRollback>
#include <algorithm>
#include <vector>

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

// Integer keys to values: open addressing in one array, with linear probing
// that keeps each key no farther from its home slot than the keys it passed
// (so a search for an absent key stops as soon as it meets a key closer to
// home). A slot is in use when it carries the current stamp, so adding a key
// allocates nothing and forgetting them all costs nothing.
template <class V>
class FlatTable {
public:
    V *find(int32_t key)
    {
        if (count_ == 0)
            return nullptr;
        const size_t mask = table_.size() - 1;
        const size_t h = home(key);
        for (size_t d = 0;; ++d) {
            Slot &s = table_[(h + d) & mask];
            if (s.stamp != stamp_ || distance(s.key, (h + d) & mask) < d)
                return nullptr;
            if (s.key == key)
                return &s.value;
        }
    }

    // The value of key; a key not there yet gets value (added true).
    V &insert(int32_t key, const V &value, bool &added)
    {
        if ((count_ + 1) * 8 > table_.size() * 7)
            reserve(count_ + 1);
        const size_t mask = table_.size() - 1;
        const size_t h = home(key);
        size_t d = 0;
        for (;; ++d) {
            Slot &s = table_[(h + d) & mask];
            if (s.stamp != stamp_ || distance(s.key, (h + d) & mask) < d)
                break;
            if (s.key == key) {
                added = false;
                return s.value;
            }
        }
        // The new key takes this slot; the keys from here on move one slot
        // down until a free one.
        const size_t at = (h + d) & mask;
        Slot carried{key, stamp_, value};
        for (size_t i = at;; i = (i + 1) & mask) {
            Slot &s = table_[i];
            if (s.stamp != stamp_) {
                s = std::move(carried);
                break;
            }
            std::swap(s, carried);
        }
        ++count_;
        added = true;
        return table_[at].value;
    }

    // Room for n keys, the table at most seven eighths full (the keys stay near home).
    void reserve(size_t n)
    {
        size_t size = 16;
        while (size * 7 < n * 8)
            size *= 2;
        if (size <= table_.size())
            return;
        std::vector<Slot> old = std::move(table_);
        table_.assign(size, Slot{});
        const uint32_t used = stamp_;
        stamp_ = 1;
        count_ = 0;
        bool added = false;
        for (const Slot &s : old)
            if (s.stamp == used)
                insert(s.key, s.value, added);
    }

    void clear()
    {
        count_ = 0;
        if (++stamp_ == 0) {
            std::fill(table_.begin(), table_.end(), Slot{});
            stamp_ = 1;
        }
    }

    size_t size() const { return count_; }

private:
    struct Slot {
        int32_t key = 0;
        uint32_t stamp = 0;
        V value{};
    };

    // Node numbers run mostly one after another: neighbouring keys get
    // neighbouring slots; the high bits are folded in for wider patterns.
    size_t home(int32_t key) const
    {
        const uint32_t k = uint32_t(key);
        return size_t(k ^ (k >> 16)) & (table_.size() - 1);
    }
    size_t distance(int32_t key, size_t slot) const { return (slot - home(key)) & (table_.size() - 1); }

    std::vector<Slot> table_;
    size_t count_ = 0;
    uint32_t stamp_ = 1;
};

} // namespace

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
    TTreeNode *node = Items().AddChildObject(parent, std::move(caption), keyData(key));
    keys_->insert(key, node, first);
    return node;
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
    const int rows = ds->RowCount();
    if (rows == 0)
        return;
    checkMap();

    const size_t count = size_t(rows);
    std::vector<int32_t> keys(count);
    std::vector<int32_t> parents(count);
    ds->RowIntegers(keyField, 0, rows, keys.data());
    ds->RowIntegers(parentField, 0, rows, parents.data());
    const bool plainText = captionField->DataType() == ftString || captionField->DataType() == ftFixedChar;
    const auto readCaptions = [&](int first, int n, QString *out) {
        if (plainText) {
            ds->RowStrings(captionField, first, n, out);
        } else {
            for (int i = 0; i < n; ++i)
                out[i] = ds->RowText(first + i, captionField);
        }
    };
    const auto captionOf = [&](int row) {
        QString caption;
        readCaptions(row, 1, &caption);
        return caption;
    };

    // Rows whose parent key has no node yet: a chain per key, through next,
    // in row order.
    struct Chain {
        int head = -1;  // -1: taken
        int tail = -1;
    };
    FlatTable<Chain> waiting;
    std::vector<int> next;
    std::vector<char> placed(count, 0);
    std::vector<std::pair<TTreeNode *, int32_t>> work;

    // Adds the row's node under parent; when it is the first node of its
    // key, the rows waiting for that key follow under it (and theirs under
    // them), without recursion.
    const auto place = [&](TTreeNode *parent, int row, QString caption) {
        placed[size_t(row)] = 1;
        bool first = false;
        TTreeNode *node = addNode(parent, keys[size_t(row)], std::move(caption), first);
        if (!first || waiting.size() == 0)
            return;
        work.emplace_back(node, keys[size_t(row)]);
        while (!work.empty()) {
            const auto [up, upKey] = work.back();
            work.pop_back();
            Chain *chain = waiting.find(upKey);
            if (!chain || chain->head < 0)
                continue;
            int r = chain->head;
            chain->head = -1;
            for (; r >= 0; r = next[size_t(r)]) {
                if (placed[size_t(r)])
                    continue;
                placed[size_t(r)] = 1;
                bool childFirst = false;
                TTreeNode *child = addNode(up, keys[size_t(r)], captionOf(r), childFirst);
                if (childFirst)
                    work.emplace_back(child, keys[size_t(r)]);
            }
        }
    };

    {
        UpdateScope update(Items());
        keys_->reserve(keys_->size() + count);
        constexpr int chunk = 1024;
        QString captions[chunk];
        // Siblings often come together: the last parent found is kept at hand.
        int32_t lastParentKey = 0;
        TTreeNode *lastParent = nullptr;
        for (int row = 0; row < rows; ++row) {
            if (row % chunk == 0)
                readCaptions(row, std::min(chunk, rows - row), captions);
            const int32_t parentKey = parents[size_t(row)];
            TTreeNode *parent = nullptr;
            if (parentKey != 0) {
                if (parentKey != lastParentKey || !lastParent) {
                    TTreeNode **found = keys_->find(parentKey);
                    lastParent = found ? *found : nullptr;
                    lastParentKey = parentKey;
                }
                parent = lastParent;
                if (!parent) {
                    if (next.empty())
                        next.assign(count, -1);
                    bool added = false;
                    Chain &chain = waiting.insert(parentKey, Chain{row, row}, added);
                    if (!added) {
                        next[size_t(chain.tail)] = row;
                        chain.tail = row;
                    }
                    continue;
                }
            }
            place(parent, row, std::move(captions[row % chunk]));
        }

        if (waiting.size() != 0) {
            // What is left waits for a key that no row has, or for rows that
            // lead only to one another. First, in row order, the rows whose
            // parent is missing become top-level nodes.
            FlatTable<int> leftRow;  // key: its first row left
            bool added = false;
            for (int row = 0; row < rows; ++row)
                if (!placed[size_t(row)])
                    leftRow.insert(keys[size_t(row)], row, added);
            for (int row = 0; row < rows; ++row)
                if (!placed[size_t(row)] && !leftRow.find(parents[size_t(row)]))
                    place(nullptr, row, captionOf(row));
            // Every row left now leads up into a ring: its first row in row
            // order becomes a top-level node, and the others follow under it.
            const auto up = [&](int row) {
                const int *parent = leftRow.find(parents[size_t(row)]);
                return parent ? *parent : row;
            };
            std::vector<int> seen(count, -1);
            for (int row = 0; row < rows; ++row) {
                if (placed[size_t(row)])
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
