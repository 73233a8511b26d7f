#include "data/DB.h"

#include "DBNames.h"
#include "data/DBValues.h"
#include "data/SqlParams.h"
#include "rtl/Exceptions.h"

#include <QHash>

using dbvalues::Storage;

// ---------------------------------------------------------------- TParam

TParam::TParam(QString name, TFieldType type, TParamType paramType)
    : name_(std::move(name)), type_(type), paramType_(paramType)
{}

void TParam::SetDataType(TFieldType type)
{
    type_ = type;
    QVariant v;
    value_ = dbvalues::TryCoerce(value_, type, v) ? v : QVariant();
}

void TParam::SetValue(const QVariant &value)
{
    if (value.isNull()) {
        value_ = QVariant();
        return;
    }
    if (type_ == ftUnknown)
        type_ = dbvalues::TypeOfValue(value);
    value_ = dbvalues::Coerce(value, type_);
}

int16_t TParam::AsSmallInt() const
{
    return int16_t(AsInteger());
}

void TParam::SetAsSmallInt(int16_t value)
{
    type_ = ftSmallint;
    value_ = QVariant(int(value));
}

int32_t TParam::AsInteger() const
{
    return value_.isNull() ? 0 : int32_t(dbvalues::Coerce(value_, ftLargeint).toLongLong());
}

void TParam::SetAsInteger(int32_t value)
{
    type_ = ftInteger;
    value_ = QVariant(int(value));
}

int64_t TParam::AsLargeInt() const
{
    return value_.isNull() ? 0 : dbvalues::Coerce(value_, ftLargeint).toLongLong();
}

void TParam::SetAsLargeInt(int64_t value)
{
    type_ = ftLargeint;
    value_ = QVariant(qlonglong(value));
}

QString TParam::AsString() const
{
    return dbvalues::ToText(value_);
}

void TParam::SetAsString(const QString &value)
{
    type_ = ftString;
    value_ = QVariant(value);
}

QDateTime TParam::AsDateTime() const
{
    return value_.isNull() ? QDateTime() : dbvalues::Coerce(value_, ftDateTime).toDateTime();
}

void TParam::SetAsDateTime(const QDateTime &value)
{
    type_ = ftDateTime;
    value_ = value.isValid() ? QVariant(value) : QVariant();
}

double TParam::AsFloat() const
{
    return value_.isNull() ? 0.0 : dbvalues::Coerce(value_, ftFloat).toDouble();
}

void TParam::SetAsFloat(double value)
{
    type_ = ftFloat;
    value_ = QVariant(value);
}

bool TParam::AsBoolean() const
{
    return !value_.isNull() && dbvalues::Coerce(value_, ftBoolean).toBool();
}

void TParam::SetAsBoolean(bool value)
{
    type_ = ftBoolean;
    value_ = QVariant(value);
}

void TParam::SetText(const QString &text)
{
    if (type_ == ftUnknown)
        type_ = ftString;
    if (text.isEmpty() && dbvalues::StorageOf(type_) != Storage::Text) {
        value_ = QVariant();
        return;
    }
    value_ = dbvalues::Coerce(QVariant(text), type_);
}

// ---------------------------------------------------------------- TParams

TParam &TParams::operator[](int index)
{
    CheckListIndex(index, Count());
    return *items_[size_t(index)];
}

const TParam &TParams::operator[](int index) const
{
    return const_cast<TParams &>(*this)[index];
}

TParam *TParams::FindParam(const QString &name)
{
    for (const auto &p : items_)
        if (dbnames::SameName(p->Name(), name))
            return p.get();
    return nullptr;
}

TParam &TParams::ParamByName(const QString &name)
{
    if (TParam *p = FindParam(name))
        return *p;
    throw EDatabaseError(dbnames::WithOwner(owner_, QStringLiteral("Parameter '%1' not found").arg(name)));
}

TParam &TParams::CreateParam(TFieldType type, const QString &name, TParamType paramType)
{
    TParam *p = FindParam(name);
    if (!p) {
        items_.push_back(std::make_unique<TParam>(name, type, paramType));
        return *items_.back();
    }
    p->SetDataType(type);
    p->SetParamType(paramType);
    return *p;
}

void TParams::Assign(const QStringList &names)
{
    // Each name keeps the first parameter of its name, with its type and value.
    QHash<QString, size_t> kept;
    kept.reserve(qsizetype(items_.size()));
    for (size_t i = 0; i < items_.size(); ++i) {
        const QString key = SqlParamKey(items_[i]->Name());
        if (!kept.contains(key))
            kept.insert(key, i);
    }
    std::vector<std::unique_ptr<TParam>> next;
    next.reserve(size_t(names.size()));
    for (const QString &name : names) {
        const auto it = kept.constFind(SqlParamKey(name));
        if (it != kept.constEnd() && items_[*it]) {
            next.push_back(std::move(items_[*it]));
            next.back()->name_ = name;
        } else {
            next.push_back(std::make_unique<TParam>(name, ftUnknown, ptInput));
        }
    }
    items_ = std::move(next);
}

QVector<ParamData> TParams::Data() const
{
    QVector<ParamData> out;
    out.reserve(Count());
    for (const auto &p : items_)
        out.append(p->Data());
    return out;
}
