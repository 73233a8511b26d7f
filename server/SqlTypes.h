#pragma once
// Column types of an answer and the values that go with them.

#include "data/AppServer.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

// A column from its declared SQL type: smallint, integer, bigint, char(n),
// varchar(n), text, timestamp, blob/bytea, ... An empty or unknown
// declaration (an expression of SQLite) leaves the type ftUnknown, to be
// settled from the values.
ColumnData ColumnFromDeclaredType(const QString &name, const QString &declared);
// A column from a PostgreSQL type identifier and the driver's length.
ColumnData ColumnFromPgType(const QString &name, int typeId, int length);

// Converts a column's values to its type in place. A column still ftUnknown
// takes the type its values show (integers, numbers, texts, bytes; a column
// holding only nulls counts as integer, as aggregates over the schema's
// integer columns are). A text column without a declared length takes the
// length of its longest value.
void SettleColumn(ColumnData &column, QVariantList &values);

// One value as SettleColumn leaves it in a column of a known type: what
// ToFieldValue makes of it, a null being an invalid QVariant. A value that
// already has the type's representation is kept as it is.
void SettleValue(QVariant &value, TFieldType type);
// The characters of a value read as text.
qsizetype TextLength(const QVariant &value);

// A value as a field of the given type holds it; a null or invalid value is
// SQL NULL (an invalid QVariant). ftUnknown keeps the value as it is. Sets ok
// to false, and returns an invalid QVariant, when the value does not convert.
QVariant ToFieldValue(const QVariant &value, TFieldType type, bool *ok = nullptr);
