#pragma once
// Filter expressions over a dataset's columns: comparisons of a field with a
// number or a quoted text, IS [NOT] NULL, AND, OR, NOT and parentheses (NOT
// and parentheses nested at most 100 deep). An integer field is compared
// exactly with any number written; numbers of a float field are in one total
// order, NaN equal to NaN and after every other number. Used inside the
// dataset engine only.

#include "data/DBStore.h"

#include <QString>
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

// The fields of a dataset as a filter names them, in any case: data fields,
// which can be filtered on, and the others, which cannot. The names are
// folded once, when the fields are added.
class Fields {
public:
    void addData(const QString &name, FieldRef field);
    void addOther(const QString &name);
    // The first data field of the name; raises FilterError when there is
    // none.
    FieldRef Resolve(QStringView name) const;

private:
    struct Entry {
        QString name;
        QString folded;  // empty unless the name is ASCII
        bool data = false;
        FieldRef field;
    };
    int find(QStringView name) const;
    std::vector<Entry> entries_;
};

class Filter {
public:
    // Raises FilterError.
    static std::unique_ptr<Filter> Compile(const QString &text, const Fields &fields);
    ~Filter();

    bool Passes(const std::vector<dbstore::Column> &columns, int row) const;
    // The rows out of 0..rowCount-1 that pass, in order. An equality (or IS
    // NULL) among the conditions joined by AND at the top is served by its
    // column's index; the other conditions are tested on its rows only.
    std::vector<int> Select(std::vector<dbstore::Column> &columns, int rowCount) const;
    // The same rows into out, which keeps its room.
    void Select(std::vector<dbstore::Column> &columns, int rowCount, std::vector<int> &out) const;

    // Becomes the filter of text, with the same fields, when text differs
    // from the text it was compiled from only in the digits of numbers
    // compared with integer fields ("rmt_ante = 12" for "rmt_ante = 57"),
    // without parsing it again; false, and unchanged, for any other text.
    bool Renumber(const QString &text);

    struct Node;
    // A number of the text: where its digits are, its sign, and the
    // comparison it is the constant of.
    struct Number {
        qsizetype at = 0;
        qsizetype size = 0;
        bool negative = false;
        Node *node = nullptr;
    };

private:
    explicit Filter(std::unique_ptr<Node> root);
    std::unique_ptr<Node> root_;
    QString text_;
    std::vector<Number> numbers_;
};

}
