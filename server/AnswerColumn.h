#pragma once
// One column of an answer while the engine's rows are read: each value is
// converted once, to the column's type as ToFieldValue converts it, and kept
// in the column storage that the dataset takes over. A column whose type the
// engine does not declare (an expression on SQLite) keeps its values until
// the last row and takes the type they show (SettleColumn).

#include "data/AppServer.h"
#include "server/SqlValues.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <vector>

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
    QString utf8Text_;    // a text in UTF-8, decoded
    QString lastText_;    // the last text of a column of another type
    QVariant lastValue_;  // and what it became
    bool hasLast_ = false;
};

// The answer of one reading statement while its rows arrive, as both engines'
// readers fill it: a target column for each column that the engine describes,
// the rows counted, and the values counted against the answer limit.
class AnswerBuilder {
public:
    explicit AnswerBuilder(const SqlLimits &limits) : limitBytes_(limits.answerBytes) {}

    // The columns as the engine describes them, before the first value.
    void Describe(const QVector<ColumnData> &columns);
    bool Described() const { return described_; }
    int ColumnCount() const { return int(columns_.size()); }
    AnswerColumn &operator[](int column) { return columns_[size_t(column)]; }

    // A value read, of payload bytes (a text's or bytes' size; 0 for others).
    void Count(qint64 payload) { bytes_ += SqlLimits::ValueBytes(payload); }
    void EndRow() { ++packet_.rowCount; }
    // Whether the values read so far pass the answer limit.
    bool PastLimit() const { return bytes_ > limitBytes_; }

    // The answer, once the last row is read.
    DataPacket Finish();

private:
    qint64 limitBytes_;
    qint64 bytes_ = 0;
    bool described_ = false;
    DataPacket packet_;
    std::vector<AnswerColumn> columns_;
};
