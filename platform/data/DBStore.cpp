#include "data/DBStore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace dbstore {

using dbvalues::Storage;

namespace {
qint64 floatKey(double d)
{
    if (d == 0)
        d = 0;  // one key for 0 and -0
    if (std::isnan(d))
        d = std::numeric_limits<double>::quiet_NaN();  // one key for every NaN
    qint64 k = 0;
    std::memcpy(&k, &d, sizeof k);
    return k;
}
}

struct Column::Index {
    // Integers, dates (ms) and float bits: the rows of each key, ascending,
    // are those from first on in rows.
    struct Range {
        int first = 0;
        int count = 0;
    };
    QHash<qint64, Range> numbers;
    std::vector<int> rows;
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

// A value already in the representation of the type, appended as it is;
// false, with nothing appended, for any other (null included).
template <bool Take, typename Value>
bool Column::appendDirect(Value &value)
{
    if (value.isNull())
        return false;
    const int id = value.typeId();
    const void *data = value.constData();
    switch (storage_) {
    case Storage::Int:
        if (id == QMetaType::Int && type_ != ftBoolean)
            ints_.push_back(*static_cast<const int *>(data));
        else if (id == QMetaType::LongLong && type_ == ftLargeint)
            ints_.push_back(*static_cast<const qlonglong *>(data));
        else if (id == QMetaType::Bool && type_ == ftBoolean)
            ints_.push_back(*static_cast<const bool *>(data) ? 1 : 0);
        else
            return false;
        break;
    case Storage::Text:
        if (id != QMetaType::QString)
            return false;
        if constexpr (Take)
            texts_.push_back(std::move(*static_cast<QString *>(value.data())));
        else
            texts_.push_back(*static_cast<const QString *>(data));
        break;
    case Storage::DateTime:
        if (id != QMetaType::QDateTime || !static_cast<const QDateTime *>(data)->isValid())
            return false;
        dates_.push_back(*static_cast<const QDateTime *>(data));
        break;
    case Storage::Float:
        if (id != QMetaType::Double)
            return false;
        floats_.push_back(*static_cast<const double *>(data));
        break;
    case Storage::Bytes:
        if (id != QMetaType::QByteArray)
            return false;
        if constexpr (Take)
            bytes_.push_back(std::move(*static_cast<QByteArray *>(value.data())));
        else
            bytes_.push_back(*static_cast<const QByteArray *>(data));
        break;
    }
    nulls_.push_back(0);
    return true;
}

bool Column::appendConverted(const QVariant &value)
{
    if (index_)
        dropIndex();
    if (appendDirect<false>(value))
        return true;
    QVariant converted;
    if (!dbvalues::TryCoerce(value, type_, converted))
        return false;
    append(converted);
    return true;
}

template <bool Take, typename Value>
qsizetype Column::appendAll(Value *values, qsizetype count)
{
    if (index_)
        dropIndex();
    if (size() == 0)
        reserve(int(count));
    QVariant converted;
    for (qsizetype i = 0; i < count; ++i) {
        Value &v = values[i];
        if (appendDirect<Take>(v))
            continue;
        if (!dbvalues::TryCoerce(v, type_, converted))
            return i;
        append(converted);
    }
    return -1;
}

qsizetype Column::appendConverted(const QVariantList &values)
{
    return appendAll<false>(values.constData(), values.size());
}

qsizetype Column::appendTaking(QVariantList &values)
{
    return appendAll<true>(values.data(), values.size());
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
    if (storage_ == Storage::Text || storage_ == Storage::Bytes) {
        for (int r = 0; r < n; ++r) {
            if (nulls_[size_t(r)])
                index->nulls.push_back(r);
            else if (storage_ == Storage::Text)
                index->texts[texts_[size_t(r)]].push_back(r);
            else
                index->bytes[bytes_[size_t(r)]].push_back(r);
        }
        index_ = std::move(index);
        return;
    }
    // Numbers: the rows sorted by key (a column read in order is sorted
    // already), then one range per key.
    std::vector<std::pair<qint64, int>> keyed;
    keyed.reserve(size_t(n));
    for (int r = 0; r < n; ++r) {
        if (nulls_[size_t(r)]) {
            index->nulls.push_back(r);
            continue;
        }
        qint64 key = 0;
        switch (storage_) {
        case Storage::Int:
            key = ints_[size_t(r)];
            break;
        case Storage::Float:
            key = floatKey(floats_[size_t(r)]);
            break;
        case Storage::DateTime:
            key = dates_[size_t(r)].toMSecsSinceEpoch();
            break;
        case Storage::Text:
        case Storage::Bytes:
            break;
        }
        keyed.emplace_back(key, r);
    }
    if (!std::is_sorted(keyed.begin(), keyed.end()))
        std::sort(keyed.begin(), keyed.end());
    index->rows.resize(keyed.size());
    qsizetype keys = 0;
    for (size_t i = 0; i < keyed.size(); ++i)
        keys += i == 0 || keyed[i].first != keyed[i - 1].first;
    index->numbers.reserve(keys);
    for (size_t i = 0; i < keyed.size();) {
        const size_t first = i;
        for (; i < keyed.size() && keyed[i].first == keyed[first].first; ++i)
            index->rows[i] = keyed[i].second;
        index->numbers.insert(keyed[first].first, {int(first), int(i - first)});
    }
    index_ = std::move(index);
}

std::span<const int> Column::rowsEqual(const QVariant &value)
{
    if (!index_)
        buildIndex();
    if (value.isNull())
        return index_->nulls;
    const auto number = [this](qint64 key) -> std::span<const int> {
        const auto it = index_->numbers.constFind(key);
        if (it == index_->numbers.constEnd())
            return {};
        return std::span<const int>(index_->rows).subspan(size_t(it->first), size_t(it->count));
    };
    const auto find = [](const auto &hash, const auto &key) -> std::span<const int> {
        const auto it = hash.constFind(key);
        if (it == hash.constEnd())
            return {};
        return *it;
    };
    switch (storage_) {
    case Storage::Int:
        return number(qint64(value.toLongLong()));
    case Storage::Float:
        return number(floatKey(value.toDouble()));
    case Storage::DateTime:
        return number(qint64(value.toDateTime().toMSecsSinceEpoch()));
    case Storage::Text:
        return find(index_->texts, value.toString());
    case Storage::Bytes:
        return find(index_->bytes, value.toByteArray());
    }
    return {};
}

}
