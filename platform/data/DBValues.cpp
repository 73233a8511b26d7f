/*
 * Converts variants between the value types of dataset fields and tells which type suits given
 * values. The work rests on kindOf, which reduces a variant's many possible types to a few kinds;
 * the small helpers convert from a kind and report failure by returning false. TryCoerce picks the
 * helper for the field type, and Coerce wraps it to raise an exception instead. Null is valid for
 * every type and stays null. Nothing is kept between calls.
 */
#include "data/DBValues.h"

#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace dbvalues {

// Booleans share the integer storage as 0 and 1. An unknown type is stored as text.
Storage StorageOf(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftBoolean:
        return Storage::Int;
    case ftFloat:
        return Storage::Float;
    case ftDateTime:
        return Storage::DateTime;
    case ftBlob:
    case ftGraphic:
        return Storage::Bytes;
    case ftUnknown:
    case ftString:
    case ftFixedChar:
        break;
    }
    return Storage::Text;
}

// Boolean counts as numeric here, in line with its integer storage.
bool IsNumeric(TFieldType type)
{
    return type == ftSmallint || type == ftInteger || type == ftLargeint || type == ftFloat || type == ftBoolean;
}

namespace {

enum class Kind { Null, Integer, Real, Boolean, Text, DateTime, Bytes, Other };

// Null is tested before the type, so a typed null is Null and not the kind of its type.
Kind kindOf(const QVariant &v)
{
    if (v.isNull())
        return Kind::Null;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Kind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Real;
    case QMetaType::Bool:
        return Kind::Boolean;
    case QMetaType::QString:
    case QMetaType::QChar:
        return Kind::Text;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return Kind::DateTime;
    case QMetaType::QByteArray:
        return Kind::Bytes;
    default:
        return Kind::Other;
    }
}

// Reads plain decimal digits over the full 64-bit range first. Text that fails gets a second try
// with TryStrToInt, whose result has 32 bits only.
bool textToInt(const QString &text, qint64 &result)
{
    bool ok = false;
    result = text.toLongLong(&ok, 10);
    if (ok)
        return true;
    int32_t v = 0;
    if (TryStrToInt(text, v)) {
        result = v;
        return true;
    }
    return false;
}

// A real number is rounded, halves away from zero: 2.5 gives 3 and -2.5 gives -3. The caller
// checks whether the result fits a narrower field.
bool toInt(const QVariant &v, qint64 &result)
{
    switch (kindOf(v)) {
    case Kind::Integer:
        result = v.toLongLong();
        return true;
    case Kind::Boolean:
        result = v.toBool() ? 1 : 0;
        return true;
    case Kind::Real: {
        const double d = v.toDouble();
        // llround has no defined result for NaN, infinity or numbers beyond 64 bits. The limit
        // lies a little under 2^63, about 9.22e18, so whatever passes can be rounded.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return false;
        result = std::llround(d);
        return true;
    }
    case Kind::Text:
    case Kind::Bytes:
        return textToInt(v.toString(), result);
    default:
        return false;
    }
}

bool toReal(const QVariant &v, double &result)
{
    switch (kindOf(v)) {
    case Kind::Integer:
    case Kind::Real:
        result = v.toDouble();
        return true;
    case Kind::Boolean:
        result = v.toBool() ? 1 : 0;
        return true;
    case Kind::Text:
    case Kind::Bytes: {
        bool ok = false;
        // The C locale makes the point the decimal sign whatever the user's settings: "1.5" is
        // read alike on every machine.
        result = QLocale::c().toDouble(v.toString().trimmed(), &ok);
        return ok;
    }
    default:
        return false;
    }
}

