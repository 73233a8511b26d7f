// TDataSet: its fields declared, its name, its controls; the rest of its
// operations are in the DataSet*.cpp files that DataSetImpl.h names.

#include "DataSetImpl.h"

#include "DBNames.h"
#include "rtl/Exceptions.h"

TDataSet::TDataSet(QObject *parent) : QObject(parent), d(std::make_unique<Impl>(this)) {}

TDataSet::~TDataSet() = default;

std::unique_ptr<TField> TDataSet::makeField(const TFieldDef &def, int index)
{
    return std::unique_ptr<TField>(new TField(this, def, def.type, index));
}

// Every definition is checked before the first field is made, so a refused list adds nothing to
// the dataset.
QVector<TField *> TDataSet::DefineFields(const QVector<TFieldDef> &defs)
{
    if (d->active())
        DatabaseError(QStringLiteral("Cannot define the fields of an open dataset"));
    for (qsizetype i = 0; i < defs.size(); ++i) {
        const TFieldDef &def = defs[i];
        if (def.name.trimmed().isEmpty())
            DatabaseError(QStringLiteral("A field needs a name"));
        bool twice = d->findField(def.name) != nullptr;
        // Only earlier entries are compared, so for A, B, A the repeat is caught at i = 2 against
        // j = 0. The findField call before it covers fields defined by an earlier call.
        for (qsizetype j = 0; j < i; ++j)
            twice = twice || dbnames::SameName(defs[j].name, def.name);
        if (twice)
            DatabaseError(QStringLiteral("Duplicate field name '%1'").arg(def.name));
        if (def.kind == fkLookup
            && (def.keyFields.isEmpty() || def.lookupKeyFields.isEmpty() || def.lookupResultField.isEmpty()))
            DatabaseError(QStringLiteral("Lookup field '%1' needs key fields, lookup key fields and a result field")
                              .arg(def.name));
    }
    QVector<TField *> made;
    // Taken by value, because the type and fixedChar defaults below must not reach the caller's
    // list.
    for (TFieldDef def : defs) {
        if (def.kind != fkData && def.type == ftUnknown)
            def.type = ftString;
        if (def.type == ftFixedChar)
            def.fixedChar = true;
        auto field = makeField(def, int(d->fields.fields_.size()));
        TField *f = field.get();
        if (def.kind == fkData) {
            // Slots count separately for each kind: data, calculated, data get slots 0, 0 and 1. A
            // data slot indexes the columns and the edit buffer, a calculated slot the calculated
            // values.
            f->slot_ = int(d->persistentData.size());
            d->persistentData.push_back(f);
        } else if (def.kind == fkCalculated) {
            f->slot_ = int(d->calcFields.size());
            d->calcFields.push_back(f);
        }
        d->persistent.push_back(std::move(field));
        d->fields.append(f);
        made.append(f);
    }
    d->dataFields = d->persistentData;
    return made;
}

const TFields &TDataSet::Fields() const
{
    return d->fields;
}

TField *TDataSet::FindField(const QString &name) const
{
    return d->findField(name);
}

TField *TDataSet::FieldByName(const QString &name) const
{
    // Callers need no null test, since DatabaseError throws for an unknown name.
    if (TField *f = d->findField(name))
        return f;
    DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

bool TDataSet::Active() const
{
    return d->active();
}

TDataSetState TDataSet::State() const
{
    return d->state;
}

void TDataSet::DisableControls()
{
    ++d->controlsDisabled;
}

void TDataSet::EnableControls()
{
    // Calls nest: from a count of 2 the first call leaves 1 and stays silent, and the second
    // reaches 0 and signals. A call without a matching DisableControls does nothing, so the count
    // cannot go below 0.
    if (d->controlsDisabled == 0 || --d->controlsDisabled > 0)
        return;
    // Signals skipped while disabled are not recorded, so these four go out whatever changed in
    // between.
    emit activeChanged(d->active());
    emit stateChanged();
    emit rowsChanged();
    emit scrolled();
}

bool TDataSet::ControlsDisabled() const
{
    return d->controlsDisabled > 0;
}

void TDataSet::connectNotify(const QMetaMethod &signal)
{
    (void)signal;
    // The flag stays set after a disconnect; until the first connection, quiet() suppresses the
    // signals sent through the emit helpers.
    d->watched = true;
}

QString TDataSet::DataSetName() const
{
    return dbnames::OwnerName(this);
}

void TDataSet::DatabaseError(const QString &message) const
{
    throw EDatabaseError(dbnames::WithOwner(this, message));
}
