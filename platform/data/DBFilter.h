#pragma once
// Filter expressions over a dataset's columns: comparisons of a field with a
// number or a quoted text, IS [NOT] NULL, AND, OR, NOT and parentheses. Used
// inside the dataset engine only.

#include "data/DBStore.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace dbfilter {

// Why an expression cannot be used; the dataset quotes the expression.
struct FilterError {
    QString reason;
};

// A data field of the dataset: its column and type.
struct FieldRef {
    int column = -1;
    TFieldType type = ftUnknown;
};
// Finds a field by name (any case); raises FilterError when there is none or
// it cannot be filtered on.
using Resolver = std::function<FieldRef(const QString &name)>;

class Filter {
public:
    // Raises FilterError.
    static std::unique_ptr<Filter> Compile(const QString &text, const Resolver &resolve);
    ~Filter();

    bool Passes(const std::vector<dbstore::Column> &columns, int row) const;
    // The rows out of 0..rowCount-1 that pass, in order. An equality (or IS
    // NULL) among the conditions joined by AND at the top is served by its
    // column's index; the other conditions are tested on its rows only.
    std::vector<int> Select(std::vector<dbstore::Column> &columns, int rowCount) const;

    struct Node;

private:
    explicit Filter(std::unique_ptr<Node> root);
    std::unique_ptr<Node> root_;
};

}
