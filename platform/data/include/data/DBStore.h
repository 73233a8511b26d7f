#pragma once
// One column of a dataset's rows, held in the representation of its type,
// with an equality index built on first use. A server's answer carries its
// values in columns of this kind, which the dataset takes over as they are.
//
// Storage per row: integers of up to 32 bits (and booleans) in 4 bytes,
// 64-bit integers and doubles in 8, date-times in a QDateTime; texts as a
// 4-byte code into the column's texts, where a text met lately in the column
// is kept once; one byte more per row only once the column holds a null.

#include "data/DBValues.h"

#include <QHash>
#include <array>
#include <memory>
#include <span>
#include <vector>

namespace dbstore {

class Column {
public:
    explicit Column(TFieldType type);
    Column(Column &&) noexcept;
    Column &operator=(Column &&) noexcept;
    // A copy holds the same values; its index is built again when asked for.
    Column(const Column &other);
    Column &operator=(const Column &other);
    ~Column();

    TFieldType type() const { return type_; }
    // Whether the values of one type are held as those of the other:
    // ftSmallint and ftInteger, ftString and ftFixedChar, ftBlob and
    // ftGraphic, and each type with itself.
    static bool HeldAlike(TFieldType a, TFieldType b);
    // Serves the values as those of a type held alike (HeldAlike).
    void setType(TFieldType type);
    dbvalues::Storage storage() const { return storage_; }
    int size() const { return size_; }
    void reserve(int rows);

    bool isNull(int row) const { return !nulls_.empty() && nulls_[size_t(row)] != 0; }
    // The value in the representation of the type (dbvalues::Coerce); null is
    // an invalid QVariant.
    QVariant value(int row) const;
    qint64 intAt(int row) const { return wide_ ? wideInts_[size_t(row)] : ints_[size_t(row)]; }
    double floatAt(int row) const { return floats_[size_t(row)]; }
    const QString &textAt(int row) const { return texts_[codes_[size_t(row)]]; }
    const QDateTime &dateAt(int row) const { return dates_[size_t(row)]; }
    const QByteArray &bytesAt(int row) const { return bytes_[size_t(row)]; }

    // The value must be in the representation of the type, or null.
    void append(const QVariant &value);
    // Values of the column's storage, appended as they are: a null, an
    // integer (of 32 bits unless the type is ftLargeint; 0 or 1 for
    // ftBoolean), a double, a text (a null text is the empty one), a valid
    // date-time, bytes.
    void appendNull();
    void appendInt(qint64 value);
    void appendFloat(double value);
    void appendText(QStringView text);
    void appendText(QString &&text);
    void appendDateTime(const QDateTime &value);
    void appendBytes(QByteArray &&value);
    // Appends a value of any kind, converted to the type (dbvalues::Coerce);
    // false, with nothing appended, when it cannot be.
    bool appendConverted(const QVariant &value);
    // appendConverted of each value in turn: a value already in the
    // representation of the type is taken as it is, any other converted.
    // Returns the position of the first value that cannot be converted, the
    // values before it appended, or -1. appendTaking moves texts and bytes
    // out of the list, which must not be shared.
    qsizetype appendConverted(const QVariantList &values);
    qsizetype appendTaking(QVariantList &values);
    void set(int row, const QVariant &value);
    void removeAt(int row);

    // The rows, in ascending order, whose value equals the value given (in
    // the representation of the type; null finds the null rows). The index
    // is built on the first call and kept until the column changes, which
    // also ends the rows answered.
    std::span<const int> rowsEqual(const QVariant &value);
    bool indexed() const { return index_ != nullptr; }

private:
    struct Index;
    void dropIndex();
    void pushNull(bool null);
    void pushInt(qint64 value);
    uint32_t intern(QString &&text);
    uint32_t intern(QStringView text);
    uint32_t &recent(QStringView text) { return recent_[qHash(text) % recent_.size()]; }
    template <bool Take, typename Value>
    qsizetype appendAll(Value *values, qsizetype count);
    template <bool Take, typename Value>
    bool appendDirect(Value &value);
    void buildIndex();

    TFieldType type_;
    dbvalues::Storage storage_;
    bool wide_;  // 64-bit integers
    int size_ = 0;
    std::vector<uint8_t> nulls_;  // empty while no row is null
    std::vector<int32_t> ints_;
    std::vector<qint64> wideInts_;
    std::vector<double> floats_;
    std::vector<uint32_t> codes_;
    std::vector<QString> texts_;         // by code; code 0 is the null text, of a null row
    std::array<uint32_t, 64> recent_{};  // codes of texts met lately, by hash
    std::vector<QDateTime> dates_;
    std::vector<QByteArray> bytes_;
    std::unique_ptr<Index> index_;
};

}
