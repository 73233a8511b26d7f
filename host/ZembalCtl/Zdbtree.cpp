#include "Zdbtree.h"

#include <QScopedValueRollback>
#include <algorithm>
#include <unordered_set>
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

} // namespace

TZMDBTree::TZMDBTree(QWidget *parent) : TTreeView(parent)
{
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
        nodes_.clear();
        generation_ = generation;
    }
}

TTreeNode *TZMDBTree::NodeOfKey(int32_t key) const
{
    checkMap();
    const auto it = nodes_.find(key);
    return it == nodes_.end() ? nullptr : it->second;
}

TTreeNode *TZMDBTree::addNode(TTreeNode *parent, int32_t key, const QString &caption)
{
    TTreeNode *node = Items().AddChildObject(parent, caption, keyData(key));
    nodes_.try_emplace(key, node);
    return node;
}

void TZMDBTree::InsertarNodo(int32_t key, int32_t parentKey, const QString &caption)
{
    checkMap();
    TTreeNode *parent = parentKey == 0 ? nullptr : NodeOfKey(parentKey);
    addNode(parent, key, caption);
}

void TZMDBTree::Construir()
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    const TField *keyField = ds->FieldByName(campoLlave_);
    const TField *parentField = ds->FieldByName(campoBusqueda_);
    const TField *captionField = ds->FieldByName(campoDespliegue_);
    const int rows = ds->RowCount();
    if (rows == 0)
        return;
    checkMap();
    const bool plainText = captionField->DataType() == ftString || captionField->DataType() == ftFixedChar;
    const auto captionOf = [&](int row) {
        const QVariant v = ds->RowValue(row, captionField);
        return plainText ? v.toString() : captionField->FormatValue(v);
    };

    // Rows whose parent has no node yet, by parent key, in row order.
    struct Waiting {
        int row;
        int32_t key;
    };
    std::unordered_map<int32_t, std::vector<Waiting>> waiting;
    std::vector<char> placed(size_t(rows), 0);
    std::vector<std::pair<TTreeNode *, int32_t>> work;

    // Adds the row's node under parent; when it is the first node of its
    // key, the rows waiting for that key follow under it (and theirs under
    // them), without recursion.
    const auto place = [&](TTreeNode *parent, int row, int32_t key) {
        placed[size_t(row)] = 1;
        const size_t before = nodes_.size();
        TTreeNode *node = addNode(parent, key, captionOf(row));
        if (waiting.empty() || nodes_.size() == before)
            return;
        work.emplace_back(node, key);
        while (!work.empty()) {
            const auto [up, upKey] = work.back();
            work.pop_back();
            const auto it = waiting.find(upKey);
            if (it == waiting.end())
                continue;
            const std::vector<Waiting> children = std::move(it->second);
            waiting.erase(it);
            for (const Waiting &c : children) {
                if (placed[size_t(c.row)])
                    continue;
                placed[size_t(c.row)] = 1;
                const size_t count = nodes_.size();
                TTreeNode *child = addNode(up, c.key, captionOf(c.row));
                if (nodes_.size() != count)
                    work.emplace_back(child, c.key);
            }
        }
    };

    {
    UpdateScope update(Items());
    nodes_.reserve(nodes_.size() + size_t(rows));
    for (int row = 0; row < rows; ++row) {
        const int32_t key = ds->RowValue(row, keyField).toInt();
        const int32_t parentKey = ds->RowValue(row, parentField).toInt();
        TTreeNode *parent = nullptr;
        if (parentKey != 0) {
            const auto it = nodes_.find(parentKey);
            if (it == nodes_.end()) {
                waiting[parentKey].push_back({row, key});
                continue;
            }
            parent = it->second;
        }
        place(parent, row, key);
    }

    if (!waiting.empty()) {
        // What is left waits for a key that no row has, or for rows that
        // only lead to one another: top-level nodes, in row order, first
        // those whose parent is missing.
        struct Left {
            int row;
            int32_t key;
            int32_t parentKey;
        };
        std::vector<Left> left;
        std::unordered_set<int32_t> leftKeys;
        for (const auto &[parentKey, list] : waiting)
            for (const Waiting &w : list) {
                left.push_back({w.row, w.key, parentKey});
                leftKeys.insert(w.key);
            }
        std::sort(left.begin(), left.end(), [](const Left &a, const Left &b) { return a.row < b.row; });
        for (const Left &l : left)
            if (!placed[size_t(l.row)] && !leftKeys.contains(l.parentKey))
                place(nullptr, l.row, l.key);
        for (const Left &l : left)
            if (!placed[size_t(l.row)])
                place(nullptr, l.row, l.key);
    }
    }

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
    bool allow = false;
    try {
        allow = TTreeView::CanChange(node);
    } catch (...) {
        goBack();
        throw;
    }
    if (!allow)
        goBack();
    return allow;
}

void TZMDBTree::Change(TTreeNode *node)
{
    if (!quiet_)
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
    TTreeNode *node = NodeOfKey(ds->RowValue(row, key).toInt());
    if (node && node != Selected())
        selectQuietly(node);
}