// Any number other than 0 is true, but text must be true, false, 1 or 0: the integer 2 converts,
// the text "2" does not.
bool toBool(const QVariant &v, bool &result)
{
    switch (kindOf(v)) {
    case Kind::Boolean:
        result = v.toBool();
        return true;
    case Kind::Integer:
        result = v.toLongLong() != 0;
        return true;
    case Kind::Real:
        result = v.toDouble() != 0;
        return true;
    case Kind::Text:
    case Kind::Bytes: {
        const QString t = v.toString().trimmed();
        if (t.compare(u"true", Qt::CaseInsensitive) == 0 || t == u"1") {
            result = true;
            return true;
        }
        if (t.compare(u"false", Qt::CaseInsensitive) == 0 || t == u"0") {
            result = false;
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

// A bare date becomes the start of its day. Unlike the number helpers, this one does not read
// bytes as text.
bool toDateTime(const QVariant &v, QDateTime &result)
{
    switch (kindOf(v)) {
    case Kind::DateTime:
        result = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
        return result.isValid();
    case Kind::Text:
        return ParseDateTime(v.toString(), result);
    default:
        return false;
    }
}

// The type as worded in Coerce's message. It follows the storage, except that boolean is told
// apart from integer.
QString typeWord(TFieldType type)
{
    switch (StorageOf(type)) {
    case Storage::Int:
        return type == ftBoolean ? QStringLiteral("boolean") : QStringLiteral("integer");
    case Storage::Float:
        return QStringLiteral("floating point");
    case Storage::DateTime:
        return QStringLiteral("date and time");
    case Storage::Bytes:
        return QStringLiteral("binary");
    case Storage::Text:
        break;
    }
    return QStringLiteral("text");
}

}

// The formats are tried in turn and must match the whole text: a time of 10:30 without seconds
// fails the first two and matches the third. Failed attempts overwrite result, so it holds an
// invalid date when false is returned.
bool ParseDateTime(const QString &text, QDateTime &result)
{
    const QString t = text.trimmed();
    static const char *const formats[] = {
        "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm",
        "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-ddTHH:mm",
    };
    for (const char *f : formats) {
        result = QDateTime::fromString(t, QString::fromLatin1(f));
        if (result.isValid())
            return true;
    }
    // The ISO reader also takes forms the list lacks, such as a time ending in Z or a UTC offset.
    result = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (result.isValid())
        return true;
    const QDate date = QDate::fromString(t, Qt::ISODate);
    if (date.isValid()) {
        // The first moment of the day, which exists even where a clock change skips midnight.
        result = date.startOfDay();
        return true;
    }
    return false;
}

// On false result is left as it was, because each case converts into a local variable first. On
// true it is null or, for a known type, a variant of exactly that type, which is what
// Column::append relies on.
bool TryCoerce(const QVariant &value, TFieldType type, QVariant &result)
{
    if (value.isNull()) {
        result = QVariant();
        return true;
    }
    switch (type) {
    case ftUnknown:
        result = value;
        return true;
    case ftSmallint:
    case ftInteger: {
        qint64 i = 0;
        // Small integers are held to the 32-bit range as well, not to 16 bits. 3000000000 is
        // refused here but accepted as a large integer.
        if (!toInt(value, i) || i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
            return false;
        result = QVariant(int(i));
        return true;
    }
    case ftLargeint: {
        qint64 i = 0;
        if (!toInt(value, i))
            return false;
        result = QVariant(qlonglong(i));
        return true;
    }
    case ftBoolean: {
        bool b = false;
        if (!toBool(value, b))
            return false;
        result = QVariant(b);
        return true;
    }
    case ftFloat: {
        double d = 0;
        if (!toReal(value, d))
            return false;
        result = QVariant(d);
        return true;
    }
    case ftString:
    case ftFixedChar: {
        // Kinds with no known text form are refused rather than stored as whatever toString makes
        // of them.
        const Kind k = kindOf(value);
        if (k == Kind::Other)
            return false;
        result = QVariant(ToText(value));
        return true;
    }
    case ftDateTime: {
        QDateTime dt;
        if (!toDateTime(value, dt))
            return false;
        result = QVariant(dt);
        return true;
    }
    case ftBlob:
    case ftGraphic:
        switch (kindOf(value)) {
        case Kind::Bytes:
            result = value;
            return true;
        // Text is stored as UTF-8, which ToText also uses to read bytes, so text survives the way
        // there and back. Numbers and dates are refused.
        case Kind::Text:
            result = QVariant(value.toString().toUtf8());
            return true;
        default:
            return false;
        }
    }
    return false;
}

// For callers that treat a value that does not fit as an error: raises EConvertError with the
// value and the type in words.
QVariant Coerce(const QVariant &value, TFieldType type)
{
    QVariant result;
    // Both texts go in with one arg call, so a "%2" inside the value is not mistaken for a
    // placeholder.
    if (!TryCoerce(value, type, result))
        throw EConvertError(QStringLiteral("'%1' is not a valid %2 value").arg(ToText(value), typeWord(type)));
    return result;
}

// Integers are judged by size, not by declared width: a 64-bit 5 is ftInteger and 3000000000 is
// ftLargeint. The three narrow types named below give ftSmallint. Null and unlisted types give
// ftUnknown.
TFieldType TypeOfValue(const QVariant &value)
{
    switch (kindOf(value)) {
    case Kind::Integer: {
        const qlonglong i = value.toLongLong();
        if (value.typeId() == QMetaType::Short || value.typeId() == QMetaType::UChar
            || value.typeId() == QMetaType::SChar)
            return ftSmallint;
        return i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max() ? ftInteger
                                                                                                    : ftLargeint;
    }
    case Kind::Real:
        return ftFloat;
    case Kind::Boolean:
        return ftBoolean;
    case Kind::DateTime:
        return ftDateTime;
    case Kind::Bytes:
        return ftBlob;
    case Kind::Text:
        return ftString;
    case Kind::Null:
    case Kind::Other:
        break;
    }
    return ftUnknown;
}

// Finds one type for a whole list. Each flag starts true and is cleared by the first value that
// breaks it; nulls say nothing and are skipped. {1, null, 2.5} clears allInt but keeps allNumber,
// so it gives ftFloat, while {true, 1} clears them all and falls to ftString.
TFieldType InferType(const QVariantList &values)
{
    bool any = false, allInt = true, allNumber = true, allBool = true, allDate = true, allBytes = true, wide = false;
    for (const QVariant &v : values) {
        const Kind k = kindOf(v);
        if (k == Kind::Null)
            continue;
        any = true;
        allInt = allInt && k == Kind::Integer;
        allNumber = allNumber && (k == Kind::Integer || k == Kind::Real);
        allBool = allBool && k == Kind::Boolean;
        allDate = allDate && k == Kind::DateTime;
        allBytes = allBytes && k == Kind::Bytes;
        if (k == Kind::Integer) {
            const qlonglong i = v.toLongLong();
            wide = wide || i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max();
        }
    }
    // With only nulls, or no values, every flag is still true and would wrongly choose integer, so
    // this test comes first.
    if (!any)
        return ftString;
    // Must come before allNumber, which also holds for a list of integers. One value beyond 32
    // bits makes the whole list ftLargeint.
    if (allInt)
        return wide ? ftLargeint : ftInteger;
    if (allNumber)
        return ftFloat;
    if (allBool)
        return ftBoolean;
    if (allDate)
        return ftDateTime;
    if (allBytes)
        return ftBlob;
    return ftString;
}

// The text form used by TryCoerce for string fields and by Coerce in its message. It does not
// depend on the user's locale for numbers and dates.
QString ToText(const QVariant &value)
{
    switch (kindOf(value)) {
    case Kind::Null:
        return QString();
    case Kind::Integer:
        return QString::number(value.toLongLong());
    case Kind::Real:
        // Fifteen digits show 0.1 as "0.1" and not as 0.10000000000000001. Numbers that differ
        // only beyond them give the same text.
        return QString::number(value.toDouble(), 'g', 15);
    case Kind::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::DateTime: {
        const QDateTime dt = value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
        // Midnight is written as the date alone, which ParseDateTime reads back as the start of
        // the day. Milliseconds are written only when there are some.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(Qt::ISODate);
        return dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                            : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case Kind::Bytes:
        return QString::fromUtf8(value.toByteArray());
    case Kind::Text:
    case Kind::Other:
        break;
    }
    return value.toString();
}

}
