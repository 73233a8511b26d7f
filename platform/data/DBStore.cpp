#include "data/DBStore.h"

#include <cstring>

namespace dbstore {

using dbvalues::Storage;

namespace {
qint64 floatKey(double d)
{
    if (d == 0)
        d = 0;  // one key for 0 and -0
    qint64 k = 0;
    std::memcpy(&k, &d, sizeof k);
    return k;
}
const std::vector<int> &noRows()
{
    static const std::vector<int> none;
    return none;
}
}

struct Column::Index {
    QHash<qint64, std::vector<int>> numbers;  // integers, dates (ms), float bits
    QHash<QString, std::vector<int>> texts;
    QHash<QByteArray, std::vector<int>> bytes;
    std::vector<int> nulls;
};

Column::Column(TFieldType type) : type_(type), storage_(dbvalues::StorageOf(type)) {}
Column::Column(Column &&) noexcept = default;
Column &Column::operator=(Column &&) noexcept = default;
Column::~Column() = default;

void Column::reserve(int rows)
{
    nulls_.reserve(size_t(rows));
    switch (storage_) {
    case Storage::Int:
        ints_.reserve(size_t(rows));
        break;
    case Storage::Float:
        floats_.reserve(size_t(rows));
        break;
    case Storage::Text:
        texts_.reserve(size_t(rows));
        break;
    case Storage::DateTime:
        dates_.reserve(size_t(rows));
        break;
    case Storage::Bytes:
        bytes_.reserve(size_t(rows));
        break;
    }
}

QVariant Column::value(int row) const
{
    if (isNull(row))
        return QVariant();
    const size_t r = size_t(row);
    switch (storage_) {
    case Storage::Int:
        if (type_ == ftLargeint)
            return QVariant(qlonglong(ints_[r]));
        if (type_ == ftBoolean)
            return QVariant(ints_[r] != 0);
        return QVariant(int(ints_[r]));
    case Storage::Float:
        return QVariant(floats_[r]);
    case Storage::Text:
        return QVariant(texts_[r]);
    case Storage::DateTime:
        return QVariant(dates_[r]);
    case Storage::Bytes:
        return QVariant(bytes_[r]);
    }
    return QVariant();
}

void Column::append(const QVariant &value)
{
    dropIndex();
    const bool null = value.isNull();
    nulls_.push_back(null ? 1 : 0);
    switch (storage_) {
    case Storage::Int:
        ints_.push_back(null ? 0 : value.toLongLong());
        break;
    case Storage::Float:
        floats_.push_back(null ? 0.0 : value.toDouble());
        break;
    case Storage::Text:
        texts_.push_back(null ? QString() : value.toString());
        break;
    case Storage::DateTime:
        dates_.push_back(null ? QDateTime() : value.toDateTime());
        break;
    case Storage::Bytes:
        bytes_.push_back(null ? QByteArray() : value.toByteArray());
        break;
    }
}

bool Column::appendConverted(const QVariant &value)
{
    // The usual case first: the answer already holds the type's representation.
    if (!value.isNull()) {
        const int id = value.typeId();
        bool direct = false;
        switch (storage_) {
        case Storage::Int:
            if (id == QMetaType::Int && type_ != ftBoolean) {
                dropIndex();
                nulls_.push_back(0);
                ints_.push_back(value.toInt());
                direct = true;
            }
            break;
        case Storage::Text:
            if (id == QMetaType::QString) {
                dropIndex();
                nulls_.push_back(0);
                texts_.push_back(value.toString());
                direct = true;
            }
            break;
        case Storage::DateTime:
            if (id == QMetaType::QDateTime && value.toDateTime().isValid()) {
                dropIndex();
                nulls_.push_back(0);
                dates_.push_back(value.toDateTime());
                direct = true;
            }
            break;
        case Storage::Float:
            if (id == QMetaType::Double) {
                dropIndex();
                nulls_.push_back(0);
                floats_.push_back(value.toDouble());
                direct = true;
            }
            break;
        case Storage::Bytes:
            break;
        }
        if (direct)
            return true;
    }
    QVariant converted;
    if (!dbvalues::TryCoerce(value, type_, converted))
        return false;
    append(converted);
    return true;
}

void Column::set(int row, const QVariant &value)
{
    dropIndex();
    const size_t r = size_t(row);
    const bool null = value.isNull();
    nulls_[r] = null ? 1 : 0;
    switch (storage_) {
    case Storage::Int:
        ints_[r] = null ? 0 : value.toLongLong();
        break;
    case Storage::Float:
        floats_[r] = null ? 0.0 : value.toDouble();
        break;
    case Storage::Text:
        texts_[r] = null ? QString() : value.toString();
        break;
    case Storage::DateTime:
        dates_[r] = null ? QDateTime() : value.toDateTime();
        break;
    case Storage::Bytes:
        bytes_[r] = null ? QByteArray() : value.toByteArray();
        break;
    }
}

void Column::removeAt(int row)
{
    dropIndex();
    const auto at = [row](auto &v) { v.erase(v.begin() + row); };
    at(nulls_);
    switch (storage_) {
    case Storage::Int:
        at(ints_);
        break;
    case Storage::Float:
        at(floats_);
        break;
    case Storage::Text:
        at(texts_);
        break;
    case Storage::DateTime:
        at(dates_);
        break;
    case Storage::Bytes:
        at(bytes_);
        break;
    }
}

void Column::dropIndex()
{
    index_.reset();
}

void Column::buildIndex()
{
    auto index = std::make_unique<Index>();
    const int n = size();
    for (int r = 0; r < n; ++r) {
        if (nulls_[size_t(r)]) {
            index->nulls.push_back(r);
            continue;
        }
        switch (storage_) {
        case Storage::Int:
            index->numbers[ints_[size_t(r)]].push_back(r);
            break;
        case Storage::Float:
            index->numbers[floatKey(floats_[size_t(r)])].push_back(r);
            break;
        case Storage::DateTime:
            index->numbers[dates_[size_t(r)].toMSecsSinceEpoch()].push_back(r);
            break;
        case Storage::Text:
            index->texts[texts_[size_t(r)]].push_back(r);
            break;
        case Storage::Bytes:
            index->bytes[bytes_[size_t(r)]].push_back(r);
            break;
        }
    }
    index_ = std::move(index);
}

const std::vector<int> &Column::rowsEqual(const QVariant &value)
{
    if (!index_)
        buildIndex();
    if (value.isNull())
        return index_->nulls;
    const auto find = [](const auto &hash, const auto &key) -> const std::vector<int> & {
        const auto it = hash.constFind(key);
        return it == hash.constEnd() ? noRows() : *it;
    };
    switch (storage_) {
    case Storage::Int:
        return find(index_->numbers, qint64(value.toLongLong()));
    case Storage::Float:
        return find(index_->numbers, floatKey(value.toDouble()));
    case Storage::DateTime:
        return find(index_->numbers, qint64(value.toDateTime().toMSecsSinceEpoch()));
    case Storage::Text:
        return find(index_->texts, value.toString());
    case Storage::Bytes:
        return find(index_->bytes, value.toByteArray());
    }
    return noRows();
}

}
