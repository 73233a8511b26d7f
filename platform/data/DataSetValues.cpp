// What a field of a dataset reads and writes: the cursor's row, a visible
// row, the edit buffer or the row being computed; calculated and lookup
// fields; the rows that controls read.

#include "DataSetImpl.h"

#include "DBNames.h"
#include "data/DBValues.h"

using dbstore::Column;
using dbvalues::Storage;

// ---------------------------------------------------------------- TDataSet::Impl

TDataSet::Impl::Ctx TDataSet::Impl::readCtx() const
{
    if (inCalc)
        return calcCtx;
    if (editing())
        return {Ctx::Buffer, -1};
    if (state == dsBrowse && cursor >= 0)
        return {Ctx::Row, visible[size_t(cursor)]};
    return {};
}

TDataSet::Impl::Ctx TDataSet::Impl::rowCtx(int row) const
{
    if (state == dsInsert && row == int(visible.size()))
        return {Ctx::Buffer, -1};
    if (state == dsEdit && row == cursor)
        return {Ctx::Buffer, -1};
    return {Ctx::Row, visible[size_t(row)]};
}

QVariant TDataSet::Impl::coerceFor(const TField *f, const QVariant &v) const
{
    QVariant c = dbvalues::Coerce(v, f->type_);
    if (f->def_.size > 0 && dbvalues::StorageOf(f->type_) == Storage::Text) {
        const QString s = c.toString();
        if (s.size() > f->def_.size)
            c = QVariant(s.left(f->def_.size));
    }
    return c;
}

QVariant TDataSet::Impl::valueAt(const Ctx &ctx, const TField *f)
{
    switch (f->def_.kind) {
    case fkData:
        if (ctx.kind == Ctx::Buffer)
            return buffer.value(f->slot_);
        if (ctx.kind == Ctx::Row)
            return columns[size_t(f->slot_)].value(ctx.row);
        return QVariant();
    case fkCalculated:
        if (ctx.kind == Ctx::Buffer)
            return bufferCalc.value(f->slot_);
        if (ctx.kind == Ctx::Row) {
            ensureCalc(ctx.row);
            if (const auto it = calcCache.constFind(ctx.row); it != calcCache.cend())
                return it->values.value(f->slot_);
        }
        return QVariant();
    case fkLookup:
        return lookupValue(ctx, f);
    }
    return QVariant();
}

const dbstore::Column *TDataSet::Impl::rowColumn(const TField *f, int &row) const
{
    if (f->def_.kind != fkData)
        return nullptr;
    const Ctx ctx = readCtx();
    if (ctx.kind != Ctx::Row) {
        row = ctx.kind == Ctx::None ? -1 : 0;
        return nullptr;
    }
    row = ctx.row;
    return &columns[size_t(f->slot_)];
}

QVariant TDataSet::Impl::lookupValue(const Ctx &ctx, const TField *f)
{
    TDataSet *source = f->lookupDataSet_;
    if (ctx.kind == Ctx::None || !source || !source->Active())
        return QVariant();
    QVariantList keys;
    for (const QString &name : dbnames::SplitNames(f->def_.keyFields)) {
        TField *key = findField(name);
        if (!key)
            error(QStringLiteral("Field '%1' not found").arg(name));
        if (key == f)
            error(QStringLiteral("Field '%1' cannot look itself up").arg(f->def_.name));
        const QVariant v = valueAt(ctx, key);
        if (v.isNull())
            return QVariant();
        keys << v;
    }
    const QVariant found =
        source->Lookup(f->def_.lookupKeyFields, keys.size() == 1 ? keys[0] : QVariant(keys), f->def_.lookupResultField);
    QVariant out;
    return dbvalues::TryCoerce(found, f->type_, out) ? out : QVariant();
}

void TDataSet::Impl::assign(TField *f, const QVariant &value)
{
    if (inCalc) {
        if (f->def_.kind != fkCalculated)
            error(QStringLiteral("Field '%1' cannot be modified").arg(f->def_.name));
        const QVariant v = coerceFor(f, value);
        if (calcCtx.kind == Ctx::Buffer) {
            bufferCalc[f->slot_] = v;
        } else if (calcCtx.kind == Ctx::Row && calcCtx.row < rowCount) {
            QVariantList &values = calcCache[calcCtx.row].values;
            if (values.size() < qsizetype(calcFields.size()))
                values.resize(qsizetype(calcFields.size()));
            values[f->slot_] = v;
        }
        return;
    }
    if (!editing())
        error(QStringLiteral("Dataset not in edit or insert mode"));
    if (f->def_.kind == fkLookup)
        error(QStringLiteral("Field '%1' cannot be modified").arg(f->def_.name));
    const QVariant v = coerceFor(f, value);
    if (f->def_.kind == fkCalculated) {
        bufferCalc[f->slot_] = v;
        emitRow(currentRow());
        return;
    }
    buffer[f->slot_] = v;
    modified = true;
    if (autoCalc)
        compute({Ctx::Buffer, -1});
    emitRow(currentRow());
}

