/*
 * Turns the cells of a statement's answer into typed column storage as the rows are read. Describe
 * creates one column per described column, and each append then takes one of three routes:
 * straight into the storage when the value already fits the type, through ToFieldValue when it
 * does not, or into a waiting list while the type is unknown. Finish moves the storage out into
 * the packet, so it is the last call on a builder.
 */
#include "AnswerColumn.h"

#include "SqlTypes.h"

#include <limits>

namespace {

bool isText(TFieldType type)
{
    return type == ftString || type == ftFixedChar;
}

}  // namespace

// A column of unknown type gets text storage only as a placeholder; finish replaces it once the
// type is settled.
AnswerColumn::AnswerColumn(const ColumnData &column)
    : column_(column), values_(column.type == ftUnknown ? ftString : column.type), pending_(column.type == ftUnknown),
      measure_(isText(column.type) && column.size <= 0)
{}

void AnswerColumn::appendNull()
{
    if (pending_)
        settling_.emplaceBack();
    else
        values_.appendNull();
}

void AnswerColumn::appendInteger(qint64 value)
{
    const TFieldType t = column_.type;
    const bool narrow = t == ftSmallint || t == ftInteger;
    // A value outside the int range, such as 3000000000 in an ftInteger column, goes through
    // ToFieldValue instead of being stored directly.
    if (narrow && value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
        values_.appendInt(value);
    else if (t == ftLargeint)
        values_.appendInt(value);
    else if (pending_)
        settling_.emplaceBack(qlonglong(value));
    else
        appendConverted(QVariant(qlonglong(value)));
}

void AnswerColumn::appendReal(double value)
{
    if (column_.type == ftFloat)
        values_.appendFloat(value);
    else if (pending_)
        settling_.emplaceBack(value);
    else
        appendConverted(QVariant(value));
}

void AnswerColumn::appendText(QStringView text)
{
    if (isText(column_.type)) {
        values_.appendText(text);
        if (measure_)
            measure(text.size());
    } else if (pending_) {
        settling_.emplaceBack(text.toString());
    } else if (hasLast_ && QStringView(lastText_) == text) {
        values_.append(lastValue_);
    } else {
        lastText_ = text.toString();
        lastValue_ = ToFieldValue(QVariant(lastText_), column_.type);
        // Without this flag an empty first text would match the initially empty lastText_ and
        // store a value that was never converted.
        hasLast_ = true;
        values_.append(lastValue_);
    }
}

void AnswerColumn::appendUtf8(const char *text, qsizetype size)
{
    if (size == 0) {
        appendText(QStringView(u""));
        return;
    }
    // ASCII, the usual case, widens in place; anything else is decoded.
    utf8Text_.resize(size);
    QChar *out = utf8Text_.data();
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) {
            utf8Text_ = QString::fromUtf8(text, size);
            // out points into the buffer just replaced, so the loop must not write through it
            // again.
            break;
        }
        out[i] = QChar(byte);
    }
    appendText(utf8Text_);
}

void AnswerColumn::appendDateTime(const QDateTime &value)
{
    if (column_.type == ftDateTime && value.isValid())
        values_.appendDateTime(value);
    else
        appendValue(QVariant(value));
}

void AnswerColumn::appendValue(QVariant &&value)
{
    if (pending_)
        settling_.append(std::move(value));
    else
        appendConverted(value);
}

void AnswerColumn::appendConverted(const QVariant &value)
{
    const QVariant converted = ToFieldValue(value, column_.type);
    if (measure_ && !converted.isNull())
        measure(TextLength(converted));
    values_.append(converted);
}

dbstore::Column AnswerColumn::finish(ColumnData &column)
{
    if (pending_) {
        // The type has to be settled first, because the new storage is built from it.
        SettleColumn(column_, settling_);
        values_ = dbstore::Column(column_.type);
        values_.appendTaking(settling_);
        settling_.clear();
        pending_ = false;
    } else if (measure_) {
        // longest_ starts at 1, so a column with only nulls or empty texts gets size 1.
        column_.size = int(longest_);
    }
    column = column_;
    return std::move(values_);
}

void AnswerBuilder::Describe(const QVector<ColumnData> &columns)
{
    described_ = true;
    // These entries stay default until Finish has each column write its final description into
    // them.
    packet_.columns.resize(columns.size());
    columns_.reserve(size_t(columns.size()));
    for (const ColumnData &column : columns)
        columns_.emplace_back(column);
}

DataPacket AnswerBuilder::Finish()
{
    packet_.values.reserve(columns_.size());
    for (size_t i = 0; i < columns_.size(); ++i)
        packet_.values.push_back(columns_[i].finish(packet_.columns[qsizetype(i)]));
    return std::move(packet_);
}
