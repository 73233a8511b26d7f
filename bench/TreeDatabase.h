#pragma once
// A SQLite database of the module's schema holding one company, one tree
// ("CC", seven depths of five level codes each) and its nodes, made in a
// temporary folder that lives as long as the object.

#include "data/AppServer.h"

#include <QSqlError>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace bench {

inline const QString kIde = QStringLiteral("CC");
constexpr int kDepths = 7;
constexpr int kCodesPerDepth = 5;
constexpr int kRoots = 5;

// Node k (0-based) is rmt_osgar k + 1. Filled breadth-first: kRoots nodes at
// depth 1, then each node in turn takes 8 to 12 children (10 on average)
// until the count is reached; 100,000 nodes end at depth 6, 300,000 at 7.
struct Node {
    int parent;  // index, -1 for a top node
    int depth;
};
std::vector<Node> TreeShape(int count);

// A failure of Qt SQL as an exception.
[[noreturn]] void Fail(const QString &what, const QSqlError &error);

class TreeDatabase {
public:
    // The tree of TreeShape(count) in a temporary folder; or in file, made
    // there unless it is there already, and kept.
    explicit TreeDatabase(int count, const QString &file = QString());
    // Any tree, in a temporary folder, its rows stored in the order of the
    // node indices of order.
    TreeDatabase(std::vector<Node> shape, const std::vector<int> &order);

    const SignOn &signOn() const { return signOn_; }
    const std::vector<Node> &shape() const { return shape_; }
    int count() const { return int(shape_.size()); }

private:
    void fill(const std::vector<int> &order);

    std::vector<Node> shape_;
    std::unique_ptr<QTemporaryDir> dir_;
    SignOn signOn_;
};

}  // namespace bench