template <class T, class Direct, class Convert>
void TDataSet::Impl::readRows(const TField *field, int first, int count, Storage storage, T *out, Direct direct,
                              Convert convert)
{
    if (count <= 0)
        return;
    q->checkRows(field, first, count);
    const Column *c = field->def_.kind == fkData ? &columns[size_t(field->slot_)] : nullptr;
    if (c && c->storage() != storage)
        c = nullptr;
    // The row an edit or insert shows from its buffer, or -1.
    const int buffered = state == dsInsert ? int(visible.size()) : state == dsEdit ? cursor : -1;
    const int *physical = visible.data();
    for (int i = 0; i < count; ++i) {
        const int row = first + i;
        if (c && row != buffered) {
            const int r = physical[row];
            out[i] = c->isNull(r) ? T() : direct(*c, r);
        } else {
            out[i] = convert(valueAt(rowCtx(row), field));
        }
    }
}

bool TDataSet::Impl::calcValid(int row) const
{
    const auto it = calcCache.constFind(row);
    return it != calcCache.cend() && it->valid;
}

void TDataSet::Impl::ensureCalc(int row)
{
    if (calcFields.empty() || row >= rowCount || calcValid(row))
        return;
    compute({Ctx::Row, row});
}

void TDataSet::Impl::compute(const Ctx &ctx)
{
    if (calcFields.empty() || !q->OnCalcFields)
        return;
    if (inCalc && calcCtx == ctx)
        return;
    const auto handler = q->OnCalcFields;
    const QVariantList fresh(qsizetype(calcFields.size()));
    if (ctx.kind == Ctx::Buffer)
        bufferCalc = fresh;
    else
        calcCache[ctx.row] = {fresh, false};
    const bool wasInCalc = inCalc;
    const Ctx previous = calcCtx;
    const quint64 gen = generation;
    inCalc = true;
    calcCtx = ctx;
    try {
        handler(q);
    } catch (...) {
        inCalc = wasInCalc;
        calcCtx = previous;
        throw;
    }
    inCalc = wasInCalc;
    calcCtx = previous;
    // Unless the rows changed or were forgotten meanwhile.
    if (ctx.kind == Ctx::Row && gen == generation)
        if (const auto it = calcCache.find(ctx.row); it != calcCache.end())
            it->valid = true;
}

// ---------------------------------------------------------------- TDataSet

bool TDataSet::AutoCalcFields() const
{
    return d->autoCalc;
}

void TDataSet::SetAutoCalcFields(bool on)
{
    d->autoCalc = on;
}

int TDataSet::RowCount() const
{
    if (!d->active())
        return 0;
    return int(d->visible.size()) + (d->state == dsInsert ? 1 : 0);
}

int TDataSet::CurrentRow() const
{
    return d->currentRow();
}

QVariant TDataSet::RowValue(int row, const TField *field)
{
    checkRows(field, row, 1);
    return d->valueAt(d->rowCtx(row), field);
}

void TDataSet::checkRows(const TField *field, int first, int count) const
{
    if (!field || field->DataSet() != this)
        DatabaseError(
            QStringLiteral("Field '%1' is not a field of this dataset").arg(field ? field->FieldName() : QString()));
    if (first < 0 || first >= RowCount())
        DatabaseError(QStringLiteral("Row %1 out of range").arg(first));
    if (first + count > RowCount())
        DatabaseError(QStringLiteral("Row %1 out of range").arg(first + count - 1));
}

void TDataSet::RowIntegers(const TField *field, int first, int count, int32_t *out)
{
    d->readRows(
        field, first, count, Storage::Int, out, [](const Column &c, int r) { return int32_t(c.intAt(r)); },
        [](const QVariant &v) { return v.toInt(); });
}

void TDataSet::RowStrings(const TField *field, int first, int count, QString *out)
{
    d->readRows(
        field, first, count, Storage::Text, out, [](const Column &c, int r) { return QString(c.textAt(r)); },
        [](const QVariant &v) { return v.toString(); });
}

QString TDataSet::RowText(int row, const TField *field)
{
    return field->FormatValue(RowValue(row, field));
}
