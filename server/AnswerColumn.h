#pragma once
// One column of an answer while the engine's rows are read: each value is
// converted once, to the column's type as ToFieldValue converts it, and kept
// in the column storage that the dataset takes over. A column whose type the
// engine does not declare (an expression on SQLite) keeps its values until
// the last row and takes the type they show (SettleColumn).

#include "data/AppServer.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>

class AnswerColumn {
public:
    explicit AnswerColumn(const ColumnData &column);

    void appendNull();
    void appendInteger(qint64 value);
    void appendReal(double value);
    // A text; a column of another type converts it, once for a text that
    // comes again in the next row (dates and times come as texts).
    void appendText(QStringView text);
    // A text in UTF-8.
    void appendUtf8(const char *text, qsizetype size);
    void appendDateTime(const QDateTime &value);
    // Any other value.
    void appendValue(QVariant &&value);

    // The values, once the last row is read; column becomes the column as
    // the answer describes it (its type settled, a text column without a
    // declared length the length of its longest value).
    dbstore::Column finish(ColumnData &column);

private:
    void appendConverted(const QVariant &value);
    void measure(qsizetype length)
    {
        if (length > longest_)
            longest_ = length;
    }

    ColumnData column_;
    dbstore::Column values_;
    bool pending_;           // the type is settled at the end
    QVariantList settling_;  // the values meanwhile
    bool measure_;           // a text column without a declared length
    qsizetype longest_ = 1;
    QString utf8Text_;       // a text in UTF-8, decoded
    QString lastText_;       // the last text of a column of another type
    QVariant lastValue_;     // and what it became
    bool hasLast_ = false;
};
