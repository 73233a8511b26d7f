#pragma once
// Values of field and parameter types: how a value of any kind becomes one of
// a given type. Used inside the dataset engine and by its column storage.

#include "data/FieldType.h"

#include <QDateTime>
#include <QVariant>

namespace dbvalues {

// How a type is held: 16-, 32- and 64-bit integers and booleans as integers.
enum class Storage { Int, Float, Text, DateTime, Bytes };
Storage StorageOf(TFieldType type);
bool IsNumeric(TFieldType type);

// The value in the representation of the type: int (ftSmallint, ftInteger),
// qlonglong (ftLargeint), bool, double, QString, QDateTime or QByteArray; a
// null value stays an invalid QVariant. Raises EConvertError when the value
// cannot be of that type. ftUnknown keeps the value as it is.
QVariant Coerce(const QVariant &value, TFieldType type);
// Coerce without the exception.
bool TryCoerce(const QVariant &value, TFieldType type, QVariant &result);
// The type a value has of itself (a parameter without a type takes it).
TFieldType TypeOfValue(const QVariant &value);
// The type for a column that comes without one, from its values.
TFieldType InferType(const QVariantList &values);
// Texts of date-times: ISO 8601, with a blank or a T between date and time,
// with or without milliseconds; a date alone is its midnight.
bool ParseDateTime(const QString &text, QDateTime &result);
// How a value reads as text (AsString).
QString ToText(const QVariant &value);

}
