#pragma once
// TZMDBTree: a tree view whose nodes are the rows of a dataset, and whose
// selection and the dataset's current row follow each other.
//
// Building (Construir): one node per row of the data source's dataset, in one
// pass over the rows (read without moving the cursor, so no AfterScroll per
// row) with a key-to-node map. A row goes under the node whose CampoLlave
// equals the row's CampoBusqueda; a parent key of 0 (or null) makes a
// top-level node. Children keep the order of their rows; a row that comes
// before its parent is attached when the parent is built. Rows are added to
// the nodes already there (clear them first with Items().Clear()).
// - A row whose parent key is not among the rows becomes a top-level node,
//   after the other top-level nodes, so the tree still has one node per row.
//   Rows whose parents name one another in a ring (no way up to 0 or to a
//   missing parent) come after those: the ring's first row in row order
//   becomes a top-level node, the rest of the ring and the rows hanging from
//   it follow under it.
// - Duplicate keys: every row gets its node; children attach to the first
//   node of that key, and the dataset, moved by Locate, stands on the first
//   row of that key for any of them.
// - Each node's Data carries its row's key (KeyOf reads it).
// - A rebuild of the same tree (the same query with the same parameter values
//   as the build before) opens again the branches that were open when its
//   nodes were cleared, for the nodes of the same keys.
// - Afterwards the first node of the flat order is the selected node and the
//   dataset stands on its row, by one Locate (one AfterScroll), without
//   OnChanging or OnChange. With no rows, nothing is selected and the dataset
//   does not move.
//
// Selection to dataset: when a node becomes selected, by the user or through
// SetSelected, the dataset is moved to the node's row (Locate on CampoLlave)
// first; then OnChanging runs, so it sees the dataset on the node being
// selected; then the selection moves and OnChange runs with the dataset on
// that row. When OnChanging refuses the change, the dataset goes back to the
// row of the node still selected (with no node selected, to the row it stood
// on). When OnChanging raises, the same happens where the selection stays
// (SetSelected); where the change goes ahead all the same (the user's, see
// TTreeView), the dataset comes to the node's row again before OnChange.
//
// Dataset to selection: when the dataset's cursor moves by itself (a Locate,
// First, an Append...), the node of the new current row's key becomes the
// selected node, without OnChanging or OnChange and without moving the
// dataset again. A row without a node leaves the selection as it is.
// Closing the dataset leaves the nodes as they are: whoever closes it clears
// them when they should go.
//
// Keys are 32-bit integers. OnDemand is kept for the form's design; nodes are
// always built all at once. Promoted widget in .ui files: header "Zdbtree.h",
// extends TTreeView.

#include "data/DB.h"
#include "forms/ComCtrls.h"

#include <QMetaObject>
#include <QPointer>
#include <QVariantList>
#include <cstdint>
#include <memory>

class TZMDBTree : public TTreeView {
    Q_OBJECT
    Q_PROPERTY(QString CampoLlave READ CampoLlave WRITE SetCampoLlave)
    Q_PROPERTY(QString CampoBusqueda READ CampoBusqueda WRITE SetCampoBusqueda)
    Q_PROPERTY(QString CampoDespliegue READ CampoDespliegue WRITE SetCampoDespliegue)
    Q_PROPERTY(bool OnDemand READ OnDemand WRITE SetOnDemand)
public:
    explicit TZMDBTree(QWidget *parent = nullptr);
    ~TZMDBTree() override;

    TDataSource *DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource *source);
    // The data source's dataset, or nullptr.
    TDataSet *DataSet() const;

    // A node's key column.
    const QString &CampoLlave() const { return campoLlave_; }
    void SetCampoLlave(const QString &name) { campoLlave_ = name; }
    // The parent's key column.
    const QString &CampoBusqueda() const { return campoBusqueda_; }
    void SetCampoBusqueda(const QString &name) { campoBusqueda_ = name; }
    // The caption column.
    const QString &CampoDespliegue() const { return campoDespliegue_; }
    void SetCampoDespliegue(const QString &name) { campoDespliegue_ = name; }
    bool OnDemand() const { return onDemand_; }
    void SetOnDemand(bool onDemand) { onDemand_ = onDemand; }

    // Builds the nodes of the dataset's rows (see above). A closed dataset, or
    // none, gives no node. A field name that the dataset lacks raises
    // EDatabaseError before any node is added.
    void Construir();
    // One node under the first node of parentKey; top-level for 0 or a key
    // that no node has. Neither selects it nor moves the dataset.
    void InsertarNodo(int32_t key, int32_t parentKey, const QString &caption);

    // The first node of a key, or nullptr.
    TTreeNode *NodeOfKey(int32_t key) const;
    // The key that a node of this tree carries in its Data.
    static int32_t KeyOf(const TTreeNode *node);

protected:
    bool CanChange(TTreeNode *node) override;
    void Change(TTreeNode *node) override;

private:
    struct KeyMap;
    // Adds a node carrying key; first tells whether it is the first node of
    // that key.
    TTreeNode *addNode(TTreeNode *parent, int32_t key, QString caption, bool &first);
    // Forgets the map once Items().Clear() has removed its nodes.
    void checkMap() const;
    // Moves the dataset to node's row, without reselecting from it; false
    // when it did not move.
    bool locate(const TTreeNode *node);
    // Selects node without OnChanging and OnChange.
    void selectQuietly(TTreeNode *node);
    void bindDataSet();
    void dataSetScrolled();
    // The keys of the open branches, taken before the nodes go.
    void rememberOpenBranches();
    // What the nodes are built from: the dataset, its query and parameters.
    QVariantList source() const;

    QPointer<TDataSource> dataSource_;
    QPointer<TDataSet> boundDataSet_;
    QMetaObject::Connection sourceConnection_;
    QMetaObject::Connection scrollConnection_;
    QString campoLlave_;
    QString campoBusqueda_;
    QString campoDespliegue_;
    bool onDemand_ = false;
    QVariantList builtFrom_;
    std::vector<int32_t> openKeys_;

    // The first node of each key, for the nodes of Items().Generation()
    // generation_.
    std::unique_ptr<KeyMap> keys_;
    mutable unsigned generation_ = 0;
    bool quiet_ = false;     // selecting without events
    bool locating_ = false;  // the dataset moves because of the selection
    // The node whose OnChanging raised after the dataset went back.
    TTreeNode *sentBack_ = nullptr;
};
