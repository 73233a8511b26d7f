/*
 * Keeps one column of a dataset as arrays indexed by row: the storage kind picks the array that
 * holds the values, and nulls_ marks null rows once there has been one. An append pushes a value,
 * or a placeholder for null, and then calls pushNull, which also counts the row, so the arrays
 * stay aligned. Variants go straight in through appendDirect when their type already fits, and
 * through dbvalues::TryCoerce otherwise. rowsEqual answers equality lookups from an index built on
 * first use, and whatever changes a value or a row number drops that index.
 */
#include "data/DBStore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace dbstore {

using dbvalues::Storage;

namespace {
// The index key of a double is its bit pattern. That serves equality only: negative numbers do not
// sort by value this way. 0.0 and -0.0 compare equal but differ in the sign bit, and NaN has many
// patterns, so both cases are reduced to one pattern first.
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

// Row numbers by value, filled in one go by buildIndex and read by rowsEqual. It holds positions,
// so it is valid only while no row is added, changed or removed.
struct Column::Index {
    // Numbers: the rows of each key, ascending, one run per key in rows.
    // Keys within a span of about twice the rows (node numbers, parents)
    // find their run by position: the run of key k is rows[starts[k - low]]
    // up to rows[starts[k - low + 1]]. Other keys (integers, dates in ms,
    // float bits) are sorted in keys beside their rows, one entry per row.
    qint64 low = 0;
    // One entry more than there are keys in the span, so the last run has an end too. Empty means
    // the sorted layout is in use; rowsEqual chooses by that.
    std::vector<int> starts;
    std::vector<qint64> keys;
    std::vector<int> rows;
    QHash<QString, std::vector<int>> texts;
    QHash<QByteArray, std::vector<int>> bytes;
    // Null rows for every storage kind. They are kept out of the other members, where their
    // placeholder would pass for a real 0.
    std::vector<int> nulls;
};

// Code 0 of a text column is taken by an empty first entry, so real texts get codes from 1 and 0
// can stand for null.
Column::Column(TFieldType type) : type_(type), storage_(dbvalues::StorageOf(type)), wide_(type == ftLargeint)
{
    if (storage_ == Storage::Text)
        texts_.emplace_back();
}
// Defined here, where Index is a complete type, because destroying or moving the owned index needs
// its definition.
Column::Column(Column &&) noexcept = default;
Column &Column::operator=(Column &&) noexcept = default;
Column::~Column() = default;

// Copies everything but the index; the copy builds its own at its first rowsEqual.
Column::Column(const Column &other)
    : type_(other.type_), storage_(other.storage_), wide_(other.wide_), size_(other.size_), nulls_(other.nulls_),
      ints_(other.ints_), wideInts_(other.wideInts_), floats_(other.floats_), codes_(other.codes_),
      texts_(other.texts_), recent_(other.recent_), dates_(other.dates_), bytes_(other.bytes_)
{}

// Goes through a temporary and a move, so a copy that throws leaves this column as it was, and the
// old index goes with the old values.
Column &Column::operator=(const Column &other)
{
    if (this != &other)
        *this = Column(other);
    return *this;
}

// Two types are held alike when their values have the same array and the same meaning in it.
// Integer and large integer are not, as their arrays differ in width; nor are integer and boolean,
// which share an array but are read back differently.
bool Column::HeldAlike(TFieldType a, TFieldType b)
{
    const auto group = [](TFieldType t) {
        switch (t) {
        case ftSmallint:
            return ftInteger;
        case ftFixedChar:
            return ftString;
        case ftGraphic:
            return ftBlob;
        default:
            return t;
        }
    };
    return group(a) == group(b);
}

// Changes only the label, with no conversion of the stored values, hence the condition. The
// assertion is checked in debug builds only.
void Column::setType(TFieldType type)
{
    Q_ASSERT(HeldAlike(type, type_));
    type_ = type;
}

// Makes room in the one array in use. nulls_ is left alone, since it stays empty until the first
// null.
void Column::reserve(int rows)
{
    switch (storage_) {
    case Storage::Int:
        if (wide_)
            wideInts_.reserve(size_t(rows));
        else
            ints_.reserve(size_t(rows));
        break;
    case Storage::Float:
        floats_.reserve(size_t(rows));
        break;
    case Storage::Text:
        codes_.reserve(size_t(rows));
        break;
    case Storage::DateTime:
        dates_.reserve(size_t(rows));
        break;
    case Storage::Bytes:
        bytes_.reserve(size_t(rows));
        break;
    }
}

// Rebuilds the variant the type calls for from the stored form: a boolean is kept as 0 or 1 and
// comes back as bool, a small integer comes back as int.
QVariant Column::value(int row) const
{
    if (isNull(row))
        return QVariant();
    const size_t r = size_t(row);
    switch (storage_) {
    case Storage::Int:
        if (type_ == ftLargeint)
            return QVariant(qlonglong(wideInts_[r]));
        if (type_ == ftBoolean)
            return QVariant(ints_[r] != 0);
        return QVariant(int(ints_[r]));
    case Storage::Float:
        return QVariant(floats_[r]);
    case Storage::Text:
        return QVariant(textAt(row));
    case Storage::DateTime:
        return QVariant(dates_[r]);
    case Storage::Bytes:
        return QVariant(bytes_[r]);
    }
    return QVariant();
}

// Comes after the value is pushed and counts the row. nulls_ is created at the first null with a 0
// for each earlier row: after three values, a null makes it {0, 0, 0, 1}. From then on every
// append adds a flag, or the flags would slip against the rows.
void Column::pushNull(bool null)
{
    if (null && nulls_.empty())
        nulls_.assign(size_t(size_), 0);
    if (null || !nulls_.empty())
        nulls_.push_back(null ? 1 : 0);
    ++size_;
}

// A column that is not wide keeps the low 32 bits only, so the caller must bring a value that
// fits; TryCoerce checks this for converted values.
void Column::pushInt(qint64 value)
{
    if (wide_)
        wideInts_.push_back(value);
    else
        ints_.push_back(int32_t(value));
}

// The code of the text: the one it had when met lately in the column, or a
// new one; 0 for the null text. An empty text is a text like any other.
uint32_t Column::intern(QString &&text)
{
    if (text.isNull())
        return 0;
    // A slot remembers one code, and a different text takes it over. If "x" and "y" share a slot,
    // the sequence x, y, x gets codes 1, 2, 3, so equal codes mean equal texts but different codes
    // do not mean different texts. Compare the texts, not the codes.
    uint32_t &seen = recent(text);
    if (seen == 0 || texts_[seen].size() != text.size() || texts_[seen] != text) {
        seen = uint32_t(texts_.size());
        texts_.push_back(std::move(text));
    }
    return seen;
}

// Same rule for a text the caller keeps: a QString is made only when the text needs a new code.
uint32_t Column::intern(QStringView text)
{
    if (text.isNull())
        return 0;
    uint32_t &seen = recent(text);
    if (seen == 0 || texts_[seen].size() != text.size() || QStringView(texts_[seen]) != text) {
        seen = uint32_t(texts_.size());
        texts_.push_back(text.toString());
    }
    return seen;
}

// Pushes a placeholder into the value array, because a row number must find its place in that
// array whether the row is null or not.
void Column::appendNull()
{
    if (index_)
        dropIndex();
    switch (storage_) {
    case Storage::Int:
        pushInt(0);
        break;
    case Storage::Float:
        floats_.push_back(0.0);
        break;
    case Storage::Text:
        codes_.push_back(0);
        break;
    case Storage::DateTime:
        dates_.emplace_back();
        break;
    case Storage::Bytes:
        bytes_.emplace_back();
        break;
    }
    pushNull(true);
}

// The typed appends do no conversion: the column must have the matching storage, which only the
// assertion checks.
void Column::appendInt(qint64 value)
{
    Q_ASSERT(storage_ == Storage::Int);
    if (index_)
        dropIndex();
    pushInt(value);
    pushNull(false);
}

void Column::appendFloat(double value)
{
    Q_ASSERT(storage_ == Storage::Float);
    if (index_)
        dropIndex();
    floats_.push_back(value);
    pushNull(false);
}

void Column::appendText(QStringView text)
{
    Q_ASSERT(storage_ == Storage::Text);
    if (index_)
        dropIndex();
    codes_.push_back(intern(text));
    pushNull(false);
}

void Column::appendText(QString &&text)
{
    Q_ASSERT(storage_ == Storage::Text);
    if (index_)
        dropIndex();
    codes_.push_back(intern(std::move(text)));
    pushNull(false);
}

// The date must be valid; appendDirect turns invalid ones away for the same storage.
void Column::appendDateTime(const QDateTime &value)
{
    Q_ASSERT(storage_ == Storage::DateTime && value.isValid());
    if (index_)
        dropIndex();
    dates_.push_back(value);
    pushNull(false);
}

void Column::appendBytes(QByteArray &&value)
{
    Q_ASSERT(storage_ == Storage::Bytes);
    if (index_)
        dropIndex();
    bytes_.push_back(std::move(value));
    pushNull(false);
}

// Expects a value that already suits the column's type, such as a result of TryCoerce: the
// QVariant conversions used here report no failure, and text that is not a number would become 0.
void Column::append(const QVariant &value)
{
    dropIndex();
    const bool null = value.isNull();
    switch (storage_) {
    case Storage::Int:
        pushInt(null ? 0 : value.toLongLong());
        break;
    case Storage::Float:
        floats_.push_back(null ? 0.0 : value.toDouble());
        break;
    case Storage::Text:
        codes_.push_back(null ? 0 : intern(value.toString()));
        break;
    case Storage::DateTime:
        dates_.push_back(null ? QDateTime() : value.toDateTime());
        break;
    case Storage::Bytes:
        bytes_.push_back(null ? QByteArray() : value.toByteArray());
        break;
    }
    pushNull(null);
}

// A value already in the representation of the type, appended as it is;
// false, with nothing appended, for any other (null included).
template <bool Take, typename Value>
bool Column::appendDirect(Value &value)
{
    // Null is left to the slower path, where TryCoerce passes it on and append stores it.
    if (value.isNull())
        return false;
    const int id = value.typeId();
    const void *data = value.constData();
    switch (storage_) {
    case Storage::Int:
        // An int fits integer columns of either width. A 64-bit value goes directly only into a
        // large integer column; elsewhere its range has to be checked first, so it is refused
        // here.
        if (id == QMetaType::Int && type_ != ftBoolean)
            pushInt(*static_cast<const int *>(data));
        else if (id == QMetaType::LongLong && type_ == ftLargeint)
            pushInt(*static_cast<const qlonglong *>(data));
        else if (id == QMetaType::Bool && type_ == ftBoolean)
            pushInt(*static_cast<const bool *>(data) ? 1 : 0);
        else
            return false;
        break;
    case Storage::Text:
        if (id != QMetaType::QString)
            return false;
        // With Take the string is moved out of the caller's variant, which is left without its
        // text. Otherwise a shared copy is handed to intern, and the caller's value stays whole.
        if constexpr (Take)
            codes_.push_back(intern(std::move(*static_cast<QString *>(value.data()))));
        else
            codes_.push_back(intern(QString(*static_cast<const QString *>(data))));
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
    pushNull(false);
    return true;
}

// Tries the direct way, then the conversion. On false no row has been added, though the index is
// already gone.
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

// Appends in order and stops at the first value that cannot be converted, returning its position;
// -1 means all went in. The rows before the failure stay: for {1, 2, "x"} in an integer column the
// result is 2 and two rows are added. A caller that wants all or nothing must remove them.
template <bool Take, typename Value>
qsizetype Column::appendAll(Value *values, qsizetype count)
{
    if (index_)
        dropIndex();
    // Only for an empty column: an exact reservation at every batch could make a growing array
    // reallocate each time.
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

// The list is used up: texts and byte arrays that fit directly are moved out of it, also when a
// later value fails.
qsizetype Column::appendTaking(QVariantList &values)
{
    return appendAll<true>(values.data(), values.size());
}

// Overwrites a row in place; the row must exist. As in append, the value must already suit the
// type.
void Column::set(int row, const QVariant &value)
{
    dropIndex();
    const size_t r = size_t(row);
    const bool null = value.isNull();
    // The first null creates the flags for all rows. Setting a value later clears the row's flag,
    // but the array stays.
    if (null && nulls_.empty())
        nulls_.assign(size_t(size_), 0);
    if (!nulls_.empty())
        nulls_[r] = null ? 1 : 0;
    switch (storage_) {
    case Storage::Int:
        if (wide_)
            wideInts_[r] = null ? 0 : value.toLongLong();
        else
            ints_[r] = null ? 0 : int32_t(value.toLongLong());
        break;
    case Storage::Float:
        floats_[r] = null ? 0.0 : value.toDouble();
        break;
    case Storage::Text:
        codes_[r] = null ? 0 : intern(value.toString());
        break;
    case Storage::DateTime:
        dates_[r] = null ? QDateTime() : value.toDateTime();
        break;
    case Storage::Bytes:
        bytes_[r] = null ? QByteArray() : value.toByteArray();
        break;
    }
}

// Takes the row out of the flags and of the value array alike, and later rows move down by one. In
// a text column only the code goes; the text stays in texts_, where other rows may use it.
void Column::removeAt(int row)
{
    dropIndex();
    const auto at = [row](auto &v) { v.erase(v.begin() + row); };
    if (!nulls_.empty())
        at(nulls_);
    --size_;
    switch (storage_) {
    case Storage::Int:
        if (wide_)
            at(wideInts_);
        else
            at(ints_);
        break;
    case Storage::Float:
        at(floats_);
        break;
    case Storage::Text:
        at(codes_);
        break;
    case Storage::DateTime:
        at(dates_);
        break;
    case Storage::Bytes:
        at(bytes_);
        break;
    }
}

// Ends the life of every span rowsEqual has returned, since they point into the index.
void Column::dropIndex()
{
    index_.reset();
}

// Picks one of three layouts: a hash for texts and bytes, runs by position for integers close
// together, and sorted keys for other numbers and dates. Rows are visited in ascending order, so
// each key's rows come out ascending in the hash and by position.
void Column::buildIndex()
{
    auto index = std::make_unique<Index>();
    const int n = size();
    if (storage_ == Storage::Text || storage_ == Storage::Bytes) {
        for (int r = 0; r < n; ++r) {
            if (isNull(r))
                index->nulls.push_back(r);
            else if (storage_ == Storage::Text)
                index->texts[textAt(r)].push_back(r);
            else
                index->bytes[bytes_[size_t(r)]].push_back(r);
        }
        index_ = std::move(index);
        return;
    }
    const auto keyAt = [this](int r) -> qint64 {
        switch (storage_) {
        case Storage::Int:
            return intAt(r);
        case Storage::Float:
            return floatKey(floats_[size_t(r)]);
        case Storage::DateTime:
            return dates_[size_t(r)].toMSecsSinceEpoch();
        case Storage::Text:
        case Storage::Bytes:
            break;
        }
        return 0;
    };
    qint64 low = std::numeric_limits<qint64>::max(), high = std::numeric_limits<qint64>::min();
    int keyed = 0;
    if (storage_ == Storage::Int) {
        for (int r = 0; r < n; ++r) {
            if (isNull(r))
                continue;
            const qint64 k = intAt(r);
            low = std::min(low, k);
            high = std::max(high, k);
            ++keyed;
        }
    }
    // high - low, without overflow.
    const quint64 width = keyed > 0 ? quint64(high) - quint64(low) : 0;
    // Values 5, 7, 5, null give low 5, width 2 and three keys, and 2 < 70 chooses this layout. The
    // counts {0, 2, 0, 1} add up to starts {0, 2, 2, 3}, and rows becomes {0, 2, 1}. Key 5 is
    // places 0 to 2, key 6 is empty, key 7 is place 2 to 3.
    if (keyed > 0 && width < quint64(keyed) * 2 + 64) {
        // A count per key, each key's first place, then the rows in order.
        const size_t span = size_t(width) + 1;
        index->low = low;
        index->starts.assign(span + 1, 0);
        for (int r = 0; r < n; ++r)
            if (!isNull(r))
                ++index->starts[size_t(intAt(r) - low) + 1];
        for (size_t k = 1; k <= span; ++k)
            index->starts[k] += index->starts[k - 1];
        index->rows.resize(size_t(keyed));
        // A working copy of the starts that moves on as rows are placed; starts itself must keep
        // the beginnings for lookups.
        std::vector<int> next(index->starts.begin(), index->starts.end() - 1);
        for (int r = 0; r < n; ++r) {
            if (isNull(r))
                index->nulls.push_back(r);
            else
                index->rows[size_t(next[size_t(intAt(r) - low)]++)] = r;
        }
        index_ = std::move(index);
        return;
    }
    // The rows sorted by key (a column read in order is sorted already).
    std::vector<std::pair<qint64, int>> pairs;
    pairs.reserve(size_t(n));
    for (int r = 0; r < n; ++r) {
        if (isNull(r))
            index->nulls.push_back(r);
        else
            pairs.emplace_back(keyAt(r), r);
    }
    // Pairs compare by key and then by row, so the rows of equal keys stay ascending.
    if (!std::is_sorted(pairs.begin(), pairs.end()))
        std::sort(pairs.begin(), pairs.end());
    index->keys.resize(pairs.size());
    index->rows.resize(pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i) {
        index->keys[i] = pairs[i].first;
        index->rows[i] = pairs[i].second;
    }
    index_ = std::move(index);
}

// The rows holding the value, ascending, or the null rows for a null value. The span points into
// the index, so it must not be used after the column changes. The value goes through QVariant's
// conversion only and must already suit the column's type.
std::span<const int> Column::rowsEqual(const QVariant &value)
{
    if (!index_)
        buildIndex();
    if (value.isNull())
        return index_->nulls;
    const Index &ix = *index_;
    const auto number = [&ix](qint64 key) -> std::span<const int> {
        if (!ix.starts.empty()) {
            // The lower bound is tested first, so the unsigned difference is a true distance. With
            // low 5 and four starts, keys 5 to 7 pass and 8 gives 3 >= 3, which is outside.
            if (key < ix.low || quint64(key) - quint64(ix.low) >= ix.starts.size() - 1)
                return {};
            const size_t k = size_t(key - ix.low);
            return std::span<const int>(ix.rows).subspan(size_t(ix.starts[k]), size_t(ix.starts[k + 1] - ix.starts[k]));
        }
        // Keys and rows run side by side, so the places of the equal keys are also the places of
        // their rows; a missing key gives an empty range.
        const auto [from, to] = std::equal_range(ix.keys.begin(), ix.keys.end(), key);
        return std::span<const int>(ix.rows).subspan(size_t(from - ix.keys.begin()), size_t(to - from));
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
        return find(ix.texts, value.toString());
    case Storage::Bytes:
        return find(ix.bytes, value.toByteArray());
    }
    return {};
}

}
