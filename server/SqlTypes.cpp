#include "SqlTypes.h"

#include <QDateTime>
#include <QRegularExpression>

#include <limits>

namespace {

// PostgreSQL's built-in type identifiers.
enum PgType {
    PgBool = 16,
    PgBytea = 17,
    PgChar = 18,
    PgName = 19,
    PgInt8 = 20,
    PgInt2 = 21,
    PgInt4 = 23,
    PgText = 25,
    PgOid = 26,
    PgFloat4 = 700,
    PgFloat8 = 701,
    PgBpchar = 1042,
    PgVarchar = 1043,
    PgDate = 1082,
    PgTimestamp = 1114,
    PgTimestampTz = 1184,
    PgNumeric = 1700,
};

bool isText(TFieldType t)
{
    return t == ftString || t == ftFixedChar;
}

QDateTime parseDateTime(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().startOfDay();
    QString text = value.toString().trimmed();
    if (text.size() > 10 && text[10] == u' ')
        text[10] = u'T';
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        if (d.isValid())
            dt = d.startOfDay();
    }
    return dt;
}

}  // namespace

ColumnData ColumnFromDeclaredType(const QString &name, const QString &declared)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*([a-z][a-z0-9_ ]*?)\s*(?:\(\s*(\d+)\s*(?:,\s*\d+\s*)?\))?\s*$)"));
    ColumnData column{name, ftUnknown, 0};
    const QRegularExpressionMatch m = pattern.match(declared.toLower());
    if (!m.hasMatch())
        return column;
    const QString base = m.captured(1);
    const int size = m.captured(2).toInt();
    if (base == u"smallint" || base == u"int2" || base == u"tinyint") {
        column.type = ftSmallint;
    } else if (base == u"integer" || base == u"int" || base == u"int4" || base == u"mediumint") {
        column.type = ftInteger;
    } else if (base == u"bigint" || base == u"int8") {
        column.type = ftLargeint;
    } else if (base == u"char" || base == u"character" || base == u"bpchar" || base == u"nchar") {
        column.type = ftFixedChar;
        column.size = size > 0 ? size : 1;
    } else if (base == u"varchar" || base == u"character varying" || base == u"nvarchar" || base == u"text"
               || base == u"clob") {
        column.type = ftString;
        column.size = size;
    } else if (base == u"timestamp" || base == u"datetime" || base == u"date" || base.startsWith(u"timestamp ")) {
        column.type = ftDateTime;
    } else if (base == u"blob" || base == u"bytea") {
        column.type = ftBlob;
    } else if (base == u"real" || base == u"double" || base == u"double precision" || base == u"float"
               || base == u"numeric" || base == u"decimal") {
        column.type = ftFloat;
    } else if (base == u"boolean" || base == u"bool") {
        column.type = ftBoolean;
    }
    return column;
}

ColumnData ColumnFromPgType(const QString &name, int typeId, int length)
{
    ColumnData column{name, ftUnknown, 0};
    switch (typeId) {
    case PgInt2:
        column.type = ftSmallint;
        break;
    case PgInt4:
        column.type = ftInteger;
        break;
    case PgInt8:
    case PgOid:
        column.type = ftLargeint;
        break;
    case PgBpchar:
    case PgChar:
        column.type = ftFixedChar;
        column.size = length > 0 ? length : 1;
        break;
    case PgVarchar:
    case PgText:
    case PgName:
        column.type = ftString;
        column.size = length > 0 ? length : 0;
        break;
    case PgTimestamp:
    case PgTimestampTz:
    case PgDate:
        column.type = ftDateTime;
        break;
    case PgBytea:
        column.type = ftBlob;
        break;
    case PgFloat4:
    case PgFloat8:
    case PgNumeric:
        column.type = ftFloat;
        break;
    case PgBool:
        column.type = ftBoolean;
        break;
    default:
        // Any other type travels as its text.
        column.type = ftString;
        break;
    }
    return column;
}

