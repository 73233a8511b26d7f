#include "DataSetImpl.h"

#include "DBNames.h"
#include "data/DBValues.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

#include <QLocale>
#include <atomic>
#include <cmath>

using dbstore::Column;
using dbvalues::Storage;

// ---------------------------------------------------------------- TField

TField::TField(TDataSet *dataSet, TFieldDef def, TFieldType type, int index)
    : dataSet_(dataSet), def_(std::move(def)), type_(type), index_(index), lookupDataSet_(def_.lookupDataSet)
{}

QString TField::DisplayLabel() const
{
    return def_.displayLabel.isEmpty() ? def_.name : def_.displayLabel;
}

int TField::DisplayWidth() const
{
    if (def_.displayWidth > 0)
        return def_.displayWidth;
    switch (type_) {
    case ftSmallint:
        return 6;
    case ftInteger:
        return 11;
    case ftLargeint:
        return 20;
    case ftFloat:
        return 15;
    case ftBoolean:
        return 5;
    case ftDateTime:
        return 19;
    case ftBlob:
    case ftGraphic:
        return 10;
    case ftUnknown:
    case ftString:
    case ftFixedChar:
        break;
    }
    return def_.size > 0 ? def_.size : 20;
}

bool TField::IsNull() const
{
    int row = 0;
    if (const Column *c = dataSet_->d->rowColumn(this, row))
        return c->isNull(row);
    return row < 0 || Value().isNull();
}

QVariant TField::Value() const
{
    TDataSet::Impl &d = *dataSet_->d;
    return d.valueAt(d.readCtx(), this);
}

void TField::SetValue(const QVariant &value)
{
    dataSet_->d->assign(this, value);
}

int32_t TField::AsInteger() const
{
    return int32_t(AsLargeInt());
}

void TField::SetAsInteger(int32_t value)
{
    SetValue(QVariant(int(value)));
}

int64_t TField::AsLargeInt() const
{
    int row = 0;
    if (const Column *c = dataSet_->d->rowColumn(this, row);
        c && c->storage() == Storage::Int && c->type() != ftBoolean)
        return c->isNull(row) ? 0 : c->intAt(row);
    const QVariant v = Value();
    if (v.isNull())
        return 0;
    switch (dbvalues::StorageOf(type_)) {
    case Storage::Int:
        return v.toLongLong();
    case Storage::Float:
        return std::llround(v.toDouble());
    case Storage::Text:
        return dbvalues::Coerce(v, ftLargeint).toLongLong();
    case Storage::DateTime:
    case Storage::Bytes:
        break;
    }
    dataSet_->DatabaseError(QStringLiteral("Field '%1' cannot be read as an integer").arg(def_.name));
}

void TField::SetAsLargeInt(int64_t value)
{
    SetValue(QVariant(qlonglong(value)));
}

QString TField::AsString() const
{
    return dbvalues::ToText(Value());
}

void TField::SetAsString(const QString &value)
{
    SetValue(QVariant(value));
}

QDateTime TField::AsDateTime() const
{
    const QVariant v = Value();
    if (v.isNull())
        return QDateTime();
    if (dbvalues::StorageOf(type_) == Storage::DateTime || dbvalues::StorageOf(type_) == Storage::Text)
        return dbvalues::Coerce(v, ftDateTime).toDateTime();
    dataSet_->DatabaseError(QStringLiteral("Field '%1' cannot be read as a date and time").arg(def_.name));
}

void TField::SetAsDateTime(const QDateTime &value)
{
    SetValue(value.isValid() ? QVariant(value) : QVariant());
}

double TField::AsFloat() const
{
    const QVariant v = Value();
    return v.isNull() ? 0.0 : dbvalues::Coerce(v, ftFloat).toDouble();
}

void TField::SetAsFloat(double value)
{
    SetValue(QVariant(value));
}

bool TField::AsBoolean() const
{
    const QVariant v = Value();
    return !v.isNull() && dbvalues::Coerce(v, ftBoolean).toBool();
}

void TField::SetAsBoolean(bool value)
{
    SetValue(QVariant(value));
}

QByteArray TField::AsBytes() const
{
    const QVariant v = Value();
    if (v.isNull())
        return QByteArray();
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
}

void TField::SetAsBytes(const QByteArray &value)
{
    SetValue(QVariant(value));
}

QString TField::DisplayText() const
{
    QString text;
    DisplayText(text);
    return text;
}

void TField::DisplayText(QString &text) const
{
    // A text or an integer of a row, straight from its column.
    int row = 0;
    if (const Column *c = dataSet_->d->rowColumn(this, row)) {
        if (c->isNull(row)) {
            text = QString();
            return;
        }
        if (c->storage() == Storage::Text) {
            text = c->textAt(row);
            return;
        }
        if (c->storage() == Storage::Int && c->type() != ftBoolean) {
            IntToStr(c->intAt(row), text);
            return;
        }
    }
    text = FormatValue(Value());
}

QString TField::FormatValue(const QVariant &value) const
{
    if (value.isNull())
        return QString();
    switch (type_) {
    case ftFloat:
        return QLocale().toString(value.toDouble(), 'g', 15);
    case ftDateTime: {
        const QDateTime dt = value.toDateTime();
        const QString date = QLocale().toString(dt.date(), QLocale::ShortFormat);
        return dt.time() == QTime(0, 0) ? date : date + u' ' + dt.time().toString(QStringLiteral("HH:mm:ss"));
    }
    case ftBlob:
        return QStringLiteral("(BLOB)");
    case ftGraphic:
        return QStringLiteral("(GRAPHIC)");
    default:
        break;
    }
    return dbvalues::ToText(value);
}

// ---------------------------------------------------------------- TFields

TField *TFields::operator[](int index) const
{
    CheckListIndex(index, Count());
    return fields_[size_t(index)];
}

uint64_t TFields::NextStamp()
{
    static std::atomic<uint64_t> last{0};
    return ++last;
}

void TFields::assign(std::vector<TField *> fields)
{
    if (fields == fields_)
        return;
    fields_ = std::move(fields);
    stamp_ = NextStamp();
}

void TFields::append(TField *field)
{
    fields_.push_back(field);
    stamp_ = NextStamp();
}

TField *TFields::FindField(const QString &name) const
{
    for (TField *f : fields_)
        if (dbnames::SameName(f->FieldName(), name))
            return f;
    return nullptr;
}
