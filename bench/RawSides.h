#pragma once
// What the module's work costs without the module, over the same database
// and the same statements:
// - RawConnection: the statement through Qt SQL on a connection of its own,
//   every column of every row read as a QVariant;
// - SqliteStatement: the same statement on SQLite's own step loop, every
//   value read in its stored type and nothing kept (the fetch alone);
// - WidgetTree: one QTreeWidgetItem per row, Qt's heaviest way to show a tree;
// - LeanTree: a small item model over a vector of nodes, the leanest honest
//   way to show the same tree in a QTreeView.
// SettleEvents runs the event loop until it is idle, so that a timing takes
// in the events, layouts and repaints that the work caused.

#include <QAbstractItemModel>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

#include <chrono>
#include <functional>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
struct sqlite3;

namespace bench {

using Binds = QVector<QPair<QString, QVariant>>;

// Processes events (posted events, timers, layouts and the paints they ask
// for) until the loop is idle; returns when the last of them was handled.
std::chrono::steady_clock::time_point SettleEvents();

class RawConnection {
public:
    explicit RawConnection(const QString &file);
    ~RawConnection();
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    // Prepares the text, binds the values by name, runs it and reads every
    // column of every row; each row's values go to row() when given. Returns
    // the rows read.
    int fetch(const QString &sql, const Binds &binds, const std::function<void(const QVariantList &)> &row = {}) const;

private:
    QString name_;
};

class SqliteConnection {
public:
    explicit SqliteConnection(const QString &file);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    // Prepares, binds by name, steps through every row reading each value in
    // its stored type. Returns the rows read.
    int fetch(const QString &sql, const Binds &binds) const;

private:
    sqlite3 *db_ = nullptr;
};

// qryGrafica's columns: rmt_osgar, rmt_ante and the caption nom_nive.
constexpr int kKeyColumn = 1, kParentColumn = 6, kCaptionColumn = 7;

// The previous items cleared, the rows fetched and one item made per row, a
// top item for parent 0 and otherwise a child of its parent's item (rows
// before their parent wait for it); the top items go into the widget at once,
// and the first becomes the current one. Returns the rows.
int WidgetTree(const RawConnection &raw, const QString &sql, const Binds &binds, QTreeWidget &tree,
               QHash<int, QTreeWidgetItem *> &items);

class LeanTree : public QAbstractItemModel {
public:
    // Replaces the nodes with those of the rows fetched (a node under the
    // node of its parent key, at the top for 0 or a key no row has). Returns
    // the rows.
    int build(const RawConnection &raw, const QString &sql, const Binds &binds);
    QModelIndex indexOfKey(int key) const;

    QModelIndex index(int row, int column, const QModelIndex &parent) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent) const override;
    int columnCount(const QModelIndex &) const override { return 1; }
    QVariant data(const QModelIndex &index, int role) const override;

private:
    struct Node {
        QString caption;
        int parent;      // node index, -1 at the top
        int row;         // among its siblings
        int firstChild;  // into children_
        int childCount;
    };
    const int *childrenOf(const QModelIndex &parent, int &count) const;

    std::vector<Node> nodes_;
    std::vector<int> children_;  // the children of each node, one run per node
    std::vector<int> tops_;
    QHash<int, int> byKey_;
};

}  // namespace bench