void SettleColumn(ColumnData &column, QVariantList &values)
{
    if (column.type == ftUnknown) {
        TFieldType seen = ftUnknown;
        for (const QVariant &v : values) {
            if (v.isNull())
                continue;
            TFieldType t;
            switch (v.metaType().id()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Short:
            case QMetaType::UShort:
                t = ftInteger;
                break;
            case QMetaType::LongLong:
            case QMetaType::ULongLong: {
                const qlonglong n = v.toLongLong();
                t = n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max() ? ftInteger
                                                                                                       : ftLargeint;
                break;
            }
            case QMetaType::Double:
            case QMetaType::Float:
                t = ftFloat;
                break;
            case QMetaType::Bool:
                t = ftBoolean;
                break;
            case QMetaType::QByteArray:
                t = ftBlob;
                break;
            case QMetaType::QDateTime:
                t = ftDateTime;
                break;
            default:
                t = ftString;
                break;
            }
            if (seen == ftUnknown || seen == t)
                seen = t;
            else if ((seen == ftInteger && t == ftLargeint) || (seen == ftLargeint && t == ftInteger))
                seen = ftLargeint;
            else if ((seen == ftInteger || seen == ftLargeint) && t == ftFloat)
                seen = ftFloat;
            else if (seen == ftFloat && (t == ftInteger || t == ftLargeint))
                seen = ftFloat;
            else
                seen = ftString;
        }
        column.type = seen == ftUnknown ? ftInteger : seen;
    }

    qsizetype longest = 1;
    const bool measure = isText(column.type) && column.size <= 0;
    for (QVariant &v : values) {
        if (v.isNull())
            continue;
        SettleValue(v, column.type);
        if (measure && !v.isNull())
            longest = std::max(longest, TextLength(v));
    }
    if (measure)
        column.size = int(longest);
}

namespace {

// Whether a value that is not null already has the representation of the
// type, as ToFieldValue would make it.
bool settled(const QVariant &value, TFieldType type)
{
    const int id = value.typeId();
    switch (type) {
    case ftSmallint:
    case ftInteger:
        return id == QMetaType::Int;
    case ftLargeint:
        return id == QMetaType::LongLong;
    case ftFloat:
        return id == QMetaType::Double;
    case ftBoolean:
        return id == QMetaType::Bool;
    case ftString:
    case ftFixedChar:
        return id == QMetaType::QString;
    case ftDateTime:
        return id == QMetaType::QDateTime && static_cast<const QDateTime *>(value.constData())->isValid();
    case ftBlob:
    case ftGraphic:
        return id == QMetaType::QByteArray;
    case ftUnknown:
        return true;
    }
    return false;
}

// A 64-bit integer that a 32-bit column holds as it is.
bool narrowInteger(const QVariant &value, TFieldType type, int &result)
{
    if ((type != ftSmallint && type != ftInteger) || value.typeId() != QMetaType::LongLong)
        return false;
    const qlonglong n = *static_cast<const qlonglong *>(value.constData());
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return false;
    result = int(n);
    return true;
}

}  // namespace

void SettleValue(QVariant &value, TFieldType type)
{
    if (value.isNull()) {
        if (value.isValid())
            value = QVariant();
        return;
    }
    int n = 0;
    if (narrowInteger(value, type, n))
        value = QVariant(n);
    else if (!settled(value, type))
        value = ToFieldValue(value, type);
}

qsizetype TextLength(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return static_cast<const QString *>(value.constData())->size();
    return value.toString().size();
}

QVariant ToFieldValue(const QVariant &value, TFieldType type, bool *ok)
{
    if (ok)
        *ok = true;
    if (!value.isValid() || value.isNull())
        return {};
    bool converted = true;
    QVariant result;
    switch (type) {
    case ftSmallint:
    case ftInteger: {
        const int n = value.metaType().id() == QMetaType::QString ? value.toString().trimmed().toInt(&converted)
                                                                  : value.toInt(&converted);
        result = n;
        break;
    }
    case ftLargeint: {
        const qlonglong n = value.metaType().id() == QMetaType::QString
                                ? value.toString().trimmed().toLongLong(&converted)
                                : value.toLongLong(&converted);
        result = n;
        break;
    }
    case ftFloat:
        result = value.toDouble(&converted);
        break;
    case ftBoolean:
        result = value.toBool();
        break;
    case ftString:
    case ftFixedChar:
        result = value.toString();
        break;
    case ftDateTime: {
        const QDateTime dt = parseDateTime(value);
        converted = dt.isValid();
        result = dt;
        break;
    }
    case ftBlob:
    case ftGraphic:
        result = value.toByteArray();
        break;
    case ftUnknown:
        result = value;
        break;
    }
    if (!converted) {
        if (ok)
            *ok = false;
        return {};
    }
    return result;
}
